// Smart reorder: the suggested quantity worked out exactly, the candidates of
// one grouped pass against the per-medicine reads, sellable stock only, and
// the purchase orders made from the ticked rows.
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/settings.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "stock/smart_reorder_data.h"
#include "stock/smart_reorder_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/documents.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks smart reorder from the inside out. suggestedOrder() is tested on plain numbers first,
// then the settings and the period they give, then reorderCandidates() against a separate query
// over the same data. From there the rows go on to createReorderOrders(), which groups them by
// supplier into documents, and to the screen, which ticks, edits, exports and orders them. The
// fixture's clock, the day passed to the reads and the day written into the comparison query are
// all 10 March 2026 and must change together.
TEST(SuggestedOrder, worked_values) {
    // The cases follow one rule: sold / period x (cover + lead) - stock, rounded up and not below
    // 0. With stock at or below the level, the result is at least 2 x level - stock. In the first
    // case 60 / 30 x 21 = 42, less 10 is 32, which beats the floor 2 x 20 - 10 = 30.
    struct Case {
        int cover, lead, period;
        double level, sold, stock, want;
    } cases[] = {
        {14, 7, 30, 20, 60, 10, 32}, // daily 2: 42 - 10, above the floor 30
        {14, 7, 30, 20, 0, 5, 35},   // the floor 2 x 20 - 5
        {14, 7, 30, 0, 3, 0, 3},     // 2.1 rounded up
        {14, 7, 30, 20, 0, 21, 0},   // above the level, nothing sold
        {14, 7, 30, 20, 0, 20, 20},  // at the level
        {14, 7, 7, 0, 9, 0, 27},     // 9 x 21 / 7 is 27 exactly, not 28
        {14, 7, 0, 0, 9, 0, 0},      // no period: no rate
        {14, 7, 30, 0.3, 0, 0.2, 1}, // 0.4 rounded up
        {14, 7, 30, 0, 10, -5, 12},  // a negative stock is owed stock
    };
    // EXPECT lets the loop go on, so one run reports every case that is off, with its inputs.
    for (const auto& c : cases)
        EXPECT_EQ(suggestedOrder(c.cover, c.lead, c.period, c.level, c.sold, c.stock), c.want)
            << c.cover << " " << c.lead << " " << c.period << " " << c.level << " " << c.sold << " " << c.stock;
}

// Exact in whole numbers: the smallest n with n x period >= sold x (cover +
// lead) - stock x period, against every day choice and every sale up to 2,000.
TEST(SuggestedOrder, exact_for_every_day_choice_and_sale) {
    const auto& days = reorderDayChoices();
    // The same choices serve as period, cover and lead, in every combination. Sales go up by one
    // as far as 200 and by seven after it, which keeps the number of runs down, and the three
    // stocks put results on both sides of zero.
    for (const int period : days)
        for (const int cover : days)
            for (const int lead : days)
                for (int sold = 0; sold <= 2000; sold += (sold < 200 ? 1 : 7))
                    for (const int stock : {0, 3, 40}) {
                        // Multiplying through by the period keeps everything whole. For 9 sold, 21
                        // days and a period of 7 it is 189, and 189 / 7 is exactly 27, where a
                        // rate held as a fraction could land just above and round up to 28. The
                        // casts widen to 64 bits before the multiplication.
                        const int64_t numer = int64_t(sold) * (cover + lead) - int64_t(stock) * period;
                        int64_t n = numer / period;
                        // Whole-number division drops the remainder, so a positive one needs a
                        // step up: 63 / 30 is 2 with 3 left, hence 3. A negative result needs no
                        // step, as the next line turns it into 0.
                        if (numer % period != 0 && numer > 0) ++n;
                        const double want = n > 0 ? double(n) : 0.0;
                        // The level is 0, so with these stocks the floor 2 x 0 - stock is never
                        // above 0 and the sales alone decide. ASSERT stops at the first mismatch
                        // instead of printing thousands.
                        ASSERT_EQ(suggestedOrder(cover, lead, period, 0, sold, stock), want)
                            << "period " << period << " cover " << cover << " lead " << lead << " sold " << sold
                            << " stock " << stock;
                    }
}

