# Cross-compiling the whole program for 64-bit Windows with MinGW-w64 against
# the Windows sysroot (Qt and the other libraries built for Windows), which
# scripts/win64-sysroot finds and extracts. Its own toolchain file picks the
# compilers and keeps the host's libraries out of the search.
if(NOT NOCTURNA_WIN64_SYSROOT_DIR)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/win64-sysroot
                    OUTPUT_VARIABLE sysroot ERROR_VARIABLE reason RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "No Windows sysroot for the cross build: ${reason}")
    endif()
    set(NOCTURNA_WIN64_SYSROOT_DIR "${sysroot}" CACHE PATH "The extracted Windows x86-64 sysroot")
endif()
# Test compilations read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NOCTURNA_WIN64_SYSROOT_DIR)

include("${NOCTURNA_WIN64_SYSROOT_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")
