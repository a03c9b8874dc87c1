// The screens before the main window: sign-in and create account, pharmacy
// set-up and the offline password reset, driven as a person would.
#include "desk/kit/fields.h"
#include "desk/kit/segmented.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/screens/auth_frame.h"
#include "desk/screens/setup.h"
#include "desk/screens/sign_in.h"
#include "desk/screens/offline_forgot_password.h"
#include "desk/kit/kit_fixture.h"
#include "store/passwords.h"
#include "store/db.h"
#include "store/offline_db.h"
#include "store/clock.h"
#include "store/reset_codes.h"
#include "store/assets.h"
#include "platform/prefs.h"
#include "support/accessible_names.h"
#include "support/tab_order.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QTimer>
#include <QPushButton>
#include <QTest>

#include <sodium.h>

#include <algorithm>

namespace tillora::test {

namespace {

// The in-process client, with every request it carried kept for the test;
// what the window sends through the database writer goes there, as in the
// program.
class RecordingClient final : public HttpClient {
public:
    // The copy is taken before the request goes to the store, so a test can look at it whatever
    // the store answers, refusals included.
    HttpResponse send(const HttpRequest& request) override {
        sent.push_back(request);
        return store.send(request);
    }
    // A request on the writer is kept in sent as well, so sent.size() is the total and onWriter
    // the part of it that went this way. Both are updated before the store is called: a timer that
    // fires while the call is still waiting can already see that the sign-in has reached the
    // writer.
    HttpResponse sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) override {
        sent.push_back(request);
        ++onWriter;
        return store.sendOnWriter(request, before);
    }
    // The route of each request, in order ("sign-in", "business", ...).
    std::vector<QString> routes() const {
        // Section -1 is the text after the last slash, so a path ending in "/business" gives
        // "business". A path that ended in a slash would give an empty name.
        std::vector<QString> names;
        for (const HttpRequest& r : sent) names.push_back(r.url.path().section(QLatin1Char('/'), -1));
        return names;
    }
    // Grows until a test clears it; clearing it leaves onWriter as it was.
    std::vector<HttpRequest> sent;
    int onWriter = 0;

private:
    // Gives the real answers: the requests run against the test's own store, so the stages and
    // rows the tests check come from the routes and not from canned replies.
    OfflineHttpClient store;
};

class AuthScreensTest : public KitTest {
protected:
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // client is in place before the state starts, so a request made during the start is recorded
    // too.
    void SetUp() override {
        KitTest::SetUp();
        auto recording = std::make_unique<RecordingClient>();
        client = recording.get();
        Api::setClient(std::move(recording));
        state().start();
    }

    // The screen in the window, shown, with its first focus taken.
    template <typename Screen>
    Screen* show() {
        // The window is the parent and owns the screen. A test that shows several in turn deletes
        // each one itself, so that an old form does not stay beside the next. What the screen
        // should find, such as an account or a language, has to be set before this call.
        auto* screen = new Screen(window.get());
        screen->resize(window->size());
        window->show();
        screen->show();
        // Showing a widget queues events; they are run here so that the focus has settled before
        // the test reads it.
        QApplication::processEvents();
        return screen;
    }
    // Asks the window and not the application: the window remembers its focus child even when the
    // desktop has not made it the active window, as can happen on a test machine.
    QWidget* focused() const { return window->focusWidget(); }

