// The stock card against the real store: every kind of movement with the
// opening row and the running balance, which always ends at the stock on
// hand (a table of sequences and a randomized one), the order of a day's
// movements, the business of every read, the A4 PDF read back by poppler,
// the export read back, and the page offscreen in both palettes.
#include "desk/state.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "desk/kit/kit_fixture.h"
#include "stock/stock_card_data.h"
#include "stock/stock_card_screen.h"
#include "stock/price_list.h"
#include "stock/stock_take_data.h"
#include "desk/formats.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace tillora::test {
namespace {

// Builds a medicine's history through the store with purchases, sales, returns, counts and an
// import, reads it back with stockMovements, and checks the kinds, quantities and running
// balances. The fixture keeps the signed-in business, a cash payment type, a supplier and the
// person counts are recorded under. Returns, counts and the import are given their time through
// the clock, so setNow has to run before them when their place in the history matters.
// expectReconciles ties the last balance to the stocks table. The PDF and page tests feed the same
// rows to the printed card and to the screen.
class StockCardTest : public KitTest {
protected:
    // The business id has to be known first, because the user lookup that fills `by` filters on
    // it. The name in `by` is what the card later shows as the party of a count.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        supplier = addParty("Dawa Distributors", "Supplier");
        by = {biz, asInt(db().scalar("SELECT id FROM users WHERE business_id = ?", {biz})), QStringLiteral("Otieno")};
    }
    // An empty batch means every stocks row of the product, so it cannot pick out the row without
    // a batch number alone. The sum does not filter on the business, so rows planted for another
    // business under the same product would count too.
    double stockOf(int64_t product, const std::string& batch = {}) {
        double sum = 0;
        for (const Json& r : db().query("SELECT productStock, batch_no FROM stocks WHERE product_id = ?", {product}))
            if (batch.empty() || (r["batch_no"].is_null() ? std::string() : asText(r["batch_no"])) == batch)
                sum += asNum(r["productStock"]);
        return sum;
    }
    // IFNULL lets an empty batch find the row whose batch_no is null as well as one holding an
    // empty string.
    int64_t stockId(int64_t product, const std::string& batch) {
        return asInt(db().scalar("SELECT id FROM stocks WHERE product_id = ? AND IFNULL(batch_no, '') = ?", {product, batch}));
    }
    // Gives back `qty` of the sale's first line of the product.
    void customerReturn(int64_t saleId, int64_t product, double qty) {
        // The sale must hold a line of this product: the result is dereferenced without a check.
        const Json line = *db().queryOne("SELECT id, price FROM sale_details WHERE sale_id = ? AND product_id = ?",
                                         {saleId, product});
        const Json s = *db().queryOne("SELECT * FROM sales WHERE id = ?", {saleId});
        // The value given back is quantity times the line's price, for example 3 at 10 gives 30,
        // and the sale's total and paid amounts are posted lower by that 30.
        const double t = qty * asNum(line["price"]);
        // The id, quantity and amount go as arrays of one entry that belong together by position.
        // The return date comes from Clock, so the last setNow decides where the return falls on
        // the card.
        Api::post("sales-return", Json{{"sale_id", saleId}, {"sale_detail_id", Json::array({line["id"]})}, {"return_qty", Json::array({qty})},
                                       {"return_amount", Json::array({t})}, {"return_date", sstr(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                                       {"totalAmount", asNum(s["totalAmount"]) - t},
                                       {"paidAmount", asNum(s["paidAmount"]) - t}, {"dueAmount", 0},
                                       {"discountAmount", 0}});
    }
    // The mirror of customerReturn for a purchase, valued at the line's price with tax: 5 back at
    // 5 takes 25 off the total and paid amounts. The purchase must hold a line of the product.
    void supplierReturn(int64_t purchaseId, int64_t product, double qty) {
        const Json line = *db().queryOne("SELECT id, purchase_with_tax FROM purchase_details WHERE purchase_id = ? "
                                         "AND product_id = ?",
                                         {purchaseId, product});
        const Json p = *db().queryOne("SELECT * FROM purchases WHERE id = ?", {purchaseId});
        const double t = qty * asNum(line["purchase_with_tax"]);
        Api::post("purchases-return", Json{{"purchase_id", purchaseId}, {"purchase_detail_id", Json::array({line["id"]})},
                                           {"return_qty", Json::array({qty})}, {"return_amount", Json::array({t})}, {"return_date", sstr(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                                           {"totalAmount", asNum(p["totalAmount"]) - t},
                                           {"paidAmount", asNum(p["paidAmount"]) - t}, {"dueAmount", 0},
                                           {"discountAmount", 0}});
    }
    // Keeps the rows' order, so a single comparison checks both which movements are there and
    // their sequence.
    static std::vector<std::string> kinds(const std::vector<Json>& rows) {
        std::vector<std::string> out;
        for (const Json& r : rows) out.push_back(asText(r["type"]));
        return out;
    }
    static std::vector<double> balances(const std::vector<Json>& rows) {
        std::vector<double> out;
        for (const Json& r : rows) out.push_back(asNum(r["balance"]));
        return out;
    }
    // Every balance is the one before plus in less out, and the last is the stock.
    void expectReconciles(int64_t product, const std::string& batch = {}) {
        // An empty batch reads the whole medicine, which matches what stockOf sums for an empty
        // batch.
        const auto rows = stockMovements(db(), biz, product, QString::fromStdString(batch));
        // Stops this helper before rows.back() could be reached on an empty list; the calling test
        // itself goes on.
        ASSERT_FALSE(rows.empty());
        double running = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Json& r = rows[i];
            EXPECT_GE(asNum(r["in"]), 0);
            EXPECT_GE(asNum(r["out"]), 0);
            // The opening row starts the sum from its balance, not from in less out, because a
            // shelf of -3 with no movements gives an opening with 0 in and a balance of -3. Its
            // own balance check therefore cannot fail; the comparison with the stock after the
            // loop is what holds it to account.
            if (i == 0 && r["type"] == "Opening stock") running = asNum(r["balance"]);
            else running += asNum(r["in"]) - asNum(r["out"]);
            EXPECT_NEAR(asNum(r["balance"]), running, 1e-6) << i;
        }
        // The tie to the store: the loop only proves that the rows agree with each other, while
        // this compares their end with the quantities in stocks.
        EXPECT_NEAR(asNum(rows.back()["balance"]), stockOf(product, batch), 1e-6) << "batch " << batch;
    }
    int64_t biz = 0, cash = 0, supplier = 0;
    AdjustBy by;
};

TEST_F(StockCardTest, every_kind_of_movement_with_the_running_balance) {
    // The batch is entered with 0, so the movements explain all of the stock and the card starts
    // with the purchase, not with an opening row.
    const int64_t amoxil = addProduct("Amoxil 500mg", {{"A1", 0, "2027-01-31", 5, 10}});
    const int64_t bought = addPurchase(supplier, {{amoxil, "A1", 100, 5}}, cash, 500, "2026-03-01T08:00:00");
    const int64_t sold = addSale({{amoxil, "A1", 10, 10}}, cash, 100, 0, "2026-03-02T10:00:00");
    // The helpers for returns and counts take no date, so the clock moves on a day before each
    // one. That gives the six movements six different days and a fixed order.
    setNow("2026-03-03 09:00:00");
    customerReturn(sold, amoxil, 3);
    setNow("2026-03-04 09:00:00");
    supplierReturn(bought, amoxil, 5);
    setNow("2026-03-05 09:00:00");
    // A count passes the quantity found, not the difference: 88 are on hand by now, so 84 shows as
    // 4 out.
    applyAdjustment(db(), by, stockId(amoxil, "A1"), QStringLiteral("Count correction"), 84);
    setNow("2026-03-06 09:00:00");
    // The direction follows the numbers and not the reason: 86 found against 84 on hand is 2 in,
    // even under "Damaged".
    applyAdjustment(db(), by, stockId(amoxil, "A1"), QStringLiteral("Damaged"), 86);

    const auto rows = stockMovements(db(), biz, amoxil);
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Purchase", "Sale", "Customer return", "Return to supplier",
                                                      "Adjustment", "Adjustment"}));
    // A null ref means the row's reference is not compared; only the two counts have one that is
    // checked here.
    struct Want {
        double in, out, balance;
        const char* party;
        const char* ref;
    };
    // The balances run 100, less 10 is 90, plus 3 is 93, less 5 is 88, less 4 is 84, plus 2 is 86.
    const Want want[] = {{100, 0, 100, "Dawa Distributors", nullptr},
                         {0, 10, 90, "Walk-in", nullptr},
                         {3, 0, 93, "", nullptr},
                         {0, 5, 88, "", nullptr},
                         {0, 4, 84, "Otieno", "Count correction"},
                         {2, 0, 86, "Otieno", "Damaged"}};
    // Must stop the test on a mismatch, because the loop below uses the row index on `want` as
    // well.
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(asNum(rows[i]["in"]), want[i].in);
        EXPECT_DOUBLE_EQ(asNum(rows[i]["out"]), want[i].out);
        EXPECT_DOUBLE_EQ(asNum(rows[i]["balance"]), want[i].balance);
        EXPECT_EQ(rows[i]["party"], want[i].party);
        if (want[i].ref) {
            EXPECT_EQ(rows[i]["ref"], want[i].ref);
        }
        EXPECT_EQ(rows[i]["batch"], "A1");
    }
    EXPECT_DOUBLE_EQ(stockOf(amoxil), 86);
    EXPECT_EQ(integrity(db()), "ok");
}

