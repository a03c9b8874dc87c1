/*
 * Checks the dashboard from database rows up to the widgets on the page. The fixture writes rows
 * with plain SQL through small helpers and holds a fake navigation target that records which
 * modules were asked for. Some tests call loadDashboard() directly and compare its sums, lists and
 * thirty-day series; others fill a DashboardData by hand and check the words, tiles and colours
 * made from it. The page tests get a DashboardScreen from screen(), which waits for the worker's
 * read. After a later write they call touch() on DeskState to start a reload, and settle the page
 * again before looking at the new figures.
 */
#include "desk/navigation/nav.h"
#include "desk/kit/states.h"
#include "desk/formats.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/session/session.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/toast.h"
#include "office/dashboard/dashboard_chart.h"
#include "office/dashboard/dashboard_screen.h"
#include "platform/prefs.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tillora::test {

namespace {

// The shell as far as the dashboard needs it: which modules were asked for,
// with what, and which modules are not part of the build.
class FakeNav final : public DeskNavTarget {
public:
    // Runs in step with args: entry i of both lists belongs to the same openModule() call.
    QStringList opened;
    std::vector<DeskNavArgs> args;
    // Module ids that built() denies. Left empty, each module counts as present, so a test lists
    // just the ones it wants absent.
    QStringList missing;
    void openModule(const QString& id, const DeskNavArgs& with) override {
        opened << id;
        args.push_back(with);
    }
    bool built(const QString& id) const override { return !missing.contains(id); }
    // The screen is handed over to the target, which must dispose of it. Nothing is shown here, so
    // deleting it at once keeps it from leaking.
    void openPage(const QString&, DeskIcon, QWidget* screen, const QString&) override { delete screen; }
};

} // namespace

// A business built through rows; the clock stands at Tuesday 2026-03-10 09:30.
class DashboardTest : public KitTest {
protected:
    // DeskNav is a singleton that was given a plain pointer to this fixture's member, so the
    // pointer has to be withdrawn before the fixture is destroyed. This also runs for tests that
    // never attached nav.
    void TearDown() override {
        DeskNav::instance().detach(&nav);
        KitTest::TearDown();
    }

    // Dereferences the current session without a check, so a test must call signIn() before using
    // it.
    TlSession session() const { return *DeskState::instance().session(); }

