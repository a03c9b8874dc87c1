// The till's shortcuts and touch keypad, driven by key events and taps: the
// quantity steps, removing, Esc, reprinting and where the keypad types.
#include "till/till_fixture.h"
#include "support/waits.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Sends key events and keypad taps to a till with three products and checks the cart, the selected
// line, the payment row and the toasts. Shortcuts act on the line selected in the finder, which
// follows the focus into a quantity field and stays when the focus returns to the search. Keypad
// taps instead go to a remembered target: the cart field last focused, or the cash row when there
// is none. Because focus changes steer both, several tests let the events run before pressing on.
class TillKeysTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        product("Amoxil 500mg capsules", "6161000001", 100);
        product("Brufen 400mg", "6161000004", 250);
        product("Cetrizine 10mg", "6161000007", 40);
    }
    QWidget* box() const { return find<QLineEdit>("posSearch"); }
    // Ctrl is the default modifier, so a plain key such as F8 or Esc has to pass NoModifier.
    // Without a target the key goes to the search field.
    void key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier, QWidget* to = nullptr) {
        QTest::keyClick(to ? to : box(), static_cast<Qt::Key>(k), m);
    }
    // The keypad buttons share one object name, so they are told apart by their label. An unknown
    // label gives null, which tap reports as a failure.
    QPushButton* pad(const QString& label) const {
        for (QPushButton* b : screen->findChildren<QPushButton*>("posKey"))
            if (b->text() == label) return b;
        return nullptr;
    }
    // Takes labels separated by spaces, so "C 1 0" is three taps. A missing button ends only this
    // helper, not the calling test, and the labels after it are not tapped.
    void tap(const QString& labels) {
        for (const QString& l : labels.split(QLatin1Char(' '))) {
            QPushButton* b = pad(l);
            ASSERT_TRUE(b) << l.toStdString();
            b->click();
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const TillLine& l : screen->model().lines) out.push_back(l.name.toStdString());
        return out;
    }
};

TEST_F(TillKeysTest, ctrl_steps_the_selected_quantity_with_plus_equals_or_the_number_pad_and_minus_removes_at_one) {
    shown();
    scan("6161000001");
    scan("6161000004");
    scan("6161000007");
    // Clears the selection by hand, to show that neither stepping nor removing picks a line on its
    // own.
    screen->finder().selected = -1;
    key(Qt::Key_Equal);
    key(Qt::Key_Delete);
    EXPECT_EQ(screen->model().lines.size(), 3u) << "no line selected: nothing";
    EXPECT_EQ(screen->model().lines[2].qtyText, "1");
    fields("posQty")[1]->setFocus();
    // The focus has to be processed before the selection is checked: entering the quantity field
    // is what selects its line.
    QApplication::processEvents();
    ASSERT_EQ(screen->finder().selected, 1);
    // Equals is accepted beside plus because on many keyboards plus is the shifted key of the same
    // button.
    key(Qt::Key_Equal, Qt::ControlModifier, fields("posQty")[1]);
    EXPECT_EQ(screen->model().lines[1].qtyText, "2");
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, fields("posQty")[1]);
    EXPECT_EQ(screen->model().lines[1].qtyText, "3");
    key(Qt::Key_Plus, Qt::ControlModifier, fields("posQty")[1]);
    EXPECT_EQ(screen->model().lines[1].qtyText, "4");
    // 100 + 4 x 250 + 40 = 1,140.
    EXPECT_EQ(find<QLabel>("posTotal")->text(), "KSh 1,140.00");
    // These go to the search field, not the quantity field, yet still step the selected line:
    // three steps take it from 4 to 1.
    for (int i = 0; i < 3; ++i) key(Qt::Key_Minus, Qt::ControlModifier, box());
    EXPECT_EQ(screen->model().lines[1].qtyText, "1");
    key(Qt::Key_Minus);
    EXPECT_EQ(names(), (std::vector<std::string>{"Amoxil 500mg capsules", "Cetrizine 10mg"}));
    EXPECT_EQ(screen->finder().selected, 1) << "the line that took its place";
    // Cetrizine's quantity is 1, so one more minus removes it. It was the last line, so the
    // selection has to move back to stay inside the cart.
    key(Qt::Key_Minus);
    EXPECT_EQ(names(), (std::vector<std::string>{"Amoxil 500mg capsules"}));
    EXPECT_EQ(screen->finder().selected, 0) << "the new last line";
    fields("posQty")[0]->setFocus();
    key(Qt::Key_Delete, Qt::ControlModifier, fields("posQty")[0]);
    EXPECT_TRUE(screen->model().lines.empty()) << "Ctrl+Delete wins over the field's delete-word";
}