TEST_F(StockCardTest, a_quantity_a_price_list_sets_is_the_imports_own_movement_never_an_adjustment) {
    const int64_t amoxil = addProduct("Amoxil 500mg", {{"A1", 10, "2027-01-31", 5, 10}});
    // The sheet below repeats this code together with the same name and batch, so its row lands on
    // the stock already there instead of adding a new medicine or batch.
    db().run("UPDATE products SET productCode = 'AM1' WHERE id = ?", {amoxil});
    setNow("2026-03-05 09:00:00");
    QTemporaryDir dir;
    const QString path = dir.filePath(priceListFileName());
    // Cells are set by column position, so a change in the order of priceListHeader means changing
    // these indexes too. Index 6 is the quantity: its 4 is what brings the stock down from 10.
    ExportRow row(19);
    row[0] = "Amoxil 500mg";
    row[6] = 4.0;
    row[7] = "AM1";
    row[8] = 5.0;
    row[9] = 10.0;
    row[16] = "2027-01-31";
    row[18] = "A1";
    writeWorkbook(path, std::nullopt, priceListHeader(), {row});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ImportAnswer answer =
        uploadPriceList(db(), file.readAll(), priceListFileName(), QString::fromStdString(getAuthToken()));
    // The upload's own message is printed on failure, and the test stops there since the checks
    // below need the import to have gone through.
    ASSERT_EQ(answer.status, 200) << answer.message.toStdString();

    const auto rows = stockMovements(db(), biz, amoxil);
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Opening stock", "Price-list import"}));
    // The sheet's quantity replaces the stock and is not added to it: 10 on hand and 4 in the
    // sheet give 6 out and a balance of 4.
    EXPECT_DOUBLE_EQ(asNum(rows[1]["out"]), 6);
    EXPECT_DOUBLE_EQ(asNum(rows[1]["balance"]), 4);
    EXPECT_EQ(rows[1]["batch"], "A1");
    EXPECT_EQ(rows[1]["date"], "2026-03-05");
    expectReconciles(amoxil);
    // Never a stock-take gain or loss: Stock Losses reads none.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

TEST_F(StockCardTest, the_opening_row_absorbs_what_no_movement_explains) {
    // The opening is worked backwards: stock on hand less what the movements add up to. With 25
    // entered and 5 sold, the shelf holds 20 and the sale explains -5, so the opening is 20 + 5 =
    // 25.
    struct Case {
        const char* name;
        double entered;     // stock entered with the medicine
        double sold;        // then sold
        double shelfAfter;  // the batch set by hand afterwards (<0: left alone)
        std::vector<std::string> kinds;
        double openingIn, firstBalance;
    };
    // In the last case the two expected numbers part: a negative opening is shown in the balance,
    // -3, while the in column stays at 0.
    const Case cases[] = {
        {"no movements, no stock", 0, 0, -1, {"Opening stock"}, 0, 0},
        {"entered with stock, never sold", 25, 0, -1, {"Opening stock"}, 25, 25},
        {"entered and sold", 25, 5, -1, {"Opening stock", "Sale"}, 25, 25},
        {"less on the shelf than the movements explain", 0, 0, -3, {"Opening stock"}, 0, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t id = addProduct(c.name, {{"B", c.entered, "", 1, 2}});
        if (c.sold > 0) addSale({{id, "B", c.sold, 2}}, cash, c.sold * 2);
        // Only -1 leaves the shelf as it is. The -3 of the last case is a quantity like another
        // and is written to the row.
        if (c.shelfAfter != -1) db().run("UPDATE stocks SET productStock = ? WHERE product_id = ?", {c.shelfAfter, id});
        const auto rows = stockMovements(db(), biz, id);
        EXPECT_EQ(kinds(rows), c.kinds);
        EXPECT_EQ(rows[0]["ref"], "Before records");
        // The opening stands for whatever came before the records, so it carries no date, and a
        // reader of the rows has to accept null there.
        EXPECT_TRUE(rows[0]["date"].is_null());
        EXPECT_DOUBLE_EQ(asNum(rows[0]["in"]), c.openingIn);
        EXPECT_DOUBLE_EQ(asNum(rows[0]["balance"]), c.firstBalance);
        expectReconciles(id);
    }
    // Movements that explain the stock within 0.0001: no opening row.
    const int64_t exact = addProduct("Exact", {{"E", 0, "", 1, 2}});
    addPurchase(supplier, {{exact, "E", 10, 1}}, cash, 10);
    EXPECT_EQ(kinds(stockMovements(db(), biz, exact)), (std::vector<std::string>{"Purchase"}));
    // A quantity stored as text that is no number counts as 0; the opening takes it up.
    db().run("UPDATE purchase_details SET quantities = 'lots' WHERE product_id = ?", {exact});
    // The purchase row stays but now explains 0, while the shelf still holds 10, so the opening
    // returns with 10 - 0 = 10.
    const auto rows = stockMovements(db(), biz, exact);
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Opening stock", "Purchase"}));
    EXPECT_DOUBLE_EQ(asNum(rows[0]["in"]), 10);
    expectReconciles(exact);
}

// A count dated by its day alone used to sort before that day's sales, so the
// running balance dipped and rose again around it.
TEST_F(StockCardTest, a_count_keeps_its_place_among_the_days_sales) {
    const int64_t id = addProduct("Panadol", {{"P1", 0, "", 4, 10}});
    addPurchase(supplier, {{id, "P1", 50, 4}}, cash, 200, "2026-03-09T08:00:00");
    setNow("2026-03-10 09:30:00");
    addSale({{id, "P1", 2, 10}}, cash, 20, 0, "2026-03-10T09:30:00");
    setNow("2026-03-10 15:00:00");
    applyAdjustment(db(), by, stockId(id, "P1"), QStringLiteral("Count correction"), 40);
    setNow("2026-03-10 16:00:00");
    addSale({{id, "P1", 5, 10}}, cash, 50, 0, "2026-03-10T16:00:00");
    const auto rows = stockMovements(db(), biz, id);
    // Sorted by its day alone, the count would stand ahead of the 09:30 sale and the balances
    // would read 50, 42, 40, 35. The end is the same, so only the order and the balances in
    // between can show the difference.
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Purchase", "Sale", "Adjustment", "Sale"}));
    // The count finds 40 where 48 were left, so it takes 8 out, and the later sale of 5 leaves 35.
    EXPECT_EQ(balances(rows), (std::vector<double>{50, 48, 40, 35}));
}

TEST_F(StockCardTest, a_batch_narrows_every_kind_and_the_stock) {
    // One row has no batch number and holds 4, the other is B1 with 0, so the medicine as a whole
    // needs an opening row and B1 needs none.
    const int64_t id = addProduct("Brufen", {{"", 4, "", 1, 2}, {"B1", 0, "", 1, 2}});
    addPurchase(supplier, {{id, "B1", 30, 1}}, cash, 30);
    addSale({{id, "B1", 6, 2}}, cash, 12);
    addSale({{id, "", 1, 2}}, cash, 2);
    // Stock without a batch number gives no entry in the list of batches.
    EXPECT_EQ(stockCardBatches(db(), biz, id), QStringList{"B1"});
    const auto rows = stockMovements(db(), biz, id, QStringLiteral("B1"));
    // Neither the opening 4 nor the sale of 1 from the unnumbered stock may show here. B1 ends at
    // 30 - 6 = 24, while the whole medicine ends at 4 + 30 - 7 = 27.
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Purchase", "Sale"}));
    EXPECT_DOUBLE_EQ(asNum(rows.back()["balance"]), 24);
    expectReconciles(id);
    expectReconciles(id, "B1");
}

TEST_F(StockCardTest, rows_of_another_business_never_show) {
    const int64_t id = addProduct("Zinc", {{"Z", 5, "", 1, 2}});
    // The planted rows share the product id and the batch, so the business id alone tells them
    // apart.
    db().run("INSERT INTO stock_adjustments (business_id, product_id, batch_no, difference, adjust_date, created_at) "
             "VALUES (?, ?, 'Z', -99, '2026-03-01', '2026-03-01 10:00:00')",
             {biz + 50, id});
    db().run("INSERT INTO stocks (business_id, product_id, productStock, batch_no) VALUES (?, ?, 1000, 'Z')", {biz + 50, id});
    const auto rows = stockMovements(db(), biz, id);
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"Opening stock"}));
    // With the other business's shelf counted in, this would be 1005. The number is compared
    // directly because stockOf does not filter on the business and would add the 1000.
    EXPECT_DOUBLE_EQ(asNum(rows.back()["balance"]), 5);
}

