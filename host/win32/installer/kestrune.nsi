; The Windows setup program, kestrune-VERSION-setup.exe, made on Linux by Debian's NSIS
; (makensis) through the windows-cross build's `installer` target (CMakeLists.txt here), which
; defines:
;   VERSION     the project's version, MAJOR.MINOR.PATCH
;   PAYLOAD     the folder holding the files to install, their times fixed for a reproducible
;               build
;   OUTFILE     the setup program to write
;   ICON        the programs' icon, docs/icon/kestrune.ico
;   SIDE_PICTURE the welcome and finish pages' picture, docs/icon/kestrune-setup.bmp
;   COPYRIGHT   the copyright holder's line from LICENSE
;
; Run by hand it shows a welcome page, the licence (MIT, the payload's LICENSE.txt), the choice
; of all users or the current one, the parts, the folder, the progress and a finish page that
; offers to start the program; Cancel asks before it quits.
;
; Without elevation it installs for the current user into %LOCALAPPDATA%\Programs\Kestrune
; (no administrator needed, nothing outside the user's profile touched); run elevated, it
; installs for all users into Program Files. /CurrentUser and /AllUsers choose outright, /S
; installs silently, /NoScreensaver leaves the current screensaver as it is, /D=FOLDER (last)
; installs elsewhere. The uninstaller it writes takes the same /S. It first closes a running
; screensaver or window program, since Windows cannot delete a running program's file, and asks
; the user to close what it could not (silently it fails instead, with nothing removed).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestSupportedOS all
ManifestDPIAware true

!ifndef VERSION | PAYLOAD | OUTFILE | ICON | COPYRIGHT | SIDE_PICTURE
  !error "makensis needs -DVERSION, -DPAYLOAD, -DOUTFILE, -DICON, -DCOPYRIGHT and -DSIDE_PICTURE"
!endif

!define PRODUCT Kestrune
!define PUBLISHER "The Kestrune developers"
; The key of the entry in Apps & features (Programs and Features), under HKCU or HKLM.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune"
; Where the installer keeps the screensaver setting it replaced, to give it back at uninstall.
!define SETUP_KEY "Software\Kestrune\Setup"
!define DESKTOP_KEY "Control Panel\Desktop"
; The window classes of the screensaver's full-screen window and of the window program's window
; (WM_CLOSE comes from WinMessages.nsh, through MUI2.nsh).
!define SCREENSAVER_CLASS KestruneScreensaver
!define PROGRAM_CLASS Kestrune
; SystemParametersInfoW's action and flag.
!define SPI_SETSCREENSAVEACTIVE 0x0011
!define SPIF_SENDCHANGE 0x0002

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

; MultiUser: asInvoker (RequestExecutionLevel user), so no elevation is asked for; a process
; that already runs elevated may install for all users, and does by default.
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_EXECUTIONLEVEL_ALLUSERS
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
; An installation made before is found again, in its mode and its folder.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME InstallLocation
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include "${DATA_FILES_NSH}" ; the data files by name, from the build's list

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; The setup program's own version information (its Properties page, Details), in US English
; as the programs' own.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (c) ${COPYRIGHT}, MIT licence"
VIAddVersionKey /LANG=${LANG_ENGLISH} OriginalFilename "kestrune-${VERSION}-setup.exe"
VIAddVersionKey /LANG=${LANG_ENGLISH} InternalName "kestrune-setup"

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  ; A folder the installation had to make above its own (%LOCALAPPDATA%\Programs, which a new
  ; profile lacks) is noted, so that the uninstaller takes it away again if it is empty then.
  ${GetParent} "$INSTDIR" $0
  StrCpy $1 ""
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $1 $0
  ${EndIf}
  ; Every file by name: the uninstaller deletes these names and nothing else.
  SetOutPath "$INSTDIR"
  File "${PAYLOAD}\kestrune.exe"
  File "${PAYLOAD}\kestrune.scr"
  !insertmacro InstallDataFiles
  File "${PAYLOAD}\README.txt"
  File "${PAYLOAD}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The program opens its data files by bare name from the current folder, and a shortcut's
  ; working folder is the output folder set above: the install folder.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kestrune.exe" "" \
                 "$INSTDIR\kestrune.exe" 0 SW_SHOWNORMAL "" "An electric arc between two metal horns"

  ; The entry in Apps & features. The uninstaller is told the mode it was installed in, so that
  ; run elevated it still removes a per-user installation.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\kestrune.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString \
              '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString \
              '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  ${If} $1 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" MadeParentFolder $1
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ; In KiB, as Apps & features reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize "$0"
SectionEnd

; Windows runs the screensaver named by SCRNSAVE.EXE (HKCU\Control Panel\Desktop) from that
; path, and Screen Saver Settings lists the one named there beside those in the system folder,
; so it stays in the install folder, beside its data files, which it reads from its own folder. The short
; (8.3) path is what Screen Saver Settings itself stores: the value is run as a command line
; without quotes, and an install folder's path may hold spaces.
; A screensaver is only started while screensavers are on (ScreenSaveActive), so the choice
; switches them on too, in the stored setting and, through SystemParametersInfo, in the running
; session, which reads the stored one only when it starts.
Section "Make ${PRODUCT} the current screensaver" SectionScreensaver
  GetFullPathName /SHORT $0 "$INSTDIR\kestrune.scr"
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR\kestrune.scr"
  ${EndIf}
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
  ; The one it replaces, unless it is this one (a second installation over the first).
  ${If} $1 != $0
  ${AndIf} $1 != "$INSTDIR\kestrune.scr"
    ${If} $1 != ""
      WriteRegStr HKCU "${SETUP_KEY}" PreviousScreensaver $1
    ${EndIf}
    ; Whether screensavers were on: the stored value, when there was one, and so the state to
    ; tell the session at uninstall (on where none was stored, the system's default).
    StrCpy $3 1
    ClearErrors
    ReadRegStr $2 HKCU "${DESKTOP_KEY}" ScreenSaveActive
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${SETUP_KEY}" PreviousScreenSaveActive $2
      ${If} $2 == 0
        StrCpy $3 0
      ${EndIf}
    ${EndIf}
    WriteRegDWORD HKCU "${SETUP_KEY}" PreviousSessionScreenSaveActive $3
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE $0
  WriteRegStr HKCU "${DESKTOP_KEY}" ScreenSaveActive 1
  System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_SENDCHANGE})"
SectionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NoScreensaver" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionScreensaver}
  ${EndIf}
FunctionEnd

; The finish page's "Start Kestrune": in the install folder, like the shortcut.
Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\kestrune.exe"'
FunctionEnd

; Closes the screensaver's and the window program's windows, which ends their programs, and
; waits up to 5 s for them to go. A preview in Screen Saver Settings is a child of that box's
; window, and is left to the user.
Function un.CloseRunningPrograms
  StrCpy $R1 0
  ${Do}
    FindWindow $R0 "${SCREENSAVER_CLASS}"
    ${If} $R0 = 0
      FindWindow $R0 "${PROGRAM_CLASS}"
    ${EndIf}
    ${If} $R0 = 0
    ${OrIf} $R1 >= 50
      ${Break}
    ${EndIf}
    SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=1000
    Sleep 100
    IntOp $R1 $R1 + 1
  ${Loop}
FunctionEnd

; $R0 is 1 when a program file can be deleted now: it is missing, or it can be opened for
; writing, which Windows refuses while a process runs it.
!macro ProgramFree NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    ClearErrors
    FileOpen $R2 "$INSTDIR\${NAME}" a
    ${If} ${Errors}
      StrCpy $R0 0
    ${Else}
      FileClose $R2
    ${EndIf}
  ${EndIf}
!macroend
Function un.ProgramsFree
  StrCpy $R0 1
  !insertmacro ProgramFree kestrune.scr
  !insertmacro ProgramFree kestrune.exe
FunctionEnd

Section Uninstall
  ; Nothing is removed while a program of this installation runs, since its file would stay:
  ; its windows are closed first, and what still runs then the user is asked to close.
  ${Do}
    Call un.CloseRunningPrograms
    StrCpy $R3 0
    ${Do}
      Call un.ProgramsFree
      ${If} $R0 = 1
      ${OrIf} $R3 >= 25
        ${Break}
      ${EndIf}
      Sleep 200
      IntOp $R3 $R3 + 1
    ${Loop}
    ${If} $R0 = 1
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} is still running: its screensaver (or the screensaver's preview in Screen Saver Settings) or the ${PRODUCT} window.$\r$\n$\r$\nClose it, then choose Retry." \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort "${PRODUCT} is running: nothing was removed."
    retry:
  ${Loop}

  ; The screensaver setting, if it still names this one: the one it replaced comes back, or
  ; none, and screensavers on or off as they were. First, while the file is there to have a
  ; short path.
  GetFullPathName /SHORT $0 "$INSTDIR\kestrune.scr"
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
  ReadRegStr $2 HKCU "${SETUP_KEY}" PreviousScreensaver
  ${If} $1 != ""
    ${If} $1 == "$INSTDIR\kestrune.scr"
    ${OrIf} $1 == $0
      ${If} $2 != ""
        WriteRegStr HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE $2
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" SCRNSAVE.EXE
      ${EndIf}
      ClearErrors
      ReadRegDWORD $3 HKCU "${SETUP_KEY}" PreviousSessionScreenSaveActive
      ${IfNot} ${Errors}
        ClearErrors
        ReadRegStr $4 HKCU "${SETUP_KEY}" PreviousScreenSaveActive
        ${If} ${Errors}
          DeleteRegValue HKCU "${DESKTOP_KEY}" ScreenSaveActive
        ${Else}
          WriteRegStr HKCU "${DESKTOP_KEY}" ScreenSaveActive $4
        ${EndIf}
        System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i r3, p 0, i ${SPIF_SENDCHANGE})"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKCU "${SETUP_KEY}" PreviousScreensaver
  DeleteRegValue HKCU "${SETUP_KEY}" PreviousScreenSaveActive
  DeleteRegValue HKCU "${SETUP_KEY}" PreviousSessionScreenSaveActive
  DeleteRegKey /ifempty HKCU "${SETUP_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Kestrune"

  ClearErrors
  Delete "$INSTDIR\kestrune.exe"
  Delete "$INSTDIR\kestrune.scr"
  !insertmacro DeleteDataFiles
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  ; A file still held by another program (a data file open in a viewer): the installation stays
  ; listed, with its uninstaller, to be removed again once it is free.
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Some of ${PRODUCT}'s files are in use and were not removed. Close the program that uses them, then uninstall ${PRODUCT} again."
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: files the user put there stay, and so does their folder.
  RMDir "$INSTDIR"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" MadeParentFolder
  ${If} $0 != ""
    RMDir $0
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; A profile's first per-user installation makes HKCU's Uninstall key itself; HKLM's is the
  ; system's, left even when empty.
  ${If} $MultiUser.InstallMode == CurrentUser
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd
