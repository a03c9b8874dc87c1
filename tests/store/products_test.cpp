/*
 * Sends requests about medicines, batches and stock through the Api calls and sendForm, then
 * checks the answers, the rows left in the offline database and often the newest audit row. The
 * fixture makes an owner with a business for each test, and its helpers write medicines and
 * batches straight into the tables, so listings and refusals can be tested without the routes that
 * create them. Rows belong to the test's own business, to another one or, with a null business, to
 * everybody, and many checks turn on that difference. Where dates matter, setNow fixes the clock
 * before the request.
 */
#include "store/api.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/offline_seed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::expectRefused;
using test::sendForm;

using test::DataFolderTest;

// Builds the path of one record, for example products/7 from "products" and 7.
QString at(const char* route, int64_t id) { return QString::fromLatin1(route) + "/" + QString::number(id); }

// The refusal expected when a request tries to change or delete a medicine whose business_id is
// null.
const QString kShared = "This entry is shared by every pharmacy and cannot be changed.";

class ProductsTest : public DataFolderTest {
protected:
    // The base class prepares first; then the owner is made, because the business id is read from
    // that owner's row in users.
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        owner = test::ownerWithBusiness(*db);
        business = asInt(db->scalar("SELECT business_id FROM users WHERE id=?", {owner.id}));
    }

    // A null businessId means the business of the test, not a shared medicine; sharedProduct is
    // there for that. An empty code is stored as null. The reorder level is written as 0, so a
    // test about low stock raises it with an UPDATE.
    int64_t product(const std::string& name, Json businessId = Json(), const std::string& code = "") {
        db->run("INSERT INTO products (productName, business_id, productCode, alert_qty) VALUES (?, ?, ?, 0)",
                {name, businessId.is_null() ? Json(business) : businessId,
                 code.empty() ? Json() : Json(code)});
        return db->lastInsertId();
    }
    int64_t sharedProduct(const std::string& name) {
        db->run("INSERT INTO products (productName, business_id) VALUES (?, NULL)", {name});
        return db->lastInsertId();
    }
    // Both purchase prices are set to half the sale price, which the stock value and price checks
    // rely on: a price of 10 gives a cost of 5. The batch number is Json so that a null and an
    // empty text can be stored as different values, and a null businessId again means the test's
    // own business.
    int64_t batch(int64_t productId, const Json& batchNo, double stock, const Json& expiry = Json(), double price = 0,
                  Json businessId = Json()) {
        db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date, sales_price, "
                "purchase_with_tax, purchase_without_tax) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {businessId.is_null() ? Json(business) : businessId, productId, batchNo, stock, expiry, price,
                 price / 2, price / 2});
        return db->lastInsertId();
    }
    // Ordered by id, so a position in the result is the order in which the batches were made, and
    // tests may index rows by it.
    Json batches(int64_t productId) {
        return Json(db->query("SELECT * FROM stocks WHERE product_id=? ORDER BY id", {productId}));
    }
    // An audit row must exist already, since the optional result is dereferenced. The highest id
    // is taken as the newest.
    Json lastAudit() { return *db->queryOne("SELECT action, detail FROM audit_log ORDER BY id DESC LIMIT 1"); }

    // Points at the database that OfflineDb::open returns by reference; the fixture does not own
    // it.
    Db* db = nullptr;
    test::TestUser owner;
    int64_t business = 0;
};

TEST_F(ProductsTest, a_batch_is_found_by_its_number_and_the_fallback_only_when_asked) {
    const int64_t p = product("Amoxil");
    const int64_t a = batch(p, "A", 1);
    const int64_t none = batch(p, Json(), 1);
    // A null number and an empty one both mean a batch without number, and A exists twice. The
    // expected ids are those made first, so the lookup has to settle ties by the lowest id.
    batch(p, "", 1);
    batch(p, "A", 1);
    const int64_t q = product("Brufen");
    const int64_t x = batch(q, "X", 1);
    const int64_t empty = product("Calpol");

    struct Case {
        int64_t product;
        Json batchNo;
        bool fallback;
        int64_t want; // 0: none
    };
    // Null, an empty text and the text "null" all ask for the batch without number. Numbers are
    // matched by exact case, so "a" finds nothing. With the fallback an unknown Z gives the first
    // batch of the medicine, here A and not the one without number, and a medicine with no batches
    // gives nothing even then.
    const std::vector<Case> cases = {
        {p, Json(), false, none}, {p, "", false, none},   {p, "null", false, none}, {p, "A", false, a},
        {p, "a", false, 0},       {p, "Z", false, 0},     {p, "Z", true, a},        {q, Json(), false, 0},
        {q, Json(), true, x},     {q, "Z", true, x},      {empty, "Z", true, 0},
    };
    for (const Case& c : cases) {
        const auto row = OfflineApi::instance().stockFor(c.product, c.batchNo, c.fallback);
        EXPECT_EQ(row ? asInt((*row)["id"]) : 0, c.want) << c.product << " " << c.batchNo.dump() << " " << c.fallback;
    }
}

