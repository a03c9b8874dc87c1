/*
 * Exercises setting up, reading, changing and deleting a pharmacy through the store API, then
 * checks the rows and files that are left. A test usually signs in an account, sends a form or
 * JSON request, and reads the tables directly through the shared database handle instead of
 * relying on the answer alone. API calls act for whichever account signed in last, so the order of
 * sign-ins matters. Before each test the fixture points the asset root at a small catalogue of its
 * own, and tests that need the shipped one switch the root back before set-up.
 */
#include "platform/prefs.h"
#include "store/day_sums.h"
#include "store/api.h"
#include "store/api_config.h"
#include "store/assets.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/register_rows.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

namespace tillora {
namespace {

using test::expectRefused;
using test::sendForm;

using test::DataFolderTest;

// The owner field must be filled by a sign-in before setUp() is used for its result, because
// setUp() looks up the new business through that account's row. Note that SetUp() is the
// GoogleTest hook, while setUp() registers a pharmacy.
class BusinessTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        // A catalogue of five items that shows every rule of the seed.
        assets = std::make_unique<QTemporaryDir>();
        // Neither QFile::copy nor opening a file for writing creates missing folders, so the seed
        // folder has to exist first.
        QDir().mkpath(assets->path() + "/seed");
        QFile::copy(Assets::path("seed/reference.json"), assets->path() + "/seed/reference.json");
        // The fifth value is the opening stock and the fourth the type. Between them the rows
        // cover a type that ends up unlinked (Glove), a stock of zero, a fractional stock (12.5),
        // and a last value given as text instead of a number.
        writeCatalogue(R"([
            ["Paracetamol 500mg Tablets", "Paracetamol", "500mg", "Tablet", 100, 0],
            ["Amoxicillin 250mg/5ml Suspension 100ml", "Amoxicillin", "250mg/5ml", "Syrup", 10, 1],
            ["Surgical Gloves Medium", "Gloves", "", "Glove", 2, 1],
            ["Zinc 20mg Dispersible Tablets", "Zinc", "20mg", "Tablet", 0, "1"],
            ["ORS Sachets", "Oral Rehydration Salts", "", "Powder", 12.5, 2]
        ])");
        // The root changes last because the copy above still finds reference.json through the
        // previous root.
        Assets::setRoot(assets->path());
    }
    // Truncating lets a test call this again to replace the whole catalogue. A failed ASSERT here
    // returns from this helper only, so the caller carries on with the test marked as failed.
    void writeCatalogue(const QByteArray& json) {
        QFile f(assets->path() + "/seed/medicines.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
    // Sends the set-up form as the account signed in now, then returns the business id found on
    // the owner's row. The two must be the same account for the result to mean anything; the
    // deletion test calls it once before owner is filled and drops the result.
    int64_t setUp(const FormFields& fields) {
        Api::form("business", fields);
        return asInt(db->scalar("SELECT business_id FROM users WHERE id=?", {owner.id}));
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text. Pass only
    // fixed names of tables that have a business_id column.
    int64_t count(const std::string& table, int64_t business) {
        return asInt(db->scalar("SELECT COUNT(*) FROM " + table + " WHERE business_id=?", {business}));
    }
    Db* db = nullptr;
    // QTemporaryDir removes its folder when destroyed, so this must live as long as the asset root
    // points into it.
    std::unique_ptr<QTemporaryDir> assets;
    test::TestUser owner;
};

TEST_F(BusinessTest, set_up_gives_the_business_its_lists_and_catalogue) {
    // The 0 signs the account in without a business. An account that already has one is refused a
    // second set-up.
    owner = test::signInAs(*db, "Amina", 0);
    const int64_t b = setUp({{"companyName", "Afya Chemist"}, {"business_category_id", "1"},
                             {"phoneNumber", "0712345678"}, {"shopOpeningBalance", "2500"}});
    // Everything below looks rows up by this id and dereferences the result, so the test stops
    // here if set-up gave no business.
    ASSERT_GT(b, 0);
    const Json biz = *db->queryOne("SELECT * FROM businesses WHERE id=?", {b});
    EXPECT_EQ(biz["shopOpeningBalance"], 2500.0);
    // The remaining balance starts equal to the opening one: "2500" sent as text gives 2500 in
    // both columns.
    EXPECT_EQ(biz["remainingShopBalance"], 2500.0);
    // The form sent no tax name, so this value is a default filled in by set-up.
    EXPECT_EQ(biz["tax_name"], "KRA PIN");
    const Json user = *db->queryOne("SELECT name, phone FROM users WHERE id=?", {owner.id});
    EXPECT_EQ(user["name"], "Amina");
    EXPECT_EQ(user["phone"], "0712345678");

    // Five products but four stocks: the zinc row opens with 0 and therefore gets no batch.
    for (const auto& [table, n] : std::vector<std::pair<std::string, int>>{
             {"payment_types", 6}, {"taxes", 3}, {"units", 12}, {"medicine_types", 10}, {"categories", 6},
             {"box_sizes", 6}, {"expense_categories", 10}, {"income_categories", 6}, {"product_settings", 1},
             {"user_currencies", 1}, {"products", 5}, {"stocks", 4}})
        EXPECT_EQ(count(table, b), n) << table;

    // The modules are kept as JSON text in one column, so they are parsed before the keys are
    // counted. Switches are held as strings such as "1", and an unset date is a null under a key
    // that is still present.
    const Json modules = Json::parse(asText(db->scalar("SELECT modules FROM product_settings WHERE business_id=?", {b})));
    EXPECT_EQ(modules.size(), 40u);
    EXPECT_EQ(modules["show_product_price"], "1");
    EXPECT_TRUE(modules["default_mfg_date"].is_null());
    EXPECT_EQ(db->scalar("SELECT symbol FROM user_currencies WHERE business_id=?", {b}), "KSh");

    // Left joins keep products that have no linked type or no batch; inner joins would drop the
    // gloves and the zinc. Ordering by id lines the rows up with the catalogue, and a second batch
    // for one product would show up as an extra row.
    const auto products = db->query(
        "SELECT p.productCode, p.alert_qty, t.name AS type, s.productStock, s.batch_no, p.meta FROM products p "
        "LEFT JOIN medicine_types t ON t.id = p.type_id LEFT JOIN stocks s ON s.product_id = p.id "
        "WHERE p.business_id=? ORDER BY p.id",
        {b});
    // Type and stock are Json so that an expected SQL null can be written as nullptr and compared
    // like any other value.
    struct Want {
        const char* code;
        double alert;
        Json type;
        Json stock; // null: no batch at all
    };
    // Reorder levels to expect: stock 10 with last value 1 gives 11, stock 2 with the same last
    // value gives 5, and stock 0 gives 0. The type "Glove" leads to no medicine type, so that
    // column is null.
    const std::vector<Want> want = {{"TL00001", 5, "Tablet", 100}, {"TL00002", 11, "Syrup", 10},
                                    {"TL00003", 5, nullptr, 2},     {"TL00004", 0, "Tablet", nullptr},
                                    {"TL00005", 5, "Powder", 12.5}};
    // The loop indexes products by the size of want, so a short result must stop the test before
    // it reads past the end.
    ASSERT_EQ(products.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(products[i]["productCode"], want[i].code);
        EXPECT_EQ(products[i]["alert_qty"], want[i].alert) << want[i].code;
        EXPECT_EQ(products[i]["type"], want[i].type) << want[i].code;
        // A medicine with no opening stock gets no batch, and no reorder level.
        EXPECT_EQ(products[i]["productStock"], want[i].stock) << want[i].code;
        // Null for two reasons: the zinc has no stock row to join, and the other four have a batch
        // without a number.
        EXPECT_TRUE(products[i]["batch_no"].is_null());
    }
    // The generic name fills both generic_name and medicine_details. The 250mg/5ml of the
    // catalogue row is not carried into strength, which stays empty.
    EXPECT_EQ(Json::parse(asText(products[1]["meta"])),
              (Json{{"generic_name", "Amoxicillin"}, {"strength", ""}, {"shelf", ""}, {"medicine_details", "Amoxicillin"}}));
    // Setting up is not an audited action of the business yet to exist.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(BusinessTest, a_new_pharmacy_starts_from_the_programs_catalogue_with_no_stock_and_no_batch) {
    Assets::setRoot({}); // the catalogue the program ships
    owner = test::signInAs(*db, "Amina", 0);
    const int64_t b = setUp({{"companyName", "Afya Chemist"}, {"phoneNumber", "0712345678"}});
    // A lower bound rather than an exact count, so medicines can be added to the catalogue without
    // changing this test.
    EXPECT_GT(count("products", b), 3500);
    EXPECT_EQ(count("stocks", b), 0);
    // Nothing at or below its reorder level on day one: a medicine the
    // pharmacy holds none of has no reorder level yet.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM products WHERE business_id=? AND alert_qty<>0", {b}), 0);
}

// The shipped catalogue marks every medicine of a scheduled substance as
// controlled, matched by active ingredient, and nothing else: the till then
// asks for the DDA details and the register counts it from the first sale.
TEST_F(BusinessTest, a_new_pharmacy_starts_with_its_controlled_medicines_marked_controlled) {
    Assets::setRoot({}); // the catalogue the program ships
    owner = test::signInAs(*db, "Amina", 0);
    const int64_t b = setUp({{"companyName", "Afya Chemist"}, {"phoneNumber", "0712345678"}});

    // Matches the full product name exactly, so renaming a catalogue entry means renaming it in
    // the cases below too.
    const auto idOf = [&](const char* name) {
        return asInt(db->scalar("SELECT id FROM products WHERE business_id=? AND productName=?", {b, name}));
    };
    struct Case {
        const char* name;
        bool controlled;
    };
    // The false cases matter as much as the true ones: plain paracetamol must stay unmarked
    // although paracetamol with codeine is marked, so one shared ingredient is not enough.
    for (const Case& c : std::vector<Case>{{"Codeine Phosphate 30mg Tablets", true},
                                           {"Paracetamol + Codeine 500mg/8mg Tablets", true},
                                           {"Codeine + Promethazine 9mg/3.6mg per 5ml Syrup 100ml", true},
                                           {"Dihydrocodeine 30mg Tablets", true},
                                           {"Morphine Sulfate 10mg Tablets", true},
                                           {"Kaolin + Morphine Mixture 100ml", true},
                                           {"Pethidine 50mg/ml Injection", true},
                                           {"Fentanyl 25mcg/h Transdermal Patch", true},
                                           {"Tramadol 50mg Capsules", true},
                                           {"Diazepam 10mg Tablets", true},
                                           {"Mebeverine + Chlordiazepoxide 135mg/5mg Tablets", true},
                                           {"Phenobarbital 30mg Tablets", true},
                                           {"Ketamine 50mg/ml Injection 10ml", true},
                                           {"Methylphenidate 10mg Tablets", true},
                                           {"Zolpidem 10mg Tablets", true},
                                           {"Paracetamol 500mg Caplets", false},
                                           {"Acetazolamide 250mg Tablets", false},
                                           {"Ipratropium Bromide 20mcg/dose Inhaler", false},
                                           {"Pseudoephedrine 60mg Tablets", false},
                                           {"Dextromethorphan 15mg/5ml Syrup 100ml", false}}) {
        const int64_t id = idOf(c.name);
        ASSERT_GT(id, 0) << c.name << " is not in the catalogue";
        // Asks the same function the program offers for this question, while the query below reads
        // the stored schedule directly, so both the mark and its reading are covered.
        EXPECT_EQ(isControlledMedicine(*db, b, id), c.controlled) << c.name;
    }
    // The whole list of substances marked, and nothing else in the catalogue.
    std::set<std::string> generics;
    for (const Json& r : db->query("SELECT DISTINCT json_extract(meta, '$.generic_name') g FROM products "
                                   "WHERE business_id=? AND json_extract(meta, '$.schedule')='DDA'",
                                   {b}))
        generics.insert(asText(r["g"]));
    // Comparing whole sets makes row order irrelevant and fails on a missing substance as well as
    // on an extra one. Adding a controlled generic to the catalogue means adding it here.
    EXPECT_EQ(generics,
              (std::set<std::string>{"Alprazolam", "Amitriptyline + Chlordiazepoxide", "Bromazepam", "Buprenorphine",
                                     "Buprenorphine + Naloxone", "Chlordiazepoxide", "Chlordiazepoxide + Clidinium",
                                     "Clobazam", "Clonazepam", "Codeine + Chlorphenamine", "Codeine + Promethazine",
                                     "Codeine Phosphate", "Diazepam", "Dihydrocodeine", "Fentanyl", "Hydromorphone",
                                     "Kaolin + Morphine", "Ketamine", "Lorazepam", "Mebeverine + Chlordiazepoxide",
                                     "Methadone", "Methylphenidate", "Midazolam", "Morphine Sulfate", "Nitrazepam",
                                     "Oxycodone", "Paracetamol + Caffeine + Codeine", "Paracetamol + Codeine",
                                     "Paracetamol + Tramadol", "Pentazocine", "Pethidine", "Phenobarbital",
                                     "Pholcodine", "Tramadol", "Zolpidem"}));
    // No other schedule is written: the rest reads as over the counter.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM products WHERE business_id=? AND json_extract(meta, '$.schedule') "
                         "IS NOT NULL AND json_extract(meta, '$.schedule')<>'DDA'",
                         {b}),
              0);
    // Marked as it was made: nothing for the activity log.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(BusinessTest, the_pharmacy_name_stands_in_only_for_an_account_without_a_name) {
    // The account name is Json because one case stores a real null, which a string could not
    // express.
    struct Case {
        Json accountName;
        const char* afterSetUp;
        const char* afterRename;
    };
    // Empty, three spaces and null all count as having no name, so the pharmacy's name is used; a
    // real name survives both set-up and rename.
    const Case cases[] = {{"Amina Hassan", "Amina Hassan", "Amina Hassan"},
                          {"", "Afya Bora Chemist", "Afya Bora Pharmacy"},
                          {"   ", "Afya Bora Chemist", "Afya Bora Pharmacy"},
                          {nullptr, "Afya Bora Chemist", "Afya Bora Pharmacy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountName.dump());
        // Each round needs an account with no business, since set-up is refused for one that
        // already has it.
        owner = test::signInAs(*db, "Someone", 0);
        db->run("UPDATE users SET name=? WHERE id=?", {c.accountName, owner.id});
        setUp({{"companyName", "Afya Bora Chemist"}, {"phoneNumber", "0712345678"}});
        EXPECT_EQ(db->scalar("SELECT name FROM users WHERE id=?", {owner.id}), c.afterSetUp);

        // A later change of the pharmacy's name follows the same rule.
        db->run("UPDATE users SET name=? WHERE id=?", {c.accountName, owner.id});
        // The name was put back to its starting value just before this. Otherwise the blank cases
        // would still carry "Afya Bora Chemist" from set-up, which counts as a real name and would
        // be kept.
        Api::form("business", {{"companyName", "Afya Bora Pharmacy"}}, true);
        EXPECT_EQ(db->scalar("SELECT name FROM users WHERE id=?", {owner.id}), c.afterRename);
    }
}

TEST_F(BusinessTest, an_empty_opening_balance_is_zero_and_a_name_is_required) {
    owner = test::signInAs(*db, "Amina", 0);
    expectRefused([&] { Api::form("business", {{"companyName", ""}}); }, "The pharmacy name is required.");
    // The refusal above must leave the account free to try again, and this set-up by the same
    // account relies on that. It also shows that the phone number may be left out.
    const int64_t b = setUp({{"companyName", "Afya"}, {"shopOpeningBalance", ""}});
    EXPECT_EQ(db->scalar("SELECT shopOpeningBalance FROM businesses WHERE id=?", {b}), 0.0);
    EXPECT_EQ(db->scalar("SELECT remainingShopBalance FROM businesses WHERE id=?", {b}), 0.0);
    // A second set-up would leave the first business without its owner.
    expectRefused([&] { Api::form("business", {{"companyName", "Another"}}); }, "This pharmacy is already set up.");
    // One row in the whole table shows that neither refused call created a business.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM businesses"), 1);
}

TEST_F(BusinessTest, a_failing_seed_leaves_nothing_behind) {
    owner = test::signInAs(*db, "Amina", 0);
    // Replaces the good catalogue from SetUp() with text that is not JSON, so set-up fails while
    // seeding and not on the form's own checks.
    writeCatalogue("{ broken");
    expectRefused([&] { Api::form("business", {{"companyName", "Afya"}}); },
                  "Something went wrong while saving. Please try again.");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM businesses"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM units"), 0);
    // The link on the account must be undone too; an account pointing at a business that does not
    // exist could neither use it nor set up again.
    EXPECT_TRUE(db->scalar("SELECT business_id FROM users WHERE id=?", {owner.id}).is_null());
}