TEST(ReorderSettingsTest, defaults_and_whole_days) {
    const ReorderSettings d = ReorderSettings::from(Json());
    EXPECT_EQ(d.lead, 7);
    EXPECT_EQ(d.cover, 14);
    EXPECT_EQ(d.period, 30);
    // Days given as text or with a fraction are cut to whole days, 5.9 to 5 and 60.7 to 60. Text
    // that is no number gives 0, not the default of 14.
    const ReorderSettings s = ReorderSettings::from(Json{{"lead", "5.9"}, {"period", 60.7}, {"cover", "x"}});
    EXPECT_EQ(s.lead, 5);
    EXPECT_EQ(s.period, 60);
    EXPECT_EQ(s.cover, 0);
    // Both ends count: 20 days from 9 to 28 February and 10 in March make 30, so the start is 29
    // days before today.
    EXPECT_EQ(reorderPeriodStart(QDate(2026, 3, 10), 30), QDate(2026, 2, 9)) << "30 days, today the last";
}

// Holds the two suppliers and the payment type that purchases and sales refer to, and
// perMedicine(), the second reading that the grouped one has to equal.
class SmartReorderTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        biz = signIn();
        // Made after signIn() and through the API, whose reply carries the new id inside "data".
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        dawa = addParty("Dawa Distributors Ltd", "Supplier");
        harley = addParty("Harleys Kenya", "Supplier");
    }
    void TearDown() override {
        Clock::reset();
        KitTest::TearDown();
    }
    // The candidates read medicine by medicine, as one correlated query.
    std::vector<Json> perMedicine(const ReorderSettings& s) {
        // Written as year, month, day so that it compares as text with the first ten characters of
        // saleDate, where text order is also date order.
        const std::string start = sstr(reorderPeriodStart(QDate(2026, 3, 10), s.period).toString("yyyy-MM-dd"));
        // TOTAL gives 0.0 where SUM would give NULL for a medicine without rows. COALESCE makes a
        // NULL batch number equal to an empty one. The supplier comes from the cheapest line whose
        // party still exists, the newest among equals. The cost needs no party: it is the lowest
        // above 0, else the highest batch cost, else 0. A medicine is a candidate through its
        // level or through a sale in the period. The numbered parameters let two values fill every
        // place.
        return db().query(
            "SELECT p.id, p.productName, p.alert_qty, "
            "(SELECT TOTAL(st.productStock) FROM stocks st WHERE st.product_id=p.id AND st.productStock>0 "
            "  AND (st.expire_date IS NULL OR st.expire_date='' OR st.expire_date>='2026-03-10') "
            "  AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id=st.product_id "
            "  AND COALESCE(h.batch_no,'')=COALESCE(st.batch_no,''))) stock, "
            "(SELECT TOTAL(d.quantities) FROM sale_details d JOIN sales s ON s.id=d.sale_id "
            "  WHERE d.product_id=p.id AND s.business_id=?2 AND SUBSTR(s.saleDate,1,10)>=?1) sold, "
            "(SELECT pu.party_id FROM purchase_details pd JOIN purchases pu ON pu.id=pd.purchase_id "
            "  JOIN parties pa ON pa.id=pu.party_id WHERE pd.product_id=p.id "
            "  ORDER BY pd.purchase_with_tax, pu.id DESC, pd.id DESC LIMIT 1) supplier_id, "
            "(SELECT pa.name FROM purchase_details pd JOIN purchases pu ON pu.id=pd.purchase_id "
            "  JOIN parties pa ON pa.id=pu.party_id WHERE pd.product_id=p.id "
            "  ORDER BY pd.purchase_with_tax, pu.id DESC, pd.id DESC LIMIT 1) supplier, "
            "COALESCE((SELECT MIN(purchase_with_tax) FROM purchase_details WHERE product_id=p.id "
            "  AND purchase_with_tax>0), (SELECT MAX(purchase_with_tax) FROM stocks WHERE product_id=p.id), 0) cost "
            "FROM products p WHERE p.business_id=?2 AND (p.alert_qty>0 OR p.id IN (SELECT d.product_id FROM "
            "sale_details d JOIN sales s ON s.id=d.sale_id WHERE s.business_id=?2 AND SUBSTR(s.saleDate,1,10)>=?1)) "
            "ORDER BY p.id",
            {start, biz});
    }
    int64_t biz = 0, cash = 0, dawa = 0, harley = 0;
};

