/*
 * Price lists are built as workbooks, uploaded the way a form would send them, and judged by the
 * reply and by the rows left in the database. The reply is compared with outcome(new, matched),
 * where the first number counts rows that made a medicine and the second rows that found one. The
 * tests share the fixture's database handle and business id, and several seed rows of another
 * business or of none to show that an import keeps to its own. Ids such as 1 are written out in
 * places, which relies on tables that start empty. Refusals are checked by their exact words and
 * by an unchanged database.
 */
#include "store/price_list_reading.h"
#include "store/xlsx_reader.h"
#include "support/test_support.h"
#include "price_list_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace tillora {
namespace {

using test::expectRefused;
using test::sendForm;

// The workbook with more shared texts after its own, which keep their places:
// packed, they take little room; read, as much as the texts they stand for.
QByteArray withMoreTexts(const QByteArray& book, const QByteArray& more) {
    // The archive is edited as a real file in a folder that is deleted when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    {
        // The inner block closes the file before the ZIP library opens it, so that everything
        // written has reached the disk.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book);
    }
    const char* part = "xl/sharedStrings.xml";
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &error);
    EXPECT_NE(z, nullptr);
    zip_stat_t st;
    EXPECT_EQ(zip_stat(z, part, 0, &st), 0);
    // st.size is the unpacked size, which is also the number of bytes zip_fread has to deliver.
    QByteArray texts(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* in = zip_fopen(z, part, 0);
    EXPECT_EQ(zip_fread(in, texts.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(in);
    // Cells refer to shared texts by position. Adding the new ones just before the closing tag
    // leaves the earlier positions as they were, so the sheet still reads the same.
    texts.replace("</sst>", more + "</sst>");
    // The library does not copy this buffer and, with the last argument 0, does not free it
    // either. It reads the bytes when the archive is closed, so texts must live and stay unchanged
    // until then.
    zip_source_t* src = zip_source_buffer(z, texts.constData(), static_cast<zip_uint64_t>(texts.size()), 0);
    // With the overwrite flag the entry of this name is replaced. Without it, adding a name that
    // exists fails.
    const zip_int64_t index = zip_file_add(z, part, src, ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0);
    // Repeated text packs extremely well: deflate reaches about 1000 to 1, so 48 MiB of one letter
    // come to some 50 KB.
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    // Closing is what writes the changed archive, so the file is read back only after it.
    EXPECT_EQ(zip_close(z), 0);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST_F(BulkUploadTest, the_template_has_the_nineteen_headings_and_imports_nothing) {
    HttpRequest r;
    r.url = QUrl(QString::fromStdString(kBaseUrl) + "downloads/purchase_product_bulk_upload.xlsx");
    const HttpResponse served = OfflineApi::instance().dispatch(r);
    ASSERT_EQ(served.status, 200);
    const auto rows = XlsxReader(served.body).rows();
    // A single row means headings and no sample data, so uploading the template as served must
    // import nothing.
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), kHeadings.size());
    for (size_t i = 0; i < kHeadings.size(); ++i) EXPECT_EQ(rows[0][i].text, kHeadings[i]);

    EXPECT_EQ(upload(served.body)["message"], outcome(0, 0));
    EXPECT_EQ(upload(priceList({}))["message"], outcome(0, 0));
    // Both uploads above leave an entry, even though neither brought in a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action='Added Excel import'"), 2);
}

TEST_F(BulkUploadTest, rows_make_medicines_batches_and_their_names_once_whatever_the_case) {
    // The first category in the table, so its id is 1. Panadol is checked against that number
    // below although its cell says "analgesics".
    db->run("INSERT INTO categories (business_id, categoryName) VALUES (?, 'Analgesics')", {business});
    db->run("INSERT INTO units (business_id, unitName) VALUES (NULL, 'Tablet')"); // shared: not looked at
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (?, 'VAT 16%', 16)", {business});
    const int64_t vat = db->lastInsertId();
    // A levy of the same name and rate, but of business 2. The import has to make its own instead
    // of using this one.
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (2, 'Levy', 2)"); // another business's

    // The tax is named in other letters and the rate cell says 0 while the stored rate is 16. So
    // the row shows whether the tax is found by name, and whether its stored rate survives.
    const Row amoxil = {{kName, "Amoxil"},   {kCategory, "Antibiotics"}, {kUnit, "Bottle"}, {kType, "Syrup"},
                        {kMaker, "Dawa Ltd"}, {kBox, "Box of 10"},       {kStock, 10},      {kCost, 80},
                        {kSale, 100},         {kTaxName, "vat 16%"},     {kRate, 0},        {kAlert, 5},
                        {kExpiry, dateCell("2026-06-30")},               {kBatch, "A"}};
    // Three rows that differ in the case of their names and in the batch: one medicine with three
    // batches is expected, not three medicines.
    Row amoxilB = amoxil, amoxilC = amoxil;
    amoxilB[kName] = "AMOXIL";
    amoxilB[kCategory] = "ANTIBIOTICS";
    amoxilB[kBatch] = "B";
    amoxilC[kName] = "amoxil";
    amoxilC[kUnit] = "bottle";
    amoxilC[kBatch] = "C";
    // The spaces around the name must be dropped, and there is no batch, stock or sale price.
    const Row panadol = {{kName, " Panadol "}, {kCategory, "analgesics"}, {kUnit, "Tablet"}, {kTaxName, "Levy"},
                         {kRate, 2}, {kTaxType, "Inclusive"}, {kCost, 10}};
    // Two rows make a medicine, the first Amoxil and Panadol. The other two find the one made just
    // before them in the same file.
    EXPECT_EQ(upload(priceList({amoxil, amoxilB, amoxilC, panadol}))["message"], outcome(2, 2));

    const Json a = product("amoxil"); // the last row's name stands
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 2);
    const Json rows = batches(a["id"]);
    ASSERT_EQ(rows.size(), 3u);
    // The profit is (100 - 80) / 80 = 25 percent. The price with tax stays 80, since the row's own
    // rate of 0 counts here; the stored 16 percent would give 92.8. The empty wholesale and dealer
    // cells take the sale price.
    EXPECT_EQ(rows[1], (Json{{"batch_no", "B"},          {"productStock", 10.0},    {"purchase_without_tax", 80.0},
                             {"purchase_with_tax", 80.0}, {"profit_percent", 25.0}, {"sales_price", 100.0},
                             {"wholesale_price", 100.0}, {"dealer_price", 100.0},  {"expire_date", "2026-06-30"},
                             {"mfg_date", nullptr}}));
    EXPECT_EQ(a["tax_id"], vat); // the existing rate, whose own rate stays
    EXPECT_EQ(db->scalar("SELECT rate FROM taxes WHERE id=?", {vat}), 16.0);
    EXPECT_EQ(a["tax_type"], "exclusive");
    EXPECT_EQ(a["alert_qty"], 5.0);
    EXPECT_EQ(a["product_type"], "single");

    // Each name made once for the business, in its first spelling; the existing one used.
    struct Names {
        const char* table;
        const char* column;
        std::vector<std::string> names;
    };
    for (const Names& n : std::vector<Names>{{"categories", "categoryName", {"Analgesics", "Antibiotics"}},
                                             {"units", "unitName", {"Bottle", "Tablet"}},
                                             {"medicine_types", "name", {"Syrup"}},
                                             {"manufacturers", "name", {"Dawa Ltd"}},
                                             {"box_sizes", "name", {"Box of 10"}},
                                             {"taxes", "name", {"VAT 16%", "Levy"}}}) {
        std::vector<std::string> got;
        // Filtering by business leaves out the shared unit and the levy of business 2, so "Tablet"
        // and "Levy" in the lists have to be the import's own. The order by id also shows which
        // name was made first.
        for (const Json& r : db->query(std::string("SELECT ") + n.column + " AS n FROM " + n.table +
                                           " WHERE business_id=? ORDER BY id",
                                       {business}))
            got.push_back(r["n"]);
        EXPECT_EQ(got, n.names) << n.table;
    }
    const Json p = product("Panadol");
    EXPECT_EQ(p["category_id"], 1);
    EXPECT_EQ(db->scalar("SELECT rate FROM taxes WHERE id=?", {p["tax_id"]}), 2.0);
    EXPECT_EQ(p["tax_type"], "inclusive");
    // With an inclusive tax the cost already contains it, so 10 stays 10 and does not become 10.2.
    EXPECT_EQ(batches(p["id"])[0]["purchase_with_tax"], 10.0);
    EXPECT_TRUE(batches(p["id"])[0]["batch_no"].is_null());
    EXPECT_EQ(test::DataFolderTest::integrity(*db), "ok");
}

