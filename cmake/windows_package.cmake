# The Windows program as it is deployed, and its installer.
#
# `cmake --install` fills one folder: nocturna.exe and kivrin_plugin.dll, every
# DLL they and their Qt plugins load, the Qt plugins, Qt's Japanese texts and
# the packaged configuration. `cpack` makes an NSIS installer of that folder.

install(TARGETS nocturna RUNTIME DESTINATION .)
install(TARGETS kivrin_plugin RUNTIME DESTINATION . ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION assets)

# The Qt plugins the program loads: the window system and its native style,
# TLS through Windows' own Schannel (and the certificate-only fallback), and
# .ico images for the window's icon.
set(qt_plugins Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin Qt6::QSchannelBackendPlugin
               Qt6::QTlsBackendCertOnlyPlugin Qt6::QICOPlugin)
set(qt_plugin_files)
foreach(plugin IN LISTS qt_plugins)
    get_target_property(type ${plugin} QT_PLUGIN_TYPE)
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${type})
    list(APPEND qt_plugin_files $<TARGET_FILE:${plugin}>)
endforeach()

# Qt's own texts (dialog buttons, the folder dialog) in Japanese, like the
# program's. Qt for Windows comes without them; the catalogue is the same on
# every system (Debian: qt6-translations-l10n).
find_file(NOCTURNA_QTBASE_JA qtbase_ja.qm
          PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" /usr/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT NOCTURNA_QTBASE_JA)
    message(FATAL_ERROR "qtbase_ja.qm not found: install Qt's translations (Debian: qt6-translations-l10n)")
endif()
install(FILES ${NOCTURNA_QTBASE_JA} DESTINATION translations)

# MSVC's runtime is installed by CMake's own module; the other DLLs are found
# in NOCTURNA_DLL_FOLDERS.
if(MSVC)
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)
endif()
install(CODE "
    set(NOCTURNA_DEPLOY_EXECUTABLES \"$<TARGET_FILE:nocturna>\")
    set(NOCTURNA_DEPLOY_LIBRARIES \"$<TARGET_FILE:kivrin_plugin>\")
    set(NOCTURNA_DEPLOY_MODULES \"${qt_plugin_files}\")
    set(NOCTURNA_DEPLOY_DIRECTORIES \"${NOCTURNA_DLL_FOLDERS}\")
    set(NOCTURNA_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(NOCTURNA_DEPLOY_WORK_FOLDER \"${CMAKE_BINARY_DIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_runtime_dlls.cmake\")
")

# The installer: per machine under Program Files, a Start-menu entry and an
# uninstaller. An upgrade keeps the configuration the office has edited.
set(CPACK_GENERATOR NSIS)
# The installer's own commands below hold quotes and backslashes.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME nocturna)
set(CPACK_PACKAGE_VENDOR nocturna)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "nocturna: sends the bed sensors' nights and alarms to the care cloud")
set(CPACK_PACKAGE_INSTALL_DIRECTORY nocturna)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY nocturna)
set(CPACK_PACKAGE_FILE_NAME nocturna-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_EXECUTABLES nocturna nocturna)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME nocturna)
set(CPACK_NSIS_DISPLAY_NAME nocturna)
set(CPACK_NSIS_INSTALLED_ICON_NAME nocturna.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/icon/app_icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/assets/icon/app_icon.ico)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for a 64-bit program: it installs into the real Program
# Files and runs where a 32-bit one would need the 32-bit subsystem (which
# Debian's wine64 has not).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installed files replace the old ones; an existing configuration is set
# aside before and put back after.
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS [[
  Delete "$INSTDIR\assets\config\config.json.kept"
  IfFileExists "$INSTDIR\assets\config\config.json" 0 +2
    Rename "$INSTDIR\assets\config\config.json" "$INSTDIR\assets\config\config.json.kept"
]])
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [[
  IfFileExists "$INSTDIR\assets\config\config.json.kept" 0 +3
    Delete "$INSTDIR\assets\config\config.json"
    Rename "$INSTDIR\assets\config\config.json.kept" "$INSTDIR\assets\config\config.json"
]])
include(CPack)