// Compares the raw candidates with the second reading, then looks at the finished suggestions,
// whose order and added figures the second reading does not cover.
TEST_F(SmartReorderTest, only_sellable_stock_counts_and_the_grouped_pass_matches_the_per_medicine_reads) {
    // 20 on hand by the level, but 12 of it expired and 5 held: 3 sellable.
    const int64_t amoxil = addProduct("Amoxil 500mg", {{"A1", 3, "2028-01-31", 40, 100},
                                                       {"OLD", 12, "2026-03-09", 40, 100},
                                                       {"HELD", 5, "2028-01-31", 40, 100},
                                                       {"NEG", 0, "2028-01-31", 40, 100}},
                                      20);
    // A batch the till sold below nothing (no form or route takes a negative stock).
    db().run("UPDATE stocks SET productStock = -4 WHERE batch_no = 'NEG'");
    db().run("INSERT INTO batch_holds (business_id, product_id, batch_no, reason) VALUES (?,?,'HELD','Recall')",
             {biz, amoxil});
    // No level is given, so Panadol is a candidate through its sales alone. Its empty expiry date
    // counts as not expired.
    const int64_t panadol = addProduct("Panadol", {{"P1", 100, "", 2, 4}});
    const int64_t never = addProduct("Zinc", {}, 10);
    addProduct("Quiet", {{"Q1", 40, "2028-01-31", 1, 2}}); // no level, no sales: not a candidate
    // Purchases and sales move the stock: Panadol starts at 100, gains 10 twice and loses 60 and
    // 50, leaving the 10 expected below. Amoxil goes from 3 to 5 through its two purchases.
    addPurchase(dawa, {{panadol, "P1", 10, 2}}, cash, 0, "2026-03-01T09:00:00");
    addPurchase(harley, {{panadol, "P1", 10, 2}}, cash, 0, "2026-03-02T09:00:00"); // equal cost, newer
    // At a cost of 0 this line sorts first and so names Dawa as supplier, while the lowest cost
    // skips it and takes the 35 paid to the other one.
    addPurchase(dawa, {{amoxil, "A1", 1, 0}}, cash, 0, "2026-03-02T09:00:00");     // a free line
    addPurchase(harley, {{amoxil, "A1", 1, 35}}, cash, 0, "2026-03-03T09:00:00");
    addSale({{panadol, "P1", 60}}, cash, 240, 0, "2026-03-09T10:00:00");
    // The period starts on 9 February, so these 50 are not in the sold figure, though they have
    // left the stock.
    addSale({{panadol, "P1", 50}}, cash, 200, 0, "2026-02-08T10:00:00"); // the day before the 30

    const ReorderSettings s;
    // Whole rows are compared, so a difference in a key, a value or the order by id fails here.
    EXPECT_EQ(reorderCandidates(db(), biz, s, QDate(2026, 3, 10)), perMedicine(s));
    const std::vector<Json> rows = reorderSuggestions(db(), biz, s, QDate(2026, 3, 10));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["id"], panadol) << "the one that sells comes first";
    EXPECT_EQ(rows[0]["sold"], 60.0);
    EXPECT_EQ(rows[0]["stock"], 10.0);
    // 60 sold in 30 days is 2 a day; 21 days need 42, less the 10 on hand is 32. At 2 a day those
    // 10 last the 5 days checked next.
    EXPECT_EQ(rows[0]["need"], 32.0);
    EXPECT_EQ(rows[0]["days"], 5.0);
    EXPECT_EQ(rows[0]["supplier_id"], harley) << "the newer of two equal costs";
    EXPECT_EQ(rows[0]["supplier"], "Harleys Kenya");
    EXPECT_EQ(rows[1]["id"], amoxil);
    EXPECT_EQ(rows[1]["stock"], 5.0) << "expired, held and negative batches are not on hand";
    // Nothing was sold, so the level decides: 2 x 20 - 5 = 35.
    EXPECT_EQ(rows[1]["need"], 35.0);
    EXPECT_EQ(rows[1]["supplier_id"], dawa) << "the free line names the supplier";
    EXPECT_EQ(rows[1]["supplier"], "Dawa Distributors Ltd");
    EXPECT_EQ(rows[1]["cost"], 35.0) << "the lowest cost ignores the free line";
    // Without sales there is no daily rate to divide by, so the days stay null. The workbook
    // writes 9999 in that place.
    EXPECT_TRUE(rows[1]["days"].is_null());
    EXPECT_EQ(rows[2]["id"], never);
    EXPECT_TRUE(rows[2]["supplier_id"].is_null());
}