TEST_F(ProductsTest, a_new_medicine_is_stored_with_its_batch_rows) {
    // The body claims business 2, but the medicine has to land in the test's own business, as
    // checked below.
    const Json made = Api::post("products", Json{{"productName", "Panadol"}, {"business_id", 2}, {"created_at", "x"}});
    EXPECT_EQ(made["message"], "Data saved successfully.");
    EXPECT_EQ(made["data"]["business_id"], business);
    EXPECT_EQ(made["data"]["alert_qty"], 0.0);
    EXPECT_TRUE(made["data"]["images"].is_null());
    // No batch fields: one row with every field null, found later as the row without number.
    const Json plain = batches(asInt(made["data"]["id"]));
    ASSERT_EQ(plain.size(), 1u);
    for (const char* k : {"productStock", "purchase_without_tax", "purchase_with_tax", "profit_percent", "sales_price",
                          "wholesale_price", "dealer_price", "mfg_date", "expire_date", "batch_no"})
        EXPECT_TRUE(plain[0][k].is_null()) << k;
    // A null batch number finds the row that was just made from a body without batch fields, so
    // such a medicine can still be looked up in stock.
    EXPECT_TRUE(OfflineApi::instance().stockFor(made["data"]["id"], Json()).has_value());
    EXPECT_EQ(lastAudit(), (Json{{"action", "Added medicine"}, {"detail", "Panadol"}}));

    struct Case {
        const char* name;
        Json body;
        std::vector<std::pair<Json, Json>> want; // batch number and sale price of each row
    };
    // The lists of a variant are paired by position: batches A and B with the one price 10 give A
    // 10 and B null. An empty list makes no row at all, whereas a single medicine gets one. Texts
    // are read as numbers, "50" as 50, and the text "null" as no batch number.
    const std::vector<Case> cases = {
        {"variant with a short price list",
         {{"product_type", "variant"}, {"batch_no", {"A", "B"}}, {"sales_price", {10}}, {"productStock", 5}},
         {{"A", 10.0}, {"B", Json()}}},
        {"variant without batches", {{"product_type", "variant"}, {"batch_no", Json::array()}}, {}},
        {"single with texts", {{"batch_no", "null"}, {"sales_price", "50"}, {"productStock", "12"}}, {{Json(), 50}}},
    };
    // Numbers the cases from 1. The checks on n below refer to their places, so reordering the
    // list means changing those too.
    int n = 0;
    for (const Case& c : cases) {
        Json body = c.body;
        body["productName"] = "Med " + std::to_string(++n);
        const Json rows = batches(asInt(Api::post("products", body)["data"]["id"]));
        ASSERT_EQ(rows.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["batch_no"], c.want[i].first) << c.name;
            EXPECT_EQ(rows[i]["sales_price"], c.want[i].second) << c.name;
        }
        if (n == 1) {
            EXPECT_TRUE(rows[0]["productStock"].is_null()); // not a list: no value per batch
        }
        if (n == 3) {
            EXPECT_EQ(rows[0]["productStock"], 12.0);
        }
    }

    // Prices live on the batches: the medicine's own price columns stay at their defaults.
    const int64_t id = asInt(Api::post("products", Json{{"productName", "Zinc"},
                                                        {"sales_price", 30},
                                                        {"expire_date", "2026-06-30T00:00:00"},
                                                        {"meta", {{"generic_name", "Zinc"}, {"shelf", "B2"}}}})["data"]["id"]);
    EXPECT_EQ(db->scalar("SELECT sales_price FROM products WHERE id=?", {id}), 0.0);
    // The meta object is kept as compact JSON text in one column.
    EXPECT_EQ(db->scalar("SELECT meta FROM products WHERE id=?", {id}), R"({"generic_name":"Zinc","shelf":"B2"})");
    // The time after the T is cut off and the day alone is stored.
    EXPECT_EQ(batches(id)[0]["expire_date"], "2026-06-30");

    expectRefused([] { Api::post("products", Json{{"productName", ""}}); }, "The medicine name is required.");
    // A category of business 2 exists but does not belong to the test's business, so choosing it
    // is answered as not found. The one with a null business, further down, is shared and may be
    // chosen.
    db->run("INSERT INTO categories (business_id, categoryName) VALUES (2, 'Theirs')");
    const int64_t theirs = db->lastInsertId();
    expectRefused([&] { Api::post("products", Json{{"productName", "X"}, {"category_id", theirs}}); },
                  "The chosen category was not found.");
    db->run("INSERT INTO categories (business_id, categoryName) VALUES (NULL, 'Shared')");
    EXPECT_NO_THROW(Api::post("products", Json{{"productName", "Y"}, {"category_id", db->lastInsertId()}}));
}

