// Stock Runway and Margin Check over a real shop: which medicines and
// batches are listed and how, the period's first day, the stock that can be
// sold, the threshold that filters without reading again, and the workbooks
// read back by a second reader.
#include "desk/kit/card_list.h"
#include "desk/kit/chips.h"
#include "desk/kit/kit_fixture.h"
#include "pharmacy/runway_screens.h"
#include "desk/formats.h"
#include "store/api.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>


namespace tillora::test {
namespace {

// Fixture for both pages: it signs a shop in, builds screens inside the kit's window and reads
// their painted lists back as plain values. Screens are children of that window, so a test that
// doesn't delete its screen leaves it to the parent.
class RunwayScreensTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The sign-in comes first because its result is the business id that the raw inserts and
        // hold calls below rely on; the payment type's id is then kept for the sales that `sold`
        // and the tests record.
        shop.businessId = signIn();
        shop.cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    }
    template <typename Screen>
    Screen* shown(QSize size = QSize(900, 700)) {
        // The window owns the new screen. Deleting it earlier in a test is fine, since a QWidget
        // takes itself off its parent's list of children.
        auto* screen = new Screen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        // This lets the first read start before `settled` looks at `reading()`; if the flag were
        // still false, the wait would end at once.
        QApplication::processEvents();
        settled(screen);
        return screen;
    }
    // Both pages read on a worker: waits for the read to answer.
    template <typename Screen>
    static void settled(Screen* screen) {
        // Pumps events in slices of up to 10 ms rather than sleeping, so the GUI thread keeps
        // running while the worker reads. The clock bounds the wait: a read that never answers
        // fails the expectation instead of hanging the run.
        QElapsedTimer waited;
        waited.start();
        while (screen->reading() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(screen->reading());
        // One more pass for events that the finished read may have left in the queue.
        QApplication::processEvents();
    }
    // A medicine left with `left` in stock after selling `sold` on `day`.
    int64_t sold(const std::string& name, double soldQty, double left, const std::string& day) {
        // The batch starts with sold plus left because the sale takes its quantity off: 30 sold
        // and 5 left means 35 are stocked first. Cost 50 and price 100 give a 50% margin, which
        // keeps these medicines out of the margin list at the thresholds used here.
        const int64_t id = addProduct(name, {{"B1", soldQty + left, "2030-01-01", 50, 100}});
        // With nothing sold no sale is recorded, so the medicine has stock but no sales rate.
        if (soldQty > 0) addSale({{id, "B1", soldQty, 100}}, shop.cash, soldQty * 100, 0, day + "T10:00:00");
        return id;
    }
    // Returns the first sheet as text, header row included, so numbers are compared in the form
    // the reader gives them, such as "11.5". A file that won't open is reported here, and the
    // caller's row count check then stops the test.
    static std::vector<std::vector<QString>> readBack(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        XlsxReader reader(f.readAll());
        std::vector<std::vector<QString>> out;
        for (const XlsxRow& row : reader.rows(0)) {
            std::vector<QString> cells;
            for (const XlsxCell& c : row) cells.push_back(c.text);
            out.push_back(cells);
        }
        return out;
    }
    // The figures of the painted cards in a list, top to bottom, and their colours.
    static QStringList figures(QWidget* screen, const char* list) {
        // Reads the cards from the list rather than from pixels, so cards scrolled out of view
        // count too. A missing list gives an empty result, which fails a comparison instead of
        // crashing.
        QStringList out;
        if (const auto* view = screen->findChild<DeskCardList*>(list))
            for (int i = 0; i < view->count(); ++i) out << view->card(i).figure;
        return out;
    }
    static QColor tone(QWidget* screen, const char* list, int row) {
        // A missing list gives an invalid colour, so a comparison with a hue fails rather than
        // dereferencing null.
        const auto* view = screen->findChild<DeskCardList*>(list);
        return view ? view->model()->index(row, 0).data(DeskCardList::kFigureColourRole).value<QColor>() : QColor();
    }
    // Holds the business id and the cash payment type; `SetUp` fills both before a test body runs.
    Pharmacy shop;
};

// Today is 2026-03-10: the 30 days are 2026-02-09 to today.
TEST_F(RunwayScreensTest, runway_lists_what_sold_in_the_period_with_the_days_its_stock_lasts) {
    sold("Amoxil", 30, 5, "2026-03-01");
    sold("Brufen", 30, 60, "2026-02-09");   // the period's first day
    sold("Cetrizine", 30, 15, "2026-03-10");
    sold("Dawanol", 30, 100, "2026-02-08"); // the day before: not in the period
    sold("Unsold", 0, 10, "2026-03-01");
    // Sold out of its ordinary batch, then given 40 expired and 25 held units below. At 1 a day,
    // counting both would show 65d and put it last; counting neither shows 0d and puts it first.
    const int64_t expired = sold("Expired stock", 30, 0, "2026-03-02");
    addProduct("spare", {}); // keeps ids apart from the next batches
    db().run("INSERT INTO stocks (business_id, product_id, productStock, batch_no, expire_date) VALUES (?, ?, 40, 'OLD', '2026-01-31')",
             {shop.businessId, expired});
    // This batch has no expiry date, so only the hold placed on it can keep it out of the stock
    // that can be sold.
    db().run("INSERT INTO stocks (business_id, product_id, productStock, batch_no) VALUES (?, ?, 25, 'HELD')",
             {shop.businessId, expired});
    placeBatchHold(db(), QStringLiteral("HELD"), shop.businessId, "Otieno", expired, "Expired stock", "Recall");

    auto* screen = shown<StockRunwayScreen>();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    QStringList names;
    for (const RunwayRow& r : screen->rows()) names << r.name;
    // The order is fewest days first: 0, 5, 15, 60. Dawanol is missing because its sale falls one
    // day before the period, Unsold because it has no sales at all.
    EXPECT_EQ(names, (QStringList{"Expired stock", "Amoxil", "Cetrizine", "Brufen"}));
    EXPECT_EQ(figures(screen, "runwayList"), (QStringList{"0d", "5d", "15d", "60d"}))
        << "expired and held batches cannot be sold, so they last no day";
    EXPECT_EQ(tone(screen, "runwayList", 1), hue::red);
    EXPECT_EQ(tone(screen, "runwayList", 2), hue::amber);
    EXPECT_EQ(tone(screen, "runwayList", 3), hue::green);
    // The rate divides by the length of the period, not by the days since the first sale: Amoxil
    // sold on one day only and still gets 30 / 30 = 1.
    EXPECT_DOUBLE_EQ(screen->rows()[1].perDay, 1.0) << "30 sold in 30 days";

    // 14 days: only what sold from 2026-02-25.
    screen->findChild<DeskChips*>("runwayPeriod")->choose("14 days");
    // Another period means another read, and the old rows stay until it answers, so they can't be
    // checked before this wait.
    settled(screen);
    names.clear();
    for (const RunwayRow& r : screen->rows()) names << r.name;
    // Brufen's only sale, on 2026-02-09, now lies before the first day and drops out. The others
    // keep their 30 sold, but over 14 days, so the rate rises to about 2.14 a day.
    EXPECT_EQ(names, (QStringList{"Expired stock", "Amoxil", "Cetrizine"}));
    EXPECT_NEAR(screen->rows()[1].perDay, 30.0 / 14, 1e-9);
}

// The cards are painted by a list (no widgets per card): it holds the first
// 300, the line under it says how many there are; a name cut short shows
// whole as the tooltip over it; the keys scroll the list and a click selects
// nothing (a card was never a button).
TEST_F(RunwayScreensTest, runway_paints_the_first_300_cards_with_their_tooltips_and_keys) {
    const std::string longName = "Amoxicillin and clavulanic acid 625mg film-coated tablets for the night shift, box of 100";
    // Nothing left means 0 days against 30 for the others, so the long name is sure to be card 0,
    // where the tooltip checks look for it.
    sold(longName, 30, 0, "2026-03-01");
    // With the long name this makes 301 medicines, one more than the list holds, which is the
    // smallest number that brings up the line under it.
    for (int i = 0; i < 300; ++i) sold("Medicine " + std::to_string(1000 + i), 30, 30, "2026-03-01");
    auto* screen = shown<StockRunwayScreen>(QSize(700, 600));
    auto* list = screen->findChild<DeskCardList*>("runwayList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), StockRunwayScreen::kShownCards);
    EXPECT_EQ(list->card(0).title, QString::fromStdString(longName));
    EXPECT_EQ(screen->findChild<QLabel*>("runwayMore")->text(), "First 300 of 301. The workbook holds them all.");

    // The rectangle is in viewport coordinates, so the help events and the click below go to the
    // viewport and not to the list itself.
    const QRect card = list->visualRect(list->model()->index(0, 0));
    struct {
        QPoint at;
        QString tip;
    } const cases[] = {
        {card.topLeft() + QPoint(5, 5), QString()},                            // the corner: none
        {card.topLeft() + QPoint(60, 20), QString::fromStdString(longName)},   // the title
    };
    // The corner is tried before the title, while this loop has not yet raised a tooltip, so an
    // empty answer there can't be confused with one left from the title.
    for (const auto& c : cases) {
        // Sending the help event directly gives the answer at once, without moving the pointer and
        // waiting out the hover delay.
        QHelpEvent help(QEvent::ToolTip, c.at, list->viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip) << c.at.x() << "," << c.at.y();
        QToolTip::hideText();
    }

    QScrollBar* bar = list->verticalScrollBar();
    // Without a range to scroll, the End and Home checks would hold with the bar stuck at 0, so
    // the test stops here if the cards fit.
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    // `card` was measured with the list at the top. Home has brought it back there, so the centre
    // still falls on the first card.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    delete screen;
}

// The period's sales are read on a worker: the page says it is loading until
// the first read answers, and another period keeps the list shown until its
// own read answers.
TEST_F(RunwayScreensTest, runway_reads_on_a_worker_and_keeps_its_list_until_the_next_read_answers) {
    sold("Amoxil", 30, 5, "2026-03-01");
    sold("Brufen", 30, 60, "2026-02-09");
    // Built by hand instead of with `shown`, which would wait for the read and hide the loading
    // state this test looks for.
    auto* screen = new StockRunwayScreen(window.get());
    screen->resize(900, 700);
    window->show();
    screen->show();
    QApplication::processEvents(); // the first read starts
    // The worker may already have answered during the event pass above, so the loading widget is
    // only expected while the read is still open.
    if (screen->reading()) {
        EXPECT_TRUE(screen->findChild<QWidget*>("runwayLoading"));
    }
    settled(screen);
    EXPECT_FALSE(screen->findChild<QWidget*>("runwayLoading"));
    EXPECT_EQ(figures(screen, "runwayList"), (QStringList{"5d", "60d"}));
    screen->setPeriod(14);
    // No events run between `setPeriod` and these checks, so the page has to be marked as reading,
    // with sharing turned off, by the time the call returns.
    EXPECT_TRUE(screen->reading());
    EXPECT_EQ(figures(screen, "runwayList"), (QStringList{"5d", "60d"})) << "the list stays until the read answers";
    EXPECT_FALSE(screen->findChild<QToolButton*>("runwayShare")->isEnabled()) << "not the old period's workbook";
    settled(screen);
    // 30 / 14 is about 2.14 a day, and 5 / 2.14 is about 2.33, shown as whole days without the
    // fraction. Brufen's sale is older than 14 days, so its card goes.
    EXPECT_EQ(figures(screen, "runwayList"), QStringList{"2d"}) << "5 left at 30 sold in 14 days";
    EXPECT_TRUE(screen->findChild<QToolButton*>("runwayShare")->isEnabled());
    delete screen;
}

TEST_F(RunwayScreensTest, runway_edge_cases) {
    // Returned in full: the lines sum to 0.
    const int64_t back = addProduct("Returned", {{"B1", 10, "2030-01-01", 5, 10}});
    const int64_t sale = addSale({{back, "B1", 2, 10}}, shop.cash, 20, 0, "2026-03-05T10:00:00");
    // A second line of -2 on the same sale cancels the 2 sold. The medicine still has stock, but
    // with a net of 0 it must not get a row.
    db().run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?, ?, -2)", {sale, back});
    // Negative stock counts as 0.
    const int64_t negative = sold("Negative", 3, 0, "2026-03-05");
    // Set by hand after the sale. At 3 sold in 30 days, or 0.1 a day, a stock of -4 taken as it
    // stands would give -40 days; it has to read as 0 stock and 0d.
    db().run("UPDATE stocks SET productStock = -4 WHERE product_id = ?", {negative});
    auto* screen = shown<StockRunwayScreen>();
    // Stops the test if the returned medicine was listed as well, and protects the `rows()[0]`
    // reads that follow.
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows()[0].name, "Negative");
    EXPECT_EQ(screen->rows()[0].stock, 0);
    EXPECT_EQ(figures(screen, "runwayList"), QStringList{"0d"});

