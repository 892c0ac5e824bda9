# Writes the source that pins a build of the tool to its two libraries.
# CELL and PARTS are each a library file, hashed here, or its digest as
# 64 lowercase hexadecimal characters. OUTPUT is the source to write.
foreach(library CELL PARTS)
    set(value "${${library}}")
    if(value MATCHES "^[0-9a-f]+$" AND NOT EXISTS "${value}")
        string(LENGTH "${value}" length)
        if(NOT length EQUAL 64)
            message(FATAL_ERROR "${library} digest '${value}' is not 64 hexadecimal characters")
        endif()
        set(${library}_DIGEST "${value}")
    elseif(EXISTS "${value}")
        file(SHA256 "${value}" ${library}_DIGEST)
    else()
        message(FATAL_ERROR "${library}: no such library file '${value}'")
    endif()
endforeach()

set(source "// Written by the build: the SHA-256 digests of the library builds this tool is pinned to.
#include \"cli/pinned_digests.h\"

const char pinned_cell_library_digest[] = \"${CELL_DIGEST}\";
const char pinned_parts_library_digest[] = \"${PARTS_DIGEST}\";
")
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
