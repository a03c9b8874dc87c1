// The keyboard in the main window's dialogs and frame: every dialog a screen
// opens answers Esc and has an action for Enter; the dialogs people met that
// ignored Enter take it now; the focus stays in the page when what had it
// is removed; the tab strip keeps the open tab in sight with arrows and a
// list of open tabs; closing the window asks about unsaved forms.
#include "screen_wait.h"
#include "shell_fixture.h"
#include "support/waits.h"
#include "support/shop_builders.h"

#include "admin/staff_dialogs.h"
#include "app/tillora_desktop.h"
#include "app/window.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/focus.h"
#include "desk/kit/grid.h"
#include "desk/kit/modal.h"
#include "desk/session/manager_pin.h"
#include "office/parties_dialogs.h"
#include "store/api.h"
#include "store/db.h"
#include "till/pos_screen.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <map>

namespace tillora::test {
namespace {

bool isEnterKey(const QDialog& d) {
    // A dialog that chooses with Enter itself: a calendar, or a list (the
    // palette, the pickers).
    if (deskDefaultAction(d)) return true;
    if (d.findChild<QCalendarWidget*>()) return true;
    for (const QAbstractItemView* view : d.findChildren<QAbstractItemView*>())
        if (view->isVisibleTo(&d) && view->focusPolicy() != Qt::NoFocus) return true;
    return false;
}

// ---- every dialog the screens open -------------------------------------------

class DialogWalk : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const int64_t biz = signIn();
        const int64_t cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        Api::post("payment-types", Json{{"name", "M-Pesa"}});
        const int64_t amox = addProduct("Amoxil 500mg", {{"AMX-01", 400, "2027-06-30", 60, 90}}, 20);
        const int64_t customer = addParty("Wanjiku Kamau", "Retailer", "0711234567");
        const int64_t supplier = addParty("Dawa Bora Ltd", "Supplier", "0722345678");
        addSale({{amox, "AMX-01", 3, 90}}, cash, 100, customer, "2026-03-09T10:00:00");
        addPurchase(supplier, {{amox, "AMX-01", 400, 60}}, cash, 1000, "2026-03-01T09:00:00");
        db().run("INSERT INTO shifts (business_id, opened_by, opened_at, opening_float) VALUES (?, 'Otieno', ?, 500)",
                 {biz, std::string("2026-03-10T07:00:00")});
        window->resize(1440, 900);
        openShell();
        shell->setGeometry(0, 0, 1440, 900);
        settle();
    }
};

// Every button of every screen is pressed once on a small pharmacy; each
// dialog that opens must have its first field focused, an action for Enter,
// and close on Esc without doing anything. Menus a button pops up are closed.
TEST_F(DialogWalk, every_dialog_the_screens_open_has_an_enter_action_and_closes_on_esc) {
    QStringList faults;
    std::map<QString, int> opened; // module -> dialogs seen
    QString module;
    DeskModal::setDriver([&](QDialog& d) {
        ++opened[module];
        const QString name = module + QStringLiteral(": \"") + d.windowTitle() + QStringLiteral("\" (") +
                             QString::fromLatin1(d.metaObject()->className()) + QLatin1Char(')');
        d.show();
        QApplication::processEvents();
        if (QWidget* first = deskFirstInput(&d); first && d.focusWidget() && !d.isAncestorOf(d.focusWidget()))
            faults << name + QStringLiteral(": the focus is outside the dialog");
        else if (first && qobject_cast<QAbstractButton*>(d.focusWidget()))
            faults << name + QStringLiteral(": a button has the focus, not the first field");
        if (!isEnterKey(d)) faults << name + QStringLiteral(": Enter has no action");
        bool finished = false;
        int code = -1;
        const auto link = QObject::connect(&d, &QDialog::finished, [&](int result) {
            finished = true;
            code = result;
        });
        QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
        QObject::disconnect(link);
        if (!finished || code != QDialog::Rejected) faults << name + QStringLiteral(": Esc does not cancel");
        if (d.isVisible()) d.reject();
    });
    // A menu a button pops up runs a loop of its own: closed at once.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start();

    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        module = m.id;
        DeskNav::instance().open(m.id);
        settle();
        QWidget* tab = shell->tabScreen(shell->activeTab());
        if (auto* screen = dynamic_cast<DeskScreen*>(tab)) {
            bench::waitUntilRead(screen, 30000, 10);
            bench::waitUntilPoolIdle(30000, 10);
        }
        settle();
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* b : tab->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && !b->isCheckable()) buttons << b;
        int pressed = 0;
        for (const QPointer<QAbstractButton>& b : buttons) {
            if (pressed >= 40) break;
            // Gone with a page drawn again, or hidden by what was pressed before.
            if (!b || !b->isVisible() || !b->isEnabled() || shell->tabScreen(shell->activeTab()) != tab) continue;
            ++pressed;
            b->click();
            settle();
            // A button that opened another screen: back to this one.
            for (int i = shell->tabCount() - 1; i >= 0; --i)
                if (shell->tabScreen(i) != tab && shell->tabCount() > 1) {
                    const int before = shell->tabCount();
                    shell->closeTab(i);
                    settle();
                    if (shell->tabCount() == before) break;
                }
            for (int i = 0; i < shell->tabCount(); ++i)
                if (shell->tabScreen(i) == tab) shell->setActiveTab(i);
            settle();
        }
        while (shell->tabCount() > 0) {
            const int before = shell->tabCount();
            shell->closeTab(shell->activeTab());
            settle();
            if (shell->tabCount() == before) break;
        }
    }
    DeskModal::setDriver({});
    int total = 0;
    for (const auto& [id, count] : opened) total += count;
    EXPECT_GT(total, 20) << "the walk opened the screens' dialogs";
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " dialogs:\n" << faults.join('\n').toStdString();
}

