; Setup of the co-hosting plug-in for one host folder and one architecture.
;
;   makensis -DVERSION=1.0.0 -DFILEVERSION=1.0.0.0 -DARCH=x64|x86 \
;            -DSRCDIR=<folder with VelaroPlugin.dll and VelaroPlugin\RVPlayer.dll> \
;            -DOUTFILE=<setup.exe> VelaroPlugin.nsi
;
; It puts exactly two modules into the host's plug-in folder, VelaroPlugin.dll
; and VelaroPlugin\RVPlayer.dll, plus its uninstaller beside the player, and one
; per-machine Add/Remove Programs entry. Silent: setup.exe /S /D=<folder>.
;
; Exit codes: 0 done, 1 cancelled, 2 aborted, 3 a module in the folder is in use,
; 4 the host in the folder is of the other architecture, 5 already installed in
; another folder, 6 a file could not be written or removed.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | FILEVERSION | ARCH | SRCDIR | OUTFILE
  !error "define VERSION, FILEVERSION, ARCH, SRCDIR and OUTFILE"
!endif

!if "${ARCH}" == "x64"
  !define MACHINE_MINE 34404   ; IMAGE_FILE_MACHINE_AMD64
  !define MACHINE_OTHER 332    ; IMAGE_FILE_MACHINE_I386
  !define BITS_MINE 64
  !define BITS_OTHER 32
  !define OTHER_ARCH x86
!else if "${ARCH}" == "x86"
  !define MACHINE_MINE 332
  !define MACHINE_OTHER 34404
  !define BITS_MINE 32
  !define BITS_OTHER 64
  !define OTHER_ARCH x64
!else
  !error "ARCH is x64 or x86"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Velaro 双屏互动"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelaroPlugin-${ARCH}"
!define UNINSTALLER "VelaroPlugin\Uninstall.exe"

Name "${PRODUCT} ${VERSION} (${ARCH})"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${FILEVERSION}"
VIFileVersion "${FILEVERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} ${ARCH} setup"
VIAddVersionKey /LANG=2052 "CompanyName" "Velaro"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Velaro"

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryHint)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString DirectoryHint ${LANG_SIMPCHINESE} "请选择直播软件的插件文件夹（直播软件的程序文件所在的文件夹）。安装程序把 VelaroPlugin.dll 和 VelaroPlugin\RVPlayer.dll 放在那里。"
LangString DirectoryHint ${LANG_ENGLISH} "Choose the host application's plug-in folder (the folder of the host's program). Setup puts VelaroPlugin.dll and VelaroPlugin\RVPlayer.dll there."
LangString InUse ${LANG_SIMPCHINESE} "$R8 正在使用中（直播软件正在运行）。请先关闭直播软件，然后重新运行。"
LangString InUse ${LANG_ENGLISH} "$R8 is in use (the host application is running). Close the host application, then run this again."
LangString WrongArch ${LANG_SIMPCHINESE} "$R8 是 ${BITS_OTHER} 位程序，而此安装程序安装 ${BITS_MINE} 位插件。请使用 VelaroPlugin-${VERSION}-${OTHER_ARCH}-setup.exe。"
LangString WrongArch ${LANG_ENGLISH} "$R8 is a ${BITS_OTHER}-bit program, and this setup installs the ${BITS_MINE}-bit plug-in. Use VelaroPlugin-${VERSION}-${OTHER_ARCH}-setup.exe instead."
LangString No64BitWindows ${LANG_SIMPCHINESE} "此安装程序安装 64 位插件，需要 64 位 Windows。请使用 VelaroPlugin-${VERSION}-x86-setup.exe。"
LangString No64BitWindows ${LANG_ENGLISH} "This setup installs the 64-bit plug-in and needs 64-bit Windows. Use VelaroPlugin-${VERSION}-x86-setup.exe instead."
LangString Elsewhere ${LANG_SIMPCHINESE} "${PRODUCT} (${ARCH}) 已安装在 $R8。请先在“程序和功能”中卸载它，或者选择那个文件夹进行升级。"
LangString Elsewhere ${LANG_ENGLISH} "${PRODUCT} (${ARCH}) is already installed in $R8. Uninstall it there first (Add/Remove Programs), or choose that folder to upgrade it."
LangString WriteFailed ${LANG_SIMPCHINESE} "无法写入 $R8。"
LangString WriteFailed ${LANG_ENGLISH} "$R8 cannot be written."
LangString RemoveFailed ${LANG_SIMPCHINESE} "无法删除 $R8。"
LangString RemoveFailed ${LANG_ENGLISH} "$R8 cannot be removed."

Var hostFolder        ; the uninstaller's host folder (the parent of its own)
Var createdFolder     ; 1 when this setup made the host folder
Var createdSubfolder  ; 1 when this setup made the VelaroPlugin sub-folder

; Refuses with a box and the exit code, in both the installer and the uninstaller.
!macro Refuse message code
  MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  SetErrorLevel ${code}
  Quit
!macroend

