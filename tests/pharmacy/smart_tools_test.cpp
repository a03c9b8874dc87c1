// The tools' own pieces: the figure format, the entry list, a medicine's
// generic name, a customer's current medicines and the dose form read with
// the kit's number reader.
#include "pharmacy/smart_tools.h"

#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(ToolFigure, whole_numbers_have_no_decimals_and_others_two) {
    // 250 / 3 is cut to 83.33, half a hundredth goes up to 0.01, and 2.5 is filled up to 2.50.
    // Zero counts as a whole number and stays "0".
    const std::pair<double, const char*> cases[] = {{250, "250"}, {250.0 / 3, "83.33"}, {0.005, "0.01"}, {2.5, "2.50"}, {0, "0"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(toolFigure(value).toStdString(), text) << value;
}

TEST(MedicineEntries, blank_adds_nothing_and_a_repeat_keeps_its_place) {
    MedicineTexts list;
    EXPECT_FALSE(addMedicineEntry(list, "   "));
    addMedicineEntry(list, " Warfarin ");
    addMedicineEntry(list, "Brufen", "ibuprofen");
    // The name is the key, compared after trimming. The repeat makes no third entry: it stays in
    // first place and takes the generic name given now, so its second text becomes the name, a
    // space and the generic name.
    addMedicineEntry(list, "Warfarin", "warfarin sodium");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first.toStdString(), "Warfarin");
    EXPECT_EQ(list[0].second.toStdString(), "Warfarin warfarin sodium");
    EXPECT_EQ(list[1].second.toStdString(), "Brufen ibuprofen");
    // Removal goes by the name in first, not by the longer text in second.
    removeMedicineEntry(list, "Warfarin");
    EXPECT_EQ(list.size(), 1u);
}

TEST(MedicineEntries, the_generic_name_comes_from_meta_when_it_is_json) {
    // This Json is a string that holds JSON text, which has to be parsed first. The next line
    // passes a real object, and both forms give the name.
    EXPECT_EQ(genericNameOf(Json("{\"generic_name\":\"ibuprofen\"}")).toStdString(), "ibuprofen");
    EXPECT_EQ(genericNameOf(Json{{"generic_name", "x"}}).toStdString(), "x");
    // Null, text that does not parse, an object without the key, an array and a number as the name
    // all give an empty text, and none of them may throw.
    for (const Json& meta : {Json(), Json("not json"), Json("{}"), Json("[1]"), Json("{\"generic_name\":3}")})
        EXPECT_EQ(genericNameOf(meta).toStdString(), "") << meta.dump();
}

// OfflineDb::open() works on the data folder, so these tests need the fixture that provides one.
class CurrentMeds : public test::DataFolderTest {};

TEST_F(CurrentMeds, split_at_commas_semicolons_and_lines_within_the_business) {
    Db& db = OfflineDb::open();
    // The doubled comma and the closing line break make empty pieces, which are dropped. The
    // spaces and the carriage return around a name are trimmed.
    db.run("INSERT INTO parties (id, business_id, name, current_meds) VALUES (1, 1, 'A', ' warfarin; ibuprofen,,\nmetformin\r\n'), "
           "(2, 2, 'B', 'aspirin'), (3, 1, 'C', NULL)");
    // The arguments are the business and then the customer. The order of the stored text is kept.
    EXPECT_EQ(currentMedicines(db, 1, 1), (QStringList{"warfarin", "ibuprofen", "metformin"}));
    EXPECT_TRUE(currentMedicines(db, 1, 2).isEmpty()); // another business's customer
    EXPECT_TRUE(currentMedicines(db, 1, 3).isEmpty());
    EXPECT_TRUE(currentMedicines(db, 1, 99).isEmpty());
}

TEST(DoseForm, fields_read_as_the_calculator_takes_them) {
    DoseForm f;
    EXPECT_FALSE(doseOfForm(f)); // weight and mg per kg empty
    f.weight = "20";
    f.mgPerKg = "15";
    auto r = doseOfForm(f);
    ASSERT_TRUE(r);
    // 20 * 15 = 300 mg, and three doses a day when the field is left as it starts make 900. With
    // no strength there is no amount to give.
    EXPECT_DOUBLE_EQ(r->mgPerDose, 300);
    EXPECT_DOUBLE_EQ(r->mgPerDay, 900);
    EXPECT_FALSE(r->amountPerDose);

    f.dosesPerDay = "2.9"; // cut to 2
    f.strength = "250";
    f.days = "5.7"; // cut to 5
    r = doseOfForm(f);
    // 300 mg twice a day is 600. The course is 6 mL * 2 doses * 5 days = 60, so both cut figures
    // enter it as whole numbers.
    EXPECT_DOUBLE_EQ(r->mgPerDay, 600);
    EXPECT_DOUBLE_EQ(*r->amountPerDose, 6); // 300 mg in 250 mg / 5 mL
    EXPECT_DOUBLE_EQ(*r->courseAmount, 60);

    f.tablets = true; // the millilitres become 1 whatever the field holds
    f.ml = "abc";
    r = doseOfForm(f);
    // 300 mg in tablets of 250 mg is 1.2, so the unreadable volume has no part in it.
    EXPECT_DOUBLE_EQ(*r->amountPerDose, 1.2);
}

TEST(DoseForm, text_that_is_not_a_plain_number_never_becomes_infinite) {
    struct Case {
        const char* weight;
        const char* strength;
        const char* days;
        bool result;
        bool amount;
    };
    // A weight that is not a positive finite number gives no result at all. A bad or zero strength
    // costs just the amount, and the dose in mg stays. A count of days beyond 32 bits must not
    // spoil the dose, and a comma in the thousands is accepted.
    const Case cases[] = {
        {"inf", "250", "5", false, false},  {"nan", "250", "5", false, false}, {"1e400", "250", "5", false, false},
        {"20", "inf", "5", true, false},    {"20", "nan", "", true, false},    {"20", "250", "3000000000", true, true},
        {"20", "0", "5", true, false},      {"-20", "250", "5", false, false}, {"1,000", "250", "5", true, true},
    };
    for (const Case& c : cases) {
        DoseForm f;
        f.weight = c.weight;
        f.mgPerKg = "15";
        f.strength = c.strength;
        f.days = c.days;
        const auto r = doseOfForm(f);
        ASSERT_EQ(r.has_value(), c.result) << c.weight << " " << c.strength;
        // A case without a result is done here, since the lines below read through r.
        if (!r) continue;
        EXPECT_TRUE(std::isfinite(r->mgPerDose));
        EXPECT_EQ(r->amountPerDose.has_value(), c.amount) << c.weight << " " << c.strength;
        if (r->amountPerDose) {
            EXPECT_TRUE(std::isfinite(*r->amountPerDose));
        }
        // Whether a course amount exists is left open by the table; if there is one, it must be
        // finite.
        if (r->courseAmount) {
            EXPECT_TRUE(std::isfinite(*r->courseAmount));
        }
    }
}

} // namespace
} // namespace tillora
