// The shift screen as the cashier uses it: open with a float, the figures of
// the open shift, the badge of the count, closing with sales rung up while the
// screen stood open, two tabs closing one shift, the history.
#include "desk/kit/fields.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "office/shift_screen.h"
#include "store/clock.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives a real ShiftScreen in the kit's window: finds its widgets by object name, types and
// clicks, waits for the screen to settle, then checks both what is shown and what the database
// holds. Sales and some shifts are written around the screen, to see how it copes with rows it has
// not read yet.
class ShiftScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        medicine = addProduct("Panadol", {{"B1", 1000, "2027-12-31", 5, 10}});
    }
    // Builds a new screen at every call, so a test can hold two at once or delete one and start
    // from a fresh reading. It returns once the first reading has settled, so callers can look at
    // the fields straight away.
    ShiftScreen* shown() {
        auto* screen = new ShiftScreen(window.get());
        screen->resize(900, 700);
        // A child widget counts as visible only while its window is shown, and shownBadge depends
        // on that.
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Gives null when the screen has no such field at the moment, for instance the count before a
    // shift is open, so callers must have the screen in the right state.
    static DeskField* fieldOf(ShiftScreen* s, const char* name) { return s->findChild<DeskField*>(name); }
    // Looks for the theme's red in the style sheet text, so it tells which colour was asked for
    // and not what was painted.
    static bool red(const QLabel* l) { return l->styleSheet().contains(css(hue::red)); }
    // More than one label may bear this name, so the first visible one is taken; null means no
    // badge is on show. Events run first so that a change just typed has reached the labels.
    static QLabel* shownBadge(ShiftScreen* s) {
        QApplication::processEvents();
        for (QLabel* b : s->findChildren<QLabel*>("shiftBadge"))
            if (b->isVisible()) return b;
        return nullptr;
    }
    // Reads the properties set on the line's widget and not its painted text. A missing line gives
    // "(none)", which fails a comparison with a clear message instead of a crash.
    static QString line(ShiftScreen* s, const char* label) {
        for (QWidget* w : s->findChildren<QWidget*>("shiftLine"))
            if (w->property("label").toString() == QString::fromUtf8(label)) return w->property("amount").toString();
        return "(none)";
    }
    // A write's data tick reads the screen again on a worker: the clicks wait for it.
    void clickOpen(ShiftScreen* s) {
        // The button exists only while no shift is open; findChild gives null otherwise, so a test
        // must not call this twice in a row.
        s->findChild<QPushButton*>("shiftOpen")->click();
        settleScreen(s);
    }
    void clickClose(ShiftScreen* s) {
        s->findChild<QPushButton*>("shiftClose")->click();
        settleScreen(s);
    }

    int64_t cash = 0, mpesa = 0, medicine = 0;
};

TEST_F(ShiftScreenTest, a_float_that_is_no_amount_is_refused_then_an_open_shift_shows_its_float) {
    ShiftScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(fieldOf(screen, "shiftFloat")->text(), "0");
    fieldOf(screen, "shiftFloat")->setText("abc"); // as a paste would, past the typing filter
    clickOpen(screen);
    // An ASSERT, since the next line dereferences the toast.
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts"), 0);

    fieldOf(screen, "shiftFloat")->setText("2,500");
    clickOpen(screen);
    EXPECT_EQ(db().number("SELECT opening_float FROM shifts"), 2500);
    // Which button exists tells the state of the screen: the open button goes once a shift is open
    // and comes back after the close.
    EXPECT_FALSE(screen->findChild<QPushButton*>("shiftOpen"));
    EXPECT_EQ(line(screen, "Opening float"), "KSh 2,500.00");
    for (const char* l : {"Total sales", "Cash sales", "M-Pesa sales", "Other payments", "Debts and income in cash",
                          "Expenses paid in cash"})
        EXPECT_EQ(line(screen, l), "KSh 0.00") << l;
    // With no money moved yet, expected cash is the float alone: 2,500 + 0 - 0.
    EXPECT_EQ(line(screen, "Expected in drawer"), "KSh 2,500.00");
}

