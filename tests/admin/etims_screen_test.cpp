// The KRA eTIMS Invoices page as a person uses it: the queue with KRA's
// answers, what the subtitle says, and "Send now" with its toasts.
#include "admin/etims.h"
#include "admin/etims_screen.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "support/fake_https_server.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

// Drives the real page widget over a test database, with a local HTTPS server in KRA's place. A
// case switches the link on with `linkOn`, writes queue rows with `rows`, opens the page with
// `shown` and then reads the grid, the subtitle and the button. Rows go straight into the table
// because queueing a sale through the link starts a send run of its own. `delayMs` is shared with
// the server's handler and decides how long a run stays under way. The link is one shared
// instance, so it is reset before and after each case.
class EtimsScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        Etims::resetForTests();
        biz = signIn();
        kra = std::make_unique<FakeHttpsServer>();
        // The handler reads delayMs at each request, so a case can change it after set-up. The
        // receipt number 7 is what the grid must show once a sale is sent.
        kra->route("/etims-api/saveTrnsSalesOsdc", [this](const FakeRequest&) {
            FakeAnswer a = FakeAnswer::json(R"({"resultCd":"000","data":{"rcptNo":7,"rcptSign":"SIG"}})");
            a.delayMs = delayMs;
            return a;
        });
    }
    void TearDown() override {
        // The link goes first, so that no run is left talking to the server when the server is
        // destroyed.
        Etims::resetForTests();
        kra.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    void linkOn() {
        // The address comes from the running server, so this works only after `SetUp` has created
        // it.
        EtimsConfig::save(Json{{"enabled", true}, {"tin", "P051234567X"}, {"serial", "SN-1"},
                               {"url", sstr(kra->base()) + "/etims-api"}, {"cmcKey", "KEY"}});
    }
    // Queue rows written as the sender leaves them; sales need not exist for the page.
    void rows(int count, const std::string& status, int64_t firstSale = 1, const std::string& error = "") {
        // One transaction for the whole batch: SQLite would otherwise commit each insert by
        // itself, which is slow for the 1,500 rows of the long queue.
        Db::Transaction tx(db());
        // Sale ids count up from firstSale, and S-<id> is the receipt text the grid shows. Each
        // row has the same created_at, so time alone cannot decide which is newest. Only Failed
        // rows have tries, 2 each, and only Sent rows have a receipt number and a signature.
        for (int i = 0; i < count; ++i)
            db().run("INSERT INTO etims_queue (business_id, sale_id, invoice, status, attempts, last_error, receipt_no, "
                     "signature, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2026-03-10 08:15:00')",
                     {biz, firstSale + i, "S-" + std::to_string(firstSale + i), status, status == "Failed" ? 2 : 0,
                      error.empty() ? Json() : Json(error), status == "Sent" ? Json("KRA-0001") : Json(),
                      status == "Sent" ? Json("SIGNATURE") : Json()});
        tx.commit();
    }
    EtimsScreen* shown() {
        // The window owns the screen as its parent. A case that deletes the screen itself is fine,
        // since a deleted Qt child takes itself off its parent's list.
        auto* screen = new EtimsScreen(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    static QString subtitle(const QWidget& screen) {
        // A missing label gives an empty string, so the comparison in the case fails with a
        // readable message and not a crash.
        const auto* label = screen.findChild<QLabel*>("pageSubtitle");
        return label ? label->text() : QString();
    }
    static QPushButton* sendButton(const QWidget& screen) { return screen.findChild<QPushButton*>("etimsSendNow"); }

    int64_t biz = 0;
    int delayMs = 0;
    std::unique_ptr<FakeHttpsServer> kra;
};

TEST_F(EtimsScreenTest, off_or_not_initialised_asks_for_set_up_and_cannot_send) {
    // No `linkOn` here: the queue is still listed while the link is off, and only sending is
    // blocked.
    rows(2, "Pending");
    EtimsScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(subtitle(*screen), "eTIMS is off or not initialised. Set it up in Online Services.");
    ASSERT_TRUE(sendButton(*screen));
    EXPECT_FALSE(sendButton(*screen)->isEnabled());
    EXPECT_EQ(screen->grid()->rowCount(), 2);
    delete screen;
}

TEST_F(EtimsScreenTest, lists_the_queue_newest_first_with_states_and_answers) {
    linkOn();
    rows(2, "Sent", 1);
    rows(1, "Failed", 3, "KRA: 910 Invalid PIN");
    rows(1, "Pending", 4);
    EtimsScreen* screen = shown();
    // Failed rows count as waiting too, since a later run tries them again: one Failed and one
    // Pending make 2.
    EXPECT_EQ(subtitle(*screen),
              QString::fromUtf8("2 waiting to send \u00B7 sent automatically every 2 minutes when online"));
    DeskGrid& grid = *screen->grid();
    ASSERT_EQ(grid.rowCount(), 4);
    QStringList headers;
    for (int c = 0; c < 7; ++c) headers << grid.headerText(c);
    EXPECT_EQ(headers.join('|'), "Receipt|Queued|Status|KRA receipt no.|Signature|Tries|Last error");
    EXPECT_EQ(grid.cellAt(0, 0).text, "S-4");
    EXPECT_EQ(grid.cellAt(0, 1).text, "10 Mar 2026, 08:15");
    // Newest first puts sale 4 in row 0, sale 3 in row 1 and sale 2 in row 2.
    const struct {
        int row;
        const char* status;
        QColor colour;
    } pills[] = {{0, "Pending", hue::amber}, {1, "Failed", hue::red}, {2, "Sent", hue::green}};
    for (const auto& p : pills) {
        const DeskCell cell = grid.cellAt(p.row, 2);
        EXPECT_EQ(cell.text, p.status);
        EXPECT_TRUE(cell.pill);
        EXPECT_EQ(cell.color, p.colour) << p.status;
    }
    EXPECT_EQ(grid.cellAt(1, 5).text, "2");
    EXPECT_EQ(grid.cellAt(1, 6).text, "KRA: 910 Invalid PIN");
    EXPECT_EQ(grid.cellAt(2, 3).text, "KRA-0001");
    EXPECT_TRUE(sendButton(*screen)->isEnabled());
    delete screen;
}

TEST_F(EtimsScreenTest, only_sent_rows_wait_for_nothing) {
    linkOn();
    rows(3, "Sent");
    EtimsScreen* screen = shown();
    EXPECT_TRUE(subtitle(*screen).startsWith("0 waiting to send"));
    delete screen;
}

TEST_F(EtimsScreenTest, a_long_queue_lists_the_newest_2000_and_counts_every_waiting_row) {
    linkOn();
    // The Pending rows are the older ones, so the 500 rows that fall off the list, S-1 to S-500,
    // are all waiting ones.
    rows(1500, "Pending", 1);
    rows(1000, "Sent", 1501);
    EtimsScreen* screen = shown();
    EXPECT_EQ(screen->grid()->rowCount(), 2000);
    EXPECT_EQ(screen->grid()->cellAt(0, 0).text, "S-2500");
    // The count is of the queue, not of the rows listed (1,000 of which wait).
    EXPECT_EQ(subtitle(*screen),
              QString::fromUtf8("1,500 waiting to send \u00B7 sent automatically every 2 minutes when online"
                                " \u00B7 newest 2,000 of 2,500 listed"));
    delete screen;
}

TEST_F(EtimsScreenTest, send_now_sends_then_tells_how_many_and_reloads) {
    linkOn();
    const int64_t cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    const int64_t product = addProduct("Amoxil 250mg", {{"A1", 50, "2030-01-01", 5, 20}});
    const Json sale{{"id", addSale({{product, "A1", 1, 20}}, cash, 20)}};
    // Inserted directly, not through queueSale: that would start a run by itself, and the click
    // would then find the link busy.
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice, created_at) VALUES (?, ?, 'S', ?)",
             {biz, sale["id"], "2026-03-10 09:00:00"});
    // Holds the answer back long enough for the checks on the button's sending state to run before
    // the sale is done.
    delayMs = 200;
    EtimsScreen* screen = shown();
    QTest::mouseClick(sendButton(*screen), Qt::LeftButton);
    EXPECT_TRUE(screen->sending());
    EXPECT_EQ(sendButton(*screen)->text(), QString::fromUtf8("Sending\u2026"));
    EXPECT_FALSE(sendButton(*screen)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    // The end of the run starts a reload, so the grid has to settle before its new status is read.
    settleScreen(screen);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "1 sent to KRA.");
    EXPECT_EQ(screen->grid()->cellAt(0, 2).text, "Sent");
    EXPECT_EQ(screen->grid()->cellAt(0, 3).text, "7");
    EXPECT_TRUE(sendButton(*screen)->isEnabled());
    delete screen;
}

