// The price list checked before anything is written: every fault of the file
// told at once with its row, and the warnings a person confirms first.
#include "store/price_list_reading.h"
#include "support/test_support.h"
#include "price_list_fixture.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::expectRefused;

// Dates reach the stocks table as plain days, whether the sheet holds a date cell or a text. The
// first upload is accepted whole and covers clearing, date cells and a text with a time; the loop
// then sends one unreadable value per upload and expects the whole file to be refused.
TEST_F(BulkUploadTest, dates_come_as_days_and_a_text_that_is_no_date_or_number_refuses_the_file) {
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Amoxil', ?, 'A1')", {business});
    // The batch names product 1 directly, so the medicine above has to be the first product in a
    // fresh database. Both dates are filled in to give the empty cells below something to clear.
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date, mfg_date) "
            "VALUES (?, 1, 'OLD', 1, '2026-01-31', '2025-01-01')",
            {business});
    EXPECT_EQ(upload(priceList({
                  {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "OLD"}}, // empty cells clear both dates
                  {{kName, "Zinc"}, {kExpiry, dateCell("2026-06-30")}, {kMfg, dateCell("2025-01-15")}},
                  {{kName, "Brufen"}, {kExpiry, "2027-01-31"}, {kMfg, " 2025-02-01 08:00:00 "}},
              }))["message"],
              outcome(2, 1));
    // IFNULL turns a cleared date into the word none, so a date left as it was, such as
    // 2026-01-31, would show in the text and fail the comparison.
    EXPECT_EQ(db->scalar("SELECT IFNULL(expire_date, 'none') || ' ' || IFNULL(mfg_date, 'none') FROM stocks WHERE "
                         "batch_no='OLD'"),
              "none none");
    EXPECT_EQ(batches(product("Zinc")["id"])[0]["expire_date"], "2026-06-30");
    EXPECT_EQ(batches(product("Zinc")["id"])[0]["mfg_date"], "2025-01-15");
    // The cell held " 2025-02-01 08:00:00 ": the spaces around it and the time are dropped, and
    // the day stays.
    EXPECT_EQ(batches(product("Brufen")["id"])[0]["mfg_date"], "2025-02-01");

    // Taken after the good upload, so Zinc and Brufen already count. The text holds the row counts
    // of eight tables and the stock of the batches: a refused file that left a medicine, a
    // category or a changed quantity behind would alter it.
    const std::string state = snapshot();
    struct Case {
        Row row;
        const char* message;
    };
    // The bad row is sent third. The heading is row 1 of the sheet and the two good rows are 2 and
    // 3, so each message here speaks of row 4. 2027-02-30 has the right shape, but no such day
    // exists, and that alone is enough to refuse it.
    const std::vector<Case> cases = {
        {{{kName, "Panadol"}, {kExpiry, "31/12/2026"}},
         "Row 4: the expiry date \"31/12/2026\" is not a date. Write it as YYYY-MM-DD."},
        {{{kName, "Panadol"}, {kExpiry, 46203}}, // a day number without a date format
         "Row 4: the expiry date \"46203\" is not a date. Write it as YYYY-MM-DD."},
        {{{kName, "Panadol"}, {kMfg, "June 2025"}},
         "Row 4: the manufacturing date \"June 2025\" is not a date. Write it as YYYY-MM-DD."},
        {{{kName, "Panadol"}, {kExpiry, "2027-02-30"}},
         "Row 4: the expiry date \"2027-02-30\" is not a date. Write it as YYYY-MM-DD."},
        // A number that cannot be read refuses the file too: read as 0 it
        // would price the medicine at nothing under a "successful" answer.
        {{{kName, "Panadol"}, {kSale, "1.2.3"}}, "Row 4: the Sale Price \"1.2.3\" is not a number."},
        {{{kName, "Panadol"}, {kCost, "abc"}}, "Row 4: the Purchase Price \"abc\" is not a number."},
        {{{kName, "Panadol"}, {kSale, "KSh 10"}}, "Row 4: the Sale Price \"KSh 10\" is not a number."},
        {{{kName, "Panadol"}, {kDealer, "1,2"}}, "Row 4: the Dealer Price \"1,2\" is not a number."},
        {{{kName, "Panadol"}, {kStock, "ten"}}, "Row 4: the Stock Qty \"ten\" is not a number."},
        {{{kName, "Panadol"}, {kRate, "16%"}}, "Row 4: the Tax Percent \"16%\" is not a number."},
        {{{kName, "Panadol"}, {kAlert, "x"}}, "Row 4: the Alert Qty \"x\" is not a number."},
    };
    for (const Case& c : cases) {
        // Two good rows before the bad one: none of them may stay.
        expectRefused([&] {
            // Kept rows would show in the snapshot: New one adds a medicine and a category, and
            // the second row changes the stock of batch OLD, which the blank Stock Qty of the
            // first upload left at 1.
            upload(priceList({{{kName, "New one"}, {kCategory, "New category"}, {kStock, 3}},
                              {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "OLD"}, {kStock, 50}},
                              c.row}));
        }, c.message);
        // The same state serves for the whole loop, so anything a refused file left behind would
        // also fail the cases after it.
        EXPECT_EQ(snapshot(), state);
    }
}