TEST_F(BusinessTest, the_business_answer_with_its_defaults) {
    owner = test::ownerWithBusiness(*db);
    const Json data = Api::get("business")["data"];
    EXPECT_EQ(data["companyName"], "Afya Chemist");
    EXPECT_EQ(data["category"]["id"], 1);
    EXPECT_EQ(data["user"]["id"], owner.id);
    // The answer includes the user's record, and the password field must be left out of it.
    EXPECT_FALSE(data["user"].contains("password"));
    EXPECT_TRUE(data["business_currency"].is_null());
    EXPECT_EQ(data["invoice_size"], "3_inch_80mm");
    EXPECT_EQ(data["sale_rounding_option"], "none");
    EXPECT_EQ(data["show_note"], 0);
    EXPECT_TRUE(data["invoice_logo"].is_null());
    EXPECT_EQ(data["develop_by"], "Quorvel");

    // Signing in switches the account that API calls act for, so the next request comes from
    // someone without a business.
    test::signInAs(*db, "Newcomer", 0);
    expectRefused([] { Api::get("business"); }, "Business not found.");
}

TEST_F(BusinessTest, changes_of_details_and_of_receipt_settings) {
    owner = test::ownerWithBusiness(*db);
    // The last argument, true, makes this a change to the existing business; without it the same
    // form would be refused as a second set-up.
    Api::form("business", {{"companyName", "Afya Pharmacy"}, {"address", "Moi Avenue"}, {"tax_no", "P051234567Z"}}, true);
    Json biz = *db->queryOne("SELECT * FROM businesses WHERE id=1");
    EXPECT_EQ(biz["companyName"], "Afya Pharmacy");
    EXPECT_EQ(biz["address"], "Moi Avenue");
    EXPECT_EQ(biz["tax_no"], "P051234567Z");
    EXPECT_EQ(db->scalar("SELECT name FROM users WHERE id=?", {owner.id}), "Owner");

    // A settings-only change leaves the details but still takes the tax fields.
    const Json answer = Api::form("business/99", {{"sale_rounding_option", "nearest"}, {"companyName", "Ignored"},
                                                  {"tax_name", "PIN"}, {"show_note", "1"}, {"note", ""}},
                                  true);
    // The path asked for business/99, yet business 1 is the one changed: the signed-in account
    // decides, not the number in the path. Sending sale_rounding_option is what makes this a
    // settings change, so the companyName beside it is dropped.
    EXPECT_EQ(answer["message"], "Data saved successfully.");
    EXPECT_EQ(answer["business"]["companyName"], "Afya Pharmacy");
    EXPECT_EQ(answer["sale_rounding_option"], "nearest");
    EXPECT_EQ(answer["note"], "");
    biz = *db->queryOne("SELECT * FROM businesses WHERE id=1");
    EXPECT_EQ(biz["companyName"], "Afya Pharmacy");
    EXPECT_EQ(biz["tax_name"], "PIN");

    // The two logos go up in separate requests, so the second also shows that a file not sent
    // again keeps its earlier value.
    sendForm("business", {{"_method", "put"}, {"sale_rounding_option", "nearest"}, {"show_gratitude_msg", "yes"}},
             {{"invoice_logo", "logo.PNG", "PNG1"}});
    sendForm("business", {{"_method", "put"}, {"sale_rounding_option", "nearest"}}, {{"a4_invoice_logo", "a4.png", "PNG2"}});
    const Json data = Api::get("business")["data"];
    // Still 1 from the earlier settings change, although the two uploads since then did not
    // mention it.
    EXPECT_EQ(data["show_note"], 1);
    EXPECT_EQ(data["show_gratitude_msg"], 0); // not a whole number
    const QString logo = QString::fromStdString(asText(data["invoice_logo"]));
    // The stored path is relative to the data folder and its extension is lower case: logo.PNG
    // ends in .png.
    EXPECT_TRUE(logo.startsWith("uploads/") && logo.endsWith(".png")) << logo.toStdString();
    EXPECT_NE(data["a4_invoice_logo"], data["invoice_logo"]);
    QFile f(QDir(OfflineDb::dataDir()).filePath(logo));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading back PNG1 shows that the second upload, PNG2, did not overwrite the first file.
    EXPECT_EQ(f.readAll(), QByteArray("PNG1"));
    EXPECT_GE(asInt(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action='Changed pharmacy details'")), 1);

    // The cashier belongs to the same business 1, so the refusal comes from the staff role and not
    // from a missing business.
    test::signInAs(*db, "Cashier", 1, "staff");
    expectRefused([] { Api::form("business", {{"companyName", "Mine now"}}, true); },
                  "Only the pharmacy owner can change the pharmacy details.");
}

TEST_F(BusinessTest, deleting_the_business_removes_all_it_owns_and_nothing_else) {
    // Another pharmacy on the same computer, which must stay whole.
    const test::TestUser other = test::signInAs(*db, "Other", 0);
    // The first business in the new database gets id 1, which the literal 1 in the log row and in
    // the closing checks relies on.
    setUp({{"companyName", "Other Chemist"}});
    db->run("INSERT INTO audit_log (business_id, action) VALUES (1, 'Sold')");
    // This key ends in a user id, unlike the settings keys below that end in a business id, so
    // deletion has to tell the two kinds apart.
    db->run("INSERT INTO app_kv (k, v) VALUES ('desk_pin_' || ?, '\"x\"')", {other.id});

    owner = test::signInAs(*db, "Amina", 0);
    const int64_t b = setUp({{"companyName", "Afya"}});
    sendForm("business", {{"_method", "put"}}, {{"pictureUrl", "shop.jpg", "JPG"}});
    // The path is read now because the row that holds it is gone after the deletion.
    const QString picture = QString::fromStdString(asText(db->scalar("SELECT pictureUrl FROM businesses WHERE id=?", {b})));
    db->run("INSERT INTO sales (business_id, invoiceNumber, saleDate) VALUES (?, 'S-00001', '2026-03-10 10:00')", {b});
    // lastInsertId() must be read straight after the sale is inserted, before another insert
    // replaces it.
    db->run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?, 1, 1)", {db->lastInsertId()});
    db->run("INSERT INTO audit_log (business_id, action) VALUES (?, 'Sold')", {b});
    for (const std::string k : {"biz_settings_", "loyalty_", "desk_etims_", "desk_print_"})
        db->run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, '{}')", {k + std::to_string(b)});
    // Signing in the cashier makes that account the current one, so the owner's token is put back
    // on the next line; the deletion has to be asked for by the owner.
    const test::TestUser staff = test::signInAs(*db, "Cashier", b, "staff");
    Prefs::instance().setString("token", QString::fromStdString(owner.token));

    // Counts taken before the wrong password, to show that a refused deletion removes nothing and
    // adds no log entry.
    const int64_t products = count("products", b), logRows = count("audit_log", b);
    expectRefused([] { Api::post("business-delete", Json{{"password", "wrong"}}); }, "The provided password is incorrect.");
    EXPECT_EQ(count("products", b), products);
    EXPECT_EQ(count("audit_log", b), logRows);

    EXPECT_EQ(Api::post("business-delete", Json{{"password", "secret1"}})["message"], "Data deleted successfully.");
    // users and audit_log are in the list, so the owner and the cashier go as well, and the
    // deletion leaves no log entry under the removed id.
    for (const auto& t : {"sales", "purchases", "stocks", "products", "parties", "expenses", "incomes", "due_collects",
                          "taxes", "units", "categories", "manufacturers", "box_sizes", "medicine_types",
                          "payment_types", "expense_categories", "income_categories", "product_settings",
                          "user_currencies", "users", "prescriptions", "controlled_register", "insurance_claims",
                          "day_closures", "stock_adjustments", "product_packs", "patients", "refills", "shifts",
                          "documents", "loyalty_ledger", "batch_holds", "health_checks", "adr_reports", "fridge_log",
                          "mpesa_messages", "audit_log", "sale_day_sums", "sale_day_medicines", "sale_month_medicines"})
        EXPECT_EQ(count(t, b), 0) << t;
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM businesses WHERE id=?", {b}), 0);
    // Sale lines are tied to a business through their sale, so the table is counted whole; the one
    // line added above was the only one.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_details"), 0);
    // The escape makes the underscore literal instead of a wildcard. For business 2 the pattern
    // matches loyalty_2 but not loyalty_12.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM app_kv WHERE k LIKE '%\\_' || ? ESCAPE '\\'", {b}), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM api_tokens WHERE user_id IN (?, ?)", {owner.id, staff.id}), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(OfflineDb::dataDir()).filePath(picture)));

    // The other pharmacy keeps everything, its log and its manager PIN included.
    EXPECT_EQ(count("products", 1), 5);
    // The one entry is the 'Sold' row inserted by hand, since set-up itself writes nothing to the
    // log.
    EXPECT_EQ(count("audit_log", 1), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM app_kv WHERE k=?", {"desk_pin_" + std::to_string(other.id)}), 1);
    EXPECT_EQ(integrity(*db), "ok");
    // The triggers that keep the day sums are back for the pharmacy left.
    for (const SchemaStatement& st : daySumsStatements())
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM sqlite_master WHERE name = ?", {st.name}), 1) << st.name;
    // The owner's token went with the account, so the request fails at sign-in and never gets as
    // far as "Business not found."
    expectRefused([] { Api::get("business"); }, "Unauthenticated.");
}

} // namespace
} // namespace tillora
