# Writes OUTPUT: one line "<name> <SHA-256>" for each NAME=FILE pair in FILES
# (a list), so that tests know the stand-ins' digests without the programs
# under test.
set(lines "")
foreach(pair IN LISTS FILES)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 file)
    file(SHA256 "${file}" digest)
    string(APPEND lines "${name} ${digest}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")