; $R8 = the first of our modules in folder $R9 that cannot be opened for
; writing (a loaded module cannot), or "" when none is.
!macro TryOpenForWriting file
  ${If} $R8 == ""
  ${AndIf} ${FileExists} "$R9\${file}"
    ClearErrors
    FileOpen $0 "$R9\${file}" a
    ${If} ${Errors}
      StrCpy $R8 "$R9\${file}"
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend
!macro DefineFindModuleInUse prefix
Function ${prefix}FindModuleInUse
  Push $0
  StrCpy $R8 ""
  !insertmacro TryOpenForWriting "VelaroPlugin.dll"
  !insertmacro TryOpenForWriting "VelaroPlugin\RVPlayer.dll"
  Pop $0
FunctionEnd
!macroend
!insertmacro DefineFindModuleInUse ""
!insertmacro DefineFindModuleInUse "un."

; $R1 = the machine type in the PE header of file $R0, 0 when it is no PE file.
Function ReadMachineType
  Push $0
  Push $1
  Push $2
  StrCpy $R1 0
  ClearErrors
  FileOpen $0 $R0 r
  ${IfNot} ${Errors}
    FileReadByte $0 $1
    FileReadByte $0 $2
    ${If} $1 == 77     ; "M"
    ${AndIf} $2 == 90  ; "Z"
      FileSeek $0 60 SET
      Call ReadLittleEndian32
      FileSeek $0 $1 SET
      Call ReadLittleEndian32
      ${If} $1 = 17744  ; "PE\0\0"
        FileReadByte $0 $1
        FileReadByte $0 $2
        IntOp $2 $2 << 8
        IntOp $R1 $1 | $2
      ${EndIf}
    ${EndIf}
    FileClose $0
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; $1 = four bytes of the open file $0, little-endian.
Function ReadLittleEndian32
  Push $2
  Push $3
  StrCpy $1 0
  ${ForEach} $3 0 24 + 8
    FileReadByte $0 $2
    ${If} ${Errors}
      StrCpy $2 0
    ${EndIf}
    IntOp $2 $2 << $3
    IntOp $1 $1 | $2
  ${Next}
  Pop $3
  Pop $2
FunctionEnd

; Counts the programs in folder $R6: $R5 += those of this setup's architecture;
; $R8 = the first of the other architecture, unless one was found before.
Function ScanFolderPrograms
  Push $0
  Push $R7
  FindFirst $0 $R7 "$R6\*.exe"
  ${DoWhile} $R7 != ""
    StrCpy $R0 "$R6\$R7"
    Call ReadMachineType
    ${If} $R1 = ${MACHINE_MINE}
      IntOp $R5 $R5 + 1
    ${ElseIf} $R1 = ${MACHINE_OTHER}
    ${AndIf} $R8 == ""
      StrCpy $R8 $R0
    ${EndIf}
    FindNext $0 $R7
  ${Loop}
  FindClose $0
  Pop $R7
  Pop $0
FunctionEnd

; $R8 = a program of the other architecture in folder $R9 or, when $R9 holds
; no program, in its parent (a host keeps its executable in its plug-in folder
; or just above it); "" when a program of this setup's architecture is there
; too, or nothing tells. The nearest folder with programs decides: a 32-bit
; tool above a 64-bit host's folder (a setup program, say) says nothing
; about the host.
Function FindOtherArchitectureHost
  StrCpy $R8 ""
  StrCpy $R5 0
  StrCpy $R6 $R9
  Call ScanFolderPrograms
  ${If} $R5 = 0
  ${AndIf} $R8 == ""
    ${GetParent} $R9 $R6
    ${If} $R6 != ""
      Call ScanFolderPrograms
    ${EndIf}
  ${EndIf}
  ${If} $R5 > 0
    StrCpy $R8 ""
  ${EndIf}
FunctionEnd

; $R7 = the exit code of the first reason not to install into $INSTDIR (0 for
; none) and $R6 its message.
Function CheckFolder
  StrCpy $R7 0
  StrCpy $R9 $INSTDIR
  Call FindOtherArchitectureHost
  ${If} $R8 != ""
    StrCpy $R7 4
    StrCpy $R6 "$(WrongArch)"
    Return
  ${EndIf}
  SetRegView ${BITS_MINE}
  ReadRegStr $R8 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $R8 != ""
  ${AndIf} $R8 != $INSTDIR
  ${AndIf} ${FileExists} "$R8\${UNINSTALLER}"
    StrCpy $R7 5
    StrCpy $R6 "$(Elsewhere)"
    Return
  ${EndIf}
  StrCpy $R9 $INSTDIR
  Call FindModuleInUse
  ${If} $R8 != ""
    StrCpy $R7 3
    StrCpy $R6 "$(InUse)"
  ${EndIf}
FunctionEnd

Function .onInit
  !if "${ARCH}" == "x64"
    ${IfNot} ${RunningX64}
      !insertmacro Refuse "$(No64BitWindows)" 4
    ${EndIf}
  !endif
  SetRegView ${BITS_MINE}
  ; /D= wins; then the folder of an earlier install; then the usual place.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINST_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "$PROGRAMFILES${BITS_MINE}\Velaro Host"
  ${EndIf}
