// The main window: boot, tabs, module rights and keys. The sidebar, the
// account menu and the alert reloads are in shell_sidebar_test.cpp.
#include "shell_fixture.h"

#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/screens/alerts_button.h"
#include "desk/screens/command_palette.h"
#include "desk/kit/page.h"
#include "office/dashboard/dashboard_screen.h"
#include "store/clock.h"
#include "store/http.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::ShellTestScreen;

using DeskShellTest = test::ShellTest;

// ----- Boot --------------------------------------------------------------------

TEST_F(DeskShellTest, boots_with_the_dashboard_tab_and_the_default_pins) {
    openShellAs();
    EXPECT_TRUE(shell->booted());
    EXPECT_EQ(DeskNav::instance().shell(), shell.data());
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    EXPECT_EQ(shell->tabModule(0), "dashboard");
    // The builds counter records how often a module's screen was built. One build here means boot
    // made the dashboard once, and later tests read the same counter to tell a reused screen from
    // a fresh one.
    EXPECT_EQ(builds["dashboard"], 1);
    EXPECT_EQ(shell->pins(), (QStringList{"pos", "medicines", "customers"}));
    EXPECT_NE(pinnedRow("pos"), nullptr);
    EXPECT_NE(pinnedRow("customers"), nullptr);
    EXPECT_TRUE(row("dashboard")->property("active").toBool());
    EXPECT_EQ(part<ElidedLabel>("deskStatusKeys")->text(),
              "F2 Sale   F3 Medicines   F4 Customers   F6 Purchase   F7 Sales   F9 Reports   Ctrl+K Find   Ctrl+L Lock");
    // Whole in its tooltip; a narrow bar shows the number without its caption.
    EXPECT_EQ(part<QLabel>("deskDeviceId")->toolTip(), "Device ID " + state().deviceId());
    EXPECT_TRUE(part<QLabel>("deskDeviceId")->text().endsWith(state().deviceId()));
    EXPECT_EQ(part<ElidedLabel>("deskPharmacyName")->text(), state().pharmacyName());
}

TEST_F(DeskShellTest, clock_shows_english_day_and_month_names) {
    // The clock is fixed before the shell opens, so the first text it shows already uses this
    // time. 10 March 2026 is a Tuesday, and the hour 9 must come out as 09.
    Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    openShellAs();
    EXPECT_EQ(shell->clockText(), QString::fromUtf8("Tue 10 Mar 2026 · 09:05"));
    EXPECT_EQ(part<QLabel>("deskClock")->text(), shell->clockText());
    // The fixed time is set by a static call and not tied to the shell, so it is put back here.
    // EXPECT checks carry on after a failure, so a wrong text above still reaches this line.
    Clock::reset();
}

TEST_F(DeskShellTest, a_disposed_shell_leaves_a_newer_one_registered) {
    openShellAs();
    QPointer<DeskShell> older = shell;
    // The fixture's pointer is let go first, so the older window lives on beside the new one and
    // can be deleted last.
    shell = nullptr;
    openShell();
    EXPECT_EQ(DeskNav::instance().shell(), shell.data());
    // The older shell goes while the newer one is registered. A shell that cleared the
    // registration without checking that it was its own would leave DeskNav with no shell here.
    delete older.data();
    EXPECT_EQ(DeskNav::instance().shell(), shell.data());
    closeShell();
    EXPECT_EQ(DeskNav::instance().shell(), nullptr);
    DeskNav::instance().open("sales"); // dropped, nothing to crash on
}

TEST_F(DeskShellTest, without_a_dashboard_screen_the_shell_copes_with_no_tab) {
    signIn();
    installScreens(defaultScreens());
    // The dashboard is taken away before the shell opens, so that boot itself has no screen for
    // its first tab and must fall back to the empty body.
    removeScreens({"dashboard"});
    openShell();
    EXPECT_EQ(shell->tabCount(), 0);
    EXPECT_EQ(part<QStackedWidget>("deskBody")->currentWidget()->objectName(), "deskEmptyBody");
    // With no tab open, index 0 is already out of range and there is no tab count to wrap around.
    // Both calls, and the keys that lead to them, must return without effect.
    shell->closeTab(0);
    shell->cycle(1);
    key(Qt::Key_W, Qt::ControlModifier);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(shell->tabCount(), 0);
    // Closing a lone tab of another module normally brings a fresh Dashboard. Here none can be
    // built, so the count must drop from 1 back to 0 instead.
    shell->openModule("sales");
    shell->closeTab(0);
    EXPECT_EQ(shell->tabCount(), 0);
}

// ----- Tabs ----------------------------------------------------------------------

