// The program from its first start: the splash, sign-up, the pharmacy set-up
// with the medicine list, the main window with its keys, palette and lock, a
// staff user kept out of an owner's module, and signing out; all through the
// real root view. Pictures of the screens in both palettes are left under the
// build folder (screenshots/).
#include "app/window.h"
#include "platform/prefs.h"
#include "desk/kit/swahili.h"
#include "app/tillora_desktop.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/screens/command_palette.h"
#include "desk/screens/lock_screen.h"
#include "desk/screens/setup.h"
#include "desk/kit/ui.h"
#include "desk/screens/sign_in.h"
#include "desk/screens/offline_forgot_password.h"
#include "platform/app_folders.h"
#include "platform/single_instance.h"
#include "shell_fixture.h"
#include "store/offline_db.h"
#include "support/waits.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace tillora::test {

namespace {

class FirstStartTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TilloraDesktop::setSplashMinimumForTests(0);
        TilloraDesktop::setCrossFadeForTests(false);
        window->resize(AppWindow::kWidth, AppWindow::kHeight);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override {
        delete root.data();
        settle();
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        ShellTest::TearDown();
    }

    // The program as main() starts it: the palette from the preferences, the
    // root view in the window, shown with the keyboard.
    TilloraDesktop* startProgram() {
        readDeskDark();
        applyDeskTheme(*qApp);
        root = new TilloraDesktop(window.get());
        window->layout()->addWidget(root);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        return root;
    }
    template <typename Screen>
    Screen* screenAs() const {
        return dynamic_cast<Screen*>(root->screen());
    }
    // After a change of screen: the old one gone, the new one laid out, the
    // main window (if any) booted and its keys reachable.
    void settleScreen() {
        settle();
        shell = root->shell();
        if (shell) {
            ASSERT_TRUE(waitFor([this] { return shell->booted(); }));
            if (!shell->isAncestorOf(QApplication::focusWidget())) shell->setFocus();
            settle();
        }
    }
    void shoot(const QString& name) {
        settle();
        QDir().mkpath(screenshotDir());
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }
    void switchPalette() {
        auto* themeSwitch = part<QToolButton>(QStringLiteral("deskThemeSwitch"));
        ASSERT_NE(themeSwitch, nullptr);
        themeSwitch->click();
        settle();
    }
    // The program started on a pharmacy with an owner, its sign-in form
    // filled with the owner's e-mail and password, not yet sent.
    void ownersForm(DeskSignIn*& form) {
        startProgram();
        ASSERT_TRUE(waitFor([this] { return root->ready(); }));
        settleScreen();
        user(business(), "Otieno", "shop-owner"); // otieno@afya.ke, password "secret1"
        form = screenAs<DeskSignIn>();
        ASSERT_NE(form, nullptr);
        form->setCreateMode(false);
        form->emailField()->setText(QStringLiteral("otieno@afya.ke"));
        form->passwordField()->setText(QStringLiteral("secret1"));
    }
    void signInAs(const QString& email, const QString& password) {
        auto* form = screenAs<DeskSignIn>();
        ASSERT_NE(form, nullptr);
        form->emailField()->setText(email);
        form->passwordField()->setText(password);
        form->submitButton()->click();
        settleScreen();
    }

    QPointer<TilloraDesktop> root;
};

// The window closed while the database is still opening on its thread: the
// root view waits for the open as it goes, and the database is whole and
// open for the program's end to close.
TEST_F(FirstStartTest, a_window_closed_while_the_database_opens_waits_for_the_open) {
    closeSeedDb();
    OfflineDb::close();
    startProgram();
    // The turn that starts the open.
    QApplication::processEvents();
    delete root.data();
    settle();
    ASSERT_NE(OfflineDb::handle(), nullptr);
    EXPECT_GT(asInt(OfflineDb::handle()->scalar("SELECT COUNT(*) FROM sqlite_master")), 0);
    // A new start on the open database ends on the sign-in screen.
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    settle();
    EXPECT_NE(screenAs<DeskSignIn>(), nullptr);
}