// The period's sale lines are read as ranges of sale ids and every figure is
// added up by medicine outside SQL. What lies between the period's sales (a
// sale of another business, one entered late but dated before the period, a
// gap of ids), a line without quantity, purchase lines without cost, without
// a party or whose party is gone, and a batch held under an empty number must
// all come out as the medicine-by-medicine reads give them.
TEST_F(SmartReorderTest, figures_added_up_by_medicine_match_the_per_medicine_reads_on_awkward_rows) {
    const int64_t amoxil = addProduct("Amoxil 500mg", {{"A1", 4, "2028-01-31", 40, 100}});
    const int64_t brufen = addProduct("Brufen 400mg", {{"B1", 0, "2028-01-31", 7, 12}});
    const int64_t cipro = addProduct("Ciprofloxacin 500mg", {{"C1", 9, "", 8, 20}});
    // The batch number is NULL while the hold below is entered with empty text. The two must
    // match, which takes these 9 out of the stock and leaves the 2 of batch C2.
    db().run("UPDATE stocks SET batch_no=NULL WHERE product_id=?", {cipro});
    db().run("INSERT INTO batch_holds (business_id, product_id, batch_no, reason) VALUES (?,?,'','Recall')",
             {biz, cipro});
    // C2 has no cost, and MAX skips NULL, so the cost of Cipro comes from the other batch, 8.
    db().run("INSERT INTO stocks (business_id, product_id, productStock, batch_no, purchase_with_tax) "
             "VALUES (?,?,2,'C2',NULL)",
             {biz, cipro});
    // No business is created for this number; it only has to differ from the signed-in one in the
    // sales rows.
    const int64_t other = biz + 1000;
    // Sales get their ids by hand, starting at 101, so that gaps and strangers can be placed
    // between the ones that count.
    int64_t saleId = 100;
    // Writes the rows directly, because these cases need fixed ids, a foreign business and a
    // missing quantity. Ids rise in the order of the calls whatever the date says.
    auto sale = [&](int64_t business, const std::string& date, const std::vector<std::pair<int64_t, Json>>& lines,
                    int64_t step = 1) {
        saleId += step;
        db().run("INSERT INTO sales (id, business_id, saleDate) VALUES (?,?,?)", {saleId, business, date});
        for (const auto& [product, qty] : lines)
            db().run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?,?,?)",
                     {saleId, product, qty});
    };
    sale(biz, "2026-03-01T10:00:00", {{amoxil, 2}, {brufen, 1}});
    sale(other, "2026-03-01T10:05:00", {{amoxil, 100}});
    // Gets id 103, between two sales of March, yet its date lies before the 30 days. A range taken
    // from the first to the last id would wrongly add these 50.
    sale(biz, "2026-02-01T10:00:00", {{amoxil, 50}});
    // The date has no time part, so only its first ten characters can be compared. The line
    // without quantity adds nothing to the sum but still makes Cipro a candidate.
    sale(biz, "2026-03-02", {{amoxil, 3}, {cipro, Json()}});
    // The step of 40 takes the id from 104 to 144, leaving 105 to 143 unused.
    sale(biz, "2026-03-09T18:00:00", {{brufen, 4}}, 40);
    sale(other, "2026-03-09T18:01:00", {{brufen, 100}});
    sale(biz, "2026-03-10T08:00:00", {{amoxil, 0.5}}, 3);
    // Party and cost are Json so that they can be null. The database numbers the purchases in
    // order of the calls, so a later call is the newer purchase.
    auto purchase = [&](const Json& party, const std::vector<std::pair<int64_t, Json>>& lines) {
        db().run("INSERT INTO purchases (business_id, party_id) VALUES (?,?)", {biz, party});
        // Read before the detail lines go in, since each further insert would change the last id.
        const int64_t id = db().lastInsertId();
        for (const auto& [product, cost] : lines)
            db().run("INSERT INTO purchase_details (purchase_id, product_id, purchase_with_tax) VALUES (?,?,?)",
                     {id, product, cost});
    };
    // SQLite sorts NULL before any number, so Brufen's line without cost comes first and names
    // Dawa its supplier, ahead of the 6 paid to Harleys.
    purchase(dawa, {{amoxil, 30}, {brufen, Json()}});
    purchase(harley, {{amoxil, 30}, {brufen, 6}});
    // No party has this id. The line may not name a supplier, yet its 1 is still the lowest cost
    // of Amoxil.
    purchase(99999, {{amoxil, 1}});
    purchase(Json(), {{brufen, 2}});

    // Each period moves the edge: with 1 day only the 0.5 of 10 March counts for Amoxil, with 30
    // days it is 5.5, and with 90 the 50 from February come in as well.
    for (const int period : {1, 7, 30, 90}) {
        ReorderSettings s;
        s.period = period;
        EXPECT_EQ(reorderCandidates(db(), biz, s, QDate(2026, 3, 10)), perMedicine(s)) << period << " days";
    }
    const std::vector<Json> rows = reorderCandidates(db(), biz, ReorderSettings{}, QDate(2026, 3, 10));
    ASSERT_EQ(rows.size(), 3u);
    // 2 + 3 + 0.5, without the 100 of the other business and the 50 of 1 February.
    EXPECT_EQ(rows[0]["sold"], 5.5) << "only the business's sales of the period";
    EXPECT_EQ(rows[0]["supplier_id"], harley) << "the newer of two equal costs";
    EXPECT_EQ(rows[0]["cost"], 1.0) << "a purchase whose supplier is gone still prices the medicine";
    EXPECT_EQ(rows[1]["sold"], 5.0);
    // The 2 comes from the purchase without a party; the cheapest line with one costs 6.
    EXPECT_EQ(rows[1]["cost"], 2.0);
    EXPECT_EQ(rows[2]["id"], cipro) << "a line without quantity is still a sale of the period";
    EXPECT_EQ(rows[2]["sold"], 0.0);
    EXPECT_EQ(rows[2]["stock"], 2.0) << "the batch without number is held by the hold without one";
    EXPECT_TRUE(rows[2]["supplier_id"].is_null());
    EXPECT_EQ(rows[2]["cost"], 8.0) << "never bought: its highest batch cost";
}

