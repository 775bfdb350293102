; The Windows setup: installs Veltrano for the current user without
; administrator rights, with Start-menu and (when ticked) desktop shortcuts and
; an entry in the system's list of programs. Removing it never touches the
; user's data in %LOCALAPPDATA%\Tavessa\Veltrano.
; Built by scripts/build-windows in two steps, so that the uninstaller carries
; version information of its own: first a writer of the uninstaller, run once,
;   makensis -INPUTCHARSET UTF8 -DUNINSTALLER_WRITER -DICON=<veltrano.ico> -DOUTFILE=<writer.exe> veltrano.nsi
; which writes Uninstall.exe beside itself; then the setup, which carries it:
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=<Veltrano.exe> -DUNINSTALLER=<Uninstall.exe> -DICON=<veltrano.ico> -DOUTFILE=<setup.exe> veltrano.nsi

; A 64-bit setup for the 64-bit program (and for Wine without its 32-bit part).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define NAME "Veltrano"
!define VERSION "1.0"
!define PUBLISHER "Tavessa"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrano"

Name "${NAME}"
; The language file's captions end in a space; these are the window titles.
Caption "Инсталиране на ${NAME}"
UninstallCaption "Премахване на ${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Veltrano"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"

; One version everywhere, as the program's own resources give it.
VIProductVersion "1.0.0.0"
VIFileVersion "1.0.0.0"
VIAddVersionKey /LANG=1026 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1026 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1026 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1026 "FileVersion" "1.0.0.0"
VIAddVersionKey /LANG=1026 "LegalCopyright" "© 2026 ${PUBLISHER}"
!ifdef UNINSTALLER_WRITER
VIAddVersionKey /LANG=1026 "FileDescription" "Премахване на Veltrano"
VIAddVersionKey /LANG=1026 "OriginalFilename" "Uninstall.exe"
!else
VIAddVersionKey /LANG=1026 "FileDescription" "Инсталиране на Veltrano — контрол на паричните потоци"
VIAddVersionKey /LANG=1026 "OriginalFilename" "Veltrano-${VERSION}-setup.exe"
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/../../assets/icons/setup-welcome.bmp"
!define MUI_WELCOMEPAGE_TEXT "Съветникът ще инсталира Veltrano 1.0 за вашия потребител; не са нужни права на администратор.$\r$\n$\r$\nАко Veltrano е отворен, затворете го, преди да продължите. Вашите данни остават непроменени.$\r$\n$\r$\nНатиснете „Напред“, за да продължите."
; The list of parts takes the page's width, so their names show whole.
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Veltrano.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Стартирай Veltrano"
; The data folder on a line of its own, so that the path is never broken.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Veltrano ще бъде премахнат. Данните ви остават в папката$\r$\n$LOCALAPPDATA\Tavessa\Veltrano$\r$\nи ще бъдат отворени при следващо инсталиране."

!ifdef UNINSTALLER_WRITER
; Writes Uninstall.exe beside itself and ends, showing nothing.
SilentInstall silent
Function .onInit
    WriteUninstaller "$EXEDIR\Uninstall.exe"
    SetErrorLevel 0
    Quit
FunctionEnd
Section
SectionEnd
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!else
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!endif
!insertmacro MUI_LANGUAGE "Bulgarian"

; A running program holds its executable: it is asked to close first. A
; silent install waits for it a little and gives up.
!macro CloseRunningProgram un
Function ${un}CloseRunningProgram
    StrCpy $1 0
    retry:
    IfFileExists "$INSTDIR\Veltrano.exe" 0 done
    ClearErrors
    FileOpen $0 "$INSTDIR\Veltrano.exe" a
    IfErrors locked
    FileClose $0
    Goto done
    locked:
    IntOp $1 $1 + 1
    IfSilent 0 ask
    IntCmp $1 30 give_up
    Sleep 1000
    Goto retry
    ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Veltrano е отворен. Затворете програмата и натиснете „Повторен опит“." IDRETRY retry
    give_up:
    Abort "Veltrano е отворен: затворете програмата и опитайте отново."
    done:
FunctionEnd
!macroend
!ifdef UNINSTALLER_WRITER
!insertmacro CloseRunningProgram "un."
!else
!insertmacro CloseRunningProgram ""

Section "Veltrano" SectionProgram
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    Call CloseRunningProgram
    ; Installing over an installed version replaces the program in place.
    File "/oname=Veltrano.exe" "${PROGRAM}"
    File "/oname=Uninstall.exe" "${UNINSTALLER}"
    CreateShortCut "$SMPROGRAMS\Veltrano.lnk" "$INSTDIR\Veltrano.exe" "" "$INSTDIR\Veltrano.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Veltrano.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Пряк път на работния плот" SectionDesktop
    SetShellVarContext current
    CreateShortCut "$DESKTOP\Veltrano.lnk" "$INSTDIR\Veltrano.exe" "" "$INSTDIR\Veltrano.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "Програмата и пряк път в менюто „Старт“."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} "Пряк път към Veltrano на работния плот."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

!endif

!ifdef UNINSTALLER_WRITER
; The program only: the data folder %LOCALAPPDATA%\Tavessa\Veltrano stays,
; apart from the script libraries the program unpacked there for itself. The
; progress names what goes, never the data folder's path, which would read as
; if the data were being deleted.
Section "Uninstall"
    SetShellVarContext current
    Call un.CloseRunningProgram
    Delete "$INSTDIR\Veltrano.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Veltrano.lnk"
    Delete "$DESKTOP\Veltrano.lnk"
    DetailPrint "Премахване на библиотеките, които програмата е разархивирала за себе си. Данните остават."
    SetDetailsPrint none
    RMDir /r "$LOCALAPPDATA\Tavessa\Veltrano\Runtime"
    SetDetailsPrint both
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DetailPrint "Veltrano е премахнат. Данните ви остават непроменени."
SectionEnd
!endif
