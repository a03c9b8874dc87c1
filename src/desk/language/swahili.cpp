/*
 * Turns English screen text and counted nouns into Swahili when the language asks for it, and
 * hands back the English otherwise. Screens call in with either a language code or a view; the
 * view forms read the view's locale and then pass on to the code forms, so the lookup rules live
 * in one place. Fixed captions go through a hash built from two row tables on the first Swahili
 * lookup, while counted nouns go through a short list of their own because their form depends on
 * the number. The tables are constant and the hash is not changed once built, so lookups share no
 * changing state.
 */
#include "desk/language/swahili.h"

#include "desk/state.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QVariant>

namespace tillora {

namespace {

// The captions of the screens carried over from the phone app, in Swahili.
constexpr TlTrRow kRows[] = {
    {"Dispensing", "Utoaji wa Dawa"},
    {"Patients", "Wagonjwa"},
    {"Interactions", "Mwingiliano wa Dawa"},
    {"Check medicines", "Kagua dawa"},
    {"Interaction Check", "Ukaguzi wa Mwingiliano"},
    {"Dose Calculator", "Kikokotoo cha Dozi"},
    {"By body weight", "Kwa uzito wa mwili"},
    {"Stock Runway", "Muda wa Bidhaa"},
    {"Days of stock left", "Siku za bidhaa zilizobaki"},
    {"Margin Check", "Ukaguzi wa Faida"},
    {"Low or no profit", "Faida ndogo au hakuna"},
    {"From stock", "Kutoka kwa bidhaa"},
    {"From customer", "Kutoka kwa mteja"},
    {"Weight (kg)", "Uzito (kg)"},
    {"Doses per day", "Dozi kwa siku"},
    {"per dose", "kwa dozi"},
    {"per day", "kwa siku"},
    {"Stock", "Bidhaa"},
    {"Money", "Pesa"},
    {"Owner", "Mmiliki"},
    {"Prescriptions", "Maagizo ya Daktari"},
    {"Rx register", "Rejista ya maagizo"},
    {"Controlled Drugs", "Dawa Zinazodhibitiwa"},
    {"Controlled", "Zinazodhibitiwa"},
    {"DDA register", "Rejista ya DDA"},
    {"Insurance", "Bima"},
    {"SHA and claims", "SHA na madai"},
    {"Dose Label", "Lebo ya Dozi"},
    {"Dispensing label", "Lebo ya utoaji"},
    {"Alternatives", "Mbadala"},
    {"Same generic", "Jenetiki ile ile"},
    {"Packs", "Vifurushi"},
    {"Box, strip, tablet", "Boksi, ukanda, kidonge"},
    {"Allergies, history", "Mzio, historia"},
    {"Refills", "Kujaza Dawa"},
    {"Chronic reminders", "Vikumbusho vya magonjwa sugu"},
    {"Clinic", "Kliniki"},
    {"BP, sugar, services", "Shinikizo, sukari, huduma"},
    {"Reactions", "Madhara"},
    {"ADR for PPB", "ADR kwa PPB"},
    {"Loyalty", "Pointi"},
    {"Customer points", "Pointi za wateja"},
    {"Credit", "Mikopo"},
    {"Limits, reminders", "Vikomo, vikumbusho"},
    {"Stock Take", "Kuhesabu Bidhaa"},
    {"Count and adjust", "Hesabu na urekebishe"},
    {"Expiry Tracker", "Ufuatiliaji wa Muda wa Kuisha"},
    {"FEFO buckets", "Makundi ya FEFO"},
    {"Reorder List", "Orodha ya Kuagiza Upya"},
    {"Low stock", "Bidhaa zilizopungua"},
    {"Orders", "Oda"},
    {"Purchase orders", "Oda za ununuzi"},
    {"Batch Recall", "Kurejesha Batch"},
    {"Hold a batch", "Zuia batch"},
    {"Fridge Log", "Joto la Friji"},
    {"Cold chain", "Mnyororo wa baridi"},
    {"Price List", "Orodha ya Bei"},
    {"Excel in and out", "Excel kuingiza na kutoa"},
    {"Bulk Pricing", "Bei kwa Wingi"},
    {"Markup on cost", "Nyongeza juu ya gharama"},
    {"Shift", "Zamu"},
    {"Handover", "Makabidhiano"},
    {"Day End", "Mwisho wa Siku"},
    {"Z report", "Ripoti ya Z"},
    {"M-Pesa Match", "Linganisha M-Pesa"},
    {"Paste messages", "Bandika ujumbe"},
    {"Quotations", "Nukuu za Bei"},
    {"Price quotes", "Nukuu za bei"},
    {"Statements", "Taarifa za Akaunti"},
    {"Customer, supplier", "Mteja, msambazaji"},
    {"KRA VAT", "VAT ya KRA"},
    {"Monthly summary", "Muhtasari wa mwezi"},
    {"Insights", "Maarifa"},
    {"Profit, dead stock", "Faida, bidhaa zisizouzika"},
    {"Activity Log", "Kumbukumbu za Shughuli"},
    {"Who did what", "Nani alifanya nini"},
    {"Backup", "Nakala Rudufu"},
    {"Save and restore", "Hifadhi na urejeshe"},
    {"Pharmacy Info", "Taarifa za Famasia"},
    {"PPB and KRA", "PPB na KRA"},
    {"User Manual", "Mwongozo"},
    {"How to use", "Jinsi ya kutumia"},
    {"Patient Records", "Kumbukumbu za Wagonjwa"},
    {"Refill Reminders", "Vikumbusho vya Dawa"},
    {"Clinic Services", "Huduma za Kliniki"},
    {"Adverse Reactions", "Madhara ya Dawa"},
    {"Fridge Temperature", "Joto la Friji"},
    {"Find Alternatives", "Tafuta Mbadala"},
    {"Shift Handover", "Makabidhiano ya Zamu"},
    {"Credit Control", "Udhibiti wa Mikopo"},
    {"Loyalty Points", "Pointi za Uaminifu"},
    {"M-Pesa Matching", "Kulinganisha M-Pesa"},
    {"Purchase Orders", "Oda za Ununuzi"},
    {"Purchase Order", "Oda ya Ununuzi"},
    {"Quotation", "Nukuu ya Bei"},
    {"Receive Order", "Pokea Oda"},
    {"Packs and Tablets", "Vifurushi na Vidonge"},
    {"Business Insights", "Maarifa ya Biashara"},
    {"Prescription Register", "Rejista ya Maagizo ya Daktari"},
    {"Controlled Drugs Register", "Rejista ya Dawa Zinazodhibitiwa"},
    {"Insurance Claims", "Madai ya Bima"},
    {"Backup and Restore", "Nakala Rudufu na Kurejesha"},
    {"Save", "Hifadhi"},
    {"Cancel", "Ghairi"},
    {"Search", "Tafuta"},
    {"New entry", "Ingizo jipya"},
    {"Edit entry", "Hariri ingizo"},
    {"Required", "Inahitajika"},
    {"Working", "Inashughulikiwa"},
    {"Continue", "Endelea"},
    {"Saved", "Imehifadhiwa"},
    {"Nothing recorded yet", "Hakuna kilichorekodiwa bado"},
    {"Nothing here", "Hakuna kitu hapa"},
    {"History", "Historia"},
    {"Notes", "Maelezo"},
    {"Date", "Tarehe"},
    {"Status", "Hali"},
    {"Reason", "Sababu"},
    {"Total", "Jumla"},
    {"Paid", "Imelipwa"},
    {"Price", "Bei"},
    {"Quantity", "Idadi"},
    {"items", "bidhaa"},
    {"units", "vipande"},
    {"days", "siku"},
    {"points", "pointi"},
    {"In stock", "Zilizopo"},
    {"Active", "Inaendelea"},
    {"Stopped", "Imesimamishwa"},
    {"Draft", "Rasimu"},
    {"Sent", "Imetumwa"},
    {"Received", "Imepokelewa"},
    {"Cancelled", "Imeghairiwa"},
    {"Female", "Mwanamke"},
    {"Male", "Mwanamume"},
    {"Other", "Nyingine"},
    {"Patient name", "Jina la mgonjwa"},
    {"Patient phone", "Simu ya mgonjwa"},
    {"Date of birth", "Tarehe ya kuzaliwa"},
    {"Sex", "Jinsia"},
    {"Age", "Umri"},
    {"ID number", "Nambari ya kitambulisho"},
    {"Allergies, separated by commas", "Mzio, zikitenganishwa kwa koma"},
    {"Long-term conditions", "Magonjwa sugu"},
    {"Current medicines", "Dawa anazotumia sasa"},
    {"Insurer or SHA", "Bima au SHA"},
    {"Member number", "Nambari ya uanachama"},
    {"Medicine and strength", "Dawa na nguvu yake"},
    {"Usual quantity", "Idadi ya kawaida"},
    {"Refill every how many days", "Kujaza kila baada ya siku ngapi"},
    {"Next refill date", "Tarehe ya kujaza ijayo"},
    {"Service", "Huduma"},
    {"Reading or result", "Kipimo au matokeo"},
    {"Fee charged", "Ada iliyotozwa"},
    {"Advice or referral", "Ushauri au rufaa"},
    {"Done by", "Imefanywa na"},
    {"Suspected medicine", "Dawa inayoshukiwa"},
    {"Batch number", "Nambari ya batch"},
    {"What happened", "Kilichotokea"},
    {"Date it started", "Tarehe kilipoanza"},
    {"Severity", "Ukali"},
    {"Outcome", "Matokeo"},
    {"Action taken", "Hatua iliyochukuliwa"},
    {"PPB report", "Ripoti ya PPB"},
    {"Reported by", "Imeripotiwa na"},
    {"Time of day", "Wakati wa siku"},
    {"Morning", "Asubuhi"},
    {"Evening", "Jioni"},
    {"Fridge name", "Jina la friji"},
    {"Temperature in Celsius", "Joto kwa nyuzi za Selsiasi"},
    {"Checked by", "Imekaguliwa na"},
    {"Supplier", "Msambazaji"},
    {"Customer or insurer", "Mteja au bima"},
    {"Customer or supplier", "Mteja au msambazaji"},
    {"Unit cost", "Gharama ya kipande"},
    {"Sell price", "Bei ya kuuza"},
    {"Expiry date", "Tarehe ya kuisha muda"},
    {"Payment type", "Aina ya malipo"},
    {"Paid now (the rest goes on credit)", "Imelipwa sasa (iliyobaki ni deni)"},
    {"Pack name", "Jina la kifurushi"},
    {"Units in pack", "Vipande kwenye kifurushi"},
    {"Pack price", "Bei ya kifurushi"},
    {"Markup on cost (%)", "Nyongeza juu ya gharama (%)"},
    {"Round up to nearest", "Pandisha hadi kiwango cha karibu"},
    {"Only medicines without a price", "Dawa zisizo na bei pekee"},
    {"Circular or reference", "Waraka au marejeo"},
    {"Reward customers with points", "Wazawadi wateja kwa pointi"},
    {"Shillings paid for one point", "Shilingi zinazolipwa kwa pointi moja"},
    {"Discount value of one point (KSh)", "Thamani ya punguzo ya pointi moja (KSh)"},
    {"Opening float", "Pesa ya kuanzia"},
    {"Cash counted", "Pesa taslimu zilizohesabiwa"},
    {"Credit limit", "Kikomo cha mkopo"},
    {"Points to use", "Pointi za kutumia"},
    {"Patient details", "Maelezo ya mgonjwa"},
    {"Medical history", "Historia ya matibabu"},
    {"Choose customer", "Chagua mteja"},
    {"Search customer by name or phone", "Tafuta mteja kwa jina au simu"},
    {"No matching customer", "Hakuna mteja anayelingana"},
    {"Allergy warning", "Onyo la mzio"},
    {"Pharmacist confirms", "Mfamasia anathibitisha"},
    {"Do not sell", "Usiuze"},
    {"Allergies", "Mzio"},
    {"Conditions", "Magonjwa"},
    {"Credit left", "Mkopo uliobaki"},
    {"points used", "pointi zilizotumika"},
    {"Use points", "Tumia pointi"},
    {"Single units", "Vipande kimoja kimoja"},
    {"How many", "Ngapi"},
    {"Choose a medicine", "Chagua dawa"},
    {"Add medicine", "Ongeza dawa"},
    {"Add low stock", "Ongeza bidhaa zilizopungua"},
    {"Add to stock", "Ongeza kwenye bidhaa"},
    {"Add pack", "Ongeza kifurushi"},
    {"Update prices", "Sasisha bei"},
    {"Hold batch", "Zuia batch"},
    {"Release", "Achilia"},
    {"Open shift", "Fungua zamu"},
    {"Close shift", "Funga zamu"},
    {"Read messages", "Soma ujumbe"},
    {"Back up now", "Hifadhi nakala sasa"},
    {"Restore from a backup", "Rejesha kutoka nakala rudufu"},
    {"Restore", "Rejesha"},
    {"Export to Excel", "Hamisha kwenda Excel"},
    {"Import from Excel", "Leta kutoka Excel"},
    {"Refilled today", "Imejazwa leo"},
    {"Discount this batch", "Punguza bei ya batch hii"},
    {"Hold for supplier return", "Zuia ili kurudisha kwa msambazaji"},
    {"Automatic daily copies", "Nakala za kila siku za moja kwa moja"},
    {"These stay on this computer, so still send a backup elsewhere.", "Hizi hubaki kwenye kompyuta hii, kwa hivyo bado tuma nakala rudufu mahali pengine."},
    {"Due now", "Inastahili sasa"},
    {"Due in 7 days", "Inastahili ndani ya siku 7"},
    {"Total sales", "Jumla ya mauzo"},
    {"Cash sales", "Mauzo ya pesa taslimu"},
    {"M-Pesa sales", "Mauzo ya M-Pesa"},
    {"Other payments", "Malipo mengine"},
    {"Debts and income in cash", "Madeni na mapato kwa pesa taslimu"},
    {"Expenses paid", "Matumizi yaliyolipwa"},
    {"Expected in drawer", "Inayotarajiwa kwenye droo"},
    {"Short", "Pungufu"},
    {"Over", "Ziada"},
    {"Customers owe you", "Madeni ya wateja kwako"},
    {"Owes", "Anadaiwa"},
    {"Limit", "Kikomo"},
    {"No limit", "Hakuna kikomo"},
    {"Not matched", "Haijalinganishwa"},
    {"Received today (messages)", "Zilizopokelewa leo (ujumbe)"},
    {"M-Pesa sales today", "Mauzo ya M-Pesa leo"},
    {"Sales", "Mauzo"},
    {"Profit", "Faida"},
    {"Margin", "Asilimia ya faida"},
    {"Average sale", "Wastani wa mauzo"},
    {"Stock at cost", "Bidhaa kwa bei ya kununua"},
    {"Stock at selling price", "Bidhaa kwa bei ya kuuza"},
    {"Expiring within 90 days", "Zinaisha muda ndani ya siku 90"},
    {"Balance now", "Salio sasa"},
    {"ABC analysis", "Uchambuzi wa ABC"},
    {"Best sellers", "Zinazouzwa zaidi"},
    {"Most profitable", "Zenye faida zaidi"},
    {"Dead stock (no sales in this period)", "Bidhaa zisizouzika (hakuna mauzo kipindi hiki)"},
    {"Sales by staff", "Mauzo kwa mfanyakazi"},
    {"Payment mix", "Mchanganyiko wa malipo"},
    {"Busiest hours", "Saa zenye shughuli nyingi"},
    {"A items bring the first 80% of sales. Never run out of them.", "Bidhaa za A huleta asilimia 80 ya mauzo. Zisikwishe kamwe."},
    {"Enter the cash you counted in the drawer.", "Weka pesa taslimu ulizohesabu kwenye droo."},
    {"Enter amounts above zero.", "Weka kiasi kilicho juu ya sifuri."},
    {"No M-Pesa received messages found in that text.", "Hakuna ujumbe wa M-Pesa wa pesa zilizopokelewa katika maandishi hayo."},
    {"Copy your M-Pesa messages and paste them here", "Nakili ujumbe wako wa M-Pesa na uubandike hapa"},
    {"Search medicine, code or batch", "Tafuta dawa, msimbo au batch"},
    {"No alternative in stock", "Hakuna mbadala uliopo"},
    {"No generic name saved for this medicine.", "Hakuna jina la kijenetiki lililohifadhiwa kwa dawa hii."},
    {"Same generic name only. Check strength and form, and follow the prescription.", "Jina la kijenetiki lile lile pekee. Kagua nguvu na aina ya dawa, na ufuate agizo la daktari."},
    {"Keep stock in the smallest unit you sell, usually one tablet. Add packs here, then choose the pack at the till.", "Weka bidhaa kwa kipimo kidogo zaidi unachouza, kwa kawaida kidonge kimoja. Ongeza vifurushi hapa, kisha uchague kifurushi kwenye kaunta."},
    {"My stock was counted in packs: convert to single units", "Bidhaa zangu zilihesabiwa kwa vifurushi: badilisha kuwa vipande kimoja kimoja"},
    {"Order from your reorder list, send it to the supplier, then receive it into stock.", "Agiza kutoka kwenye orodha yako ya kuagiza upya, itume kwa msambazaji, kisha uipokee kwenye bidhaa."},
    {"Price a list of medicines and send it to a customer.", "Weka bei kwa orodha ya dawa na uitume kwa mteja."},
    {"No batches on hold", "Hakuna batch zilizozuiwa"},
    {"A batch on hold disappears from the till until you release it.", "Batch iliyozuiwa haionekani kwenye kaunta hadi uiachilie."},
    {"Save the same phone number as the customer, and allergies will be checked at the till.", "Hifadhi nambari ya simu ile ile ya mteja, na mzio utakaguliwa kwenye kaunta."},
    {"Add chronic patients and see who is due for diabetes, blood pressure and other refills.", "Ongeza wagonjwa wa magonjwa sugu na uone nani anastahili kujaziwa dawa za kisukari, shinikizo la damu na nyinginezo."},
    {"Record blood pressure, blood sugar and other services. Add the fee under Income.", "Rekodi shinikizo la damu, sukari ya damu na huduma nyingine. Ongeza ada chini ya Mapato."},
    {"Keep suspected drug reactions and poor-quality medicines here, then report them to the Pharmacy and Poisons Board.", "Hifadhi hapa madhara ya dawa yanayoshukiwa na dawa zenye ubora duni, kisha uyaripoti kwa Bodi ya Dawa na Sumu."},
    {"Log the vaccine and insulin fridge twice a day. The safe range is 2 to 8 degrees Celsius.", "Rekodi joto la friji ya chanjo na insulini mara mbili kwa siku. Kiwango salama ni nyuzi 2 hadi 8 za Selsiasi."},};

// Stops the build when a row is added or dropped without this number being changed along with it.
// It counts rows only: a repeated English key or an empty translation would still compile.
static_assert(std::size(kRows) == 282, "the Swahili table has 282 rows");

// Built once; every later lookup is one hash probe that allocates nothing.
const QHash<QString, QString>& table() {
    // A local static is initialised on the first call, and the language guarantees that this
    // happens once even if two threads arrive together. Waiting until then also means the desk
    // rows are not asked for while the program's globals are still being set up.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Room for both tables is taken up front, so the hash does not have to grow and rehash
        // while it fills. If the two tables share a key, the reserve is merely a little larger
        // than needed.
        m.reserve(static_cast<qsizetype>(std::size(kRows) + tlTrDeskTable().size()));
        // The English text becomes the key exactly as written, including case, spaces and
        // punctuation, so a changed caption on a screen needs the same change in its row. Both
        // sides are decoded as UTF-8, which lets a row hold accented letters or other signs.
        for (const TlTrRow& row : kRows) m.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.swahili));
        // The order of the two loops matters: inserting an existing key into a QHash replaces its
        // value. The desk's rows come second, so where both tables hold the same English text the
        // desk's Swahili wins, and within one table the later row wins.
        for (const TlTrRow& row : tlTrDeskTable()) m.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.swahili));
        return m;
    }();
    // The reference stays valid until the program ends, because the map is static and const.
    // Callers can hold iterators into it without copying the map.
    return map;
}