TEST_F(ProductsTest, a_product_code_is_once_per_business) {
    const QString taken = "The product code has already been taken.";
    const int64_t first = asInt(Api::post("products", Json{{"productName", "A"}, {"productCode", "X1"}})["data"]["id"]);
    expectRefused([] { Api::post("products", Json{{"productName", "B"}, {"productCode", "X1"}}); }, taken);
    // Codes are compared by exact case, so x1 passes beside X1. The other values all mean no code,
    // and repeating them shows that medicines without one do not clash with each other.
    for (const Json& code : {Json("x1"), Json(), Json(""), Json("null"), Json(), Json("")})
        EXPECT_NO_THROW(Api::post("products", Json{{"productName", "C"}, {"productCode", code}})) << code.dump();
    EXPECT_NO_THROW(Api::put(at("products", first), Json{{"productCode", "X1"}})); // its own code
    // x1 went to a medicine made in the loop above, so this change is refused, while sending the
    // medicine's own X1 again was fine.
    expectRefused([&] { Api::put(at("products", first), Json{{"productCode", "x1"}}); }, taken);

    // From here the requests run for the new business, where X1 is still free: a code has to be
    // unique inside one business and not in the whole table.
    test::ownerWithBusiness(*db, "Other Chemist");
    EXPECT_NO_THROW(Api::post("products", Json{{"productName", "A"}, {"productCode", "X1"}}));
}

// Follows one medicine through several changes and checks that its batches are updated in place.
// Sale and purchase lines point at batches by id, so deleting and rebuilding the batches on an
// edit would leave those lines pointing at nothing. The steps build on each other: later row
// counts and stock figures depend on the earlier changes.
TEST_F(ProductsTest, a_change_keeps_every_batch_and_writes_only_what_differs) {
    const int64_t id = asInt(Api::post("products", Json{{"productName", "Amoxil"},
                                                        {"batch_no", "A"},
                                                        {"productStock", 10},
                                                        {"sales_price", 100},
                                                        {"purchase_with_tax", 60},
                                                        {"alert_qty", 4}})["data"]["id"]);
    const int64_t a = asInt(batches(id)[0]["id"]);
    const int64_t b = batch(id, "B", 5, "2027-01-31", 90);
    db->run("INSERT INTO sale_details (sale_id, product_id, stock_id, quantities) VALUES (1, ?, ?, 1)", {id, a});
    db->run("INSERT INTO purchase_details (purchase_id, product_id, stock_id, quantities) VALUES (1, ?, ?, 5)", {id, b});
    const Json before = batches(id);
    // Set after the batches were made, so a batch that is written again can be told by its
    // updated_at, and the corrections below carry a known day.
    setNow("2026-03-11 10:00:00");

    // No batch fields: the stock is left as it is, and so is the reorder level.
    const Json answer = Api::put(at("products", id), Json{{"productName", "Amoxil 250mg"}});
    EXPECT_EQ(answer["message"], "Data updated successfully.");
    EXPECT_EQ(answer["data"]["productName"], "Amoxil 250mg");
    EXPECT_EQ(answer["data"]["alert_qty"], 4.0);
    // Whole rows are compared, so even a save that changed nothing but updated_at would be
    // noticed.
    EXPECT_EQ(batches(id), before);

    // A batch named by number keeps its id; only the sent field changes.
    Api::put(at("products", id), Json{{"batch_no", "B"}, {"sales_price", "120"}});
    // The request named B, so A must equal its earlier copy in each column, while B takes the new
    // price from the text "120" and keeps its stock of 5 and its expiry.
    Json rows = batches(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], before[0]);
    EXPECT_EQ(rows[1]["id"], b);
    EXPECT_EQ(rows[1]["sales_price"], 120.0);
    EXPECT_EQ(rows[1]["productStock"], 5.0);
    EXPECT_EQ(rows[1]["expire_date"], "2027-01-31");
    EXPECT_EQ(rows[1]["updated_at"], "2026-03-11 10:00:00");

    // A new number adds a batch; a changed quantity is recorded as a stock correction.
    Api::put(at("products", id), Json{{"batch_no", "C"}, {"productStock", 7}, {"sales_price", 130}});
    Api::put(at("products", id), Json{{"batch_no", "A"}, {"productStock", "8"}, {"sales_price", 100}});
    rows = batches(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["id"], a);
    EXPECT_EQ(rows[0]["productStock"], 8.0);
    EXPECT_EQ(rows[2]["batch_no"], "C");
    const Json moves = Json(db->query("SELECT batch_no, system_qty, counted_qty, difference, unit_cost, reason, "
                                      "adjusted_by, adjust_date FROM stock_adjustments ORDER BY id"));
    // Two movements, in the order of the requests. C did not exist, so it starts from 0, and its
    // cost is 0 as no purchase price was sent; 7 - 0 gives 7. A went from 10 to 8, which gives -2
    // at the cost of 60 it was created with. The earlier price change of B left no row here, since
    // no quantity changed.
    EXPECT_EQ(moves, (Json{{{"batch_no", "C"}, {"system_qty", 0.0}, {"counted_qty", 7.0}, {"difference", 7.0},
                            {"unit_cost", 0.0}, {"reason", "Medicine edit"}, {"adjusted_by", "Owner"},
                            {"adjust_date", "2026-03-11"}},
                           {{"batch_no", "A"}, {"system_qty", 10.0}, {"counted_qty", 8.0}, {"difference", -2.0},
                            {"unit_cost", 60.0}, {"reason", "Medicine edit"}, {"adjusted_by", "Owner"},
                            {"adjust_date", "2026-03-11"}}}));

    // The sale and purchase lines still point at batches that exist.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_details d JOIN stocks s ON s.id=d.stock_id WHERE s.batch_no='A'"), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM purchase_details d JOIN stocks s ON s.id=d.stock_id WHERE s.batch_no='B'"), 1);

    // A variant body changes its numbered batches the same way.
    Api::put(at("products", id), Json{{"product_type", "variant"}, {"batch_no", {"A", "D"}}, {"sales_price", {101}}});
    rows = batches(id);
    ASSERT_EQ(rows.size(), 4u);
    // The price list has one entry, which goes to A by position. A keeps its 8 in stock because no
    // quantity was sent, and D is added as the fourth batch.
    EXPECT_EQ(rows[0]["sales_price"], 101.0);
    EXPECT_EQ(rows[0]["productStock"], 8.0);
    EXPECT_EQ(rows[3]["batch_no"], "D");
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(ProductsTest, a_price_change_is_noted_in_the_activity_row) {
    const int64_t id = asInt(Api::post("products", Json{{"productName", "Amoxil"}, {"sales_price", 120.0}})["data"]["id"]);
    struct Case {
        Json body;
        const char* detail;
    };
    // The cases run one after another on the same medicine, so each starts from the price and name
    // the one before left. Prices are compared as numbers: "120" equals 120.0 and "150.00" equals
    // 150, and neither is noted. A variant body with its list of prices gives the name alone. The
    // name in the detail is the one after the change.
    const std::vector<Case> cases = {
        {{{"sales_price", "120"}}, "Amoxil"},
        {{{"sales_price", 150}}, "price 120.00 to 150.00, Amoxil"},
        {{{"sales_price", "150.00"}, {"productName", "Amoxil Forte"}}, "Amoxil Forte"},
        {{{"product_type", "variant"}, {"batch_no", {""}}, {"sales_price", {99}}}, "Amoxil Forte"},
        {{{"productName", "Amoxil"}}, "Amoxil"},
    };
    for (const Case& c : cases) {
        Api::put(at("products", id), c.body);
        EXPECT_EQ(lastAudit(), (Json{{"action", "Changed medicine"}, {"detail", c.detail}})) << c.body.dump();
    }
}

