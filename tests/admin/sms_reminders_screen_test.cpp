// The SMS Reminders screen against a fake gateway: who is listed, the
// messages made from the template, the send button's states, a run with its
// summary, and the runs that must stop at once (SMS switched off meanwhile,
// no connection) leaving the screen usable.
#include "admin/sms.h"
#include "admin/sms_reminders_data.h"
#include "admin/sms_reminders_screen.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/segmented.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "store/helpers.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

// Runs the reminders screen from stored rows to toast and log. Tests write straight into the
// refills and parties tables, show the screen in the fixture's window, settle it, and read its
// grids and button. Sends go over HTTPS to a server inside the test, which takes its answers from
// a queue and falls back to this accepted one when the queue is empty. Rows and SMS settings must
// be stored before the screen is shown or reloaded. A run goes on after send() returns, so tests
// that let one start wait for sending() to clear and settle again before reading results.
constexpr const char* kGatewaySuccess = R"({"SMSMessageData":{"Message":"Sent to 1/1","Recipients":[{"status":"Success"}]}})";

class SmsRemindersTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        biz = signIn();
        gateway = std::make_unique<FakeHttpsServer>();
        // Scripted answers are used up in order, one per request; a number refused before sending
        // takes none from the queue.
        gateway->route("/version1/messaging", [this](const FakeRequest&) {
            if (script.empty()) return FakeAnswer::json(kGatewaySuccess, 201);
            FakeAnswer a = script.front();
            script.pop_front();
            return a;
        });
    }
    // The server goes first, while the network settings that trust it still stand; those are then
    // reset so that nothing carries over to another test.
    void TearDown() override {
        gateway.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    // The user name "sandbox" sends the messages to sandboxUrl, so no live address is needed.
    // Passing false turns only the switch off and leaves the name and key in place.
    void smsOn(bool on = true) {
        SmsConfig::save(Json{{"enabled", on}, {"username", "sandbox"}, {"apiKey", "KEY-1"},
                             {"sandboxUrl", sstr(gateway->base())}});
    }
    // The row belongs to whatever biz holds at the time, so a test that signs in again must
    // refresh biz before calling this.
    void refill(const std::string& name, const std::string& phone, const std::string& due,
                const std::string& medicine = "Metformin 500mg", const std::string& status = "Active") {
        db().run("INSERT INTO refills (business_id, patient_name, phone, medicine, next_due, status) VALUES (?, ?, ?, ?, ?, ?)",
                 {biz, name, phone, medicine, due, status});
    }
    // A positive due is money the party owes; a negative one is credit.
    void party(const std::string& name, const std::string& phone, double due, const std::string& type = "Retailer") {
        db().run("INSERT INTO parties (business_id, name, phone, due, type) VALUES (?, ?, ?, ?, ?)", {biz, name, phone, due, type});
    }
    // The fixture's window is the screen's parent and so owns it; the pointer holds until the
    // window goes or the test deletes the screen.
    SmsRemindersScreen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new SmsRemindersScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Names come in the screen's own order, so comparing them checks the sorting as well as who is
    // listed.
    static QStringList names(const SmsRemindersScreen& s) {
        QStringList out;
        for (const Json& r : s.rows()) out << textOf(r["name"]);
        return out;
    }
    int logCount() const { return static_cast<int>(db().count("SELECT COUNT(*) FROM sms_log")); }

    int64_t biz = 0;
    std::deque<FakeAnswer> script;
    // Declared after script, and so destroyed before it, because the route's handler reads script
    // through this.
    std::unique_ptr<FakeHttpsServer> gateway;
};

// Today is 2026-03-10.
TEST_F(SmsRemindersTest, lists_refills_due_within_three_days_and_customers_who_owe) {
    smsOn();
    refill("Day after tomorrow", "0712000001", "2026-03-12");
    // The limit is inclusive: 10 March plus three days is the 13th, so this one is listed and the
    // 14th is not. An overdue date from February still counts.
    refill("Three days", "0712000002", "2026-03-13");
    refill("Overdue", "0712000003", "2026-02-01");
    refill("Four days", "0712000004", "2026-03-14");
    // The date is within the limit, so the missing phone alone keeps this row out, as the status
    // does for the next.
    refill("No phone", "", "2026-03-11");
    refill("Stopped", "0712000005", "2026-03-11", "Metformin", "Stopped");
    party("Owes little", "0712000010", 100);
    party("Owes most", "0712000011", 5000);
    party("Paid up", "0712000012", 0);
    party("In credit", "0712000013", -50);
    // With 9000 due this party would head the list if its type were not looked at.
    party("Supplier owed", "0712000014", 9000, "Supplier");
    party("No phone", "", 300);

    SmsRemindersScreen* screen = shown();
    // Earliest due date first, although the overdue row was stored third.
    EXPECT_EQ(names(*screen), (QStringList{"Overdue", "Day after tomorrow", "Three days"}));
    EXPECT_EQ(screen->sendButton()->text(), "Send (3)");
    EXPECT_TRUE(screen->sendButton()->isEnabled());

    screen->findChild<DeskSegmented*>("smsList")->setCurrent(1);
    settleScreen(screen);
    EXPECT_EQ(names(*screen), (QStringList{"Owes most", "Owes little"}));
}