TEST_F(FirstStartTest, the_first_start_shows_the_splash_for_its_minimum_then_sign_in) {
    TilloraDesktop::setSplashMinimumForTests(-1);
    QElapsedTimer since;
    since.start();
    startProgram();
    const QPointer<DeskSplash> splash = screenAs<DeskSplash>();
    EXPECT_NE(splash, nullptr);
    // The database opens from the next turn on a thread of its own; the
    // splash stays for the rest of 1.4 s (looked at only while they have not
    // passed: a busy machine may take that long to turn the loop once), the
    // same splash, its bar running on, whatever stage the open found.
    settle();
    ASSERT_TRUE(waitFor([this] { return state().stage() != DeskStage::loading; }));
    if (since.elapsed() < TilloraDesktop::kSplashMinimumMs - 200) {
        EXPECT_EQ(screenAs<DeskSplash>(), splash.data());
        EXPECT_FALSE(root->ready());
    }
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_GE(since.elapsed(), TilloraDesktop::kSplashMinimumMs);
    settle();
    ASSERT_NE(screenAs<DeskSignIn>(), nullptr);
    EXPECT_EQ(root->screenKey(), "signedOuttrue");
    // No account on this computer yet: the form opens on creating one.
    EXPECT_TRUE(screenAs<DeskSignIn>()->createMode());
    // An empty preferences store: the dark palette and English.
    EXPECT_TRUE(deskDark());
    EXPECT_EQ(state().locale(), "en");
    EXPECT_FALSE(state().deviceId().isEmpty());
}