// Amoxil and Cetrizine share Dawa, Brufen belongs to Harleys and Zinc was never bought. Ticks,
// edited quantities and suppliers together decide what lands in which document.
TEST_F(SmartReorderTest, ticked_rows_become_one_open_order_per_supplier) {
    const int64_t a = addProduct("Amoxil 500mg", {{"A1", 0, "2028-01-31", 40, 100}}, 10);
    const int64_t b = addProduct("Brufen", {{"B1", 0, "2028-01-31", 3, 5}}, 5);
    const int64_t c = addProduct("Cetrizine", {{"C1", 0, "2028-01-31", 3, 5}}, 5);
    const int64_t z = addProduct("Zinc", {}, 4);
    const int64_t skip = addProduct("Skipped", {}, 4);
    addPurchase(dawa, {{a, "A1", 1, 40}}, cash, 0);
    addPurchase(harley, {{b, "B1", 1, 3}}, cash, 0);
    addPurchase(dawa, {{c, "C1", 1, 3}}, cash, 0);
    std::vector<Json> rows = reorderSuggestions(db(), biz, ReorderSettings{}, QDate(2026, 3, 10));
    ASSERT_EQ(rows.size(), 5u);
    std::set<int64_t> ticked = {a, b, c, z};
    // An edited quantity takes the place of the suggested one, and 0 drops the row. Ticked rows
    // not named here keep their suggestion, which for Amoxil is 2 x 10 - 1 = 19.
    std::map<int64_t, double> edited = {{c, 2.5}, {z, 0}};
    // The list order decides the order of the groups.
    std::sort(rows.begin(), rows.end(), [](const Json& x, const Json& y) { return asInt(x["id"]) < asInt(y["id"]); });
    // Groups are numbered by first appearance: Amoxil opens Dawa's order, Brufen opens the second,
    // and Cetrizine joins the first although it comes after Brufen.
    const std::vector<QString> made = createReorderOrders(rows, ticked, edited);
    EXPECT_EQ(made, (std::vector<QString>{"PO-00001 (Dawa Distributors Ltd)", "PO-00002 (Harleys Kenya)"}))
        << "Zinc ordered at 0 is left out";
    const Json first = *db().queryOne("SELECT * FROM documents WHERE doc_no='PO-00001'");
    EXPECT_EQ(first["status"], "Open");
    EXPECT_EQ(first["notes"], "Made by Smart Reorder");
    EXPECT_EQ(first["party_id"], dawa);
    EXPECT_TRUE(first["updated_at"].is_null());
    EXPECT_EQ(docLinesOf(first["lines"]),
              (std::vector<DocLine>{{a, "Amoxil 500mg", 19, 40}, {c, "Cetrizine", 2.5, 3}}));
    // 19 x 40 = 760 and 2.5 x 3 = 7.5.
    EXPECT_DOUBLE_EQ(asDouble(first["total"]), 767.5);
    // One entry covers the whole run of two orders, and its 4 is the number of ticked rows, Zinc
    // included.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action='Added purchase orders' AND "
                         "detail='Smart Reorder: 4 medicines'"),
              1);
    (void)skip;

    // Without a supplier: one order of its own, named for the toast.
    EXPECT_EQ(createReorderOrders(rows, {z}, {}), (std::vector<QString>{"PO-00003 (no supplier yet)"}));
    // The document carries a placeholder name for the user to replace, different from the wording
    // returned for the message.
    EXPECT_EQ(db().text("SELECT party_name FROM documents WHERE doc_no='PO-00003'"), "Choose supplier");
    // No ticks give an empty result, not an error.
    EXPECT_TRUE(createReorderOrders(rows, {}, {}).empty());

    // A supplier gone since the list was read: no order of the run is kept.
    db().run("PRAGMA foreign_keys=OFF");
    // With foreign keys switched off the supplier can go while purchases still refer to it.
    db().run("DELETE FROM parties WHERE id=?", {harley});
    // Amoxil's supplier still exists and its group comes first, so the failure on Brufen strikes
    // after a valid group.
    EXPECT_THROW(createReorderOrders(rows, {a, b}, {}), UserError);
    // Still the three from before: the order for Amoxil is not kept either, so a run is all or
    // nothing.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM documents"), 3);
}


