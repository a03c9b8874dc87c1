; The Windows installer of Tillora Desktop POS (NSIS 3, made by
; scripts/windows/pack.sh from build-app.sh's package folder):
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.1 -DFILE_VERSION=1.2.1.4 -DSTAGE=<package folder>
;            -DICON=<.ico> -DSIDE_BITMAP=<.bmp> -DLICENCE=<.txt> -DSIZE_KB=<installed size>
;            -DOUTFILE=<setup.exe> installer.nsi
; Installs into Program Files for every user of the computer, with Start-menu
; and desktop shortcuts and an uninstaller in Add/Remove Programs, in English
; or Swahili (chosen on its first window, the system's language first). A
; newer version installs over an earlier one in its folder; an older one
; refuses to replace a newer one. The pharmacy's data (database, attached
; files, backups, preferences) is in each user's application data folder,
; which neither the installer nor the uninstaller touches.
;
; Neither touches a file of the program while it runs: they ask a running
; Tillora to close first (TilloraPOS.exe --close, which it answers as at a
; normal exit, or refuses while a sale is being completed or work is not
; saved) and stop, changing nothing, when it will not. The new version is
; written into a folder beside the installed one and only then swapped in by
; renaming, so an update cut short leaves the earlier version whole.
; Silent (/S) they end with exit code 2 when they stop.

; A 64-bit installer for the 64-bit program (it also runs where only 64-bit
; programs can, as under a 64-bit-only wine).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define APP_NAME "Tillora Desktop POS"
!define COMPANY "Quorvel"
!define EXE "TilloraPOS.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TilloraPOS"
; The program's window, as it titles it: found when a program that takes no
; request to close (an earlier version) is open.
!define WINDOW_TITLE "Tillora Desktop POS · Powered by Quorvel"
; Beside the installed folder: the new version while it is written, and the
; earlier one while the two are swapped.
!define NEW_SUFFIX ".new"
!define OLD_SUFFIX ".old"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP_NAME} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${COMPANY}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The program's own picture beside the finish page.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
; The language chosen is kept for the uninstaller.
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_LANGDLL_WINDOWTITLE "${APP_NAME}"
!define MUI_LANGDLL_INFO "Please choose a language.$\r$\nTafadhali chagua lugha."
!define MUI_LANGDLL_ALWAYSSHOW
!define MUI_CUSTOMFUNCTION_GUIINIT GuiInit

; The licences of the fonts the program carries.
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGEEX "${__FILEDIR__}\nsis" "Swahili"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString NEWER_INSTALLED ${LANG_ENGLISH} "Version $R9 of ${APP_NAME} is installed on this computer. This installer holds version ${VERSION}, which is older, and does not replace it: an older program cannot open the data of a newer one.$\r$\n$\r$\nNothing was changed."
LangString NEWER_INSTALLED ${LANG_SWAHILI} "Toleo $R9 la ${APP_NAME} limesakinishwa kwenye kompyuta hii. Kisakinishi hiki kina toleo ${VERSION}, ambalo ni la zamani zaidi, na hakilibadilishi: programu ya zamani haiwezi kufungua data ya toleo jipya zaidi.$\r$\n$\r$\nHakuna kilichobadilishwa."
LangString ASKING_TO_CLOSE ${LANG_ENGLISH} "Asking ${APP_NAME} to close..."
LangString ASKING_TO_CLOSE ${LANG_SWAHILI} "Inaomba ${APP_NAME} ifungwe..."
LangString STILL_OPEN ${LANG_ENGLISH} "${APP_NAME} is open and did not close: a sale is being completed, work on it is not saved, or it did not answer.$\r$\n$\r$\nFinish or save that work in ${APP_NAME} (or close it yourself), then click Retry. Cancel stops here; nothing was changed."
LangString STILL_OPEN ${LANG_SWAHILI} "${APP_NAME} iko wazi na haikufungwa: mauzo yanakamilishwa, kazi ndani yake haijahifadhiwa, au haikujibu.$\r$\n$\r$\nMaliza au hifadhi kazi hiyo kwenye ${APP_NAME} (au uifunge mwenyewe), kisha bofya Retry. Cancel inasimama hapa; hakuna kilichobadilishwa."
LangString NOT_REPLACED ${LANG_ENGLISH} "The files of ${APP_NAME} could not be replaced (one of them is in use, or the disk refused them). The version that was installed is kept as it was."
LangString NOT_REPLACED ${LANG_SWAHILI} "Faili za ${APP_NAME} hazikuweza kubadilishwa (moja inatumika, au diski ilizikataa). Toleo lililosakinishwa limebaki kama lilivyokuwa."
LangString NOT_REMOVED ${LANG_ENGLISH} "$INSTDIR\${EXE} could not be removed: it is in use. Close ${APP_NAME} and run the uninstaller again. Nothing was removed."
LangString NOT_REMOVED ${LANG_SWAHILI} "$INSTDIR\${EXE} haikuweza kuondolewa: inatumika. Funga ${APP_NAME} kisha uendeshe kiondoaji tena. Hakuna kilichoondolewa."

