// Business insights: the ABC classes by the running share, the figures of a
// small shop over a period, the bars of the busiest hours, and the summary
// the Share action puts on the clipboard, word for word.
#include "desk/kit/chips.h"
#include "desk/worker.h"
#include "desk/kit/kit_fixture.h"
#include "office/insights_data.h"
#include "office/insights_screen.h"
#include "store/api.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

TEST(InsightsAbc, the_running_share_sets_each_class) {
    const struct {
        std::vector<double> values;
        int a, b, c;
    } cases[] = {
        {{70, 20, 5, 5}, 1, 2, 1},
        {{40}, 0, 0, 1},               // one product: its share is exactly 1
        {{0, 0, 0}, 0, 0, 3},          // nothing earned: all C
        {{80, 15, 5}, 1, 1, 1},        // bounds are inclusive
        {{0.7, 0.1, 0.15, 0.05}, 2, 1, 1}, // 0.7 + 0.1 is 0.8 though binary sums fall a hair short or over
        {{}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const AbcCounts k = abcCounts(c.values);
        EXPECT_EQ(k.a, c.a);
        EXPECT_EQ(k.b, c.b);
        EXPECT_EQ(k.c, c.c);
    }
}

TEST(InsightsHours, bars_are_scaled_to_the_largest_hour_counting_the_hours_not_drawn) {
    std::array<double, 24> hours{};
    EXPECT_EQ(insightsBarHeights(hours), std::vector<double>(17, 1.0));
    hours[2] = 200; // 02:30: not drawn, but sets the scale
    hours[9] = 100;
    const auto bars = insightsBarHeights(hours);
    ASSERT_EQ(bars.size(), 17u);
    EXPECT_EQ(bars[9 - 6], 32.0);
    EXPECT_EQ(bars[0], 1.0);
}

class InsightsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        panadol = addProduct("Panadol", {{"P1", 100, "2026-05-01", 5, 10}});
        addProduct("Cetrizine", {{"C1", 30, "", 3, 8}});
        addProduct("Old syrup", {{"O1", 4, "2026-03-09", 2.5, 6}}); // expired yesterday
        sell(4, "2026-03-02T09:15:00");
        sell(2, "2026-03-09T02:30:00");
        sell(1, "2025-12-01T10:00:00"); // before 30 days
    }
    void TearDown() override {
        deskWorkerPool()->waitForDone();
        QApplication::processEvents();
        KitTest::TearDown();
    }
    void sell(double q, const std::string& when) {
        Api::post("sales", Json{{"products", Json::array({{{"product_id", panadol}, {"batch_no", "P1"},
                                                           {"quantities", q}, {"price", 10}, {"purchase_price", 5},
                                                           {"lossProfit", q * 5}}})},
                                {"saleDate", when},
                                {"totalAmount", q * 10},
                                {"paidAmount", q * 10},
                                {"dueAmount", 0},
                                {"discountAmount", 0},
                                {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", q * 10}}})}});
    }
    int64_t biz = 0, cash = 0, panadol = 0;
};

TEST_F(InsightsTest, the_figures_of_the_last_thirty_days) {
    const InsightsData d = loadInsights(db(), biz, 30, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.sales, 60);
    EXPECT_EQ(d.profit, 30);
    EXPECT_EQ(insightsMargin(d), "50.0%");
    EXPECT_EQ(insightsAverage(d), "KSh 30.00");
    // Panadol 93 × 5 + Cetrizine 30 × 3 + Old syrup 4 × 2.5.
    EXPECT_EQ(d.stockCost, 465 + 90 + 10);
    // Panadol (1 May) and the batch of yesterday; the one without a date never expires.
    EXPECT_EQ(d.expiring, 465 + 10);
    EXPECT_EQ(d.a + d.b + d.c, 1);
    EXPECT_EQ(d.c, 1);
    ASSERT_EQ(d.deadStock.size(), 2u);
    EXPECT_EQ(d.deadStock[0]["name"], "Cetrizine");
    EXPECT_EQ(d.hours[2], 20);
    EXPECT_EQ(d.hours[9], 40);
    EXPECT_EQ(d.hours[10], 0); // the sale of December is outside
    ASSERT_EQ(d.payments.size(), 1u);
    EXPECT_EQ(d.payments[0]["n"], "Cash");

    // A business without sales.
    const InsightsData none = loadInsights(db(), business("Other Chemist"), 7, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    EXPECT_EQ(none.sales, 0);
    EXPECT_EQ(insightsMargin(none), "0%");
    EXPECT_EQ(insightsAverage(none), "KSh 0.00");
    EXPECT_EQ(none.a + none.b + none.c, 0);
    EXPECT_TRUE(none.bestSellers.empty());
}

// A sale rung up after the day's Z report counts on the next day's start,
// yet its hour is the one it was rung up in, not midnight's, and not the one
// its row was written in.
TEST_F(InsightsTest, the_busiest_hours_are_those_the_sales_were_rung_up_in) {
    Api::post("sales", Json{{"products", Json::array({{{"product_id", panadol}, {"batch_no", "P1"}, {"quantities", 3},
                                                       {"price", 10}, {"purchase_price", 5}, {"lossProfit", 15}}})},
                            {"saleDate", "2026-03-10T00:00:00"},
                            {"sold_at", "2026-03-09T22:40:00"},
                            {"totalAmount", 30},
                            {"paidAmount", 30},
                            {"dueAmount", 0},
                            {"discountAmount", 0},
                            {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 30}}})}});
    db().run("UPDATE sales SET created_at = '2026-03-10 08:05:00'");
    const InsightsData d = loadInsights(db(), biz, 30, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    EXPECT_EQ(d.hours[22], 30);
    EXPECT_EQ(d.hours[0], 0);
    EXPECT_EQ(d.hours[8], 0);
    EXPECT_EQ(d.hours[2], 20);
    EXPECT_EQ(d.hours[9], 40);
}

