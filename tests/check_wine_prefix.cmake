# The Wine prefix that the scripts derive for a checkout: one of its own for
# each checkout, the same whichever way the checkout is reached, WINEPREFIX
# winning when set, and the one that wine-start starts the server of and
# that wine-run and the release tests' Python run Wine in. SOURCE_DIR is the
# checkout whose scripts are tried, SCRATCH an empty folder to work in.
file(REMOVE_RECURSE ${SCRATCH})
set(cache ${SCRATCH}/cache)
foreach(checkout first second)
    file(MAKE_DIRECTORY ${SCRATCH}/${checkout})
    file(COPY ${SOURCE_DIR}/scripts/wine-prefix ${SOURCE_DIR}/scripts/wine-run
        ${SOURCE_DIR}/scripts/wine-start DESTINATION ${SCRATCH}/${checkout}/scripts)
    file(COPY ${SOURCE_DIR}/tests/release/tool_runs.py DESTINATION ${SCRATCH}/${checkout}/tests/release)
endforeach()
find_program(PYTHON python3 REQUIRED)
file(CREATE_LINK ${SCRATCH}/first ${SCRATCH}/first-link SYMBOLIC)
# A Wine and a Wine server that tell the prefix they were run in.
file(MAKE_DIRECTORY ${SCRATCH}/bin)
foreach(program wine wineserver)
    file(WRITE ${SCRATCH}/bin/${program} "#!/bin/sh\nprintf '%s\\n' \"$WINEPREFIX\"\n")
    file(CHMOD ${SCRATCH}/bin/${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

# Runs a command with the given WINEPREFIX ("" for none) from the scratch
# folder, and sets out_var to what it prints.
function(run_script out_var prefix)
    if(prefix STREQUAL "")
        set(setting --unset=WINEPREFIX)
    else()
        set(setting WINEPREFIX=${prefix})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${setting} XDG_CACHE_HOME=${cache}
                "PATH=${SCRATCH}/bin:$ENV{PATH}" PYTHONDONTWRITEBYTECODE=1 ${ARGN}
        WORKING_DIRECTORY ${SCRATCH}
        OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} ended with ${status}")
    endif()
    set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

run_script(first "" ${SCRATCH}/first/scripts/wine-prefix)
run_script(second "" ${SCRATCH}/second/scripts/wine-prefix)
run_script(through_link "" ${SCRATCH}/first-link/scripts/wine-prefix)
run_script(explicit ${SCRATCH}/chosen ${SCRATCH}/first/scripts/wine-prefix)
run_script(first_run "" ${SCRATCH}/first/scripts/wine-run)
run_script(first_start "" ${SCRATCH}/first/scripts/wine-start)
run_script(explicit_run ${SCRATCH}/chosen ${SCRATCH}/first/scripts/wine-run)
file(WRITE ${SCRATCH}/first/tests/release/print_prefix.py
    "import tool_runs\nprint(tool_runs.wine_environment()['WINEPREFIX'])\n")
run_script(first_python "" ${PYTHON} ${SCRATCH}/first/tests/release/print_prefix.py)
run_script(explicit_python ${SCRATCH}/chosen ${PYTHON} ${SCRATCH}/first/tests/release/print_prefix.py)

set(failures "")
get_filename_component(parent "${first}" DIRECTORY)
get_filename_component(name "${first}" NAME)
if(NOT parent STREQUAL "${cache}/complib-dump" OR NOT name MATCHES "^wine-[0-9a-f]+$"
        OR NOT IS_DIRECTORY ${parent})
    list(APPEND failures "the prefix ${first} is not a name in the cache folder, made")
endif()
if(first STREQUAL second)
    list(APPEND failures "two checkouts share the prefix ${first}")
endif()
foreach(case through_link first_run first_start first_python)
    if(NOT ${case} STREQUAL first)
        list(APPEND failures "${case}: ${${case}} is not the checkout's prefix ${first}")
    endif()
endforeach()
foreach(case explicit explicit_run explicit_python)
    if(NOT ${case} STREQUAL "${SCRATCH}/chosen")
        list(APPEND failures "${case}: ${${case}} is not the WINEPREFIX given")
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "The checkout's Wine prefix:\n  ${shown}")
endif()
