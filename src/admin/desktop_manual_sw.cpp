// The desktop guide in Swahili: the chapters of the English guide in the same
// order, each with as many paragraphs, naming the same screens and keys
// through the same references.
#include "admin/desktop_manual.h"

#include <initializer_list>

namespace tillora {

// Hands out one shared list by const reference, built on the first call and unchanged after it.
// The texts leave as typed, with references such as {screen:pos} and {key:pos} still in their
// braces, so they have to be filled in before a reader sees them.
const std::vector<SwahiliChapter>& desktopManualSwahiliSource() {
    static const std::vector<SwahiliChapter> chapters = [] {
        std::vector<SwahiliChapter> list;
        // One call makes one chapter, and the order of the calls is the order of the list: the
        // first gets index 0, the last index 16. Adding or moving a call shifts the chapters after
        // it, so the English guide has to change in the same way.
        const auto add = [&list](const char* title, std::initializer_list<const char*> paragraphs) {
            QStringList texts;
            // Each array element becomes one paragraph. The compiler joins neighbouring literals
            // that have no comma between them, so a lost comma merges two paragraphs and a stray
            // one splits a paragraph, and the count no longer matches the English. fromUtf8 is
            // needed for characters beyond ASCII, such as the dash in "0–30" in the chapter on
            // debts.
            for (const char* p : paragraphs) texts << QString::fromUtf8(p);
            list.push_back({QString::fromUtf8(title), texts});
        };

        // A literal's end is not a line end on the page: a space must stand before the closing
        // quote or two words run together. Ctrl+W, Ctrl+Tab and Ctrl+K are plain text here and
        // again in the shortcuts chapter, so a change has to be made in both.
        add("Kuanza", {
            "Fungua akaunti yako, kisha weka taarifa za famasia: jina lake, simu, anwani na pesa taslimu zilizo "
            "kwenye droo leo. Kila kitu kinahifadhiwa kwenye kompyuta hii; huhitaji intaneti.",
            "Orodha kamili ya dawa za Kenya (bidhaa 3,500+) inawekwa kwenye bidhaa zako. Unaongeza tu bei, batch na "
            "idadi bidhaa zinapofika.",
            "Upau wa pembeni hupanga kila skrini chini ya Uuzaji, Bidhaa, Watu, Famasia, Pesa, Ripoti na Mipangilio. "
            "Skrini hufunguka kama vichupo: Ctrl+W au kitufe cha katikati cha kipanya hufunga kimoja, na Ctrl+Tab "
            "huenda kwenye kinachofuata.",
            "Ctrl+K hupata skrini yoyote kwa jina lake, au huonyesha bei na idadi iliyopo ya dawa unapoandika jina "
            "lake.",
        });

        add("Kuuza kwenye kaunta", {
            "{key:pos} hufungua {screen:pos}. Skani barcode au andika sehemu ya jina na ubonyeze Enter kuongeza "
            "inayolingana zaidi, au bofya safu mara mbili kuiongeza.",
            "Badilisha idadi, bei au punguzo la mstari kwenye mauzo. Ctrl + na Ctrl - hubadilisha idadi, na "
            "Ctrl+Delete huondoa mstari.",
            "Bidhaa huchukuliwa kutoka kwenye batch inayoisha muda kwanza, na kutoka batch kadhaa moja isipotosha. "
            "Batch zilizoisha muda na zilizozuiwa hazionekani kamwe.",
            "Kuchagua mteja huweka kiwango chake cha bei na kuonyesha mzio wake, pointi na mkopo; Ctrl+N huongeza "
            "mteja mpya. Dawa inayolingana na mzio unaojulikana husimamisha mauzo hadi mfamasia athibitishe, na "
            "mwingiliano unaojulikana huonekana kwenye kisanduku chekundu.",
            "Gawanya malipo kati ya njia tofauti inapohitajika, na uandike msimbo wa M-Pesa ili uonekane kwenye "
            "risiti na kwenye ripoti. Chenji ya kurudisha huonekana kwa tarakimu kubwa za kijani.",
            "F8 hushikilia mauzo na Ctrl+R huyarudisha. F10 au Ctrl+Enter hukamilisha mauzo; kisha P huchapisha "
            "risiti, I huchapisha ankara ya A4 na Enter huanza mteja anayefuata.",
        });

        // The second paragraph states a stock rule: a batch's number, expiry date and prices can
        // be corrected on the screen, while its quantity moves only through sales, purchases,
        // returns and stock counts.
        add("Dawa, batch na bei", {
            "{screen:medicines} ({key:medicines}) huorodhesha idadi iliyopo, tarehe ijayo ya kuisha muda, gharama, "
            "bei na faida ya kila dawa. Vichujio huonyesha dawa zilizopungua, zilizoisha, zinazokaribia kuisha muda, "
            "zilizoisha muda au zisizo na bei, na kubofya kichwa cha safu hupanga kwa safu hiyo.",
            "Batch za dawa huonekana upande wa kulia. Nambari, tarehe ya kuisha muda na bei zake zinaweza "
            "kusahihishwa hapo; idadi hubadilika tu kupitia mauzo, manunuzi, marejesho na kuhesabu bidhaa.",
            "Chapisha lebo za rafu zenye barcode kwa dawa, au skani boksi kwenye sehemu ya msimbo wake ili kaunta "
            "iipate kwa barcode yake.",
            "Kila orodha inaweza kuhamishwa kwenda Excel, na ukurasa wa {screen:pricelist} huleta bei kutoka kwenye "
            "faili la Excel.",
        });

        // {screen:purchase} is the entry of a new purchase and {screen:purchases} the list of past
        // ones. The names differ by one letter, and a mix-up would send the reader to the wrong
        // screen.
        add("Kupokea bidhaa", {
            "{key:purchase} hufungua {screen:purchase}. Chagua msambazaji na uandike nambari ya ankara yake, kisha "
            "kwa kila mstari batch, tarehe ya kuisha muda, idadi, vipande vya bonasi na gharama. Bei ya kuuza "
            "hujazwa kutokana na nyongeza ya kawaida.",
            "Vipande vya bonasi hupunguza gharama ya kipande ya mstari. Lipa yote, sehemu au usilipe sasa: "
            "kinachobaki huwekwa kwenye akaunti ya msambazaji.",
            "{screen:purchases} huhifadhi kila ankara, pamoja na marejesho kwa msambazaji. Mmiliki anaweza kufuta "
            "ankara ikiwa hakuna bidhaa yake iliyouzwa.",
        });

        // The age bands meet without overlap: a debt of 30 days is in the first, 31 in the second,
        // 90 in the third and 91 in the last. Payments settle the oldest invoices first, so the
        // oldest debt shrinks before the younger.
        add("Wateja, wagonjwa na madeni", {
            "{screen:customers} ({key:customers}) huhifadhi mawasiliano ya kila mtu, kiwango chake cha bei na kikomo "
            "cha mkopo, pamoja na maelezo yake ya mgonjwa: tarehe ya kuzaliwa, jinsia, kitambulisho, mzio, magonjwa, "
            "dawa anazotumia sasa na bima, pamoja na historia na salio lake.",
            "{screen:debts} hupanga deni la kila mteja kwa umri wake: siku 0–30, 31–60, 61–90 na zaidi ya 90. "
            "Malipo hulipa ankara za zamani zaidi kwanza, na kikumbusho cha WhatsApp ni kubofya mara moja.",
        });

        // The second paragraph limits what the interaction and dose screens promise: they are
        // aids, and current clinical references and the pharmacist's judgement come first. A
        // shortened text still needs that sentence.
        add("Rejista na zana za famasia", {
            "Rejista za kisheria na zana za famasia kwenye upau wa pembeni hufanya kazi kama kwenye programu ya simu: "
            "maagizo ya daktari, dawa zinazodhibitiwa, madai ya bima na SHA, lebo za utoaji, vikumbusho vya kujaza "
            "dawa, vipimo vya kliniki, ripoti za madhara ya dawa kwa PPB na kumbukumbu ya joto la friji.",
            "{screen:interactions} na {screen:dose} ni visaidizi tu. Orodha ya mwingiliano ni fupi: marejeo ya "
            "kitabibu ya sasa na busara ya mfamasia huja kwanza.",
        });

        // Semicolons part the reports because the entry on sales has a comma list of its own: by
        // day, medicine, group, cashier and payment method.
        add("Ripoti na kufunga siku", {
            "{screen:reports} ({key:reports}) kina faida na hasara; mauzo kwa siku, dawa, kundi, keshia na njia ya "
            "malipo; saa za shughuli; manunuzi kwa msambazaji; marejesho; thamani ya bidhaa; kuisha muda; bidhaa "
            "zisizouzika; hasara za bidhaa na makusanyo ya madeni. Kila ripoti inaweza kuhamishwa kwenda Excel au "
            "kuchapishwa kwenye A4.",
            "Tumia {screen:shift} keshia wanapobadilishana, na {screen:dayend} kuhesabu droo wakati wa kufunga.",
        });

        add("Wafanyakazi na usalama", {
            "Kila keshia hupata akaunti yenye barua pepe na nenosiri lake, na mmiliki huweka alama kwenye makundi ya "
            "skrini anazoruhusiwa kufungua. Faida, maarifa, kumbukumbu za shughuli na mipangilio ni za mmiliki "
            "pekee.",
            "Ctrl+L hufunga skrini; ifungue kwa nenosiri, au badilisha mtumiaji.",
            "{screen:audit} hurekodi kila mauzo, badiliko, ufutaji na kuingia, na haziwezi kuhaririwa.",
        });

        // The folder name and the caption of the restore button are plain text, not references, so
        // renaming either means editing it here too.
        add("Nakala rudufu", {
            "Nakala rudufu hutengenezwa yenyewe mara moja kwa siku na kila programu inapofungwa, kwenye folda ya "
            "\"Tillora Backups\" ndani ya Documents. Hamishia folda hiyo kwenye diski ya USB au folda "
            "inayosawazishwa na wingu ili nakala ikae mbali na kompyuta hii.",
            "Kuhamia kutoka programu ya simu: tengeneza nakala rudufu kwenye simu, nakili faili la zip kwenye "
            "kompyuta hii, kisha fungua {screen:backup} na uchague \"Fungua urejeshaji\".",
        });

        // Mixes references, which name keys of the program's module table, with fixed text for the
        // other keys. Ctrl+B and Esc appear in no other chapter, while Ctrl+P for reprinting the
        // last receipt is told only in the chapter on prices.
        add("Njia za mkato za kibodi", {
            "Popote: {key:manual} mwongozo huu, {key:pos} kaunta ya mauzo, {key:medicines} dawa, {key:customers} "
            "wateja, {key:purchase} ununuzi mpya, {key:sales} historia ya mauzo, {key:reports} ripoti, Ctrl+K tafuta "
            "chochote, Ctrl+L funga skrini, Ctrl+W funga kichupo, Ctrl+Tab kichupo kinachofuata na Ctrl+B huficha au "
            "huonyesha upau wa pembeni.",
            "Kwenye kaunta: Enter huongeza, Esc husafisha utafutaji, F8 hushikilia, Ctrl+R hurudisha, Ctrl+N "
            "huongeza mteja, Ctrl + na Ctrl - hubadilisha idadi, Ctrl+Delete huondoa mstari, na F10 au Ctrl+Enter "
            "hukamilisha mauzo.",
            "Kwenye fomu yoyote, Ctrl+Enter huhifadhi.",
        });

        // The role names stay in English inside the Swahili sentence. Manager comes back in the
        // second paragraph, so renaming that role touches both.
        add("Majukumu ya wafanyakazi na PIN ya meneja", {
            "Kwenye {screen:staff}, anza kila mtu kutoka kwenye jukumu (Cashier, Pharmacist, Store keeper, Accountant "
            "au Manager) kisha urekebishe skrini anazoweza kufungua na vitendo anavyoweza kufanya.",
            "Mmiliki huweka PIN ya meneja kwa ajili yake mwenyewe na kwa kila Manager. Mfanyakazi anapojaribu kitu "
            "asichoruhusiwa, meneja huandika PIN papo hapo, na kila idhini huingia kwenye kumbukumbu za shughuli "
            "pamoja na majina yote mawili.",
        });

        // The third paragraph opens with "there too" and leans on {screen:devices} in the second.
        // Placed straight after the first, it would point at the offers screen.
        add("Ofa, droo, skrini ya mteja na kugusa", {
            "{screen:promos} hutoa punguzo la asilimia kwa dawa moja, kundi moja au kila kitu kati ya tarehe mbili, "
            "kuanzia idadi ya chini. Kaunta huweka ofa bora zaidi na kuionyesha kwenye mstari; ofa hazihesabiwi "
            "kwenye vikomo vya punguzo vya wafanyakazi.",
            "{screen:devices} huchagua printa ya risiti inayoendesha droo ya pesa. Droo hufunguka kwenye mauzo ya "
            "pesa taslimu, au kwa kitufe cha Droo (Drawer), ambacho hurekodiwa.",
            "Hapo pia unawasha skrini ya mteja kwa skrini ya pili au tableti, na hali ya kugusa yenye safu kubwa "
            "zaidi na kibodi ya namba kwenye skrini.",
        });

        // "Both" in the last sentence means the return to the supplier and the write-off, so the
        // two have to stay together in this paragraph.
        add("Kadi ya bidhaa, kuagiza upya na bidhaa zilizoisha muda", {
            "{screen:stockcard} huorodhesha kila mwendo wa dawa pamoja na salio linaloendelea, kwa batch ukipenda, "
            "na huchapishwa kwa ukaguzi wa PPB.",
            "{screen:smartreorder} hukokotoa idadi kutokana na kasi ya mauzo, muda wa msambazaji kuleta na siku za "
            "bidhaa unazotaka, huchagua msambazaji wa bei nafuu zaidi na hutengeneza oda za ununuzi kwa kubofya mara "
            "moja. {screen:supprices} hulinganisha bei za wasambazaji.",
            "{screen:suppreturn} hurudisha batch zilizoisha muda na zilizorejeshwa kwa msambazaji ili upate hati ya "
            "salio (credit note), au huzifuta kwenye hesabu pamoja na njia ya utupaji. Zote mbili huonekana kwenye "
            "kadi ya bidhaa na kwenye hasara za bidhaa.",
        });

        // The last paragraph lists what raises an alert, so a new kind of alert belongs in this
        // sentence too.
        add("Maagizo ya daktari, lebo na tahadhari", {
            "{screen:rxscans} huhifadhi skani au picha ya agizo la daktari pamoja na mgonjwa na agizo lenyewe.",
            "Lebo za dozi huchapisha maelekezo kwa Kiingereza, Kiswahili au zote mbili, pamoja na tahadhari na "
            "maandishi makubwa.",
            "Kengele huorodhesha kinachohitaji kushughulikiwa leo: bidhaa zilizoisha au zinazokaribia kuisha muda, "
            "bidhaa zilizopungua, dawa za kujaza zinazostahili, madeni ya zamani, kumbukumbu ya friji, nakala "
            "rudufu, eTIMS na matoleo mapya. Kila tahadhari hufungua skrini inayohusika.",
        });

        // The eTIMS paragraph follows how the sender works: a sale waits in the queue until it is
        // sent, and KRA's details exist only after its answer, which is why the text speaks of
        // reprinted receipts.
        add("Huduma za mtandaoni", {
            "Zote si za lazima, chini ya Mipangilio, {screen:online}, na kila moja inahitaji akaunti na funguo za "
            "famasia yenyewe. Jaribu kila moja kwenye sandbox kwanza.",
            "KRA eTIMS hutuma kila mauzo kama ankara ya kodi ya kielektroniki; mauzo yaliyofanywa bila mtandao "
            "husubiri kwenye foleni, na maelezo ya KRA huchapishwa kwenye risiti zinazochapishwa upya. Ombi la "
            "M-Pesa hutuma ombi la malipo kwenye simu ya mteja.",
            "SMS hutuma vikumbusho vya kujaza dawa na malipo kupitia lango la SMS, nakala rudufu mtandaoni hupakia "
            "kila nakala ya kila siku kwenye seva ya famasia yenyewe, na arifa za matoleo hutangaza matoleo mapya.",
        });

        // States the price floor: the wholesale price, on a dealer line the dealer price, and the
        // cost where no wholesale price is stored. With wholesale at 80, a retail price of 75
        // would break the rule and 80 would not.
        add("Bei, viwango na maagizo ya daktari", {
            "Kuna viwango vitatu vya bei: Retail (rejareja), Wholesale (jumla) na Dealer (wakala). Mteja huamua "
            "kiwango; kinaweza kubadilishwa kwa mauzo yote au kwa mstari mmoja kwa ruhusa ya kiwango cha bei au PIN "
            "ya meneja.",
            "Bei ya kuuza haiwi chini ya bei ya jumla kamwe (bei ya wakala kwenye mstari wa wakala, gharama pale bei "
            "ya jumla haijahifadhiwa). Hili linahusu pia bei za rejareja kwenye batch na manunuzi.",
            "Dawa zilizowekwa alama POM au DDA hufanya kaunta iulize mgonjwa na daktari aliyeagiza, na mauzo "
            "huandika kwenye rejista ya maagizo ya daktari na ya dawa zinazodhibitiwa.",
            "Dawa iliyoisha hupendekeza aina nyingine zilizopo za jenetiki ile ile. Upau wa zinazouzwa zaidi, alama "
            "za kukaribia kuisha muda kwenye mistari ya mauzo na Ctrl+P ya kuchapisha upya risiti ya mwisho huokoa "
            "muda, na kitufe cha jua au mwezi hubadilisha mandhari, ambayo hukumbukwa kwenye kompyuta hii.",
        });

        // {maker}, {phone} and {web} carry no "screen:" or "key:" prefix and keep the contact
        // details out of this text. A misspelt name in braces would no longer match the English
        // guide's reference.
        add("Msaada", {
            "Kwa msaada, wasiliana na huduma kwa wateja ya {maker} kwa {phone} (simu au WhatsApp) au tembelea {web}.",
            "Kuwa na Device ID ya kompyuta hii tayari unapoomba msimbo wa kubadilisha nenosiri: inaonekana kwenye "
            "ukurasa wa {screen:about} na kwenye skrini ya kubadilisha nenosiri.",
        });
        return list;
    }();
    return chapters;
}

} // namespace tillora
