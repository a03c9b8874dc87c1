// The acceptance scenarios: the built program on a virtual display, worked
// from the keyboard as a pharmacy's staff work it, checked in its database,
// its files, its print queue and on the screen (pictures in
// <build>/acceptance/<scenario>/).

#include "shop.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace accept {
namespace {

// Each scenario on a display of its own; skipped only where Xvfb cannot start.
#define START_DESK(desk, scenario)                                                                                    \
    Desk desk(scenario);                                                                                               \
    {                                                                                                                  \
        std::string why;                                                                                               \
        if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;                                  \
        ASSERT_FALSE(HasFailure());                                                                                    \
    }

TEST(Acceptance, first_start_sets_up_the_pharmacy_and_makes_a_first_sale) {
    START_DESK(desk, "first-start");
    firstStartScenario(desk);
}

TEST(Acceptance, owner_adds_a_cashier_and_a_manager_pin) {
    START_DESK(desk, "staff");
    staffScenario(desk);
}

// Places on the till's 1440 by 900 screen: the left edge of the "+ M-Pesa"
// chip (the first payment chip) and of the bill discount field.
constexpr int kMpesaChipX = 900, kMpesaChipY = 759;
constexpr int kBillDiscountX = 1199, kBillDiscountY = 662;

// Three Paracetamol at 50: a sale of 150 on the cashier's till.
void ringUpThreeParacetamol(Desk& desk) {
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    desk.keys({"ctrl+equal", "ctrl+equal"});
}

TEST(Acceptance, cashier_takes_a_split_payment_typing_the_mpesa_amount_before_cash) {
    START_DESK(desk, "split-sale");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kCashier);
    ringUpThreeParacetamol(desk);
    ASSERT_FALSE(HasFailure());
    // "+ M-Pesa" adds the M-Pesa row and hands its amount the keyboard; the
    // cash row follows what is left.
    tabTo(desk, kMpesaChipX, kMpesaChipY, "the \"+ M-Pesa\" chip");
    ASSERT_FALSE(HasFailure());
    desk.key("space");
    desk.type("100");
    desk.shot("mpesa-typed");
    const std::string sale = completeSale(desk, "split-sale-saved");
    ASSERT_FALSE(HasFailure());

    const Rows s = desk.rows("SELECT totalAmount, paidAmount, dueAmount, change_amount, user_id FROM sales WHERE id=" +
                             sale);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(s[0][0]), 150);
    EXPECT_DOUBLE_EQ(std::stod(s[0][1]), 150);
    EXPECT_DOUBLE_EQ(std::stod(s[0][2]), 0);
    EXPECT_DOUBLE_EQ(std::stod(s[0][3]), 0) << "change is stored as 0";
    EXPECT_EQ(s[0][4], desk.value("SELECT id FROM users WHERE email='cashier@example.com'"));
    const auto pays = paymentsOf(desk, sale);
    EXPECT_EQ(pays.size(), 2u);
    EXPECT_DOUBLE_EQ(pays.count("M-Pesa") ? pays.at("M-Pesa") : 0, 100);
    EXPECT_DOUBLE_EQ(pays.count("Cash") ? pays.at("Cash") : 0, 50);
}

TEST(Acceptance, cashier_over_cap_discount_is_refused_with_a_wrong_pin_and_approved_with_the_managers) {
    START_DESK(desk, "over-cap-discount");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kCashier);
    ringUpThreeParacetamol(desk);
    ASSERT_FALSE(HasFailure());
    // KSh 30 off 150 is 20 %, over the cashier's 5 %.
    tabTo(desk, kBillDiscountX, kBillDiscountY, "the bill discount field");
    ASSERT_FALSE(HasFailure());
    desk.type("30");
    desk.shot("discount-typed");
    const std::string salesBefore = desk.value("SELECT COUNT(*) FROM sales");

    desk.key("F10");
    desk.waitWindow("^Manager approval needed$");
    desk.type("9999");
    desk.key("Return");
    // A wrong PIN is counted, and the question stays.
    desk.waitValue("the wrong PIN counted", "SELECT COUNT(*) FROM app_kv WHERE k LIKE 'desk_pin_fails_%'", "1");
    desk.shot("wrong-pin");
    EXPECT_TRUE(desk.windowShown("^Manager approval needed$"));
    desk.key("Escape");
    desk.waitWindowGone("^Manager approval needed$");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM sales"), salesBefore) << "a refused discount stores no sale";

    // Asked again, the manager types the right PIN: the sale is stored with
    // its discount and the approval is in the activity log.
    desk.key("F10");
    desk.waitWindow("^Manager approval needed$");
    desk.type(kOwnerPin);
    desk.key("Return");
    const std::string sale = saleSaved(desk, "approved-sale-saved");
    ASSERT_FALSE(HasFailure());
    const Rows s = desk.rows("SELECT totalAmount, discountAmount, paidAmount FROM sales WHERE id=" + sale);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(s[0][0]), 120);
    EXPECT_DOUBLE_EQ(std::stod(s[0][1]), 30);
    EXPECT_DOUBLE_EQ(std::stod(s[0][2]), 120);
    const std::string approval = desk.value("SELECT detail FROM audit_log WHERE action='Manager approved' ORDER BY id DESC");
    EXPECT_NE(approval.find("for Wanjiru Cashier, approved by Amina Owner"), std::string::npos) << approval;
}

} // namespace
} // namespace accept