TEST_F(ProductsTest, images_are_added_and_removed_by_name) {
    const Json made = sendForm("products", {{"productName", "Panadol"}},
                               {{"images[0]", "front.png", "P1"}, {"images[1]", "back.JPG", "P2"}})["data"];
    ASSERT_EQ(made["images"].size(), 2u);
    const std::string front = made["images"][0], back = made["images"][1];
    // rfind with a start of 0 looks at the beginning of the text alone: the stored name has to
    // start with uploads/.
    EXPECT_EQ(front.rfind("uploads/", 0), 0u);
    // Removal goes by the stored name, so two images of one medicine must not share one.
    EXPECT_NE(front, back);

    const std::string path = "products/" + std::to_string(asInt(made["id"]));
    // A form with _method put reaches the change route of the medicine. Two images less the
    // removed front plus the new side give two again, with the kept one first and the new one
    // after it.
    const Json changed = sendForm(path, {{"_method", "put"}, {"removed_images[0]", front}},
                                  {{"images[0]", "side.png", "P3"}})["data"];
    ASSERT_EQ(changed["images"].size(), 2u);
    EXPECT_EQ(changed["images"][0], back);

    const Json emptied = sendForm(path, {{"_method", "put"},
                                         {"removed_images[0]", back},
                                         {"removed_images[1]", changed["images"][1].get<std::string>()}},
                                  {})["data"];
    // With the last image gone the answer is an empty list, whereas a medicine created without
    // images answers null.
    EXPECT_EQ(emptied["images"], Json::array());
}

TEST_F(ProductsTest, a_medicine_or_batch_on_record_is_not_deleted) {
    const int64_t sold = product("Sold");
    const int64_t soldBatch = batch(sold, "S1", 3);
    db->run("INSERT INTO sale_details (sale_id, product_id, stock_id) VALUES (1, ?, ?)", {sold, soldBatch});
    const int64_t bought = product("Bought");
    const int64_t boughtBatch = batch(bought, "B1", 3);
    db->run("INSERT INTO purchase_details (purchase_id, product_id, stock_id) VALUES (1, ?, ?)", {bought, boughtBatch});
    // A batch of a bought medicine with no purchase line of its own, so it may be deleted while
    // the medicine itself may not.
    const int64_t spare = batch(bought, "B2", 0);
    const int64_t plain = product("Plain");
    // Stock alone does not block a deletion: this medicine goes with 4 in stock, and its batch
    // goes with it.
    batch(plain, Json(), 4);

    const QString medicine = "This medicine has sales or purchases on record and cannot be deleted.";
    const QString batchOnRecord = "This batch has sales or purchases on record and cannot be deleted.";
    expectRefused([&] { Api::del(at("products", sold)); }, medicine);
    expectRefused([&] { Api::del(at("products", bought)); }, medicine);
    expectRefused([&] { Api::del(at("stocks", soldBatch)); }, batchOnRecord);
    expectRefused([&] { Api::del(at("stocks", boughtBatch)); }, batchOnRecord);
    expectRefused([] { Api::del("products/x"); }, "Not found.");
    expectRefused([] { Api::del("stocks"); }, "Not found.");

    EXPECT_EQ(Api::del(at("stocks", spare))["message"], "Data deleted successfully.");
    EXPECT_EQ(Api::del(at("products", plain))["message"], "Data deleted successfully.");
    // An id that is not there still answers success and still writes an audit row; with no name to
    // show, the detail gives the record number.
    EXPECT_EQ(Api::del("products/999")["message"], "Data deleted successfully.");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM stocks WHERE id=? OR product_id=?", {spare, plain}), 0);
    // Sold and Bought remain, the two whose deletion was refused.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM products"), 2);
    EXPECT_EQ(lastAudit(), (Json{{"action", "Deleted medicine"}, {"detail", "record 999"}}));
}