// Any sequence of sales, returns both ways, purchases and counts: the last
// balance is the stock on hand, for the medicine and for each batch.
TEST_F(StockCardTest, randomized_sequences_always_reconcile) {
    const int64_t id = addProduct("Cetrizine", {{"A", 20, "", 2, 5}, {"B", 0, "", 2, 5}});
    // The fixed seed repeats the same sequence on every run with the same standard library, so a
    // failure can be run again.
    std::mt19937 rng(20261215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int64_t> sales, purchases;
    for (int step = 0; step < 80; ++step) {
        // Ten steps to a day, one an hour from 08:00: step 37 falls on the 13th at 15:00 and the
        // last, 79, on the 17th at 17:00. Whatever the random minute, time only moves forward, so
        // the order of the steps is the order of the movements.
        setNow(QStringLiteral("2026-03-%1 %2:%3:00")
                   .arg(10 + step / 10, 2, 10, QLatin1Char('0'))
                   .arg(8 + step % 10, 2, 10, QLatin1Char('0'))
                   .arg(pick(0, 59), 2, 10, QLatin1Char('0')));
        const std::string batch = pick(0, 1) ? "A" : "B";
        // Read afresh at each step, since it caps the sale: a batch never sells more than it
        // holds. The cast to int rounds down, so 7.5 on hand allows at most 7, and with less than
        // 1 the step does nothing.
        const double onHand = stockOf(id, batch);
        switch (pick(0, 4)) {
        case 0:
            purchases.push_back(addPurchase(supplier, {{id, batch, double(pick(1, 30)), 2}}, cash, 0,
                                            sstr(Clock::now().toString(Qt::ISODate))));
            break;
        case 1:
            if (onHand >= 1)
                sales.push_back(addSale({{id, batch, double(pick(1, int(onHand))), 5}}, cash, 0, 0,
                                        sstr(Clock::now().toString(Qt::ISODate))));
            break;
        case 2:
            if (!sales.empty()) {
                const int64_t s = sales[pick(0, int(sales.size()) - 1)];
                // The same sale can be drawn more than once, so the cap is the line's quantity as
                // it stands now and not the one first sold.
                const double left = db().number("SELECT quantities FROM sale_details WHERE sale_id = ?", {s});
                if (left >= 1) customerReturn(s, id, pick(1, int(left)));
            }
            break;
        case 3:
            if (!purchases.empty()) {
                const int64_t p = purchases[pick(0, int(purchases.size()) - 1)];
                const Json line = *db().queryOne("SELECT d.quantities, st.productStock FROM purchase_details d JOIN "
                                                 "stocks st ON st.id = d.stock_id WHERE d.purchase_id = ?",
                                                 {p});
                // Two limits apply to a return to the supplier: what the purchase line still holds
                // and what is on the shelf. With 30 on the line but 12 left in the batch, at most
                // 12 go back.
                const double most = std::min(asNum(line["quantities"]), asNum(line["productStock"]));
                if (most >= 1) supplierReturn(p, id, pick(1, int(most)));
            }
            break;
        default:
            // The counted quantity runs from 0 to 40.5 in halves. The other steps move whole
            // units, so this is where fractions enter the stock.
            applyAdjustment(db(), by, stockId(id, batch), QStringLiteral("Count correction"), pick(0, 40) + 0.5 * pick(0, 1));
        }
    }
    // The medicine and both batches are checked apart, because a movement booked to the wrong
    // batch would cancel out in the total.
    expectReconciles(id);
    expectReconciles(id, "A");
    expectReconciles(id, "B");
    EXPECT_EQ(integrity(db()), "ok");
}

TEST_F(StockCardTest, the_pdf_is_a4_portrait_with_the_header_on_every_page) {
    const int64_t id = addProduct("Metformin 500mg", {{"M1", 0, "", 1, 2}});
    addPurchase(supplier, {{id, "M1", 500, 1}}, cash, 500);
    for (int i = 0; i < 90; ++i) addSale({{id, "M1", 1, 2}}, cash, 2);
    const auto rows = stockMovements(db(), biz, id, QStringLiteral("M1"));
    // One purchase and 90 sales, enough rows to run past a single page.
    ASSERT_EQ(rows.size(), 91u);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("card.pdf");
    int progressed = 0;
    // The callback counts its calls and returns true each time; the check below expects one call
    // for each page written.
    const int pages = writeStockCardPdf(stockCardDoc(QStringLiteral("Afya Chemist"), QStringLiteral("Metformin 500mg"),
                                                     QStringLiteral("M1"), rows),
                                        pdf, [&](int, int) { return ++progressed > 0; });
    EXPECT_GE(pages, 2);
    EXPECT_EQ(progressed, pages);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // This is also false when the program cannot be started, so the test needs poppler's
    // command-line tools on the path.
    ASSERT_TRUE(info.waitForFinished(kHungMs));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // A4 is about 595.28 by 841.89 points, so the height may be printed as 841 or 842. The width
    // comes first, which is what makes it portrait.
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages)))) << meta.toStdString();
    QProcess text;
    // Only page 2 is read, so the shop, the title and the column heading found in it must have
    // been printed again there. The closing "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                             QStringLiteral("2"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(kHungMs));
    const QString second = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(second.contains(QStringLiteral("Afya Chemist"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Stock card: Metformin 500mg (batch M1)"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Balance"))) << second.toStdString();
}