; Asks a running Tillora to close (the program `$0` given with --close) and
; waits for it; asks the person to retry while it stays open. Continues only
; when none runs: else the installer stops here with exit code 2 (silent,
; or the person cancelled), before any file was touched.
!macro CLOSE_RUNNING PREFIX
Function ${PREFIX}CloseRunning
  Pop $1
  ${Do}
    DetailPrint "$(ASKING_TO_CLOSE)"
    StrCpy $2 0
    ${If} ${FileExists} "$1"
      ExecWait '"$1" --close' $2
    ${EndIf}
    ; A window of the program still open (one that took the request for a
    ; plain start, or runs for another user) counts as open.
    FindWindow $3 "" "${WINDOW_TITLE}"
    ${If} $2 == 0
    ${AndIf} $3 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(STILL_OPEN)" /SD IDCANCEL IDRETRY +3
    SetErrorLevel 2
    Abort "$(STILL_OPEN)"
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; A newer version is never replaced by this older one.
Function RefuseOlder
  ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R9 != ""
    ${VersionCompare} "${VERSION}" "$R9" $1
    ${If} $1 == 2
      MessageBox MB_OK|MB_ICONSTOP "$(NEWER_INSTALLED)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  SetRegView 64
  !insertmacro MUI_LANGDLL_DISPLAY
  ; An earlier install is upgraded where it is.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  ; Silent, no window opens: refused here. Otherwise once the window is
  ; there, when the language chosen has taken effect.
  ${If} ${Silent}
    Call RefuseOlder
  ${EndIf}
FunctionEnd

Function GuiInit
  Call RefuseOlder
FunctionEnd

; The folder is the program's own: it is swapped whole, so it may not be one
; that holds anything else (an empty or missing one, or an earlier install).
Function .onVerifyInstDir
  ${If} ${FileExists} "$INSTDIR\*.*"
  ${AndIfNot} ${FileExists} "$INSTDIR\${EXE}"
    FindFirst $0 $1 "$INSTDIR\*.*"
    ${Do}
      ${If} $1 != "."
      ${AndIf} $1 != ".."
        ${ExitDo}
      ${EndIf}
      FindNext $0 $1
    ${Loop}
    FindClose $0
    ${If} $1 != ""
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "Tillora Desktop POS" Main
  SectionIn RO
  SetShellVarContext all

  ; The new program asks the running one to close (an earlier version may
  ; not know how to answer). Silent, no page has made the helpers' folder.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  ClearErrors
  File "${STAGE}/${EXE}"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "$(NOT_REPLACED)"
  ${EndIf}
  Push "$PLUGINSDIR\${EXE}"
  Call CloseRunning

  ; An update cut short between its two renames left the earlier version
  ; beside its folder: it goes back first.
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
  ${AndIf} ${FileExists} "$INSTDIR${OLD_SUFFIX}\${EXE}"
    Rename "$INSTDIR${OLD_SUFFIX}" "$INSTDIR"
  ${EndIf}

  ; The new version whole beside the installed one.
  RMDir /r "$INSTDIR${NEW_SUFFIX}"
  ClearErrors
  SetOutPath "$INSTDIR${NEW_SUFFIX}"
  File /r "${STAGE}/*"
  ${IfNot} ${Errors}
    ; (Under wine it raises the error flag even when it wrote the file.)
    WriteUninstaller "$INSTDIR${NEW_SUFFIX}\Uninstall.exe"
    ClearErrors
    ${IfNot} ${FileExists} "$INSTDIR${NEW_SUFFIX}\Uninstall.exe"
      SetErrors
    ${EndIf}
  ${EndIf}
  ; Out of the folders about to be renamed.
  SetOutPath "$PLUGINSDIR"
  ${If} ${Errors}
    RMDir /r "$INSTDIR${NEW_SUFFIX}"
    SetErrorLevel 2
    Abort "$(NOT_REPLACED)"
  ${EndIf}

  ; The swap: the earlier version aside, the new one in its place, then
  ; the earlier one removed. Any step refused puts everything back.
  RMDir /r "$INSTDIR${OLD_SUFFIX}"
  ClearErrors
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    Rename "$INSTDIR" "$INSTDIR${OLD_SUFFIX}"
  ${Else}
    ; A first install: the folder is missing or empty (NSIS makes it
    ; before the first section); one holding anything else is never taken.
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
      SetErrors
    ${EndIf}
  ${EndIf}
  ${If} ${Errors}
    RMDir /r "$INSTDIR${NEW_SUFFIX}"
    SetErrorLevel 2
    Abort "$(NOT_REPLACED)"
  ${EndIf}
  ClearErrors
  Rename "$INSTDIR${NEW_SUFFIX}" "$INSTDIR"
  ${If} ${Errors}
    Rename "$INSTDIR${OLD_SUFFIX}" "$INSTDIR"
    RMDir /r "$INSTDIR${NEW_SUFFIX}"
    SetErrorLevel 2
    Abort "$(NOT_REPLACED)"
  ${EndIf}
  RMDir /r "$INSTDIR${OLD_SUFFIX}"
  SetOutPath "$INSTDIR"

  CreateDirectory "$SMPROGRAMS\${APP_NAME}"
  CreateShortCut "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  CreateShortCut "$DESKTOP\${APP_NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallerLanguage" $LANGUAGE
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Push "$INSTDIR\${EXE}"
  Call un.CloseRunning
  ; The program first: while it cannot go, nothing else goes either.
  Delete "$INSTDIR\${EXE}"
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    SetErrorLevel 2
    Abort "$(NOT_REMOVED)"
  ${EndIf}
  ; The program's own files only: the pharmacy's data folder stays.
  RMDir /r "$INSTDIR\assets"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$DESKTOP\${APP_NAME}.lnk"
  Delete "$SMPROGRAMS\${APP_NAME}\${APP_NAME}.lnk"
  RMDir "$SMPROGRAMS\${APP_NAME}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