// Nouns that screens count. Swahili nouns change their class prefix between
// one and more (mteja / wateja); words borrowed whole keep one form.
constexpr TlNounRow kNouns[] = {
    {"customer", "customers", "mteja", "wateja"},
    {"supplier", "suppliers", "msambazaji", "wasambazaji"},
    {"account", "accounts", "akaunti", "akaunti"},
    {"row", "rows", "safu", "safu"},
    {"item", "items", "bidhaa", "bidhaa"},
    {"medicine", "medicines", "dawa", "dawa"},
    {"product", "products", "bidhaa", "bidhaa"},
    {"batch", "batches", "batch", "batch"},
    {"day", "days", "siku", "siku"},
    {"sale", "sales", "mauzo", "mauzo"},
    {"unit", "units", "kipande", "vipande"},
    {"tablet", "tablets", "kidonge", "vidonge"},
    {"patient", "patients", "mgonjwa", "wagonjwa"},
    {"copy", "copies", "nakala", "nakala"},
    {"user", "users", "mtumiaji", "watumiaji"},
    {"message", "messages", "ujumbe", "jumbe"},
    {"point", "points", "pointi", "pointi"},
    {"invoice", "invoices", "ankara", "ankara"},
    {"receipt", "receipts", "risiti", "risiti"},
    {"order", "orders", "oda", "oda"},
    {"alert", "alerts", "tahadhari", "tahadhari"},
    {"line", "lines", "mstari", "mistari"},
    {"entry", "entries", "ingizo", "maingizo"},
    {"payment", "payments", "malipo", "malipo"},
    {"prescription", "prescriptions", "agizo", "maagizo"},
    {"reminder", "reminders", "kikumbusho", "vikumbusho"},
};