// A list that fills an empty catalogue leaves the planner statistics of the
// medicines and batches it wrote, not the empty tables' guesses.
TEST_F(BulkUploadTest, an_import_leaves_statistics_of_the_medicines_and_batches_it_wrote) {
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({{kName, "Medicine " + std::to_string(i)}, {kStock, 5}, {kCost, 10}, {kSale, 15},
                        {kBatch, "B" + std::to_string(i)}});
    EXPECT_EQ(upload(priceList(rows))["message"], outcome(40, 0));
    // SQLite stores the number of rows in the index and then the average number of rows per value
    // of its first column. Forty medicines of one business give "40 40".
    EXPECT_EQ(db->text("SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_products_business'"), "40 40");
    // Each medicine has one batch, hence forty rows and one per medicine.
    EXPECT_EQ(db->text("SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_stocks_product'"), "40 1");
}

TEST_F(BulkUploadTest, prices_follow_the_cells_the_tax_type_and_the_cost) {
    // The cells of one row and what should be stored for them. The name is added later, so a case
    // lists just the cells that matter to it.
    struct Case {
        Row cells;
        double withTax, profit, sale, dealer, wholesale;
        const char* taxType;
    };
    // A cost of 100 at 16 percent gives 116 with tax, or stays 100 when the type is inclusive; any
    // other type adds the tax. Profit is measured on the cost without tax: (120 - 100) / 100 is
    // 20, and (4 - 3) / 3 is kept as 33.333. A cost of 0 gives a profit of 0 instead of a division
    // by zero. Numbers written as text may have spaces around them, commas between thousands, or
    // no digit before the point.
    const std::vector<Case> cases = {
        {{{kCost, 100}, {kSale, 120}, {kRate, 16}}, 116, 20, 120, 120, 120, "exclusive"},
        {{{kCost, 100}, {kSale, 120}, {kRate, 16}, {kTaxType, "Inclusive"}}, 100, 20, 120, 120, 120, "inclusive"},
        {{{kCost, 100}, {kSale, 120}, {kRate, "16"}, {kTaxType, "EXCLUSIVE"}}, 116, 20, 120, 120, 120, "exclusive"},
        {{{kCost, 100}, {kSale, 120}, {kRate, 16}, {kTaxType, "Zero-rated"}}, 116, 20, 120, 120, 120, "zero-rated"},
        {{{kCost, 0}, {kSale, 50}}, 0, 0, 50, 50, 50, "exclusive"},
        {{{kCost, 3}, {kSale, 4}}, 3, 33.333, 4, 4, 4, "exclusive"},
        {{{kCost, "80"}, {kSale, " 100 "}}, 80, 25, 100, 100, 100, "exclusive"},
        {{{kCost, "1,200"}, {kSale, 1500}}, 1200, 25, 1500, 1500, 1500, "exclusive"},
        {{{kCost, 5}, {kSale, "10"}, {kDealer, "1,200.50"}, {kWholesale, "9.5"}}, 5, 100, 10, 1200.5, 9.5, "exclusive"},
        {{{kCost, 5}, {kSale, 10}, {kDealer, 8}, {kWholesale, ".5"}}, 5, 100, 10, 8, 0.5, "exclusive"},
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        Row r = cases[i].cells;
        // Distinct names keep the cases apart. With equal names, later rows would change the
        // medicine of an earlier one.
        r[kName] = "Med " + std::to_string(i);
        rows.push_back(r);
    }
    EXPECT_EQ(upload(priceList(rows))["message"], outcome(static_cast<int>(cases.size()), 0));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Json p = product("Med " + std::to_string(i));
        const Json b = batches(p["id"])[0];
        // Names the row of the sheet: row 1 holds the headings, so case 0 is row 2.
        SCOPED_TRACE("row " + std::to_string(i + 2));
        EXPECT_DOUBLE_EQ(b["purchase_with_tax"].get<double>(), c.withTax);
        EXPECT_DOUBLE_EQ(b["profit_percent"].get<double>(), c.profit);
        EXPECT_DOUBLE_EQ(b["sales_price"].get<double>(), c.sale);
        EXPECT_DOUBLE_EQ(b["dealer_price"].get<double>(), c.dealer);
        EXPECT_DOUBLE_EQ(b["wholesale_price"].get<double>(), c.wholesale);
        EXPECT_EQ(p["tax_type"], c.taxType);
    }
}

