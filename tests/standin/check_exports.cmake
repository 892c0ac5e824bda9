# Checks that a library exports exactly the names listed in a file (one per
# line, # comments), reading its export table with objdump -p.
#
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DEXPECTED=<file> -P check_exports.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "${LIBRARY} does not exist")
endif()
file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
if(NOT expected)
    message(FATAL_ERROR "${EXPECTED} lists no export")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed: ${status}")
endif()

# The name table is a header line, then "\t[   0] <name>" lines up to a blank line.
set(header "[Ordinal/Name Pointer] Table\n")
string(FIND "${dump}" "${header}" start)
set(exported "")
if(start GREATER_EQUAL 0)
    string(LENGTH "${header}" header_length)
    math(EXPR start "${start} + ${header_length}")
    string(SUBSTRING "${dump}" ${start} -1 table)
    string(FIND "${table}" "\n\n" end)
    string(SUBSTRING "${table}" 0 ${end} table)
    string(REGEX REPLACE "\n\t\\[ *[0-9]+\\] " "\n" table "\n${table}")
    string(SUBSTRING "${table}" 1 -1 table)
    string(REPLACE "\n" ";" exported "${table}")
endif()

set(missing "")
foreach(name IN LISTS expected)
    if(NOT name IN_LIST exported)
        list(APPEND missing "${name}")
    endif()
endforeach()
set(unexpected "")
foreach(name IN LISTS exported)
    if(NOT name IN_LIST expected)
        list(APPEND unexpected "${name}")
    endif()
endforeach()
if(missing OR unexpected)
    foreach(names IN ITEMS missing unexpected)
        if(NOT ${names})
            set(${names} "(none)")
        endif()
    endforeach()
    list(JOIN missing "\n  " missing)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "${LIBRARY}:\nmissing exports:\n  ${missing}\nunexpected exports:\n  ${unexpected}")
endif()
