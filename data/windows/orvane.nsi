; The Windows installer of orvane (NSIS 3, makensis). scripts/package-windows
; passes: VERSION, STAGE (the folder holding what is installed), ICON, OUTFILE and
; SIZE_KB (the installed size, for Apps & features).
;
; It installs for the current user alone (no administrator: under
; %LOCALAPPDATA%\Programs, its Start-menu entry and Apps & features entry in
; that user's part of the system) or for all users (administrator: Program
; Files, the common Start menu, the machine's entry), as chosen on its second
; page or, silent (/S), by /CurrentUser or /AllUsers; an administrator gets
; all users unless asked otherwise. An earlier installation decides the
; choice (0.2.0 installed for all users), so an upgrade keeps one entry; one
; in the other scope stops the install with a message. Install and uninstall
; stop while orvane runs. The save folder is not fixed here: orvane finds the
; user's Pictures folder itself each time it starts.
;
; A 64-bit installer: the program is 64-bit, and so it runs where a 64-bit
; wine or Windows has no 32-bit part.
Target amd64-unicode
SetCompressor /SOLID lzma
Unicode true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orvane"
!define HOMEPAGE "https://github.com/orvane/orvane"

Name "orvane ${VERSION}"
OutFile "${OUTFILE}"
ShowInstDetails show
ShowUninstDetails show
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "orvane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "orvane ${VERSION} setup and uninstall"
VIAddVersionKey "CompanyName" "the orvane authors"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the orvane authors"
; The uninstaller is written from this same header, version text included:
; NSIS 3.08 gives it no version text of its own, and a change made to it
; afterwards (!uninstfinalize) fails its integrity check.

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "orvane"
; Where an earlier installation is found, in HKLM or HKCU: it sets the
; default scope and folder (0.2.0 wrote this value in HKLM).
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "Software\orvane"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "Software\orvane"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE OtherScopeOnPage
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run orvane"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; orvane's window (SDL 1.2's window class) or its start-up message box.
!macro RUNNING_CHECK UN WHAT
Function ${UN}StopWhileRunning
  FindWindow $0 "SDL_app" "orvane"
  ${If} $0 == 0
    FindWindow $0 "#32770" "orvane"
  ${EndIf}
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "orvane is running. Close its window (q or Escape), then start the ${WHAT} again." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro RUNNING_CHECK "" "setup"
!insertmacro RUNNING_CHECK "un." "uninstall"

; $0: the other scope's uninstall entry, empty when there is none.
Function OtherScope
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "UninstallString"
    StrCpy $1 "for your account alone"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
    StrCpy $1 "for all users"
  ${EndIf}
  StrCpy $2 "orvane is installed $1 already. Install it that way again to upgrade it, or uninstall it first (Settings, Apps)."
FunctionEnd

Function OtherScopeOnPage
  Call OtherScope
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$2"
    Abort
  ${EndIf}
FunctionEnd

Function .onInit
  Call StopWhileRunning
  !insertmacro MULTIUSER_INIT
  ${If} ${Silent}
    Call OtherScope
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONSTOP "$2" /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  Call un.StopWhileRunning
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "orvane"
  SetOutPath "$INSTDIR"
  File "${STAGE}\orvane.exe"
  File "${STAGE}\SDL.dll"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  File "${STAGE}\orvane.html"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} $MultiUser.InstallMode == "AllUsers"
    ; 0.2.0 made its entry in the installing user's own Start menu, with the
    ; save folder fixed in it.
    SetShellVarContext current
    Delete "$SMPROGRAMS\orvane.lnk"
    SetShellVarContext all
    StrCpy $3 "/AllUsers"
  ${Else}
    StrCpy $3 "/CurrentUser"
  ${EndIf}
  ; The Start menu of the chosen scope (MultiUser set the context).
  CreateShortcut "$SMPROGRAMS\orvane.lnk" "$INSTDIR\orvane.exe" "" \
    "$INSTDIR\orvane.exe" 0 SW_SHOWNORMAL "" "Slideshow of speech-bubble pictures"

  ; SHCTX: HKLM for all users, HKCU for one.
  WriteRegStr SHCTX "Software\orvane" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "orvane"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the orvane authors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${HOMEPAGE}#windows"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $3'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S $3'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Exactly what the installer put there; pictures saved into Pictures\orvane
; are the user's and stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\orvane.lnk"
  Delete "$INSTDIR\orvane.exe"
  Delete "$INSTDIR\SDL.dll"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\orvane.html"
  Delete "$INSTDIR\licenses\SDL-LGPL-2.1.txt"
  Delete "$INSTDIR\licenses\SDL_image-zlib.txt"
  Delete "$INSTDIR\licenses\SDL_ttf-zlib.txt"
  Delete "$INSTDIR\licenses\FreeType-FTL.txt"
  Delete "$INSTDIR\licenses\RE2-BSD-3-Clause.txt"
  Delete "$INSTDIR\licenses\PATCHES.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user folder Programs was made for it when it was the first.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "Software\orvane"
SectionEnd