TEST_F(DeskShellTest, closing_a_tab_keeps_or_moves_the_active_tab) {
    // Each case starts from Dashboard, Sales History, Reports Centre and Customers & Patients.
    // Closing a tab that is not shown keeps the shown one; closing the shown one moves to its
    // right neighbour, or to the left one at the end. Sales History closed at index 1 gives
    // Reports Centre, and Customers & Patients closed at index 3 also gives Reports Centre.
    struct Case {
        const char* activeBefore;
        const char* closed;
        QStringList left;
        const char* activeAfter;
    };
    const Case cases[] = {
        {"Sales History", "Sales History", {"Dashboard", "Reports Centre", "Customers & Patients"}, "Reports Centre"},
        {"Customers & Patients", "Sales History", {"Dashboard", "Reports Centre", "Customers & Patients"},
         "Customers & Patients"},
        {"Customers & Patients", "Customers & Patients", {"Dashboard", "Sales History", "Reports Centre"},
         "Reports Centre"},
        {"Reports Centre", "Reports Centre", {"Dashboard", "Sales History", "Customers & Patients"},
         "Customers & Patients"},
        {"Reports Centre", "Dashboard", {"Sales History", "Reports Centre", "Customers & Patients"}, "Reports Centre"},
    };
    openShellAs();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.activeBefore) + " / close " + c.closed);
        while (shell->tabCount() > 1) shell->closeTab(shell->tabCount() - 1);
        // Index 0 is another module when an earlier case closed the Dashboard. Opening the
        // dashboard puts it second, and closing index 0 then leaves it alone, so the next case
        // starts with the Dashboard in front.
        if (shell->tabModule(0) != "dashboard") {
            shell->openModule("dashboard");
            shell->closeTab(0);
        }
        for (const char* id : {"sales", "reports", "customers"}) shell->openModule(id);
        // Titles are turned into indexes at the moment of use, because an index is only good until
        // the next tab opens or closes. Closing the Dashboard, for example, moves Reports Centre
        // from index 2 to 1 while it stays the shown tab.
        shell->setActiveTab(tabTitles().indexOf(c.activeBefore));
        shell->closeTab(tabTitles().indexOf(c.closed));
        EXPECT_EQ(tabTitles(), c.left);
        EXPECT_EQ(activeTitle(), c.activeAfter);
        // The stack holds the parent of each tab's screen, not the screen itself. This check
        // catches a shell whose active index is right while the body still shows another tab's
        // page.
        EXPECT_EQ(part<QStackedWidget>("deskBody")->currentWidget(), shell->tabScreen(shell->activeTab())->parentWidget());
    }
}

TEST_F(DeskShellTest, the_lone_dashboard_stays_and_a_lone_other_tab_gives_way_to_a_fresh_dashboard) {
    openShellAs();
    shell->closeTab(0);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    // Still one build: a close that is refused must leave the same dashboard in place, not replace
    // it with a new one that has the same title.
    EXPECT_EQ(builds["dashboard"], 1);

    // Two tabs are open now, so the first close really takes the Dashboard away and leaves Sales
    // History alone. The second close removes that lone tab and a new Dashboard is built, which
    // takes the build count from 1 to 2.
    shell->openModule("sales");
    shell->closeTab(0);
    shell->closeTab(0);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    EXPECT_EQ(builds["dashboard"], 2);
}

TEST_F(DeskShellTest, only_a_tab_that_can_close_shows_a_close_button) {
    openShellAs();
    // Whether each tab of the strip, in order, shows its close button.
    const auto closeButtons = [this] {
        std::vector<bool> shown;
        for (QAbstractButton* tab : shell->findChildren<QAbstractButton*>("deskTab")) {
            // A tab with no close button and a tab whose button is hidden both count as not
            // showing one, so the test does not depend on which of the two the strip uses.
            auto* close = tab->findChild<QToolButton*>("deskTabClose");
            shown.push_back(close && close->isVisible());
        }
        return shown;
    };
    EXPECT_EQ(closeButtons(), std::vector<bool>{false});
    EXPECT_FALSE(shell->tabClosable(0));

    shell->openModule("sales");
    settle();
    // The Dashboard gains a close button as soon as a second tab is open, and loses it again below
    // when it is alone. Whether a tab can close therefore depends on the other tabs as well as on
    // its own module.
    EXPECT_EQ(closeButtons(), (std::vector<bool>{true, true}));
    shell->closeTab(1);
    settle();
    EXPECT_EQ(closeButtons(), std::vector<bool>{false});

    // A lone tab of another module closes (a fresh Dashboard takes its place).
    shell->openModule("sales");
    shell->closeTab(0);
    settle();
    EXPECT_EQ(tabTitles(), QStringList{"Sales History"});
    EXPECT_EQ(closeButtons(), std::vector<bool>{true});
}

TEST_F(DeskShellTest, purchase_tabs_are_numbered_by_the_tabs_open) {
    openShellAs();
    // Purchase opens a new tab at each press, unlike the sales or reports modules, which come
    // forward when they are already open.
    for (int i = 0; i < 3; ++i) key(Qt::Key_F6);
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "New Purchase", "New Purchase 2", "New Purchase 3"}));
    // Index 2 is New Purchase 2. Two purchase tabs are left, so the next one is numbered 2 + 1 =
    // 3, although a tab with that number is already open. Titles are thus not unique, and the new
    // tab is told apart by its index.
    shell->closeTab(2);
    shell->openModule("purchase");
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "New Purchase", "New Purchase 3", "New Purchase 3"}));
    EXPECT_EQ(shell->activeTab(), 3);
    // Three presses and one openModule make four builds: closing a purchase tab does not keep its
    // screen for the next one.
    EXPECT_EQ(builds["purchase"], 4);
    // After a change of language the strip shows the screen's name in it,
    // the copy's number kept.
    shell->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    settle();
    QStringList shown;
    for (const QAbstractButton* tab : shell->findChildren<QAbstractButton*>("deskTab")) shown << tab->text();
    EXPECT_TRUE(shown.contains("Ununuzi Mpya 3")) << shown.join(" | ").toStdString();
    shell->setLocale(QLocale(QLocale::English, QLocale::Kenya));
}

