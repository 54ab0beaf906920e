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

# The installer: per machine under Program Files, a Start-menu entry, a start
# at sign-in and an uninstaller. An upgrade keeps the configuration the office
# has edited.
#
# What staff see is named like the window's title; the install folder, the
# program's file name and the installer's registry keys stay "nocturna", so
# that a new version installs over an existing one in place.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/widgets/app_texts.h title_line REGEX "appTitle = " ENCODING UTF-8)
string(REGEX MATCH "QStringLiteral\\(\"([^\"]+)\"\\)" title_literal "${title_line}")
set(product_name "${CMAKE_MATCH_1}")
if(product_name STREQUAL "")
    message(FATAL_ERROR "no window title in app/widgets/app_texts.h to name the installed program by")
endif()
set(publisher Velmora)
set(CPACK_GENERATOR NSIS)
# The installer's own commands below hold quotes and backslashes.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME nocturna)
# The vendor names the installer's key Software\nocturna\nocturna, which
# earlier versions wrote: it stays, and the publisher is written apart.
set(CPACK_PACKAGE_VENDOR nocturna)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "nocturna: sends the bed sensors' nights and alarms to the care cloud")
set(CPACK_PACKAGE_INSTALL_DIRECTORY nocturna)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY nocturna)
set(CPACK_PACKAGE_FILE_NAME nocturna-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "${product_name}")
set(CPACK_NSIS_DISPLAY_NAME "${product_name}")
set(CPACK_NSIS_INSTALLED_ICON_NAME nocturna.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/icon/app_icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/assets/icon/app_icon.ico)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for a 64-bit program: it installs into the real Program
# Files and runs where a 32-bit one would need the 32-bit subsystem (which
# Debian's wine64 has not).
#
# The start at sign-in is a shortcut in the Startup folder of the same
# context as the Start-menu entry: all users when installed by an
# administrator, as the installer asks to be. A value under HKCU\...\Run
# would land in the registry of whoever elevated the installer, often not
# the staff who sign in on that PC. The shortcut passes --minimized, so that
# the window waits in the task bar and takes no one's focus. The finish
# page offers it with a ticked box; a silent install makes it unless given
# /NOAUTOSTART. Languages other than these two show the English text.
string(CONFIGURE [[
Target amd64-unicode
!include LogicLib.nsh
!include FileFunc.nsh
LangString SignInEntryText 1033 "Start when a user signs in to Windows"
LangString SignInEntryText 1041 "Windows へのサインイン時に起動する"
!pragma warning disable 6040
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(SignInEntryText)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION AddSignInEntry
Function AddSignInEntry
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMSTARTUP\@product_name@.lnk" "$INSTDIR\nocturna.exe" "--minimized"
FunctionEnd
]] CPACK_NSIS_DEFINES @ONLY)
# Earlier versions called the Start-menu entry, and by default its folder,
# "nocturna". The old entry goes; a silent upgrade moves a folder of that
# name to the new default, named like the program. The installed files
# replace the old ones; an existing configuration is set aside before and
# put back after.
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS [[
  !insertmacro MUI_STARTMENU_GETFOLDER Application $0
  Delete "$SMPROGRAMS\$0\nocturna.lnk"
  ${If} $0 == "nocturna"
    Delete "$SMPROGRAMS\nocturna\Uninstall.lnk"
    RMDir "$SMPROGRAMS\nocturna"
    ${If} $STARTMENU_FOLDER == ""
      StrCpy $STARTMENU_FOLDER "$(^Name)"
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\assets\config\config.json.kept"
  IfFileExists "$INSTDIR\assets\config\config.json" 0 +2
    Rename "$INSTDIR\assets\config\config.json" "$INSTDIR\assets\config\config.json.kept"
]])
# The sign-in entry follows this install's choice: an earlier one goes, and
# a silent install makes it again unless told not to.
string(CONFIGURE [[
  IfFileExists "$INSTDIR\assets\config\config.json.kept" 0 +3
    Delete "$INSTDIR\assets\config\config.json"
    Rename "$INSTDIR\assets\config\config.json.kept" "$INSTDIR\assets\config\config.json"
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@" "Publisher" "@publisher@"
  Delete "$SMSTARTUP\@product_name@.lnk"
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOAUTOSTART" $1
    ${If} ${Errors}
      Call AddSignInEntry
    ${EndIf}
  ${EndIf}
]] CPACK_NSIS_EXTRA_INSTALL_COMMANDS @ONLY)
string(CONFIGURE [[
  Delete "$SMSTARTUP\@product_name@.lnk"
]] CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS @ONLY)
# The Start-menu entry, made here rather than from CPACK_PACKAGE_EXECUTABLES,
# which would point it into a bin\ folder that this installation has not.
string(CONFIGURE [[
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\@product_name@.lnk" "$INSTDIR\nocturna.exe"
]] CPACK_NSIS_CREATE_ICONS_EXTRA @ONLY)
string(CONFIGURE [[
  Delete "$SMPROGRAMS\$MUI_TEMP\@product_name@.lnk"
]] CPACK_NSIS_DELETE_ICONS_EXTRA @ONLY)
include(CPack)