    // Not owned: the client belongs to Api after SetUp, and this pointer is good only while Api
    // keeps it.
    RecordingClient* client = nullptr;
};

// ---- sign-in and create account ----

TEST_F(AuthScreensTest, switching_to_create_mode_and_back_changes_the_form_and_keeps_what_was_typed) {
    user(business(), "Otieno", "shop-owner"); // an account exists: the form opens on signing in
    DeskSignIn* screen = show<DeskSignIn>();
    EXPECT_EQ(screen->headingLabel()->text(), "Welcome back");
    EXPECT_EQ(screen->subtitleLabel()->text(), "Sign in to your pharmacy");
    // isHidden looks at the field's own state, while isVisible is true only when its parents are
    // shown as well. The tests use the first for a part the mode has put away and the second for a
    // part a person can really see.
    EXPECT_TRUE(screen->nameField()->isHidden());
    EXPECT_EQ(screen->passwordCaption(), "Password");
    EXPECT_EQ(screen->submitButton()->text(), "Sign in");
    EXPECT_EQ(screen->switchLink()->text(), "Create a new account");
    EXPECT_TRUE(screen->forgotLink()->isVisible());
    EXPECT_EQ(focused(), screen->emailField()->lineEdit());

    // Typed before the first switch, so that the check at the end covers the way to create mode
    // and the way back.
    screen->emailField()->setText(QStringLiteral("amina@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    screen->switchLink()->click();
    EXPECT_TRUE(screen->createMode());
    EXPECT_EQ(screen->headingLabel()->text(), "Create your account");
    EXPECT_EQ(screen->subtitleLabel()->text(), "Then set up your pharmacy.");
    EXPECT_TRUE(screen->nameField()->isVisible());
    // The focus moves to the name, which has just appeared above the e-mail as the first field to
    // fill.
    EXPECT_EQ(focused(), screen->nameField()->lineEdit());
    EXPECT_EQ(screen->passwordCaption(), "Password (at least 6 characters)");
    EXPECT_EQ(screen->submitButton()->text(), "Create account");
    EXPECT_EQ(screen->switchLink()->text(), "I already have an account");
    EXPECT_FALSE(screen->forgotLink()->isVisible());

    screen->switchLink()->click();
    EXPECT_FALSE(screen->createMode());
    EXPECT_EQ(screen->headingLabel()->text(), "Welcome back");
    EXPECT_TRUE(screen->nameField()->isHidden());
    EXPECT_EQ(screen->passwordCaption(), "Password");
    EXPECT_EQ(screen->submitButton()->text(), "Sign in");
    EXPECT_TRUE(screen->forgotLink()->isVisible());
    EXPECT_EQ(screen->emailField()->text(), "amina@afya.ke");
    EXPECT_EQ(screen->passwordField()->text(), "secret1");

    // The eye shows the password and hides it again.
    EXPECT_EQ(screen->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
    screen->eyeAction()->trigger();
    EXPECT_EQ(screen->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
    screen->eyeAction()->trigger();
    EXPECT_EQ(screen->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
    // Changing the mode and showing the password are matters of the form alone: neither asks the
    // store anything.
    EXPECT_TRUE(client->sent.empty());
}

// A screen reader (or a test through the accessibility tree) meets each field
// of the form by the caption above it, in the language of the desk, and the
// password field follows its caption from one mode to the other.
TEST_F(AuthScreensTest, the_sign_in_fields_are_named_by_their_captions_in_english_and_swahili) {
    // With an account present the form opens on signing in, so one click on the switch link below
    // leads to create mode.
    user(business(), "Otieno", "shop-owner");
    struct Case {
        const char* language;
        const char* email;
        const char* password;
        const char* name;
        const char* newPassword;
    };
    // The last two columns are captions of create mode: the name field appears there, and the
    // password field trades its short caption for the one that states the minimum length.
    const Case cases[] = {
        {"en", "Email", "Password", "Your name", "Password (at least 6 characters)"},
        {"sw", "Barua pepe", "Nenosiri", "Jina lako", "Nenosiri (angalau herufi 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the screen is built, so the captions are checked as a form
        // opened in that language shows them.
        state().setLocale(QString::fromLatin1(c.language));
        DeskSignIn* screen = show<DeskSignIn>();
        // Taken in sign-in mode and printed when a lookup fails, to show which names the
        // accessibility tree did hold.
        const QString names = accessibleFieldNames(screen).join(QStringLiteral(" | "));
        EXPECT_EQ(accessibleField(screen, QString::fromUtf8(c.email)), screen->emailField()->lineEdit()) << names.toStdString();
        EXPECT_EQ(accessibleField(screen, QString::fromUtf8(c.password)), screen->passwordField()->lineEdit())
            << names.toStdString();
        screen->switchLink()->click();
        EXPECT_EQ(accessibleField(screen, QString::fromUtf8(c.name)), screen->nameField()->lineEdit()) << names.toStdString();
        // The same line edit as before must now answer to the new caption. The names are read
        // afresh for the message because the switch has changed them.
        EXPECT_EQ(accessibleField(screen, QString::fromUtf8(c.newPassword)), screen->passwordField()->lineEdit())
            << accessibleFieldNames(screen).join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(screen->passwordCaption(), QString::fromUtf8(c.newPassword));
        // Without this the next case would leave two sign-in forms in the window.
        delete screen;
    }
    // Puts English back, so that the Swahili of the last case does not outlast the test.
    state().setLocale(QStringLiteral("en"));
}

// No account is made before the first screen, and its mode is never set by the test, so what is
// checked is the form's own choice on opening. The second screen is built only after an account
// has been added, because that choice is what should differ.
TEST_F(AuthScreensTest, a_computer_without_an_account_opens_on_creating_one) {
    DeskSignIn* first = show<DeskSignIn>();
    EXPECT_TRUE(first->createMode());
    EXPECT_EQ(first->headingLabel()->text(), "Create your account");
    EXPECT_TRUE(first->nameField()->isVisible());
    EXPECT_EQ(first->submitButton()->text(), "Create account");
    EXPECT_EQ(first->switchLink()->text(), "I already have an account");
    EXPECT_FALSE(first->forgotLink()->isVisible());
    EXPECT_EQ(focused(), first->nameField()->lineEdit());
    delete first;

    // Any account on the computer, with or without a pharmacy: sign in first.
    user(0, "Amina", "shop-owner");
    DeskSignIn* later = show<DeskSignIn>();
    EXPECT_FALSE(later->createMode());
    EXPECT_EQ(later->headingLabel()->text(), "Welcome back");
    EXPECT_TRUE(later->nameField()->isHidden());
    EXPECT_EQ(focused(), later->emailField()->lineEdit());
    EXPECT_TRUE(client->sent.empty());
}

// Each direction first brings up a real error and asserts that it is there; a label that had never
// been shown would pass the later checks without proving anything.
TEST_F(AuthScreensTest, an_error_goes_when_the_mode_changes) {
    user(business(), "Otieno", "shop-owner");
    DeskSignIn* screen = show<DeskSignIn>();
    ASSERT_FALSE(screen->createMode());
    screen->emailField()->setText(QStringLiteral("otieno@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("wrong-one"));
    screen->submitButton()->click();
    ASSERT_EQ(screen->errorLabel()->text(), "Invalid email or password!");
    ASSERT_TRUE(screen->errorLabel()->isVisible());

    screen->switchLink()->click();
    EXPECT_TRUE(screen->createMode());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    // Emptied as well as hidden, so the old words cannot come back if the label is shown again.
    EXPECT_TRUE(screen->errorLabel()->text().isEmpty());

    // And the other way: the name check of create mode.
    screen->nameField()->setText(QStringLiteral("  "));
    // The e-mail and password are still filled from sign-in mode, so the blank name is the only
    // thing at fault here.
    screen->submitButton()->click();
    ASSERT_EQ(screen->errorLabel()->text(), "Please type your name.");
    screen->switchLink()->click();
    EXPECT_FALSE(screen->createMode());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    // What was typed stays.
    EXPECT_EQ(screen->emailField()->text(), "otieno@afya.ke");
}

// The e-mail and the password are both acceptable, so only the name can be the reason for the
// refusal. The form finds this out itself: no request is recorded, and the button stays ready for
// another try.
TEST_F(AuthScreensTest, a_name_of_blanks_is_refused_without_a_request) {
    DeskSignIn* screen = show<DeskSignIn>();
    screen->setCreateMode(true);
    screen->nameField()->setText(QStringLiteral("   "));
    screen->emailField()->setText(QStringLiteral("amina@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    screen->submitButton()->click();
    EXPECT_EQ(screen->errorLabel()->text(), "Please type your name.");
    EXPECT_TRUE(screen->errorLabel()->isVisible());
    EXPECT_TRUE(client->sent.empty());
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
}

// Each case goes through a new form, so no words or typed text carry over from the case before.
// After a refusal the form must be usable again and nothing may be left of the attempt: no busy
// state, no change of stage and no stored token.
TEST_F(AuthScreensTest, a_refusal_shows_the_routes_words_and_the_button_comes_back) {
    user(business(), "Otieno", "shop-owner"); // otieno@afya.ke, password "secret1"
    struct Case {
        bool create;
        const char* email;
        const char* password;
        const char* shown;
    };
    // A wrong password and an unknown address give the same words when signing in. The create
    // cases each break one rule: "12345" has five characters where six are needed, the next
    // address has no @, and the last one belongs to the account made above.
    const Case cases[] = {
        {false, "otieno@afya.ke", "wrong-one", "Invalid email or password!"},
        {false, "nobody@afya.ke", "secret1", "Invalid email or password!"},
        {true, "amina@afya.ke", "12345", "Password must be at least 6 characters."},
        {true, "amina-at-afya.ke", "secret99", "Please enter a valid email."},
        {true, "otieno@afya.ke", "secret99", "This email is already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        DeskSignIn* screen = show<DeskSignIn>();
        screen->setCreateMode(c.create);
        // Create mode stops a blank name before a request is made, so without a name these cases
        // would not reach the words they are after.
        if (c.create) screen->nameField()->setText(QStringLiteral("Amina"));
        screen->emailField()->setText(QString::fromUtf8(c.email));
        screen->passwordField()->setText(QString::fromUtf8(c.password));
        // Enter in the password field submits, as the button does.
        press(screen->passwordField()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(screen->errorLabel()->text(), c.shown);
        EXPECT_TRUE(screen->errorLabel()->isVisible());
        EXPECT_TRUE(screen->submitButton()->isEnabled());
        EXPECT_EQ(screen->submitButton()->text(), c.create ? "Create account" : "Sign in");
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(state().stage(), DeskStage::signedOut);
        // A token left behind by a refused sign-in would stand for a session that was never
        // opened.
        EXPECT_TRUE(SignInToken::load().isEmpty());
        delete screen;
    }
}

// Goes through both ways into the program on one form: an account that has a pharmacy lands in the
// main window, a newly made one lands in pharmacy set-up. The stage is read straight after each
// click, so the click must not return before the work on the worker is done.
TEST_F(AuthScreensTest, signing_in_and_creating_an_account_move_the_stage) {
    user(business(), "Otieno", "shop-owner");
    DeskSignIn* screen = show<DeskSignIn>();
    screen->emailField()->setText(QStringLiteral("  otieno@afya.ke "));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    // The password's 20,000 rounds run on a worker while the form waits, not
    // in the click's turn on the UI thread.
    const int onUi = passwordDerivations().onUiThread;
    screen->submitButton()->click();
    EXPECT_EQ(state().stage(), DeskStage::ready);
    EXPECT_TRUE(screen->errorLabel()->isHidden());

    // The same form is used again after signing out, so it must have come out of its waiting
    // state.
    state().signOut();
    screen->setCreateMode(true);
    screen->nameField()->setText(QStringLiteral(" Amina Hassan "));
    screen->emailField()->setText(QStringLiteral("amina@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret99"));
    screen->submitButton()->click();
    // Asserted, because the next line reads the session, and a failed creation might have left
    // none.
    ASSERT_EQ(state().stage(), DeskStage::needsSetup);
    // The name was typed with a blank at each end and is kept without them.
    EXPECT_EQ(state().session()->userName, "Amina Hassan");
    // Compared with the count taken before the first click, so derivations made while the test was
    // being set up do not matter and one comparison covers both the sign-in and the creation.
    EXPECT_EQ(passwordDerivations().onUiThread, onUi);
}

// The review sign-in makes its account in the sign-in's turn: the password
// stored with a new salt and checked against it, both keys derived on the
// worker while the form waited, none on the UI thread.
TEST_F(AuthScreensTest, the_review_sign_in_derives_its_new_account_key_on_a_worker) {
    // The new business is seeded from the catalogue asset: an empty one here.
    const test::SmallCatalogue assets("[]");
    // The digests of review@tillora.test and Audit#2026.
    Prefs::instance().setString(QStringLiteral("review_email_digest"),
                                QStringLiteral("996e2d83e68055f6668d92f34d8177c13f371317330c5a92689be448e57e255c"));
    // Both digests are set before the form is used, since the sign-in compares what is typed
    // against them.
    Prefs::instance().setString(QStringLiteral("review_password_digest"),
                                QStringLiteral("be76fbf35bf5ab5deb3982ceb5a48d8aa05f79d992cc34a967d072fa63d80f46"));

    // No account yet: the form opens to create one; the reviewer signs in.
    DeskSignIn* screen = show<DeskSignIn>();
    screen->setCreateMode(false);
    // The leading blank and the capital R must make no difference to the match.
    screen->emailField()->setText(QStringLiteral(" Review@Tillora.test"));
    screen->passwordField()->setText(QStringLiteral("Audit#2026"));
    const int onUi = passwordDerivations().onUiThread;
    screen->submitButton()->click();
    // Ready at once and not needsSetup: this sign-in makes the business together with the account.
    ASSERT_EQ(state().stage(), DeskStage::ready) << screen->errorLabel()->text().toStdString();
    EXPECT_EQ(state().session()->userName, "Review Pharmacy");
    EXPECT_EQ(passwordDerivations().onUiThread, onUi);

    // The next sign-in checks the stored key, again ahead.
    state().signOut();
    delete screen;
    // The account now exists, so the new form opens on signing in and the mode need not be set as
    // it was the first time.
    screen = show<DeskSignIn>();
    screen->emailField()->setText(QStringLiteral("review@tillora.test"));
    screen->passwordField()->setText(QStringLiteral("Audit#2026"));
    screen->submitButton()->click();
    EXPECT_EQ(state().stage(), DeskStage::ready);
    // The same starting count serves for the second sign-in, so a derivation on the UI thread in
    // either one would show here.
    EXPECT_EQ(passwordDerivations().onUiThread, onUi);
}

// Signed in, the form stays until the root view puts the main window in its
// place (on a later turn of the event loop): it still reads "Please wait…",
// and an Enter pressed meanwhile sends no second sign-in.
TEST_F(AuthScreensTest, a_form_that_signed_in_sends_nothing_more_while_it_waits_to_go) {
    // Enter in the password field is a way to submit that does not go through the button, so a
    // disabled button would not by itself stop a second request. That is why the test presses the
    // key there and does not click again.
    user(business(), "Otieno", "shop-owner");
    DeskSignIn* screen = show<DeskSignIn>();
    screen->emailField()->setText(QStringLiteral("otieno@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    screen->submitButton()->click();
    ASSERT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(screen->submitButton()->text(), QString::fromUtf8("Please wait\u2026"));
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    // Taken after the first sign-in, so a difference later can only come from the Enter.
    const size_t sent = client->sent.size();
    press(screen->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(client->sent.size(), sent);
    EXPECT_EQ(state().stage(), DeskStage::ready);
}

// The sign-in's token and log entry are written and synced by the database
// writer: while its commit waits on the disk (here another program's lock on
// the file), the window goes on with its own events, a second Enter sends
// nothing, and the sign-in completes once the disk lets it.
TEST_F(AuthScreensTest, the_window_stays_live_while_the_sign_in_waits_on_the_disk) {
    user(business(), "Otieno", "shop-owner");
    DeskSignIn* screen = show<DeskSignIn>();
    screen->emailField()->setText(QStringLiteral("otieno@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    Db& db = OfflineDb::open();
    // Counted beforehand, so the check at the end is on the one entry added and not on what the
    // table held already.
    const int64_t signedIn = db.count("SELECT COUNT(*) FROM audit_log WHERE action = 'Signed in'");
    // A second connection to the same file plays the other program. BEGIN IMMEDIATE takes SQLite's
    // write lock at once, without writing anything, so the writer cannot commit until this
    // connection ends its transaction.
    auto other = Db::open(db.path());
    other->exec("BEGIN IMMEDIATE");
    // The window's ticks counted once the sign-in is with the writer.
    int waiting = 0;
    QTimer timer;
    timer.setInterval(5);
    // Runs on the window's event loop while the click below is still going on. The first tick
    // counted submits again, as a second Enter would; the eighth releases the lock, some 35 ms
    // later at 5 ms a tick. If the loop stood still, no tick would come and nothing here would
    // release the lock.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks from before the request reaches the writer are left out, because the form also
        // waits while the password is derived, and that says nothing about the disk.
        if (client->onWriter == 0) return;
        ++waiting;
        if (waiting == 1) screen->submit();
        if (waiting == 8) other->exec("COMMIT");
    });
    timer.start();
    // The click returns only when the sign-in is over, so the ticks have to be delivered during
    // this call.
    screen->submitButton()->click();
    timer.stop();
    // At least eight and not exactly eight: more ticks may arrive between the release of the lock
    // and the end of the sign-in.
    EXPECT_GE(waiting, 8) << "the window stood still while the sign-in waited";
    ASSERT_EQ(state().stage(), DeskStage::ready) << screen->errorLabel()->text().toStdString();
    // The submit made at the first tick would have raised this to 2 had it been let through.
    EXPECT_EQ(client->onWriter, 1) << "one sign-in, on the writer";
    EXPECT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM audit_log WHERE action = 'Signed in'"), signedIn + 1);
}

// Tab walks the form as it reads, in both modes: (the name,) the e-mail, the
// password, the button, then the links left to right.
TEST_F(AuthScreensTest, tab_order_follows_the_form_in_both_modes) {
    user(business(), "Otieno", "shop-owner");
    DeskSignIn* screen = show<DeskSignIn>();
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "create mode" : "sign-in mode");
        screen->setCreateMode(create);
        // Lets the change of mode finish, so that the focus and the places of the fields are
        // settled before they are compared.
        QApplication::processEvents();
        QWidget* first = create ? screen->nameField()->lineEdit() : screen->emailField()->lineEdit();
        EXPECT_EQ(focused(), first);
        // Five stops in either mode: create mode adds the name at the front and loses the forgot
        // link at the end.
        EXPECT_TRUE(tabOrderFollowsTheEye(screen->frame(), first, 5));
        // The four stops both modes share; the one that belongs to the mode is added at the front
        // or the end below.
        std::vector<QWidget*> expected = {screen->emailField()->lineEdit(), screen->passwordField()->lineEdit(),
                                          screen->submitButton(), screen->switchLink()};
        if (create)
            expected.insert(expected.begin(), screen->nameField()->lineEdit());
        else
            expected.push_back(screen->forgotLink());
        const std::vector<TabStop> stops = walkTabChain(screen->frame(), first);
        // The chain may go on past the form's own stops, so only a lower bound is set. It is
        // asserted because the loop reads stops by index.
        ASSERT_GE(stops.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(stops[i].widget, expected[i]) << "stop " << i + 1;
    }
}

// Kiswahili chosen by keyboard on the sign-in screen turns the screen at once
// and becomes the account's own language; the next sign-in meets the
// computer's language again.
TEST_F(AuthScreensTest, the_language_chosen_by_keyboard_at_sign_in_becomes_the_persons_own) {
    const int64_t wanjiru = user(business(), "Wanjiru", "staff");
    DeskSignIn* screen = show<DeskSignIn>();
    ASSERT_NE(screen->languageChoice(), nullptr);
    // Kept from the live screen, to be compared after the switch and again after signing out.
    const QString english = screen->headingLabel()->text();

    // Tab from the e-mail field until the Kiswahili segment has the focus, then Space.
    QPushButton* kiswahili = screen->languageChoice()->segment(1);
    ASSERT_EQ(kiswahili->text(), QStringLiteral("Kiswahili"));
    // At most twelve presses, so a broken tab chain ends in the failed assertion below and not in
    // an endless loop.
    int presses = 0;
    while (focused() != kiswahili && presses++ < 12) QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), kiswahili);
    QTest::keyClick(kiswahili, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_NE(screen->headingLabel()->text(), english);
    // Compared with the translation table and not with a Swahili text written here, so a reworded
    // translation does not break the test.
    EXPECT_EQ(screen->headingLabel()->text(), tlTrFor(QStringLiteral("sw"), TLT("Welcome back")));
    EXPECT_EQ(screen->submitButton()->text(), tlTrFor(QStringLiteral("sw"), TLT("Sign in")));
    // The choice changes the language in use but leaves the computer's own setting alone, which is
    // what signing out goes back to.
    EXPECT_EQ(state().computerLocale(), "en");

    screen->emailField()->setText(QStringLiteral("wanjiru@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("secret1"));
    screen->passwordField()->lineEdit()->setFocus();
    QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(state().locale(), "sw");
    // Read from the database, to show that the choice was written to the person's row and is not
    // only held in the running state.
    EXPECT_EQ(asText(db().scalar("SELECT lang FROM users WHERE id = ?", {wanjiru})), "sw");

    state().signOut();
    EXPECT_EQ(state().locale(), "en");
    // A new form is shown because the test is about what the next person meets, with both the
    // heading and the chosen segment back in English.
    DeskSignIn* next = show<DeskSignIn>();
    EXPECT_EQ(next->headingLabel()->text(), english);
    EXPECT_EQ(next->languageChoice()->current(), 0);
}

// ---- pharmacy set-up ----

class SetupScreenTest : public AuthScreensTest {
protected:
    // A user with business 0 has no pharmacy yet, which is what brings the set-up stage. The
    // requests recorded up to here are cleared, so each test sees only what the set-up screen
    // sends. If the stage is wrong, the assertion keeps the test body from running.
    void SetUp() override {
        AuthScreensTest::SetUp();
        signInAndStart(user(0, "Amina", "shop-owner"));
        ASSERT_EQ(state().stage(), DeskStage::needsSetup);
        client->sent.clear();
    }
};

// The cash field starts at "0", so the blank name is the only fault in the form. The refusal has
// to leave the person on the same stage with a button that can be pressed again.
TEST_F(SetupScreenTest, a_pharmacy_name_of_blanks_is_refused_and_nothing_is_sent) {
    DeskSetup* screen = show<DeskSetup>();
    EXPECT_EQ(focused(), screen->nameField()->lineEdit());
    EXPECT_EQ(screen->cashField()->text(), "0");
    screen->nameField()->setText(QStringLiteral("  "));
    screen->submitButton()->click();
    EXPECT_EQ(screen->errorLabel()->text(), "Please type the pharmacy name.");
    EXPECT_TRUE(screen->errorLabel()->isVisible());
    EXPECT_TRUE(client->sent.empty());
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_EQ(screen->submitButton()->text(), "Finish setup");
    EXPECT_EQ(state().stage(), DeskStage::needsSetup);
}

// Follows one set-up from the typed text through the request to the stored row. The text is typed
// with stray blanks, and both the request and the database must hold it without them.
TEST_F(SetupScreenTest, an_empty_cash_field_sends_zero_and_the_pharmacy_is_made) {
    DeskSetup* screen = show<DeskSetup>();
    screen->nameField()->setText(QStringLiteral("  Afya Bora Chemist "));
    screen->phoneField()->setText(QStringLiteral(" 0712 345678 "));
    screen->locationField()->setText(QStringLiteral("Moi Avenue, Nairobi"));
    screen->cashField()->setText(QStringLiteral("  "));
    // Enter in a field does not send a half-filled form: only the button does.
    press(screen->nameField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(client->sent.empty());
    screen->submitButton()->click();

    // Asserted, because front() on the next line needs at least one request. Exactly one also
    // shows that the Enter above left nothing to be sent later.
    ASSERT_EQ(client->routes(), std::vector<QString>{QStringLiteral("business")});
    const HttpRequest& sent = client->sent.front();
    EXPECT_TRUE(sent.multipart);
    // The whole set is compared, so a missing or additional field fails. The test enters no
    // category, yet "1" is sent with the form, and the blank cash field arrives as "0".
    const FormFields expected = {{"companyName", "Afya Bora Chemist"},
                                 {"phoneNumber", "0712 345678"},
                                 {"address", "Moi Avenue, Nairobi"},
                                 {"business_category_id", "1"},
                                 {"shopOpeningBalance", "0"}};
    EXPECT_EQ(sent.fields, expected);

    ASSERT_EQ(state().stage(), DeskStage::ready);
    const int64_t biz = state().session()->businessId;
    const auto row = db().queryOne("SELECT companyName, shopOpeningBalance FROM businesses WHERE id = ?", {biz});
    ASSERT_TRUE(row);
    EXPECT_EQ(asText((*row)["companyName"]), "Afya Bora Chemist");
    EXPECT_EQ(asDouble((*row)["shopOpeningBalance"]), 0.0);
    // Making a pharmacy also fills its product list: the rows counted carry the new business's id.
    EXPECT_GT(asInt(db().scalar("SELECT COUNT(*) FROM products WHERE business_id = ?", {biz})), 3000);
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    EXPECT_EQ(integrity(db()), "ok");
}

// Follows each typed amount as far as it gets: to the screen's refusal, or through the request
// into both balances of the new business.
TEST_F(SetupScreenTest, the_cash_in_the_drawer_is_read_as_a_number_or_refused) {
    struct Case {
        const char* typed;
        const char* sent; // none: refused on the screen, nothing sent
        double stored;
    };
    // Blanks at the ends and thousands commas are dropped, and the number is sent in its shortest
    // form: " 1,234.50 " goes as "1234.5". An empty field means 0. The comma in "1,2" does not
    // group thousands, so that text is refused, as are letters and a second point.
    const Case cases[] = {
        {"10,000", "10000", 10000},  {"2500", "2500", 2500},     {"", "0", 0},
        {" 1,234.50 ", "1234.5", 1234.5}, {"12abc", nullptr, 0}, {"1.2.3", nullptr, 0},
        {"1,2", nullptr, 0},         {"KSh 500", nullptr, 0},
    };
    // Numbers the owners so that each has a name of its own. The four accepted cases come first
    // and each uses up its account, so Owner1 to Owner4 are made before cases two to five; the
    // refused cases after that go on with Owner4.
    int accounts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each pharmacy made needs an account of its own for the next case.
        if (state().stage() != DeskStage::needsSetup)
            signInAndStart(user(0, "Owner" + std::to_string(++accounts), "shop-owner"));
        ASSERT_EQ(state().stage(), DeskStage::needsSetup);
        // Signing in a new owner may have sent requests of its own; they must not count towards
        // this case.
        client->sent.clear();
        DeskSetup* screen = show<DeskSetup>();
        screen->nameField()->setText(QStringLiteral("Afya Bora Chemist"));
        screen->cashField()->setText(QString::fromUtf8(c.typed));
        screen->submitButton()->click();
        if (!c.sent) {
            EXPECT_EQ(screen->errorLabel()->text(),
                      "\"" + QString::fromUtf8(c.typed).trimmed() +
                          "\" is not a number. Enter a number for Cash in the drawer today (KSh).");
            EXPECT_TRUE(screen->errorLabel()->isVisible());
            EXPECT_TRUE(client->sent.empty());
            EXPECT_TRUE(screen->submitButton()->isEnabled());
            // The message quotes the text trimmed, but the field keeps it exactly as typed, so the
            // person can correct it.
            EXPECT_EQ(screen->cashField()->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(state().stage(), DeskStage::needsSetup);
            delete screen;
            continue;
        }
        ASSERT_EQ(client->sent.size(), 1u);
        const auto& fields = client->sent.front().fields;
        // Looked up by name, so this test does not depend on the order of the fields.
        const auto balance = std::find_if(fields.begin(), fields.end(),
                                          [](const auto& f) { return f.first == "shopOpeningBalance"; });
        ASSERT_NE(balance, fields.end());
        EXPECT_EQ(balance->second, c.sent);
        ASSERT_EQ(state().stage(), DeskStage::ready);
        const auto row = db().queryOne("SELECT shopOpeningBalance, remainingShopBalance FROM businesses WHERE id = ?",
                                       {state().session()->businessId});
        ASSERT_TRUE(row);
        // With no sales yet, the opening balance and the balance remaining are the same amount.
        EXPECT_EQ(asDouble((*row)["shopOpeningBalance"]), c.stored);
        EXPECT_EQ(asDouble((*row)["remainingShopBalance"]), c.stored);
        delete screen;
    }
}

// Enter in the last field (the cash in the drawer) finishes, as the button
// does: a form the screen refuses says why there, and nothing is sent.
TEST_F(SetupScreenTest, enter_in_the_last_field_submits) {
    struct Case {
        const char* name;
        const char* cash;
        const char* shown;
    };
    // Each case has one fault only, first the name and then the cash, so the words shown tell
    // which check answered.
    const Case cases[] = {
        {"  ", "0", "Please type the pharmacy name."},
        {"Afya Bora", "12abc", "\"12abc\" is not a number. Enter a number for Cash in the drawer today (KSh)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        DeskSetup* screen = show<DeskSetup>();
        screen->nameField()->setText(QString::fromUtf8(c.name));
        screen->cashField()->setText(QString::fromUtf8(c.cash));
        press(screen->cashField()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(screen->errorLabel()->text(), c.shown);
        EXPECT_TRUE(client->sent.empty());
        delete screen;
    }
    // A whole form: Enter sends it and the pharmacy is made.
    DeskSetup* screen = show<DeskSetup>();
    screen->nameField()->setText(QStringLiteral("Afya Bora Chemist"));
    // Key_Enter is the key on the number pad, where an amount is often typed; the cases above use
    // Key_Return. Both must submit. The cash field is left at its opening "0".
    press(screen->cashField()->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(client->routes(), std::vector<QString>{QStringLiteral("business")});
    EXPECT_EQ(state().stage(), DeskStage::ready);
}

// The six stops are the four fields, the button and the link to another account. They are checked
// twice: by their place on the screen, and against the list by name.
TEST_F(SetupScreenTest, tab_order_follows_the_form) {
    DeskSetup* screen = show<DeskSetup>();
    EXPECT_TRUE(tabOrderFollowsTheEye(screen->frame(), screen->nameField()->lineEdit(), 6));
    const std::vector<TabStop> stops = walkTabChain(screen->frame(), screen->nameField()->lineEdit());
    ASSERT_GE(stops.size(), 6u);
    const std::vector<QWidget*> expected = {screen->nameField()->lineEdit(), screen->phoneField()->lineEdit(),
                                            screen->locationField()->lineEdit(), screen->cashField()->lineEdit(),
                                            screen->submitButton(), screen->otherAccountLink()};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(stops[i].widget, expected[i]) << "stop " << i + 1;
}

// No question is asked and no event loop turn is needed: the stage is read right after the click.
// The stored token must be gone as well as the session.
TEST_F(SetupScreenTest, a_different_account_signs_out_at_once) {
    DeskSetup* screen = show<DeskSetup>();
    screen->otherAccountLink()->click();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_TRUE(SignInToken::load().isEmpty());
}

// ---- offline password reset ----

class ResetScreenTest : public AuthScreensTest {
protected:
    // Each test gets a key pair of its own and hands the public half to ResetCodes, so that codes
    // signed below with the secret half are accepted. sodium_init returns 1 when the library is
    // already set up, hence the check for at least 0. The reset page is then opened through the
    // link, as a person would open it.
    void SetUp() override {
        AuthScreensTest::SetUp();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        ResetCodes::setPublicKeyForTests(QByteArray(reinterpret_cast<char*>(pk), sizeof pk));
        user(business(), "Otieno", "shop-owner");
        screen = show<DeskSignIn>();
        screen->forgotLink()->click();
        QApplication::processEvents();
        ASSERT_NE(screen->resetPage(), nullptr);
        page = screen->resetPage();
    }
    void TearDown() override {
        // Takes the test's public key out again, so codes signed with this pair stop counting once
        // the test is over.
        ResetCodes::setPublicKeyForTests({});
        AuthScreensTest::TearDown();
    }

    // A code as support issues it for this computer and the e-mail.
    QString code(const QString& email) const {
        // Dated ten minutes back on the program's own clock, as a code would be that took a while
        // to reach the person.
        const int64_t issued = Clock::now().toSecsSinceEpoch() - 600;
        // The signature covers the device id, the e-mail and the time together, so a code cannot
        // be moved to another computer or account, nor given another date.
        const QByteArray message = ResetCodes::signedText(deviceId(), email, issued);
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()), sk);
        // The code is one byte of value 1, four bytes of time and the 64 bytes of the signature:
        // 69 bytes, which make 92 characters of base64.
        QByteArray raw(1, '\x01');
        // Writes the time with the highest byte first: 0x65A1B2C3 is stored as 65, A1, B2, C3.
        // Only the low 32 bits of the time are kept.
        for (int shift = 24; shift >= 0; shift -= 8) raw.append(static_cast<char>((issued >> shift) & 0xff));
        raw.append(reinterpret_cast<const char*>(sig), sizeof sig);
        // The URL alphabet uses - and _ in place of + and /, and no = signs are added at the end.
        return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // The e-mail is given apart from the code, so a test can type it differently from the form in
    // which it was signed.
    void fill(const QString& email, const QString& resetCode, const QString& password) {
        page->emailField()->setText(email);
        page->codeField()->setText(resetCode);
        page->passwordField()->setText(password);
    }

    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    DeskSignIn* screen = nullptr;
    // A QPointer, because the page may be deleted while the test still holds it; it then reads as
    // null and does not dangle.
    QPointer<OfflineForgotPassword> page;
};

TEST_F(ResetScreenTest, the_page_lies_over_sign_in_and_shows_the_same_device_id) {
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(screen->frame()->isVisible());
    EXPECT_EQ(page->page()->titleLabel()->text(), "Reset Password");
    EXPECT_EQ(screen->deviceLabel()->text(), "Device ID: " + state().deviceId());
    EXPECT_EQ(page->deviceLabel()->text(), state().deviceId());
    // Without this the two checks above would also pass if the id were empty everywhere.
    EXPECT_FALSE(state().deviceId().isEmpty());
    EXPECT_EQ(focused(), page->emailField()->lineEdit());

    // The back arrow returns to the sign-in screen.
    auto* back = page->page()->findChild<QToolButton*>();
    ASSERT_NE(back, nullptr);
    back->click();
    QApplication::processEvents();
    // Checked after the events have run, since the page may be let go on a later turn than the
    // click.
    EXPECT_EQ(screen->resetPage(), nullptr);
    EXPECT_TRUE(screen->frame()->isVisible());
}

TEST_F(ResetScreenTest, tab_order_follows_the_form) {
    EXPECT_TRUE(tabOrderFollowsTheEye(page, page->emailField()->lineEdit(), 4));
}

// The code is properly signed for this very address, so the missing account is the only reason
// left for a refusal. The page keeps what was typed, so the person can correct the address and try
// again.
TEST_F(ResetScreenTest, an_unknown_email_shows_a_red_toast_and_the_page_stays) {
    fill(QStringLiteral("nobody@afya.ke"), code(QStringLiteral("nobody@afya.ke")), QStringLiteral("newpass1"));
    page->submitButton()->click();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->message(), "No account with that email on this device.");
    EXPECT_TRUE(toast()->isError());
    // The sign-in screen must still hold the very same page, not a new one opened in its place.
    EXPECT_EQ(screen->resetPage(), page.data());
    EXPECT_TRUE(page->submitButton()->isEnabled());
    EXPECT_EQ(page->emailField()->text(), "nobody@afya.ke");
    // Sent as a form to the open route, with no session attached.
    ASSERT_EQ(client->routes(), std::vector<QString>{QStringLiteral("offline-reset")});
    EXPECT_EQ(findHeader(client->sent.front().headers, "Authorization"), nullptr);
}

// The address is typed with blanks around it while the code was signed without them, so the blanks
// have to be dropped before the signature is checked.
TEST_F(ResetScreenTest, a_valid_code_changes_the_password_and_returns_to_sign_in) {
    fill(QStringLiteral(" otieno@afya.ke "), code(QStringLiteral("otieno@afya.ke")), QStringLiteral("fresh-pass"));
    page->submitButton()->click();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->message(), "Your password has been changed!");
    EXPECT_FALSE(toast()->isError());
    QApplication::processEvents();
    // Passes whether the page has already been deleted or the sign-in screen has merely let go of
    // it.
    EXPECT_TRUE(page.isNull() || screen->resetPage() == nullptr);
    EXPECT_TRUE(screen->frame()->isVisible());

    // The toast alone proves little; signing in with the new password shows that it was really
    // stored.
    screen->emailField()->setText(QStringLiteral("otieno@afya.ke"));
    screen->passwordField()->setText(QStringLiteral("fresh-pass"));
    screen->submitButton()->click();
    EXPECT_EQ(state().stage(), DeskStage::ready);
}

} // namespace

} // namespace tillora::test