// Stock a price list brings in of a controlled medicine is a receipt on its
// register, in the import's transaction; stock it lowers, or of other
// medicines, is none.
TEST_F(BulkUploadTest, stock_a_list_brings_in_of_a_controlled_medicine_is_received_on_its_register) {
    // The schedule in meta is what sets this medicine apart from Panadol in the same list, which
    // must leave no entry.
    db->run("INSERT INTO products (productName, business_id, productCode, meta) VALUES ('Pethidine 50mg Injection', ?, "
            "'PTH50', '{\"schedule\":\"DDA\"}')",
            {business});
    const int64_t pethidine = db->lastInsertId();
    // Four are on hand before the import, so the list's 10 for this batch brings in 6 and not 10.
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (?, ?, 'PT1', 4)",
            {business, pethidine});
    upload(priceList({{{kName, "Pethidine 50mg Injection"}, {kCode, "PTH50"}, {kStock, 10}, {kBatch, "PT1"}},
                      {{kName, "Pethidine 50mg Injection"}, {kCode, "PTH50"}, {kStock, 5}, {kBatch, "PT2"}},
                      {{kName, "Panadol"}, {kStock, 50}}}));
    const auto rows = db->query("SELECT drug_name, direction, quantity, balance, notes FROM controlled_register");
    // Both batches of the medicine come together in one entry, not one for each row of the list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["drug_name"], "Pethidine 50mg Injection");
    EXPECT_EQ(rows[0]["direction"], "Received");
    EXPECT_EQ(rows[0]["quantity"], 11.0); // 6 more on PT1, 5 on the new PT2
    // Not the 15 now in stock (10 and 5): the 4 on hand beforehand had no entry in the register.
    EXPECT_EQ(rows[0]["balance"], 11.0);
    EXPECT_EQ(rows[0]["notes"], "Price-list import");

    // A list that lowers the stock receives nothing.
    upload(priceList({{{kName, "Pethidine 50mg Injection"}, {kCode, "PTH50"}, {kStock, 2}, {kBatch, "PT1"}}}));
    // Batch PT1 falls from 10 to 2. The entry of the first list stays the only one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM controlled_register"), 1);
}