TEST_F(FirstStartTest, a_new_pharmacy_from_sign_up_to_sign_out) {
    // The modules this scenario opens get stand-in screens where their own
    // are not built yet; the dashboard is the real one once it is wired.
    QStringList standIns = {"pos", "medicines", "customers", "bulkprice"};
    if (!moduleById(QStringLiteral("dashboard"))->available()) standIns << QStringLiteral("dashboard");
    installScreens(standIns);

    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    settleScreen();
    ASSERT_NE(screenAs<DeskSignIn>(), nullptr);
    EXPECT_TRUE(deskDark());
    shoot(QStringLiteral("signin-dark"));

    // Sign up: a computer without an account opens on creating one.
    auto* form = screenAs<DeskSignIn>();
    ASSERT_TRUE(form->createMode());
    EXPECT_EQ(form->headingLabel()->text(), "Create your account");
    EXPECT_EQ(QApplication::focusWidget(), form->nameField()->lineEdit());
    form->nameField()->setText(QStringLiteral("Amina Hassan"));
    form->emailField()->setText(QStringLiteral("amina@afya.ke"));
    form->passwordField()->setText(QStringLiteral("secret99"));
    form->submitButton()->click();
    EXPECT_EQ(state().stage(), DeskStage::needsSetup);
    settleScreen();
    ASSERT_NE(screenAs<DeskSetup>(), nullptr);
    EXPECT_EQ(root->screenKey(), "needsSetuptrue");
    shoot(QStringLiteral("setup-dark"));

    // Set up the pharmacy: the medicine list is loaded into its stock.
    auto* setup = screenAs<DeskSetup>();
    setup->nameField()->setText(QStringLiteral("Afya Bora Chemist"));
    setup->phoneField()->setText(QStringLiteral("0712 345678"));
    setup->locationField()->setText(QStringLiteral("Moi Avenue, Nairobi"));
    setup->cashField()->setText(QStringLiteral("2500"));
    setup->submitButton()->click();
    ASSERT_EQ(state().stage(), DeskStage::ready);
    const int64_t biz = state().session()->businessId;
    EXPECT_GT(asInt(db().scalar("SELECT COUNT(*) FROM products WHERE business_id = ?", {biz})), 3000);
    EXPECT_EQ(asDouble(db().scalar("SELECT shopOpeningBalance FROM businesses WHERE id = ?", {biz})), 2500.0);

    // The main window opens on the dashboard.
    settleScreen();
    ASSERT_NE(shell, nullptr);
    DeskShell* ownersShell = shell;
    ASSERT_GE(shell->tabCount(), 1);
    EXPECT_EQ(shell->tabModule(0), "dashboard");
    EXPECT_EQ(activeTitle(), "Dashboard");
    // The owner is still the person typed at sign-up, not the pharmacy.
    EXPECT_EQ(db().scalar("SELECT name FROM users WHERE id = ?", {state().session()->userId}), "Amina Hassan");
    EXPECT_EQ(state().session()->userName, "Amina Hassan");
    EXPECT_EQ(state().pharmacyName(), "Afya Bora Chemist");
    auto* footName = part<ElidedLabel>(QStringLiteral("deskSidebarUser"));
    ASSERT_NE(footName, nullptr);
    EXPECT_EQ(footName->text(), "Amina Hassan");
    ASSERT_NE(part<QLabel>(QStringLiteral("deskSidebarBadge")), nullptr);
    EXPECT_EQ(part<QLabel>(QStringLiteral("deskSidebarBadge"))->text(), "A");
    ASSERT_FALSE(shell->accountMenu()->actions().isEmpty());
    EXPECT_TRUE(shell->accountMenu()->actions().first()->text().startsWith(QStringLiteral("Amina Hassan · ")))
        << shell->accountMenu()->actions().first()->text().toStdString();
    if (moduleById(QStringLiteral("dashboard"))->available()) {
        // The dashboard shows its page once its read on a worker has landed.
        auto* dashboard = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(waitFor([&] { return dashboard->status() == DeskScreen::Status::shown && !dashboard->reading(); }));
        settle();
        auto* greeting = part<QLabel>(QStringLiteral("dashboardGreeting"));
        ASSERT_NE(greeting, nullptr);
        EXPECT_TRUE(greeting->text().endsWith(QStringLiteral(", Amina"))) << greeting->text().toStdString();
    }
    shoot(QStringLiteral("shell-dark"));

    // Modules open by their keys and through the palette.
    key(Qt::Key_F2);
    EXPECT_EQ(activeTitle(), "Point of Sale");
    key(Qt::Key_F3);
    EXPECT_EQ(activeTitle(), "Medicines & Stock");
    answerNext([](QDialog& dialog) {
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        type(palette.searchField(), QStringLiteral("Customers"));
        press(palette.searchField(), Qt::Key_Return);
    });
    key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(activeTitle(), "Customers & Patients");
    const int open = shell->tabCount();

    // Locked: the lock screen covers the whole window and the keys do nothing.
    key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(state().locked());
    settle();
    DeskLockScreen* lock = root->lockScreen();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(lock->geometry(), root->screen()->rect());
    EXPECT_EQ(lock->nameLine(), "Afya Bora Chemist · Amina Hassan");
    EXPECT_EQ(window->findChildren<DeskLockScreen*>().size(), 1);
    EXPECT_TRUE(lock->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_F2);
    key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shell->tabCount(), open);
    lock->passwordField()->setText(QStringLiteral("secret99"));
    lock->unlockButton()->click();
    EXPECT_FALSE(state().locked());
    settleScreen();
    EXPECT_EQ(root->lockScreen(), nullptr);
    // The same main window, its tabs as they were.
    EXPECT_EQ(root->shell(), ownersShell);
    EXPECT_EQ(shell->tabCount(), open);

    // The light palette, switched from the top bar.
    switchPalette();
    EXPECT_FALSE(deskDark());
    EXPECT_EQ(qApp->palette().color(QPalette::Window), deskColorsFor(false).page);
    shell->setActiveTab(0);
    shoot(QStringLiteral("shell-light"));
    // The tab's body is drawn in the light page colour, not the one it had:
    // a point of the page's margin, left of the dashboard's cards.
    EXPECT_EQ(window->grab().toImage().pixelColor(shell->mapTo(window.get(), QPoint(262, 600))),
              deskColorsFor(false).page);

    // Sign out: the sign-in screen replaces the main window, cross-fading.
    TilloraDesktop::setCrossFadeForTests(true);
    answerNext([](QDialog& dialog) { dialog.accept(); });
    shell->signOut();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_NE(root->fadingScreen(), nullptr);
    root->finishCrossFade();
    EXPECT_EQ(root->fadingScreen(), nullptr);
    TilloraDesktop::setCrossFadeForTests(false);
    settleScreen();
    ASSERT_NE(screenAs<DeskSignIn>(), nullptr);
    EXPECT_TRUE(SignInToken::load().isEmpty());
    shoot(QStringLiteral("signin-light"));
    screenAs<DeskSignIn>()->forgotLink()->click();
    ASSERT_NE(screenAs<DeskSignIn>()->resetPage(), nullptr);
    shoot(QStringLiteral("reset-light"));
    screenAs<DeskSignIn>()->resetPage()->page()->findChild<QToolButton*>()->click();
    settle();

    // A new account meets the set-up in the light palette; it goes back.
    form = screenAs<DeskSignIn>();
    form->setCreateMode(true);
    form->nameField()->setText(QStringLiteral("Kiprop"));
    form->emailField()->setText(QStringLiteral("kiprop@afya.ke"));
    form->passwordField()->setText(QStringLiteral("secret77"));
    form->submitButton()->click();
    settleScreen();
    ASSERT_NE(screenAs<DeskSetup>(), nullptr);
    shoot(QStringLiteral("setup-light"));
    screenAs<DeskSetup>()->otherAccountLink()->click();
    settleScreen();
    ASSERT_NE(screenAs<DeskSignIn>(), nullptr);

    // A staff user of the pharmacy gets a fresh main window and is kept out
    // of an owner's module.
    user(biz, "Wanjiru", "staff"); // wanjiru@afya.ke, password "secret1"
    signInAs(QStringLiteral("wanjiru@afya.ke"), QStringLiteral("secret1"));
    ASSERT_EQ(state().stage(), DeskStage::ready);
    ASSERT_NE(shell, nullptr);
    const int before = shell->tabCount();
    DeskNav::instance().open(QStringLiteral("bulkprice"));
    EXPECT_EQ(toastText(), accessToast(QStringLiteral("Bulk Pricing")));
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(shell->tabCount(), before);

    answerNext([](QDialog& dialog) { dialog.accept(); });
    shell->signOut();
    settleScreen();
    EXPECT_NE(screenAs<DeskSignIn>(), nullptr);
    EXPECT_EQ(root->shell(), nullptr);
    EXPECT_EQ(integrity(db()), "ok");
}

