// The till's M-Pesa prompt end to end: the till screen, the M-Pesa link and a
// fake Daraja on 127.0.0.1 that answers paid, failed, cancelled, slowly or
// never; the till closed while it waits.
#include "admin/mpesa_daraja.h"
#include "desk/selling/mpesa.h"
#include "support/fake_https_server.h"
#include "till/till_fixture.h"

#include "desk/state.h"
#include "desk/kit/theme.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace tillora::test {
namespace {

// Plays a cashier's M-Pesa payment through the till screen, with the link behind it talking to a
// local HTTPS server. SetUp installs the link, a short polling schedule and working settings. A
// test then builds a sale with saleWithMpesaRow and sends the prompt with prompt, after which the
// screen shows a waiting dialog while the link polls. The answers come from two queues, and an
// empty queue means that the push is accepted or the payment is still waiting. The outcome is read
// from the toast, the second payment row and the mpesa_stk table.
class MpesaTillTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        daraja = std::make_unique<FakeHttpsServer>();
        Mpesa::Options o;
        o.base = daraja->base();
        // The answer limits short enough to wait out, long enough that a
        // busy machine answers in time; the slow answers come far later.
        // The connection limit stays whole.
        o.tokenMs = 5000;
        o.pushMs = 5000;
        o.queryMs = 5000;
        Mpesa::setOptionsForTests(o);
        // The till reaches the link through this installed pointer, so it is set before a screen
        // is shown and taken away again in TearDown.
        DeskMpesa::install(&Mpesa::instance());
        // The second number is how many times the till asks before it gives up, which the "no
        // answer" case counts as three queries.
        DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{30, 3});
        daraja->route("/oauth/v1/generate", [](const FakeRequest&) {
            return FakeAnswer::json(R"({"access_token":"TOKEN-9","expires_in":"3599"})");
        });
        daraja->route("/mpesa/stkpush/v1/processrequest", [this](const FakeRequest&) {
            // A queued answer is used once and then removed, so a later push in the same test is
            // accepted again unless the test queues another.
            if (!pushAnswer.empty()) {
                FakeAnswer a = pushAnswer.front();
                pushAnswer.pop_front();
                return a;
            }
            return FakeAnswer::json(R"({"CheckoutRequestID":"ws_CO_141220261015301234","ResponseCode":"0"})");
        });
        daraja->route("/mpesa/stkpushquery/v1/query", [this](const FakeRequest&) {
            if (!queryAnswers.empty()) {
                FakeAnswer a = queryAnswers.front();
                queryAnswers.pop_front();
                return a;
            }
            // An HTTP 500 with a message and no ResultCode reads as still waiting, so with nothing
            // queued the till polls until its tries run out.
            return FakeAnswer::json(R"({"errorMessage":"The transaction is being processed"})", 500);
        });
        // The settings are complete, so the link is ready and the till offers M-Pesa. A test that
        // needs it not ready saves over them.
        MpesaConfig::save(Json{{"enabled", true}, {"key", "K"}, {"secret", "S"}, {"shortcode", "174379"}, {"passkey", "P"}});
        // The price has cents on purpose: the sale is for 99.01 while the prompt asks for 100, so
        // a test can tell the two amounts apart.
        const int64_t syrup = product("Paracetamol syrup 100ml", "6161000010", 99.01);
        (void)syrup;
    }
    void TearDown() override {
        // The screen goes first, while the link and the server it may still be waiting on exist.
        // Tests that closed the till themselves have set the pointer to null, and deleting null
        // does nothing.
        delete screen;
        screen = nullptr;
        QApplication::processEvents();
        DeskMpesa::setScheduleForTests(std::nullopt);
        // The link is uninstalled before its options and the server go, so the till cannot reach a
        // link whose server has been destroyed.
        DeskMpesa::install(nullptr);
        Mpesa::setOptionsForTests(std::nullopt);
        daraja.reset();
        NetClientForTests::reset();
        TillTest::TearDown();
    }

    // A sale of 99.01 with the cash row at 0 and an M-Pesa row for the rest.
    void saleWithMpesaRow() {
        shown();
        ASSERT_TRUE(screen->mpesaOffered());
        scan("6161000010");
        // The cash row would otherwise cover the sale. Typing 0 over the selected text frees the
        // full 99.01, which the M-Pesa chip then takes for its new row.
        fields("posPayAmount").front()->setFocus();
        fields("posPayAmount").front()->selectAll();
        QTest::keyClicks(fields("posPayAmount").front(), "0");
        for (QPushButton* c : screen->findChildren<QPushButton*>("posPayChip"))
            if (c->text() == "M-Pesa") c->click();
        // An ASSERT here leaves this helper and not the test that called it. The rows are cash at
        // index 0 and M-Pesa at index 1, an order the tests rely on when they read pays[1].
        ASSERT_EQ(screen->model().pays.size(), 2u);
        ASSERT_EQ(fields("posPayAmount")[1]->text(), "99.01");
    }
    // Presses the row's prompt button and sends to `phone`; the prompt's title.
    QString prompt(const QString& phone) {
        QString title;
        // The handler is set up before the click because the click opens the dialog. The title is
        // filled in by the handler and returned right after the click, so the dialog has to be
        // finished by then.
        answerNext([&](QDialog& d) {
            title = d.windowTitle();
            auto* field = d.findChild<QLineEdit*>("mpesaPhone");
            field->setText(phone);
            d.findChild<QPushButton*>("mpesaSend")->click();
        });
        screen->findChild<QToolButton*>("posStk")->click();
        return title;
    }
    // Tests delete the screen and set it to null, so the pointer is checked first. Null also means
    // that no waiting dialog is open.
    QDialog* waiting() const { return screen ? screen->findChild<QDialog*>("mpesaWaiting") : nullptr; }
    // The toast about a held sale is passed over, so the wait goes on until the payment's own
    // message appears.
    bool waitForToast() {
        return QTest::qWaitFor([&] { return !toastText().isEmpty() && toastText() != "Sale held. Press Ctrl+R to bring it back."; }, kHungMs);
    }
    // The count runs from the start of the test and is not reset between cases, so callers take a
    // reading first and compare with that.
    int queries() const {
        int n = 0;
        for (const FakeRequest& r : daraja->requests()) n += r.path.startsWith("/mpesa/stkpushquery") ? 1 : 0;
        return n;
    }

    std::unique_ptr<FakeHttpsServer> daraja;
    std::deque<FakeAnswer> pushAnswer;
    std::deque<FakeAnswer> queryAnswers;
};

