# Writes the header that builds the names of the cases in selftest\cases.txt
# into selftest.exe, so that it can tell a list that is not the one it was
# built with. A case starts with a line "case <name>" (see the list's header).
file(STRINGS "${LIST}" lines REGEX "^[ \t]*case[ \t]")
set(names "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*case[ \t]+([a-z0-9-]+)[ \t\r]*$")
        message(FATAL_ERROR "${LIST}: not a case line: '${line}'")
    endif()
    string(APPEND names "    \"${CMAKE_MATCH_1}\",\n")
endforeach()
if(names STREQUAL "")
    message(FATAL_ERROR "${LIST} holds no case")
endif()
file(WRITE "${OUTPUT}"
    "// Written by the build from selftest/cases/cases.txt: the cases selftest.exe must run.\n"
    "#pragma once\n\n"
    "inline constexpr const char* built_case_names[] = {\n${names}};\n")
