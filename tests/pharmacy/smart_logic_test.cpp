/*
 * Checks the medicine interaction rules and the dose calculator with plain values, without a
 * database or a screen. Medicines go in as pairs of a name and a search text; checkInteractions()
 * looks for rule fragments in the text and reports the name, and mentions() decides whether a
 * fragment counts as found. Alerts point back into the table from drugRules(), which lets the
 * tests identify each alert by its rule number. The order of the table is therefore part of what
 * is tested: moving a rule changes its number and the order of alerts of equal severity.
 * calculateDose() is separate from the rules and returns an optional result.
 */
#include "pharmacy/smart_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tillora {
namespace {

// An entry as both callers build it: the name, a space and the generic name.
std::pair<QString, QString> entry(const QString& name, const QString& generic = QString()) {
    return {name, name + QLatin1Char(' ') + generic};
}

// (nameA, nameB, rule number counted from 1) of every alert, in order.
std::vector<std::tuple<QString, QString, int>> summary(const std::vector<DrugAlert>& alerts) {
    std::vector<std::tuple<QString, QString, int>> out;
    // The rule number comes from the distance between a.rule and the start of the table. That is
    // defined only while both point into the same array, so an alert must refer to the table's own
    // entry and not a copy, and drugRules() must give the same table on each call.
    for (const DrugAlert& a : alerts)
        out.emplace_back(a.nameA, a.nameB, static_cast<int>(a.rule - drugRules().data()) + 1);
    return out;
}

using Summary = std::vector<std::tuple<QString, QString, int>>;

TEST(DrugRules, every_rule_fires_for_its_two_groups_in_either_order) {
    // One medicine of each group per rule, taken from across its lists (first,
    // middle and last fragments), with the rule's severity and group sizes.
    struct Case {
        int rule;
        QString a, b, severity;
        // Group sizes are written out so that a fragment added to or dropped from a list is
        // noticed even when the sampled medicines still match. Lists can be shared: the 27 of rule
        // 17 are the 12 anti-inflammatories of rule 1, the 11 blood-pressure medicines of rule 4
        // and the 4 diuretics of rule 16. A change to one of those lists alters several rows.
        qsizetype sizeA, sizeB;
    };
    const std::vector<Case> cases = {
        {1, "warfarin", "etoricoxib", "Major", 2, 12},
        {2, "acenocoumarol", "trimethoprim", "Major", 2, 13},
        {2, "warfarin", "ketoconazole", "Major", 2, 13},
        {3, "warfarin", "phenytoin", "Major", 2, 3},
        {4, "olmesartan", "slow-k", "Major", 11, 4},
        {5, "enalapril", "mefenamic acid", "Moderate", 11, 12},
        {6, "methotrexate", "septrin", "Major", 1, 6},
        {7, "methotrexate", "naproxen", "Moderate", 1, 12},
        {8, "lovastatin", "itraconazole", "Major", 3, 4},
        {9, "tadalafil", "glyceryl trinitrate", "Contraindicated", 3, 3},
        {10, "rifampicin", "ethinyl estradiol", "Major", 1, 6},
        {11, "phenobarbitone", "levonorgestrel", "Major", 4, 6},
        {12, "rifampicin", "dolutegravir", "Major", 1, 4},
        {13, "norfloxacin", "magnesium trisilicate", "Moderate", 5, 10},
        {14, "thyroxine", "calcium gluconate", "Moderate", 2, 10},
        {15, "digoxin", "amiodarone", "Major", 1, 4},
        {16, "digoxin", "indapamide", "Moderate", 1, 4},
        {17, "lithium", "celecoxib", "Major", 1, 27},
        {18, "tramadol", "escitalopram", "Major", 1, 5},
        {19, "sertraline", "diclofenac", "Moderate", 5, 12},
        {20, "clopidogrel", "esomeprazole", "Moderate", 1, 2},
        {21, "clopidogrel", "aspirin", "Moderate", 1, 12},
        {22, "gliclazide", "fluconazole", "Moderate", 3, 7},
        {23, "carvedilol", "diltiazem", "Major", 5, 2},
        {24, "propranolol", "formoterol", "Major", 2, 4},
        {25, "allopurinol", "mercaptopurine", "Major", 1, 2},
        {26, "aminophylline", "ciprofloxacin", "Major", 2, 3},
        {27, "dihydrocodeine", "bromazepam", "Major", 6, 6},
        {28, "lumefantrine", "halofantrine", "Moderate", 2, 2},
    };
    // Stops the test when the size is wrong, since the loop indexes the table by rule number and
    // could read past its end.
    ASSERT_EQ(drugRules().size(), 28u);
    for (const auto& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        const DrugRule& rule = drugRules()[static_cast<size_t>(c.rule - 1)];
        EXPECT_EQ(rule.severity, c.severity);
        EXPECT_EQ(rule.groupA.size(), c.sizeA);
        EXPECT_EQ(rule.groupB.size(), c.sizeB);
        for (const bool aFirst : {true, false}) {
            // The names are labels for the groups, not for positions. When B is entered first, the
            // alert must still have A as its first name.
            const MedicineTexts list = aFirst ? MedicineTexts{entry("A", c.a), entry("B", c.b)}
                                              : MedicineTexts{entry("B", c.b), entry("A", c.a)};
            const auto found = summary(checkInteractions(list));
            // exactly one alert of this rule, naming the group A medicine first
            EXPECT_EQ(std::count(found.begin(), found.end(), std::make_tuple(QString("A"), QString("B"), c.rule)), 1);
            // The count above needs the exact names in order; this one takes whatever names the
            // rule reported. Both being 1 rules out a second alert with the names reversed. Alerts
            // of other rules are ignored, because a pair may match more than one.
            const auto ofRule = [&](const auto& f) { return std::get<2>(f) == c.rule; };
            EXPECT_EQ(std::count_if(found.begin(), found.end(), ofRule), 1);
        }
    }
}

TEST(DrugRules, shared_lists_reach_every_rule_that_uses_them) {
    // lithium takes the anti-inflammatory, blood-pressure and diuretic lists
    EXPECT_EQ(summary(checkInteractions({entry("Priadel", "lithium"), entry("Lasix", "furosemide")})),
              Summary({{"Priadel", "Lasix", 17}}));
    // Losartan is entered first, yet Priadel leads the alert because lithium is group A of the
    // rule.
    EXPECT_EQ(summary(checkInteractions({entry("Cozaar", "losartan"), entry("Priadel", "lithium")})),
              Summary({{"Priadel", "Cozaar", 17}}));
    // Fixes the wording of one rule in full, as the table test above compares severities and sizes
    // but no texts.
    const DrugRule& first = drugRules().front();
    EXPECT_EQ(first.effect, "Higher risk of serious bleeding.");
    EXPECT_EQ(first.advice, "Avoid if possible. Refer to the prescriber.");
}

TEST(CheckInteractions, one_alert_per_rule_and_pair_most_severe_first) {
    // The match comes from the generic name in the search text, while the alert carries the brand
    // name the entry was given.
    EXPECT_EQ(summary(checkInteractions({entry("Marevan", "warfarin"), entry("Brufen", "ibuprofen")})),
              Summary({{"Marevan", "Brufen", 1}}));
    EXPECT_EQ(summary(checkInteractions({entry("Brufen", "ibuprofen"), entry("Marevan", "warfarin")})),
              Summary({{"Marevan", "Brufen", 1}}));
    // Three entries make three pairs but two alerts: Brufen and Voltaren belong to the same group
    // of rule 1, so they raise nothing together.
    EXPECT_EQ(summary(checkInteractions(
                  {entry("Marevan", "warfarin"), entry("Brufen", "ibuprofen"), entry("Voltaren", "diclofenac")})),
              Summary({{"Marevan", "Brufen", 1}, {"Marevan", "Voltaren", 1}}));

    // the Moderate pair entered first still comes after the Contraindicated one;
    // equal ranks keep table order (rule 13 before rule 14)
    const auto alerts = checkInteractions({entry("Eltroxin", "levothyroxine"), entry("Cipro", "ciprofloxacin"),
                                           entry("Calcium", "calcium carbonate"), entry("Viagra", "sildenafil"),
                                           entry("Imdur", "isosorbide mononitrate")});
    // By order of entry the pairs are Eltroxin and Calcium, Cipro and Calcium, then Viagra and
    // Imdur. Severity moves the last to the front. The other two are both Moderate, so rule 13
    // goes before rule 14 although Eltroxin was entered before Cipro.
    EXPECT_EQ(summary(alerts),
              Summary({{"Viagra", "Imdur", 9}, {"Cipro", "Calcium", 13}, {"Eltroxin", "Calcium", 14}}));
    EXPECT_EQ(alerts.front().rule->effect, "Severe drop in blood pressure.");
}

// An alert needs two entries with different names. Combo with both groups in its own text stays
// silent beside Panadol, which matches neither group. When Combo is given twice, only one entry is
// left to compare, whichever text it keeps.
TEST(CheckInteractions, needs_two_different_entries) {
    EXPECT_TRUE(checkInteractions({}).empty());
    EXPECT_TRUE(checkInteractions({entry("Marevan", "warfarin")}).empty());
    // a combination product naming both groups raises nothing by itself
    EXPECT_TRUE(checkInteractions({entry("Combo", "warfarin ibuprofen"), entry("Panadol", "paracetamol")}).empty());
    // a name given twice is one entry, as in a map
    EXPECT_TRUE(checkInteractions({entry("Combo", "warfarin"), entry("Combo", "warfarin ibuprofen")}).empty());
    // typed names (no generic) are searched with their trailing space, in any case
    EXPECT_EQ(summary(checkInteractions({entry("WARFARIN 5mg"), entry("Aspirin 75")})),
              Summary({{"WARFARIN 5mg", "Aspirin 75", 1}}));
}

// A fragment counts when the character before it is not a letter, or when it opens the text.
// Digits, hyphens, brackets and spaces all let a word begin, and what follows the fragment does
// not matter.
TEST(Mentions, a_fragment_must_start_a_word) {
    struct Case {
        QString text, fragment;
        bool want;
    };
    // In "fibiron iron" the first hit, at position 3, follows a "b" and is rejected; the search
    // must go on to position 8, after the space, to succeed. Stopping at the first hit would miss
    // a real mention.
    const std::vector<Case> cases = {
        {"zinc", "zinc", true},
        {"oxide zinc", "zinc", true},
        {"2zinc", "zinc", true},
        {"co-zinc", "zinc", true},
        {"(zinc)", "zinc", true},
        {"oxyzinc", "zinc", false},
        {"ironorm", "iron", true},             // more letters may follow
        {"fibiron", "iron", false},            // but none may come before
        {"fibiron iron", "iron", true},        // every occurrence is tried
        {"fibiron fibiron", "iron", false},
        {"co-codamol (aspirin)", "aspirin", true},
        {"nonaspirin", "aspirin", false},
        {"", "zinc", false},
        {"zin", "zinc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentions(c.text, c.fragment), c.want) << c.text.toStdString() << " / " << c.fragment.toStdString();

    // through the rules: zinc after letters is not zinc
    EXPECT_TRUE(checkInteractions({entry("Cipro", "ciprofloxacin"), entry("Oxyzinc cream")}).empty());
    // The capital Z matches as well, and the typed name is the only text there is to search. Just
    // one alert is expected for the pair.
    EXPECT_EQ(checkInteractions({entry("Cipro", "ciprofloxacin"), entry("Zinc 20mg")}).size(), 1u);
}

TEST(CalculateDose, weight_based_doses_with_cap_amount_and_course) {
    struct Case {
        double weight, mgPerKg;
        // The number of doses in a day. It multiplies a per-dose figure up to the daily total, or
        // divides a per-day figure into doses.
        int perDayCount;
        // When true, mgPerKg covers the whole day: 20 kg at 15 mg/kg is 300 mg a day, so three
        // doses of 100 mg. When false, the same figures give 300 mg a dose and 900 mg a day.
        bool perDay;
        std::optional<double> max, strength;
        // The volume that holds the strength, as in 250 mg in 5 mL. For tablets it is 1, so the
        // amount comes out in tablets.
        double ml;
        std::optional<int> days;
        double mgPerDose, mgPerDay;
        bool capped;
        std::optional<double> amount, course;
    };
    const auto none = std::nullopt;
    // The second row works out as 20 x 15 = 300 mg, 300 / 250 x 5 = 6 mL a dose, and 6 x 3 doses x
    // 5 days = 90 mL for the course. With a cap of 250 mg the same order gives 5 mL and 75 mL, and
    // a daily total of 750 mg, so the cap must be applied before everything that follows from the
    // dose.
    const std::vector<Case> cases = {
        {20, 15, 3, false, none, none, 1, none, 300, 900, false, none, none},
        {20, 15, 3, false, none, 250, 5, 5, 300, 900, false, 6, 90},        // liquid, 250 mg in 5 mL
        {20, 15, 3, true, none, 250, 5, none, 100, 300, false, 2, none},    // per-day figure
        {20, 15, 3, false, 250, none, 1, none, 250, 750, true, none, none}, // capped
        {20, 15, 3, false, 300, none, 1, none, 300, 900, false, none, none}, // at the cap is not capped
        {20, 15, 3, false, 0, none, 1, none, 300, 900, false, none, none},   // a zero cap is no cap
        {20, 25, 2, false, none, 500, 1, 7, 500, 1000, false, 1, 14},       // tablets
        {20, 15, 3, false, 250, 250, 5, 5, 250, 750, true, 5, 75},          // amount from the capped dose
        {20, 15, 3, false, none, 250, 5, 0, 300, 900, false, 6, none},      // zero days: no course
        {20, 15, 3, false, none, 0, 5, 5, 300, 900, false, none, none},     // zero strength: no amount
        {20, 15, 3, false, none, 250, 0, 5, 300, 900, false, none, none},   // zero millilitres: no amount
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cases are numbered from 0 in the failure message, matching the position in the list
        // above.
        SCOPED_TRACE("case " + std::to_string(i));
        const auto r = calculateDose(c.weight, c.mgPerKg, c.perDayCount, c.perDay, c.max, c.strength, c.ml, c.days);
        // Has to be an ASSERT, as the lines below read through the optional.
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->mgPerDose, c.mgPerDose);
        EXPECT_DOUBLE_EQ(r->mgPerDay, c.mgPerDay);
        EXPECT_EQ(r->capped, c.capped);
        // Presence is compared first, and the values only when both sides have one, so a missing
        // amount is reported as a failed check instead of an empty optional being read.
        EXPECT_EQ(r->amountPerDose.has_value(), c.amount.has_value());
        if (r->amountPerDose && c.amount) {
            EXPECT_DOUBLE_EQ(*r->amountPerDose, *c.amount);
        }
        // A course total needs an amount per dose as well as days: the rows with zero strength or
        // zero millilitres have 5 days and still expect no course.
        EXPECT_EQ(r->courseAmount.has_value(), c.course.has_value());
        if (r->courseAmount && c.course) {
            EXPECT_DOUBLE_EQ(*r->courseAmount, *c.course);
        }
    }
}

// Each call spoils one argument and keeps the weight, dose or count around it valid, so an empty
// result can only come from that argument. The strength, volume and days are usable throughout.
TEST(CalculateDose, no_result_without_weight_dose_or_frequency) {
    EXPECT_FALSE(calculateDose(20, 15, 0, false, std::nullopt, 250, 5, 5));
    EXPECT_FALSE(calculateDose(0, 15, 3, false, std::nullopt, 250, 5, 5));
    EXPECT_FALSE(calculateDose(20, 0, 3, false, std::nullopt, 250, 5, 5));
    EXPECT_FALSE(calculateDose(-5, 15, 3, false, std::nullopt, 250, 5, 5));
    // The per-day form divides by the number of doses, so a count of -1 would otherwise turn 300
    // mg a day into a dose of -300 mg.
    EXPECT_FALSE(calculateDose(20, 15, -1, true, std::nullopt, 250, 5, 5));
    // Comparisons with NaN are false, so a check written as weight <= 0 would let it through; the
    // guard has to reject whatever is not greater than zero.
    EXPECT_FALSE(calculateDose(std::nan(""), 15, 3, false, std::nullopt, 250, 5, 5));
}

} // namespace
} // namespace tillora
