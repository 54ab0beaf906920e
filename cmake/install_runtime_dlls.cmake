# Run at install time: copies into the installation folder every DLL that the
# given programs, libraries and plugins load, and the DLLs those load, found
# by CMake from their imports in the given folders (the Qt installation and
# the compiler's runtime). What none of those folders holds comes with
# Windows itself (kernel32.dll, user32.dll, ...) and is listed, not copied.
#
# Set before including: NOCTURNA_DEPLOY_EXECUTABLES, NOCTURNA_DEPLOY_LIBRARIES,
# NOCTURNA_DEPLOY_MODULES, NOCTURNA_DEPLOY_DIRECTORIES, NOCTURNA_DEPLOY_WORK_FOLDER
# (a folder of the build) and, cross-building, NOCTURNA_DEPLOY_OBJDUMP.

set(search_folders ${NOCTURNA_DEPLOY_DIRECTORIES})
if(NOT CMAKE_HOST_WIN32)
    # A cross build reads the imports with its toolchain's objdump.
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${NOCTURNA_DEPLOY_OBJDUMP}")
    # CMake looks for the lower-case form of each imported name ("qt6core.dll");
    # on a file system that tells case apart it finds the DLL through a link
    # of that name.
    set(lower_case_names "${NOCTURNA_DEPLOY_WORK_FOLDER}/runtime-dll-names")
    file(REMOVE_RECURSE "${lower_case_names}")
    file(MAKE_DIRECTORY "${lower_case_names}")
    foreach(folder IN LISTS NOCTURNA_DEPLOY_DIRECTORIES)
        file(GLOB dlls "${folder}/*.dll")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" name)
            if(NOT EXISTS "${lower_case_names}/${name}")
                file(CREATE_LINK "${dll}" "${lower_case_names}/${name}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
    set(search_folders "${lower_case_names}")
endif()

# On Windows the system's own folders are searched as well: what lies there
# is not copied.
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${NOCTURNA_DEPLOY_EXECUTABLES}
    LIBRARIES ${NOCTURNA_DEPLOY_LIBRARIES}
    MODULES ${NOCTURNA_DEPLOY_MODULES}
    DIRECTORIES ${search_folders}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\]"
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR from_windows
    CONFLICTING_DEPENDENCIES_PREFIX conflicting)
if(conflicting_FILENAMES)
    message(FATAL_ERROR "DLLs found in more than one folder: ${conflicting_FILENAMES}")
endif()

foreach(link IN LISTS resolved)
    file(REAL_PATH "${link}" dll)
    file(INSTALL "${dll}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
endforeach()
list(JOIN from_windows " " from_windows)
message(STATUS "Loaded from Windows itself: ${from_windows}")