TEST_F(DeskShellTest, a_one_tab_module_comes_forward_without_a_second_screen) {
    openShellAs();
    shell->openModule("sales");
    QWidget* first = shell->tabScreen(1);
    shell->openModule("reports");
    // F7 is a second road to the sales module. It and the openModule call after it must both find
    // the tab already open.
    key(Qt::Key_F7);
    shell->openModule("sales");
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "Sales History", "Reports Centre"}));
    EXPECT_EQ(shell->activeTab(), 1);
    EXPECT_EQ(shell->tabScreen(1), first);
    // The build count backs up the pointer check above: an equal address alone could also come
    // from a screen that was deleted and another made in its place.
    EXPECT_EQ(builds["sales"], 1);
    EXPECT_TRUE(row("sales")->property("active").toBool());
    // One row marked: the mark moves with the tab shown.
    EXPECT_FALSE(row("reports")->property("active").toBool());
    EXPECT_FALSE(row("dashboard")->property("active").toBool());
    shell->setActiveTab(0);
    EXPECT_TRUE(row("dashboard")->property("active").toBool());
    EXPECT_FALSE(row("sales")->property("active").toBool());
    shell->setActiveTab(1);
    // An unknown id is ignored without a toast. A refusal message is kept for modules that exist
    // but lie outside the account's rights.
    shell->openModule("no-such-module");
    EXPECT_EQ(shell->tabCount(), 3);
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(DeskShellTest, tab_strip_clicks_show_tabs_and_middle_clicks_close_them) {
    openShellAs();
    shell->openModule("sales");
    shell->openModule("reports");
    // The strip is looked up again at each call, because closing a tab takes its button away and
    // shifts the ones after it.
    const auto strip = [this] { return shell->findChildren<QAbstractButton*>("deskTab"); };
    ASSERT_EQ(strip().size(), 3);
    EXPECT_EQ(strip()[1]->findChild<QToolButton*>("deskTabClose")->toolTip(), "Close (Ctrl+W)");
    strip()[1]->click();
    EXPECT_EQ(activeTitle(), "Sales History");
    EXPECT_TRUE(strip()[1]->property("active").toBool());

    QAbstractButton* reports = strip()[2];
    const QPointF at(10, 10);
    // A middle click is sent as a press and a release, as a mouse would give it: the press has the
    // middle button among those held down, the release has none held any more.
    QMouseEvent down(QEvent::MouseButtonPress, at, reports->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(reports, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, reports->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(reports, &up);
    settle();
    // Reports Centre was closed while Sales History was the shown tab, so the middle click must
    // close the tab under the pointer and leave the shown one alone.
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "Sales History"}));
    EXPECT_EQ(activeTitle(), "Sales History");

    strip()[1]->findChild<QToolButton*>("deskTabClose")->click();
    settle();
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    EXPECT_EQ(strip().size(), 1);
}

// The strip is brought up to date in place: the tabs already open keep
// their buttons, and the buttons say what the tabs are, in order, with the
// shown one marked and a closed tab's button gone at once.
TEST_F(DeskShellTest, the_tab_strip_keeps_its_buttons_and_follows_the_tabs) {
    openShellAs();
    const auto strip = [this] { return shell->findChildren<QAbstractButton*>("deskTab"); };
    // Gives the titles on the buttons and, on each call, also checks that exactly one button is
    // marked and that its place equals the shell's active tab. Each later comparison of titles
    // therefore tests the mark as well.
    const auto shown = [&] {
        QStringList titles;
        int marked = -1, marks = 0;
        for (int i = 0; i < strip().size(); ++i) {
            titles << strip()[i]->text();
            if (strip()[i]->property("active").toBool()) {
                marked = i;
                ++marks;
            }
        }
        EXPECT_EQ(marks, 1) << "one tab marked";
        EXPECT_EQ(marked, shell->activeTab());
        return titles;
    };
    shell->openModule("sales");
    shell->openModule("reports");
    ASSERT_EQ(strip().size(), 3);
    // QPointer serves two ends here: it lets the buttons be compared by identity after other tabs
    // open, and it turns null by itself when a button is deleted.
    const QPointer<QAbstractButton> dashboard = strip()[0], sales = strip()[1], reports = strip()[2];
    shell->openModule("customers");
    EXPECT_EQ(shown(), (QStringList{"Dashboard", "Sales History", "Reports Centre", "Customers & Patients"}));
    EXPECT_EQ(strip()[0], dashboard.data());
    EXPECT_EQ(strip()[1], sales.data());
    EXPECT_EQ(strip()[2], reports.data());

    shell->setActiveTab(1);
    EXPECT_EQ(shown(), tabTitles());
    shell->closeTab(1);
    // Read before settle(), so the closed tab's button must already be out of the strip. Its
    // deletion may come later, and is only asked for once the events have run.
    EXPECT_EQ(shown(), (QStringList{"Dashboard", "Reports Centre", "Customers & Patients"}));
    settle();
    EXPECT_TRUE(sales.isNull());
    EXPECT_EQ(strip()[0], dashboard.data());
    EXPECT_EQ(strip()[1], reports.data());
    // Closed from the end, so the second index is still right: index 2 is Customers & Patients,
    // then index 1 is Reports Centre.
    shell->closeTab(2);
    shell->closeTab(1);
    EXPECT_EQ(shown(), QStringList{"Dashboard"});
    // isVisibleTo() asks whether the close button would show if the tab did, so the answer does
    // not depend on the window being on screen.
    EXPECT_FALSE(strip()[0]->findChild<QToolButton*>("deskTabClose")->isVisibleTo(strip()[0]))
        << "the lone dashboard tab cannot close";
}