// Follows one screen through a session: first list, export with an edit, orders, a second press,
// then a new period. Each stage relies on what the one before it left behind.
TEST_F(SmartReorderTest, the_screen_makes_orders_once_and_keeps_its_day_choices) {
    const int64_t a = addProduct("Amoxil 500mg", {{"A1", 0, "2028-01-31", 40, 100}}, 10);
    addProduct("Brufen", {{"B1", 0, "2028-01-31", 3, 5}}, 5);
    addPurchase(dawa, {{a, "A1", 1, 40}}, cash, 0);
    auto* screen = new SmartReorderScreen(window.get());
    screen->resize(1180, 720);
    window->show();
    screen->show();
    QApplication::processEvents();
    // The list is read off the UI thread, so the rows can be looked at only once the screen has
    // settled.
    settleScreen(screen);
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_EQ(screen->ticked().size(), 2u);
    // The day choices read back as the defaults before anything was chosen.
    EXPECT_EQ(DeskSettings::map("reorder"), (Json{{"lead", 7}, {"cover", 14}, {"period", 30}}));
    // The export, with an edited quantity, read back by the project's
    // reader and by openpyxl.
    screen->setQuantity(a, 7.5);
    const QString path = QDir(root()).filePath("reorder.xlsx");
    // The answer has to be waiting before the export button is pressed.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->findChild<QPushButton*>("reorderExport")->click();
    QApplication::processEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto sheet = XlsxReader(file.readAll()).rows(0);
    // Collects the cells as text purely for the failure message below.
    std::string dump;
    for (const auto& r : sheet) {
        for (const XlsxCell& cell : r) dump += cell.text.toStdString() + "|";
        dump += "\n";
    }
    // This workbook has a title row, so the header is row 1 and the first medicine row 2.
    ASSERT_EQ(sheet.size(), 4u) << dump; // the title, the header, two rows
    EXPECT_EQ(sheet[0][0].text, "Reorder suggestions");
    QStringList header;
    for (const XlsxCell& cell : sheet[1]) header << cell.text;
    EXPECT_EQ(header, (QStringList{"Medicine", "In stock", "Sold (30 d)", "Lasts", "Order", "Best supplier",
                                   "Lowest cost", "Value"}));
    EXPECT_EQ(sheet[2][0].text, "Amoxil 500mg");
    EXPECT_EQ(sheet[2][4].number, 7.5) << "the edited quantity";
    // The column holds numbers, so "no sales" is written as 9999 rather than as text.
    EXPECT_EQ(sheet[2][3].number, 9999) << "no sales";
    EXPECT_EQ(sheet[3][5].text, "") << "no supplier";
    // An independent library opens the same file, which would show up a workbook that only the
    // project's own reader understands. Python 3 with openpyxl has to be installed for this step.
    QProcess py;
    py.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"), {"-c",
                                         "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "rows=list(ws.iter_rows(values_only=True))\nprint(rows[2])",
                                         path});
    ASSERT_TRUE(py.waitForFinished(kHungMs));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "('Amoxil 500mg', 1, 0, 9999, 7.5, 'Dawa Distributors Ltd', 40, 760)");

    auto* create = screen->findChild<QPushButton*>("reorderCreate");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), "Create orders (2)");
    create->click();
    // Two rows without a common supplier make two documents: one for Dawa and one still without a
    // supplier.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM documents"), 2);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Created PO-00001 (Dawa Distributors Ltd), PO-00002 (no supplier yet). Open Purchase "
                                  "Orders to send or receive them.");
    // A second press makes nothing: the ticks were cleared.
    settleScreen(screen);
    // Looked up again, because the button found earlier may have been replaced while the screen
    // settled.
    create = screen->findChild<QPushButton*>("reorderCreate");
    EXPECT_FALSE(create->isEnabled());
    // Called directly, past the disabled button, so the method itself must do nothing when no row
    // is ticked.
    screen->createOrders();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM documents"), 2);

    // Works on a copy: the change takes effect when setSettings() hands it back, which also saves
    // it and reads the list again.
    ReorderSettings s = screen->settings();
    s.period = 90;
    screen->setSettings(s);
    settleScreen(screen);
    EXPECT_EQ(DeskSettings::map("reorder")["period"], 90);
    EXPECT_EQ(screen->ticked().size(), 2u) << "a new list ticks every row again";
    delete screen;
}