// The opening cash given at set-up is the first shift's float; opening that
// first shift says the pharmacy now works in shifts. A later shift starts at
// 0 as usual and its opening says nothing of it.
TEST_F(ShiftScreenTest, the_first_shift_starts_with_the_set_ups_opening_cash_and_says_shifts_are_now_on) {
    const QString nowOn =
        "Shift opened. This pharmacy now works in shifts: from now on every sale needs an open shift.";
    // Must be written before the screen is built, because the float is filled in when the screen
    // reads the shop's figures.
    db().run("UPDATE businesses SET shopOpeningBalance = 5000");
    ShiftScreen* screen = shown();
    EXPECT_EQ(fieldOf(screen, "shiftFloat")->text(), "5,000");
    clickOpen(screen);
    EXPECT_EQ(db().number("SELECT opening_float FROM shifts"), 5000);
    ASSERT_TRUE(toast());
    EXPECT_FALSE(toast()->isError());
    EXPECT_EQ(toast()->message(), nowOn);
    fieldOf(screen, "shiftCounted")->setText("5000");
    clickClose(screen);
    // The next screen is built anew, so its float comes from the database and not from what this
    // one still held.
    delete screen;

    ShiftScreen* next = shown();
    // The set-up balance is still 5000 in the database; it is the shift already stored that makes
    // the field start at 0.
    EXPECT_EQ(fieldOf(next, "shiftFloat")->text(), "0");
    fieldOf(next, "shiftFloat")->setText("1,000");
    // A toast left from before could still carry the first shift's words and spoil the check
    // below.
    if (toast()) toast()->dismiss();
    QApplication::processEvents();
    clickOpen(next);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts"), 2);
    // Passes with no toast as well as with a different one; what is ruled out is the first shift's
    // message.
    EXPECT_TRUE(!toast() || toast()->message() != nowOn);
    delete next;
}

TEST_F(ShiftScreenTest, a_sale_made_while_the_screen_stood_open_is_in_the_stored_expected_cash) {
    ShiftScreen* screen = shown();
    fieldOf(screen, "shiftFloat")->setText("1000");
    clickOpen(screen);
    EXPECT_EQ(line(screen, "Expected in drawer"), "KSh 1,000.00");
    Clock::set(QDateTime::fromString("2026-03-10T10:00:00", Qt::ISODate));
    // 30 at 10 make the 300 in cash. The drawer should then hold 1,000 + 300 = 1,300, the count
    // typed below, so a close that used the figure on the screen would store 1,000 expected and a
    // variance of 300.
    addSale({{medicine, "B1", 30, 10}}, cash, 300); // the till, while this screen stands as it was read
    fieldOf(screen, "shiftCounted")->setText("1300");
    clickClose(screen);
    EXPECT_EQ(db().number("SELECT expected_cash FROM shifts"), 1300);
    EXPECT_EQ(db().number("SELECT cash_sales FROM shifts"), 300);
    EXPECT_EQ(db().number("SELECT variance FROM shifts"), 0);
    // The count is emptied so that it cannot be carried into the next shift's close.
    EXPECT_TRUE(fieldOf(screen, "shiftCounted")->text().isEmpty());
    EXPECT_TRUE(screen->findChild<QPushButton*>("shiftOpen"));
}

TEST_F(ShiftScreenTest, two_tabs_closing_one_shift_store_the_first_close_only) {
    openShift(*DeskState::instance().session(), "500");
    ShiftScreen* first = shown();
    ShiftScreen* second = shown();
    // Hidden so that the other tab's close does not refresh it: it must still believe the shift is
    // open when its own turn comes.
    first->hide(); // a tab behind the other, as it was read
    fieldOf(second, "shiftCounted")->setText("500");
    clickClose(second);
    fieldOf(first, "shiftCounted")->setText("450");
    // Calls the close directly through guard, since the tab is hidden. The refusal raised in end
    // comes back as false and an error toast, not as an exception in the test.
    EXPECT_FALSE(first->guard([&] { first->end(); }));
    settleScreen(first);
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    // The second count of 450 must not replace the 500 already stored.
    EXPECT_EQ(db().number("SELECT counted_cash FROM shifts"), 500);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Closed shift'"), 1);
    EXPECT_TRUE(first->findChild<QPushButton*>("shiftOpen")) << "it shows what is stored now";
}