FunctionEnd

; A refused folder keeps the page open for another choice.
Function DirectoryLeave
  Call CheckFolder
  ${If} $R7 != 0
    MessageBox MB_OK|MB_ICONSTOP "$R6"
    Abort
  ${EndIf}
FunctionEnd

Section "VelaroPlugin"
  ; The host may have been started since the folder was chosen.
  Call CheckFolder
  ${If} $R7 != 0
    !insertmacro Refuse "$R6" $R7
  ${EndIf}
  SetRegView ${BITS_MINE}

  ; What existed before the first install stays after the uninstall; an
  ; upgrade keeps what the first install noted.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegDWORD $createdFolder HKLM "${UNINST_KEY}" "CreatedHostFolder"
    ReadRegDWORD $createdSubfolder HKLM "${UNINST_KEY}" "CreatedPluginFolder"
  ${Else}
    StrCpy $createdFolder 1
    StrCpy $createdSubfolder 1
    ${If} ${FileExists} "$INSTDIR\*.*"
      StrCpy $createdFolder 0
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\VelaroPlugin\*.*"
      StrCpy $createdSubfolder 0
    ${EndIf}
  ${EndIf}

  SetOverwrite on
  ClearErrors
  SetOutPath "$INSTDIR"
  File "${SRCDIR}\VelaroPlugin.dll"
  SetOutPath "$INSTDIR\VelaroPlugin"
  File "${SRCDIR}\VelaroPlugin\RVPlayer.dll"
  File "${SRCDIR}\VelaroPlugin\FFmpeg-LGPL.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    StrCpy $R8 "$INSTDIR"
    !insertmacro Refuse "$(WriteFailed)" 6
  ${EndIf}
  SetOutPath "$TEMP"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT} (${ARCH})"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Velaro"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\VelaroPlugin.dll"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "CreatedHostFolder" $createdFolder
  WriteRegDWORD HKLM "${UNINST_KEY}" "CreatedPluginFolder" $createdSubfolder
  ${GetSize} "$INSTDIR\VelaroPlugin" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=VelaroPlugin.dll /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

!macro RemoveOurFile file
  ${If} ${FileExists} "$hostFolder\${file}"
    ClearErrors
    Delete "$hostFolder\${file}"
    ${If} ${Errors}
      StrCpy $R8 "$hostFolder\${file}"
      !insertmacro Refuse "$(RemoveFailed)" 6
    ${EndIf}
  ${EndIf}
!macroend

Function un.onInit
  SetRegView ${BITS_MINE}
  ; The uninstaller lives in <host folder>\VelaroPlugin.
  ${GetParent} $INSTDIR $hostFolder
FunctionEnd

Section "Uninstall"
  SetRegView ${BITS_MINE}
  StrCpy $R9 $hostFolder
  Call un.FindModuleInUse
  ${If} $R8 != ""
    !insertmacro Refuse "$(InUse)" 3
  ${EndIf}

  ; The entry says what this install made; it belongs to this folder only
  ; when it names it.
  StrCpy $createdFolder 0
  StrCpy $createdSubfolder 1
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $hostFolder
    ReadRegDWORD $createdFolder HKLM "${UNINST_KEY}" "CreatedHostFolder"
    ReadRegDWORD $createdSubfolder HKLM "${UNINST_KEY}" "CreatedPluginFolder"
  ${EndIf}

  SetOutPath "$TEMP"
  !insertmacro RemoveOurFile "VelaroPlugin.dll"
  !insertmacro RemoveOurFile "VelaroPlugin\RVPlayer.dll"
  !insertmacro RemoveOurFile "VelaroPlugin\FFmpeg-LGPL.txt"
  ; Run in place (_?=) the uninstaller cannot remove itself; it normally runs
  ; from a copy in the temp folder and can, once the program that started the
  ; copy has exited, which on a busy machine may take a moment after the copy
  ; got here: a running program's file cannot be deleted. So the copy tries
  ; again for up to 10 s.
  ${If} $EXEPATH == "$hostFolder\${UNINSTALLER}"
    Delete "$hostFolder\${UNINSTALLER}"
  ${Else}
    StrCpy $1 0
    ${Do}
      ClearErrors
      Delete "$hostFolder\${UNINSTALLER}"
      ${IfNot} ${Errors}
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 >= 100
        ${Break}
      ${EndIf}
      Sleep 100
    ${Loop}
  ${EndIf}
  ; Only folders this setup made, and only when nothing else is in them.
  ${If} $createdSubfolder == 1
    RMDir "$hostFolder\VelaroPlugin"
  ${EndIf}
  ${If} $createdFolder == 1
    RMDir "$hostFolder"
  ${EndIf}
  ${If} $0 == $hostFolder
    DeleteRegKey HKLM "${UNINST_KEY}"
  ${EndIf}
SectionEnd