// When paid, the row changes from 99.01 to the 100 the customer was asked for, and its reference
// becomes STK plus the last ten characters of the checkout id: ws_CO_141220261015301234 gives STK
// 1015301234. The other outcomes leave the amount at 99.01 and the reference empty.
TEST_F(MpesaTillTest, each_outcome_of_a_prompt_reaches_the_payment_row_or_a_red_toast) {
    struct Case {
        const char* name;
        std::vector<FakeAnswer> answers; // to the queries, in order
        bool stop;                       // the cashier presses "Stop waiting"
        QString toast;
        bool red;
        QString amount;
        QString reference;
    };
    const FakeAnswer waitingAnswer = FakeAnswer::json(R"({"errorMessage":"The transaction is being processed"})", 500);
    const std::vector<Case> cases = {
        {"paid", {waitingAnswer, FakeAnswer::json(R"({"ResultCode":"0","ResultDesc":"Processed"})")}, false,
         "M-Pesa payment of KSh 100.00 received.", false, "100", "STK 1015301234"},
        {"failed", {FakeAnswer::json(R"({"ResultCode":"2001","ResultDesc":"The initiator information is invalid."})")},
         false, "The customer cancelled or the payment failed.", true, "99.01", ""},
        {"cancelled", {FakeAnswer::json(R"({"ResultCode":"1032","ResultDesc":"Request cancelled by user"})")}, false,
         "The customer cancelled or the payment failed.", true, "99.01", ""},
        {"no answer", {}, false, "No answer yet. Check the M-Pesa message before completing.", true, "99.01", ""},
        {"stop waiting", {}, true, "No answer yet. Check the M-Pesa message before completing.", true, "99.01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queryAnswers.assign(c.answers.begin(), c.answers.end());
        // Three quick tries could end the wait before the button is pressed, so this case polls on
        // a much slower schedule.
        if (c.stop) DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{60000, 24});
        saleWithMpesaRow();
        EXPECT_EQ(prompt(QStringLiteral("0712 345 678")), "M-Pesa prompt for KSh 99.01");
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() != nullptr; }, kHungMs));
        EXPECT_TRUE(waiting()->isVisible());
        const int asked = queries();
        if (c.stop) waiting()->findChild<QPushButton*>("mpesaStop")->click();
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(toastRed(), c.red);
        EXPECT_EQ(screen->model().pays[1].amountText, c.amount);
        EXPECT_EQ(screen->model().pays[1].refText, c.reference);
        // The dialog may outlast the toast by a moment, so its closing is waited for and not
        // checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return waiting() == nullptr; }, kHungMs)) << "the waiting dialog closed";
        if (c.stop) {
            // A query sent after the stop would arrive during this pause and raise the count.
            QTest::qWait(100);
            EXPECT_EQ(queries(), asked) << "stopping ends the polling";
            DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{30, 3});
        }
        if (QString(c.name) == "paid") {
            EXPECT_EQ(fields("posPayRef").front()->text(), "STK 1015301234");
            EXPECT_EQ(db().text("SELECT status FROM mpesa_stk ORDER BY id DESC LIMIT 1"), "Paid");
        }
        if (QString(c.name) == "no answer") {
            EXPECT_EQ(queries(), asked + 3) << "three tries, then no answer";
        }
        if (toast()) toast()->hide();
        // The toast is removed so that the next round's waitForToast cannot be satisfied by this
        // round's message.
        delete toast();
    }
}