// A page that counts the times the window measures it.
class MeasuredPage final : public QWidget {
public:
    // Mutable because the size queries that count are const overrides.
    mutable int measured = 0;
    // Answering true makes layouts ask for heightForWidth() too, so that way of measuring is
    // counted beside the two size hints.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return ++measured, 300; }
    QSize sizeHint() const override { return ++measured, QSize(400, 300); }
    QSize minimumSizeHint() const override { return ++measured, QSize(100, 100); }
};

// A tab not shown is left alone while others open or the window changes
// size: measuring every hidden page at each layout made each new tab slower
// with every tab open.
TEST_F(DeskShellTest, tabs_not_shown_are_not_measured) {
    openShellAs();
    auto* page = new MeasuredPage();
    DeskNav::instance().openPage(QStringLiteral("Measured"), DeskIcon::document, page);
    settle();
    ASSERT_EQ(activeTitle(), "Measured");
    shell->openModule("sales");
    settle();
    // Showing the page measured it, and so did the layout that hid it. The count starts only once
    // Sales History covers the page and things have settled.
    page->measured = 0;
    for (const char* id : {"reports", "customers", "medicines"}) {
        shell->openModule(id);
        settle();
    }
    // Being 40 pixels narrower forces a new layout of the window, which must reach the shown tab
    // only.
    shell->resize(shell->width() - 40, shell->height());
    settle();
    EXPECT_EQ(page->measured, 0);
    shell->setActiveTab(1);
    settle();
    EXPECT_GT(page->measured, 0) << "measured once shown again";
    // The page missed the resize while it was hidden, so it must take the body's new width when it
    // is shown again, not keep the one it had before.
    EXPECT_EQ(page->width(), part<QStackedWidget>("deskBody")->width());
}

// A widget that counts the times it is restyled.
class StyleWatch final : public QWidget {
public:
    using QWidget::QWidget;
    int restyled = 0;

protected:
    // Qt reports a change of style through changeEvent(). The event is passed on after counting,
    // so the widget still reacts to it as usual.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++restyled;
        QWidget::changeEvent(event);
    }
};

// A closed tab goes without its page being restyled first: taken out of the
// window before it is deleted, every widget of it was.
TEST_F(DeskShellTest, closing_a_tab_does_not_restyle_its_page) {
    openShellAs();
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    // The watcher sits inside the page, since a restyle spreads from a widget to its children and
    // the rule is about every widget of the page.
    QPointer<StyleWatch> watched = new StyleWatch(page);
    column->addWidget(watched);
    DeskNav::instance().openPage(QStringLiteral("Closing"), DeskIcon::document, page);
    settle();
    ASSERT_EQ(activeTitle(), "Closing");
    // Being put into the window and shown may restyle the page. Only what the close itself causes
    // is to be counted.
    watched->restyled = 0;
    shell->closeTab(shell->activeTab());
    // The page must still exist straight after closeTab(), because its deletion waits for the
    // events. This is an ASSERT since the next line reads the counter through the pointer.
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(watched->restyled, 0);
    settle();
    EXPECT_TRUE(watched.isNull()) << "deleted once the close has ended";
}

// Counts the times the watched widgets are restyled.
class RestyleCount final : public QObject {
public:
    int count = 0;
    // Returning false lets the event go on to the tab, so counting changes nothing in how the tab
    // behaves.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++count;
        return false;
    }
};

// The bars are brought up to date at every tick of the clock and every
// change of the session's state; the tabs of the strip are not restyled by
// it while the theme stays the same.
TEST_F(DeskShellTest, the_bars_refresh_without_restyling_the_tab_strip) {
    openShellAs();
    shell->openModule("sales");
    shell->openModule("reports");
    settle();
    RestyleCount restyled;
    // The filter goes on after the tabs have opened and settled, so the styling they get when
    // created is not counted.
    for (QAbstractButton* tab : shell->findChildren<QAbstractButton*>("deskTab")) tab->installEventFilter(&restyled);
    state().reloadBusiness();
    settle();
    EXPECT_EQ(restyled.count, 0);
    // The counter is a local of this test while the tabs belong to the shell, so the watch is
    // ended here, with both still alive.
    for (QAbstractButton* tab : shell->findChildren<QAbstractButton*>("deskTab")) tab->removeEventFilter(&restyled);
}