// ---- the dialogs people met that ignored Enter -------------------------------

class DialogEnter : public ShellTest {};

TEST_F(DialogEnter, the_window_questions_take_enter) {
    openShellAs();
    // "Close this tab?" over unsaved typing: Enter, as it opens and on the
    // button that has the keyboard, keeps the typing; only the red button
    // throws it away.
    shell->openModule(QStringLiteral("sales"));
    settle();
    screenOf(shell->activeTab())->unsaved = true;
    const int tabsBefore = shell->tabCount();
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "Enter on the focused button" : "Enter on the question");
        answerNext([shown](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Close this tab?");
            if (shown) {
                d.show();
                QApplication::processEvents();
            }
            press(shown && d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
        });
        shell->closeTab(shell->activeTab());
        settle();
        EXPECT_EQ(shell->tabCount(), tabsBefore) << "Enter discarded the typing";
    }
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); });
    shell->closeTab(shell->activeTab());
    settle();
    EXPECT_EQ(shell->tabCount(), tabsBefore - 1);

    // "Sign out?"
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sign out?");
        d.show();
        QApplication::processEvents();
        press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
    });
    shell->signOut();
    settle();
    EXPECT_FALSE(DeskState::instance().session());
}

TEST_F(DialogEnter, the_manager_pin_form_saves_on_enter) {
    openShellAs();
    const int64_t manager = DeskState::instance().session()->userId;
    answerNext([](QDialog& d) {
        auto* pin = d.findChild<DeskField*>("pinNew");
        auto* again = d.findChild<DeskField*>("pinAgain");
        ASSERT_TRUE(pin && again);
        type(pin->lineEdit(), "2468");
        type(again->lineEdit(), "2468");
        again->lineEdit()->setFocus();
        press(again->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(editManagerPin(window.get(), manager, "Otieno"));
    EXPECT_TRUE(ManagerPin::attempt("Delete or void a sale", {}, "2468").isEmpty());
}

// Shift Handover: Enter in the opening float opens the shift. Stock Take:
// Down or Enter in the search reaches the list, Enter there opens the count
// and Enter saves it.
TEST_F(DialogEnter, opening_a_shift_and_a_stock_take_count_go_by_enter) {
    const int64_t biz = signIn();
    addProduct("Amoxil 500mg", {{"AMX-01", 40, "2027-06-30", 60, 90}}, 20);
    openShell();
    DeskNav::instance().open(QStringLiteral("shift"));
    settle();
    bench::waitUntilRead(dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab())), 30000, 10);
    settle();
    auto* floatField = shell->tabScreen(shell->activeTab())->findChild<DeskField*>("shiftFloat");
    ASSERT_TRUE(floatField && floatField->isVisible());
    floatField->lineEdit()->setFocus();
    floatField->setText("1500");
    press(floatField->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE business_id = ? AND opening_float = 1500", {biz}), 1);

    DeskNav::instance().open(QStringLiteral("stocktake"));
    settle();
    QWidget* take = shell->tabScreen(shell->activeTab());
    bench::waitUntilRead(dynamic_cast<DeskScreen*>(take), 30000, 10);
    bench::waitUntilPoolIdle(30000, 10);
    settle();
    auto* search = take->findChild<QLineEdit*>("takeSearch");
    auto* grid = take->findChild<DeskGrid*>("takeGrid");
    ASSERT_TRUE(search && grid);
    ASSERT_GT(grid->rowCount(), 0);
    search->setFocus();
    press(search, Qt::Key_Return);
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << "Enter in the search reaches the list";
    search->setFocus();
    press(search, Qt::Key_Down);
    QWidget* list = QApplication::focusWidget();
    ASSERT_TRUE(grid->isAncestorOf(list)) << "Down in the search reaches the list";
    answerNext([](QDialog& d) {
        auto* counted = d.findChild<DeskField*>("takeCounted");
        ASSERT_TRUE(counted);
        counted->setText("38");
        counted->lineEdit()->setFocus();
        press(counted->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted) << "Enter saves the count";
    });
    press(list, Qt::Key_Return);
    settle();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stocks WHERE business_id = ? AND productStock = 38", {biz}), 1);
}

// ---- the focus after a removal -------------------------------------------------

// A payment row removed with its x: the focus stays in the till, so F10,
// Ctrl+Enter and Esc still work without a click.
TEST_F(DialogEnter, after_a_payment_row_is_removed_the_tills_keys_still_work) {
    signIn();
    Api::post("payment-types", Json{{"name", "Cash"}});
    const int64_t mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
    openShell();
    DeskNav::instance().open(QStringLiteral("pos"));
    settle();
    auto* till = dynamic_cast<PosScreen*>(shell->tabScreen(shell->activeTab()));
    ASSERT_TRUE(till);
    bench::waitUntilRead(till, 30000, 10);
    settle();
    till->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
    settle();
    auto* remove = till->findChild<QToolButton*>("posPayRemove");
    ASSERT_TRUE(remove);
    remove->setFocusPolicy(Qt::StrongFocus);
    remove->setFocus(); // as after a Tab onto it, or a click
    settle();
    ASSERT_EQ(QApplication::focusWidget(), remove);
    remove->click();
    settle();
    settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    EXPECT_TRUE(till->isAncestorOf(now)) << "the focus is in the till: " << now->objectName().toStdString();
    EXPECT_TRUE(key(Qt::Key_F10)) << "F10 reaches the till";
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    EXPECT_TRUE(key(Qt::Key_Escape)) << "Esc reaches the till";
}

// ---- the tab strip -------------------------------------------------------------

// More tabs than the strip holds: the open tab is always in sight, the
// arrows scroll, and the list button names every open tab and opens the one
// chosen.
TEST_F(DialogEnter, the_open_tab_stays_in_sight_and_every_tab_is_in_the_list) {
    openShellAs();
    window->resize(1180, 720);
    shell->setGeometry(0, 0, 1180, 720);
    settle();
    const QStringList ids = defaultScreens();
    for (const QString& id : ids) {
        shell->openModule(id);
        settle();
    }
    ASSERT_GE(shell->tabCount(), 12);
    auto* scroll = part<QScrollArea>(QStringLiteral("deskTabScroll"));
    auto* left = part<QToolButton>(QStringLiteral("deskTabLeft"));
    auto* right = part<QToolButton>(QStringLiteral("deskTabRight"));
    auto* list = part<QToolButton>(QStringLiteral("deskTabList"));
    ASSERT_TRUE(scroll && left && right && list);
    const auto activeInSight = [&] {
        for (QWidget* b : scroll->widget()->findChildren<QWidget*>(QStringLiteral("deskTab"), Qt::FindDirectChildrenOnly))
            if (b->property("active").toBool()) {
                const QRect at(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
                return scroll->viewport()->rect().contains(at);
            }
        return false;
    };
    EXPECT_TRUE(activeInSight()) << "the tab just opened";
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    EXPECT_TRUE(list->isVisible());
    for (int i : {0, 5, shell->tabCount() - 1, 2}) {
        SCOPED_TRACE(i);
        shell->setActiveTab(i);
        settle();
        EXPECT_TRUE(activeInSight());
    }
    // The arrows scroll the strip.
    const int at = scroll->horizontalScrollBar()->value();
    right->click();
    EXPECT_GT(scroll->horizontalScrollBar()->value(), at);
    left->click();
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), at);

    // The list names every open tab, the open one checked; choosing opens it.
    QMenu* menu = list->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), shell->tabCount());
    for (int i = 0; i < shell->tabCount(); ++i) {
        EXPECT_EQ(actions[i]->text(), shell->tabTitle(i));
        EXPECT_EQ(actions[i]->isChecked(), i == shell->activeTab());
    }
    actions.back()->trigger();
    settle();
    EXPECT_EQ(shell->activeTab(), shell->tabCount() - 1);
    EXPECT_TRUE(activeInSight());

    // Few tabs: no arrows.
    while (shell->tabCount() > 2) {
        shell->closeTab(shell->tabCount() - 1);
        settle();
    }
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
}

