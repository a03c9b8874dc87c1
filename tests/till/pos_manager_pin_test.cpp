// F10 on a bill discount above a cashier's limit, through the program's own
// manager-approval dialog (driven as a person would): a right PIN sells with
// the approval on record; a wrong one says so in the dialog and sells nothing.
#include "desk/kit/pin_dialog.h"
#include "desk/kit/segmented.h"
#include "desk/session/manager_pin.h"
#include "support/waits.h"
#include "till_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PosManagerPinTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        ManagerPin::setPin(db(), state().session()->userId, "4321");
        product("Panadol Extra", "6161000001", 100);
        const Json cashier = {{"desk", {{"role", "Cashier"}, {"actions", {"discount"}}, {"max_discount", 5}}}};
        signInAndStart(user(biz, "Wanjiru", "staff", cashier));
        DeskPerms::instance().load();
        DeskDialogs::set(std::make_unique<DeskPinDialogs>());
        shown();
        scan("6161000001");
        QLineEdit* discount = find<QLineEdit>("posBillDiscount");
        discount->setFocus();
        QTest::keyClicks(discount, "22");
    }
    void pressF10() {
        find<QLineEdit>("posSearch")->setFocus();
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F10);
    }
    int64_t sales() const { return db().count("SELECT COUNT(*) FROM sales"); }
    void nextCustomer(QString* title) {
        answerNext([title](QDialog& d) {
            *title = d.windowTitle();
            d.findChild<QPushButton*>("savedNext")->click();
        });
    }
};

TEST_F(PosManagerPinTest, a_right_pin_lets_the_over_limit_discount_sell_once) {
    QString asked;
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Manager approval needed");
        asked = d.findChild<QLabel*>(DeskPinDialogs::kText)->text();
        QLineEdit* pin = d.findChild<QLineEdit*>(DeskPinDialogs::kPinField);
        QTest::keyClicks(pin, "4321");
        QTest::keyClick(pin, Qt::Key_Return);
    });
    QString saved;
    nextCustomer(&saved);
    pressF10();
    EXPECT_EQ(asked, "A discount of 22.0% is not allowed for your account. Your limit is 5%.");
    EXPECT_EQ(saved, "Sale S-00001 saved");
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Manager approved'"),
              "A discount of 22.0% (Your limit is 5%.) for Wanjiru, approved by Otieno");
}

TEST_F(PosManagerPinTest, a_wrong_pin_is_named_in_the_dialog_and_nothing_is_sold) {
    QString error;
    answerNext([&](QDialog& d) {
        QLineEdit* pin = d.findChild<QLineEdit*>(DeskPinDialogs::kPinField);
        QTest::keyClicks(pin, "1111");
        QTest::keyClick(pin, Qt::Key_Return);
        error = d.findChild<QLabel*>(DeskPinDialogs::kErrorLine)->text();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    pressF10();
    EXPECT_EQ(error, "That PIN is not right, or no manager PIN is set.");
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved'"), 0);
    EXPECT_EQ(screen->model().lines.size(), 1u) << "the sale stays on the till to change or approve";
}

// An approval writes its activity row and nothing the till shows: the till
// reads nothing again for it, and the cart and what was typed stay; the
// approved sale then reads again only what it changed.
TEST_F(PosManagerPinTest, an_approval_reads_nothing_of_the_till_again_and_keeps_the_cart) {
    const int whole = screen->wholeLoads();
    const int bestReads = screen->bestSellerReads();
    const QString typed = find<QLineEdit>("posBillDiscount")->text();
    const auto approveWith = [&](const char* typed) {
        answerNext([typed](QDialog& d) {
            QLineEdit* pin = d.findChild<QLineEdit*>(DeskPinDialogs::kPinField);
            QTest::keyClicks(pin, typed);
            QTest::keyClick(pin, Qt::Key_Return);
        });
    };
    // Wholesale prices for the cart, which this cashier may not choose alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->finder().pausePending(); }, kHungMs));
    approveWith("4321");
    find<DeskSegmented>("posLevel")->segment(1)->click();
    QApplication::processEvents();
    EXPECT_EQ(screen->model().level, "Wholesaler");
    EXPECT_FALSE(screen->reading());
    EXPECT_EQ(screen->wholeLoads(), whole);
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(find<QLineEdit>("posBillDiscount")->text(), typed) << "what was typed stays";
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved'"), 1);

    approveWith("4321");
    QString saved;
    nextCustomer(&saved);
    pressF10();
    EXPECT_EQ(saved, "Sale S-00001 saved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->refreshing() && !screen->reading(); }, kHungMs));
    EXPECT_EQ(screen->wholeLoads(), whole) << "only what the sale changed was read";
    EXPECT_EQ(screen->bestSellerReads(), bestReads);
}

} // namespace
} // namespace tillora::test