TEST_F(BulkUploadTest, a_row_finds_its_medicine_by_code_then_by_name_in_its_own_business) {
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Panadol', ?, 'P500')", {business});
    const int64_t panadol = db->lastInsertId();
    db->run("INSERT INTO products (productName, business_id) VALUES ('Brufen', ?)", {business});
    const int64_t brufen = db->lastInsertId();
    // Code X1 is taken in business 2 and the zinc below belongs to no business. Neither may be
    // matched or changed by the upload.
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Other', 2, 'X1')");
    db->run("INSERT INTO products (productName, business_id) VALUES ('Shared Zinc', NULL)");

    // Row by row: P500 finds Panadol and renames it; BRUFEN is found by name; X1 is unknown in
    // this business, so Ghost is new; so is the zinc. NEW1 finds no code, but the name finds the
    // medicine that the first row has just renamed. That makes 2 new and 3 matched, and depends on
    // rows being handled in order, each seeing what the ones before it did.
    EXPECT_EQ(upload(priceList({{{kName, "Panadol Extra"}, {kCode, "P500"}},
                                {{kName, "BRUFEN"}},
                                {{kName, "Ghost"}, {kCode, "X1"}},
                                {{kName, "shared zinc"}},
                                {{kName, "panadol extra"}, {kCode, "NEW1"}}}))["message"],
              outcome(2, 3));
    // The last row to match decides: it set the small letters and replaced P500 with its own code.
    EXPECT_EQ(db->scalar("SELECT productName || '|' || productCode FROM products WHERE id=?", {panadol}),
              "panadol extra|NEW1");
    EXPECT_EQ(db->scalar("SELECT productName FROM products WHERE id=?", {brufen}), "BRUFEN");
    EXPECT_EQ(db->scalar("SELECT productName FROM products WHERE business_id=2"), "Other");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE business_id IS NULL AND productName='Shared Zinc'"), 1);
    // The same code may exist once in each business.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE business_id=? AND productCode='X1'", {business}), 1);
}