// The A4 card gives the batch numbers the width they need and wraps a long
// medicine name in its title, so neither is cut while the page has room.
TEST_F(StockCardTest, the_pdf_keeps_batch_numbers_and_a_long_name_whole) {
    const QString name = QStringLiteral("Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets Extended Release "
                                        "Community Wellness Supply Pack of Twenty One Tablets");
    const int64_t id = addProduct(name.toStdString(), {{"AMX-2601", 0, "", 1, 2}, {"AMX-2602", 0, "", 1, 2}});
    addPurchase(supplier, {{id, "AMX-2601", 500, 1}, {id, "AMX-2602", 700, 1}}, cash, 1200);
    addSale({{id, "AMX-2601", 3, 2}, {id, "AMX-2602", 4, 2}}, cash, 14);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("card.pdf");
    ASSERT_EQ(writeStockCardPdf(stockCardDoc(QStringLiteral("Afya Chemist"), name, {}, stockMovements(db(), biz, id, {})),
                                pdf),
              1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(kHungMs));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& whole : {QStringLiteral("AMX-2601"), QStringLiteral("AMX-2602")})
        EXPECT_EQ(all.count(whole), 2) << whole.toStdString() << " in a purchase and a sale:\n" << all.toStdString();
    // Wrapping puts line breaks into the title; simplified() turns each run of white space into
    // one space, so the name can be found as a single string.
    EXPECT_TRUE(all.simplified().contains(QStringLiteral("Stock card: ") + name)) << all.toStdString();
    // The ellipsis character is what a shortened text would end in.
    EXPECT_FALSE(all.contains(QString::fromUtf8("\u2026"))) << "nothing cut:\n" << all.toStdString();
}