// After the sign-in the window changes in turns of its own: the form's
// picture for the cross-fade is drawn in one, the main window is built under
// it in the next, and the fade then runs from that same picture.
TEST_F(FirstStartTest, the_sign_in_draws_the_forms_picture_and_builds_the_main_window_in_turns_of_their_own) {
    DeskSignIn* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(ownersForm(form));
    TilloraDesktop::setCrossFadeForTests(true);
    form->submitButton()->click();
    ASSERT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(root->screen(), form) << "the click's own turn builds nothing";
    EXPECT_EQ(root->fadingScreen(), nullptr);

    ASSERT_TRUE(waitFor([this] { return root->fadingScreen() != nullptr; }));
    const QPointer<QWidget> picture = root->fadingScreen();
    EXPECT_EQ(root->screen(), form) << "the picture's turn builds no main window";
    EXPECT_EQ(root->shell(), nullptr);

    ASSERT_TRUE(waitFor([this] { return root->shell() != nullptr; }));
    EXPECT_EQ(root->fadingScreen(), picture.data()) << "the same picture fades, not a second one drawn";
    ASSERT_TRUE(waitFor([this] { return root->fadingScreen() == nullptr; }));
    TilloraDesktop::setCrossFadeForTests(false);
    settleScreen();
    EXPECT_TRUE(picture.isNull());
    ASSERT_NE(shell, nullptr);
}