TEST_F(TillKeysTest, esc_empties_the_search_and_focuses_it_and_keys_act_only_while_the_till_has_the_focus) {
    shown();
    QTest::keyClicks(box(), "Amox");
    // Waits for the search's typing pause to end, so that Esc meets a finished search and not one
    // about to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->finder().pausePending(); }, kHungMs));
    fields("posPayAmount").front()->setFocus();
    key(Qt::Key_Escape, Qt::NoModifier, fields("posPayAmount").front());
    EXPECT_EQ(find<QLineEdit>("posSearch")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), box());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->finder().results.size() == 3u; }, kHungMs)) << "the in-stock list again";

    scan("6161000001");
    // The field belongs to the window but lies outside the till screen, which makes it a place
    // where the till's shortcuts must stay silent.
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->show();
    elsewhere->setFocus();
    key(Qt::Key_F8, Qt::NoModifier, elsewhere);
    EXPECT_EQ(screen->model().lines.size(), 1u) << "F8 outside the till holds nothing";
    box()->setFocus();
    // The same key from the search field does hold the cart, so the focus alone made the
    // difference.
    key(Qt::Key_F8, Qt::NoModifier, box());
    EXPECT_TRUE(screen->model().lines.empty());
}

TEST_F(TillKeysTest, ctrl_p_says_when_there_is_no_sale_and_a_failing_reprint_is_a_toast_not_a_crash) {
    shown();
    key(Qt::Key_P);
    EXPECT_EQ(toastText(), "No sale yet on this till.");
    scan("6161000001");
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("savedNext")->click(); });
    key(Qt::Key_F10, Qt::NoModifier);
    ASSERT_TRUE(screen->lastSaleId());
    // The sale gone from under the till: the reprint fails and says so.
    db().run("DELETE FROM sales WHERE id = ?", {*screen->lastSaleId()});
    key(Qt::Key_P);
    EXPECT_TRUE(toastRed());
    // The till still remembers the sale's id, so the failure must not be reported as if there had
    // been no sale.
    EXPECT_NE(toastText(), "No sale yet on this till.");
    shown();
    key(Qt::Key_P);
    EXPECT_EQ(toastText(), "No sale yet on this till.") << "a reopened till remembers no sale";
}

TEST_F(TillKeysTest, the_keypad_types_into_the_cash_row_or_the_tapped_cart_field) {
    // Set before the till opens, so that it comes up with the keypad in place of the shortcut
    // hint.
    DeviceSettings::instance().touch = true;
    shown();
    EXPECT_TRUE(find("posKeypad")->isVisible());
    EXPECT_FALSE(find("posHint")->isVisible());
    scan("6161000001");
    scan("6161000004");
    EXPECT_EQ(screen->model().pays[0].amountText, "350");
    // C empties the row first; otherwise the digits would be added to the 350 filled in from the
    // total.
    tap("C 1 0 0 0");
    EXPECT_EQ(screen->model().pays[0].amountText, "1000");
    EXPECT_TRUE(screen->model().pays[0].edited) << "the cash row stops following the total";
    EXPECT_EQ(find<QLabel>("posChange")->text(), "KSh 650.00");
    scan("6161000007");
    // The cart now costs 390, but an amount entered by hand is left alone.
    EXPECT_EQ(screen->model().pays[0].amountText, "1000");

    // A tap on a quantity: the next key replaces it, further keys append.
    fields("posQty")[1]->setFocus();
    QApplication::processEvents();
    tap("5");
    EXPECT_EQ(screen->model().lines[1].qtyText, "5");
    tap("0");
    EXPECT_EQ(screen->model().lines[1].qtyText, "50");
    tap("⌫");
    EXPECT_EQ(screen->model().lines[1].qtyText, "5");
    // A payment field does not move the target; Exact fills the cash row.
    fields("posPayAmount").front()->setFocus();
    QApplication::processEvents();
    tap("2");
    EXPECT_EQ(screen->model().lines[1].qtyText, "52");
    // Puts the quantity back to 1, so that Exact has 100 + 250 + 40 = 390 to fill in.
    screen->model().lines[1].qtyText = "1";
    tap("Exact");
    EXPECT_EQ(screen->model().pays[0].amountText, "390");
    // The discount field: typed by hand, and points are not limited.
    fields("posDisc")[0]->setFocus();
    QApplication::processEvents();
    tap("1 . .");
    EXPECT_EQ(screen->model().lines[0].discText, "1..");
    EXPECT_TRUE(screen->model().lines[0].discEdited);
    EXPECT_EQ(screen->model().lines[0].disc(), 0) << "not a number counts as 0";
    // The target's line leaves the cart: the keypad goes back to the cash row.
    screen->removeLine(0);
    EXPECT_FALSE(screen->keypadTarget());
    tap("C 7");
    EXPECT_EQ(screen->model().pays[0].amountText, "7");

    // The 7 just typed does not cover the 250 + 40 = 290 left in the cart, so the cash row is
    // filled before Pay.
    tap("Exact");
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("savedNext")->click(); });
    tap("Pay");
    EXPECT_TRUE(screen->model().lines.empty()) << "Pay completes the sale";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
}

} // namespace
} // namespace tillora::test