// ---- closing the window ------------------------------------------------------

class WindowClose : public ShellTest {
protected:
    void TearDown() override {
        AppWindow::setCloseWork({});
        AppWindow::setFillScreenForTests(true);
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        ShellTest::TearDown();
    }
};

// Alt+F4 or the close button over forms with unsaved typing asks first,
// naming them; cancelling keeps the window and the typing. Without unsaved
// typing the window closes unasked.
TEST_F(WindowClose, closing_the_window_asks_about_every_unsaved_form_naming_them) {
    signIn();
    installScreens({"purchase", "customers", "sales"});
    TilloraDesktop::setSplashMinimumForTests(0);
    TilloraDesktop::setCrossFadeForTests(false);
    AppWindow::setFillScreenForTests(false);
    AppWindow w;
    w.show();
    // The database opens on its own thread; the main window follows it.
    ASSERT_TRUE(waitFor([&w] { return w.root()->shell() && w.root()->shell()->booted(); }));
    settle();
    DeskShell* main = w.root()->shell();
    ASSERT_TRUE(main);
    for (const QString id : {"purchase", "customers", "purchase", "sales"}) {
        main->openModule(id);
        settle();
    }
    for (int i = 0; i < main->tabCount(); ++i)
        if (auto* s = dynamic_cast<ShellTestScreen*>(main->tabScreen(i)); s && s->objectName() != "customers")
            s->unsaved = true;
    const QStringList unsaved = main->unsavedTabs();
    ASSERT_EQ(unsaved.size(), 3) << unsaved.join(", ").toStdString();

    QString asked;
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Close the program?");
        for (QLabel* l : d.findChildren<QLabel*>()) asked += l->text() + QLatin1Char('\n');
        press(&d, Qt::Key_Escape);
    });
    {
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        EXPECT_FALSE(event.isAccepted()) << "cancelled: the window stays";
    }
    EXPECT_TRUE(asked.contains("What you typed on these screens has not been saved and will be lost: " + unsaved.join(", ") + "."))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains("New Purchase 2")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("Customers")) << asked.toStdString();

    // Enter keeps the window and the typing: "Close anyway" is never the default.
    answerNext([](QDialog& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.focusWidget(), d.findChild<QPushButton*>("cancel"));
        press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
    });
    {
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        EXPECT_FALSE(event.isAccepted()) << "Enter closed the window over unsaved typing";
    }
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); });
    {
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
        EXPECT_TRUE(event.isAccepted()) << "confirmed: the window closes";
    }
    for (int i = 0; i < main->tabCount(); ++i)
        if (auto* s = dynamic_cast<ShellTestScreen*>(main->tabScreen(i))) s->unsaved = false;
    QCloseEvent event;
    QApplication::sendEvent(&w, &event);
    EXPECT_TRUE(event.isAccepted()) << "nothing unsaved: closed unasked";
}

} // namespace
} // namespace tillora::test