    // The id has to be read straight after the insert, before another insert on the same
    // connection replaces it. Helpers for rows that nothing refers to drop the result.
    static int64_t insert(const std::string& sql, const Args& args) {
        db().run(sql, args);
        return db().lastInsertId();
    }
    // saleDate is a Json so that a test can store a date, an empty string or NULL, which the
    // figures must tell apart. createdAt defaults to this morning, so a sale without a saleDate
    // falls on today unless the test says otherwise.
    static int64_t sale(int64_t biz, double total, double profit, const Json& saleDate,
                        const std::string& createdAt = "2026-03-10 09:00:00", const Json& party = Json(),
                        const std::string& invoice = "S-1") {
        return insert("INSERT INTO sales (business_id, totalAmount, lossProfit, saleDate, created_at, party_id, "
                      "invoiceNumber) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {biz, total, profit, saleDate, createdAt, party, invoice});
    }
    static int64_t payType(int64_t biz, const std::string& name) {
        return insert("INSERT INTO payment_types (business_id, name) VALUES (?, ?)", {biz, name});
    }
    // Records how much of one sale was paid with one payment type. A sale paid in several ways
    // gets several rows, and nothing here checks that they add up to the sale's total.
    static void split(int64_t saleId, int64_t type, double amount) {
        insert("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
               {saleId, type, amount});
    }
    // type is a Json because NULL and an empty string are treated differently when debts are
    // summed.
    static int64_t party(int64_t biz, const std::string& name, const Json& type, double due) {
        return insert("INSERT INTO parties (business_id, name, type, due) VALUES (?, ?, ?, ?)", {biz, name, type, due});
    }
    // The default alert level of 0 keeps a product out of the low stock count, even when its stock
    // is 0.
    static int64_t product(int64_t biz, const std::string& name, double alert = 0) {
        return insert("INSERT INTO products (business_id, productName, alert_qty) VALUES (?, ?, ?)",
                      {biz, name, alert});
    }
    // One stock row of a product. cost goes to purchase_with_tax, the price the stock value is
    // worked out from, and expiry may be a date, an empty string or NULL.
    static void batch(int64_t biz, int64_t productId, double stock, double cost, const Json& expiry,
                      const Json& batchNo = Json()) {
        insert("INSERT INTO stocks (business_id, product_id, productStock, purchase_with_tax, expire_date, batch_no) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {biz, productId, stock, cost, expiry, batchNo});
    }
    static void expense(int64_t biz, double amount, const std::string& date) {
        insert("INSERT INTO expenses (business_id, amount, expenseDate) VALUES (?, ?, ?)", {biz, amount, date});
    }
    static void refill(int64_t biz, const std::string& patient, const std::string& due,
                       const std::string& status = "Active", const Json& phone = Json()) {
        insert("INSERT INTO refills (business_id, patient_name, phone, medicine, next_due, status) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {biz, patient, phone, "Metformin 500mg", due, status});
    }
    // discount is an amount off the whole line, not off each unit: price 10, quantity 3 and
    // discount 5 make 25.
    static void line(int64_t saleId, int64_t productId, double price, double quantity, double discount = 0) {
        insert("INSERT INTO sale_details (sale_id, product_id, price, quantities, discount) VALUES (?, ?, ?, ?, ?)",
               {saleId, productId, price, quantity, discount});
    }

    // The texts of the labels with this object name, in order.
    template <typename Label>
    static QStringList texts(const QWidget& root, const char* name) {
        // findChildren() matches on both class and object name, so the caller has to name the
        // label's real class. The order is that of the widget tree, which lets tests compare whole
        // lists.
        QStringList out;
        for (const Label* label : root.findChildren<Label*>(QString::fromLatin1(name))) out << label->text();
        return out;
    }
    static QStringList tileLabels(const QWidget& root) {
        QStringList out;
        for (const Kpi* tile : root.findChildren<Kpi*>()) {
            out << tile->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"))->text();
        }
        return out;
    }
    // Finds a tile by its shown label, so the result depends on the language and on the user's
    // rights. Returns null when no tile has that label; callers assert on it before use.
    static Kpi* tile(const QWidget& root, const QString& label) {
        for (Kpi* t : root.findChildren<Kpi*>()) {
            if (t->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"))->text() == label) return t;
        }
        return nullptr;
    }
    // A shown dashboard after its first load (read on a worker) has landed.
    std::unique_ptr<DashboardScreen> screen() {
        // The size is fixed so that layout and click positions do not depend on the desktop.
        // Events are processed once after show(), and settleScreen() then waits for the read to
        // finish, whether it succeeds or fails. The caller owns the page and can close it early by
        // resetting the pointer.
        auto page = std::make_unique<DashboardScreen>();
        page->resize(1280, 1000);
        page->show();
        QApplication::processEvents();
        settleScreen(page.get());
        return page;
    }

    // GoogleTest builds a new fixture for each test, so the recorded calls start out empty.
    FakeNav nav;
};

// One set of rows feeds all twelve figures, with a row on each side of most limits. A changed rule
// therefore shows up as a different sum, and the amounts are chosen so that the sum hints at which
// row got in or fell out.
TEST_F(DashboardTest, figures_follow_the_day_payment_party_and_batch_rules) {
    const int64_t biz = signIn();
    const int64_t other = business("Other Chemist");

    // Today's sales: by saleDate, or by created_at when saleDate is empty or missing.
    const int64_t a = sale(biz, 1000, 200, "2026-03-10 08:00:00");
    const int64_t b = sale(biz, 500, 100, "", "2026-03-10 09:00:00");
    sale(biz, 50, 5, Json(), "2026-03-10 09:10:00");
    // saleDate wins over created_at: the row was written today but belongs to yesterday. It adds
    // 300 to the month and nothing to today.
    const int64_t yesterday = sale(biz, 300, 30, "2026-03-09 20:00:00", "2026-03-10 07:00:00");
    sale(biz, 40, 4, "2026-03-11 10:00:00"); // a later day still counts in the month
    // The last day of February, just outside the month. The month is 1000 + 500 + 50 + 300 + 40 =
    // 1890, with a profit of 200 + 100 + 5 + 30 + 4 = 339.
    sale(biz, 700, 70, "2026-02-28 12:00:00");
    sale(other, 9999, 999, "2026-03-10 08:00:00");

    // The type is recognised by its name, and the two kinds differ in strictness. M-Pesa takes
    // both spellings, 300 + 300 = 600. Cash comes to 600 from the type "Cash" alone: the 200 under
    // "cash" is not in the expected figure, nor is yesterday's 300.
    const int64_t cash = payType(biz, "Cash");
    const int64_t cashLower = payType(biz, "cash");
    const int64_t mpesaUpper = payType(biz, "M-PESA");
    const int64_t mpesaLower = payType(biz, "mpesa");
    const int64_t card = payType(biz, "Card");
    split(a, cash, 600);
    split(a, mpesaUpper, 300);
    split(a, card, 100);
    split(b, cashLower, 200);
    split(b, mpesaLower, 300);
    split(yesterday, cash, 300);

    expense(biz, 100, "2026-03-01");
    expense(biz, 50, "2026-03-05 10:00:00");
    expense(biz, 999, "2026-02-28");
    expense(other, 123, "2026-03-05");

    // Customers owe 100 + 20 + 5 = 125: an empty type and "Retailer" count as customers, while the
    // NULL type with its 1000 does not. The supplier's 400 goes to the other side, what the
    // business owes.
    party(biz, "Amina", "Customer", 100);
    party(biz, "Blank type", "", 20);
    party(biz, "No type", Json(), 1000);
    party(biz, "Retail buyer", "Retailer", 5);
    party(biz, "Dawa Ltd", "Supplier", 400);
    party(other, "Elsewhere", "Customer", 77);

    const int64_t p = product(biz, "Amoxil 500");
    // Stock value is quantity times cost over the batches, expired ones included: 50 + 6 + 0 + 8 +
    // 1 + 30 + 1 = 96.
    batch(biz, p, 10, 5, "2026-03-10");    // expires today: not yet expired
    batch(biz, p, 2, 3, "2026-03-09");     // expired
    batch(biz, p, 0, 100, "2026-01-01");   // empty: neither value nor expired
    batch(biz, p, 4, 2, "");               // no date
    batch(biz, p, 1, 1, Json());           // no date
    batch(biz, p, 3, 10, "2026-06-08");    // 90 days from today
    batch(biz, p, 1, 1, "2026-06-09");     // 91 days
    batch(other, product(other, "Theirs"), 50, 50, "2026-01-01");

    const DashboardData d = loadDashboard(session());
    // The keys are the names loadDashboard() files its figures under, and the same names the tiles
    // and the date line read.
    const std::vector<std::pair<const char*, double>> expected = {
        {"sales", 1550}, {"count", 3},       {"profit", 305},  {"cash", 600},  {"mpesa", 600},
        {"month", 1890}, {"monthProfit", 339}, {"expenses", 150}, {"owed", 125}, {"owe", 400},
        {"stockValue", 96}, {"expired", 1},
    };
    for (const auto& [key, value] : expected) EXPECT_DOUBLE_EQ(d.figure(QLatin1String(key)), value) << key;

    // An ASSERT, because the lines below index into the list and a shorter one would be read past
    // its end. The list runs by expiry date; the empty batch and the two without a date are left
    // out.
    ASSERT_EQ(d.expiring.size(), 3u) << "expired and expiring-today batches are listed, day 91 is not";
    EXPECT_EQ(d.expiring[0]["expire_date"], "2026-03-09");
    EXPECT_EQ(d.expiring[1]["expire_date"], "2026-03-10");
    EXPECT_EQ(d.expiring[2]["expire_date"], "2026-06-08");
    EXPECT_EQ(d.expiring[0]["productName"], "Amoxil 500");
}

TEST_F(DashboardTest, cash_today_takes_off_what_todays_returns_handed_back) {
    const int64_t biz = signIn();
    const int64_t other = business("Other Chemist");
    const int64_t cash = payType(biz, "Cash");
    const int64_t sold = sale(biz, 1000, 200, "2026-03-10 08:00:00");
    split(sold, cash, 1000);
    const int64_t before = sale(biz, 300, 30, "2026-03-09 12:00:00");
    split(before, cash, 300);
    // Takes the business apart from the sale, so a return can be booked under one business against
    // another's sale. The last call below uses that to show that the return's own business_id
    // decides.
    auto giveBack = [](int64_t business, int64_t saleId, const char* day, double refund) {
        insert("INSERT INTO sale_returns (business_id, sale_id, invoice_no, return_date, refund) VALUES (?, ?, 'SR-1', ?, ?)",
               {business, saleId, day, refund});
    };
    giveBack(biz, sold, "2026-03-10 10:00:00", 150);   // today: off today's cash
    giveBack(biz, before, "2026-03-10 11:00:00", 50.5); // yesterday's sale returned today: the drawer paid it today
    giveBack(biz, before, "2026-03-09 18:00:00", 99);   // yesterday: not today's
    giveBack(other, sold, "2026-03-10 10:00:00", 77);   // another business
    const DashboardData d = loadDashboard(session());
    // 1000 - 150 - 50.5 = 799.5. The 300 taken yesterday is not in today's cash, yet the refund on
    // that sale is taken off because it was paid out today.
    EXPECT_DOUBLE_EQ(d.figure(QStringLiteral("cash")), 799.5);
    // Refunds lower the cash figure only; today's sales stay at the full 1000.
    EXPECT_DOUBLE_EQ(d.figure(QStringLiteral("sales")), 1000);
}

TEST_F(DashboardTest, series_holds_thirty_days_oldest_first_with_empty_days) {
    const int64_t biz = signIn();
    // Loaded before the first sale is written, so that a business without sales still yields
    // thirty days, each filled with zeros.
    DashboardData none = loadDashboard(session());
    ASSERT_EQ(none.series.size(), 30u);
    for (const DashboardDay& day : none.series) {
        EXPECT_EQ(day.total, 0);
        EXPECT_EQ(day.profit, 0);
    }
    DashboardChart empty;
    empty.setSeries(none.series, true);
    EXPECT_DOUBLE_EQ(empty.scaleTop(), 100) << "no sales: the scale runs to 100";

    sale(biz, 100, 10, "2026-03-10 08:00:00");
    // A negative profit is summed as it stands: today's profit is 10 - 5 = 5. The empty saleDate
    // also shows that the series falls back to created_at as the day's figures do.
    sale(biz, 50, -5, "", "2026-03-10 09:00:00");
    sale(biz, 80, 8, "2026-02-09 10:00:00");  // 29 days ago: the oldest bar
    sale(biz, 999, 9, "2026-02-08 23:59:59"); // 30 days ago: not shown
    sale(biz, 777, 7, "2026-03-11 08:00:00"); // tomorrow: not shown
    const DashboardData d = loadDashboard(session());
    ASSERT_EQ(d.series.size(), 30u);
    // Thirty days with today as the last: 20 days from 9 to 28 February and 10 in March.
    EXPECT_EQ(d.series.front().d, "2026-02-09");
    EXPECT_DOUBLE_EQ(d.series.front().total, 80);
    EXPECT_EQ(d.series.back().d, "2026-03-10");
    EXPECT_DOUBLE_EQ(d.series.back().total, 150);
    EXPECT_DOUBLE_EQ(d.series.back().profit, 5);
    // A day between two sales keeps its place with a total of 0, so that an index always stands
    // for the same number of days after the first.
    EXPECT_EQ(d.series[1].d, "2026-02-10");
    EXPECT_EQ(d.series[1].total, 0);

    DashboardChart chart;
    chart.resize(620, 250);
    chart.setSeries(d.series, true);
    // The largest day total, 150, plus 15% of headroom gives 172.5.
    EXPECT_DOUBLE_EQ(chart.scaleTop(), 150 * 1.15) << "profit does not raise the scale";
    EXPECT_EQ(chart.dayLabel(0), "");
    // Index 4 is four days after 9 February. Not each day is labelled, as index 0 above shows, but
    // the last one is.
    EXPECT_EQ(chart.dayLabel(4), "13 Feb");
    EXPECT_EQ(chart.dayLabel(29), "10 Mar") << "the last label is today's";
    const auto bars = chart.bars();
    // With profit shown the bars come in pairs, sales at 2 * day and profit at 2 * day + 1. Today
    // is day 29, so its bars are 58 and 59.
    ASSERT_EQ(bars.size(), 60u);
    EXPECT_DOUBLE_EQ(bars[0].rect.width(), 6);
    EXPECT_DOUBLE_EQ(bars[1].rect.left() - bars[0].rect.right(), 2) << "profit bar 2 beside the sales bar";
    // The point takes its x from the bar and a fixed y of 150. The same height is used for the
    // profit bar below, although a profit of 5 is just 3% of the scale.
    const QPoint onToday(static_cast<int>(bars[58].rect.center().x()), 150);
    EXPECT_EQ(chart.tipAt(onToday), "10 Mar\nSales 150.00");
    const QPoint onProfit(static_cast<int>(bars[59].rect.center().x()), 150);
    EXPECT_EQ(chart.tipAt(onProfit), "10 Mar\nProfit 5.00");

    chart.setSeries(d.series, false);
    // Without profit the index of a bar is the day itself, and the bar is 10 wide instead of 6.
    ASSERT_EQ(chart.bars().size(), 30u) << "only sales bars without the profit right";
    EXPECT_DOUBLE_EQ(chart.bars()[0].rect.width(), 10);
}

TEST_F(DashboardTest, compact_numbers_for_the_scale) {
    // 999999 is the case to watch: rounded to thousands it would read "1000K", so it must move up
    // to "1M". One decimal is kept where it says something (1.2K) and dropped where it is zero
    // (1K), and a negative number is shortened like a positive one.
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0"},        {25, "25"},      {950, "950"},     {1000, "1K"},  {1200, "1.2K"},
        {12500, "12.5K"}, {125000, "125K"}, {999999, "1M"}, {3400000, "3.4M"}, {-1500, "-1.5K"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(compactNumber(value), text) << value;
}

TEST_F(DashboardTest, low_stock_tile_counts_all_while_the_list_shows_eight) {
    const int64_t biz = signIn("staff");
    for (int i = 0; i < 20; ++i) {
        // The number is padded to two digits so that order by name equals order by number;
        // unpadded, "Med 10" would come before "Med 2". The alert level of 5 is above each stock
        // of 0 to 4, so all twenty count as low.
        const int64_t p = product(biz, "Med " + QString::number(i).rightJustified(2, '0').toStdString(), 5);
        if (i % 5) batch(biz, p, i % 5, 1, Json()); // stock 0 to 4; every fifth has no batch at all
    }
    const int64_t fine = product(biz, "Enough", 5);
    batch(biz, fine, 6, 1, Json());
    // Added up plainly, 6 - 3 = 3 would be under the level of 5 and make this the 21st low
    // product.
    batch(biz, fine, -3, 1, Json()); // a negative batch does not pull the stock down
    // Stock 0 with an alert level of 0: a product without a level is never low.
    batch(biz, product(biz, "No level"), 0, 1, Json());

    const DashboardData d = loadDashboard(session());
    EXPECT_DOUBLE_EQ(d.figure("lowStock"), 20);
    // The list is cut at eight while the figure above still says 20. Lowest stock comes first,
    // then name: Med 00, 05, 10 and 15 have no stock, and Med 01, 06, 11 and 16 have one.
    ASSERT_EQ(d.lowStock.size(), 8u);
    EXPECT_EQ(d.lowStock[0]["productName"], "Med 00");
    EXPECT_EQ(asNum(d.lowStock[0]["stock"]), 0);
    EXPECT_EQ(d.lowStock[3]["productName"], "Med 15");
    EXPECT_EQ(d.lowStock[4]["productName"], "Med 01") << "then stock 1, by name";

    const auto tiles = dashboardTiles(d, false);
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[6].label, "Low stock");
    EXPECT_EQ(tiles[6].value, "20");
    // An empty module id: this tile leads nowhere when clicked.
    EXPECT_EQ(tiles[6].opens, "");
}

TEST_F(DashboardTest, short_lists_of_refills_recent_sales_and_best_sellers) {
    const int64_t biz = signIn();
    const int64_t other = business("Other Chemist");
    // Overdue refills stay listed, and the list looks three days ahead: 13 March is in, 14 March
    // is out. A refill must also be active, so the stopped one is missing although it is due
    // today.
    refill(biz, "Late", "2026-03-01");
    refill(biz, "Due in three", "2026-03-13");
    refill(biz, "Due in four", "2026-03-14");
    refill(biz, "Stopped", "2026-03-10", "Stopped");
    refill(other, "Elsewhere", "2026-03-10");
    const DashboardData refills = loadDashboard(session());
    ASSERT_EQ(refills.refills.size(), 2u);
    EXPECT_EQ(refills.refills[0]["patient_name"], "Late");
    EXPECT_EQ(refills.refills[1]["patient_name"], "Due in three");

    const int64_t amina = party(biz, "Amina", "Customer", 0);
    // A customer of another business, put on one of our sales below to check that the name does
    // not leak across.
    const int64_t foreign = party(other, "Not ours", "Customer", 0);
    const int64_t pa = product(biz, "Panadol");
    const int64_t pb = product(biz, "Brufen");
    const int64_t first = sale(biz, 100, 10, "2026-03-02 10:00:00", "2026-03-02 10:00:00", amina, "S-001");
    line(first, pa, 10, 3, 5);                                                            // 25
    line(first, pb, 20, 2);                                                               // 40
    // A hundred units sold in February would put Panadol far ahead if best sellers were not
    // limited to this month. The created_at of "x" is no date at all and does no harm, as it is
    // not looked at when saleDate is filled.
    line(sale(biz, 10, 1, "2026-02-27 10:00:00", "x", Json(), "S-002"), pa, 10, 100);     // last month
    const int64_t third = sale(biz, 30, 3, "2026-03-10 09:00:00", "x", foreign, "S-003");
    line(third, pa, 10, 2);                                                               // 20
    for (int i = 4; i <= 9; ++i) sale(biz, i, 0, "2026-03-10 09:00:00", "x", Json(), "S-00" + std::to_string(i));

    const DashboardData d = loadDashboard(session());
    // Nine sales were written and eight are shown. S-001 falls out although its saleDate, 2 March,
    // is later than that of S-002, 27 February: the list does not go by saleDate.
    ASSERT_EQ(d.recent.size(), 8u);
    EXPECT_EQ(d.recent[0]["invoiceNumber"], "S-009") << "newest first";
    EXPECT_EQ(d.recent[6]["invoiceNumber"], "S-003");
    EXPECT_TRUE(d.recent[6]["customer"].is_null()) << "another business's party is never shown";
    EXPECT_EQ(d.recent[7]["invoiceNumber"], "S-002");

    ASSERT_EQ(d.bestSellers.size(), 2u);
    EXPECT_EQ(d.bestSellers[0]["productName"], "Panadol");
    // Panadol makes 25 + 20 = 45 from 3 + 2 = 5 units and so beats Brufen's 40. Without the
    // discount it would be 50.
    EXPECT_DOUBLE_EQ(asNum(d.bestSellers[0]["amount"]), 45);
    EXPECT_DOUBLE_EQ(asNum(d.bestSellers[0]["q"]), 5);
    EXPECT_EQ(d.bestSellers[1]["productName"], "Brufen");
}

TEST_F(DashboardTest, greeting_follows_the_hour_and_takes_the_first_name) {
    // The times sit on both sides of each change: afternoon starts at 12:00 sharp and evening at
    // 17:00. The name is cut at the first white space, a tab included, and an empty name leaves
    // the comma and blank in place.
    const std::vector<std::tuple<QTime, QString, QString>> cases = {
        {QTime(9, 30), "", "Good morning, "},
        {QTime(11, 59), "Otieno Kamau", "Good morning, Otieno"},
        {QTime(12, 0), "Otieno", "Good afternoon, Otieno"},
        {QTime(16, 59), "Otieno", "Good afternoon, Otieno"},
        {QTime(17, 0), "Otieno", "Good evening, Otieno"},
        {QTime(23, 59), "Wanjiru\tN.", "Good evening, Wanjiru"},
    };
    for (const auto& [time, name, text] : cases) EXPECT_EQ(dashboardGreeting(time, name), text) << qPrintable(name);

    // The date line needs just these two figures, so no database is read here.
    DashboardData d;
    d.figures["count"] = 4;
    d.figures["sales"] = 1200;
    EXPECT_EQ(dashboardDateLine(QDate(2026, 3, 10), d),
              QString::fromUtf8("Tuesday, 10 March 2026  \u00B7  4 sales today, KSh 1,200.00"));
}

// In Swahili the page's own words are Swahili; names, dates and sums stay.
TEST_F(DashboardTest, greeting_date_line_tiles_and_reminder_in_swahili) {
    // The locale has to be set before the texts are made, since they are worded when the functions
    // are called.
    state().setLocale(QStringLiteral("sw"));
    const std::vector<std::pair<QTime, QString>> greetings = {
        {QTime(9, 30), "Habari za asubuhi, Otieno"},
        {QTime(12, 0), "Habari za mchana, Otieno"},
        {QTime(17, 0), "Habari za jioni, Otieno"},
    };
    for (const auto& [time, text] : greetings) EXPECT_EQ(dashboardGreeting(time, "Otieno Kamau"), text);
    DashboardData d;
    d.figures = {{"count", 1}, {"sales", 1200}};
    EXPECT_EQ(dashboardDateLine(QDate(2026, 3, 10), d),
              QString::fromUtf8("Jumanne, 10 Machi 2026  \u00B7  mauzo 1 leo, KSh 1,200.00"));
    // The number stands after the noun in Swahili, unlike "3 receipts" in English.
    d.figures["count"] = 3;
    EXPECT_EQ(dashboardTiles(d, true)[0].sub, "risiti 3");
    EXPECT_EQ(backupReminderTitle(QString("2026-03-09 18:00"), QDate(2026, 3, 10)),
              QString("Nakala ya mwisho: 2026-03-09 18:00"));
    // Puts English back by hand. EXPECT goes on after a failure, so this line is still reached; an
    // ASSERT added above would return early and skip it.
    state().setLocale(QStringLiteral("en"));
}

TEST_F(DashboardTest, tiles_without_the_profit_right) {
    DashboardData d;
    d.figures = {{"sales", 1550}, {"count", 3},        {"profit", 305},    {"cash", 600},       {"mpesa", 50},
                 {"month", 1890}, {"monthProfit", 339}, {"expenses", 150}, {"owed", 125},       {"owe", 400},
                 {"stockValue", 96}, {"expired", 0},   {"lowStock", 7}};
    // The same figures go through both calls, so a difference between the lists comes from the
    // profit right alone. The tiles keep their places: without the right, slot 2 turns from
    // today's profit into the month's sales, and slot 6 from stock value into low stock.
    const auto owner = dashboardTiles(d, true);
    const auto staff = dashboardTiles(d, false);
    QStringList ownerLabels, staffLabels;
    for (const auto& t : owner) ownerLabels << t.label;
    for (const auto& t : staff) staffLabels << t.label;
    EXPECT_EQ(ownerLabels, QStringList({"Today's sales", QString::fromUtf8("Cash \u00B7 M-Pesa today"),
                                        "Today's profit", "Customers owe", "Sales this month",
                                        "Expenses this month", "Stock value (cost)", "Expired batches in stock"}));
    EXPECT_EQ(staffLabels[2], "This month");
    EXPECT_EQ(staffLabels[6], "Low stock");
    EXPECT_EQ(staff[2].value, staff[4].value) << "This month and Sales this month show the same amount";
    EXPECT_EQ(staff[2].value, "KSh 1,890.00");
    EXPECT_EQ(owner[1].value, QString::fromUtf8("600.00 \u00B7 50.00"));
    EXPECT_EQ(owner[2].sub, "This month KSh 339.00");
    EXPECT_EQ(owner[3].sub, "We owe suppliers KSh 400.00");
    EXPECT_EQ(owner[0].sub, "3 receipts");
    EXPECT_EQ(owner[7].color, QColor(0x1B, 0xA6, 0x72)) << "no expired batch: green";
    // The tile turns from green to red as soon as the count is above zero.
    d.figures["expired"] = 2;
    EXPECT_EQ(dashboardTiles(d, true)[7].color, QColor(0xE5, 0x48, 0x4D));
    EXPECT_EQ(dashboardTiles(d, true)[7].value, "2");
}

TEST_F(DashboardTest, backup_reminder_until_a_backup_ran_today) {
    // Only the day of the last backup matters, not the hour: 08:15 today silences the reminder,
    // 18:00 yesterday does not. No value means that no reminder is due.
    const QDate today(2026, 3, 10);
    EXPECT_EQ(backupReminderTitle(std::nullopt, today), QString("No backup yet on this computer"));
    EXPECT_EQ(backupReminderTitle(QString("2026-03-10 08:15"), today), std::nullopt);
    EXPECT_EQ(backupReminderTitle(QString("2026-03-09 18:00"), today), QString("Last backup: 2026-03-09 18:00"));
}

TEST_F(DashboardTest, page_shows_the_figures_and_opens_modules) {
    const int64_t biz = signIn();
    sale(biz, 1000, 200, "2026-03-10 08:00:00", "x", Json(), "S-100");
    const int64_t p = product(biz, "Amoxil 500", 10);
    // Two left against an alert level of 10, expiring in 22 days: the one product appears in both
    // the low stock and the expiring list, which is why its name comes twice among the row titles
    // below.
    batch(biz, p, 2, 5, "2026-04-01", "B7");
    // Set up and attached before the page is built, so that its buttons get this answer when they
    // ask whether a module exists.
    nav.missing = {"medicines", "purchase"};
    DeskNav::instance().attach(&nav);

    auto page = screen();
    ASSERT_TRUE(page->loaded());
    EXPECT_TRUE(page->readOffUiThread()) << "the figures are read on a worker";
    EXPECT_FALSE(page->findChild<QProgressBar*>()->isVisible());
    EXPECT_EQ(texts<QLabel>(*page, "dashboardGreeting"), QStringList{"Good morning, Otieno"});
    EXPECT_EQ(texts<QLabel>(*page, "dashboardDateLine"),
              QStringList{QString::fromUtf8("Tuesday, 10 March 2026  \u00B7  1 sale today, KSh 1,000.00")});
    EXPECT_EQ(tileLabels(*page).size(), 8);
    EXPECT_TRUE(page->findChild<QWidget*>("dashboardLegend"));
    // A module not in this build: its button is there, disabled, and says so.
    auto* add = page->findChild<QPushButton*>("dashboardNewMedicine");
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->toolTip(), "Not part of this version yet");
    EXPECT_EQ(texts<QLabel>(*page, "dashboardBackupTitle"), QStringList{"No backup yet on this computer"});
    EXPECT_EQ(texts<ElidedLabel>(*page, "dashboardRowTitle"),
              QStringList({"Amoxil 500", "Amoxil 500", QString::fromUtf8("S-100 \u00B7 Walk-in")}));
    EXPECT_TRUE(texts<ElidedLabel>(*page, "dashboardRowSubtitle").contains(QString::fromUtf8("Batch B7 \u00B7 2 left")));
    EXPECT_EQ(texts<QLabel>(*page, "dashboardListEmpty"), QStringList({"Nothing here. Good!", "Nothing here. Good!"}))
        << "best sellers and refills are empty";
    const auto trailing = page->findChildren<QLabel*>("dashboardRowTrailing");
    ASSERT_EQ(trailing.size(), 3);
    EXPECT_EQ(trailing[0]->palette().color(QPalette::WindowText), QColor(0xE5, 0x48, 0x4D)) << "low stock is danger";
    EXPECT_NE(trailing[2]->palette().color(QPalette::WindowText), QColor(0xE5, 0x48, 0x4D)) << "recent sales is not";

    Kpi* sales = tile(*page, "Today's sales");
    ASSERT_TRUE(sales);
    // The tile is clicked first, so "sales" leads the list of opened modules. The buttons follow
    // in the order of the widget tree, not in the order of the names in the condition.
    click(sales, QPoint(60, 30));
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == "Set up backup" || b->text() == "New sale" || b->text() == "Receive stock") b->click();
    }
    EXPECT_EQ(nav.opened, QStringList({"sales", "pos", "backup"})) << "Receive stock is not in this build";

    // A committed write anywhere reloads the page, on a worker: until the
    // new figures land the page keeps showing the last ones.
    sale(biz, 500, 50, "2026-03-10 09:00:00", "x", Json(), "S-101");
    // The row went in through plain SQL, so the test itself has to announce the write. The checks
    // that follow must run before settleScreen(), while the read is still under way.
    DeskState::instance().touch();
    EXPECT_TRUE(page->reading());
    EXPECT_TRUE(page->loaded());
    EXPECT_TRUE(texts<QLabel>(*page, "dashboardDateLine").value(0).endsWith("1 sale today, KSh 1,000.00"));
    settleScreen(page.get());
    EXPECT_EQ(texts<QLabel>(*page, "dashboardDateLine"),
              QStringList{QString::fromUtf8("Tuesday, 10 March 2026  \u00B7  2 sales today, KSh 1,500.00")});
    EXPECT_TRUE(page->readOffUiThread());

    // A reload that fails once the page has shown keeps the figures and
    // says why in a red toast; the next write reads again.
    db().exec("ALTER TABLE refills RENAME TO refills_away");
    DeskState::instance().touch();
    settleScreen(page.get());
    EXPECT_TRUE(page->loaded());
    EXPECT_TRUE(texts<QLabel>(*page, "dashboardDateLine").value(0).endsWith("2 sales today, KSh 1,500.00"));
    DeskToast* said = DeskToast::current(page.get());
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->isError());
    EXPECT_TRUE(said->message().contains("refills")) << said->message().toStdString();
    // The table gets its name back before the next write, so that the following reload can succeed
    // and pick up S-102: 1000 + 500 + 250 = 1750.
    db().exec("ALTER TABLE refills_away RENAME TO refills");
    sale(biz, 250, 20, "2026-03-10 10:00:00", "x", Json(), "S-102");
    DeskState::instance().touch();
    settleScreen(page.get());
    EXPECT_TRUE(page->loaded());
    EXPECT_TRUE(texts<QLabel>(*page, "dashboardDateLine").value(0).endsWith("3 sales today, KSh 1,750.00"));