TEST_F(SmsRemindersTest, messages_greet_by_first_name_and_keep_unknown_words) {
    smsOn();
    db().run("UPDATE businesses SET companyName = 'Afya Chemist', phoneNumber = '0700 111 222' WHERE id = ?", {biz});
    // The business row was changed behind the desk's back after signing in, so it is read again
    // before the messages are made.
    DeskState::instance().reloadBusiness();
    refill("Achieng Mary Otieno", "0712000001", "2026-03-12");
    party("Kamau", "0712000010", 1234.5);
    SmsRemindersScreen* screen = shown();
    EXPECT_EQ(screen->message(screen->rows().front()).toStdString(),
              "Hello Achieng, your Metformin 500mg refill is due on 12 Mar 2026. Visit "
              "Afya Chemist or call 0700 111 222. Get well soon.");
    screen->findChild<DeskField*>("smsTemplate")->setText("Hi {name} {unknown} {amount} {medicine}!");
    // A refill has no balance, so {amount} becomes KSh 0.00, while {unknown} is no known word and
    // stays as typed.
    EXPECT_EQ(screen->grid()->cellAt(0, 3).text, "Hi Achieng {unknown} KSh 0.00 Metformin 500mg!")
        << "the preview follows the template";

    // Another list brings its own template; coming back drops the edit.
    screen->findChild<DeskSegmented*>("smsList")->setCurrent(1);
    settleScreen(screen);
    EXPECT_EQ(screen->message(screen->rows().front()).toStdString(),
              std::string("Hello Kamau, a friendly reminder from Afya Chemist") +
                  ": your balance is KSh 1,234.50. Pay by M-Pesa or at the counter. Thank you.");
    screen->findChild<DeskSegmented*>("smsList")->setCurrent(0);
    settleScreen(screen);
    EXPECT_EQ(screen->templateText(), reminderTemplate("refills"));
}

TEST_F(SmsRemindersTest, the_send_button_needs_sms_set_up_and_a_tick) {
    refill("Achieng", "0712000001", "2026-03-12");
    SmsRemindersScreen* screen = shown();
    EXPECT_FALSE(screen->findChild<QWidget*>("smsNotice")->isHidden());
    EXPECT_FALSE(screen->sendButton()->isEnabled()) << "not set up";
    // The count follows the ticks alone: one row is ticked even though nothing can be sent yet.
    EXPECT_EQ(screen->sendButton()->text(), "Send (1)");

    smsOn();
    screen->reload();
    settleScreen(screen);
    EXPECT_TRUE(screen->findChild<QWidget*>("smsNotice")->isHidden());
    EXPECT_TRUE(screen->sendButton()->isEnabled());
    // Rows start ticked, so this toggle unticks the only one and brings the count from 1 to 0.
    EXPECT_TRUE(screen->grid()->toggleCheck(0, 0));
    EXPECT_EQ(screen->sendButton()->text(), "Send (0)");
    EXPECT_FALSE(screen->sendButton()->isEnabled());
}

TEST_F(SmsRemindersTest, a_run_sends_each_ticked_row_and_sums_up) {
    smsOn();
    refill("Achieng", "0712000001", "2026-03-11");
    refill("Baraka", "0712000002", "2026-03-12");
    refill("Short code", "12345", "2026-03-12");
    refill("Chebet", "0712000003", "2026-03-13");
    // Only the first request, Achieng's, gets this refusal; Baraka's finds the queue empty and is
    // accepted.
    script.push_back(FakeAnswer::json(R"({"SMSMessageData":{"Message":"Sent to 0/1","Recipients":[{"status":"UserInBlacklist"}]}})"));
    SmsRemindersScreen* screen = shown();
    // Rows are in order of due date, which puts Chebet, due on the 13th, last at index 3.
    EXPECT_TRUE(screen->grid()->toggleCheck(3, 0)); // Chebet left out
    // The answer has to be arranged before send(), which asks for confirmation before it starts
    // the run.
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Send 3 SMS?");
        d.accept();
    });
    screen->send();
    EXPECT_TRUE(screen->sending());
    EXPECT_EQ(screen->sendButton()->text(), QString::fromUtf8("Sending\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    settleScreen(screen);
    EXPECT_EQ(gateway->requestCount(), 2) << "the short code is never sent";
    // Two requests but three rows: the short code is logged as an attempt too. Only Baraka's
    // counts as accepted, hence 1 of 3 in the toast.
    EXPECT_EQ(logCount(), 3);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "1 of 3 messages accepted by the SMS provider.");
    EXPECT_EQ(screen->logGrid()->rowCount(), 3);
    // The log shows the newest attempt first, so the short code, sent last, is row 0 and Achieng's
    // refusal is row 2.
    EXPECT_EQ(screen->logGrid()->cellAt(0, 2).text, "Invalid number");
    EXPECT_EQ(screen->logGrid()->cellAt(0, 2).color, std::optional<QColor>(hue::red));
    EXPECT_EQ(screen->logGrid()->cellAt(1, 2).text, "Success");
    EXPECT_EQ(screen->logGrid()->cellAt(1, 2).color, std::optional<QColor>(hue::green));
    EXPECT_EQ(screen->logGrid()->cellAt(2, 2).text, "UserInBlacklist");
    EXPECT_EQ(screen->selected().size(), 4u) << "every row ticked again";
}

