// The program's manager-approval dialog itself, driven through DeskModal as
// a person uses it: who asks and why, the PIN typed and entered, a wrong PIN
// on the line under the field, Esc, and the wait after too many wrong PINs.
#include "desk/kit/pin_dialog.h"
#include "desk/kit/kit_fixture.h"
#include "desk/session/manager_pin.h"
#include "store/clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Two people take part: the first user signed in, who owns the PIN 4321 and is named as approver,
// and the staff member Wanjiru, who is signed in when a test starts and has to ask.
// DeskPerms::check opens the dialog and returns the outcome.
class PinDialogTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The start time is set by hand, since the wait after wrong PINs is measured on this clock
        // and a test moves it forward itself.
        setNow(QStringLiteral("2026-12-14 10:00:00"));
        biz = signIn();
        // The PIN must be set before the next line: it belongs to the user of the current session,
        // and that line replaces the session with Wanjiru's.
        ManagerPin::setPin(db(), state().session()->userId, "4321");
        signInAndStart(user(biz, "Wanjiru", "staff"));
        // Permissions are loaded after the change of user, so that they are those of the staff
        // member.
        DeskPerms::instance().load();
        DeskDialogs::set(std::make_unique<DeskPinDialogs>());
        // A check from a view that is not shown is refused without a dialog, so the window has to
        // be visible.
        window->show();
    }

    static QLineEdit* pinField(QDialog& d) { return d.findChild<QLineEdit*>(DeskPinDialogs::kPinField); }
    static QLabel* errorLine(QDialog& d) { return d.findChild<QLabel*>(DeskPinDialogs::kErrorLine); }
    // Finds a button by its exact label and gives nullptr if there is none.
    static QPushButton* button(QDialog& d, const QString& text) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Counts approvals in the audit log, so a test can tell one approval from two, and a refusal
    // from both.
    int64_t approvals() const { return db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved'"); }

    int64_t biz = 0;
};

TEST_F(PinDialogTest, asks_who_and_why_and_a_right_pin_entered_approves_once_with_its_audit_row) {
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Manager approval needed");
        ASSERT_TRUE(d.findChild<QLabel*>("managerPinShield"));
        EXPECT_EQ(d.findChild<QLabel*>(DeskPinDialogs::kText)->text(),
                  "Delete or void a sale is not allowed for your account. Receipt S-00004");
        EXPECT_EQ(d.findChild<QLabel*>(DeskPinDialogs::kAskedBy)->text(), "Asked by Wanjiru");
        QLineEdit* pin = pinField(d);
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
        EXPECT_EQ(pin->maxLength(), 6);
        ASSERT_TRUE(button(d, "Cancel"));
        ASSERT_TRUE(button(d, "Approve"));
        EXPECT_TRUE(button(d, "Approve")->isEnabled());
        // Only digits go in.
        QTest::keyClicks(pin, "4a3b2c1");
        // Seven keys were typed, but the letters a, b and c are dropped, which leaves the four
        // digits of the PIN.
        EXPECT_EQ(pin->text(), "4321");
        QTest::keyClick(pin, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(DeskPerms::check(window.get(), "delete_sale", "Receipt S-00004"));
    EXPECT_EQ(approvals(), 1);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Manager approved'"),
              "Delete or void a sale (Receipt S-00004) for Wanjiru, approved by Otieno");
}