    // A closed page no longer listens.
    page.reset();
    // Nothing is checked after this call: the test passes if announcing a write does not reach the
    // destroyed page.
    DeskState::instance().touch();
}

// Every committed write reloads the page: the reload sets the new figures
// and lines on the widgets the page has instead of building it anew (a
// rebuilt page held the window for tens of milliseconds on each sale).
TEST_F(DashboardTest, a_reload_shows_the_new_figures_on_the_same_widgets) {
    const int64_t biz = signIn();
    sale(biz, 1000, 200, "2026-03-10 08:00:00", "x", Json(), "S-100");
    auto page = screen();
    ASSERT_TRUE(page->loaded());
    // These pointers are kept to compare identity after the reload: the same address means that
    // the widget was updated and not replaced.
    QWidget* content = page->findChild<QWidget*>("dashboardContent");
    QLabel* dateLine = page->findChild<QLabel*>("dashboardDateLine");
    Kpi* sales = tile(*page, "Today's sales");
    auto* chart = page->findChild<DashboardChart*>();
    const auto recentTitles = page->findChildren<ElidedLabel*>("dashboardRowTitle");
    ASSERT_TRUE(content && dateLine && sales && chart);
    ASSERT_EQ(recentTitles.size(), 1);
    // Low stock, expiring, best sellers and refills are empty; recent sales has its one line.
    EXPECT_EQ(texts<QLabel>(*page, "dashboardListEmpty").size(), 4);

    // No alert level and no batch, so the product enters neither the low stock nor the expiring
    // list. Only best sellers gains a line, and the count of empty lists drops from four to three.
    const int64_t p = product(biz, "Amoxil 500");
    line(sale(biz, 500, 50, "2026-03-10 09:00:00", "x", Json(), "S-101"), p, 500, 1);
    DeskState::instance().touch();
    settleScreen(page.get());

    EXPECT_EQ(page->findChild<QWidget*>("dashboardContent"), content);
    EXPECT_EQ(page->findChild<QLabel*>("dashboardDateLine"), dateLine);
    EXPECT_EQ(tile(*page, "Today's sales"), sales);
    EXPECT_EQ(page->findChild<DashboardChart*>(), chart);
    // The recent sale's line now shows the newer sale; the best sellers' line before it is new.
    EXPECT_EQ(page->findChildren<ElidedLabel*>("dashboardRowTitle").value(1), recentTitles[0]);
    EXPECT_EQ(dateLine->text(), QString::fromUtf8("Tuesday, 10 March 2026  \u00B7  2 sales today, KSh 1,500.00"));
    EXPECT_EQ(sales->valueLabel()->text(), kes(1500));
    EXPECT_EQ(chart->series().back().total, 1500);
    EXPECT_EQ(texts<ElidedLabel>(*page, "dashboardRowTitle"),
              QStringList({"Amoxil 500", QString::fromUtf8("S-101 \u00B7 Walk-in"), QString::fromUtf8("S-100 \u00B7 Walk-in")}))
        << "best sellers gained its first line, recent sales a second";
    EXPECT_EQ(texts<QLabel>(*page, "dashboardListEmpty").size(), 3);
}

