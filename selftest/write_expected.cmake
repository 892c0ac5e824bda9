# Writes one of the self-test's expected files from its template, with the
# SHA-256 digest of each stand-in library given in place of its placeholder:
# @CELLDB40_SHA256@ and @PARTSDB40_SHA256@ for the kit's libraries CELLDB40
# and PARTSDB40, @SECOND_CELLDB40_SHA256@ and @SECOND_PARTSDB40_SHA256@ for the
# second pair's; and each line ended by CR LF as complib-pin ends the lines it
# prints. (file(READ) drops a template's CRs.)
file(READ "${TEMPLATE}" text)
foreach(library CELLDB40 PARTSDB40 SECOND_CELLDB40 SECOND_PARTSDB40)
    file(SHA256 "${${library}}" digest)
    string(REPLACE "@${library}_SHA256@" "${digest}" text "${text}")
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