// A value that reads well as a number still has to lie in its range. The limits seen here are 0 at
// the bottom and 10,000,000 at the top for prices and stock, and 100 at the top for the tax
// percent. Each refused file is compared with the state before it, and at the end the edge values
// go through.
TEST_F(BulkUploadTest, a_number_outside_the_limits_refuses_the_file_naming_row_and_column) {
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Amoxil', ?, 'A1')", {business});
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_with_tax) "
            "VALUES (?, 1, 'OLD', 10, 60)",
            {business});
    const std::string state = snapshot();
    struct Case {
        Row row;
        const char* message;
    };
    // The cost is tried as the number -80 and as the text "-80", which must end in the same
    // refusal, so the range is applied after a text is read as a number. 10000000.01 lies one
    // hundredth past the limit while 10000000 is accepted below, which fixes the top edge as
    // inclusive.
    const std::vector<Case> cases = {
        {{{kName, "Panadol"}, {kCost, -80}}, "Row 4: the Purchase Price cannot be below 0."},
        {{{kName, "Panadol"}, {kCost, "-80"}}, "Row 4: the Purchase Price cannot be below 0."},
        {{{kName, "Panadol"}, {kStock, -7}}, "Row 4: the Stock Qty cannot be below 0."},
        {{{kName, "Panadol"}, {kStock, 1e15}}, "Row 4: the Stock Qty cannot be above 10,000,000."},
        {{{kName, "Panadol"}, {kSale, 2e13}}, "Row 4: the Sale Price cannot be above 10,000,000."},
        {{{kName, "Panadol"}, {kCost, 2e13}}, "Row 4: the Purchase Price cannot be above 10,000,000."},
        {{{kName, "Panadol"}, {kDealer, -1}}, "Row 4: the Dealer Price cannot be below 0."},
        {{{kName, "Panadol"}, {kWholesale, 10000000.01}}, "Row 4: the Wholesale Price cannot be above 10,000,000."},
        {{{kName, "Panadol"}, {kRate, 160}}, "Row 4: the Tax Percent cannot be above 100."},
        {{{kName, "Panadol"}, {kAlert, -5}}, "Row 4: the Alert Qty cannot be below 0."},
    };
    for (const Case& c : cases) {
        // The cases share their assertions; the trace puts the expected message beside a failure
        // so that the failing case can be told.
        SCOPED_TRACE(c.message);
        // Two good rows before the bad one: none of them may stay.
        expectRefused([&] {
            upload(priceList({{{kName, "New one"}, {kStock, 3}},
                              {{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "OLD"}, {kStock, 50}},
                              c.row}));
        }, c.message);
        EXPECT_EQ(snapshot(), state);
    }
    // The edges themselves are taken; an empty Stock Qty keeps the batch's
    // stock (a blank cell must not wipe it).
    EXPECT_EQ(upload(priceList({{{kName, "Amoxil"}, {kCode, "A1"}, {kBatch, "OLD"}, {kCost, 0}, {kSale, 10000000},
                                 {kRate, 100}}}))["message"],
              outcome(0, 1));
    // The batch still holds its first 10, which shows two things: the blank Stock Qty did not
    // write 0, and none of the refused files put its 50 there.
    EXPECT_EQ(batches(1)[0]["productStock"], 10.0);
    EXPECT_EQ(batches(1)[0]["sales_price"], 10000000.0);
}