// Medicines of another business, shared ones and the business's own are tried in turn. A foreign
// medicine is answered as not found when it is read, changed or topped up, as if it did not exist,
// while a shared one can be read but each change tried here is refused with kShared.
TEST_F(ProductsTest, a_business_reads_shared_medicines_and_changes_only_its_own) {
    const int64_t theirs = product("Theirs", 2);
    const int64_t theirBatch = batch(theirs, "T", 9, Json(), 0, 2);
    const int64_t shared = sharedProduct("Shared Paracetamol");
    const int64_t mine = product("Mine");

    expectRefused([&] { Api::get(at("products", theirs)); }, "Record not found.");
    expectRefused([&] { Api::put(at("products", theirs), Json{{"productName", "Taken"}}); }, "Record not found.");
    expectRefused([&] { Api::post(at("stock-update", theirs), Json{{"qty", 5}}); }, "Record not found.");
    // These two deletions raise no refusal but must do nothing, so the count below is what proves
    // that the foreign batch is still there.
    Api::del(at("products", theirs));
    Api::del(at("stocks", theirBatch));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM stocks WHERE product_id=?", {theirs}), 1);

    EXPECT_EQ(Api::get(at("products", shared))["data"]["productName"], "Shared Paracetamol");
    expectRefused([&] { Api::put(at("products", shared), Json{{"productName", "Mine now"}}); }, kShared);
    expectRefused([&] { Api::del(at("products", shared)); }, kShared);
    expectRefused([&] { Api::post(at("stock-update", shared), Json{{"qty", 5}}); }, kShared);

    const Json names = Api::get("products")["data"]["data"];
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]["productName"], "Mine");
    EXPECT_EQ(names[1]["productName"], "Shared Paracetamol");

    // The body does not choose the business, nor the medicine's own price columns.
    Api::put(at("products", mine), Json{{"business_id", 2}, {"purchase_with_tax", 50}, {"images", "uploads/x"}});
    // Read from the table and not from an answer, so that it shows what was stored: the own
    // business, a price still at 0 and an empty image list in place of the sent path.
    const Json row = *db->queryOne("SELECT business_id, purchase_with_tax, images FROM products WHERE id=?", {mine});
    EXPECT_EQ(row, (Json{{"business_id", business}, {"purchase_with_tax", 0.0}, {"images", "[]"}}));
}

