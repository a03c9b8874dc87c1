/*
 * Matches entered medicines against a fixed table of interaction rules and does the arithmetic for
 * weight-based doses. The rule table is made on first use and then stays in memory, because the
 * alerts hold pointers into it instead of copies. A check lower-cases the entered texts, looks in
 * them for the name fragments of both groups of a rule, and sorts what it finds by severity. The
 * dose calculation stands apart: it works from its arguments alone and shares nothing with the
 * check.
 */
#include "pharmacy/smart_logic.h"
#include "store/translatable.h"

#include <algorithm>

namespace tillora {

namespace {

// Fragments must be written in lower case: checkInteractions lower-cases the medicine texts, and
// mentions compares case-sensitively, so a fragment with a capital would not match there. The
// order of the rules matters too, since it decides which of two equally severe alerts comes first.
std::vector<DrugRule> buildRules() {
    // Name lists shared by several rules.
    const QStringList anticoagulants = {"warfarin", "acenocoumarol"};
    // One medicine may stand here under two names, such as aspirin and acetylsalicylic, because
    // matching is by text alone and nothing links synonyms.
    const QStringList antiInflammatories = {"ibuprofen", "diclofenac", "naproxen", "aspirin", "acetylsalicylic",
                                            "mefenamic", "indomethacin", "piroxicam", "ketoprofen", "meloxicam",
                                            "celecoxib", "etoricoxib"};
    const QStringList bloodPressure = {"enalapril", "lisinopril", "captopril", "ramipril", "perindopril",
                                       "losartan", "telmisartan", "valsartan", "irbesartan", "candesartan",
                                       "olmesartan"};
    // Each spelling needs its own fragment: "cotrimoxazole" is not found in "co-trimoxazole"
    // because of the hyphen, nor "sulfamethoxazole" in the "sulph" form.
    const QStringList cotrimoxazole = {"co-trimoxazole", "cotrimoxazole", "sulfamethoxazole", "sulphamethoxazole",
                                       "trimethoprim", "septrin"};
    const QStringList contraceptives = {"ethinylestradiol", "ethinyl estradiol", "levonorgestrel", "desogestrel",
                                        "norethisterone", "contraceptive"};
    // A single word such as "ferrous" covers the names that begin with it or contain it as a later
    // word, for example "ferrous sulfate". The longer entries, such as "calcium carbonate", need
    // the whole phrase with its single space.
    const QStringList antacidsMinerals = {"antacid", "aluminium hydroxide", "magnesium hydroxide",
                                          "magnesium trisilicate", "calcium carbonate", "calcium citrate",
                                          "calcium gluconate", "ferrous", "iron", "zinc"};
    const QStringList diuretics = {"hydrochlorothiazide", "bendroflumethiazide", "indapamide", "furosemide"};
    const QStringList ssris = {"fluoxetine", "sertraline", "paroxetine", "citalopram", "escitalopram"};

    // These three words are also keys: severityRank and the alert colours on the screen compare
    // them in English. A word changed here alone would get rank 3 and sort after the moderate
    // alerts.
    const QString contraindicated = TLT("Contraindicated");
    const QString majorRisk = TLT("Major");
    const QString moderateRisk = TLT("Moderate");

    // What each rule says is written in English and shown in the window's
    // language where it is shown.
    return {
        {anticoagulants, antiInflammatories, majorRisk, TLT("Higher risk of serious bleeding."),
         TLT("Avoid if possible. Refer to the prescriber.")},
        {anticoagulants,
         QStringList{"metronidazole", "ciprofloxacin"} + cotrimoxazole +
             QStringList{"clarithromycin", "erythromycin", "fluconazole", "itraconazole", "ketoconazole"},
         majorRisk, TLT("The anticoagulant effect can rise sharply."), TLT("Refer to the prescriber. INR monitoring is needed.")},
        {anticoagulants, {"rifampicin", "carbamazepine", "phenytoin"}, majorRisk, TLT("The anticoagulant effect can fall."),
         TLT("Refer to the prescriber. INR monitoring is needed.")},
        {bloodPressure, {"spironolactone", "amiloride", "potassium chloride", "slow-k"}, majorRisk,
         TLT("Potassium can rise to dangerous levels."), TLT("Confirm with the prescriber. Potassium should be monitored.")},
        {bloodPressure, antiInflammatories, moderateRisk, TLT("Weaker blood pressure control and possible kidney harm."),
         TLT("Prefer paracetamol where suitable. Advise on kidney risk.")},
        {{"methotrexate"}, cotrimoxazole, majorRisk, TLT("Serious bone marrow toxicity."),
         TLT("Avoid. Refer to the prescriber.")},
        {{"methotrexate"}, antiInflammatories, moderateRisk, TLT("Methotrexate levels can rise."),
         TLT("Confirm with the prescriber.")},
        {{"simvastatin", "atorvastatin", "lovastatin"},
         {"clarithromycin", "erythromycin", "itraconazole", "ketoconazole"},
         majorRisk,
         TLT("Higher risk of serious muscle damage."),
         TLT("Refer to the prescriber. The statin may need to be paused.")},
        {{"sildenafil", "tadalafil", "vardenafil"}, {"glyceryl trinitrate", "gtn", "isosorbide"}, contraindicated,
         TLT("Severe drop in blood pressure."), TLT("Do not supply together.")},
        {{"rifampicin"}, contraceptives, majorRisk, TLT("The contraceptive can fail."),
         TLT("Advise a reliable non-hormonal method and refer.")},
        {{"carbamazepine", "phenytoin", "phenobarbital", "phenobarbitone"}, contraceptives, majorRisk,
         TLT("The contraceptive can fail."), TLT("Advise a reliable non-hormonal method and refer.")},
        {{"rifampicin"}, {"nevirapine", "lopinavir", "dolutegravir", "atazanavir"}, majorRisk,
         TLT("HIV treatment levels can fall."), TLT("Refer to the HIV or TB clinician.")},
        {{"ciprofloxacin", "levofloxacin", "norfloxacin", "doxycycline", "tetracycline"}, antacidsMinerals,
         moderateRisk, TLT("The antibiotic is poorly absorbed."),
         TLT("Separate the doses by several hours, as directed by your reference.")},
        {{"levothyroxine", "thyroxine"}, antacidsMinerals, moderateRisk, TLT("Less thyroid hormone is absorbed."),
         TLT("Separate the doses by about four hours.")},
        {{"digoxin"}, {"amiodarone", "verapamil", "clarithromycin", "erythromycin"}, majorRisk,
         TLT("Digoxin levels can reach toxic range."), TLT("Refer to the prescriber.")},
        {{"digoxin"}, diuretics, moderateRisk, TLT("Low potassium raises the risk of digoxin toxicity."),
         TLT("Confirm potassium is being monitored.")},
        {{"lithium"}, antiInflammatories + bloodPressure + diuretics, majorRisk,
         TLT("Lithium levels can reach toxic range."), TLT("Refer to the prescriber. Levels need monitoring.")},
        {{"tramadol"}, ssris, majorRisk, TLT("Risk of serotonin syndrome and seizures."), TLT("Refer to the prescriber.")},
        {ssris, antiInflammatories, moderateRisk, TLT("Higher risk of stomach bleeding."),
         TLT("Consider an alternative pain reliever.")},
        {{"clopidogrel"}, {"omeprazole", "esomeprazole"}, moderateRisk, TLT("Clopidogrel can work less well."),
         TLT("Consider another acid reducer, with the prescriber.")},
        {{"clopidogrel"}, antiInflammatories, moderateRisk, TLT("Higher risk of bleeding."),
         TLT("Confirm the combination is intended.")},
        {{"glibenclamide", "gliclazide", "glimepiride"}, cotrimoxazole + QStringList{"fluconazole"}, moderateRisk,
         TLT("Blood sugar can fall too low."), TLT("Advise on low sugar symptoms and monitoring.")},
        {{"atenolol", "bisoprolol", "metoprolol", "propranolol", "carvedilol"}, {"verapamil", "diltiazem"}, majorRisk,
         TLT("Very slow heart rate or heart failure."), TLT("Refer to the prescriber.")},
        {{"propranolol", "carvedilol"}, {"salbutamol", "terbutaline", "salmeterol", "formoterol"}, majorRisk,
         TLT("The reliever works less well and asthma can worsen."), TLT("Refer to the prescriber.")},
        {{"allopurinol"}, {"azathioprine", "mercaptopurine"}, majorRisk, TLT("Serious bone marrow toxicity."),
         TLT("Refer to the prescriber. A dose change is usually needed.")},
        {{"theophylline", "aminophylline"}, {"ciprofloxacin", "clarithromycin", "erythromycin"}, majorRisk,
         TLT("Theophylline levels can reach toxic range."), TLT("Refer to the prescriber.")},
        {{"codeine", "morphine", "tramadol", "pethidine", "fentanyl", "dihydrocodeine"},
         {"diazepam", "lorazepam", "alprazolam", "midazolam", "clonazepam", "bromazepam"},
         majorRisk,
         TLT("Heavy sedation and slowed breathing."),
         TLT("Confirm with the prescriber. Counsel the patient.")},
        {{"artemether", "lumefantrine"}, {"quinine", "halofantrine"}, moderateRisk, TLT("Possible effect on heart rhythm."),
         TLT("Check timing with your reference or the prescriber.")},
    };
}

// Stops at the first fragment found; an empty list matches nothing.
bool mentionsAny(const QString& text, const QStringList& fragments) {
    return std::any_of(fragments.begin(), fragments.end(), [&](const QString& f) { return mentions(text, f); });
}

} // namespace

const std::vector<DrugRule>& drugRules() {
    // Built on the first call and kept until the program ends. The vector is const, so its
    // elements do not move and the rule pointers in the alerts stay valid after checkInteractions
    // returns.
    static const std::vector<DrugRule> rules = buildRules();
    return rules;
}

// The lower the number, the earlier the alert is listed. The comparison is exact and expects the
// English word, so a translated severity would get 3.
int severityRank(const QString& severity) {
    if (severity == QLatin1String("Contraindicated")) return 0;
    if (severity == QLatin1String("Major")) return 1;
    if (severity == QLatin1String("Moderate")) return 2;
    return 3;
}

// The text has to be in lower case already. A capital before the fragment would count as a word
// boundary, and a capital inside the name would prevent the match.
bool mentions(const QString& text, const QString& fragment) {
    // indexOf finds an empty string at position 0, so without this test an empty fragment would
    // match any text.
    if (fragment.isEmpty()) return false;
    // The search goes on after a hit in the middle of a word, because a later one may count. In
    // "fibiron iron" the first "iron" is at 3, after a "b", and is passed over; the next is at 8,
    // after a space, and matches.
    for (qsizetype at = text.indexOf(fragment); at >= 0; at = text.indexOf(fragment, at + 1)) {
        if (at == 0) return true;
        const QChar before = text.at(at - 1);
        // Digits, spaces, hyphens and accented letters all fall outside a to z, so each of them
        // lets a word begin: "iron" is found in "b12-iron".
        if (before < QLatin1Char('a') || before > QLatin1Char('z')) return true;
    }
    return false;
}

// Works in three steps: merge repeated names, collect the pairs that meet each rule, then sort by
// severity. The alerts carry the names as entered, while matching uses the lower-cased texts.
std::vector<DrugAlert> checkInteractions(const MedicineTexts& medicines) {
    // As a map: one entry per name, the last text given, at its first place.
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [name, text] : medicines) {
        // Names are compared exactly, so "Warfarin" and "warfarin" remain two entries. A plain
        // search through the vector keeps the order of entry, which a sorted map would lose.
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        if (same != entries.end())
            same->second = text.toLower();
        else
            entries.emplace_back(name, text.toLower());
    }