// Faults are collected over the whole sheet instead of stopping at the first one. The same
// workbook goes through the upload, which folds the faults into one refusal, and through
// readPriceListFile, which returns them as separate notes; both must tell the same four faults in
// the same order.
TEST_F(BulkUploadTest, every_fault_of_the_file_is_told_at_once_with_row_column_value_and_why) {
    // Data starts on row 2 of the sheet, so these are rows 2 to 5. Zinc lists its expiry before
    // its cost, but a Row is a map sorted by column and the faults come out by column too: the
    // Purchase Price is told before the expiry date.
    const std::vector<Row> rows = {
        {{kName, "Panadol"}, {kSale, "1.2.3"}, {kStock, 5}},
        {{kName, "Amoxil"}, {kStock, 3}},                                   // a good row between
        {{kName, "Zinc"}, {kExpiry, "31/12/2026"}, {kCost, -4}},             // two faults in one row
        {{kName, "Brufen"}, {kStock, "ten"}},
    };
    const QByteArray file = priceList(rows);
    const std::string before = snapshot();
    // One refusal tells every fault, each on a line of its own.
    expectRefused([&] { upload(file); },
                  "The price list has 4 faults. Nothing was imported: correct them and import it again.\n"
                  "Row 2: the Sale Price \"1.2.3\" is not a number.\n"
                  "Row 4: the Purchase Price cannot be below 0.\n"
                  "Row 4: the expiry date \"31/12/2026\" is not a date. Write it as YYYY-MM-DD.\n"
                  "Row 5: the Stock Qty \"ten\" is not a number.");
    EXPECT_EQ(snapshot(), before);

    // The reading names each one's row, column, value and why, in the order of the sheet.
    const PriceListReading reading = readPriceListFile(*db, business, file);
    Json brief = Json::array();
    for (const PriceListNote& f : reading.faults)
        brief.push_back(Json::array({f.row, sstr(f.column), sstr(f.value), sstr(f.why)}));
    // The parts of a note differ from the finished message: the column is the heading as it stands
    // in the sheet, and the value -4 is carried in the note although the message of row 4 leaves
    // it out.
    EXPECT_EQ(brief, Json::parse(R"json([[2, "Sale Price", "1.2.3", "is not a number"],
                                     [4, "Purchase Price", "-4", "cannot be below 0"],
                                     [4, "Expire Date (YYYY-MM-DD)", "31/12/2026", "is not a date: write it as YYYY-MM-DD"],
                                     [5, "Stock Qty", "ten", "is not a number"]])json"));
    // readPriceListFile is given the live database, so this checks that a reading with faults
    // writes nothing either.
    EXPECT_EQ(snapshot(), before);
}