// A picture taken for a change that did not come (signed out again before
// the main window's turn) does not stay over the form.
TEST_F(FirstStartTest, a_picture_taken_for_a_change_that_did_not_come_goes) {
    DeskSignIn* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(ownersForm(form));
    TilloraDesktop::setCrossFadeForTests(true);
    form->submitButton()->click();
    ASSERT_TRUE(waitFor([this] { return root->fadingScreen() != nullptr; }));
    ASSERT_EQ(root->shell(), nullptr);
    state().signOut();
    settle();
    EXPECT_EQ(root->fadingScreen(), nullptr);
    EXPECT_EQ(root->screen(), form);
    EXPECT_EQ(root->shell(), nullptr);
    TilloraDesktop::setCrossFadeForTests(false);
}

// From the sign-in to the dashboard's figures the window reads none of the
// pharmacy's growing tables itself: the dashboard's figures and the alerts'
// counts are read on workers, each on a connection of its own, so the UI
// thread's connection runs only the sign-in's own statements (the account,
// its token and rights, the pharmacy's row) and the order of what shows
// stays: the main window, the dashboard's loading bar, then its figures.
TEST_F(FirstStartTest, from_the_sign_in_to_the_dashboard_the_window_reads_no_growing_table_itself) {
    if (!moduleById(QStringLiteral("dashboard"))->available()) GTEST_SKIP() << "no dashboard in this build";
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    settleScreen();
    const int64_t biz = business();
    user(biz, "Otieno", "shop-owner"); // otieno@afya.ke, password "secret1"
    db().run("INSERT INTO products (business_id, productName, alert_qty) VALUES (?, 'Amoxil 500', 10)", {biz});
    db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date) VALUES (?, ?, 2, '2030-01-01')",
             {biz, db().lastInsertId()});
    db().run("INSERT INTO sales (business_id, invoiceNumber, saleDate, totalAmount, lossProfit) "
             "VALUES (?, 'S-1', '2026-03-10 08:00:00', 400, 80)",
             {biz});

    // Every statement the UI thread's connection runs meanwhile.
    struct Seen {
        std::vector<std::string> sql;
    } seen;
    sqlite3_trace_v2(
        OfflineDb::open().raw(), SQLITE_TRACE_STMT,
        [](unsigned, void* into, void* stmt, void*) {
            static_cast<Seen*>(into)->sql.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            return 0;
        },
        &seen);
    auto* form = screenAs<DeskSignIn>();
    ASSERT_NE(form, nullptr);
    form->setCreateMode(false); // it opened on creating the first account
    form->emailField()->setText(QStringLiteral("otieno@afya.ke"));
    form->passwordField()->setText(QStringLiteral("secret1"));
    form->submitButton()->click();
    ASSERT_EQ(state().stage(), DeskStage::ready);
    settleScreen();
    ASSERT_NE(shell, nullptr);
    auto* dashboard = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(shell->tabTitle(shell->activeTab()), "Dashboard");
    ASSERT_TRUE(waitFor([&] {
        return dashboard->status() == DeskScreen::Status::shown && !dashboard->reading() && !shell->alertsCounting();
    }));
    settle();
    sqlite3_trace_v2(OfflineDb::open().raw(), 0, nullptr, nullptr);

    EXPECT_TRUE(dashboard->readOffUiThread());
    const QStringList lines = [&] {
        QStringList out;
        for (const QLabel* l : dashboard->findChildren<QLabel*>(QStringLiteral("dashboardDateLine"))) out << l->text();
        return out;
    }();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("1 sale today, KSh 400.00")) << lines[0].toStdString();
    QStringList titles;
    for (const DeskAlert& a : shell->alerts()) titles << a.title;
    EXPECT_TRUE(titles.contains("1 medicine is at or below the reorder level")) << titles.join(" | ").toStdString();

    static const QRegularExpression growing(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+(sales|sale_details|sale_payment_types|stocks|products|parties|expenses|"
                       "refills|fridge_log|etims_queue|audit_log|loyalty_ledger|purchases|purchase_details|"
                       "due_collects|stock_adjustments)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList read;
    for (const std::string& sql : seen.sql) {
        const QString text = QString::fromStdString(sql).trimmed();
        const bool reads = text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                           text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
        if (reads && growing.match(text).hasMatch()) read << text;
    }
    EXPECT_TRUE(read.isEmpty()) << "read on the UI thread:\n" << read.join("\n").toStdString();
    EXPECT_FALSE(seen.sql.empty()) << "the sign-in itself ran on this connection";
}

TEST_F(FirstStartTest, the_stored_language_reaches_every_view_of_the_window) {
    Prefs::instance().setString(QStringLiteral("desk_lang"), QStringLiteral("sw"));
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    settle();
    EXPECT_EQ(state().locale(), "sw");
    ASSERT_NE(screenAs<DeskSignIn>(), nullptr);
    // Views take the window's language, so their Swahili captions show.
    EXPECT_EQ(screenAs<DeskSignIn>()->locale().language(), QLocale::Swahili);
    EXPECT_EQ(tlTr(screenAs<DeskSignIn>(), QStringLiteral("User Manual")), QStringLiteral("Mwongozo"));
}

// The language switched while the main window is up (as Pharmacy Settings
// does): the window's own captions follow at once, and back again.
TEST_F(FirstStartTest, a_change_of_language_recaptions_the_main_window) {
    DeskSignIn* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(ownersForm(form));
    form->submitButton()->click();
    ASSERT_EQ(state().stage(), DeskStage::ready);
    settleScreen();
    ASSERT_NE(shell, nullptr);

    const auto captions = [this] {
        QStringList out;
        out << static_cast<QAbstractButton*>(row(QStringLiteral("stocktake")))->text();
        out << part<QAbstractButton>(QStringLiteral("deskSearchBox"))->text();
        out << part<QToolButton>(QStringLiteral("deskNewSale"))->text();
        out << part<ElidedLabel>(QStringLiteral("deskStatusKeys"))->text();
        for (QAction* a : shell->accountMenu()->actions())
            if (!a->isSeparator() && a->data().toString() != QLatin1String("who")) out << a->text();
        return out;
    };
    const QStringList english = captions();
    EXPECT_EQ(english.value(0), QStringLiteral("Stock Take"));
    EXPECT_EQ(english.value(2), QStringLiteral("New sale  F2"));
    for (const char* language : {"sw", "en"}) {
        SCOPED_TRACE(language);
        state().setLocale(QString::fromLatin1(language));
        settleScreen();
        const QStringList now = captions();
        ASSERT_EQ(now.size(), english.size());
        // A menu entry's key after its tab stays as it is.
        for (int i = 0; i < now.size(); ++i) {
            QStringList parts = english[i].split(QLatin1Char('\t'));
            parts[0] = tlTrFor(QString::fromLatin1(language), parts[0]);
            EXPECT_EQ(now[i], parts.join(QLatin1Char('\t'))) << english[i].toStdString();
        }
    }
    // The sidebar, the search box and "New sale" have their Swahili forms.
    state().setLocale(QStringLiteral("sw"));
    settleScreen();
    const QStringList swahili = captions();
    EXPECT_EQ(swahili.mid(0, 3), (QStringList{"Kuhesabu Bidhaa", "Tafuta skrini au dawa…", "Mauzo mapya  F2"}));
    state().setLocale(QStringLiteral("en"));
    settleScreen();
}

TEST_F(FirstStartTest, data_that_cannot_be_opened_shows_the_reason_and_a_way_out) {
    // A folder where the database file should be: it cannot be opened.
    closeSeedDb();
    OfflineDb::close();
    const QString file = QDir(AppFolders::appSupport()).filePath(QStringLiteral("tillora_offline.db"));
    for (const char* end : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(end));
    ASSERT_TRUE(QDir().mkpath(file));
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    settle();
    EXPECT_EQ(state().stage(), DeskStage::loading);
    EXPECT_FALSE(root->startFailure().isEmpty());
    EXPECT_EQ(root->screenKey(), "failed");
    auto* reason = root->findChild<QLabel*>(QStringLiteral("startFailureReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), root->startFailure());
    shoot(QStringLiteral("start-failure"));
    auto* close = root->findChild<QPushButton*>(QStringLiteral("startFailureClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FirstStartTest, the_days_copy_of_the_database_is_made_once_the_window_is_up) {
    // A pharmacy to copy (a database without one is no copy).
    seedDb().run("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
    closeSeedDb();
    closeSeedDb();
    OfflineDb::close();
    setNow(QStringLiteral("2026-03-11 07:55:00"));
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    // The open made no copy: the worker started after the splash makes it.
    OfflineDb::waitForDailySnapshot();
    const QStringList copies = OfflineDb::snapshots();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith(QStringLiteral("/tillora-2026-03-11.db"))) << copies.first().toStdString();
    auto copy = Db::open(copies.first());
    EXPECT_EQ(integrity(*copy), "ok");
}

// A backup killed half-way (power cut, task manager) leaves its unfinished
// archive on the USB drive and its copy of the database in the data folder:
// patient data that the start removes before any backup can begin, and
// nothing else beside them.
TEST_F(FirstStartTest, what_a_killed_backup_left_is_removed_at_start_and_nothing_else) {
    closeSeedDb();
    OfflineDb::close();
    const QString backups = QDir(AppFolders::root()).filePath(QStringLiteral("USB/Backups"));
    Prefs::instance().setString(QStringLiteral("desk_backup_dir"), backups);
    const struct {
        QString path;
        bool removed;
    } files[] = {
        {backups + QStringLiteral("/Tillora-Backup-2026-03-09-2300.zip.part.writing"), true},
        {backups + QStringLiteral("/Tillora-Backup-2026-03-09-2300.zip.part"), true},
        {supportDir() + QStringLiteral("/backup-copy-1773086400000000.db"), true},
        {AppFolders::temporary() + QStringLiteral("/Tillora-Backup-2026-03-09-2200.zip.part.writing"), true},
        {backups + QStringLiteral("/Tillora-Backup-2026-03-08-2300.zip"), false},
        {backups + QStringLiteral("/notes.txt"), false},
        {supportDir() + QStringLiteral("/backup-copy-notes.txt"), false},
    };
    for (const auto& f : files) {
        QDir().mkpath(QFileInfo(f.path).absolutePath());
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("patient data");
    }
    // The program holds its data folder, as its start takes it.
    SingleInstance holder(supportDir());
    ASSERT_EQ(holder.start({}), SingleInstance::Outcome::first);
    startProgram();
    ASSERT_TRUE(waitFor([this] { return root->ready(); }));
    for (const auto& f : files) EXPECT_EQ(QFileInfo::exists(f.path), !f.removed) << f.path.toStdString();
}

// ---- the program's window ----

class AppWindowTest : public KitTest {
protected:
    void TearDown() override {
        AppWindow::setCloseWork({});
        AppWindow::setCloseLimitForTests(-1);
        AppWindow::setFillScreenForTests(true);
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        KitTest::TearDown();
    }
};

TEST_F(AppWindowTest, has_the_title_and_sizes_and_holds_the_root_view) {
    AppWindow w;
    EXPECT_EQ(w.windowTitle(), "Tillora Desktop POS · Powered by Quorvel");
    // 1440 by 900 where the screen holds it, else the screen's free area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.size(), QSize(1440, 900).boundedTo(area.size()));
    EXPECT_EQ(w.minimumSize(), QSize(1180, 720).boundedTo(area.size()));
    EXPECT_EQ(w.centralWidget(), w.root());
    // The test screen is smaller than the window: it is placed from the
    // screen's corner, not at a negative place.
    EXPECT_GE(w.x(), 0);
    EXPECT_GE(w.y(), 0);
}

// Placed without a window manager, the window fits the screen's free area
// at start and again on each screen it is moved to: the top bar's right end
// ("New sale", the account menu) is always on the screen.
TEST_F(AppWindowTest, fits_the_free_area_of_each_screen_it_is_placed_on) {
    signIn();
    TilloraDesktop::setSplashMinimumForTests(0);
    TilloraDesktop::setCrossFadeForTests(false);
    AppWindow::setFillScreenForTests(false);
    {
        AppWindow w;
        struct Case {
            const char* name;
            QRect area;
            bool centre;
            QSize size;
        };
        // One after the other, as the window is moved from screen to screen.
        const Case cases[] = {
            {"a laptop's 1180 by 720", QRect(0, 0, 1180, 720), true, QSize(1180, 720)},
            {"a large screen keeps the size it has", QRect(0, 0, 1920, 1080), true, QSize(1180, 720)},
            {"a screen to the right, with a task bar", QRect(1920, 0, 1280, 680), false, QSize(1180, 680)},
            {"a small screen under the minimum", QRect(-1024, 0, 1024, 600), false, QSize(1024, 600)},
        };
        // No window manager draws a frame around it.
        w.setWindowFlag(Qt::FramelessWindowHint);
        w.show();
        // The database opens on its own thread; the main window follows it.
        ASSERT_TRUE(waitFor([&w] { return w.root()->shell() && w.root()->shell()->booted(); }));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            w.fitTo(c.area, c.centre);
            QApplication::processEvents();
            EXPECT_EQ(w.frameGeometry().size(), c.size);
            EXPECT_TRUE(c.area.contains(w.frameGeometry()))
                << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x"
                << w.frameGeometry().height() << " client " << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
            for (const char* part : {"deskNewSale", "deskAccount"}) {
                auto* shown = w.findChild<QWidget*>(QString::fromLatin1(part));
                ASSERT_NE(shown, nullptr) << part;
                EXPECT_TRUE(shown->isVisible()) << part;
                const QRect onScreen(shown->mapToGlobal(QPoint(0, 0)), shown->size());
                EXPECT_TRUE(c.area.contains(onScreen)) << part;
            }
        }
        // Back on a large screen, started afresh: 1440 by 900, centred.
        w.resize(AppWindow::kWidth, AppWindow::kHeight);
        w.fitTo(QRect(0, 0, 1920, 1080), true);
        EXPECT_EQ(w.geometry(), QRect(240, 90, 1440, 900));
        EXPECT_EQ(w.minimumSize(), QSize(1180, 720));
    }
}

TEST_F(AppWindowTest, closing_waits_for_the_close_work_only_up_to_its_limit) {
    struct Case {
        const char* name;
        bool finishes;
        bool throws;
    };
    const Case cases[] = {{"finished work", true, false}, {"work that never ends", false, false},
                          {"work that fails to start", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        QPromise<void> hanging;
        AppWindow::setCloseLimitForTests(50);
        AppWindow::setCloseWork([&]() -> QFuture<void> {
            ++runs;
            if (c.throws) throw UserError(QStringLiteral("The backup folder is missing."));
            if (c.finishes) {
                QPromise<void> done;
                done.start();
                done.finish();
                return done.future();
            }
            hanging.start();
            return hanging.future();
        });
        AppWindow w;
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(runs, 1);
        if (!c.finishes && !c.throws) hanging.finish();
    }
}

} // namespace

} // namespace tillora::test