    // No sales at all in the period: the empty state and no share.
    db().run("UPDATE sales SET saleDate = '2025-01-01T10:00:00'");
    // 90 days back from 2026-03-10 reaches 2025-12-11, so sales moved to 2025-01-01 stay outside
    // even the longer period.
    screen->setPeriod(90);
    settled(screen);
    EXPECT_TRUE(screen->findChild<QWidget*>("runwayEmpty"));
    EXPECT_FALSE(screen->findChild<QToolButton*>("runwayShare")->isEnabled());
}

TEST_F(RunwayScreensTest, margin_lists_batches_below_the_threshold_and_counts_those_without_a_price) {
    // The numbers after the expiry date are cost and price, and the margin is taken on the price:
    // 88 and 100 give (100 - 88) * 100 / 100 = 12%.
    addProduct("At cost", {{"C1", 5, "2030-01-01", 100, 100}});         // 0 %
    addProduct("Below cost", {{"C2", 5, "2030-01-01", 120, 100}});      // -20 %
    addProduct("Thin", {{"C3", 5, "2030-01-01", 88, 100}});             // 12 %
    addProduct("Fair", {{"C4", 5, "2030-01-01", 80, 100}});             // 20 %
    addProduct("Good", {{"C5", 5, "2030-01-01", 50, 100}});             // 50 %
    addProduct("No cost", {{"C6", 5, "2030-01-01", 0, 100}});           // neither listed nor counted
    addProduct("No price", {{"C7", 5, "2030-01-01", 40, 0}});           // counted
    addProduct("No price, no cost", {{"C8", 5, "2030-01-01", 0, 0}});   // counted
    addProduct("Sold out", {{"C9", 0, "2030-01-01", 100, 100}});        // ignored by both
    addProduct("Sold out, no price", {{"C10", 0, "2030-01-01", 100, 0}}); // ignored by both

    auto* screen = shown<MarginCheckScreen>();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    // C7 and C8 are counted, whether or not they have a cost. C10 has no price either, but with 0
    // in stock it stays out of the count.
    EXPECT_EQ(screen->data().withoutPrice, 2);
    const QLabel* missing = screen->findChild<QWidget*>("marginNoPrice")->findChild<QLabel*>();
    EXPECT_EQ(missing->text(), "2 batches in stock have no selling price yet.");
    // Lowest margin first. Fair, at 20%, is not below the threshold the page opens with and only
    // appears once 35% is chosen.
    EXPECT_EQ(figures(screen, "marginList"), (QStringList{"-20.0%", "0.0%", "12.0%"}));
    EXPECT_EQ(tone(screen, "marginList", 1), hue::red) << "at cost is red";
    EXPECT_EQ(tone(screen, "marginList", 2), hue::amber);

    // Taken before the chips are touched. The lists below are checked straight after `choose`,
    // with no wait, because the filter works on batches already in memory.
    const int loads = screen->loadCount();
    screen->findChild<DeskChips*>("marginThreshold")->choose("< 35%");
    EXPECT_EQ(figures(screen, "marginList"), (QStringList{"-20.0%", "0.0%", "12.0%", "20.0%"}));
    screen->findChild<DeskChips*>("marginThreshold")->choose("< 10%");
    EXPECT_EQ(figures(screen, "marginList"), (QStringList{"-20.0%", "0.0%"}));
    EXPECT_EQ(screen->loadCount(), loads) << "no new read";
}