TEST_F(ProductsTest, the_medicine_list_filters_and_adds_stock_expiry_and_prices) {
    setNow("2026-06-01 09:00:00");
    const int64_t zinc = product("zinc tablets", Json(), "Z20");
    batch(zinc, "Z1", 5, "2026-06-30", 10);
    const int64_t soonest = batch(zinc, "Z2", 3, "2026-06-15", 11);
    batch(zinc, "Z3", 0, "2026-06-02", 12); // newest, without stock
    batch(zinc, "Z4", 2, "", 13);           // empty expiry: no expiry
    const int64_t amoxil = product("Amoxil");
    batch(amoxil, "A1", 0, "2026-06-10", 50); // in the period but out of stock
    batch(amoxil, "A2", 5, "2027-01-01", 50);
    const int64_t brufen = product("Brufen");
    batch(brufen, "B1", 2, "2026-05-01", 20); // expired
    db->run("INSERT INTO products (productName, business_id, meta) VALUES ('Calpol', ?, ?)",
            {business, R"({"generic_name":"Paracetamol"})"});
    product("Aaa other", 2);

    const Json page = Api::get("products")["data"];
    EXPECT_EQ(page["total"], 4);
    const Json first = page["data"][0];
    // The order of the keys is compared as well as their names, so Json has to hold them in the
    // order they were put in.
    std::vector<std::string> keys;
    for (const auto& [k, v] : first.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "business_id", "productName", "productCode", "product_type",
                                              "stocks_sum_product_stock", "expiring_item", "purchase_with_tax",
                                              "sales_price"}));
    const Json z = page["data"][3];
    EXPECT_EQ(z["productName"], "zinc tablets");
    // 5 + 3 + 0 + 2 over the four batches.
    EXPECT_EQ(z["stocks_sum_product_stock"], 10);
    // Z3 has the earliest day, 2026-06-02, but no stock, and the empty date of Z4 counts as none.
    // Of the two left, Z2 on 2026-06-15 comes before Z1 on 2026-06-30.
    EXPECT_EQ(z["expiring_item"], (Json{{"id", soonest}, {"product_id", zinc}, {"expire_date", "2026-06-15"}}));
    // 13 is the price of Z4, the batch added last.
    EXPECT_EQ(z["sales_price"], 13.0);
    const Json calpol = page["data"][2];
    // A medicine without batches keeps its place in the list, with null for expiry and price and 0
    // as its stock.
    EXPECT_TRUE(calpol["expiring_item"].is_null());
    EXPECT_TRUE(calpol["sales_price"].is_null());
    EXPECT_EQ(calpol["stocks_sum_product_stock"], 0);

    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    // expire_date asks for stock that expires from now up to and including the given day: Brufen
    // is left out as already expired and Amoxil's batch A1 as out of stock, while A2 counts on its
    // last day, 2027-01-01. The text null and expired=false mean no filter. A search looks in the
    // name, the code and the generic name inside meta, and "paracetamol" finds "Paracetamol".
    const std::vector<Case> cases = {
        {"search=Z20", {"zinc tablets"}},
        {"search=paracetamol", {"Calpol"}},
        {"search=moxi", {"Amoxil"}},
        {"expire_date=2026-06-30", {"zinc tablets"}},
        {"expire_date=2027-01-01", {"Amoxil", "zinc tablets"}},
        {"expire_date=null", {"Amoxil", "Brufen", "Calpol", "zinc tablets"}},
        {"expired=true", {"Brufen"}},
        {"expired=false", {"Amoxil", "Brufen", "Calpol", "zinc tablets"}},
        {"search=bru&expired=true", {"Brufen"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        const Json answer = Api::get(QStringLiteral("products?") + c.query);
        for (const Json& r : answer["data"]["data"]) got.push_back(r["productName"]);
        EXPECT_EQ(got, c.names) << c.query;
    }
    // The 4 medicines listed so far and 9 more make 13; a page holds 10, so the second has 3.
    for (int i = 0; i < 9; ++i) product("Extra " + std::to_string(i));
    const Json second = Api::get("products?page=2")["data"];
    EXPECT_EQ(second["data"].size(), 3u);
    EXPECT_EQ(second["current_page"], 2);
}

TEST_F(ProductsTest, one_medicine_comes_with_its_lookups_and_every_batch) {
    db->run("INSERT INTO units (business_id, unitName) VALUES (?, 'Strip')", {business});
    const int64_t unit = db->lastInsertId();
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (?, 'VAT 16%', 16)", {business});
    const int64_t tax = db->lastInsertId();
    db->run("INSERT INTO manufacturers (business_id, name) VALUES (NULL, 'Dawa Ltd')");
    const int64_t maker = db->lastInsertId();
    // Category 999 does not exist, so the link to a missing row has to come back as null. The
    // manufacturer has no business and is found all the same, as a shared entry.
    db->run("INSERT INTO products (productName, business_id, unit_id, tax_id, manufacturer_id, category_id, meta) "
            "VALUES ('Panadol', ?, ?, ?, ?, 999, '{\"shelf\":\"A1\"}')",
            {business, unit, tax, maker});
    const int64_t id = db->lastInsertId();
    // The batches are made in another order than the one expected below, so a listing by id would
    // fail.
    const int64_t none = batch(id, "N", 1);
    const int64_t late = batch(id, "L", 2.5, "2027-01-01");
    const int64_t early = batch(id, "E", -1, "2026-05-01");
    const int64_t blank = batch(id, "B", 0, "");

    const Json p = Api::get(at("products", id))["data"];
    EXPECT_EQ(p["unit"], (Json{{"id", unit}, {"unitName", "Strip"}}));
    EXPECT_EQ(p["tax"], (Json{{"id", tax}, {"rate", 16.0}}));
    // The answer spells this key manufacterer, and whoever reads the answer has to use the same
    // spelling.
    EXPECT_EQ(p["manufacterer"], (Json{{"id", maker}, {"name", "Dawa Ltd"}}));
    for (const char* k : {"category", "medicine_type", "box_size"}) EXPECT_TRUE(p[k].is_null()) << k;
    EXPECT_EQ(p["meta"], (Json{{"shelf", "A1"}}));
    std::vector<int64_t> order;
    for (const Json& s : p["all_stocks"]) order.push_back(asInt(s["id"]));
    // Dated batches come first, earliest day first. A null and an empty expiry both count as no
    // date and go to the end, here in the order of their ids.
    EXPECT_EQ(order, (std::vector<int64_t>{early, late, none, blank}));
    EXPECT_EQ(p["all_stocks"][1]["productStock"], 2.5);
    EXPECT_EQ(p["all_stocks"][2]["productStock"], 1); // whole quantities as integers
    // 2.5 + 1 gives 3.5. The -1 of batch E is not subtracted; a plain sum would come to 2.5.
    EXPECT_EQ(p["stocks_sum_product_stock"], 3.5);
    expectRefused([] { Api::get("products/404"); }, "Record not found.");
}

TEST_F(ProductsTest, the_product_form_settings_default_to_the_seeds_and_are_saved_whole) {
    // Without a row the route answers the object the seed gives a new business.
    OfflineSeed::seedNewBusiness(*db, business);
    const Json seeded = Api::get("product-settings")["data"]["modules"];
    // With the row gone the route has to supply its default itself, and that must equal what the
    // seed had stored.
    db->run("DELETE FROM product_settings");
    const Json answer = Api::get("product-settings")["data"];
    EXPECT_EQ(answer["business_id"], business);
    EXPECT_EQ(answer["modules"], seeded);
    ASSERT_EQ(answer["modules"].size(), 40u);
    EXPECT_EQ(answer["modules"]["show_product_price"], "1");
    EXPECT_TRUE(answer["modules"]["default_mfg_date"].is_null());

    EXPECT_EQ(Api::post("product-settings", Json{{"show_product_price", "0"}})["message"], "Data saved successfully.");
    Api::post("product-settings", Json{{"show_batch_no", "1"}, {"extra", {1, 2}}});
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM product_settings WHERE business_id=?", {business}), 1);
    // The second save replaces the first completely: show_product_price is gone and is not filled
    // in from the defaults. Unknown keys such as extra are kept as sent.
    EXPECT_EQ(Api::get("product-settings")["data"]["modules"], (Json{{"show_batch_no", "1"}, {"extra", {1, 2}}}));
}

// The head of the answer counts and values the whole business, while the rows under it are a page
// that a search can narrow. The two differ in what they include: the shared medicine is listed as
// a row but does not count among the 3 products.
TEST_F(ProductsTest, the_stock_list_pages_batches_and_counts_the_whole_business) {
    const int64_t none = product("Empty shelf"); // stock 0, reorder level 0: never low
    const int64_t low = product("Low");
    db->run("UPDATE products SET alert_qty=5 WHERE id=?", {low});
    batch(low, "L1", 4.5, Json(), 10);
    const int64_t fine = product("Fine");
    db->run("UPDATE products SET alert_qty=5 WHERE id=?", {fine});
    batch(fine, "F1", 2, Json(), 10);
    const int64_t newest = batch(fine, "F2", 3, "2027-02-01", 30);
    batch(fine, "F3", 0, Json(), 40);
    product("Theirs", 2);
    sharedProduct("Shared");

    const Json answer = Api::get("stocks");
    std::vector<std::string> keys;
    for (const auto& [k, v] : answer.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"message", "total_products", "low_stock_count", "total_stock_value",
                                              "stocks"}));
    EXPECT_EQ(answer["total_products"], 3);
    // Low means below the reorder level: 4.5 under a level of 5 counts, while Fine has 2 + 3 = 5
    // at a level of 5 and Empty shelf 0 at 0, and neither does.
    EXPECT_EQ(answer["low_stock_count"], 1);
    // Stock is valued at purchase price, which the batch helper sets to half the sale price: 22.5
    // + 10 + 45 = 77.5. F3 has no stock and adds nothing.
    EXPECT_DOUBLE_EQ(answer["total_stock_value"].get<double>(), 4.5 * 5 + 2 * 5 + 3 * 15);
    const Json rows = answer["stocks"]["data"];
    // Empty shelf, Fine, Low and the shared medicine, sorted by name; the one of business 2 is
    // left out.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["productName"], "Empty shelf");
    EXPECT_EQ(rows[0]["stocks"], Json::array());
    // With no batches the price is 0 here, where the medicine list answers null.
    EXPECT_EQ(rows[0]["sales_price"], 0);
    const Json f = rows[1];
    EXPECT_EQ(f["stocks_sum_product_stock"], 5);
    // F3 was added last but is empty, so it is missing from the list and its price of 40 is passed
    // over. F2 comes first and gives both prices of the medicine.
    ASSERT_EQ(f["stocks"].size(), 2u);
    EXPECT_EQ(f["stocks"][0]["id"], newest);
    EXPECT_EQ(f["sales_price"], 30.0);
    EXPECT_EQ(f["purchase_with_tax"], 15.0);

    std::vector<std::string> found;
    const Json searched = Api::get("stocks?search=F2");
    for (const Json& r : searched["stocks"]["data"]) found.push_back(r["productName"]);
    // F2 is a batch number, so the search reaches a medicine through its batches.
    EXPECT_EQ(found, std::vector<std::string>{"Fine"});
    EXPECT_EQ(Api::get("stocks?search=F2")["total_products"], 3); // totals over the business, not the search
    (void)none;
}

