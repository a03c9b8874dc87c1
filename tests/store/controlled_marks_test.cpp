#include "store/offline_db.h"
#include "store/register_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace tillora {
namespace {

using test::DataFolderTest;

// A pharmacy set up from a catalogue that carried no schedules, opened by
// this program for the first time.
class ControlledMarksTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
    }
    int64_t business(const char* name) {
        db->run("INSERT INTO businesses (companyName, business_category_id) VALUES (?, 1)", {name});
        return db->lastInsertId();
    }
    int64_t product(int64_t business, const char* name, const Json& meta) {
        db->run("INSERT INTO products (business_id, productName, meta) VALUES (?, ?, ?)", {business, name, meta});
        return db->lastInsertId();
    }
    Json meta(int64_t id) { return db->scalar("SELECT meta FROM products WHERE id=?", {id}); }
    // The file as an older program left it: it never ran the marking.
    void reopenAsBefore() {
        db->run("DELETE FROM app_kv WHERE k='controlled_marks_applied'");
        reopen();
    }
    void reopen() {
        OfflineDb::close();
        db = &OfflineDb::open();
    }
    std::vector<Json> activity() {
        return db->query("SELECT business_id, user_name, action, detail FROM audit_log ORDER BY id");
    }
    Db* db = nullptr;
};

TEST_F(ControlledMarksTest, an_existing_pharmacy_gets_the_marks_only_where_no_schedule_was_chosen) {
    const int64_t afya = business("Afya Chemist");
    const int64_t bora = business("Dawa Bora");
    const std::string seeded = R"({"generic_name":"Morphine Sulfate","strength":"","shelf":"","medicine_details":"Morphine Sulfate"})";
    struct Case {
        int64_t business;
        const char* name;
        Json stored;
        Json after; // the meta expected after the open
    };
    const std::vector<Case> cases = {
        // No schedule: marked, the other keys kept in their order.
        {afya, "Morphine Sulfate 10mg Tablets", seeded,
         R"({"generic_name":"Morphine Sulfate","strength":"","shelf":"","medicine_details":"Morphine Sulfate","schedule":"DDA"})"},
        // An empty or null schedule is no choice.
        {afya, "Codeine Linctus 100ml", R"({"generic_name":"Codeine Phosphate","schedule":""})",
         R"({"generic_name":"Codeine Phosphate","schedule":"DDA"})"},
        {afya, "Tramadol 50mg Capsules", R"({"schedule":null})", R"({"schedule":"DDA"})"},
        // Known by its generic name, or by its name alone, in either spelling.
        {afya, "Xanax 0.5mg", R"({"generic_name":"Alprazolam"})", R"({"generic_name":"Alprazolam","schedule":"DDA"})"},
        {afya, "Pethidine 50mg Injection", nullptr, R"({"schedule":"DDA"})"},
        {afya, "Phenobarbitone 30mg", R"({})", R"({"schedule":"DDA"})"},
        // The owner's choice stays, whatever it is.
        {afya, "Diazepam 5mg Tablets", R"({"generic_name":"Diazepam","schedule":"OTC"})",
         R"({"generic_name":"Diazepam","schedule":"OTC"})"},
        {afya, "Midazolam 7.5mg Tablets", R"({"generic_name":"Midazolam","schedule":"POM"})",
         R"({"generic_name":"Midazolam","schedule":"POM"})"},
        // Not controlled, or a name that only looks like one.
        {afya, "Paracetamol 500mg Tablets", R"({"generic_name":"Paracetamol"})", R"({"generic_name":"Paracetamol"})"},
        {afya, "Acetazolamide 250mg Tablets", R"({"generic_name":"Acetazolamide"})",
         R"({"generic_name":"Acetazolamide"})"},
        {afya, "Paracetamol 120mg/5ml Syrup", nullptr, nullptr},
        // A meta that is no object is someone's data: left as it is.
        {afya, "Morphine 10mg/ml Injection", "not json", "not json"},
        // Another pharmacy in the same file.
        {bora, "Ketamine 50mg/ml Injection", R"({"generic_name":"Ketamine"})",
         R"({"generic_name":"Ketamine","schedule":"DDA"})"},
    };
    std::vector<int64_t> ids;
    for (const Case& c : cases) ids.push_back(product(c.business, c.name, c.stored));

    reopenAsBefore();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(meta(ids[i]), cases[i].after) << cases[i].name;
    EXPECT_TRUE(isControlledMedicine(*db, afya, ids[0]));

    // One activity row per pharmacy that changed, naming what changed.
    const auto rows = activity();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["business_id"], afya);
    EXPECT_EQ(rows[0]["action"], "Marked medicines as Controlled (DDA)");
    EXPECT_EQ(rows[0]["detail"], "6 medicines: Codeine Linctus 100ml, Morphine Sulfate 10mg Tablets, "
                                 "Pethidine 50mg Injection, Phenobarbitone 30mg, Tramadol 50mg Capsules, Xanax 0.5mg");
    EXPECT_EQ(rows[1]["business_id"], bora);
    EXPECT_EQ(rows[1]["detail"], "1 medicine: Ketamine 50mg/ml Injection");
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(ControlledMarksTest, the_marks_are_applied_once_and_never_over_the_owners_later_choice) {
    const int64_t afya = business("Afya Chemist");
    const int64_t morphine = product(afya, "Morphine Sulfate 10mg Tablets", R"({"generic_name":"Morphine Sulfate"})");
    reopenAsBefore();
    ASSERT_EQ(meta(morphine), R"({"generic_name":"Morphine Sulfate","schedule":"DDA"})");
    const auto marked = activity();

    // The owner sets it back; a medicine comes in later without a schedule.
    db->run("UPDATE products SET meta=? WHERE id=?", {R"({"generic_name":"Morphine Sulfate","schedule":"OTC"})", morphine});
    const int64_t fentanyl = product(afya, "Fentanyl 25mcg/h Patch", R"({"generic_name":"Fentanyl"})");
    reopen();
    reopen();
    EXPECT_EQ(meta(morphine), R"({"generic_name":"Morphine Sulfate","schedule":"OTC"})");
    EXPECT_EQ(meta(fentanyl), R"({"generic_name":"Fentanyl"})");
    EXPECT_EQ(activity(), marked);
}

} // namespace
} // namespace tillora