// Writes a whole number with a comma between each group of three digits, the same way in both
// languages and whatever the computer's own locale is. The sign is set aside first and put back at
// the end, so that it is not counted as a digit: -1250 becomes "1250", then "1,250", then
// "-1,250".
QString groupedCount(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    // Works from the right, so that an inserted comma does not shift the places still to be
    // visited. For 1234567 the size is 7: at 4 it gives "1234,567", at 1 it gives "1,234,567", and
    // the next value, -2, ends the loop. For 123 the start is 0, so no comma is put in front.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Answers false for a null view, for one without a "locale" property and for one whose property
// does not convert to a QLocale. The caller can't tell these apart from a view in another
// language, which suits tlCount, since it falls back to the program's setting in all of these
// cases.
bool viewIsSwahili(const QObject* context) {
    if (!context) return false;
    const QVariant locale = context->property("locale");
    // The validity tests come first because value<QLocale>() on an unsuitable variant gives a
    // default-made QLocale, which would stand for the program's default locale and not for the
    // view. Only the language is compared, so the territory makes no difference.
    return locale.isValid() && locale.canConvert<QLocale>() && locale.value<QLocale>().language() == QLocale::Swahili;
}

} // namespace

// The span points straight at the constant array and copies nothing. It stays valid for the whole
// run, and its order is that of the rows above.
std::span<const TlNounRow> tlNounTable() { return {kNouns, std::size(kNouns)}; }