TEST_F(ProductsTest, the_batch_list_hides_held_empty_and_expired_batches_when_asked) {
    setNow("2026-06-01 09:00:00");
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (?, 'VAT 16%', 16)", {business});
    const int64_t tax = db->lastInsertId();
    const int64_t p = product("Panadol", Json(), "P1");
    db->run("UPDATE products SET tax_id=?, tax_type='inclusive' WHERE id=?", {tax, p});
    // This batch has a null number, while the hold below is written with an empty text; the two
    // have to match for the batch to count as held.
    const int64_t held = batch(p, Json(), 5, "2027-01-01");
    const int64_t today = batch(p, "T", 5, "2026-06-01");
    const int64_t past = batch(p, "P", 5, "2026-05-31");
    const int64_t open = batch(p, "O", 5);
    const int64_t empty = batch(p, "E", 0, "2027-01-01");
    const int64_t q = product("Amoxil");
    const int64_t other = batch(q, "X", 1, "2026-12-01");
    db->run("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (?, ?, '')", {business, p});
    batch(product("Theirs", 2), "Y", 1, Json(), 0, 2);

    struct Case {
        const char* query;
        std::vector<int64_t> ids;
    };
    // Rows are sorted by medicine name, then by expiry with undated batches last; held and empty
    // share 2027-01-01 and fall back to the order of their ids. check_stock drops the empty batch
    // and also the held one. check_expire drops the batch of the day before and keeps the one that
    // expires today.
    const std::vector<Case> cases = {
        {"", {other, past, today, held, empty, open}},
        {"check_stock=true", {other, past, today, open}},
        {"check_expire=true", {other, today, held, empty, open}},
        {"check_stock=true&check_expire=true", {other, today, open}},
        {"search=P1", {past, today, held, empty, open}},
        {"search=X", {other}},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> got;
        const Json answer = Api::get(QStringLiteral("stocks-with-product?") + c.query);
        for (const Json& r : answer["data"]["data"]) got.push_back(asInt(r["id"]));
        EXPECT_EQ(got, c.ids) << c.query;
    }
    // T is the number of one batch, so the first row found is the one to look at in detail.
    const Json row = Api::get("stocks-with-product?search=T")["data"]["data"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : row.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "product_id", "batch_no", "productStock", "purchase_without_tax",
                                              "purchase_with_tax", "profit_percent", "sales_price", "wholesale_price",
                                              "dealer_price", "mfg_date", "expire_date", "product"}));
    // The batch carries a short form of its medicine with the tax inside it. Here the tax includes
    // its name, which the answer for a single medicine leaves out.
    EXPECT_EQ(row["product"], (Json{{"id", p},
                                    {"productName", "Panadol"},
                                    {"tax_id", tax},
                                    {"tax_type", "inclusive"},
                                    {"productCode", "P1"},
                                    {"product_type", "single"},
                                    {"tax", {{"id", tax}, {"rate", 16.0}, {"name", "VAT 16%"}}}}));
}

