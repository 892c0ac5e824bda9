cmake_policy(SET CMP0057 NEW)
# The tool must run on a clean Windows machine: a 32-bit console program that
# imports only Windows system libraries.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "objdump could not read ${EXE}")
endif()

foreach(required "file format pei-i386" "Magic[ \t]+010b[ \t]+\\(PE32\\)" "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    if(NOT headers MATCHES "${required}")
        message(FATAL_ERROR "${EXE}: no match for '${required}'")
    endif()
endforeach()

# Only DLLs that Windows always takes from System32 (its known DLLs): any
# other import would be looked for beside the program first, and a DLL
# planted there would run before main.
set(system_libraries KERNEL32.dll msvcrt.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "${EXE}: no imports found")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" library "${import}")
    if(NOT library IN_LIST system_libraries)
        message(FATAL_ERROR "${EXE} imports ${library}, which a clean Windows machine lacks")
    endif()
endforeach()
message(STATUS "imports: ${imports}")