    std::vector<DrugAlert> alerts;
    // Counted after merging: the same name given twice is one entry and cannot interact with
    // itself.
    if (entries.size() < 2) return alerts;
    for (const DrugRule& rule : drugRules()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!mentionsAny(entries[i].second, rule.groupA)) continue;
            // The inner loop starts at 0 and not at i + 1, because the groups are not
            // interchangeable: the medicine of group B may have been entered before the one of
            // group A.
            for (size_t j = 0; j < entries.size(); ++j) {
                // Skipping j == i keeps a single entry whose text meets both groups, such as a
                // combined product, from being reported against itself.
                if (j == i || !mentionsAny(entries[j].second, rule.groupB)) continue;
                const QString& a = entries[i].first;
                const QString& b = entries[j].first;
                // Needed when both texts meet both groups: two entries that each mention warfarin
                // and ibuprofen are reached as (first, second) and again as (second, first).
                // Comparing rule addresses is enough, since each rule exists once in the table.
                const bool known = std::any_of(alerts.begin(), alerts.end(), [&](const DrugAlert& x) {
                    return x.rule == &rule && ((x.nameA == a && x.nameB == b) || (x.nameA == b && x.nameB == a));
                });
                if (!known) alerts.push_back({a, b, &rule});
            }
        }
    }
    // The sort must be stable to keep table order among equals. For enalapril, ibuprofen and
    // lithium the moderate enalapril and ibuprofen alert is collected first, then two major
    // lithium ones; after sorting the lithium alerts lead, in the order they were found.
    std::stable_sort(alerts.begin(), alerts.end(), [](const DrugAlert& x, const DrugAlert& y) {
        return severityRank(x.rule->severity) < severityRank(y.rule->severity);
    });
    return alerts;
}