// The expected text pins the order of the rows, the wording of each kind and the count in the
// first line. Later parts cover a clash of codes from the other side, the longest accepted texts
// and the shortening of a very long list.
TEST_F(BulkUploadTest, a_workbook_with_one_fault_of_each_kind_is_refused_in_one_message_that_lists_them_all) {
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Ventolin Inhaler 100mcg', ?, 'V100')",
            {business});
    const int64_t ventolin = db->lastInsertId();
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (?, ?, 'VT1', 12)",
            {business, ventolin});
    const std::string longName(300, 'N');
    // One character over the limit of 255; a length of exactly 255 is tried further down.
    const std::string longCategory(256, 'c');
    // Row 3 holds just spaces and empty texts. It is no fault but still counts in the numbering,
    // so the next row is told as row 4. Rows 4 to 11 each carry one fault, which makes the 8 of
    // the message. Row 10 mixes a date cell with a date text, so the two have to be compared as
    // days. Row 11 is at fault because row 2 of the same file already uses V100 under another
    // name.
    const std::vector<Row> rows = {
        {{kName, "Ventolin Inhaler 100mcg"}, {kCode, "V100"}, {kBatch, "VT1"}, {kStock, 12}},  // row 2: good
        {{kName, "   "}, {kStock, ""}, {kBatch, " "}},                                         // row 3: empty, skipped
        {{kName, ""}, {kStock, 7}, {kBatch, "X1"}},                                             // row 4
        {{kName, longName}, {kStock, 1}},                                                       // row 5
        {{kName, "Zinc"}, {kCategory, longCategory}},                                           // row 6
        {{kName, "Amoxil"}, {kSale, "120/="}},                                                  // row 7
        {{kName, "Brufen"}, {kCost, -80}},                                                      // row 8
        {{kName, "ORS"}, {kExpiry, "2027-02-30"}},                                              // row 9
        {{kName, "Cetirizine"}, {kExpiry, dateCell("2026-06-30")}, {kMfg, "2027-01-01"}},       // row 10
        {{kName, "Panadol Extra 500mg/65mg Tablets - Carton"}, {kCode, "V100"}, {kBatch, "BO040"}, {kStock, 43}}, // row 11
    };
    const std::string before = snapshot();
    expectRefused([&] { upload(priceList(rows)); },
                  "The price list has 8 faults. Nothing was imported: correct them and import it again.\n"
                  "Row 4: the Product Name is empty. Write the medicine's name, or clear the whole row.\n"
                  "Row 5: the Product Name is 300 characters long. It may have at most 255.\n"
                  "Row 6: the Category is 256 characters long. It may have at most 255.\n"
                  "Row 7: the Sale Price \"120/=\" is not a number.\n"
                  "Row 8: the Purchase Price cannot be below 0.\n"
                  "Row 9: the expiry date \"2027-02-30\" is not a date. Write it as YYYY-MM-DD.\n"
                  "Row 10: the manufacturing date 2027-01-01 is after the expiry date 2026-06-30.\n"
                  "Row 11: the Product Code V100 already names \"Ventolin Inhaler 100mcg\" on row 2. Give \"Panadol "
                  "Extra 500mg/65mg Tablets - Carton\" a code of its own.");
    // Nothing written: Ventolin keeps its name and its one batch.
    EXPECT_EQ(snapshot(), before);
    // The snapshot counts rows and quantities but holds no names, so a rename of Ventolin has to
    // be looked for separately.
    EXPECT_EQ(db->scalar("SELECT productName FROM products WHERE id=?", {ventolin}), "Ventolin Inhaler 100mcg");
    EXPECT_EQ(db->scalar("SELECT GROUP_CONCAT(batch_no) FROM stocks WHERE product_id=?", {ventolin}), "VT1");

    // The other way round: the code renames Ventolin first, and a later row
    // names Ventolin, which would become a second medicine.
    const PriceListReading swapped = readPriceListFile(
        *db, business,
        priceList({{{kName, "Panadol Extra 500mg/65mg Tablets - Carton"}, {kCode, "V100"}, {kBatch, "BO040"}, {kStock, 43}},
                   {{kName, "Ventolin Inhaler 100mcg"}, {kBatch, "VT1"}, {kStock, 12}}}));
    // The size is asserted first because the next check indexes the list. Row 2 by itself would be
    // a rename, which is a mere warning; the fault falls on row 3, which uses the old name after
    // its code has gone to Panadol Extra.
    ASSERT_EQ(swapped.faults.size(), 1u);
    EXPECT_EQ(swapped.faults[0].message, "Row 3: the code V100 of \"Ventolin Inhaler 100mcg\" is given to \"Panadol Extra "
                                         "500mg/65mg Tablets - Carton\" on row 2. Give each medicine its own code.");

    // The texts at the edge of the limit are taken.
    const PriceListReading edge = readPriceListFile(
        *db, business, priceList({{{kName, std::string(255, 'N')}, {kCategory, std::string(255, 'c')}}}));
    EXPECT_TRUE(edge.faults.empty());
    // Very many faults: the message tells the first ones and counts the rest.
    std::vector<Row> many(25, Row{{kName, "Zinc"}, {kStock, "ten"}});
    // The message is taken apart line by line, so it is caught here instead of being compared
    // whole through expectRefused.
    try {
        upload(priceList(many));
        ADD_FAILURE() << "not refused";
    } catch (const ApiException& e) {
        const QStringList lines = e.message().split('\n');
        // One heading line, the first 20 faults and one closing line make 22.
        ASSERT_EQ(lines.size(), 22);
        EXPECT_EQ(lines.front(), "The price list has 25 faults. Nothing was imported: correct them and import it again.");
        // Index 0 is the heading line, so index 20 is the twentieth fault, and the twentieth data
        // row stands on row 21 of the sheet. The closing line then counts 25 - 20 = 5.
        EXPECT_EQ(lines[20], "Row 21: the Stock Qty \"ten\" is not a number.");
        EXPECT_EQ(lines.back(), "And 5 more faults.");
    }
}