// In Swahili the screen reads in Swahili while its workbook keeps the English
// header the other tools expect.
TEST_F(SmartReorderTest, the_swahili_screen_exports_the_english_workbook) {
    // One medicine with one purchase is enough: the row has a supplier but no sales, which brings
    // up the "no sales" wording in the grid.
    const int64_t a = addProduct("Amoxil 500mg", {{"A1", 0, "2028-01-31", 40, 100}}, 10);
    addPurchase(dawa, {{a, "A1", 1, 40}}, cash, 0);
    // The language is set before the screen is created, so its texts are made in Swahili from the
    // start.
    state().setLocale(QStringLiteral("sw"));
    auto* screen = new SmartReorderScreen(window.get());
    screen->resize(1180, 720);
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    DeskGrid* grid = screen->findChild<DeskGrid*>();
    ASSERT_TRUE(grid);
    QStringList headers;
    for (int i = 0; i < grid->visibleCount(); ++i) headers << grid->headerText(i);
    EXPECT_TRUE(headers.contains("Mauzo (siku 30)")) << headers.join('|').toStdString();
    EXPECT_TRUE(headers.contains("Zitadumu")) << headers.join('|').toStdString();
    // The column is found by its header text, so the check does not depend on where the column
    // stands.
    EXPECT_EQ(grid->cellAt(0, headers.indexOf("Zitadumu")).text, "Hakuna mauzo");
    EXPECT_EQ(screen->findChild<QPushButton*>("reorderCreate")->text(), "Tengeneza oda (1)");

    const QString path = QDir(root()).filePath("reorder-sw.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->findChild<QPushButton*>("reorderExport")->click();
    QApplication::processEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto sheet = XlsxReader(file.readAll()).rows(0);
    ASSERT_EQ(sheet.size(), 3u);
    QStringList header;
    for (const XlsxCell& cell : sheet[1]) header << cell.text;
    EXPECT_EQ(header, (QStringList{"Medicine", "In stock", "Sold (30 d)", "Lasts", "Order", "Best supplier",
                                   "Lowest cost", "Value"}));
    // The grid says "Hakuna mauzo" for this cell, while the workbook keeps the number whatever the
    // language.
    EXPECT_EQ(sheet[2][3].number, 9999) << "no sales";
    delete screen;
    // Put back so that later tests find English texts again.
    state().setLocale(QStringLiteral("en"));
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names, left in the build folder (screenshots/).
TEST_F(SmartReorderTest, screenshots_in_both_palettes_with_long_names) {
    // The long name alternates with the short one, odd rows taking this supplier, so both lengths
    // appear in one picture.
    const int64_t longSupplier = addParty("Mission for Essential Drugs and Supplies Kenya Limited", "Supplier");
    for (int i = 0; i < 14; ++i) {
        const int64_t p = addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets no. " + std::to_string(i),
                                     {{"L" + std::to_string(i), 500.0 + i, "2028-01-31", 1234.5, 1999}}, 20);
        addPurchase(i % 2 ? longSupplier : dawa, {{p, "L" + std::to_string(i), 10, 1234.5}}, cash, 0, "2026-03-01T09:00:00");
        // Sales fall from 480 to 90 while the stock left rises from 30 to 433, so the rows show
        // different figures. 5 March lies inside the default period.
        addSale({{p, "L" + std::to_string(i), 480.0 - i * 30}}, cash, 0, 0, "2026-03-05T10:00:00");
    }
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto* screen = new SmartReorderScreen(window.get());
            window->show();
            screen->show();
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            // The picture is taken after the reading has ended, so it shows the list and not a
            // screen still waiting for it.
            settleScreen(screen);
            const QString name = QStringLiteral("smartreorder-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // Dark was the last palette drawn, and the state is shared, so light is restored for the tests
    // that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