TEST_F(DeskShellTest, switching_tabs_keeps_each_screen_and_its_pushed_pages) {
    openShellAs();
    shell->openModule("sales");
    ShellTestScreen* sales = screenOf(1);
    QPointer<QWidget> page = new QWidget();
    // pushPage() is static and finds the tab from the widget it is given, so a screen can push a
    // page without knowing its shell or its index.
    EXPECT_TRUE(DeskShell::pushPage(sales, page));
    EXPECT_EQ(shell->tabCurrentPage(1), page.data());
    shell->openModule("reports");
    shell->setActiveTab(1);
    EXPECT_EQ(shell->tabScreen(1), sales);
    EXPECT_EQ(shell->tabCurrentPage(1), page.data());
    // Popping gives the tab back to its own screen and deletes the page. The deletion is checked
    // after settle(), so a page may close itself from within its own code.
    EXPECT_TRUE(DeskShell::popPage(page));
    settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(shell->tabCurrentPage(1), sales);
    EXPECT_FALSE(DeskShell::popPage(sales)); // the tab's own screen stays

    QPointer<QWidget> stray = new QWidget();
    QWidget outside;
    // The widget given is in no shell, so the push is refused. The page is deleted all the same
    // and at once: whoever calls pushPage() gives the page up whatever the result.
    EXPECT_FALSE(DeskShell::pushPage(&outside, stray));
    EXPECT_TRUE(stray.isNull());
}

TEST_F(DeskShellTest, closing_a_tab_with_unsaved_input_asks_first) {
    openShellAs();
    shell->openModule("sales");
    screenOf(1)->unsaved = true;
    // The answer is arranged before the close, because the question comes up and is answered
    // inside the call. Answered with no, the tab must stay.
    answerConfirm("Close this tab?", false);
    shell->closeTab(1);
    EXPECT_EQ(shell->tabCount(), 2);

    // Input on a page pushed inside the tab counts too.
    screenOf(1)->unsaved = false;
    auto* form = new ShellTestScreen("form");
    form->unsaved = true;
    DeskShell::pushPage(screenOf(1), form);
    answerConfirm("Close this tab?", true);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});

    shell->openModule("reports");
    shell->closeTab(1); // nothing typed: no question
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
}

// ----- Rights -----------------------------------------------------------------

TEST_F(DeskShellTest, staff_are_refused_modules_outside_their_rights_by_every_road) {
    openShellAs("staff", staffModules({"sales"}));
    struct Road {
        const char* name;
        std::function<void()> go;
        const char* title;
    };
    // The roads differ but must end in the same refusal, with the module's title in the toast. The
    // last one shows the order of the checks: rights come before whether the screen is built,
    // since a missing screen alone would give no toast.
    const Road roads[] = {
        {"F2 key", [] { key(Qt::Key_F2); }, "Point of Sale"},
        {"New sale button", [this] { part<QToolButton>("deskNewSale")->click(); }, "Point of Sale"},
        {"DeskNav", [] { DeskNav::instance().open("settings"); }, "Pharmacy Settings"},
        {"alert", [this] { emit shell->alertsButton()->chosen("bulkprice"); }, "Bulk Pricing"},
        {"page of a refused module", [] { DeskNav::instance().openPage("Bulk", DeskIcon::percent, new QWidget(), "bulkprice"); },
         "Bulk Pricing"},
        {"owner-only screen not in this build", [] { DeskNav::instance().open("margin"); }, "Margin Check"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // The toast of the road before is dismissed, so the text read below must come from this
        // road.
        if (toast()) toast()->dismiss();
        road.go();
        EXPECT_EQ(toastText(), accessToast(road.title));
        ASSERT_NE(toast(), nullptr);
        EXPECT_TRUE(toast()->isError());
        EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    }
    // A granted module still opens after the refusals, which shows that the keys were refused for
    // their modules and not switched off.
    key(Qt::Key_F7);
    EXPECT_EQ(activeTitle(), "Sales History");
    // Owner-only and ungranted rows are not listed.
    EXPECT_EQ(row("settings"), nullptr);
    EXPECT_EQ(row("pos"), nullptr);
    // The manual is listed although the account was granted sales alone, so a short list of rights
    // does not hide every other row.
    EXPECT_NE(row("manual"), nullptr);
}

TEST_F(DeskShellTest, a_refused_page_is_deleted_and_an_allowed_one_marks_its_module) {
    openShellAs("staff", staffModules({"sales"}));
    // openPage() takes the page over even when it refuses it, and deletes it before returning. The
    // caller must not touch the page afterwards.
    QPointer<QWidget> refused = new QWidget();
    shell->openPage("Bulk", DeskIcon::percent, refused, "bulkprice");
    EXPECT_TRUE(refused.isNull());

    auto* card = new QWidget();
    DeskNav::instance().openPage("Sale 12", DeskIcon::receipt, card, "sales");
    // Pages are not merged by title or module: the same title opened twice gives two tabs, where a
    // one-tab module would come forward.
    DeskNav::instance().openPage("Sale 12", DeskIcon::receipt, new QWidget(), "sales");
    DeskNav::instance().openPage("Note", DeskIcon::document, new QWidget(), {});
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "Sale 12", "Sale 12", "Note"}));
    EXPECT_EQ(shell->tabScreen(1), card);
    // A page's tab has the module id "page", and the module it was opened for is kept as its
    // highlight. That highlight is what marks the sidebar row, and it is empty for the note, which
    // names no module.
    EXPECT_EQ(shell->tabModule(1), "page");
    EXPECT_EQ(shell->tabHighlight(1), "sales");
    EXPECT_EQ(shell->tabHighlight(3), "");
    shell->setActiveTab(1);
    EXPECT_TRUE(row("sales")->property("active").toBool());
}