// Warnings do not stop an import: the file is first read for its warnings, then uploaded
// unchanged, and the database must end as the warnings said. Rows 3, 6 and 7 sit close to a
// warning without causing one, which marks where each rule ends.
TEST_F(BulkUploadTest, every_kind_of_warning_is_told_with_its_row_and_the_import_does_what_it_told) {
    // The expiry check needs a fixed today: 2026-01-31 in the row of Brufen lies before this day.
    setNow("2026-04-02 11:00:00");
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Ventolin Inhaler 100mcg', ?, 'V100'), "
            "('Amoxil', ?, NULL)",
            {business, business});
    // Stock decides about the batch warning: Ventolin has 12, so another batch beside it is told,
    // while Amoxil has 0 and takes batch A2 without a word.
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (?, 1, 'VT1', 12), "
            "(?, 2, 'A1', 0)",
            {business, business});
    const std::vector<Row> rows = {
        // Renames Ventolin and adds a batch beside its 12.
        {{kName, "Panadol Extra 500mg/65mg Tablets - Carton"}, {kCode, "V100"}, {kBatch, "BO040"}, {kStock, 43}},
        {{kName, "Amoxil"}, {kBatch, "A2"}, {kStock, 5}},                      // a new batch, none in stock: no warning
        {{kName, "Zinc"}, {kCost, 10}, {kSale, 8}},                            // sold below cost
        {{kName, "Brufen"}, {kBatch, "B7"}, {kExpiry, dateCell("2026-01-31")}}, // expired
        {{kName, "Cetirizine"}, {kCost, 10}},                                  // not priced yet: no warning
        {{kName, "Zinc"}, {kBatch, "Z2"}, {kStock, 4}},                        // a medicine the file adds: no warning
    };
    const QByteArray file = priceList(rows);
    const std::string before = snapshot();
    const PriceListReading reading = readPriceListFile(*db, business, file);
    EXPECT_TRUE(reading.faults.empty());
    Json told = Json::array();
    for (const PriceListNote& w : reading.warnings)
        told.push_back(Json::array({w.row, sstr(w.column), sstr(w.value), sstr(w.why), sstr(w.message)}));
    // Row 2 gives two notes, the rename before the batch, and the batch note still calls the
    // medicine by its stored name. The value is the number of the cell written as short text, 8
    // and not 8.0.
    EXPECT_EQ(told, Json::parse(R"json([
        [2, "Product Name", "Panadol Extra 500mg/65mg Tablets - Carton", "renames \"Ventolin Inhaler 100mcg\" (code V100)",
         "Row 2: the medicine \"Ventolin Inhaler 100mcg\" with the code V100 is renamed \"Panadol Extra 500mg/65mg Tablets - Carton\"."],
        [2, "Batch No", "BO040", "adds a batch to \"Ventolin Inhaler 100mcg\", which has 12 in stock",
         "Row 2: the batch BO040 holding 43 is added to \"Ventolin Inhaler 100mcg\", which already has 12 in stock."],
        [4, "Sale Price", "8", "is below the Purchase Price 10",
         "Row 4: the Sale Price 8 of Zinc is below its Purchase Price 10."],
        [5, "Expire Date (YYYY-MM-DD)", "2026-01-31", "has already expired",
         "Row 5: batch B7 of Brufen has already expired (2026-01-31)."]])json"));
    EXPECT_EQ(snapshot(), before); // reading writes nothing

    // A batch without number beside stock is told too.
    const PriceListReading unnumbered =
        readPriceListFile(*db, business, priceList({{{kName, "ventolin inhaler 100MCG"}, {kStock, 3}}}));
    // The name is matched without regard to case and told as it is stored. Ventolin has VT1 but no
    // batch without a number, so the row adds one beside the 12 in stock.
    ASSERT_EQ(unnumbered.warnings.size(), 1u);
    EXPECT_EQ(unnumbered.warnings[0].message, "Row 2: a batch without number holding 3 is added to \"Ventolin Inhaler "
                                              "100mcg\", which already has 12 in stock.");

    // Confirmed, the import does what was told and nothing more.
    EXPECT_EQ(upload(file)["message"], outcome(3, 3));
    // The upload counted 3 added (Zinc, Brufen, Cetirizine) and 3 updated (the renamed Ventolin,
    // Amoxil and the second Zinc row). The inner query puts the batches in order of id, and the
    // join shows VT1 under the new name, so the rename kept the product. A dash is a batch without
    // number, and a row with no Stock Qty gives a new batch holding 0.
    EXPECT_EQ(asText(db->scalar("SELECT GROUP_CONCAT(p.productName || ':' || IFNULL(s.batch_no, '-') || '=' || s.productStock, ' ') "
                                "FROM (SELECT * FROM stocks ORDER BY id) s JOIN products p ON p.id = s.product_id")),
              "Panadol Extra 500mg/65mg Tablets - Carton:VT1=12.0 Amoxil:A1=0.0 "
              "Panadol Extra 500mg/65mg Tablets - Carton:BO040=43.0 Amoxil:A2=5.0 Zinc:-=0.0 Brufen:B7=0.0 "
              "Cetirizine:-=0.0 Zinc:Z2=4.0");
}

