# Writes the resource script that pins a build of the tool to its two
# libraries. CELL and PARTS are each a library file, hashed here, or its
# digest as 64 lowercase hexadecimal characters. OUTPUT is the script to write.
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

# A string in RCDATA gets no terminator: each resource is the 64 characters.
set(script "// Written by the build: the SHA-256 digests of the library builds this tool is pinned to.
#include \"native/pin_resources.h\"

LANGUAGE 0, 0
COMPLIB_CELLDB40_PIN RCDATA { \"${CELL_DIGEST}\" }
COMPLIB_PARTSDB40_PIN RCDATA { \"${PARTS_DIGEST}\" }
")
file(WRITE "${OUTPUT}.new" "${script}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
