# standin_add_variant(<variant> <CellDB40|PartsDB40>
#                     [OMIT <export>...] [REDECORATE <export>...]
#                     [SERVE <export> <function>...]
#                     [SOURCES <file>...] [LINK <library>...])
#
# Builds ${CMAKE_BINARY_DIR}/standin/<variant>/<library>.dll, a stand-in whose
# export table lacks the OMIT exports and offers each REDECORATE export under
# its name with "@@UAG" changed to "@@UAE" (__thiscall instead of __stdcall)
# instead of its real name, whose SERVE exports are served by the functions
# paired with them (of a probe, written as in <library>.exports), and that
# also holds the SOURCES (test probes) linked with LINK. An export is named in full, as in
# <library>.exports, or by its method alone when only one export has it
# (GetPins; not Release). The target is standin_<variant>_<library>, so
# $<TARGET_FILE:standin_<variant>_<library>> is the library's path, and it is
# part of the target "standin".

# Sets out_var to the whole names of the exports that the further arguments
# name, each in full or by its method.
function(_standin_resolve_exports out_var library all_names)
    set(resolved "")
    foreach(name IN LISTS ARGN)
        if(name IN_LIST all_names)
            list(APPEND resolved "${name}")
            continue()
        endif()
        set(matches "")
        string(LENGTH "?${name}@" prefix_length)
        foreach(candidate IN LISTS all_names)
            string(SUBSTRING "${candidate}" 0 ${prefix_length} prefix)
            if(prefix STREQUAL "?${name}@")
                list(APPEND matches "${candidate}")
            endif()
        endforeach()
        list(LENGTH matches match_count)
        if(match_count EQUAL 0)
            message(FATAL_ERROR "standin_add_variant: ${library} has no export ${name}")
        elseif(match_count GREATER 1)
            message(FATAL_ERROR "standin_add_variant: ${name} is ambiguous in ${library} "
                                "(${matches}); give the whole name")
        endif()
        list(APPEND resolved ${matches})
    endforeach()
    set(${out_var} "${resolved}" PARENT_SCOPE)
endfunction()

function(standin_add_variant variant library)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "OMIT;REDECORATE;SERVE;SOURCES;LINK")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "standin_add_variant: unexpected ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(export_list "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${library}.exports")
    if(NOT EXISTS "${export_list}")
        message(FATAL_ERROR "standin_add_variant: no stand-in library ${library}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${export_list}")

    # Lines "<export name> <function>"; comments start with #.
    file(STRINGS "${export_list}" lines REGEX "^[^#]")
    set(names "")
    set(functions "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)$")
            message(FATAL_ERROR "${export_list}: bad line '${line}'")
        endif()
        list(APPEND names "${CMAKE_MATCH_1}")
        list(APPEND functions "${CMAKE_MATCH_2}")
    endforeach()

    _standin_resolve_exports(omitted ${library} "${names}" ${arg_OMIT})
    _standin_resolve_exports(redecorated ${library} "${names}" ${arg_REDECORATE})
    set(served "")
    set(servers "")
    set(pairs ${arg_SERVE})
    while(pairs)
        list(POP_FRONT pairs name server)
        if(NOT server)
            message(FATAL_ERROR "standin_add_variant: SERVE ${name} names no function")
        endif()
        _standin_resolve_exports(resolved ${library} "${names}" ${name})
        list(APPEND served ${resolved})
        list(APPEND servers ${server})
    endwhile()

    set(definitions "LIBRARY \"${library}.dll\"\nEXPORTS\n")
    foreach(name function IN ZIP_LISTS names functions)
        if(name IN_LIST omitted)
            continue()
        endif()
        list(FIND served "${name}" served_at)
        if(served_at GREATER_EQUAL 0)
            list(GET servers ${served_at} function)
        endif()
        if(MSVC)
            # link.exe finds a __stdcall function by its undecorated name.
            string(REGEX REPLACE "@[0-9]+$" "" function "${function}")
        endif()
        if(name IN_LIST redecorated)
            string(REPLACE "@@UAG" "@@UAE" exported "${name}")
            if(exported STREQUAL name)
                message(FATAL_ERROR "standin_add_variant: ${name} has no __stdcall decoration")
            endif()
            set(name "${exported}")
        endif()
        string(APPEND definitions "    \"${name}\" = ${function}\n")
    endforeach()

    set(target standin_${variant}_${library})
    set(definition_file "${CMAKE_CURRENT_BINARY_DIR}/${target}.def")
    file(GENERATE OUTPUT "${definition_file}" CONTENT "${definitions}")

    add_library(${target} MODULE "${definition_file}" ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE standin_common standin_${library} ${arg_LINK})
    if(arg_SOURCES)
        target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src")
        target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
    endif()
    # $<0:> keeps multi-config generators from adding a configuration folder.
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${library}
        PREFIX ""
        SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/standin/${variant}$<0:>"
    )
    add_dependencies(standin ${target})
endfunction()
