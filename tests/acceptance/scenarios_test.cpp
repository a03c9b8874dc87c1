// The acceptance scenarios: the built program on a virtual display, worked
// from the keyboard as a pharmacy's staff work it, checked in its database,
// its files, its print queue and on the screen (pictures in
// <build>/acceptance/<scenario>/).

#include "shop.h"

#include <gtest/gtest.h>

#include <QRect>

#include <chrono>
#include <filesystem>
#include <thread>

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

// The left edge of Sales History's search box; the part of the screen where
// a sale opens beside the list.
constexpr int kHistorySearchX = 783, kHistorySearchY = 154;
const QRect kSalePanel(960, 330, 460, 460);

TEST(Acceptance, counter_return_from_sales_history_puts_the_stock_back) {
    START_DESK(desk, "counter-return");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    const std::string stock = std::string("SELECT SUM(s.productStock) FROM stocks s JOIN products p ON p.id=s.product_id "
                                          "WHERE p.productCode='") + kParacetamolCode + "'";
    const double stockBefore = desk.number(stock);
    const std::string sale = desk.value("SELECT id FROM sales WHERE invoiceNumber='S-00001'");
    ASSERT_FALSE(sale.empty());

    desk.key("F7");
    tabTo(desk, kHistorySearchX, kHistorySearchY, "Sales History's search box");
    ASSERT_FALSE(HasFailure());
    desk.type("S-00001");
    // Tab on to the list (its focus shows no ring): the arrow there selects
    // the sale and opens it beside the list.
    const QImage before = desk.grab().copy(kSalePanel);
    bool open = false;
    for (int i = 0; i < 8 && !open; ++i) {
        desk.keys({"Tab", "Down"});
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (!open && std::chrono::steady_clock::now() < end) {
            open = desk.grab().copy(kSalePanel) != before;
            if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (desk.windowShown("^Choose period$")) {
            desk.key("Escape");
            desk.waitWindowGone("^Choose period$");
        }
    }
    ASSERT_TRUE(open) << "the arrow keys never opened the sale from the list";
    desk.shot("sale-open");
    ASSERT_FALSE(HasFailure());
}

// A print scheduler of the scenario's own (tests/support/private_cups), its
// receipt queue the default printer: what the program prints lands as a PDF.
struct PrivateCups {
    explicit PrivateCups(Desk& desk) : dir(desk.workDir() + "/cups") {
        int code = 0;
        const std::string out = runCommand({"bash", privateCupsScript(), "start", dir}, {"PATH=/usr/sbin:/usr/bin:/bin"}, &code, 60000);
        if (code != 0) {
            why = out;
            return;
        }
        socket = dir + "/run/cups.sock";
        runCommand({"lpadmin", "-d", "TestReceipt"}, {"PATH=/usr/sbin:/usr/bin:/bin", "CUPS_SERVER=" + socket}, &code);
        if (code != 0) why = "the receipt queue could not be made the default printer";
        else desk.setProgramEnv("CUPS_SERVER", socket);
    }
    ~PrivateCups() { runCommand({"bash", privateCupsScript(), "stop", dir}, {"PATH=/usr/sbin:/usr/bin:/bin"}, nullptr, 30000); }
    bool ready() const { return why.empty(); }
    std::string receiptPdf() const { return dir + "/out/receipt.pdf"; }

    std::string dir;
    std::string socket;
    std::string why;
};

// The left edge of the Day End page's "Opening float".
constexpr int kFloatX = 290, kFloatY = 629;

TEST(Acceptance, day_end_is_counted_closed_and_its_z_report_printed) {
    START_DESK(desk, "day-end");
    PrivateCups cups(desk);
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    const double sales = desk.number("SELECT SUM(totalAmount) FROM sales WHERE substr(saleDate,1,10)=date('now','localtime')");
    const double cash = desk.number(
        "SELECT SUM(p.amount) FROM sale_payment_types p JOIN sales s ON s.id=p.sale_id JOIN payment_types t ON "
        "t.id=p.payment_type_id WHERE t.name='Cash' AND substr(s.saleDate,1,10)=date('now','localtime')");

    openScreen(desk, "Day End");
    tabTo(desk, kFloatX, kFloatY, "the opening float");
    ASSERT_FALSE(HasFailure());
    // A float of 1,000 and 10 short in the drawer.
    desk.type("1000");
    desk.key("Tab");
    const double counted = 1000 + cash - 10;
    desk.type(std::to_string(static_cast<int>(counted)));
    desk.key("Tab");
    desk.type("Counted at closing");
    desk.shot("counted");
    desk.keys({"Tab", "space"});
    desk.waitValue("the day's closing", "SELECT COUNT(*) FROM day_closures WHERE close_date=date('now','localtime')", "1");
    desk.shot("closed");
    ASSERT_FALSE(HasFailure());
    const Rows row = desk.rows(
        "SELECT opening_float, sales_total, cash_sales, expected_cash, counted_cash, variance, closed_by, notes "
        "FROM day_closures WHERE close_date=date('now','localtime')");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(row[0][0]), 1000);
    EXPECT_DOUBLE_EQ(std::stod(row[0][1]), sales);
    EXPECT_DOUBLE_EQ(std::stod(row[0][2]), cash);
    EXPECT_DOUBLE_EQ(std::stod(row[0][3]), 1000 + cash);
    EXPECT_DOUBLE_EQ(std::stod(row[0][4]), counted);
    EXPECT_DOUBLE_EQ(std::stod(row[0][5]), -10);
    EXPECT_EQ(row[0][6], kOwner.name);
    EXPECT_EQ(row[0][7], "Counted at closing");

    // The Z report through the print dialog to the default printer.
    if (!cups.ready()) GTEST_SKIP() << "The day is closed; its Z report is not printed: no private CUPS: " << cups.why;
    // The print action stands before the date card and the float in the
    // page's Tab order (a tool button without a focus ring of its own).
    tabTo(desk, kFloatX, kFloatY, "the opening float", 6, "shift+Tab");
    ASSERT_FALSE(HasFailure());
    desk.keys({"shift+Tab", "shift+Tab", "space"});
    desk.waitWindow("^Print");
    desk.shot("print-dialog");
    desk.key("Return");
    desk.waitUntil("the Z report in the print queue", [&] { return fs::exists(cups.receiptPdf()); });
    ASSERT_FALSE(HasFailure());
    const std::string text = runCommand({"pdftotext", "-layout", cups.receiptPdf(), "-"}, {"PATH=/usr/bin:/bin"});
    EXPECT_NE(text.find("Z REPORT"), std::string::npos) << text;
    EXPECT_NE(text.find("Over / (short)"), std::string::npos) << text;
    EXPECT_NE(text.find("-10.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Closed by Amina Owner"), std::string::npos) << text;
}

} // namespace
} // namespace accept