TEST_F(BulkUploadTest, the_stock_is_set_not_added_and_each_change_is_the_imports_own_movement) {
    // Fixes the clock, because the movements are compared with their import date.
    setNow("2026-04-02 11:00:00");
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Amoxil', ?, 'A1')", {business});
    const int64_t amoxil = db->lastInsertId();
    // One numbered batch with a cost of 60 and one without a number. The rows below have to tell
    // the two apart.
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_with_tax) "
            "VALUES (?, ?, 'B1', 10, 60), (?, ?, NULL, 4, 0)",
            {business, amoxil, business, amoxil});
    // The last row names B1 again with an empty stock cell, so it must leave the 7 set by the
    // first row.
    const std::vector<Row> rows = {
        {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "B1"}, {kStock, 7}, {kCost, 50}},
        {{kName, "Amoxil"}, {kCode, "A1"}, {kStock, ""}},             // no number: the quantity stays
        {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "B2"}, {kStock, 5}}, // a new batch of a known medicine
        {{kName, "Zinc"}, {kStock, 12}},                                  // a new medicine's opening stock
        {{kName, "Zinc"}, {kBatch, "Z2"}, {kStock, 3}},
        {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "B1"}, {kStock, ""}, {kCost, 50}},
    };
    // Kept so that the very same bytes can be uploaded a second time.
    const QByteArray file = priceList(rows);
    EXPECT_EQ(upload(file)["message"], outcome(1, 5));

    // The import's own movement, never a stock-take correction: Stock
    // Losses and Profit & Loss read only those.
    const Json moves = Json(db->query("SELECT batch_no, before_qty, after_qty, difference, unit_cost, "
                                      "imported_by, import_date, product_name FROM stock_imports ORDER BY id"));
    // Batch B1 goes from 10 to 7, and the movement is valued at 60, the cost before the import,
    // not at the 50 in the list. B2 had no cost before, hence 0. The batches of Zinc, a medicine
    // first made by this file, leave no movement, and neither do rows without a stock number.
    EXPECT_EQ(moves, (Json{{{"batch_no", "B1"}, {"before_qty", 10.0}, {"after_qty", 7.0}, {"difference", -3.0},
                            {"unit_cost", 60.0}, {"imported_by", "Owner"},
                            {"import_date", "2026-04-02"}, {"product_name", "Amoxil"}},
                           {{"batch_no", "B2"}, {"before_qty", 0.0}, {"after_qty", 5.0}, {"difference", 5.0},
                            {"unit_cost", 0.0}, {"imported_by", "Owner"},
                            {"import_date", "2026-04-02"}, {"product_name", "Amoxil"}}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    auto stock = [&] {
        // A batch without a number is shown as "-", since joining a NULL would make the whole
        // piece NULL and GROUP_CONCAT would leave that batch out.
        return asText(db->scalar("SELECT GROUP_CONCAT(IFNULL(batch_no, '-') || '=' || productStock, ' ') "
                                 "FROM (SELECT * FROM stocks ORDER BY id)"));
    };
    EXPECT_EQ(stock(), "B1=7.0 -=4.0 B2=5.0 -=12.0 Z2=3.0");

    // The same file again: every row matches, nothing doubles, nothing moves.
    EXPECT_EQ(upload(file)["message"], outcome(0, 6));
    // Had the quantities been added, B2 would now stand at 10 and the first Zinc batch at 24.
    EXPECT_EQ(stock(), "B1=7.0 -=4.0 B2=5.0 -=12.0 Z2=3.0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_imports"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

TEST_F(BulkUploadTest, an_unchanged_export_comes_back_onto_its_own_batches) {
    db->run("INSERT INTO categories (business_id, categoryName) VALUES (?, 'Analgesics')", {business});
    db->run("INSERT INTO taxes (business_id, name, rate) VALUES (?, 'VAT 16%', 16)", {business});
    // The batches below refer to these medicines as 1 to 4 in the order given here. The last one
    // gets no batch.
    db->run("INSERT INTO products (productName, business_id, productCode, category_id, tax_id, tax_type, alert_qty) "
            "VALUES ('Panadol', ?, 'P1', 1, 1, 'exclusive', 5), ('Brufen', ?, NULL, NULL, NULL, 'exclusive', 0), "
            "('Amoxil', ?, 'A1', NULL, NULL, 'inclusive', 0), ('Unstocked', ?, 'U1', NULL, NULL, 'exclusive', 0)",
            {business, business, business, business});
    // Two batches without number of one medicine, two numbered ones of another.
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_without_tax, "
            "purchase_with_tax, profit_percent, sales_price, wholesale_price, dealer_price, expire_date) VALUES "
            "(?, 1, NULL, 5, 100, 116, 20, 120, 110, 100, '2026-09-30'), (?, 1, '', 7, 100, 116, 20, 120, 110, 100, NULL), "
            "(?, 2, 'B9', 3, 3, 3, 33.333, 4, 4, 4, NULL), "
            "(?, 3, 'X', 2.5, 80, 80, 25, 100, 100, 100, '2027-01-31'), (?, 3, 'Y', 0, 80, 80, 25, 100, 100, 100, NULL)",
            {business, business, business, business, business});
    // The id is part of each entry, so a batch that was deleted and made anew would show even with
    // equal figures.
    const std::string before = asText(db->scalar(
        "SELECT GROUP_CONCAT(id || ':' || IFNULL(batch_no, '-') || ':' || productStock || ':' || purchase_with_tax || "
        "':' || profit_percent || ':' || IFNULL(expire_date, '-'), ' ') FROM (SELECT * FROM stocks ORDER BY id)"));

    // Export as the price list does: a row per batch, numbers as numbers, empty for none.
    std::vector<Row> rows;
    // The plain join with stocks leaves out the medicine without a batch, so four medicines give
    // five rows. The outer joins keep medicines that have no category or tax.
    for (const Json& r : db->query(
             "SELECT p.productName, c.categoryName, p.productCode, t.name AS taxName, t.rate, p.tax_type, p.alert_qty, "
             "s.* FROM products p JOIN stocks s ON s.product_id=p.id LEFT JOIN categories c ON c.id=p.category_id "
             "LEFT JOIN taxes t ON t.id=p.tax_id WHERE p.business_id=? ORDER BY p.productName COLLATE NOCASE, s.id",
             {business})) {
        Row row;
        auto put = [&](int col, const Json& v) {
            // Both NULL and an empty text become a cell that is not there. After the export the
            // two batches of Panadol without a number therefore look alike in that column, and the
            // import has to find each one's own row by other means.
            if (!v.is_null() && !(v.is_string() && v.get<std::string>().empty())) row[col] = v;
        };
        put(kName, r["productName"]);
        put(kCategory, r["categoryName"]);
        put(kStock, r["productStock"]);
        put(kCode, r["productCode"]);
        put(kCost, r["purchase_without_tax"]);
        put(kSale, r["sales_price"]);
        put(kDealer, r["dealer_price"]);
        put(kWholesale, r["wholesale_price"]);
        put(kTaxName, r["taxName"]);
        put(kRate, r["rate"]);
        put(kTaxType, r["tax_type"]);
        put(kAlert, r["alert_qty"]);
        put(kExpiry, r["expire_date"]);
        put(kBatch, r["batch_no"]);
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 5u);
    // Each row has to come back to its own batch. If both Panadol rows landed on the same one, its
    // stock would end at 7 and the comparison below would fail.
    EXPECT_EQ(upload(priceList(rows))["message"], outcome(0, 5));
    // Built exactly like the text from before. The replacement below makes a missing batch number
    // and an empty one compare equal; a missing expiry date is not touched by it, as no colon
    // follows it.
    const std::string after = asText(db->scalar(
        "SELECT GROUP_CONCAT(id || ':' || IFNULL(batch_no, '-') || ':' || productStock || ':' || purchase_with_tax || "
        "':' || profit_percent || ':' || IFNULL(expire_date, '-'), ' ') FROM (SELECT * FROM stocks ORDER BY id)"));
    // The empty batch number comes back as none: the one row without a number.
    EXPECT_EQ(QString::fromStdString(after).replace(":-:", "::").toStdString(),
              QString::fromStdString(before).replace(":-:", "::").toStdString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    // Still four, with one tax and one category: names that were exported are found again and not
    // made a second time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM taxes"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 1);
}

TEST_F(BulkUploadTest, a_file_that_cannot_be_read_is_refused_whole) {
    db->run("INSERT INTO products (productName, business_id) VALUES ('Amoxil', ?)", {business});
    db->run("INSERT INTO stocks (business_id, product_id, productStock) VALUES (?, 1, 1)", {business});
    // Taken once and compared after each refusal, so a trace left by any of the files is noticed.
    const std::string state = snapshot();
    // A workbook that would change something: Amoxil's stock from 1 to 9, and a new medicine. An
    // import that stopped half way would therefore show in the snapshot.
    const QByteArray good = priceList({{{kName, "Amoxil"}, {kStock, 9}}, {{kName, "Zinc"}}});
    const QString notWorkbook = "This file is not an Excel workbook (.xlsx). Open it in your spreadsheet program and "
                                "save it as an Excel Workbook, then try again.";
    struct Case {
        const char* name;
        QByteArray file;
        std::string field;
        QString message;
    };
    // The counts sit just beyond the limits where that is cheap: 1,000,001 empty texts against
    // 1,000,000 allowed. The good workbook under the wrong form field is answered as if no file
    // had been sent. The half workbook has lost the ZIP directory at its end and is treated like a
    // file of another kind.
    const std::vector<Case> cases = {
        {"no file", QByteArray(), "file", "Please choose an Excel file."},
        {"a file under another field", good, "upload", "Please choose an Excel file."},
        {"a CSV text", "Product Name,Stock Qty\nAmoxil,9\n", "file", notWorkbook},
        {"a cut-off workbook", good.left(good.size() / 2), "file", notWorkbook},
        {"a sheet reaching row 1,000,000", priceList({{{kName, "Amoxil"}, {kStock, 9}}, {{kName, "Zinc"}}}, 999999),
         "file", "The sheet has more than 100,000 rows. Split it into smaller workbooks."},
        {"a million and one empty texts", withMoreTexts(good, QByteArray("<si/>").repeated(1000001)), "file",
         "The workbook holds more than 1,000,000 different texts. Split it into smaller workbooks."},
        {"one text of 48 MiB", withMoreTexts(good, "<si><t>" + QByteArray(48 << 20, 'a') + "</t></si>"), "file",
         "The workbook holds a text of more than 32,767 characters, more than a spreadsheet cell can hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file is small as sent, under 1 MiB, even the one that unpacks to 48 MiB. The
        // refusals thus come from what is inside and not from the size of the upload.
        EXPECT_LT(c.file.size(), 1024 * 1024);
        expectRefused([&] { upload(c.file, c.field); }, c.message);
        EXPECT_EQ(snapshot(), state);
    }
    // The field may also be named as the first item of a list. This is the same workbook that was
    // refused under "upload", and now it makes Zinc and finds Amoxil.
    EXPECT_EQ(upload(good, "file[0]")["message"], outcome(1, 1));
    // Extra texts within the limits are no hindrance.
    EXPECT_EQ(upload(withMoreTexts(good, "<si><t>" + QByteArray(32767, 'a') + "</t></si><si/>"))["message"],
              outcome(0, 2));
}

TEST_F(BulkUploadTest, imports_a_price_list_saved_by_another_spreadsheet_program) {
    // As first saved, a row has figures but no name and the stock of ORS
    // reads "twelve": the file is refused, naming both.
    QFile first(QStringLiteral(TILLORA_STORE_FIXTURES "/price_list_openpyxl.xlsx"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Faults are gathered over the whole list and reported together, each with its row in the
    // sheet, instead of ending at the first one.
    expectRefused([&] { upload(first.readAll()); },
                  "The price list has 2 faults. Nothing was imported: correct them and import it again.\n"
                  "Row 4: the Product Name is empty. Write the medicine's name, or clear the whole row.\n"
                  "Row 5: the Stock Qty \"twelve\" is not a number.");
    // The list also has rows without a fault, and these must not have been imported either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);

    // Corrected in that program: the row without a name cleared, the stock
    // "12"; "1,200" as text reads as 1200.
    QFile f(QStringLiteral(TILLORA_STORE_FIXTURES "/price_list_openpyxl_corrected.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(upload(f.readAll())["message"], outcome(3, 0));

    const Json para = product("Paracetamol 500mg");
    EXPECT_EQ(para["productCode"], "PCM500");
    EXPECT_EQ(para["alert_qty"], 50.0);
    // The price with tax is 2.5 x 1.16 = 2.9, and the profit (5 - 2.5) / 2.5 = 100 percent. Dates
    // are kept as year, month and day.
    EXPECT_EQ(batches(para["id"]), (Json{{{"batch_no", "B-101"},
                                          {"productStock", 120.0},
                                          {"purchase_without_tax", 2.5},
                                          {"purchase_with_tax", 2.9},
                                          {"profit_percent", 100.0},
                                          {"sales_price", 5.0},
                                          {"wholesale_price", 4.0},
                                          {"dealer_price", 4.5},
                                          {"expire_date", "2026-06-30"},
                                          {"mfg_date", "2025-01-15"}}}));
    const Json amoxil = product("Amoxil 250mg Syrup");
    ASSERT_FALSE(amoxil.is_null());
    EXPECT_EQ(amoxil["tax_type"], "inclusive");
    const Json b = batches(amoxil["id"])[0];
    // The batch number is a text even when it looks like a number, so it must not turn into
    // "2024.0".
    EXPECT_EQ(b["batch_no"], "2024");
    EXPECT_EQ(b["productStock"], 0.0);
    EXPECT_EQ(b["wholesale_price"], 95.0);
    EXPECT_EQ(b["dealer_price"], 100.0);
    EXPECT_EQ(b["expire_date"], "2027-01-31");
    const Json ors = product("ORS Sachets");
    EXPECT_EQ(ors["tax_id"], para["tax_id"]); // "vat 16%" is the rate "VAT 16%" made two rows before
    EXPECT_EQ(batches(ors["id"])[0]["purchase_without_tax"], 1200.0);
    EXPECT_EQ(batches(ors["id"])[0]["productStock"], 12.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 2);
}

TEST_F(BulkUploadTest, corrections_an_older_import_booked_move_whole_to_the_imports_own_movements) {
    // One row carries the reason an import used to write, the other comes from a count. Only the
    // first may move.
    db->run("INSERT INTO stock_adjustments (business_id, stock_id, product_id, product_name, batch_no, system_qty, "
            "counted_qty, difference, unit_cost, reason, adjusted_by, adjust_date, created_at) VALUES "
            "(?, 7, 3, 'Amoxil', 'B1', 10, 4, -6, 60, 'Price-list import', 'Owner', '2026-03-01', '2026-03-01 10:00:00'), "
            "(?, 8, 4, 'Zinc', NULL, 5, 3, -2, 9, 'Count', 'Owner', '2026-03-02', '2026-03-02 10:00:00')",
            {business, business});
    OfflineDb::migrate(*db);
    OfflineDb::migrate(*db); // a second open moves nothing twice
    // The stock-take's own correction stays where it was, and the import's is gone from this
    // table.
    EXPECT_EQ(Json(db->query("SELECT product_name, reason FROM stock_adjustments")),
              (Json{{{"product_name", "Zinc"}, {"reason", "Count"}}}));
    // The counts change their names on the way: system_qty becomes before_qty and counted_qty
    // becomes after_qty. The person and the dates are carried over, so created_at is the old time
    // and not that of the move. A single row after two migrations shows that the second found
    // nothing left to move.
    EXPECT_EQ(Json(db->query("SELECT business_id, stock_id, product_id, product_name, batch_no, before_qty, after_qty, "
                             "difference, unit_cost, imported_by, import_date, created_at FROM stock_imports")),
              (Json{{{"business_id", business}, {"stock_id", 7}, {"product_id", 3}, {"product_name", "Amoxil"},
                     {"batch_no", "B1"}, {"before_qty", 10.0}, {"after_qty", 4.0}, {"difference", -6.0},
                     {"unit_cost", 60.0}, {"imported_by", "Owner"}, {"import_date", "2026-03-01"},
                     {"created_at", "2026-03-01 10:00:00"}}}));
}

} // namespace
} // namespace tillora