// Formats the figure once, then picks the word order by language. Swahili puts the noun first and
// English puts the figure first, so the two cannot share one pattern. A noun that is not in the
// list drops out of the Swahili branch and takes the English path below, figure first, even on a
// Swahili screen.
QString tlCountFor(const QString& language, qint64 n, const QString& one, const QString& many) {
    const QString figure = groupedCount(n);
    if (isSwahiliCode(language)) {
        // Both English forms have to match, letter case included, before a row is used; "Customer"
        // with "customers" finds nothing. The list is short, so it is walked from the top, and the
        // first matching row ends the search. "item" and "product" are separate rows although they
        // share one Swahili word.
        for (const TlNounRow& noun : kNouns)
            if (many == QLatin1String(noun.many) && one == QLatin1String(noun.one))
                return QString::fromUtf8(n == 1 ? noun.swahiliOne : noun.swahiliMany) + QLatin1Char(' ') + figure;
    }
    // Only exactly 1 takes the singular, so 0 and negative numbers take the plural: "0 customers",
    // "-1 customers". The Swahili branch applies the same test, which gives "wateja 0" there.
    return figure + QLatin1Char(' ') + (n == 1 ? one : many);
}

// Chooses the language and leaves the wording to tlCountFor. A Swahili view settles it at once;
// otherwise the program's own setting decides, so a view with an English locale still shows
// Swahili counts while the setting is Swahili. tlTr differs here, as it goes by the view alone and
// does not ask the setting.
QString tlCount(const QObject* context, qint64 n, const QString& one, const QString& many) {
    return tlCountFor(viewIsSwahili(context) ? QStringLiteral("sw") : DeskState::instance().locale(), n, one, many);
}

