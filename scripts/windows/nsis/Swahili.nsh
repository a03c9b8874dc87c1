;Language: Swahili (1089)
;The texts of the pages Tillora Desktop POS's installer and uninstaller show;
;a page it does not show keeps NSIS's English.

!insertmacro LANGFILE "Swahili" = "Kiswahili" "Kiswahili"

!ifdef MUI_LICENSEPAGE
  ${LangFileString} MUI_TEXT_LICENSE_TITLE "Makubaliano ya Leseni"
  ${LangFileString} MUI_TEXT_LICENSE_SUBTITLE "Tafadhali soma masharti ya leseni kabla ya kusakinisha $(^NameDA)."
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM "Ukikubali masharti ya makubaliano, bofya Nakubali ili kuendelea. Lazima ukubali makubaliano ili kusakinisha $(^NameDA)."
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM_CHECKBOX "Ukikubali masharti ya makubaliano, bofya kisanduku kilicho hapa chini. Lazima ukubali makubaliano ili kusakinisha $(^NameDA). $_CLICK"
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM_RADIOBUTTONS "Ukikubali masharti ya makubaliano, chagua chaguo la kwanza hapa chini. Lazima ukubali makubaliano ili kusakinisha $(^NameDA). $_CLICK"
!endif

!ifdef MUI_LICENSEPAGE | MUI_UNLICENSEPAGE
  ${LangFileString} MUI_INNERTEXT_LICENSE_TOP "Bonyeza Page Down ili kuona sehemu iliyobaki ya makubaliano."
!endif

!ifdef MUI_DIRECTORYPAGE
  ${LangFileString} MUI_TEXT_DIRECTORY_TITLE "Chagua Mahali pa Kusakinisha"
  ${LangFileString} MUI_TEXT_DIRECTORY_SUBTITLE "Chagua folda ambamo $(^NameDA) itasakinishwa."
!endif

!ifdef MUI_INSTFILESPAGE
  ${LangFileString} MUI_TEXT_INSTALLING_TITLE "Inasakinisha"
  ${LangFileString} MUI_TEXT_INSTALLING_SUBTITLE "Tafadhali subiri $(^NameDA) inaposakinishwa."
  ${LangFileString} MUI_TEXT_FINISH_TITLE "Usakinishaji Umekamilika"
  ${LangFileString} MUI_TEXT_FINISH_SUBTITLE "Usakinishaji umekamilika kwa mafanikio."
  ${LangFileString} MUI_TEXT_ABORT_TITLE "Usakinishaji Umesimamishwa"
  ${LangFileString} MUI_TEXT_ABORT_SUBTITLE "Usakinishaji haukukamilika."
!endif

!ifdef MUI_UNINSTFILESPAGE
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_TITLE "Inaondoa"
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_SUBTITLE "Tafadhali subiri $(^NameDA) inapoondolewa."
  ${LangFileString} MUI_UNTEXT_FINISH_TITLE "Kuondoa Kumekamilika"
  ${LangFileString} MUI_UNTEXT_FINISH_SUBTITLE "Kuondoa kumekamilika kwa mafanikio."
  ${LangFileString} MUI_UNTEXT_ABORT_TITLE "Kuondoa Kumesimamishwa"
  ${LangFileString} MUI_UNTEXT_ABORT_SUBTITLE "Kuondoa hakukukamilika."
!endif

!ifdef MUI_FINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_INFO_TITLE "Inakamilisha Usakinishaji wa $(^NameDA)"
  ${LangFileString} MUI_TEXT_FINISH_INFO_TEXT "$(^NameDA) imesakinishwa kwenye kompyuta yako.$\r$\n$\r$\nBofya Maliza ili kufunga kisakinishi."
  ${LangFileString} MUI_TEXT_FINISH_INFO_REBOOT "Kompyuta yako lazima iwashwe upya ili kukamilisha usakinishaji wa $(^NameDA). Je, unataka kuiwasha upya sasa?"
!endif

!ifdef MUI_FINISHPAGE | MUI_UNFINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_REBOOTNOW "Washa upya sasa"
  ${LangFileString} MUI_TEXT_FINISH_REBOOTLATER "Nitawasha upya mwenyewe baadaye"
  ${LangFileString} MUI_TEXT_FINISH_RUN "&Fungua $(^NameDA)"
  ${LangFileString} MUI_TEXT_FINISH_SHOWREADME "&Onyesha Maelezo"
  ${LangFileString} MUI_BUTTONTEXT_FINISH "&Maliza"
!endif

!ifdef MUI_UNCONFIRMPAGE
  ${LangFileString} MUI_UNTEXT_CONFIRM_TITLE "Ondoa $(^NameDA)"
  ${LangFileString} MUI_UNTEXT_CONFIRM_SUBTITLE "Ondoa $(^NameDA) kwenye kompyuta yako."
!endif

!ifdef MUI_ABORTWARNING
  ${LangFileString} MUI_TEXT_ABORTWARNING "Una uhakika unataka kuacha usakinishaji wa $(^Name)?"
!endif

!ifdef MUI_UNABORTWARNING
  ${LangFileString} MUI_UNTEXT_ABORTWARNING "Una uhakika unataka kuacha kuondoa $(^Name)?"
!endif