// Why the automatic backup failed is on the reminder, so the owner can mend
// it (a drive unplugged) instead of guessing; a failure after a good backup
// the same day still shows.
TEST_F(DashboardTest, the_backup_reminder_says_why_the_automatic_backup_failed) {
    signIn("staff");
    const QString why = "The backup could not be made: the folder E:/Backups cannot be created. Is the drive plugged in?";
    // error is just a switch: empty means no failure is stored, anything else stores the long text
    // above. Empty title and line lists mean that the labels are not on the page at all.
    const struct {
        const char* last;
        const char* error;
        QStringList title;
        QStringList line;
    } cases[] = {
        {"2026-03-09 18:00", "", {"Last backup: 2026-03-09 18:00"}, {}},
        {"2026-03-09 18:00", "x", {"Last backup: 2026-03-09 18:00"}, {"The last automatic backup failed: " + why}},
        {"2026-03-10 07:45", "x", {"Last backup: 2026-03-10 07:45"}, {"The last automatic backup failed: " + why}},
        {"2026-03-10 07:45", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " / " + c.error);
        // Stored before screen() builds the page. Each round gets a page of its own, destroyed at
        // the end of the round, and the error key is removed when unused so that the round before
        // does not carry over.
        Prefs::instance().setString("desk_backup_last", c.last);
        if (*c.error)
            Prefs::instance().setString("desk_backup_error", why);
        else
            Prefs::instance().remove("desk_backup_error");
        auto page = screen();
        EXPECT_EQ(texts<QLabel>(*page, "dashboardBackupTitle"), c.title);
        EXPECT_EQ(texts<QLabel>(*page, "dashboardBackupError"), c.line);
    }
}