TEST_F(MpesaTillTest, a_push_that_times_out_or_a_bad_phone_says_so_and_leaves_the_row) {
    struct Case {
        const char* name;
        QString phone;
        bool slow;
        QString toast;
    };
    const Case cases[] = {
        {"slow service", QStringLiteral("0712345678"), true,
         QStringLiteral("M-Pesa did not answer in time. Ask the customer whether a prompt came to their phone; if "
                        "none came, send it again, else check the M-Pesa message before completing.")},
        {"not a phone", QStringLiteral("abc"), false, QStringLiteral("Type the customer's M-Pesa number, e.g. 0712 345 678.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slow) {
            FakeAnswer slow = FakeAnswer::json(R"({"ResponseCode":"0","CheckoutRequestID":"ws_late"})");
            // The delay of 60000 is well past the push limit of 5000, so the till meets the time
            // limit and not the acceptance in the answer.
            slow.delayMs = 60000;
            pushAnswer.push_back(slow);
        }
        // The reading is taken before the sale and covers token requests too, so a bad phone must
        // not even lead to a token being fetched.
        const int before = daraja->requestCount();
        saleWithMpesaRow();
        prompt(c.phone);
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_TRUE(toastRed());
        // Both failures come before a push is accepted, so there is no checkout to poll and no
        // waiting dialog may be left open.
        EXPECT_EQ(waiting(), nullptr);
        EXPECT_EQ(screen->model().pays[1].amountText, "99.01");
        if (!c.slow) {
            EXPECT_EQ(daraja->requestCount(), before) << "nothing was sent for a bad phone";
        }
        if (toast()) toast()->hide();
        delete toast();
    }
}

TEST_F(MpesaTillTest, the_till_closed_or_the_row_removed_while_waiting_loses_nothing_and_crashes_nothing) {
    // The row removed: the payment still comes, and the cashier is told.
    queryAnswers = {FakeAnswer::json(R"({"errorMessage":"processing"})", 500),
                    FakeAnswer::json(R"({"ResultCode":"0","ResultDesc":"Processed"})")};
    saleWithMpesaRow();
    prompt(QStringLiteral("0712345678"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() != nullptr; }, kHungMs));
    // The M-Pesa row is the last one, so its index is the size less one. The model is changed
    // directly, and changed() then lets the screen catch up with it.
    screen->model().removePay(screen->model().pays.size() - 1);
    screen->changed();
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toastText(), "M-Pesa payment of KSh 100.00 received, but its payment row was removed. Add the M-Pesa "
                           "row again with the reference STK 1015301234.");
    // The late payment must not bring the row back by itself: the cash row alone is left, and the
    // toast gives the cashier the amount and reference to enter.
    EXPECT_EQ(screen->model().pays.size(), 1u);

    // The tab closed mid-poll: the query under way answers into nothing.
    FakeAnswer slow = FakeAnswer::json(R"({"ResultCode":"0","ResultDesc":"Processed"})");
    // The delay leaves time to close the till after the query has arrived but before its answer
    // goes out.
    slow.delayMs = 300;
    queryAnswers = {slow};
    saleWithMpesaRow();
    prompt(QStringLiteral("0712345678"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() != nullptr; }, kHungMs));
    const int asked = queries();
    // The server has to have the query before the screen is deleted, or the test would close an
    // idle till and not one with a request under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queries() > asked; }, kHungMs)) << "a query is under way";
    delete screen;
    screen = nullptr;
    // The pause of 800 outlasts the 300 delay, so the late answer has had time to arrive. The row
    // staying at Sent shows that the answer was dropped and not applied.
    QTest::qWait(800);
    EXPECT_EQ(db().text("SELECT status FROM mpesa_stk ORDER BY id DESC LIMIT 1"), "Sent")
        << "the answer of a closed till is not waited for";

    // The tab closed while the push itself waits.
    FakeAnswer slowPush = FakeAnswer::json(R"({"ResponseCode":"0","CheckoutRequestID":"ws_late"})");
    slowPush.delayMs = 300;
    pushAnswer = {slowPush};
    saleWithMpesaRow();
    prompt(QStringLiteral("0712345678"));
    delete screen;
    screen = nullptr;
    // Nothing is checked after this pause. It gives the push's late answer time to arrive with the
    // screen gone, and a callback into the deleted screen would show up here as a crash.
    QTest::qWait(800);
}