TEST_F(DeskShellTest, a_screen_not_in_this_build_is_listed_disabled_and_never_opens) {
    openShellAs();
    removeScreens({"reports", "fridge", "stocktake"});
    openShell(); // the sidebar as this build lists it
    QWidget* stocktake = row("stocktake");
    ASSERT_NE(stocktake, nullptr);
    EXPECT_FALSE(stocktake->property("available").toBool());
    EXPECT_TRUE(stocktake->toolTip().contains("Not part of this version yet"));
    // The disabled row, the two calls by name, the alert and the key must all do nothing. The
    // owner may open these modules, so no refusal is shown either.
    static_cast<QAbstractButton*>(stocktake)->click();
    shell->openModule("stocktake");
    DeskNav::instance().open("stocktake");
    emit shell->alertsButton()->chosen("fridge");
    key(Qt::Key_F9);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
    EXPECT_EQ(toast(), nullptr);
}

// The dashboard offers only the actions the account may open: a cashier
// (Sell and People) is not shown "Receive stock", "Reorder" or "New
// medicine", which would only answer with a refusal; a store keeper (Stock
// alone) is not shown the till or the day end; the owner sees them all.
TEST_F(DeskShellTest, the_dashboard_shows_only_the_actions_the_account_may_open) {
    // Builds the visibility setting of a staff account. For the cashier it gives desk with role
    // Cashier and the groups Sell and People, and no module named one by one.
    auto rights = [](const char* role, QStringList groups) {
        Json list = Json::array();
        for (const QString& g : groups) list.push_back(g.toStdString());
        return Json{{"desk", Json{{"role", role}, {"groups", list}}}};
    };
    // Used as a filter, so other buttons on the dashboard are left out. Buttons are compared in
    // the order they are found, so the expected lists below must keep that order too.
    const QStringList every = {"New sale", "Receive stock", "Reorder", "Day end", "New medicine"};
    const struct {
        const char* who;
        std::string role;
        Json visibility;
        QStringList shown;
    } cases[] = {
        {"cashier", "staff", rights("Cashier", {"Sell", "People"}), {"New sale", "Day end"}},
        {"store keeper", "staff", rights("Store keeper", {"Stock"}), {"Receive stock", "Reorder", "New medicine"}},
        {"owner", "shop-owner", Json(), every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Rights are reset before each sign-in, so that a case starts from its own account and not
        // from the one before.
        DeskPerms::reset();
        signIn(c.role, c.visibility);
        // Two screens are added to the default ones, so that every action offered has a screen
        // behind it. Otherwise a button could be shown but disabled, which the check further down
        // would fail.
        installScreens(defaultScreens() << "smartreorder" << "dayend");
        // The real dashboard takes the place of the test screen, so it is set after
        // installScreens() and before openShell(), which builds the first tab.
        setDeskModuleBuilderForTests("dashboard", [] { return new DashboardScreen(); });
        openShell();
        settle();
        auto* dashboard = dynamic_cast<DashboardScreen*>(shell->tabScreen(0));
        ASSERT_NE(dashboard, nullptr);
        QElapsedTimer waited; // its figures are read on a worker
        waited.start();
        // The loop keeps events running while it waits, so that the worker's result can be
        // delivered to the screen. It gives up after 30 seconds, and the ASSERT below then fails
        // rather than the test hanging.
        while ((dashboard->reading() || !dashboard->loaded()) && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(dashboard->loaded());
        QStringList shown;
        for (QPushButton* b : dashboard->findChildren<QPushButton*>())
            if (every.contains(b->text()) && b->isVisibleTo(dashboard)) shown << b->text();
        EXPECT_EQ(shown, c.shown);
        // Each one shown opens its screen, with no refusal.
        for (QPushButton* b : dashboard->findChildren<QPushButton*>()) {
            if (!c.shown.contains(b->text())) continue;
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_TRUE(b->isEnabled());
            b->click();
            settle();
            EXPECT_EQ(toast(), nullptr) << "refused: " << (toast() ? toast()->message().toStdString() : "");
        }
        // The shell is closed before the builders are restored, so the next case, and the tests
        // after this one, start with no window and no replaced builder left over.
        closeShell();
        restoreDeskModuleBuilders();
    }
}

TEST_F(DeskShellTest, every_road_shows_a_module_not_in_this_build_disabled_the_same_way) {
    const QString notBuilt = "Not part of this version yet";
    signIn();
    installScreens(defaultScreens());
    // Not built here: the till, the reports, the sales history, the backup
    // page, the reorder list and the manual (F1). The real dashboard, so its
    // buttons, tiles and links are walked too.
    removeScreens({"pos", "reports", "sales", "backup", "suppreturn", "manual", "reorder"});
    setDeskModuleBuilderForTests("dashboard", [] { return new DashboardScreen(); });
    openShell();
    settle();

    // Sidebar rows.
    for (const char* id : {"pos", "reports", "manual"}) {
        SCOPED_TRACE(id);
        QWidget* r = row(id);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->property("available").toBool());
        EXPECT_TRUE(r->toolTip().contains(notBuilt));
        // Nothing is checked straight after the click. This road and the ones below are judged
        // together at the end, by the single Dashboard tab and the missing toast.
        static_cast<QAbstractButton*>(r)->click();
    }
    // Keys: F2 (till), F9 (reports), F7 (sales), F1 (manual).
    for (int k : {Qt::Key_F2, Qt::Key_F9, Qt::Key_F7, Qt::Key_F1}) key(k);
    // The top bar's "New sale".
    auto* newSale = part<QToolButton>("deskNewSale");
    EXPECT_FALSE(newSale->isEnabled());
    EXPECT_EQ(newSale->toolTip(), notBuilt);
    // The palette's entry.
    answerNext([&](QDialog& dialog) {
        // The cast is to a reference, so it throws if some other dialog comes up instead of the
        // palette.
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        palette.search("reports centre");
        const auto hits = palette.hits();
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits[0]->id, "reports");
        EXPECT_FALSE(palette.row(0)->isEnabled());
        EXPECT_EQ(palette.row(0)->toolTip(), notBuilt);
        // Confirming a disabled entry must open nothing: the keyboard way past the row has to
        // respect the same state as the row itself.
        palette.go();
    });
    part<QAbstractButton>("deskSearchBox")->click();
    settle();
    // An alert's entry.
    shell->alertsButton()->setAlerts({DeskAlert{"2 expired batches", "Take them off.", DeskIcon::warning, Qt::red,
                                                "suppreturn", true}});
    QMenu* panel = shell->alertsButton()->buildPanel();
    // The alert is the second action of the panel. value() gives null when there are fewer
    // actions, which the ASSERT catches.
    QAction* alertAction = panel->actions().value(1);
    ASSERT_NE(alertAction, nullptr);
    EXPECT_FALSE(alertAction->isEnabled());
    // What the user sees is the widget inside the action, so both must be disabled: the action to
    // stop the trigger, the widget to look disabled and carry the tooltip.
    QWidget* entry = qobject_cast<QWidgetAction*>(alertAction)->defaultWidget();
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_EQ(entry->toolTip(), notBuilt);
    alertAction->trigger();
    panel->close();
    // The dashboard's buttons, tiles and list links.
    auto* dashboard = dynamic_cast<DashboardScreen*>(shell->tabScreen(0));
    ASSERT_NE(dashboard, nullptr);
    QElapsedTimer waited; // its figures are read on a worker
    waited.start();
    while ((dashboard->reading() || !dashboard->loaded()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(dashboard->loaded());
    const QStringList toUnbuilt = {"New sale", "Set up backup"};
    int seen = 0;
    for (QPushButton* b : dashboard->findChildren<QPushButton*>()) {
        if (!toUnbuilt.contains(b->text())) continue;
        ++seen;
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), notBuilt);
        b->click();
    }
    // Without this count the loop would pass even if the dashboard had neither button, because it
    // skips whatever it does not look for.
    EXPECT_EQ(seen, 2);
    for (Kpi* tile : dashboard->findChildren<Kpi*>()) {
        const QString label = tile->findChild<ElidedLabel*>("kpiLabel")->text();
        if (label != "Today's sales" && label != "Sales this month") continue;
        SCOPED_TRACE(label.toStdString());
        EXPECT_FALSE(tile->tappable());
        EXPECT_EQ(tile->toolTip(), notBuilt);
    }
    // The lists' links: expiry and refills are built; reorder and recent sales are not.
    QStringList links;
    for (QPushButton* open : dashboard->findChildren<QPushButton*>("dashboardListOpen")) {
        // An open link is noted as enabled and a disabled one by its tooltip. A disabled link with
        // some other tooltip falls into neither count and so fails the checks below.
        links << (open->isEnabled() ? "enabled" : open->toolTip());
        if (!open->isEnabled()) open->click();
    }
    EXPECT_EQ(links.count(notBuilt), 2);
    EXPECT_EQ(links.count("enabled"), 2);

    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"}) << "no road opened anything";
    EXPECT_EQ(toast(), nullptr);
}