TEST_F(DashboardTest, staff_page_without_profit_backup_done_and_new_medicine_form) {
    signIn("staff");
    // A backup from this morning and no stored failure: both are needed for the reminder to stay
    // away.
    Prefs::instance().setString("desk_backup_last", "2026-03-10 07:45");
    DeskNav::instance().attach(&nav);

    auto page = screen();
    EXPECT_EQ(texts<QLabel>(*page, "dashboardGreeting"), QStringList{"Good morning, Wanjiru"});
    const QStringList labels = tileLabels(*page);
    EXPECT_TRUE(labels.contains("This month"));
    EXPECT_TRUE(labels.contains("Low stock"));
    EXPECT_FALSE(labels.contains("Today's profit"));
    EXPECT_FALSE(labels.contains("Stock value (cost)"));
    EXPECT_FALSE(page->findChild<QWidget*>("dashboardLegend"));
    EXPECT_FALSE(page->findChild<DashboardChart*>()->showsProfit());
    EXPECT_FALSE(page->findChild<QWidget*>("dashboardBackupCard")) << "a backup ran today";

    auto* add = page->findChild<QPushButton*>("dashboardNewMedicine");
    ASSERT_TRUE(add);
    ASSERT_TRUE(add->isEnabled());
    add->click();
    // An ASSERT, because args.back() on an empty vector is undefined; a matching list of opened
    // modules proves that there is an entry.
    ASSERT_EQ(nav.opened, QStringList{"medicines"});
    EXPECT_EQ(nav.args.back().value("action").toString(), "new");
}

TEST_F(DashboardTest, no_session_shows_the_failed_page_with_the_reason_instead_of_a_spinner) {
    // No signIn() here, so the first read has no session to work with. The page must still come to
    // rest: not loaded, no progress bar, and a retry button in sight.
    auto page = screen();
    EXPECT_FALSE(page->loaded());
    EXPECT_FALSE(page->findChild<QProgressBar*>()->isVisible());
    EXPECT_EQ(page->failure(), "Not signed in");
    EXPECT_TRUE(page->failedPage()->retryButton()->isVisible());
}

} // namespace tillora::test