TEST_F(EtimsScreenTest, send_now_during_a_background_run_reports_0_sent) {
    linkOn();
    rows(1, "Pending", 424242); // its sale is gone: the run fails it and ends
    delayMs = 0;
    Etims::instance().sendPending(); // the background run, under way
    ASSERT_TRUE(Etims::instance().busy());
    EtimsScreen* screen = shown();
    // The count is 0 either way: a call made during a run gets 0 at once, and if the first run
    // ended while the page loaded, a new one still cannot send a sale that does not exist.
    screen->sendNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    settleScreen(screen);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "0 sent to KRA.");
    EXPECT_TRUE(sendButton(*screen)->isEnabled());
    delete screen;
}

TEST_F(EtimsScreenTest, a_run_that_fails_shows_a_red_toast_and_frees_the_button) {
    linkOn();
    rows(1, "Pending", 5);
    EtimsScreen* screen = shown();
    // The queue cannot be read when the run starts: the run fails as a whole.
    db().exec("ALTER TABLE etims_queue RENAME TO etims_queue_away");
    screen->sendNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    ASSERT_TRUE(toast());
    // Only the start of the message is fixed; the reason follows it.
    EXPECT_TRUE(toast()->message().startsWith("Sending to KRA stopped: ")) << toast()->message().toStdString();
    // The table must be back before the reload, which reads the queue again.
    db().exec("ALTER TABLE etims_queue_away RENAME TO etims_queue");
    screen->reload();
    settleScreen(screen);
    EXPECT_TRUE(sendButton(*screen)->isEnabled());
    delete screen;
}