TEST_F(ShiftScreenTest, the_badge_reads_over_or_short_and_any_shortfall_is_red_as_on_day_end) {
    ShiftScreen* screen = shown();
    fieldOf(screen, "shiftFloat")->setText("1000");
    clickOpen(screen);
    EXPECT_FALSE(shownBadge(screen)) << "no count, no badge";
    struct Case {
        const char* counted;
        const char* text;
        bool red;
    };
    // The amount is shown without a sign and the word gives the direction; an exact count reads as
    // Over 0.00 and is not red. 999.01 against 1,000 is short 0.99 and already red, though
    // varianceIsLarge calls that small: the badge is stricter than the shilling line.
    for (const Case& c : {Case{"1000", "Over KSh 0.00", false}, Case{"999.01", "Short KSh 0.99", true},
                          Case{"1000.5", "Over KSh 0.50", true},
                          Case{"999", "Short KSh 1.00", true}, Case{"1250.5", "Over KSh 250.50", true}}) {
        SCOPED_TRACE(c.counted);
        // Setting the text is enough to change the badge; nothing is stored until the close.
        fieldOf(screen, "shiftCounted")->setText(QString::fromUtf8(c.counted));
        QLabel* b = shownBadge(screen);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(red(b), c.red);
    }
    // Closing without a count writes nothing.
    fieldOf(screen, "shiftCounted")->setText("");
    clickClose(screen);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Enter the cash you counted in the drawer.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL"), 0);

    fieldOf(screen, "shiftCounted")->setText("1000");
    clickClose(screen);
    QApplication::processEvents();
    const auto cards = screen->findChildren<QLabel*>("shiftHistoryBadge");
    ASSERT_EQ(cards.size(), 1);
    // A closed shift with no difference reads OK in the history, unlike the live badge, which says
    // Over KSh 0.00 for the same count.
    EXPECT_EQ(cards.front()->text(), "OK");
    EXPECT_FALSE(red(cards.front()));
}

// The shift by keyboard alone: Enter in the float opens the shift and the
// keyboard goes to the count; Enter in the count (or the notes) closes it as
// the button does, refusing an empty count, and the keyboard goes back to
// the float for the next shift.
TEST_F(ShiftScreenTest, enter_opens_the_shift_from_the_float_and_closes_it_from_the_count) {
    ShiftScreen* screen = shown();
    // Without an active window there is no focus widget, and the keys below would have nowhere to
    // go.
    QApplication::setActiveWindow(window.get());
    // Keys go to whatever holds the focus, not to a named field, so a wrong focus move shows up as
    // a failure further on.
    const auto typeInto = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); };
    const auto enter = [screen] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settleScreen(screen);
    };
    fieldOf(screen, "shiftFloat")->lineEdit()->setFocus(Qt::OtherFocusReason);
    // The field starts with 0 in it; selecting it makes the typing replace that text instead of
    // adding to it.
    fieldOf(screen, "shiftFloat")->lineEdit()->selectAll();
    typeInto("1000");
    enter();
    ASSERT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 1);
    EXPECT_EQ(QApplication::focusWidget(), fieldOf(screen, "shiftCounted")->lineEdit());

    // The focus is in the still empty count, so this Enter tries to close without one and must
    // leave the shift open.
    enter();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Enter the cash you counted in the drawer.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 1);

    typeInto("990");
    // Moves on to the notes, so the next Enter shows that the shift can be closed from there as
    // well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fieldOf(screen, "shiftNotes")->lineEdit());
    typeInto("Counted twice");
    enter();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 0);
    EXPECT_EQ(db().number("SELECT counted_cash FROM shifts"), 990);
    EXPECT_EQ(db().text("SELECT notes FROM shifts"), "Counted twice");
    EXPECT_EQ(QApplication::focusWidget(), fieldOf(screen, "shiftFloat")->lineEdit());
}