// The margins are stepped and ordered in code, no longer by SQL: over stored
// values of every shape (text with a number in front, text without one,
// null, whole numbers, equal margins, a batch whose medicine is gone, another
// business's batch) they equal the one query that used to read them.
TEST_F(RunwayScreensTest, margins_read_in_code_equal_the_plain_query) {
    const int64_t med = addProduct("Shapes", {{"S0", 5, "2030-01-01", 50, 100}});
    const int64_t other = business("Other Chemist");
    // Business 0 stands for the signed-in shop and a null `batch` is stored as SQL null. Stock,
    // cost and price are Json so that one table of cases can hold numbers, text and nulls.
    struct Batch {
        int64_t business;
        int64_t product;
        const char* batch;
        Json stock, cost, price;
    };
    // Text counts by the number in front: "100abc" against cost 80 gives 20%, and cost "95 KSh"
    // gives 5%. "abc" reads as 0, so that batch counts as having no price. A null price is neither
    // above 0 nor at most 0, so it is neither listed nor counted.
    const Batch batches[] = {
        {0, med, "whole", 3, 70, 100},             {0, med, "tie-a", 1, 90, 100},
        {0, med, "tie-b", 1, 90, 100},             {0, med, "text-price", 2, 80, "100abc"},
        {0, med, "text-cost", 2, "95 KSh", 100},   {0, med, "no-number", 2, 50, "abc"},
        {0, med, "null-price", 2, 50, nullptr},    {0, med, "null-cost", 2, nullptr, 100},
        {0, med, "negative", 2, 130, 100},         {0, med, "free", 2, 10, 0},
        {0, med, "text-stock", "4", 99, 100},      {0, med, "sold-out", 0, 99, 100},
        {0, 999999, "gone", 2, 99, 100},           {other, med, "theirs", 2, 99, 100},
        {0, med, nullptr, 1.5, 99.5, 100},
    };
    for (const Batch& b : batches)
        db().run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_with_tax, sales_price) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {b.business ? b.business : shop.businessId, b.product, b.batch ? Json(b.batch) : Json(), b.stock,
                  b.cost, b.price});
    const std::string price = "CAST(s.sales_price AS REAL)", cost = "CAST(s.purchase_with_tax AS REAL)";
    // The reference result. The price test also keeps the division away from zero, the join drops
    // the batch whose medicine is gone, and equal margins fall back to the row id, so tie-a comes
    // before tie-b.
    const auto expected = db().query(
        "SELECT p.productName AS n, s.batch_no AS b, s.purchase_with_tax AS c, s.sales_price AS s, s.productStock AS q, "
        "(" + price + " - " + cost + ") * 100.0 / " + price + " AS m FROM stocks s JOIN products p ON p.id = s.product_id "
        "WHERE s.business_id = ? AND s.productStock > 0 AND " + price + " > 0 AND " + cost + " > 0 AND (" + price +
            " - " + cost + ") * 100.0 / " + price + " < 35 ORDER BY m, s.id",
        {shop.businessId});
    // There is no join here, so the count goes by the batch alone. "no-number" and "free" match,
    // which makes 2.
    const int64_t withoutPrice = db().count(
        "SELECT COUNT(*) FROM stocks s WHERE s.business_id = ? AND s.productStock > 0 AND " + price + " <= 0",
        {shop.businessId});

    // Calls the loader directly, without a screen. Its candidates run up to 35%, the widest
    // threshold chosen in these tests, so narrower ones can be filtered from them.
    const MarginData got = loadMargins(db(), shop.businessId);
    EXPECT_EQ(got.withoutPrice, withoutPrice);
    ASSERT_EQ(got.candidates.size(), expected.size());
    // Guards against two empty or shortened results agreeing with each other. Eight of the batches
    // above qualify, from "negative" at -30% to "whole" at 30%.
    ASSERT_GE(expected.size(), 8u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const MarginBatch& b = got.candidates[i];
        const Json& e = expected[i];
        EXPECT_EQ(b.name, textOf(e["n"])) << i;
        EXPECT_EQ(b.batch, e["b"].is_null() ? QString() : textOf(e["b"])) << i;
        // Cost and price are compared as stored, so "95 KSh" must come back as that text and not
        // as 95.
        EXPECT_EQ(b.cost, e["c"]) << i;
        EXPECT_EQ(b.price, e["s"]) << i;
        EXPECT_EQ(b.q, asNum(e["q"])) << i;
        // This is exact equality on doubles, so the code has to subtract, multiply by 100 and then
        // divide, as the query does; another order of steps could round differently.
        EXPECT_EQ(b.margin, num(e["m"])) << i;
    }
}