// A word of a PDF page with its box, as pdftotext -bbox gives it (points,
// from the page's top left).
struct PdfWord {
    // y grows down the page, so y0 is a word's upper edge and y1 its lower one.
    double x0, y0, x1, y1;
    QString text;
};

std::vector<PdfWord> pdfWords(const QString& pdf, int page) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(run.waitForFinished(kHungMs));
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    // Groups 1 to 4 are the box and group 5 the text. Compiled once and kept for later calls.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // The output is markup, so an ampersand arrives escaped. Only that one is turned back;
        // other entities would stay as written.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), text});
    }
    return out;
}

// A long name in a cell of the A4 table wraps onto further lines inside its
// own column, whole and in order, and its row grows to hold it: the next row
// starts below its last line. A name of one unbroken word is broken within
// it. Nothing is cut.
TEST_F(StockCardTest, the_pdf_wraps_a_long_name_within_its_row) {
    // The first name is 95 characters three times, 285, which is under the cut at 300, and 284
    // once trimmed. The second is 170 characters without a space, so it can only wrap by breaking
    // inside the word.
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"words", QStringLiteral("Dawa Bora Pharmaceutical Distributors Kenya Limited Extended Release Community "
                                 "Wellness Supply ")
                      .repeated(3)
                      .left(300)
                      .trimmed()},
        {"one word", QStringLiteral("DawaBoraPharmaceuticalDistributors").repeated(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t party = addParty(c.name.toStdString(), "Supplier");
        // A new medicine for each case keeps the rows of the one before off this card.
        const int64_t id = addProduct("Metformin 500mg", {{"M1", 0, "", 1, 2}});
        addPurchase(party, {{id, "M1", 500, 1}}, cash, 500, "2026-03-01T09:00:00");
        // The short-named supplier gives the row below the long one; where it starts marks how far
        // the long name may reach.
        addPurchase(supplier, {{id, "M1", 20, 1}}, cash, 20, "2026-03-02T09:00:00");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("card.pdf");
        ASSERT_EQ(writeStockCardPdf(stockCardDoc(QStringLiteral("Afya Chemist"), QStringLiteral("Metformin 500mg"), {},
                                                 stockMovements(db(), biz, id, {})),
                                    pdf),
                  1);
        const std::vector<PdfWord> words = pdfWords(pdf, 1);
        // The party column: from its header to the next one's.
        const auto header = [&](const QString& label) {
            for (const PdfWord& w : words)
                if (w.text == label) return w;
            ADD_FAILURE() << "no header " << label.toStdString();
            return PdfWord{};
        };
        const PdfWord partyHead = header(QStringLiteral("Party")), batchHead = header(QStringLiteral("Batch"));
        // The second purchase's row starts at its date ("02 Mar 2026").
        double nextRow = 0;
        // Looking only to the left of the Party column keeps the match to the date side of the
        // table. Without a match nextRow stays 0 and the assertion below stops the test.
        for (const PdfWord& w : words)
            if (w.text == QLatin1String("02") && w.x1 < partyHead.x0) nextRow = w.y0;
        ASSERT_GT(nextRow, partyHead.y1);
        // The long name's words: in the party column, above the next row,
        // read line by line.
        std::vector<PdfWord> cell;
        // The right edge has no slack: a word running into the Batch column is left out, and the
        // joined text then comes up short. The small allowances at the left and the bottom are for
        // rounding in the boxes.
        for (const PdfWord& w : words)
            if (w.y0 > partyHead.y1 && w.y1 < nextRow + 0.5 && w.x0 >= partyHead.x0 - 1 && w.x1 <= batchHead.x0)
                cell.push_back(w);
        // Words whose tops lie within 1 point count as one line and go by x; otherwise the higher
        // one comes first.
        std::sort(cell.begin(), cell.end(), [](const PdfWord& a, const PdfWord& b) {
            return std::abs(a.y0 - b.y0) > 1 ? a.y0 < b.y0 : a.x0 < b.x0;
        });
        QStringList shown;
        std::set<long> lines;
        for (const PdfWord& w : cell) {
            shown << w.text;
            lines.insert(std::lround(w.y0));
        }
        // Spaces are dropped on both sides, because a wrapped line ends without one and the pieces
        // of the broken word come back as separate words.
        QString joined = shown.join(QString()), whole = c.name;
        joined.remove(QLatin1Char(' '));
        whole.remove(QLatin1Char(' '));
        EXPECT_EQ(joined, whole) << "whole and in order above the next row: " << shown.join(' ').toStdString();
        EXPECT_GE(lines.size(), 3u) << "on several lines";
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(kHungMs));
        EXPECT_FALSE(QString::fromUtf8(text.readAllStandardOutput()).contains(QChar(0x2026))) << "nothing cut";
    }
}