TEST_F(PinDialogTest, a_wrong_pin_shows_under_the_field_and_the_dialog_stays_until_esc_cancels) {
    answerNext([&](QDialog& d) {
        EXPECT_TRUE(errorLine(d)->text().isEmpty());
        QTest::keyClicks(pinField(d), "1111");
        button(d, "Approve")->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // The dialog has not been shown by the test yet, so isVisibleTo asks whether the line
        // would be visible once it is.
        EXPECT_TRUE(errorLine(d)->isVisibleTo(&d));
        EXPECT_EQ(errorLine(d)->text(), "That PIN is not right, or no manager PIN is set.");
        // The question and the answer fit: no scroll bar around them.
        d.show();
        // Events are run so that the layout is done before the scroll bar is looked at.
        QApplication::processEvents();
        auto* scroll = d.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    EXPECT_FALSE(DeskPerms::check(window.get(), "delete_sale"));
    // Neither a wrong PIN nor a cancelled dialog writes an approval row.
    EXPECT_EQ(approvals(), 0);
}

// Enter is one try, never two: the field's Enter and the dialog's default
// action are the same press.
TEST_F(PinDialogTest, each_enter_with_a_wrong_pin_is_one_try) {
    answerNext([&](QDialog& d) {
        // Starts at 1, so it makes one wrong try fewer than are free. If an Enter counted twice,
        // the free tries would run out here and a wait would begin.
        for (int i = 1; i < ManagerPin::kFreeTries; ++i) {
            pinField(d)->setFocus();
            pinField(d)->setText("1111");
            QTest::keyClick(pinField(d), Qt::Key_Return);
            EXPECT_EQ(errorLine(d)->text(), "That PIN is not right, or no manager PIN is set.") << "try " << i;
        }
        EXPECT_EQ(ManagerPin::secondsToWait(), 0) << "no wait before the free tries are used";
        EXPECT_TRUE(button(d, "Approve")->isEnabled());
        pinField(d)->setText("4321");
        // The keypad's Enter has a key code different from Return, and it has to approve as well.
        QTest::keyClick(pinField(d), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(DeskPerms::check(window.get(), "delete_sale"));
    EXPECT_EQ(approvals(), 1);
}

TEST_F(PinDialogTest, after_too_many_wrong_pins_approve_waits_and_counts_the_seconds_down) {
    // The wrong tries are made without a dialog; attempt returns an error text for each. The count
    // is kept outside the dialog, so one opened later starts with the wait already running.
    for (int i = 0; i < ManagerPin::kFreeTries; ++i)
        EXPECT_FALSE(ManagerPin::attempt("Delete or void a sale", {}, "9999").isEmpty());
    ASSERT_EQ(ManagerPin::secondsToWait(), ManagerPin::kFirstWaitSeconds);
    answerNext([&](QDialog& d) {
        QPushButton* approve = button(d, "Approve");
        EXPECT_FALSE(approve->isEnabled());
        EXPECT_EQ(errorLine(d)->text(), DeskPinDialogs::waitText(5));
        EXPECT_EQ(errorLine(d)->text(), "Too many wrong PINs. Try again in 5 seconds.");
        // Enter does not try while the wait lasts.
        QTest::keyClicks(pinField(d), "4321");
        // The PIN is the right one, so it is the wait alone that holds the approval back.
        QTest::keyClick(pinField(d), Qt::Key_Return);
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Time passes: the line counts down, then Approve comes back.
        Clock::set(Clock::now().addSecs(2));
        // 5 seconds less the 2 that passed leaves 3. The clock jumps, but the dialog has to notice
        // by itself, so events are run for up to 5 real seconds until the line changes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return errorLine(d)->text() == DeskPinDialogs::waitText(3); }, 5000));
        // 2 + 3 seconds make up the whole wait of 5, so Approve comes back.
        Clock::set(Clock::now().addSecs(3));
        EXPECT_TRUE(QTest::qWaitFor([&] { return approve->isEnabled(); }, 5000));
        // Nothing is typed again: the PIN entered during the wait is still in the field.
        QTest::keyClick(pinField(d), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(DeskPerms::check(window.get(), "delete_sale"));
    EXPECT_EQ(approvals(), 1);
}

TEST_F(PinDialogTest, a_view_that_is_not_shown_asks_nothing) {
    DeskPinDialogs dialogs;
    // Its parent window is shown, so the refusal comes from the widget's own hidden state.
    QWidget hidden(window.get());
    hidden.hide();
    // No view at all counts as not shown.
    EXPECT_FALSE(dialogs.shown(nullptr));
    EXPECT_FALSE(dialogs.shown(&hidden));
    EXPECT_TRUE(dialogs.shown(window.get()));
    // No dialog is shown for it: the check is refused at once.
    EXPECT_FALSE(DeskPerms::check(&hidden, "delete_sale"));
}

} // namespace
} // namespace tillora::test