// Both workbooks, read back by the project's reader and by openpyxl.
TEST_F(RunwayScreensTest, workbooks_read_back_by_a_second_reader) {
    // The comma and the quotes check that a name passes through the workbook unchanged.
    sold("Amoxil, 250mg \"syrup\"", 30, 7, "2026-03-01");
    sold("Brufen", 9, 100, "2026-03-01");
    addProduct("Thin", {{"T-1", 5, "2030-01-01", 88.5, 100}});
    QTemporaryDir out;
    const QString runwayFile = out.filePath("runway.xlsx");
    const QString marginFile = out.filePath("margin.xlsx");
    // The answers are queued before sharing and used in order, so the runway page must share first
    // or the two files would swap names.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, runwayFile});
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, marginFile});
    shown<StockRunwayScreen>()->share();
    auto* margin = shown<MarginCheckScreen>();
    margin->share();

    const auto runway = readBack(runwayFile);
    ASSERT_EQ(runway.size(), 3u);
    EXPECT_EQ(runway[0], (std::vector<QString>{"Medicine", "In stock", "Sold per day", "Days left"}));
    EXPECT_EQ(runway[1], (std::vector<QString>{"Amoxil, 250mg \"syrup\"", "7", "1", "7"}));
    // 9 sold in 30 days is 0.3 a day, and 100 / 0.3 is 333.3, written as 333 whole days.
    EXPECT_EQ(runway[2], (std::vector<QString>{"Brufen", "100", "0.3", "333"}));
    const auto margins = readBack(marginFile);
    // A header and one batch: the two medicines made by `sold` have a 50% margin, so only Thin, at
    // 100 - 88.5 = 11.5%, is written.
    ASSERT_EQ(margins.size(), 2u);
    EXPECT_EQ(margins[1], (std::vector<QString>{"Thin", "T-1", "88.5", "100", "11.5"}));

    QProcess python;
    // With `-c`, `sys.argv[0]` is the option itself, so the files start at 1. `ws[2]` is the
    // second row, the first one under the header.
    python.start("/usr/bin/python3", {"-c",
                             "import sys, openpyxl\n"
                             "for f in sys.argv[1:]:\n"
                             "    ws = openpyxl.load_workbook(f).active\n"
                             "    print('|'.join(str(c.value) for c in ws[2]))\n",
                             runwayFile, marginFile});
    ASSERT_TRUE(python.waitForFinished(kHungMs));
    const QByteArray errors = python.readAllStandardError();
    // Only a missing openpyxl module skips the test, and by then the checks with the project's own
    // reader have run. Other Python errors show up in the exit code check below.
    if (errors.contains("No module named 'openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
    EXPECT_EQ(python.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              "Amoxil, 250mg \"syrup\"|7|1|7\nThin|T-1|88.5|100|11.5");
}

TEST_F(RunwayScreensTest, screenshots_in_both_palettes_with_long_names) {
    // At 1 sold a day the stock of 0, 9, 18 and so on gives cards from 0d to 45d, so the pictures
    // show a spread of figures.
    for (int i = 0; i < 6; ++i)
        sold("Amoxicillin and clavulanic acid 625mg film-coated tablets, box of " + std::to_string(i + 1), 30, i * 9, "2026-03-01");
    sold("Co-trimoxazole (sulfamethoxazole and trimethoprim) 960mg tablets for the chronic care clinic, blister of ten, box of 100",
         30, 3, "2026-03-01"); // cut short at both sizes
    // Costs from 90 to 98 against a price of 100 give margins from 10% down to 2%, low enough to
    // be listed.
    for (int i = 0; i < 5; ++i)
        addProduct("Paracetamol and caffeine soluble tablets for adults " + std::to_string(i),
                   {{"BATCH-2026-LONG-000" + std::to_string(i), 5, "2030-01-01", 90.0 + i * 2, 100}});
    addProduct("No price yet", {{"N1", 5, "2030-01-01", 10, 0}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    // The theme is applied before the screens of that palette are built. The pictures are only
    // written, not compared, so the test fails on a failed save and not on a changed look.
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            // The page gets less than the whole window: 1180 x 720 leaves 924 x 598. The file name
            // carries the window size, not this one.
            const QSize body(window.width() - 256, window.height() - 56 - 40 - 26);
            const QString tail = QStringLiteral("-%1-%2x%3.png").arg(dark ? "dark" : "light").arg(window.width()).arg(window.height());
            auto* runway = shown<StockRunwayScreen>(body);
            EXPECT_TRUE(runway->grab().save(QDir(dir).filePath("runway" + tail)));
            // Removed before the next screen is shown, so screens don't pile up in the shared
            // window.
            delete runway;
            auto* margin = shown<MarginCheckScreen>(body);
            EXPECT_TRUE(margin->grab().save(QDir(dir).filePath("margin" + tail)));
            delete margin;
        }
    }
    // The palette is shared by the whole process, so it is set back to light for tests that run
    // after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
