# complib_add_pinned_tool(<target> DIRECTORY <dir> CELL <file|digest> PARTS <file|digest>
#                         [DEPENDS <target>...] [ENTRY <object library>])
#
# Links complib-dump.exe into <dir>, pinned to the given library builds: each
# is a library file, whose SHA-256 is taken when the tool is built, or its
# digest. Every pinned build links the same compiled code and carries the
# version resource; only its pin resources differ, and for a test, its main
# (ENTRY, by default the tool's own).
set(complib_pinned_digests_script ${CMAKE_CURRENT_LIST_DIR}/write_pinned_digests.cmake)

enable_language(RC)

# complib_version_resource(<out_var> <program name> <description>): a version
# resource script for the program, in the build folder.
function(complib_version_resource out_var version_name version_description)
    set(script ${CMAKE_BINARY_DIR}/${version_name}-version.rc)
    # The script names the manifest's digest, so that a changed manifest
    # changes the script and every program is linked with it again.
    set(manifest ${PROJECT_SOURCE_DIR}/cmake/complib.manifest)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    file(SHA256 ${manifest} manifest_digest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${script} @ONLY)
    set(${out_var} ${script} PARENT_SCOPE)
endfunction()
complib_version_resource(complib_version_resource complib-dump "${PROJECT_DESCRIPTION}")

function(complib_add_pinned_tool target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;CELL;PARTS;ENTRY" "DEPENDS")
    if(NOT arg_ENTRY)
        set(arg_ENTRY complib_entry)
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/pinned/${target}.rc)
    add_custom_command(OUTPUT ${source}
        COMMAND ${CMAKE_COMMAND} -DCELL=${arg_CELL} -DPARTS=${arg_PARTS} -DOUTPUT=${source}
                -P ${complib_pinned_digests_script}
        DEPENDS ${complib_pinned_digests_script} ${arg_DEPENDS}
        COMMENT "Pinning ${target} to its library digests"
        VERBATIM)
    add_executable(${target} ${source} ${complib_version_resource})
    target_link_libraries(${target} PRIVATE ${arg_ENTRY} complib_dump_lib)
    # $<0:> keeps multi-config generators from adding a configuration folder.
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME complib-dump
        RUNTIME_OUTPUT_DIRECTORY "${arg_DIRECTORY}$<0:>")
endfunction()