// Pictures in both palettes at the body sizes of windows of 1180x720 and
// 1440x900, with long texts, left in the build folder (screenshots/).
TEST_F(EtimsScreenTest, screenshots_in_both_palettes_with_long_texts) {
    linkOn();
    rows(6, "Sent", 1);
    rows(3, "Failed", 7,
         "KRA: 910 The invoice number was already used by another sale of this branch; check the device serial");
    rows(4, "Pending", 10);
    // Every second row, whatever its status, gets a long receipt and signature, so long and short
    // texts stand side by side in the pictures.
    db().run("UPDATE etims_queue SET invoice = 'S-000000012345-BRANCH-NAIROBI-CBD', "
             "signature = 'V249-J39C-FJ48-HE2W-4RH2-MZ8Q-XK7P' WHERE id % 2 = 0");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set before the screen is built, and each picture uses a new screen, so
        // nothing from the other palette is carried over.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            EtimsScreen* screen = shown();
            // The page gets the window's size less 256 across and 122 down: 1180x720 gives
            // 924x598, and 1440x900 gives 1184x778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            const QString name =
                QStringLiteral("etims-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            // Only a picture that cannot be saved fails the test; what it looks like is left to
            // whoever opens it.
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
            delete screen;
        }
    }
    // The palette is shared by the whole program, so light is put back for the tests that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