TEST_F(ProductsTest, a_top_up_adds_to_a_batch_and_is_recorded) {
    const int64_t id = product("Panadol");
    const int64_t a = batch(id, "A", 10, Json(), 20);
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (?, 'VAT 16%', 16)", {business});
    const int64_t tax = db->lastInsertId();
    setNow("2026-03-12 08:00:00");

    // qty wins over productStock when both are sent: 10 + 5 gives 15 and the 99 is ignored. The
    // other fields go to two places, the tax to the medicine and the sale price to the batch.
    const Json answer = Api::post(at("stock-update", id), Json{{"batch_no", "A"}, {"qty", 5}, {"productStock", 99},
                                                               {"tax_id", tax}, {"tax_type", "inclusive"},
                                                               {"sales_price", 25}});
    EXPECT_EQ(answer["message"], "Stock updated successfully.");
    EXPECT_EQ(answer["data"]["tax_type"], "inclusive");
    EXPECT_EQ(answer["data"]["updated_at"], "2026-03-12 08:00:00");
    Json rows = batches(id);
    EXPECT_EQ(rows[0]["id"], a);
    EXPECT_EQ(rows[0]["productStock"], 15.0);
    EXPECT_EQ(rows[0]["sales_price"], 25.0);

    // Without qty the productStock text is read as the amount to add, and an unknown batch number
    // makes a new batch holding it.
    Api::post(at("stock-update", id), Json{{"batch_no", "B"}, {"productStock", "5"}, {"expire_date", "2027-03-01"}});
    rows = batches(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["batch_no"], "B");
    EXPECT_EQ(rows[1]["productStock"], 5.0);
    EXPECT_EQ(rows[1]["expire_date"], "2027-03-01");
    // difference holds what was added, so the old batch going from 10 to 15 and the new one going
    // from 0 to 5 both record 5.
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(difference || ' ' || reason, '; ') FROM stock_adjustments"),
              "5.0 Stock top-up; 5.0 Stock top-up");
    EXPECT_EQ(lastAudit(), (Json{{"action", "Added stock"}, {"detail", "Panadol"}}));

    expectRefused([] { Api::post("stock-update/999", Json{{"qty", 1}}); }, "Record not found.");
    // The route takes a post; a get on the same path is answered as a feature that is missing
    // offline.
    expectRefused([] { Api::get("stock-update/1"); }, "This feature is not available offline.");
}

} // namespace
} // namespace tillora