// What stops a run at once: SMS switched off after the list was read, and no
// connection. The flag clears, one toast says why, and the button works again.
TEST_F(SmsRemindersTest, a_run_stops_at_once_when_sms_is_switched_off_or_offline) {
    smsOn();
    for (int i = 0; i < 4; ++i) refill("Patient " + std::to_string(i), "071200000" + std::to_string(i), "2026-03-11");
    SmsRemindersScreen* screen = shown();
    // Saved without a reload, so the screen still believes SMS is on and its button lets the run
    // begin; the send itself finds out.
    smsOn(false);
    answerNext([](QDialog& d) { d.accept(); });
    screen->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    settleScreen(screen);
    EXPECT_EQ(logCount(), 0);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(),
              "Set up SMS in Online Services first. Sending stopped: 0 of 4 messages accepted by the SMS provider.");
    EXPECT_FALSE(screen->sendButton()->isEnabled()) << "reloaded: not set up now";

    Json closed = Json{{"enabled", true}, {"username", "sandbox"}, {"apiKey", "KEY-1"}};
    {
        // Takes a real port and gives it up at the end of the block, which leaves an address where
        // nothing listens.
        FakeHttpsServer gone;
        closed["sandboxUrl"] = sstr(gone.base());
    }
    SmsConfig::save(closed);
    screen->reload();
    settleScreen(screen);
    answerNext([](QDialog& d) { d.accept(); });
    screen->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->sending(); }, kHungMs));
    settleScreen(screen);
    // The failed attempt is itself logged; a run that carried on through all the patients would
    // leave four rows.
    EXPECT_EQ(logCount(), 1) << "stopped after the first";
    EXPECT_EQ(toast()->message(),
              "No internet connection. Sending stopped: 0 of 4 messages accepted by the SMS provider.");
    EXPECT_TRUE(screen->sendButton()->isEnabled());
}

TEST_F(SmsRemindersTest, refused_right_or_confirmation_sends_nothing) {
    signIn("staff", Json{{"desk", {{"actions", {"returns"}}}}});
    // The second sign-in may belong to another business, so biz is taken from the session before
    // the refill is stored.
    biz = asInt(DeskState::instance().session()->businessId);
    smsOn();
    refill("Achieng", "0712000001", "2026-03-11");
    SmsRemindersScreen* screen = shown();
    screen->send(); // no PIN
    // The PIN was asked for once and not given, so the run ended before it began.
    EXPECT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(logCount(), 0);
    EXPECT_FALSE(screen->sending());
}

TEST_F(SmsRemindersTest, screenshots_in_both_palettes_with_long_names) {
    smsOn();
    // The remainder keeps the due dates between the 10th and the 13th, so all six rows are listed;
    // 10 + i keeps the phones at ten digits.
    for (int i = 0; i < 6; ++i)
        refill("Wanjiku Nyambura Kamau-Odhiambo the " + std::to_string(i), "07120000" + std::to_string(10 + i),
               "2026-03-1" + std::to_string(i % 4), "Amoxicillin and clavulanic acid 625mg film-coated tablets");
    db().run("INSERT INTO sms_log (business_id, phone, name, message, status, response, sent_by, created_at) VALUES "
             "(?, '+254712000010', 'Wanjiku Nyambura Kamau-Odhiambo', 'Hi', 'Success', '', 'Otieno', '2026-03-09 10:00:00'),"
             "(?, '+254712000011', 'Baraka', 'Hi', 'No internet connection', '', 'Otieno', '2026-03-09 10:01:00')",
             {biz, biz});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        // Here window is a size and hides the fixture's window, which shown() goes on using. The
        // file name carries this size, not the smaller one given to the screen.
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            SmsRemindersScreen* screen = shown(QSize(window.width() - 256, window.height() - 56 - 40 - 26));
            const QString name = QStringLiteral("sms-reminders-%1-%2x%3.png").arg(dark ? "dark" : "light").arg(window.width()).arg(window.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name)));
            // All four screens would share one parent, so each is removed before the next is
            // shown.
            delete screen;
        }
    }
    // The palette belongs to the whole application, so light is put back for the tests that
    // follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
