// The main window's sidebar (filter, folds, pins, language), the account
// menu (password change, lock, sign-out, theme) and the alert reloads.
#include "scratch_screen.h"
#include "shell_fixture.h"

#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/screens/alerts_button.h"
#include "desk/screens/command_palette.h"
#include "desk/kit/page.h"
#include "office/dashboard/dashboard_screen.h"
#include "store/clock.h"
#include "store/http.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleHints>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>

namespace tillora {
namespace {

using test::ShellTestScreen;

// Drives a DeskShell through its sidebar, account menu and alerts, and checks both what the
// widgets show and what is kept in Prefs, the session state or the database. Each test opens its
// shell with openShellAs(), then acts through parts found by object name or through the shell's
// own methods, with settle() wherever queued work has to run first. Questions and forms are modal,
// so their answer is set up before the call that opens them. Changes to application-wide settings,
// such as the theme or the hold time, are put back by the test that makes them, while the
// fixture's TearDown resets the shell, the module builders and the alerts loader.
class ShellSidebarTest : public test::ShellTest {};

// ----- Sidebar ------------------------------------------------------------------

// A change of language, as the program's window makes it, shows the frame's
// own texts in the new one: the key hints, the device line, the menu filter
// and the role under the name. The rights keep the role's English name.
TEST_F(ShellSidebarTest, the_frame_follows_a_change_of_language_and_the_role_keeps_its_name) {
    openShellAs();
    const QString englishKeys =
        "F2 Sale   F3 Medicines   F4 Customers   F6 Purchase   F7 Sales   F9 Reports   Ctrl+K Find   Ctrl+L Lock";
    EXPECT_EQ(part<QLabel>("deskSidebarRole")->text(), "Owner");
    // Swahili comes first, so the second pass shows that the texts also turn back, and the test
    // ends in English, as it began.
    for (const bool swahili : {true, false}) {
        SCOPED_TRACE(swahili ? "sw" : "en");
        state().setLocale(swahili ? QStringLiteral("sw") : QStringLiteral("en"));
        // The shell is a child of this window, and Qt hands a widget's locale down to the children
        // that have not set their own. The stored locale alone would not send them that change.
        window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
        settle();
        EXPECT_EQ(part<ElidedLabel>("deskStatusKeys")->text(),
                  swahili ? "F2 Uza   F3 Dawa   F4 Wateja   F6 Nunua   F7 Mauzo   F9 Ripoti   Ctrl+K Tafuta   Ctrl+L Funga"
                          : englishKeys);
        EXPECT_EQ(part<QLabel>("deskDeviceId")->toolTip(),
                  (swahili ? "Nambari ya kifaa " : "Device ID ") + state().deviceId());
        EXPECT_EQ(part<QLabel>("deskSidebarRole")->text(), swahili ? "Mmiliki" : "Owner");
        EXPECT_EQ(part<QLineEdit>("deskSidebarFilter")->placeholderText(), swahili ? "Chuja menyu" : "Filter menu");
        EXPECT_EQ(DeskPerms::instance().role(), "Owner");
    }
}

TEST_F(ShellSidebarTest, a_filter_that_matches_nothing_hides_the_pinned_section) {
    openShellAs();
    // Folded before filtering, so that the row found by "fefo" further down has to come out of a
    // folded group.
    shell->toggleFold("Stock");
    auto* filter = part<QLineEdit>("deskSidebarFilter");
    EXPECT_EQ(filter->placeholderText(), "Filter menu");
    shell->setFilterText("zzz");
    EXPECT_NE(part("deskNothingMatches"), nullptr);
    EXPECT_EQ(part("deskGroup_Pinned"), nullptr);
    EXPECT_EQ(part("deskPinTip"), nullptr);
    // isVisibleTo() asks whether the button is hidden within the shell, whatever the state of the
    // window around it.
    EXPECT_TRUE(part("deskSidebarFilterClear")->isVisibleTo(shell));

    shell->setFilterText("fefo"); // a search word of a folded group's row
    EXPECT_EQ(part("deskNothingMatches"), nullptr);
    EXPECT_NE(row("expiry"), nullptr);
    // The filter only opens the group for as long as it is set: the same property is true again
    // once the filter is cleared, so filtering must not overwrite the fold.
    EXPECT_FALSE(part("deskGroup_Stock")->property("folded").toBool());
    EXPECT_EQ(row("sales"), nullptr);

    static_cast<QToolButton*>(part("deskSidebarFilterClear"))->click();
    EXPECT_EQ(shell->filterText(), "");
    EXPECT_NE(part("deskGroup_Pinned"), nullptr);
    EXPECT_NE(part("deskPinTip"), nullptr);
    EXPECT_EQ(row("expiry"), nullptr);
    EXPECT_TRUE(part("deskGroup_Stock")->property("folded").toBool());
}

TEST_F(ShellSidebarTest, folded_groups_are_stored_for_the_computer_and_come_back) {
    openShellAs();
    // One group is folded by a click on its header and the other by the method. The stored list
    // keeps the order of folding, Stock and then Money.
    part<QAbstractButton>("deskGroup_Stock")->click();
    shell->toggleFold("Money");
    EXPECT_EQ(Prefs::instance().getList("desk_folded"), (QStringList{"Stock", "Money"}));
    QWidget* header = part("deskGroup_Stock");
    EXPECT_TRUE(header->property("folded").toBool());
    // Counted from the table, so a screen added to Stock needs no edit here. The header has to
    // give the full number even while the group is folded and shows no rows.
    const auto inStock = std::count_if(deskModules().begin(), deskModules().end(),
                                       [](const DeskModule& m) { return m.group == QLatin1String("Stock"); });
    EXPECT_EQ(header->property("count").toInt(), inStock);
    EXPECT_EQ(row("expiry"), nullptr);

    // openShell() deletes the old shell and builds another, so the folds seen next can only have
    // come from what was stored.
    openShell();
    EXPECT_EQ(shell->folded(), (QStringList{"Stock", "Money"}));
    EXPECT_EQ(row("expiry"), nullptr);
    EXPECT_EQ(row("vat"), nullptr);
    shell->toggleFold("Stock");
    EXPECT_NE(row("expiry"), nullptr);
    EXPECT_EQ(Prefs::instance().getList("desk_folded"), QStringList{"Money"});
}

TEST_F(ShellSidebarTest, pins_are_stored_per_user_and_an_empty_list_stays_empty) {
    const int64_t biz = openShellAs();
    const int64_t owner = userId();
    // A right-click toggles a pin, in either section.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // A user starts with the pins pos, medicines and customers. The three toggles here take away
    // one each: by the pinned row, by the method and by the row in the full list.
    QApplication::sendEvent(pinnedRow("pos"), &menu);
    shell->togglePin("medicines");
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(row("customers"), &again);
    EXPECT_TRUE(shell->pins().isEmpty());
    EXPECT_EQ(part("deskGroup_Pinned"), nullptr);
    EXPECT_EQ(Prefs::instance().getList(QString("desk_pins_%1").arg(owner)), QStringList());

    // The new shell has to tell a stored empty list from no stored list at all. If it took them
    // for the same, the three starting pins would come back.
    openShell();
    EXPECT_TRUE(shell->pins().isEmpty());
    EXPECT_EQ(part("deskGroup_Pinned"), nullptr);
    shell->togglePin("expiry");
    shell->togglePin("sales");
    EXPECT_NE(pinnedRow("expiry"), nullptr);
    EXPECT_TRUE(row("expiry")->property("pinned").toBool());
    EXPECT_EQ(Prefs::instance().getList(QString("desk_pins_%1").arg(owner)), (QStringList{"expiry", "sales"}));

    // Another user of the computer keeps their own pins.
    closeShell();
    // Amina belongs to the same business but has another user id, and so another "desk_pins_" key.
    // Nothing is stored under it, which is why she gets the starting pins and not the owner's
    // expiry and sales.
    signInAndStart(user(biz, "Amina", "shop-owner"));
    openShell();
    EXPECT_EQ(shell->pins(), (QStringList{"pos", "medicines", "customers"}));
}

// A screen opened by its id (from Ctrl+K or a link) shows its sidebar row:
// the list scrolls to a row below or above what it shows, and stays put for
// one in sight already.
TEST_F(ShellSidebarTest, the_sidebar_scrolls_to_the_row_of_the_screen_just_opened) {
    // Resized before the shell is opened, because openShell() takes the shell's size from the
    // window. The height has to be too small for the whole list, or nothing would need to scroll.
    window->resize(1180, 720);
    openShellAs();
    auto* list = part<QScrollArea>("deskSidebarList");
    ASSERT_NE(list, nullptr);
    // The row's rectangle is put into the viewport's coordinates and must lie wholly inside it, so
    // a row cut by the edge counts as out of sight. The row is looked up on each call, since a
    // redraw may have replaced it.
    const auto inSight = [&](const QString& id) {
        const QWidget* r = row(id);
        if (!r) return false;
        return list->viewport()->rect().contains(QRect(r->mapTo(list->viewport(), QPoint(0, 0)), r->size()));
    };
    const QString last = deskModules().back().id;
    ASSERT_FALSE(inSight(last)) << "the test needs a list longer than the window";
    // The order matters, as each case starts from where the one before left the list. The last row
    // pulls it down, dashboard pulls it back up, sales is then in sight and must not move it, the
    // last row pulls it down again and medicines up once more.
    const struct {
        QString id;
        bool scrolls;
    } cases[] = {{last, true},
                 {QStringLiteral("dashboard"), true},
                 {QStringLiteral("sales"), false},
                 {last, true},
                 {QStringLiteral("medicines"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const int before = list->verticalScrollBar()->value();
        DeskNav::instance().open(c.id);
        settle();
        EXPECT_EQ(shell->tabHighlight(shell->activeTab()), c.id);
        EXPECT_TRUE(inSight(c.id));
        EXPECT_EQ(list->verticalScrollBar()->value() != before, c.scrolls);
    }
    // Back to a tab opened earlier: its row comes into sight again.
    shell->setActiveTab(1);
    settle();
    ASSERT_EQ(shell->tabHighlight(1), last);
    EXPECT_TRUE(inSight(last));
}

TEST_F(ShellSidebarTest, a_long_press_on_a_row_toggles_its_pin_and_opens_nothing) {
    openShellAs();
    QStyleHints* hints = QGuiApplication::styleHints();
    const int holdMs = hints->mousePressAndHoldInterval();
    // With no hold time the press becomes a long press on the next turn of the event loop, so
    // settle() is enough and the test need not sleep. The value holds for the whole application,
    // hence the saved copy that is put back below.
    hints->setMousePressAndHoldInterval(0);
    const auto longPress = [](QWidget* row) {
        ASSERT_NE(row, nullptr);
        // Turns null if the row is deleted while the press is handled, which is how the release
        // below knows whether it still has a widget to go to.
        const QPointer<QWidget> target(row);
        const QPointF at(20, 10);
        QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        settle(); // the hold ends; the redrawn sidebar may drop the row
        if (!target) return;
        QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(target, &up);
        settle();
    };
    // The first press pins sales from the full list, the second unpins it from the pinned section.
    // The releases that follow must not count as clicks, so the dashboard stays the only tab.
    longPress(row("sales"));
    EXPECT_TRUE(shell->pins().contains("sales"));
    longPress(pinnedRow("sales"));
    EXPECT_FALSE(shell->pins().contains("sales"));
    hints->setMousePressAndHoldInterval(holdMs);
    EXPECT_EQ(tabTitles(), QStringList{"Dashboard"});
}

TEST_F(ShellSidebarTest, sidebar_titles_follow_the_shells_language) {
    openShellAs();
    shell->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    // The English words still find the row while its title is shown in Swahili.
    shell->setFilterText("stock take");
    EXPECT_EQ(static_cast<QAbstractButton*>(row("stocktake"))->text(), "Kuhesabu Bidhaa");
    EXPECT_EQ(static_cast<QAbstractButton*>(part("deskGroup_Stock"))->text(), "BIDHAA");
}

// A new screen's one row in the table is all it takes: the sidebar lists it
// under its group and opens it, the palette finds it by its words and opens
// it, and the walks over the table meet it.
TEST_F(ShellSidebarTest, a_new_row_is_in_the_sidebar_the_palette_and_the_walks_with_no_other_edit) {
    test::addScratchRow();
    ASSERT_TRUE(deskModuleTableProblems(deskModules()).empty());
    openShellAs();
    auto* entry = qobject_cast<QAbstractButton*>(row("scratch"));
    ASSERT_TRUE(entry) << "the sidebar lists the row";
    EXPECT_TRUE(entry->isEnabled());
    entry->click();
    settle();
    EXPECT_EQ(shell->tabScreen(shell->activeTab())->objectName(), "scratchScreen");
    // Closed so that the palette has to open the screen itself; a tab left over from the click
    // would satisfy the last check without it.
    shell->closeTab(shell->activeTab());
    settle();

    bool found = false;
    // The driver is handed the palette while shell->palette() is still running, so it is set
    // beforehand. A failed ASSERT in it leaves only the lambda; `found` then stays false and the
    // check after the call reports it.
    DeskModal::setDriver([&](QDialog& d) {
        auto* palette = qobject_cast<CommandPalette*>(&d);
        ASSERT_TRUE(palette);
        type(palette->searchField(), QStringLiteral("throwaway"));
        const auto hits = palette->hits();
        found = !hits.empty() && hits.front()->id == "scratch";
        key(Qt::Key_Return, Qt::NoModifier, palette->searchField());
    });
    shell->palette();
    // The driver holds references to this test's locals and must not stay set beyond it.
    DeskModal::setDriver({});
    settle();
    EXPECT_TRUE(found) << "the palette finds the row by its words";
    EXPECT_EQ(shell->tabScreen(shell->activeTab())->objectName(), "scratchScreen");

    // The walks (layout, Swahili, dialogs, opening, export gate) go through
    // the table: the row is one of theirs.
    EXPECT_TRUE(std::any_of(deskModules().begin(), deskModules().end(),
                            [](const DeskModule& m) { return m.id == "scratch" && m.available(); }));
}

// ----- Account menu --------------------------------------------------------------

// Counts the requests that leave for the store.
class CountingClient : public HttpClient {
public:
    explicit CountingClient(QStringList* paths) : paths(paths) {}
    // Notes the last part of the path, so a path ending in "/change-password" is listed as
    // "change-password", and then passes the request on so that it gets its usual answer.
    HttpResponse send(const HttpRequest& request) override {
        *paths << request.url.path().section('/', -1);
        return inner.send(request);
    }

private:
    // Not owned: the list belongs to the test and has to outlive every request sent through this
    // client.
    QStringList* paths;
    OfflineHttpClient inner;
};

// Gives the first field whose label matches exactly. Without one it records a failure but does not
// stop the test, so the caller must check for null before using the result.
DeskField* fieldLabelled(QDialog& dialog, const QString& label) {
    for (DeskField* f : dialog.findChildren<DeskField*>())
        if (f->label() == label) return f;
    ADD_FAILURE() << "no field " << label.toStdString();
    return nullptr;
}

TEST_F(ShellSidebarTest, change_password_refuses_bad_entries_before_any_request) {
    openShellAs();
    QStringList sent;
    // Set after the sign-in, so that only requests made from here on are listed.
    Api::setClient(std::make_unique<CountingClient>(&sent));
    answerNext([&sent](QDialog& dialog) {
        auto& form = dynamic_cast<DeskFormDialog&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Change password");
        DeskField* current = fieldLabelled(dialog, "Current password");
        DeskField* fresh = fieldLabelled(dialog, "New password (at least 6 characters)");
        DeskField* again = fieldLabelled(dialog, "Type the new password again");
        ASSERT_TRUE(current && fresh && again);
        EXPECT_EQ(fresh->lineEdit()->echoMode(), QLineEdit::Password);
        struct Try {
            const char* current;
            const char* fresh;
            const char* again;
            const char* refusal;
        };
        // "12345" is one character short, and an empty entry falls under the same rule; both are
        // repeated correctly, so only the length can be refused. The last case differs by a
        // trailing space alone, which shows that the two entries are compared untrimmed.
        const Try refused[] = {
            {"secret1", "12345", "12345", "The new password must be at least 6 characters."},
            {"secret1", "", "", "The new password must be at least 6 characters."},
            {"secret1", "newpass1", "newpass2", "The two new passwords are different."},
            {"secret1", "newpass1 ", "newpass1", "The two new passwords are different."},
        };
        for (const Try& t : refused) {
            current->setText(t.current);
            fresh->setText(t.fresh);
            again->setText(t.again);
            form.startSave();
            ASSERT_NE(DeskToast::current(&dialog), nullptr);
            EXPECT_EQ(DeskToast::current(&dialog)->message(), t.refusal);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
        // Checked inside the dialog, before the valid entry is saved, so the single request seen
        // at the end belongs to that entry and not to a refused one.
        EXPECT_TRUE(sent.isEmpty());
        current->setText("secret1");
        fresh->setText("newpass1");
        again->setText("newpass1");
        form.startSave();
    });
    shell->changePassword();
    EXPECT_EQ(sent, QStringList{"change-password"});
    EXPECT_EQ(toastText(), "Password changed.");
    EXPECT_FALSE(toast()->isError());
}

// The account menu's language is the person's own: kept with the account,
// the menu itself turns to it, and the computer's setting stays as it was.
TEST_F(ShellSidebarTest, account_menu_sets_the_persons_own_language) {
    openShellAs("staff");
    QMenu* menu = shell->accountMenu();
    QAction* language = nullptr;
    // Entries are found by their data and not by their text, since the text changes with the
    // language.
    for (QAction* a : menu->actions())
        if (a->data() == "language") language = a;
    ASSERT_TRUE(language && language->menu());
    EXPECT_EQ(language->text(), "Language");
    QAction* english = nullptr;
    QAction* kiswahili = nullptr;
    for (QAction* a : language->menu()->actions()) {
        if (a->data() == "lang-en") english = a;
        if (a->data() == "lang-sw") kiswahili = a;
    }
    ASSERT_TRUE(english && kiswahili);
    EXPECT_EQ(kiswahili->text(), "Kiswahili");
    EXPECT_TRUE(english->isChecked());

    kiswahili->trigger();
    settle();
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_EQ(state().computerLocale(), "en");
    // Read from the users row itself: the choice has to reach the account, not just the running
    // session.
    EXPECT_EQ(asText(db().scalar("SELECT lang FROM users WHERE id = ?", {userId()})), "sw");
    EXPECT_TRUE(kiswahili->isChecked());
    EXPECT_FALSE(english->isChecked());

    // The question to sign out speaks the person's language; signed out, the
    // sign-in is in the computer's language again.
    answerConfirm("Ungependa kutoka?", true);
    shell->signOut();
    EXPECT_EQ(state().locale(), "en");
}

TEST_F(ShellSidebarTest, account_menu_locks_and_signs_out_after_asking) {
    openShellAs();
    QMenu* menu = shell->accountMenu();
    QAction* lock = nullptr;
    QAction* out = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->data() == "lock") lock = a;
        if (a->data() == "out") out = a;
    }
    ASSERT_TRUE(lock && out);
    EXPECT_TRUE(lock->text().startsWith("Lock screen"));
    EXPECT_EQ(menu->actions().first()->text(), "Otieno · Owner");
    // The first entry is a heading with the person's name and role, so it cannot be chosen.
    EXPECT_FALSE(menu->actions().first()->isEnabled());

    // Saying no must leave the session as it was, which is why the stage is still ready after the
    // trigger.
    answerConfirm("Sign out?", false);
    out->trigger();
    settle();
    EXPECT_EQ(state().stage(), DeskStage::ready);

    lock->trigger();
    EXPECT_TRUE(state().locked());

    answerConfirm("Sign out?", true);
    // Nothing has unlocked the session since the step before, so this also shows that signing out
    // works from the locked state.
    shell->signOut();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
}

TEST_F(ShellSidebarTest, the_theme_switch_flips_the_palette_and_its_own_face) {
    openShellAs();
    // The test starts from whichever theme is in force and expects the opposite. The tooltip names
    // the theme a click would bring, not the present one.
    const bool dark = deskDark();
    auto* button = part<QToolButton>("deskThemeSwitch");
    EXPECT_EQ(button->toolTip(), dark ? "Switch to light theme" : "Switch to dark theme");
    button->click();
    settle();
    EXPECT_EQ(deskDark(), !dark);
    EXPECT_EQ(button->toolTip(), !dark ? "Switch to light theme" : "Switch to dark theme");
    // Looks at the colour a part of the shell really has, since the flag and the tooltip could
    // change without the widgets being repainted in the new theme.
    EXPECT_EQ(part("deskEmptyBody")->palette().color(QPalette::Window), deskColorsFor(!dark).page);
    // The theme belongs to the whole application, which all tests of the run share.
    state().setDark(dark);
}

// ----- Alerts --------------------------------------------------------------------

TEST_F(ShellSidebarTest, alert_reloads_keep_the_list_on_failure_and_the_newest_wins) {
    const auto alert = [](const char* title) {
        DeskAlert a;
        a.title = title;
        a.module = "expiry";
        return a;
    };
    int calls = 0;
    // Set before the shell opens, because the boot already asks for the alerts once.
    DeskShell::setAlertsLoaderForTests([&] {
        ++calls;
        return std::vector<DeskAlert>{alert("first")};
    });
    openShellAs();
    ASSERT_EQ(calls, 1); // at the end of the boot
    ASSERT_EQ(shell->alerts().size(), 1u);
    EXPECT_EQ(shell->alertsButton()->alerts().size(), 1u);

    // The tick reloads through this loader, which throws. The list from the boot has to survive,
    // as an empty one would look as if there were nothing to warn about.
    DeskShell::setAlertsLoaderForTests([]() -> std::vector<DeskAlert> { throw UserError("database is locked"); });
    state().touch();
    EXPECT_EQ(shell->alerts().front().title, "first");

    // A reload that is overtaken by a newer one leaves the newer answer.
    bool nested = false;
    DeskShell::setAlertsLoaderForTests([&]() -> std::vector<DeskAlert> {
        // The outer load starts first and calls refreshAlerts(), whose own load finds `nested` set
        // and delivers "newer" and "second". Only then does the outer one return "older", which
        // must be dropped because a later reload has already answered. Two alerts in the list, not
        // one, tell which answer was kept.
        if (!nested) {
            nested = true;
            shell->refreshAlerts(); // starts and ends while this one runs
            return {alert("older")};
        }
        return {alert("newer"), alert("second")};
    });
    shell->refreshAlerts();
    ASSERT_EQ(shell->alerts().size(), 2u);
    EXPECT_EQ(shell->alerts().front().title, "newer");
    EXPECT_EQ(shell->alertsButton()->alerts().size(), 2u);

    // Stands for a choice in the alerts list: the shell has to open the module whose id the signal
    // carries.
    emit shell->alertsButton()->chosen("expiry");
    EXPECT_EQ(activeTitle(), "Expiry Tracker");
}

// The real alerts: counted on a worker after every committed write, the list
// set on the UI thread when the count lands. Writes that come while a count
// is on its way make one more count after it, not one each, and that count
// sees every one of them.
TEST_F(ShellSidebarTest, alert_counts_run_on_a_worker_and_ticks_meanwhile_make_one_more) {
    const int64_t biz = openShellAs();
    // Keeps the event loop turning while it waits, because the result of a count is set on the UI
    // thread and could not land if this thread just slept. The 30 seconds make a count that never
    // lands fail instead of hang.
    const auto settled = [this] {
        QElapsedTimer waited;
        waited.start();
        while (shell->alertsCounting() && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(shell->alertsCounting()) << "the count never landed";
        QApplication::processEvents();
    };
    // The low-stock alert's title in the list shown ("" without one).
    const auto lowTitle = [](const std::vector<DeskAlert>& alerts) {
        for (const DeskAlert& a : alerts)
            if (a.module == "smartreorder") return a.title;
        return QString();
    };
    // The boot's own count may still be out; the number of counts is read only once it has landed,
    // so that it can serve as the base for the checks below.
    settled();
    const int counted = shell->alertCountsStarted();
    ASSERT_GE(counted, 1) << "the boot counts";
    EXPECT_EQ(lowTitle(shell->alerts()), "");

    // The product has a reorder level of 5 and no stock, so it adds one to the low-stock alert.
    // The row is written straight to the database, hence the touch() that raises the tick by hand.
    const auto lowStock = [&](const char* name) {
        db().run("INSERT INTO products (business_id, productName, alert_qty) VALUES (?, ?, 5)", {biz, name});
        state().touch();
    };
    lowStock("Amoxil 500");
    EXPECT_TRUE(shell->alertsCounting());
    EXPECT_EQ(lowTitle(shell->alerts()), "") << "the list changes when the count lands, not before";
    lowStock("Panadol");
    lowStock("Cetrizine");
    shell->refreshAlerts();
    // No events run between the three writes, so the count begun by the first is still out: the
    // two later ticks and the direct refresh must be remembered, not started.
    EXPECT_EQ(shell->alertCountsStarted(), counted + 1) << "one count at a time";
    settled();
    // One count for Amoxil and one for everything that came after it. The second starts when the
    // first has landed and finds all three products.
    EXPECT_EQ(shell->alertCountsStarted(), counted + 2) << "the ticks meanwhile make one more count";
    EXPECT_EQ(lowTitle(shell->alerts()), "3 medicines are at or below the reorder level");
    EXPECT_EQ(lowTitle(shell->alertsButton()->alerts()), "3 medicines are at or below the reorder level");

    // A count that fails keeps the list; the next write counts again.
    db().exec("ALTER TABLE refills RENAME TO refills_away");
    lowStock("Zinc");
    settled();
    EXPECT_EQ(lowTitle(shell->alerts()), "3 medicines are at or below the reorder level");
    db().exec("ALTER TABLE refills_away RENAME TO refills");
    // No product is added here: the tick alone starts the count, and the fourth medicine is Zinc,
    // written while counting failed.
    state().touch();
    settled();
    EXPECT_EQ(lowTitle(shell->alerts()), "4 medicines are at or below the reorder level");
}

} // namespace
} // namespace tillora