TEST_F(ShiftScreenTest, the_history_lists_the_newest_thirty_with_their_signed_variance) {
    // Opening dates run from the 1st to the 9th and start over, so they do not rise with i. The
    // last row, i = 30, opens on the 4th while i = 26 opens on the 9th, yet the last row must come
    // first: newest means last stored. With 31 rows the oldest one drops out.
    for (int i = 0; i < 31; ++i)
        db().run("INSERT INTO shifts (business_id, opened_by, opened_at, closed_by, closed_at, variance) "
                 "VALUES (?, 'Amina', ?, 'Amina', ?, ?)",
                 {DeskState::instance().session()->businessId,
                  "2026-03-0" + std::to_string(1 + i % 9) + " 08:00:00", "2026-03-09 18:00:00",
                  i == 30 ? -250.0 : (i == 29 ? 0.5 : 12.0)});
    ShiftScreen* screen = shown();
    const auto badges = screen->findChildren<QLabel*>("shiftHistoryBadge");
    ASSERT_EQ(badges.size(), 30);
    EXPECT_EQ(badges[0]->text(), "KSh -250.00");
    EXPECT_TRUE(red(badges[0]));
    EXPECT_EQ(badges[1]->text(), "KSh +0.50");
    EXPECT_TRUE(red(badges[1])) << "any difference of a cent or more is red, as on Day End";
    EXPECT_EQ(badges[2]->text(), "KSh +12.00");
}

// Pictures of the open shift and of the opening card in both palettes, at
// the body sizes of windows of 1180x720 and 1440x900, with long names.
TEST_F(ShiftScreenTest, screenshots_in_both_palettes_with_long_names) {
    db().run("UPDATE users SET name = 'Wanjiku Nyambura Kamau-Ochieng the evening cashier'");
    // Signs in again after the rename, so that the session starts from the long name.
    signInAndStart(asInt(db().scalar("SELECT id FROM users LIMIT 1")));
    for (int i = 0; i < 3; ++i)
        db().run("INSERT INTO shifts (business_id, opened_by, opened_at, closed_by, closed_at, sales_total, variance) "
                 "VALUES (?, 'A', '2026-03-09 08:00:00', 'Wanjiku Nyambura Kamau-Ochieng the evening cashier', "
                 "'2026-03-09 18:00:00', 123456.5, ?)",
                 {DeskState::instance().session()->businessId, i == 0 ? -1250.0 : 0.0});
    // Taken from the test program's own folder, so the pictures land in the same place whatever
    // directory the tests are run from.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    // The closed pictures must come first: the shift opened in the second round stays open for the
    // rest of the test.
    for (const bool open : {false, true}) {
        if (open) {
            openShift(*DeskState::instance().session(), "15,000");
            addSale({{medicine, "B1", 100, 10}}, mpesa, 1000);
        }
        for (const bool dark : {false, true}) {
            // The palette is set before the screen is built, so the screen takes its colours from
            // the right one from the start.
            DeskState::instance().setDark(dark);
            applyDeskTheme(*qApp);
            for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
                ShiftScreen* screen = shown();
                // Leaves the part of the window the body gets: 1180x720 becomes 924x598 and
                // 1440x900 becomes 1184x778.
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                // The 1,000 sale went to M-Pesa and not into the drawer, so 15,990 stands against
                // the 15,000 float and the picture shows a badge of 990 over.
                if (open) fieldOf(screen, "shiftCounted")->setText("15990");
                QApplication::processEvents();
                const QString name = QStringLiteral("shift-%1-%2-%3x%4")
                                         .arg(open ? "open" : "closed", dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                // Checks that the picture could be saved, not how it looks. Two states, two
                // palettes and two sizes make eight files, such as shift-open-dark-1180x720.png.
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
                delete screen;
            }
        }
    }
    // The palette belongs to the whole program, so it is put back to light for the tests that run
    // after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