class StockCardScreenTest : public StockCardTest {
protected:
    // The screen gets the window's size less 256 across and 122 down, so 1180x720 leaves 924x598.
    // It is a child of the window, and a test that shows several deletes each before the next.
    StockCardScreen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new StockCardScreen(window.get());
        screen->resize(size.width() - 256, size.height() - 122);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // The card is read and printed while events run, so this belongs after every step that starts
    // a read; checks made sooner could still see the earlier rows. The wait gives up after
    // kHungMs, and the last round of events lets the page take in the result.
    static void settle(StockCardScreen* screen) {
        QElapsedTimer waited;
        waited.start();
        while ((screen->reading() || screen->printing()) && waited.elapsed() < kHungMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(screen->reading());
        QApplication::processEvents();
    }
};

TEST_F(StockCardScreenTest, opened_with_a_medicine_it_shows_the_card_and_exports_it) {
    const int64_t id = addProduct("Amoxil", {{"A1", 0, "", 5, 10}, {"A2", 7, "", 5, 10}});
    addPurchase(supplier, {{id, "A1", 40, 5}}, cash, 200);
    addSale({{id, "A1", 4, 10}}, cash, 40);
    StockCardScreen* screen = shown();
    EXPECT_TRUE(screen->findChild<QLabel*>("cardChoose"));
    // Until a medicine is chosen there is nothing to export.
    EXPECT_FALSE(screen->findChild<QPushButton*>("cardExport")->isEnabled());
    screen->navigated({{QStringLiteral("product_id"), QVariant::fromValue<qlonglong>(id)}});
    settle(screen);
    EXPECT_EQ(screen->grid()->rowCount(), 3); // opening (A2's 7), purchase, sale
    EXPECT_EQ(screen->batches(), (QStringList{"A1", "A2"}));
    auto* batches = screen->findChild<QComboBox*>("cardBatch");
    ASSERT_TRUE(batches);
    EXPECT_EQ(batches->itemText(0), "All batches");
    EXPECT_EQ(batches->itemText(1), "Batch A1");
    // Index 0 is "All batches", so 1 is A1. That batch was entered with 0, so the opening row goes
    // and two rows remain.
    batches->setCurrentIndex(1);
    settle(screen);
    EXPECT_EQ(screen->batch(), "A1");
    EXPECT_EQ(screen->grid()->rowCount(), 2);

    QTemporaryDir dir;
    // The answer has to be queued before the click, which asks for the file name and takes it from
    // here.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, dir.filePath("card.xlsx")});
    screen->findChild<QPushButton*>("cardExport")->click();
    // Opened straight after the click with no settle between, so the export must have finished
    // writing by the time the click returns.
    QFile f(dir.filePath("card.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    XlsxReader reader(f.readAll());
    const auto rows = reader.rows(0);
    ASSERT_GE(rows.size(), 3u);
    const XlsxRow& last = rows.back();
    EXPECT_EQ(last[1].text, "Sale");
    // The balance column of the last row: 40 - 4 = 36 for batch A1. An export that ignored the
    // chosen batch would end at 43, with A2's 7.
    EXPECT_EQ(last[7].number, 36);
}

// At the smallest window the reference reads under the date, so the batch
// and every figure read whole; wider, it has its own column again.
TEST_F(StockCardScreenTest, at_the_smallest_window_the_reference_reads_under_the_date) {
    const int64_t id = addProduct("Amoxil", {{"AMX-2603-KE-LOT-0001", 0, "", 5, 10}});
    addPurchase(supplier, {{id, "AMX-2603-KE-LOT-0001", 1234567, 5}}, cash, 200);
    // The narrow size comes again after the wide one, to show that the folded layout returns. Each
    // round builds a new screen.
    for (const QSize size : {QSize(1180, 720), QSize(1440, 900), QSize(1180, 720)}) {
        SCOPED_TRACE(size.width());
        StockCardScreen* screen = shown(size);
        screen->navigated({{QStringLiteral("product_id"), QVariant::fromValue<qlonglong>(id)}});
        settle(screen);
        const DeskGrid* grid = screen->grid();
        const bool folded = size.width() == 1180;
        QStringList headers;
        for (int c = 0; c < grid->visibleCount(); ++c) headers << grid->headerText(c);
        EXPECT_EQ(headers.contains("Reference"), !folded) << headers.join(", ").toStdString();
        // The reference must not be lost when its column goes: folded, it is the second line of
        // the first cell, and with its own column that line is empty.
        for (int row = 0; row < grid->rowCount(); ++row)
            EXPECT_EQ(grid->cellAt(row, 0).sub, folded ? textOf(grid->shownRow(row), "ref") : QString());
        delete screen;
    }
}

// Pictures in both palettes at the body sizes of windows of 1180x720 and
// 1440x900, with long names, in screenshots/.
TEST_F(StockCardScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longName =
        "Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister pack of fourteen, hospital supply";
    const int64_t id = addProduct(longName, {{"LOT-2026-00000000001-XYZ", 0, "2027-03-11", 61.5, 95}});
    const int64_t longSupplier = addParty("Mombasa Road Pharmaceutical Wholesalers and Distributors Limited", "Supplier");
    addPurchase(longSupplier, {{id, "LOT-2026-00000000001-XYZ", 1200, 60}}, cash, 0);
    const int64_t customer = addParty("Wanjiku Njeri Kamau-Otieno of Kilimani Estate, House 42B");
    // Six sales of 12.5 take 75 from the 1200, leaving 1125, so the count of 1000 below adds a row
    // with 125 out. The pictures thus show fractions and a count beside the long names.
    for (int i = 0; i < 6; ++i) addSale({{id, "LOT-2026-00000000001-XYZ", 12.5, 95}}, cash, 0, customer);
    applyAdjustment(db(), by, stockId(id, "LOT-2026-00000000001-XYZ"), QStringLiteral("Returned to supplier"), 1000);
    // The pictures go to a folder next to the one that holds the test program.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set first, since applyDeskTheme is handed only the application and not
        // which palette to use.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            StockCardScreen* screen = shown(size);
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->choose(Json{{"id", id}, {"productName", longName}});
            settle(screen);
            const QString name =
                QStringLiteral("stockcard-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // The palette and the theme belong to the whole process, so they go back to light for the
    // tests that run after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