// ----- Keys -----------------------------------------------------------------------

TEST_F(DeskShellTest, keys_do_nothing_under_the_lock_and_a_held_key_acts_once) {
    openShellAs();
    key(Qt::Key_F6);
    key(Qt::Key_F6, Qt::NoModifier, nullptr, true); // the repeats of a held key
    key(Qt::Key_F6, Qt::NoModifier, nullptr, true);
    // Ctrl+W as a repeat: acting on it would close the purchase tab just opened.
    key(Qt::Key_W, Qt::ControlModifier, nullptr, true);
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "New Purchase"}));

    state().lock();
    // An ASSERT, because without the lock Ctrl+K below would open a palette that no answer has
    // been arranged for.
    ASSERT_TRUE(state().locked());
    key(Qt::Key_F7);
    key(Qt::Key_W, Qt::ControlModifier);
    key(Qt::Key_Tab, Qt::ControlModifier);
    key(Qt::Key_B, Qt::ControlModifier);
    key(Qt::Key_K, Qt::ControlModifier); // no palette: no dialog expected
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "New Purchase"}));
    EXPECT_EQ(shell->activeTab(), 1);
    EXPECT_FALSE(shell->collapsed());
}

TEST_F(DeskShellTest, ctrl_tab_cycles_through_the_tabs_from_inside_a_screen) {
    openShellAs();
    shell->openModule("sales");
    shell->openModule("reports");
    // The two fields stand for screens that are being typed in. Ctrl+Tab has to reach the shell
    // even when the focus is in a text area, which takes Tab as input of its own.
    auto* field = new QLineEdit(screenOf(2));
    auto* notes = new QPlainTextEdit(screenOf(1));
    field->show();
    notes->show();
    field->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), field);

    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeTitle(), "Dashboard"); // after the last, the first
    // The tab that held the focus is hidden now. The focus must not slip to the sidebar's filter,
    // where the next letters typed would narrow the menu, but it must stay within the shell.
    EXPECT_NE(QApplication::focusWidget(), part("deskSidebarFilter"));
    EXPECT_TRUE(shell->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == shell);
    // Shift with Tab can arrive as Backtab or as Tab with Shift held. Both must go backwards: from
    // index 0 round to 2 here, then from 2 to 1 below.
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeTitle(), "Reports Centre"); // before the first, the last
    key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeTitle(), "Sales History");

    notes->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), notes);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeTitle(), "Reports Centre");

    // Closing the tab that held the focus leaves the keys working.
    field->setFocus();
    key(Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "Sales History"}));
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeTitle(), "Dashboard");
}