TEST_F(InsightsTest, share_copies_the_summary_word_for_word_and_a_chip_reads_its_period) {
    auto* screen = new InsightsScreen(window.get());
    screen->resize(924, 598);
    window->show();
    screen->show();
    QApplication::processEvents();
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    ASSERT_TRUE(screen->data());
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_TRUE(screen->findChild<QToolButton*>("insightsShare")->isEnabled());
    screen->share();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Tillora summary, last 30 days\n"
              "Sales: KSh 60.00 (2 sales)\n"
              "Profit: KSh 30.00\n"
              "Stock at cost: KSh 565.00\n"
              "Expiring within 90 days: KSh 475.00\n"
              "Customers owe: KSh 0.00\n"
              "Owed to suppliers: KSh 0.00");
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Copied. Paste it into WhatsApp, email or a document.");

    screen->findChild<DeskChips*>("insightsChips")->choose("365 days");
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(screen->data()->days, 365);
    EXPECT_EQ(screen->data()->count, 3);
    delete screen;
}

// A period whose read fails keeps the figures shown and says why; the data
// tick reads nothing (the figures change when a period is chosen).
TEST_F(InsightsTest, a_failed_read_keeps_the_figures_and_says_why) {
    auto* screen = new InsightsScreen(window.get());
    screen->resize(924, 598);
    window->show();
    screen->show();
    QApplication::processEvents();
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    ASSERT_TRUE(screen->data());
    ASSERT_EQ(screen->data()->days, 30);

    db().exec("ALTER TABLE parties RENAME TO parties_away");
    screen->choose(7);
    EXPECT_TRUE(screen->loading());
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(screen->loading());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_TRUE(toast()->message().startsWith("The insights could not be read: ")) << toast()->message().toStdString();
    ASSERT_TRUE(screen->data());
    EXPECT_EQ(screen->data()->days, 30) << "the figures shown stay";
    EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
    db().exec("ALTER TABLE parties_away RENAME TO parties");

    const int loads = screen->loadCount();
    DeskState::instance().touch();
    QApplication::processEvents();
    EXPECT_EQ(screen->loadCount(), loads + 1);
    EXPECT_FALSE(screen->loading()) << "the data tick reads nothing";
    EXPECT_TRUE(screen->readOffUiThread());
    delete screen;
}

} // namespace
} // namespace tillora::test

namespace tillora::test {
namespace {

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names, left in the build folder (screenshots/).
TEST_F(InsightsTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longName = addProduct("Amoxicillin and clavulanic acid 625mg film-coated tablets, box of fourteen",
                                        {{"L1", 40, "2026-04-01", 45, 90}});
    Api::post("sales", Json{{"products", Json::array({{{"product_id", longName}, {"batch_no", "L1"},
                                                       {"quantities", 3}, {"price", 90}, {"purchase_price", 45},
                                                       {"lossProfit", 135}}})},
                            {"saleDate", "2026-03-08T16:10:00"},
                            {"totalAmount", 270},
                            {"paidAmount", 270},
                            {"dueAmount", 0},
                            {"discountAmount", 0},
                            {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 270}}})}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto* screen = new InsightsScreen(window.get());
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            window->show();
            screen->show();
            QApplication::processEvents();
            deskWorkerPool()->waitForDone();
            for (int i = 0; i < 5; ++i) QApplication::processEvents(); // the figures arrive and are laid out
            const QString name = QStringLiteral("insights-%1-%2x%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
