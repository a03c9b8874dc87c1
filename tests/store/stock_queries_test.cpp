// The stock reads every subsystem shares: which batches count as sellable
// and on hand, the low-stock list and its count, expiring batches, and the
// till's search.
#include "store/sales_fixture.h"
#include "store/stock_queries.h"

namespace tillora {
namespace {

class StockQueriesTest : public test::ShopTest {
protected:
    // Number and expiry are Json so that a test can pass null for a batch without one. The batch
    // goes under business 1 whatever business the medicine belongs to, so in TillSearchIndexTest a
    // medicine of business 2 can have batches of business 1.
    int64_t batch(int64_t product, const Json& number, double stock, const Json& expiry) {
        return insert("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) "
                      "VALUES (1, ?, ?, ?, ?)",
                      {product, number, stock, expiry});
    }
};

TEST_F(StockQueriesTest, sellable_leaves_out_expired_held_and_empty_batches_on_hand_only_empty_ones) {
    // The fixture's paracetamol: A1 5 (2027-01-31), B2 20 (2028-06-30).
    const int64_t zinc = insert("INSERT INTO products (business_id, productName, alert_qty) VALUES (1, 'Zinc', 10)");
    batch(zinc, "OLD", 7, "2026-03-09");          // expired yesterday
    batch(zinc, "TODAY", 3, "2026-03-10");        // expires today: still sellable
    batch(zinc, "HELD", 4, "2027-01-01");         // on hold
    batch(zinc, "NONE", 2, Json());                // no expiry
    batch(zinc, "NEG", -5, "2027-01-01");         // below zero adds nothing
    insert("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (1, ?, 'HELD')", {zinc});
    // TODAY 3 + NONE 2 = 5: a batch is sellable through its expiry day, and one without an expiry
    // does not lapse. OLD, HELD and NEG are left out.
    EXPECT_EQ(sellableStock(*db, zinc, "2026-03-10"), 5);
    // 7 + 3 + 4 + 2 = 16: expired and held batches are still on hand, and NEG is skipped rather
    // than subtracted, which would give 11.
    EXPECT_EQ(stockOnHand(*db, zinc), 16);
    EXPECT_EQ(sellableStock(*db, paracetamol, "2026-03-10"), 25);

    EXPECT_EQ(expiredBatchCount(*db, 1, "2026-03-10"), 1);
    // Both ends count: TODAY lies on the first day and HELD on the last. NEG shares that last day
    // but has no stock, and OLD lies before the range.
    EXPECT_EQ(expiringBatchCount(*db, 1, "2026-03-10", "2027-01-01"), 2) << "today's and the held one";
    // No first day is given here, so OLD comes in; OLD, TODAY and HELD fill the three places in
    // order of expiry.
    const auto soon = expiringBatches(*db, 1, "2027-01-31", 3);
    ASSERT_EQ(soon.size(), 3u);
    EXPECT_EQ(soon[0]["batch_no"], "OLD") << "soonest first, expired included";

    // Zinc (16 on hand) is above 10; lower the stock and it is low.
    EXPECT_EQ(lowStockCount(*db, 1), 0);
    // Sets OLD, TODAY, HELD and NONE to 1 each and leaves NEG at -5, so 4 are on hand, under the
    // alert quantity of 10.
    db->run("UPDATE stocks SET productStock = 1 WHERE product_id = ? AND productStock > 0", {zinc});
    const LowStock low = lowStock(*db, 1, 8);
    EXPECT_EQ(low.total, 1);
    ASSERT_EQ(low.rows.size(), 1u);
    EXPECT_EQ(low.rows[0]["productName"], "Zinc");
    EXPECT_EQ(low.rows[0]["stock"], 4.0);
    EXPECT_FALSE(low.rows[0].contains("n"));
}

TEST_F(StockQueriesTest, till_search_lists_what_is_in_stock_or_what_matches) {
    const auto names = [](const std::vector<Json>& rows) {
        std::vector<std::string> out;
        for (const Json& r : rows) out.push_back(asText(r["productName"]));
        return out;
    };
    // Blanks alone count as no text, which lists the medicines in stock by name.
    EXPECT_EQ(names(tillSearch(*db, 1, "  ", "2026-03-10")),
              (std::vector<std::string>{"Amoxicillin 250mg", "Paracetamol 500mg"}));
    EXPECT_EQ(names(tillSearch(*db, 1, "para", "2026-03-10")), std::vector<std::string>{"Paracetamol 500mg"});
    const auto rows = tillSearch(*db, 1, "amox", "2026-03-10");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["stock"], 10.0);
    EXPECT_TRUE(tillSearch(*db, 2, "para", "2026-03-10").empty()) << "another business's catalogue";
}

// A catalogue that puts the search index to the test: names in every case,
// accents, "%" and "_" in names, digits, details that are no JSON, generic
// names, codes, medicines out of stock, held, expired and of another business.
class TillSearchIndexTest : public StockQueriesTest {
protected:
    void SetUp() override {
        // The base comes first, since the inserts below need its database.
        StockQueriesTest::SetUp();
        const char* stems[] = {"Paracetamol", "PARACETAMOL", "panadol", "Amoxicillin", "Crème Aqueous",
                               "CRÈME soin",  "crème",       "50% Glucose", "Eye_drops", "Ibuprofen",
                               "Metronidazole", "Zinc", "Apap", "Vitamin C", "Écran", "a", "Pa"};
        // One text takes the raw string delimiter j because it contains a closing bracket followed
        // by a quote, which would end a plain raw string. Broken JSON, an empty text and an array
        // stand among the objects, so reading the generic name has to cope with each.
        const char* metas[] = {R"({"generic_name":"Paracetamol","schedule":"OTC"})", "not json {",
                               R"j({"generic_name":"Amoxicillin (trihydrate)"})j", R"({"schedule":"POM"})", "", "[1]",
                               R"({"generic_name":"Crème base"})", R"({"generic_name":"Metronidazole"})"};
        // The steps 17, 5, 7, 11, 13, 8, 3, 4 and 10 differ, so the cases mix. For i = 1 the row
        // is PARACETAMOL 25mg, code 61611001, business 1, details that are no JSON, and batch B1
        // of 5, already expired. For i = 85, 170 and 255 the name is plain Paracetamol in business
        // 1, so equal names occur and their order by id is put to the test.
        for (int i = 0; i < 340; ++i) {
            const std::string name = std::string(stems[i % 17]) + (i % 5 == 0 ? "" : " " + std::to_string(i * 25) + "mg");
            const Json code = i % 7 == 0 ? Json() : Json(i % 11 == 0 ? "pa" + std::to_string(i) : "6161" + std::to_string(1000 + i));
            const int64_t id = insert("INSERT INTO products (business_id, productName, productCode, meta) VALUES (?, ?, ?, ?)",
                                      {i % 13 == 0 ? 2 : 1, name, code, Json(metas[i % 8])});
            if (i % 3 == 0) continue; // never stocked
            // Multiples of 4 get an empty batch, and numbers ending in 1 an expired one.
            batch(id, "B" + std::to_string(i), i % 4 == 0 ? 0 : 5, i % 10 == 1 ? Json("2026-01-01") : Json("2027-06-30"));
            // Remainder 4 picks the stem Crème Aqueous, so the holds fall on that name; i = 38 is
            // one with 5 in stock and a valid date.
            if (i % 17 == 4) insert("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (1, ?, ?)",
                                    {id, "B" + std::to_string(i)});
        }
        // Late in name order, but its code is exactly pa, to show that an exact code goes ahead of
        // names that merely contain the text.
        insert("INSERT INTO products (business_id, productName, productCode) VALUES (1, 'Zz exact', 'pa')");
        // The stored name has one backslash and a pair of quotes. A quote is syntax in an FTS5
        // query, so a typed one has to be passed on as text.
        insert("INSERT INTO products (business_id, productName, productCode) VALUES (1, 'Back\\slash \"quoted\"', 'x')");
    }
    std::vector<int64_t> ids(const std::vector<Json>& rows) {
        std::vector<int64_t> out;
        for (const Json& r : rows) out.push_back(asInt(r["id"]));
        return out;
    }
};

TEST_F(TillSearchIndexTest, the_index_finds_the_same_medicines_as_the_plain_search) {
    // A trigram index cannot answer a text of fewer than three characters, so texts of one and two
    // stand beside longer ones. Accents in both cases test the folding: FTS5 folds É to é, while
    // SQLite's LIKE folds only ASCII letters. Blanks, quotes, the backslash, % and _ could each be
    // read as more than plain text.
    const char* queries[] = {"",   "a",   "A",    "p",     "pa",   "PA",  "Pa",   "é",    "É",   "è",
                             "cr", "crè", "CRÈ",  "crème", "%",    "_",   "%_",   "50%",  "e_d", "5",
                             "50", "250", "6161", "61611", "amo",  "AMOX", "me",  "na",   "generic", "schedule",
                             "zz", "zzz", "\\",   "\"",    "\"q",  "sla", "trihydrate", "para 500", " c ", "Vitamin C",
                             "écr", "o'"};
    for (const char* q : queries) {
        const auto plain = tillSearchPlain(*db, 1, q, "2026-03-10");
        const auto indexed = tillSearch(*db, 1, q, "2026-03-10");
        // Ids first, for a short message when the choice or the order differs; then the whole
        // rows, so that each field must agree too.
        EXPECT_EQ(ids(indexed), ids(plain)) << "query \"" << q << "\"";
        EXPECT_EQ(indexed, plain) << "query \"" << q << "\"";
    }
}

// The pickers walk the medicines in name order and stop at the 40th; they
// give the rows of the plain join of every medicine with its batches (the
// order of equal names by id, a medicine's batches in the order they were
// made).
TEST_F(TillSearchIndexTest, the_pickers_give_the_first_forty_rows_of_the_plain_join) {
    // Covers ids 1, 10, 19 and so on to 334. An odd i gives a number such as PA9, so the text PA
    // can find a row by its batch number; an even i gives none.
    for (int i = 0; i < 340; i += 9) // second batches, some numbered like names
        batch(i + 1, i % 2 ? Json("PA" + std::to_string(i)) : Json(), 2, Json("2027-01-31"));
    // The batch's business is tested in the join and not in WHERE, which would drop the medicines
    // without a batch; they stay, with quantity 0. The details are searched as raw text, so the
    // word generic matches by its key here, unlike at the till.
    const std::string byMedicine =
        "SELECT p.id, p.productName, p.meta, COALESCE(SUM(s.productStock), 0) AS qty, "
        "COALESCE(MAX(s.purchase_with_tax), 0) AS cost, COALESCE(MAX(s.sales_price), 0) AS price "
        "FROM products p LEFT JOIN stocks s ON s.product_id = p.id AND s.business_id = p.business_id "
        "WHERE p.business_id = ? AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?) "
        "GROUP BY p.id ORDER BY p.productName COLLATE NOCASE, p.id LIMIT 40";
    // This is an inner join, so a medicine without batches gives no row. Both businesses are
    // tested because some medicines of business 2 have batches of business 1 in this data.
    const std::string byBatch =
        "SELECT s.id AS stock_id, p.id AS id, s.batch_no, s.expire_date, s.productStock AS qty, "
        "s.purchase_with_tax AS cost, s.sales_price AS price, p.productName "
        "FROM stocks s JOIN products p ON p.id = s.product_id WHERE s.business_id = ? AND p.business_id = ? "
        "AND (p.productName LIKE ? OR p.productCode LIKE ? OR s.batch_no LIKE ? OR p.meta LIKE ?) "
        "ORDER BY p.productName COLLATE NOCASE, p.id, s.id LIMIT 40";
    // The code has to equal the text here, not contain it, so the values are bound as pattern,
    // text, pattern. The limit is 15 and not 40.
    const std::string names =
        "SELECT id, productName, productCode, meta FROM products WHERE business_id = ? AND "
        "(productName LIKE ? OR productCode = ? OR meta LIKE ?) ORDER BY productName COLLATE NOCASE, id LIMIT 15";
    // Beyond the first few hundred names: medicines a text finds only past
    // the pickers' first step, some by their details alone.
    for (int i = 0; i < 450; ++i) {
        // Only i = 7, 57 and so on to 407 have details: nine medicines, the 9 expected below for
        // "keep cold". One in three gets a batch, so in the rows per batch that text finds just
        // 57, 207 and 357.
        const int64_t id = insert("INSERT INTO products (business_id, productName, productCode, meta) VALUES (1, ?, ?, ?)",
                                  {"Zyrtec " + std::to_string(i), "ZY" + std::to_string(i),
                                   i % 50 == 7 ? Json(R"({"medicine_details":"Cetirizine syrup, keep cold"})") : Json()});
        if (i % 3 == 0) batch(id, "ZB" + std::to_string(i), 1, Json("2027-01-31"));
    }
    for (const std::string text :
         {"", "a", "PA", "B1", "b33", "crème", "CRÈ", "écr", "amox", "generic", "POM", "trihydrate", "%", "e_d", "50%",
          "zzqx", "zyr", "ZYRTEC 4", "keep cold", "zb3", "ZY12", "6161", "sla", "\"q", "mg", "Vitamin C"}) {
        // Typed % and _ are not escaped, so they act as wildcards in the plain joins and the
        // pickers must treat them alike: % becomes %%%, which matches any name.
        const std::string like = "%" + text + "%";
        // False asks for one row per medicine, true for one per batch. Rows are compared whole and
        // in order.
        EXPECT_EQ(pickerMedicines(*db, 1, text, false), db->query(byMedicine, {1, like, like, like})) << text;
        EXPECT_EQ(pickerMedicines(*db, 1, text, true), db->query(byBatch, {1, 1, like, like, like, like})) << text;
        EXPECT_EQ(pickerMedicineNames(*db, 1, text), db->query(names, {1, like, text, like})) << text;
    }
    EXPECT_EQ(pickerMedicines(*db, 1, "", false).size(), 40u);
    EXPECT_EQ(pickerMedicines(*db, 1, "keep cold", false).size(), 9u) << "found by the details text alone";
    EXPECT_TRUE(pickerMedicines(*db, 2, "zz exact", false).empty()) << "another business's catalogue";
    EXPECT_TRUE(pickerMedicines(*db, 2, "zyrtec", true).empty()) << "another business's catalogue";
}

TEST_F(TillSearchIndexTest, typed_text_is_literal_and_key_names_of_the_details_never_match) {
    for (const char* q : {"%", "_"}) {
        // The plain search is asked directly, as it is the measure for the indexed one in the test
        // of equal results. The ASSERT keeps the loop below from passing on an empty list.
        const auto rows = tillSearchPlain(*db, 1, q, "2026-03-10");
        ASSERT_FALSE(rows.empty()) << q;
        for (const Json& r : rows)
            EXPECT_NE(asText(r["productName"]).find(q), std::string::npos) << q << ": " << asText(r["productName"]);
    }
    // In the rows of SetUp these two words occur only in the keys generic_name and schedule, so a
    // hit would mean that the raw JSON was searched.
    EXPECT_TRUE(tillSearch(*db, 1, "generic", "2026-03-10").empty());
    EXPECT_TRUE(tillSearch(*db, 1, "schedule", "2026-03-10").empty());
    EXPECT_FALSE(tillSearch(*db, 1, "trihydrate", "2026-03-10").empty()) << "the generic name's value matches";
    EXPECT_EQ(asText(tillSearch(*db, 1, "pa", "2026-03-10").front()["productName"]), "Zz exact")
        << "the exact code comes first";
}

TEST_F(TillSearchIndexTest, the_index_follows_new_renamed_and_removed_medicines) {
    // This medicine has no batch: typed text finds it all the same, while a blank search lists
    // what is in stock.
    const int64_t id = insert("INSERT INTO products (business_id, productName) VALUES (1, 'Quinine 300mg')");
    EXPECT_EQ(ids(tillSearch(*db, 1, "quinine", "2026-03-10")), std::vector<int64_t>{id});
    // Name and details change in one statement; the old name must leave the index as the new
    // generic name enters it.
    db->run("UPDATE products SET productName = 'Artemether', meta = ? WHERE id = ?",
            {R"({"generic_name":"Lumefantrine"})", id});
    EXPECT_TRUE(tillSearch(*db, 1, "quinine", "2026-03-10").empty());
    EXPECT_EQ(ids(tillSearch(*db, 1, "lumefan", "2026-03-10")), std::vector<int64_t>{id});
    db->run("DELETE FROM products WHERE id = ?", {id});
    EXPECT_TRUE(tillSearch(*db, 1, "artemether", "2026-03-10").empty());
    EXPECT_EQ(db->text("PRAGMA integrity_check"), "ok");
}

TEST_F(TillSearchIndexTest, without_the_trigram_table_the_search_scans) {
    // As on an SQLite built without FTS5, where the table cannot be made.
    db->exec("DROP TRIGGER product_search_insert; DROP TRIGGER product_search_update; "
             "DROP TRIGGER product_search_delete; DROP TABLE product_search");
    // zzz finds nothing and pa is under three characters, so an empty result and a short text are
    // covered as well.
    for (const char* q : {"amox", "crè", "zzz", "pa"})
        EXPECT_EQ(tillSearch(*db, 1, q, "2026-03-10"), tillSearchPlain(*db, 1, q, "2026-03-10")) << q;
}

TEST_F(TillSearchIndexTest, an_older_file_gets_its_index_filled_at_the_next_open) {
    // The triggers belong to products and stay when product_search is dropped, so
    // ensureSearchIndex has to cope with triggers that are already there.
    db->exec("DROP TABLE product_search");
    ensureSearchIndex(*db);
    // The index holds one row per medicine, whatever its business.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM product_search"), db->count("SELECT COUNT(*) FROM products"));
    EXPECT_EQ(ids(tillSearch(*db, 1, "amox", "2026-03-10")), ids(tillSearchPlain(*db, 1, "amox", "2026-03-10")));
}

// A file made before the trigram table held the details text gets the table
// made again (with its triggers) at its next open, and the pickers find a
// medicine by its details from then on.
TEST_F(TillSearchIndexTest, an_index_without_the_details_is_made_again) {
    // Dropping product_search alone would leave the triggers on products, still writing to a table
    // that is about to have other columns.
    db->exec("DROP TRIGGER product_search_insert; DROP TRIGGER product_search_update; "
             "DROP TRIGGER product_search_delete; DROP TABLE product_search");
    db->exec("CREATE VIRTUAL TABLE product_search USING fts5(name, generic, code, tokenize='trigram')");
    // The rowid carries the product's id, which ties an index row to its medicine. The generic
    // column is left NULL.
    db->exec("INSERT INTO product_search (rowid, name, code) SELECT id, productName, productCode FROM products");
    ensureSearchIndex(*db);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM pragma_table_info('product_search') WHERE name = 'meta'"), 1);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM product_search"), db->count("SELECT COUNT(*) FROM products"));
    // Added after the table was made again, so this tests that the new triggers write the details
    // too, not just the first filling.
    const int64_t id = insert("INSERT INTO products (business_id, productName, meta) VALUES (1, 'Quinine', ?)",
                              {R"({"medicine_details":"Store below 25 degrees"})"});
    const auto found = pickerMedicines(*db, 1, "below 25", false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(asInt(found[0]["id"]), id);
    EXPECT_TRUE(tillSearch(*db, 1, "below 25", "2026-03-10").empty()) << "the till matches no details text";
    ensureSearchIndex(*db); // the next open changes nothing
    // The counts are still equal, so the second call has not filled the table again.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM product_search"), db->count("SELECT COUNT(*) FROM products"));
    EXPECT_EQ(db->text("PRAGMA integrity_check"), "ok");
}

// The result can serve as an exclusive upper bound for a day's texts, since the colon follows 9 in
// ASCII. "2026-03-19 23:59:59" differs from "2026-03-1:" at the tenth character, where 9 is below
// the colon; "2026-03-20" differs at the ninth, where 2 is above 1.
TEST(PastDay, the_text_just_above_every_text_of_the_day) {
    EXPECT_EQ(pastDay("2026-03-19"), "2026-03-1:");
    EXPECT_EQ(pastDay("2026-03-09"), "2026-03-0:");
    EXPECT_LT(std::string("2026-03-19 23:59:59"), pastDay("2026-03-19"));
    EXPECT_GT(std::string("2026-03-20"), pastDay("2026-03-19"));
    // An empty day has no last character to raise and comes back empty.
    EXPECT_EQ(pastDay(""), "");
}

} // namespace
} // namespace tillora