// Gives the carried-over rows only, in array order and with any repeated keys still in place. The
// merged map that lookups use can therefore hold a different Swahili text for a key that the
// desk's rows also have.
std::span<const TlTrRow> tlTrTable() { return {kRows, std::size(kRows)}; }

// The bare code has to match in full, and longer codes need a separator straight after "sw". This
// keeps other codes that merely begin with the same letters out: "SW-ke" passes, while "swa" and
// an empty code do not.
bool isSwahiliCode(const QString& code) {
    return code.compare(QLatin1String("sw"), Qt::CaseInsensitive) == 0 ||
           code.startsWith(QLatin1String("sw_"), Qt::CaseInsensitive) ||
           code.startsWith(QLatin1String("sw-"), Qt::CaseInsensitive);
}

// This is the one place where captions are looked up; tlTr ends here too when its view is Swahili.
// The lookup works on the whole text, so a sentence put together at run time is found only if the
// finished sentence is itself a key. Parts that vary have to be translated separately or added
// after the call.
QString tlTrFor(const QString& language, const QString& text) {
    // Leaving before table() is called means that a program which shows no Swahili does not build
    // the hash at all.
    if (!isSwahiliCode(language)) return text;
    const auto& map = table();
    // constFind searches without changing the map and tells a missing key apart from a stored
    // empty text. A missing row therefore shows the English caption, not a blank one.
    const auto it = map.constFind(text);
    return it == map.constEnd() ? text : it.value();
}

// Reads the locale from the view on each call, so a view whose locale has changed gets the new
// language the next time its text is asked for. Text already on the screen is not touched from
// here; whoever set it has to ask again. Pass the English text each time, because a Swahili text
// is normally not a key and would come back as it is.
QString tlTr(const QObject* context, const QString& text) {
    if (!context) return text;
    const QVariant locale = context->property("locale");
    // A plain QObject without this property gives an invalid variant. Stopping here keeps such an
    // object from being treated as if it had the program's default locale.
    if (!locale.isValid() || !locale.canConvert<QLocale>()) return text;
    const QLocale::Language language = locale.value<QLocale>().language();
    // The plain code "sw" is passed in place of the locale's own name, since it is enough to get
    // through isSwahiliCode and the rows do not differ by country.
    return language == QLocale::Swahili ? tlTrFor(QStringLiteral("sw"), text) : text;
}

} // namespace tillora