// A row can reach a stored medicine through its name although its code is different; the code is
// then replaced, and that is warned. The test also fixes the day on which a batch counts as
// expired: a date equal to today is expired, tomorrow is not.
TEST_F(BulkUploadTest, a_merge_that_changes_a_code_and_an_expired_batch_are_warned_before_anything_is_written) {
    setNow("2026-04-02 11:00:00");
    db->run("INSERT INTO products (productName, business_id, productCode) VALUES ('Panadol 500mg', ?, 'P1'), "
            "('Brufen', ?, NULL), ('Zinc', ?, 'Z1')",
            {business, business, business});
    const std::vector<Row> rows = {
        {{kName, "panadol 500MG"}, {kCode, "P9"}},                           // merges and changes P1 to P9
        {{kName, "Brufen"}, {kCode, "B1"}},                                  // had no code: no change of one
        {{kName, "Zinc"}, {kCode, "Z1"}, {kExpiry, dateCell("2026-04-03")}}, // found by its own code; expires tomorrow
        {{kName, "Amoxil"}, {kBatch, "A7"}, {kExpiry, "2026-04-01"}},        // expired yesterday
        {{kName, "ORS"}, {kExpiry, dateCell("2026-04-02")}},                 // expires today: no longer sold
        {{kName, "Cetirizine"}, {kCode, "C1"}},
        {{kName, "Cetirizine"}, {kCode, "C2"}},                              // a merge within the file itself
    };
    const std::string before = snapshot();
    const PriceListReading reading = readPriceListFile(*db, business, priceList(rows));
    EXPECT_TRUE(reading.faults.empty());
    std::vector<std::string> told;
    for (const PriceListNote& w : reading.warnings) told.push_back(w.message.toStdString());
    // Rows 3, 4 and 7 are silent. Row 8 compares its code with that of row 7, so the reading has
    // to remember what earlier rows of the file would do, since nothing of them is stored. Without
    // a batch number the note of row 6 names the medicine alone.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Row 2: \"panadol 500MG\" is added to the medicine \"Panadol 500mg\" and its code P1 becomes P9.",
                        "Row 5: batch A7 of Amoxil has already expired (2026-04-01).",
                        "Row 6: ORS has already expired (2026-04-02).",
                        "Row 8: \"Cetirizine\" is added to the medicine \"Cetirizine\" and its code C1 becomes C2."}));
    // The merge is noted on the code column, because the code is the value that changes.
    EXPECT_EQ(reading.warnings[0].column, "Product Code");
    EXPECT_EQ(reading.warnings[1].column, "Expire Date (YYYY-MM-DD)");
    EXPECT_EQ(reading.warnings[1].row, 5);
    EXPECT_EQ(snapshot(), before); // reading writes nothing
}

} // namespace
} // namespace tillora