// Example: 20 kg at 15 mg/kg per dose, 3 times a day, gives 300 mg. A maximum of 250 mg caps it to
// 250, which is 750 mg a day. With 125 mg in 5 ml that is 10 ml a dose, and 150 ml over 5 days.
std::optional<DoseResult> calculateDose(double weightKg, double mgPerKg, int dosesPerDay, bool perDay,
                                        std::optional<double> maxSingleMg, std::optional<double> strengthMg,
                                        double ml, std::optional<int> days) {
    // "Not above zero" also refuses a value that is not a number at all.
    if (!(weightKg > 0) || !(mgPerKg > 0) || dosesPerDay <= 0) return std::nullopt;

    DoseResult r;
    r.mgPerDose = weightKg * mgPerKg;
    // Divided before the cap is applied, because the maximum is for a single dose: 20 kg at 15
    // mg/kg per day in 3 doses is 100 mg each time.
    if (perDay) r.mgPerDose /= dosesPerDay;
    // A dose equal to the maximum is not marked as capped, and a maximum of zero or below counts
    // as none.
    if (maxSingleMg && *maxSingleMg > 0 && r.mgPerDose > *maxSingleMg) {
        r.mgPerDose = *maxSingleMg;
        r.capped = true;
    }
    // Uses the dose after the cap. For tablets ml is 1, so 250 mg with a strength of 500 mg gives
    // 0.5 tablet.
    if (strengthMg && *strengthMg > 0 && ml > 0) r.amountPerDose = r.mgPerDose / *strengthMg * ml;
    // The product starts from a double, so the two whole numbers are never multiplied as int and
    // cannot overflow.
    if (r.amountPerDose && days && *days >= 1) r.courseAmount = *r.amountPerDose * dosesPerDay * *days;
    r.mgPerDay = r.mgPerDose * dosesPerDay;
    return r;
}

} // namespace tillora