TEST_F(DeskShellTest, the_palette_lists_allowed_modules_and_opens_the_choice) {
    openShellAs("staff", staffModules({"sales"}));
    // Set from inside the dialog's answer, which runs only when the palette opens. If no palette
    // came up, the flag stays false and the check at the end fails.
    bool listed = false;
    answerNext([&listed](QDialog& dialog) {
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        palette.search("");
        for (const DeskModule* m : palette.hits()) {
            EXPECT_NE(m->id, "pos");
            if (m->id == "sales") listed = true;
        }
        palette.search("sales history");
        palette.go();
    });
    key(Qt::Key_K, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(listed);
    EXPECT_EQ(activeTitle(), "Sales History");
}

TEST_F(DeskShellTest, a_medicine_from_the_palette_opens_the_medicines_screen_with_its_search) {
    const int64_t biz = openShellAs();
    db().run("INSERT INTO products (business_id, productName) VALUES (?, 'Amoxil 500')", {biz});
    // Searches for the medicine and confirms it, with the answer arranged before the click that
    // opens the palette. The flag says whether the medicines screen is built, and so whether the
    // row found is enabled with no tooltip.
    const auto chooseAmoxil = [this](bool enabled) {
        answerNext([enabled](QDialog& dialog) {
            auto& palette = dynamic_cast<CommandPalette&>(dialog);
            palette.search("amoxil");
            ASSERT_EQ(palette.rowCount() > 0, true);
            QWidget* hit = palette.findChild<QWidget*>("medicineRow");
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->isEnabled(), enabled);
            EXPECT_EQ(hit->toolTip(), enabled ? QString() : QString("Not part of this version yet"));
            palette.go();
        });
        part<QAbstractButton>("deskSearchBox")->click();
        settle();
    };
    // The shell is not opened again after the screens change. Each palette must therefore go by
    // the screens there are when it opens, not by those at boot.
    removeScreens({"medicines"});
    chooseAmoxil(false);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});

    installScreens({"medicines"});
    chooseAmoxil(true);
    chooseAmoxil(true);
    EXPECT_EQ(tabTitles(), (QStringList{"Dashboard", "Medicines & Stock"})) << "one tab, handed each search";
    ASSERT_NE(screenOf(1), nullptr);
    // Both choices reach the same screen: the first when its tab is opened, the second when the
    // tab is already there. What is handed over is the product's full name, not the letters typed.
    ASSERT_EQ(screenOf(1)->handed.size(), 2u);
    EXPECT_EQ(screenOf(1)->handed[0].value("search").toString(), "Amoxil 500");
    EXPECT_EQ(screenOf(1)->handed[1].value("search").toString(), "Amoxil 500");
}

TEST_F(DeskShellTest, ctrl_b_and_the_collapse_button_fold_the_sidebar_to_icons) {
    openShellAs();
    // The group is folded before the sidebar collapses, to show that the two states are separate:
    // collapsed, its expiry row appears all the same, and opened out again the group is still
    // folded.
    shell->toggleFold("Stock");
    auto* collapse = part<QToolButton>("deskSidebarCollapse");
    EXPECT_EQ(collapse->toolTip(), "Hide menu (Ctrl+B)");
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(shell->collapsed());
    EXPECT_EQ(collapse->toolTip(), "Show menu (Ctrl+B)");
    EXPECT_FALSE(part("deskSidebarFilter")->isVisibleTo(shell));
    EXPECT_FALSE(part("deskSidebarUser")->isVisibleTo(shell));
    EXPECT_EQ(part("deskPinTip"), nullptr);
    ASSERT_NE(row("expiry"), nullptr); // rows of folded groups show under dividers
    // Only the first line of the tooltip is compared, so any further lines may change without
    // touching this test.
    EXPECT_EQ(row("pos")->toolTip().section('\n', 0, 0), "Point of Sale (F2)");
    collapse->click();
    EXPECT_FALSE(shell->collapsed());
    EXPECT_EQ(row("expiry"), nullptr);
}

} // namespace
} // namespace tillora
