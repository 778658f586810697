; The installer script of orvane 0.2.0, as released: tests/windows/installer.sh
; builds it over the current files to test an upgrade from it.
; The Windows installer of orvane (NSIS 3, makensis). scripts/package-windows
; passes: VERSION, STAGE (the folder holding what is installed), ICON, OUTFILE and
; SIZE_KB (the installed size, for Apps & features).
; A 64-bit installer: the program is 64-bit, and so it runs where a 64-bit
; wine or Windows has no 32-bit part.
Target amd64-unicode
SetCompressor /SOLID lzma

Name "orvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\orvane"
InstallDirRegKey HKLM "Software\orvane" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "orvane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "orvane ${VERSION} installer"
VIAddVersionKey "CompanyName" "the orvane authors"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the orvane authors"
LicenseData "${STAGE}\LICENSE.txt"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orvane"

Section "orvane"
  SetOutPath "$INSTDIR"
  File "${STAGE}\orvane.exe"
  File "${STAGE}\SDL.dll"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; For the user who installs: the Start-menu entry saves into an orvane
  ; folder in that user's Pictures folder, as the Linux desktop entry does
  ; (--save-dir makes it when the first picture is saved).
  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\orvane.lnk" "$INSTDIR\orvane.exe" '--save-dir "$PICTURES\orvane"' \
    "$INSTDIR\orvane.exe" 0 SW_SHOWNORMAL "" "Slideshow of speech-bubble pictures"

  WriteRegStr HKLM "Software\orvane" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "orvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the orvane authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Exactly what the installer put there; pictures saved into Pictures\orvane
; are the user's and stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\orvane.lnk"
  Delete "$INSTDIR\orvane.exe"
  Delete "$INSTDIR\SDL.dll"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licenses\SDL-LGPL-2.1.txt"
  Delete "$INSTDIR\licenses\SDL_image-zlib.txt"
  Delete "$INSTDIR\licenses\SDL_ttf-zlib.txt"
  Delete "$INSTDIR\licenses\FreeType-FTL.txt"
  Delete "$INSTDIR\licenses\RE2-BSD-3-Clause.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\orvane"
SectionEnd
