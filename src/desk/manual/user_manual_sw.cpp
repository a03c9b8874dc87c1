// The Swahili chapters of the pharmacy's daily-work guide, in the order and
// with the paragraph counts of the English ones.
#include "desk/product/maker_contact.h"
#include "desk/manual/user_manual.h"

#include <initializer_list>

namespace tillora {

// Builds the Swahili guide once, as a list of chapters that each hold a title and paragraphs, and
// hands out the same read-only list afterwards. A small builder runs on the first call and appends
// the chapters one after another, so source order is reading order. Most text is fixed, but the
// last chapter takes its phone number and web address from the maker contact constants. The
// paragraphs also state figures and rules that the program is said to follow, such as password
// length, expiry windows and rounding steps, so a change to such behaviour has to reach the
// matching chapter here.
const std::vector<SwahiliChapter>& swahiliManual() {
    // The function-local static is filled on the first call, and the language makes concurrent
    // first callers wait until it is complete. If building throws, nothing is kept and the next
    // call starts again. Being const, the shared list can't be altered through the returned
    // reference.
    static const std::vector<SwahiliChapter> chapters = [] {
        std::vector<SwahiliChapter> list;
        // Each comma in the braces ends a paragraph, while neighbouring literals without one are
        // joined by the compiler. A dropped comma therefore compiles cleanly but fuses two
        // paragraphs: five become four. A line of text that continues needs its trailing space
        // inside the quotes, or two words run together.
        const auto add = [&list](const char* title, std::initializer_list<QString> paragraphs) {
            // The strings are copied into a QStringList here because the initializer list's own
            // array lives only until the add call ends. The title is decoded as UTF-8, so this
            // source has to stay in that encoding.
            list.push_back({QString::fromUtf8(title), QStringList(paragraphs)});
        };

        // The six-character password minimum is stated here and again in the forgotten-password
        // chapter, so both change together. The registration details asked for here are described
        // as printed on receipts.
        add("Kuanza", {
            "Fungua akaunti kwa jina lako, barua pepe na nenosiri lenye angalau herufi 6. Kila kitu kinakaa kwenye "
            "kompyuta hii, kwa hiyo huhitaji intaneti wala kuthibitisha barua pepe.",
            "Kisha weka taarifa za famasia: jina lake, nambari ya simu, mahali ilipo na pesa taslimu zilizo kwenye "
            "droo leo.",
            "Tillora inaweka orodha kamili ya dawa za Kenya kwenye akaunti yako mpya kwa sekunde chache, kwa hiyo "
            "huhitaji kuandika orodha ya dawa mwenyewe.",
            "Fungua Pharmacy Settings na uchague \"KRA PIN, PPB licence, pharmacist\". Andika KRA PIN yako, nambari "
            "ya leseni ya PPB ya majengo, na mfamasia msimamizi pamoja na nambari yake ya usajili. Taarifa hizi "
            "huchapishwa kwenye risiti zako.",
        });

        // The spreadsheet steps depend on the column order staying as exported: rows that match a
        // medicine update it and the others are added. A price typed at the counter is kept on the
        // batch when the sale completes, so an abandoned sale is not described as saving it.
        add("Kuweka bei kwenye orodha ya dawa", {
            "Orodha ya dawa inakuja na majina, majina ya jenetiki na idadi, lakini bila bei, nambari za batch wala "
            "tarehe za kuisha muda. Zijaze kabla ya kuuza au unapouza.",
            "Njia ya haraka zaidi ni ukurasa wa Orodha ya Bei: bofya Export to Excel, jaza Purchase Price, Sale "
            "Price, Batch No na Expire Date, kisha Import from Excel. Usibadilishe mpangilio wa safu; dawa "
            "zinazolingana husasishwa na mpya huongezwa.",
            "Unaweza pia kuweka bei ya dawa moja moja: ifungue kwenye Medicines & Stock na uandike bei zake, au "
            "urekebishe batch moja hapo.",
            "Kwenye kaunta ya mauzo, dawa isiyo na bei inakuuliza bei. Bei unayoandika huhifadhiwa kwenye batch "
            "hiyo mauzo yanapokamilika, kwa hiyo unaiandika mara moja tu.",
        });

        add("Kufanya mauzo", {
            "Bonyeza F2 kufungua kaunta ya mauzo. Andika sehemu ya jina la dawa au la jenetiki, au mwanzo wa msimbo, "
            "au skani barcode; Enter huongeza dawa inayolingana zaidi. Kutafuta kwa nambari ya batch, tafuta "
            "kwenye Medicines & Stock.",
            "Kaunta huchukua dawa kutoka kwenye batch inayoisha muda kwanza. Batch zilizoisha muda na zilizozuiliwa "
            "hazionyeshwi kamwe, na batch inayoisha ndani ya siku 90 huwekewa alama kwenye mstari.",
            "Badilisha idadi au bei kwenye mstari. Bei iliyo chini ya bei ya chini kabisa inakataliwa, na kuuza "
            "chini ya bei iliyohifadhiwa kunahitaji ruhusa ya kubadilisha bei au PIN ya meneja.",
            "Chagua mteja kwa jina au simu, au acha mauzo kama ya mteja wa kupita (mgeni). Mteja uliyemchagua huleta "
            "kiwango chake cha bei, mzio wake, mkopo na pointi zake.",
            "Toa punguzo kwenye mstari au kwenye bili nzima, kwa shilingi au kwa asilimia. VAT huongezwa kwa kiwango "
            "cha VAT cha dawa pale bei yake haijumuishi VAT, na huonyeshwa kwenye jumla.",
            "Pokea malipo kwa njia moja au zaidi: Cash, M-Pesa, Card, Bank Transfer, Insurance au Cheque, "
            "ukigawanya jinsi mteja anavyolipa. Andika msimbo wa M-Pesa kwenye kisanduku kando ya kiasi cha M-Pesa; "
            "unahifadhiwa pamoja na mauzo.",
            "Bonyeza F10 au Complete sale kuhifadhi. Kisha chapisha risiti (P) au ankara ya A4 (I); kwenye Sales "
            "History unaweza kuichapisha tena au kuihifadhi kama PDF ili kumtumia mteja.",
        });

        // Payments settle the oldest invoices first. With invoices of 300 and then 500 owing, a
        // payment of 400 clears the first and leaves 400 on the second. A sale that is not fully
        // paid needs a customer, because the remainder has to go on somebody's account.
        add("Mauzo ya mkopo na kukusanya madeni", {
            "Mteja anapolipa chini ya jumla, kinachobaki huwekwa kwenye akaunti yake. Chagua mteja kwanza: kaunta "
            "haikamilishi mauzo ambayo hayajalipwa yote bila mteja.",
            "Debts & Payments huonyesha kila mteja anadaiwa kiasi gani na wewe unadaiwa kiasi gani na kila "
            "msambazaji, pamoja na ankara ambazo hazijalipwa zikipangwa kwa umri wake.",
            "Rekodi malipo kutoka kwenye orodha hiyo au kwenye ukurasa wa mteja; malipo hulipa ankara za zamani "
            "zaidi kwanza. Risiti ambazo hazijalipwa zisizo na jina la mteja pia zimeorodheshwa hapo na hukusanywa "
            "kwa nambari ya ankara.",
            "Fungua Taarifa za Akaunti kuona ankara na malipo ya kila mteja au msambazaji kwa mpangilio wa tarehe, "
            "pamoja na salio la sasa.",
        });

        // A customer's return goes back to the batch it was sold from, which keeps its expiry date
        // and prices attached to the right stock. A supplier return works the opposite way,
        // lowering both the stock and what is owed to the supplier.
        add("Marejesho", {
            "Kurudisha bidhaa za mauzo, yafungue kwenye Sales History na uchague Return items. Andika idadi "
            "iliyorudishwa kwenye kila mstari; dawa hurudi kwenye batch ile ile na salio la mteja au pesa zako "
            "hurekebishwa.",
            "Kumrudishia msambazaji bidhaa, fungua ununuzi kwenye Purchase History na uchague Return to supplier. "
            "Bidhaa hupungua na deni unalodaiwa na msambazaji hupungua.",
        });

        // Whatever is left unpaid becomes supplier balance: a purchase of 10,000 with 6,000 paid
        // leaves 4,000 to settle later. Batch and expiry are stressed because selling the
        // earliest-expiring stock first and tracking expiry both rely on them.
        add("Kupokea bidhaa (ununuzi)", {
            "Ongeza wasambazaji wako kwenye Suppliers, kwa jina na nambari ya simu.",
            "Bonyeza F6 kwa ununuzi mpya. Chagua msambazaji, tarehe na nambari ya ankara yake, kisha ongeza kila dawa "
            "pamoja na nambari ya batch na tarehe ya kuisha muda.",
            "Andika batch na tarehe ya kuisha muda kila mara: ufuatiliaji wa muda wa kuisha na kuuza kwanza batch "
            "inayoisha mapema hutegemea taarifa hizo.",
            "Andika idadi, vipande vya bonasi, gharama na bei ya kuuza. Unapohifadhi, bidhaa huongezeka kwenye batch "
            "hiyo na batch huchukua bei mpya.",
            "Lipa yote, sehemu au usilipe sasa. Usicholipa huwekwa kwenye salio la msambazaji, nawe unakilipa baadaye "
            "kupitia Debts & Payments.",
        });

        // The escaped quotes keep the reorder field's English label inside the Swahili sentence,
        // so renaming that field means editing this text as well. Prices and expiry belong to a
        // batch and not to the medicine, which is why a new medicine may start with an opening
        // batch.
        add("Kuongeza dawa", {
            "Kwenye Medicines & Stock chagua New medicine. Jaza jina la dawa, jina la jenetiki na nguvu yake, rafu au "
            "mahali ilipo, aina ya kundi, kipimo na umbo la dawa.",
            "Kila dawa huhifadhi bidhaa zake kwa batch, kila moja na nambari yake ya batch, tarehe ya kuisha muda na "
            "bei zake. Dawa mpya inaweza kuanza na batch ya mwanzo.",
            "Weka \"Reorder when stock falls to\". Bidhaa zilizopo zikishuka chini ya idadi hiyo, dawa huonekana "
            "kwenye Orodha ya Kuagiza Upya.",
            "Chagua kiwango cha VAT: VAT Exempt kwa dawa nyingi, au VAT 16% kwa bidhaa zinazotozwa VAT.",
            "Chagua dawa kisha Labels ili kuchapisha lebo za rafu zenye barcode. Unaweza pia kuskani barcode ya "
            "boksi kwenye sehemu ya msimbo ili kaunta iipate kwa kuskani.",
        });

        // Entries reach this register by two routes, typed by hand or added by the counter when it
        // sells a medicine that needs a prescription.
        add("Daftari la maagizo ya daktari", {
            "Chagua Ingizo jipya na urekodi mgonjwa, daktari aliyeandika pamoja na nambari yake ya KMPDC au ya "
            "usajili, hospitali au kliniki, dawa pamoja na nguvu, dozi na idadi, na aliyetoa dawa. Kaunta pia "
            "huongeza ingizo inapouza dawa inayohitaji agizo la daktari.",
            "Tafuta kwenye daftari kwa jina la mgonjwa, nambari ya agizo, daktari, dawa au simu.",
            "Wakati wa ukaguzi, tumia Export to Excel kuhifadhi daftari kama jedwali la Excel.",
        });

        // The opening stock must be entered as Received before the first issue, because the
        // balance can't go below zero. After 30 received and 10 issued the balance is 20, so
        // issuing 25 is refused until more is received. Entries can't be edited or deleted, so the
        // running balance keeps its whole history.
        add("Daftari la dawa zinazodhibitiwa", {
            "Rekodi kila upokeaji, utoaji na uharibifu wa dawa inayodhibitiwa. Kaunta pia huandika ingizo inapouza "
            "dawa inayodhibitiwa (DDA).",
            "Kabla ya kutoa dawa kwa mara ya kwanza, rekodi kiasi ulicho nacho tayari kama Received, ili daftari "
            "lianze na salio sahihi.",
            "Programu hukokotoa salio linaloendelea la kila dawa. Maingizo hayawezi kuhaririwa wala kufutwa, ili "
            "salio libaki la kuaminika.",
            "Kutoa au kuharibu zaidi ya salio lililorekodiwa kunakataliwa: rekodi upokeaji kwanza.",
        });

        // The sale and the claim are separate steps, linked by the sale's invoice number. For a
        // bill of 1,000 with a 200 co-payment, the sale is split into 800 Insurance and 200 Cash
        // or M-Pesa. The statuses are named in the order they are used: Pending, Submitted, then
        // Paid or Rejected.
        add("Madai ya bima", {
            "Uza dawa kwa njia ya malipo ya Insurance. Mgonjwa akilipa sehemu yake (co-payment), gawanya malipo kati "
            "ya Insurance na Cash au M-Pesa.",
            "Kisha ongeza dai kwenye Madai ya Bima: kampuni ya bima au SHA, nambari ya uanachama, mgonjwa, nambari "
            "ya ankara ya mauzo, kiasi kinachodaiwa na sehemu aliyolipa mgonjwa.",
            "Badilisha hali kutoka Pending hadi Submitted, kisha Paid au Rejected. Ukurasa huonyesha kiasi "
            "kinachosubiri kulipwa na kiasi kilichopokelewa.",
        });

        // Closing the same date twice replaces the earlier closing and does not add a second one.
        // The difference is counted cash against expected cash: 11,900 counted where 12,000 was
        // expected shows a shortage of 100.
        add("Mwisho wa siku (ripoti ya Z)", {
            "Wakati wa kufunga, fungua Mwisho wa Siku. Andika pesa za kuanzia (float) na pesa taslimu ulizohesabu "
            "kwenye droo.",
            "Skrini huonyesha pesa taslimu zinazopaswa kuwa kwenye droo na kama kuna ziada au upungufu.",
            "Pia huonyesha jumla ya M-Pesa ya mauzo ya siku. Ilinganishe na taarifa yako ya M-Pesa kabla ya kufunga.",
            "Chagua Close the day, kisha chapisha ripoti ya Z kwa kitufe cha kuchapisha kilicho juu. Siku "
            "zilizofungwa awali zimeorodheshwa chini; ukifunga tarehe ile ile tena, ufungaji mpya huchukua nafasi ya "
            "ule wa awali.",
        });

        // The figure entered is the quantity on the shelf, not the difference: a batch recorded as
        // 40 and counted as 37 is set to 37. The reasons are quoted in English as choices on the
        // screen, so the two lists have to agree.
        add("Kuhesabu bidhaa na kufuta", {
            "Kwenye Kuhesabu Bidhaa, tafuta batch, andika idadi iliyopo kweli kwenye rafu na uchague sababu: Count "
            "correction, Expired, Damaged, Theft or loss, Returned to supplier au Donated. Batch huwekwa kwenye idadi "
            "uliyohesabu.",
            "Marekebisho ya karibuni yameorodheshwa kwenye ukurasa huo huo, na kila moja huonekana kwenye kadi ya "
            "bidhaa ya dawa hiyo.",
            "Ufuatiliaji wa Muda wa Kuisha hupanga batch kama zilizoisha muda, au zinazoisha ndani ya siku 30, 90 au "
            "180. Futa batch zilizoisha muda hapo.",
            "Teketeza dawa zilizoisha muda kwa kufuata kanuni za Bodi ya Dawa na Sumu (PPB) na uhifadhi uthibitisho "
            "wa uteketezaji.",
        });

        // Sending to eTIMS is described as conditional on the link being switched on, so readers
        // don't assume that invoices leave the computer by default. F9 is the shortcut promised
        // for the reports.
        add("Ripoti na KRA", {
            "Reports Centre (F9) huendesha kila ripoti kwa tarehe unazochagua, na kuitoa kwenda Excel au "
            "kuichapisha kama PDF ya A4.",
            "Dashibodi huonyesha chati za mauzo na faida yako.",
            "VAT ya KRA huonyesha mauzo ya mwezi, VAT ya mauzo na VAT ya manunuzi, na hutoa rejista ya mauzo kwa "
            "wakala wako wa kodi.",
            "Ankara za eTIMS hutumwa KRA pale tu kiungo cha eTIMS kimewashwa kwenye Online Services; ukurasa wa KRA "
            "eTIMS Invoices huonyesha kilichotumwa.",
        });

        // Costs and service income go to two different pages, Expenses and Other Income. The
        // clinic chapter sends its charges to the second of these, so a renamed page affects both
        // texts.
        add("Matumizi na mapato mengine", {
            "Rekodi matumizi kama kodi ya pango, mishahara, leseni na malipo ya kisheria (NSSF, SHIF, ada ya nyumba) "
            "kwenye Expenses.",
            "Rekodi mapato ya huduma kama nebulization, kupima shinikizo la damu au sindano kwenye Other Income.",
        });

        // Staff sign in on this same computer with accounts of their own, which is what lets a
        // sale carry the seller's name. A manager's PIN can approve a single blocked action
        // without changing the person's permissions.
        add("Wafanyakazi na ruhusa", {
            "Mmiliki huongeza kila mfanyakazi kwenye Staff & Permissions kwa barua pepe na nenosiri lake mwenyewe.",
            "Weka alama kwenye skrini ambazo kila mtu anaweza kufungua na vitendo anavyoweza kufanya. Mtu akijaribu "
            "kitendo asichoruhusiwa, PIN ya meneja inaweza kukiidhinisha.",
            "Wafanyakazi huingia kwenye kompyuta hii hii kwa akaunti zao, na kila mauzo hurekodiwa kwa jina la "
            "aliyeyafanya.",
        });

        // The paper choices named are 80 mm, 58 mm and A4; adding a size to the settings means
        // extending this sentence.
        add("Kuchapisha", {
            "Kwenye Pharmacy Settings chagua printa ya risiti na karatasi: roli ya mm 80 au mm 58, au ukurasa wa A4. "
            "Tumia Test with last sale kuikagua.",
            "Risiti huonyesha jina la famasia yako, anwani na simu juu, na ujumbe wako wa shukrani chini.",
            "Unaweza kuchapisha tena mauzo yoyote ya zamani kutoka Sales History, kama risiti au kama ankara ya A4.",
        });

        // Two kinds of copy are described: backups the user makes and carries elsewhere, and daily
        // copies kept on the same computer for 14 days. The second kind is lost with the computer,
        // so it does not replace the first. Restoring overwrites all the data here and does not
        // merge it.
        add("Kuhifadhi na kurejesha", {
            "Kumbukumbu zako ziko kwenye kompyuta hii pekee. Hakuna mtu mwingine aliye na nakala, kwa hiyo kompyuta "
            "ikipotea au kuharibika bila nakala rudufu, kumbukumbu hupotea.",
            "Hifadhi nakala kila jioni kwa Back up now kwenye Backup & Restore, na utume faili hiyo mahali pengine: "
            "flash disk, barua pepe au hifadhi ya mtandaoni.",
            "Kurejesha huchukua nafasi ya data yote ya kompyuta hii kwa data ya nakala hiyo, na Tillora huanza upya.",
            "Tillora pia huweka nakala ya kila siku ya data yake kwenye kompyuta hii, inayotengenezwa mara ya kwanza "
            "inapofunguliwa kila siku; nakala za siku 14 za mwisho huhifadhiwa na zinaweza kurejeshwa kwenye "
            "ukurasa wa Restore.",
        });

        // The reset code is tied to one computer through its Device ID and lasts two days, so a
        // code requested for another machine or left too long is no use. The six-character minimum
        // repeats the one in the first chapter.
        add("Umesahau nenosiri", {
            "Kwenye skrini ya kuingia chagua Forgot password? Skrini ya kubadilisha nenosiri huonyesha Device ID ya "
            "kompyuta hii.",
            "Wasiliana na timu ya msaada ukiwa na Device ID hiyo upate msimbo wa kubadilisha nenosiri. Msimbo "
            "hufanya kazi kwenye kompyuta hii pekee na kwa siku mbili tu.",
            "Andika barua pepe yako, msimbo huo na nenosiri jipya lenye angalau herufi 6, kisha uingie kwa nenosiri "
            "jipya.",
        });

        // Stock and batch prices are per single piece, and a pack is only a multiplier with its
        // own price: a box of 100 at 500 sells as 100 pieces at 5 each. Converting 3 such boxes
        // gives 300 pieces at 5, and running it again would give 30,000 at 0.05, hence the
        // repeated warning to do it once per medicine.
        add("Kuuza boksi, vipande na vidonge", {
            "Bidhaa huhifadhiwa kila mara kwa kipimo kidogo zaidi unachouza, kwa kawaida kidonge kimoja, na bei za "
            "batch ni bei za kipande kimoja.",
            "Kwenye Vifurushi (Packs & Units), ongeza vifurushi vya dawa: jina kama Strip au Box, idadi ya vipande "
            "ndani yake na bei ya kifurushi kizima.",
            "Kwenye kaunta, chagua kifurushi unapoongeza dawa; kaunta hukokotoa idadi ya vipande na bei ya kipande "
            "kimoja.",
            "Risiti huonyesha idadi kwa vipande kimoja kimoja.",
            "Kama bidhaa zako zilihesabiwa kwa vifurushi, tumia \"My stock was counted in packs: convert to single "
            "units\" mara moja. Huzidisha idadi na kugawanya bei, kwa hiyo fanya hivyo mara moja tu kwa kila dawa.",
        });

        // Commas separate allergies, so "penicillin, sulpha" is two entries, and None is written
        // when there are none. The text limits the counter's check to allergies by name or common
        // drug group and says it covers neither interactions nor doses, so readers don't rely on
        // it for more.
        add("Wagonjwa na onyo la mzio", {
            "Wagonjwa na wateja ni orodha moja kwenye Customers & Patients. Nambari ya simu inaweza kuwa ya mteja "
            "mmoja tu.",
            "Andika mizio ukiitenganisha kwa koma, kwa mfano: penicillin, sulpha. Andika None kama hana mzio.",
            "Hifadhi pia taarifa za mgonjwa hapo: tarehe ya kuzaliwa, jinsia, nambari ya kitambulisho, magonjwa "
            "sugu, dawa anazotumia sasa na bima.",
            "Kwenye kaunta, dawa inayolingana na mzio wa mteja kwa jina au kwa kundi la kawaida la dawa husimama "
            "hadi mfamasia athibitishe. Haikagui mwingiliano wa dawa wala dozi.",
            "Kwenye madaftari, chagua mgonjwa kutoka kwa wateja wako. Mgonjwa mpya aliyeandikwa kwa jina na simu "
            "huongezwa kwa wateja wako ingizo linapohifadhiwa.",
            "Historia ya matibabu ya mteja huonyesha maagizo yake ya daktari, madhara ya dawa, huduma za kliniki na "
            "dawa alizonunua.",
        });

        // The next date counts from the day of the refill, not from the missed date. With a 30-day
        // interval and a patient five days late, it lands 30 days from today rather than 25. The
        // desk alert counts active refills whose date is today or earlier.
        add("Vikumbusho vya kujaza dawa", {
            "Ongeza kila mgonjwa wa ugonjwa sugu pamoja na dawa, idadi ya siku kati ya kujaza dawa na tarehe ijayo "
            "ya kujaza.",
            "Wagonjwa wanaohitaji dawa huja kwanza, na siku zilizobaki au zilizopita zikionyeshwa kando ya kila jina.",
            "WhatsApp au SMS hufungua ujumbe wa ukumbusho ulioandikwa tayari kwenye programu hiyo; unautuma kutoka "
            "hapo.",
            "Baada ya kutoa dawa, gusa Refilled today: tarehe ijayo husogezwa mbele kuanzia leo kwa idadi ya siku "
            "za kujaza.",
        });

        // The accepted fridge range is 2 to 8 degrees Celsius, so a reading of 9 is marked Out of
        // range, and readings can't be edited afterwards. Marking a side effect as reported comes
        // after the user has reported it to the PPB, as a separate step.
        add("Huduma za kliniki, madhara na joto la friji", {
            "Rekodi huduma za kliniki kama kupima shinikizo la damu, sukari au sindano, na uongeze malipo yake "
            "kwenye Other Income.",
            "Rekodi madhara ya dawa yanayoshukiwa, yaripoti kwa Bodi ya Dawa na Sumu (PPB), kisha uweke alama "
            "kwamba yameripotiwa.",
            "Andika joto la friji ya chanjo na insulini mara mbili kwa siku. Kipimo kilicho nje ya nyuzi 2 hadi 8 "
            "za Selsiasi huwekewa alama Out of range, na vipimo haviwezi kuhaririwa.",
        });

        // Alternatives are matched on the generic name and sorted by price alone, so the cheapest
        // may differ in strength or form. That is why the second paragraph leaves those checks to
        // the reader.
        add("Kutafuta mbadala", {
            "Chagua dawa kwenye Mbadala uone dawa nyingine zilizopo zenye jina lile lile la jenetiki, za bei nafuu "
            "kwanza.",
            "Kagua nguvu na umbo la dawa, na ufuate agizo la daktari na kanuni za kubadilisha dawa kabla ya "
            "kubadilisha.",
        });

        // A shift has its own opening float and count, while the day's closing covers the whole
        // day however many shifts there were. Closing the last shift therefore does not close the
        // day.
        add("Makabidhiano ya zamu", {
            "Fungua zamu kwa pesa za kuanzia zilizo kwenye droo.",
            "Kuifunga, andika pesa taslimu ulizohesabu kwenye droo; skrini huonyesha kama kuna ziada au upungufu, "
            "na zamu zilizofungwa hubaki zimeorodheshwa kwenye skrini.",
            "Mwisho wa siku bado hujumuisha siku nzima, bila kujali zamu zilizofanyika.",
        });

        // Zero means no limit, not that credit is forbidden. With a limit of 5,000 and 4,500
        // owing, a credit sale of 600 is refused because it would reach 5,100, while one of 500
        // lands on the limit and does not pass it.
        add("Vikomo vya mkopo na vikumbusho vya madeni", {
            "Udhibiti wa Mikopo huorodhesha wateja wako kwa kiasi wanachodaiwa, kikubwa zaidi kwanza.",
            "Gusa mteja kuweka kikomo cha mkopo; 0 inamaanisha hakuna kikomo. Mauzo ya mkopo yatakayomfikisha mteja "
            "juu ya kikomo yanakataliwa.",
            "WhatsApp au SMS hutuma ukumbusho wa adabu pamoja na salio lake.",
        });

        // Points follow money actually received. At 100 shillings per point, a sale of 1,000 with
        // 600 paid and 400 put on account earns 6 points, not 10. Returns take points back in
        // proportion to the amount returned.
        add("Pointi za uaminifu", {
            "Kwenye Pointi za Uaminifu, washa Reward customers with points, kisha weka shilingi zinazolipwa kwa "
            "pointi moja na thamani ya punguzo ya pointi moja.",
            "Pointi hupatikana kwa pesa zilizolipwa kweli tu, si kwa sehemu iliyowekwa kwenye akaunti, na mauzo ya "
            "mteja wa kupita (mgeni) hayapati pointi.",
            "Kwenye kaunta, chagua mteja na ubofye Use points; thamani yake hupunguzwa kwenye bili kama punguzo.",
            "Marejesho huondoa pointi kulingana na kiasi kilichorudishwa.",
        });

        // Stock and the supplier's balance change at Receive, not when the order is written or
        // shared. Order quantities are single pieces, in line with the way stock is kept, and
        // quotations leave stock untouched.
        add("Oda za ununuzi na nukuu za bei", {
            "Tengeneza oda ya ununuzi kwa msambazaji ukiwa na dawa unazohitaji, au kwa Add low stock. Idadi ni kwa "
            "vipande kimoja kimoja.",
            "Share hunakili oda kama maandishi, tayari kubandika kwenye WhatsApp au barua pepe kwa msambazaji.",
            "Bidhaa zikifika, tumia Receive na uandike gharama, bei ya kuuza, batch na tarehe ya kuisha muda. Bidhaa "
            "na salio la msambazaji husasishwa.",
            "Nukuu za bei huweka bei za orodha ya dawa kwa mteja au kampuni ya bima. Hazibadilishi bidhaa zilizopo.",
        });

        // A held batch can be released and sold again, but an expired one can't be sold at all.
        // The counter chapter states the same two exclusions, so the texts have to stay
        // consistent.
        add("Kuzuia batch na bidhaa zinazokaribia kuisha", {
            "Kwenye Kurejesha Batch, zuia batch kwa sababu ya kurejeshwa sokoni au karantini; kaunta haiwezi kuiuza "
            "hadi uiachilie.",
            "Kwenye Ufuatiliaji wa Muda wa Kuisha, punguza bei ya batch inayokaribia kuisha muda, au izuie ili "
            "kumrudishia msambazaji. Orodha ya kurudisha kwa msambazaji inaweza kutolewa kwenda Excel.",
            "Batch zilizoisha muda haziwezi kuuzwa kamwe.",
        });

        // Rounding goes upwards, never down: a cost of 100 with 23 added is 123, which stays 123
        // at a step of 1, becomes 125 at 5 and 130 at 10. Batches without a cost price are left
        // alone, since there is nothing to add the markup to.
        add("Bei kwa jumla", {
            "Bei kwa Wingi ni kwa mmiliki pekee. Huweka bei ya rejareja kuwa gharama pamoja na nyongeza, "
            "ikizungushwa juu hadi KSh 1, 5 au 10 iliyo karibu, au bila kuzungushwa ukichagua No rounding.",
            "Kwa kawaida huweka bei kwa dawa zisizo na bei pekee, na husasisha batch zenye bei ya gharama tu.",
            "Dawa zenye bei iliyodhibitiwa bado zinapaswa kukaguliwa na kuwekewa bei kwa mkono.",
        });

        // The transaction code decides the match. Without it, the amount is used only if exactly
        // one M-Pesa sale of that day has it, so two sales of 450 leave a 450 message as Not
        // matched for the user to settle.
        add("Kulinganisha M-Pesa", {
            "Kwenye kaunta, andika msimbo wa M-Pesa pamoja na malipo ya M-Pesa.",
            "Kwenye Linganisha M-Pesa, bandika ujumbe wa M-Pesa ulionakiliwa kutoka kwenye simu na uchague Read "
            "messages.",
            "Ujumbe huunganishwa na mauzo yenye msimbo wake. Bila msimbo, huunganishwa pale tu mauzo moja tu ya "
            "M-Pesa ya siku hiyo yana kiasi hicho hicho kamili.",
            "Kagua mwenyewe ujumbe ulioandikwa Not matched. Ukurasa huu husoma ujumbe uliobandikwa pekee; hauna "
            "kiungo na huduma ya malipo ya M-Pesa.",
        });

        // The credit chapter describes this same statement page, so a change to what it shows
        // needs both places edited.
        add("Taarifa za akaunti", {
            "Taarifa za Akaunti huonyesha ankara na malipo ya mteja au msambazaji kwa mpangilio wa tarehe, pamoja "
            "na salio.",
            "Tumia Export to Excel kutuma taarifa hiyo.",
        });

        // The A group is the set of medicines that brings in the first 80 percent of sales: with
        // sales of 500, 300 and 200, the first two make 800 of 1,000. The 90-day expiry window
        // also appears in the counter and stock-count chapters.
        add("Uchambuzi wa biashara", {
            "Maarifa ya Biashara ni kwa mmiliki pekee. Huonyesha mauzo, faida, thamani ya bidhaa na pesa zilizo "
            "kwenye bidhaa zinazoisha muda ndani ya siku 90.",
            "Bidhaa za A huleta asilimia 80 ya kwanza ya mauzo: zisiishe kamwe. Bidhaa zisizouzika ni dawa "
            "ambazo hazikuuzwa katika kipindi hicho.",
            "Pia huonyesha mauzo kwa kila mfanyakazi, mchanganyiko wa njia za malipo na saa zenye shughuli nyingi; "
            "Share hunakili muhtasari mfupi.",
        });

        // Entries can't be edited or removed by users, but restoring a backup brings back the log
        // as it stood then, so later entries disappear with the rest of the replaced data.
        add("Kumbukumbu za shughuli", {
            "Kumbukumbu za Shughuli ni kwa mmiliki pekee. Huonyesha nani aliongeza, alibadilisha au alifuta mauzo, "
            "bidhaa, bei na mengineyo.",
            "Maingizo hayawezi kuhaririwa wala kuondolewa. Kurejesha nakala rudufu huleta kumbukumbu kama "
            "zilivyokuwa nakala ilipotengenezwa.",
        });

        // These tools are presented as aids with stated limits: the interaction list is short and
        // incomplete, and the dose calculator only does arithmetic by weight, with the dose and
        // maximum supplied by the user. Keep those limits in the text when rewording it.
        add("Mwingiliano, dozi na ukaguzi wa bidhaa", {
            "Ukaguzi wa Mwingiliano hulinganisha dawa na orodha fupi iliyomo ndani ya programu ya mwingiliano "
            "unaojulikana. Orodha hii si kamili, kwa hiyo tumia pia rejea ya kitabibu ya sasa.",
            "Kikokotoo cha Dozi hufanya hesabu ya dozi kwa uzito wa mwili tu. Chukua dozi na kiwango cha juu kutoka "
            "kwenye rejea ya kitabibu na ukague jibu mwenyewe.",
            "Muda wa Bidhaa huonyesha siku ambazo bidhaa ya kila dawa itadumu kwa kasi ya mauzo ya karibuni, "
            "chache zaidi kwanza.",
            "Ukaguzi wa Faida (kwa mmiliki pekee) huorodhesha batch zilizopo ambazo bei yake ya kuuza iko chini ya "
            "gharama au inaacha faida ndogo, na huhesabu batch zisizo na bei ya kuuza.",
        });

        // The setting is said to translate this guide and many of the pharmacy tools, not the
        // whole program, which fits the English labels quoted throughout the chapters.
        add("Lugha na sarafu", {
            "Kwenye Pharmacy Settings chagua Kiswahili ili mwongozo huu na zana nyingi za famasia zionyeshwe kwa "
            "Kiswahili.",
            "Kiasi cha pesa ni kwa shilingi za Kenya (KSh), sarafu ambayo famasia mpya huanzishwa nayo.",
        });

        // The first two paragraphs are ready QStrings and the rest plain literals; they can share
        // one list because its element type is QString. Only these two pass through arg, so a %1
        // typed into another paragraph would be shown as it stands. The last paragraph promises
        // that the log holds no passwords or customer names and phone numbers, a promise that new
        // log messages have to keep.
        add("Msaada", {
            QStringLiteral("Kwa msaada, piga simu au tuma WhatsApp kwa timu ya msaada kupitia %1.")
                .arg(QString::fromUtf8(kMakerSupportNumber)),
            QStringLiteral("Miongozo na habari zinapatikana kwenye %1.").arg(QString::fromUtf8(kMakerWebAddress)),
            "Kuwa na Device ID yako tayari: iko kwenye skrini ya kuingia na kwenye ukurasa wa About Tillora.",
            "Kitu kikienda vibaya, tuma kwa timu ya msaada faili ya kumbukumbu ya programu (log) pamoja na Device ID "
            "yako. Ukurasa wa About Tillora unaonyesha ilipo (tillora.log kwenye folda ya data) na huionyesha "
            "kwenye folda yake. Faili hiyo ina jumbe za programu tu, kamwe si manenosiri wala majina na namba za "
            "simu za wateja.",
        });

        // The finished list becomes the static's value, and the lambda's reference to the local
        // list is not used after this point.
        return list;
    }();
    // Callers get a reference that stays valid until the program's statics are destroyed, so they
    // need not copy the chapters to keep using them.
    return chapters;
}

} // namespace tillora