TEST_F(MpesaTillTest, without_a_ready_link_the_till_offers_no_prompt) {
    // An empty passkey is enough to make the link not ready, although it is switched on and the
    // other values are filled in.
    MpesaConfig::save(Json{{"enabled", true}, {"key", "K"}, {"secret", "S"}, {"shortcode", "174379"}, {"passkey", ""}});
    shown();
    EXPECT_FALSE(screen->mpesaOffered());
    scan("6161000010");
    // The row is added directly because the till does not offer M-Pesa here. With the row present,
    // the missing button shows that the row itself checks the link.
    screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
    EXPECT_EQ(screen->findChild<QToolButton*>("posStk"), nullptr);
}

// Pictures of the prompt, the waiting dialog and the touch keypad in both
// palettes at two window sizes with long names, left in screenshots/.
TEST_F(MpesaTillTest, screenshots_of_the_prompt_and_the_keypad_in_both_palettes) {
    product("Amoxicillin and clavulanic acid 625mg film-coated tablets (Augmentin Duo)", "6161000001", 1250.5);
    const int64_t who = customer("Wanjiku Kamau-Njoroge of Kilimani Estate", "0712345678");
    // The slow schedule keeps the waiting dialog open long enough to be drawn.
    DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{60000, 1});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // Setting the palette is not enough for the widgets: the theme has to be applied
        // afterwards, before the screen is built.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        DeviceSettings::instance().touch = true;
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            const QString name = QStringLiteral("till-mpesa-%1-%2x%3").arg(dark ? "dark" : "light").arg(window.width()).arg(window.height());
            // The screen gets the window less fixed margins: 1180 by 720 leaves 924 by 598, and
            // 1440 by 900 leaves 1184 by 778.
            shown(QSize(window.width() - 256, window.height() - 56 - 40 - 26));
            scan("6161000001");
            // The prompt is sent further down without a phone being typed, so its number has to
            // come from the customer chosen here.
            for (const Json& row : screen->finder().customers)
                if (asInt(row["id"]) == who) screen->chooseCustomer(row);
            screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
            screen->model().typePay(1, "1250.50");
            screen->changed();
            // A few rounds of events let the layout settle before the picture is taken.
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + "-keypad.png")));
            answerNext([&](QDialog& d) {
                d.adjustSize();
                EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-prompt.png")));
                d.findChild<QPushButton*>("mpesaSend")->click();
            });
            screen->findChild<QToolButton*>("posStk")->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() != nullptr && waiting()->isVisible(); }, kHungMs));
            QApplication::processEvents();
            EXPECT_TRUE(waiting()->grab().save(QDir(dir).filePath(name + "-waiting.png")));
            // The wait is ended by hand so that no dialog or polling carries over into the next
            // size or palette.
            waiting()->findChild<QPushButton*>("mpesaStop")->click();
            QApplication::processEvents();
        }
    }
    // The palette is kept in a shared object that outlives the test, so the light one is put back
    // for the tests that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
