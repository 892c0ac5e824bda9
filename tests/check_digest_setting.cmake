# A digest setting that is not 64 lowercase hexadecimal characters must stop
# the configure step, naming the setting.
set(digest_of_empty e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855)
string(TOUPPER ${digest_of_empty} upper_case)
string(SUBSTRING ${digest_of_empty} 1 63 too_short)

foreach(setting
        "COMPLIB_CELLDB40_SHA256=${upper_case}"
        "COMPLIB_PARTSDB40_SHA256=${too_short}"
        "COMPLIB_CELLDB40_SHA256=${too_short}g")
    file(REMOVE_RECURSE ${BINARY_DIR})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                -DBUILD_TESTING=OFF "-D${setting}"
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
    string(REGEX MATCH "^[A-Z0-9_]+" variable "${setting}")
    if(NOT failed)
        message(FATAL_ERROR "configure accepted ${setting}")
    endif()
    if(NOT errors MATCHES "${variable} must be 64 lowercase hexadecimal characters")
        message(FATAL_ERROR "configure failed on ${setting} for another reason:\n${errors}")
    endif()
endforeach()
file(REMOVE_RECURSE ${BINARY_DIR})
