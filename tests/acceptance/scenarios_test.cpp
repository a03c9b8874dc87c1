// The acceptance scenarios: the built program on a virtual display, worked
// from the keyboard as a pharmacy's staff work it, checked in its database,
// its files, its print queue and on the screen (pictures in
// <build>/acceptance/<scenario>/).

#include "shop.h"
#include "support/english_words.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// On a screen of the program's least size the window manager's title bar
// takes lines the window's minimum would need: the whole window, frame and
// status bar included, still lies on the screen once it fills it.
TEST(Acceptance, the_window_fits_a_screen_of_its_least_size_with_its_frame) {
    Desk desk("small-screen");
    desk.setScreenSize(1180, 720);
    std::string why;
    if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;
    ASSERT_FALSE(HasFailure());
    desk.startProgram();
    desk.waitMainWindow();
    desk.waitAuthScreen();
    const QRect screen(0, 0, 1180, 720);
    QRect frame;
    desk.waitUntil("the whole window, frame and all, filling the 1180 by 720 screen", [&] {
        frame = desk.windowFrame("^Tillora Desktop POS · Powered by Quorvel$");
        return screen.contains(frame) && frame.width() >= 1100 && frame.height() >= 660;
    });
    desk.shot("fitted");
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
}

TEST(Acceptance, owner_adds_a_cashier_and_a_manager_pin) {
    START_DESK(desk, "staff");
    staffScenario(desk);
}

// Places on the till's 1440 by 900 screen: the left edge of the "+ M-Pesa"
// chip (the first payment chip) and of the bill discount field.
constexpr int kMpesaChipX = 862, kMpesaChipY = 728;
constexpr int kBillDiscountX = 1185, kBillDiscountY = 615;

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
    const std::string lastSale = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    desk.waitWindow("^Manager approval needed$");
    desk.type(kOwnerPin);
    desk.key("Return");
    const std::string sale = saleSaved(desk, "approved-sale-saved", lastSale);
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
// The left edge of the open sale's "Return items" button (the last of two
// rows of buttons at the panel's foot).
constexpr int kReturnItemsX = 1004, kReturnItemsY = 819;
// The left edge of the customer return's first "Return qty".
constexpr int kReturnQtyX = 925, kReturnQtyY = 383;
// The receipt number in the list's first row.
const QRect kHistoryFirstReceipt(282, 384, 110, 26);

// Each typed key reads the list again on a worker, and Down goes into the
// list only once it holds rows: the search is done when the first row shows
// a receipt number and stays the same for a moment.
void waitForFoundSale(Desk& desk) {
    QImage last;
    int same = 0;
    desk.waitUntil("the sale found in the list", [&] {
        const QImage now = desk.grab().copy(kHistoryFirstReceipt);
        const QRgb ground = now.pixel(0, 0);
        bool ink = false;
        for (int y = 0; y < now.height() && !ink; ++y)
            for (int x = 0; x < now.width() && !ink; ++x) ink = now.pixel(x, y) != ground;
        same = ink && now == last ? same + 1 : 0;
        last = now;
        return same >= 4;
    });
}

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
    // The page gives its search box the keyboard as it opens.
    desk.waitUntil("Sales History's search box holding the keyboard",
                   [&] { return focusRingAt(desk, kHistorySearchX, kHistorySearchY); });
    ASSERT_FALSE(HasFailure());
    desk.type("S-00001");
    waitForFoundSale(desk);
    ASSERT_FALSE(HasFailure());
    desk.shot("found");
    // Down takes the keyboard into the list, on its first row, and opens
    // the sale beside it.
    const QImage before = desk.grab().copy(kSalePanel);
    desk.key("Down");
    desk.waitUntil("the sale opened beside the list", [&] { return desk.grab().copy(kSalePanel) != before; });
    desk.shot("sale-open");
    ASSERT_FALSE(HasFailure());

    // Tab goes on from the list to the sale's buttons: on to "Return items".
    tabTo(desk, kReturnItemsX, kReturnItemsY, "\"Return items\"", 10);
    ASSERT_FALSE(HasFailure());
    desk.key("space");
    desk.waitWindow("^Customer return · S-00001$");
    // The dialog gives the one line's "Return qty" (0) the keyboard: 1 in
    // its place, then Ctrl+Enter records the return.
    desk.waitUntil("the return quantity holding the keyboard",
                   [&] { return focusRingAt(desk, kReturnQtyX, kReturnQtyY); });
    ASSERT_FALSE(HasFailure());
    desk.keys({"ctrl+a"});
    desk.type("1");
    desk.shot("return-typed");
    desk.key("ctrl+Return");
    desk.waitValue("the return", "SELECT COUNT(*) FROM sale_returns WHERE sale_id=" + sale, "1");
    desk.waitWindowGone("^Customer return");
    desk.shot("returned");
    ASSERT_FALSE(HasFailure());
    EXPECT_DOUBLE_EQ(desk.number(stock), stockBefore + 1);
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), 0);
    EXPECT_DOUBLE_EQ(desk.number("SELECT quantities FROM sale_details WHERE sale_id=" + sale), 0);
}

// New Purchase: the left edges of the supplier box, the supplier invoice
// number and the medicine box.
constexpr int kSupplierX = 294, kSupplierY = 281;
constexpr int kInvoiceX = 886, kInvoiceY = 270;
constexpr int kMedicineBoxX = 1109, kMedicineBoxY = 354;

TEST(Acceptance, purchase_is_entered_by_keyboard_only) {
    START_DESK(desk, "purchase");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());

    desk.key("F6");
    tabTo(desk, kSupplierX, kSupplierY, "the supplier box");
    ASSERT_FALSE(HasFailure());
    // A new supplier from the button beside the box.
    desk.keys({"Tab", "space"});
    desk.waitWindow("^New supplier$");
    desk.type("Dawa Distributors");
    desk.key("Tab");
    desk.type("0722000111");
    desk.key("Tab");
    desk.type("Industrial Area");
    desk.shot("new-supplier");
    desk.keys({"Tab", "Tab", "space"});
    desk.waitValue("the new supplier", "SELECT type FROM parties WHERE name='Dawa Distributors'", "Supplier");
    desk.waitWindowGone("^New supplier$");
    ASSERT_FALSE(HasFailure());

    tabTo(desk, kInvoiceX, kInvoiceY, "the supplier invoice number");
    ASSERT_FALSE(HasFailure());
    desk.type("INV-778");
    tabTo(desk, kMedicineBoxX, kMedicineBoxY, "the medicine box");
    ASSERT_FALSE(HasFailure());
    // Abacavir 300mg Tablets by its code: Enter takes the option.
    desk.type("TL00006");
    desk.shot("medicine-found");
    desk.key("Return");
    // Back in the medicine box, the new line's fields come next.
    tabTo(desk, kMedicineBoxX, kMedicineBoxY, "the medicine box after adding a line");
    ASSERT_FALSE(HasFailure());
    desk.key("Tab");
    desk.type("B-2207");
    desk.key("Tab");
    desk.type("2028-06-30");
    desk.key("Tab");
    desk.type("20");
    desk.key("Tab");
    desk.type("2");
    desk.key("Tab");
    desk.type("40");
    desk.shot("line-typed");
    desk.key("ctrl+Return");
    desk.waitValue("the purchase", "SELECT COUNT(*) FROM purchases WHERE note='Supplier invoice INV-778'", "1");
    desk.shot("purchase-saved");
    ASSERT_FALSE(HasFailure());

    const Rows p = desk.rows("SELECT totalAmount, paidAmount, dueAmount, (SELECT name FROM parties WHERE id=party_id) "
                             "FROM purchases WHERE note='Supplier invoice INV-778'");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(p[0][0]), 800);
    EXPECT_DOUBLE_EQ(std::stod(p[0][1]), 0);
    EXPECT_DOUBLE_EQ(std::stod(p[0][2]), 800);
    EXPECT_EQ(p[0][3], "Dawa Distributors");
    const Rows batch = desk.rows("SELECT s.productStock, s.expire_date, s.sales_price FROM stocks s JOIN products p "
                                 "ON p.id=s.product_id WHERE p.productCode='TL00006' AND s.batch_no='B-2207'");
    ASSERT_EQ(batch.size(), 1u);
    // 20 paid for and 2 free; the unit cost 800 / 22 marked up by 33 %.
    EXPECT_DOUBLE_EQ(std::stod(batch[0][0]), 22);
    EXPECT_EQ(batch[0][1].substr(0, 10), "2028-06-30");
    EXPECT_DOUBLE_EQ(std::stod(batch[0][2]), 48);
    EXPECT_DOUBLE_EQ(desk.number("SELECT due FROM parties WHERE name='Dawa Distributors'"), 800);
}

// Writes to the program's database beside the running program (its own
// connection, waiting for the program's writes): what a scenario starts from
// and does not itself make through the screens.
void writeRows(Desk& desk, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(desk.databasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// An open purchase order arrives: from the order list to stock by keyboard
// alone, the row's Receive reached with Shift+F10, the expiry typed, Enter
// saving.
TEST(Acceptance, order_is_received_by_keyboard_only_typing_the_expiry) {
    START_DESK(desk, "receive-order");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());

    const std::string business = desk.value("SELECT id FROM businesses ORDER BY id LIMIT 1");
    const std::string product =
        desk.value("SELECT id FROM products WHERE productCode='" + std::string(kParacetamolCode) + "' AND business_id=" + business);
    ASSERT_FALSE(product.empty());
    writeRows(desk, "INSERT INTO parties (name, business_id, type, phone) VALUES ('Mediquip Suppliers', " + business +
                        ", 'Supplier', '0733000111');");
    const std::string supplier = desk.value("SELECT id FROM parties WHERE name='Mediquip Suppliers'");
    writeRows(desk, "INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, "
                    "total, created_by) VALUES (" + business + ", 'PO', 'PO-00901', " + supplier +
                        ", 'Mediquip Suppliers', date('now'), 'Open', '[{\"product_id\":" + product + ",\"name\":\"" +
                        kParacetamol + "\",\"qty\":20,\"price\":3}]', 60, 'Amina Owner');");
    ASSERT_FALSE(HasFailure());

    openScreen(desk, "Purchase Orders");
    ASSERT_FALSE(HasFailure());
    desk.shot("orders");
    // The list holds the keyboard: the order, then its row's buttons as a menu.
    QImage before = desk.grab();
    desk.key("Down");
    waitForFocusMove(desk, before);
    // The menu opens before its keys go: Enter on the list opens the order.
    before = desk.grab();
    desk.key("shift+F10");
    waitForFocusMove(desk, before);
    desk.keys({"Down", "Return"});
    desk.waitWindow("^Receive Order");
    desk.shot("receive-order");
    // Received and the unit cost come from the order; the sell price, the
    // batch and the expiry are typed.
    desk.keys({"Tab", "Tab"});
    desk.type("5");
    desk.key("Tab");
    desk.type("rx-441");
    desk.key("Tab");
    desk.type("31/12/2027");
    desk.shot("expiry-typed");
    desk.key("Return");
    desk.waitValue("the order received", "SELECT status FROM documents WHERE doc_no='PO-00901'", "Received");
    desk.waitWindowGone("^Receive Order");
    desk.shot("received");
    ASSERT_FALSE(HasFailure());

    const Rows batch = desk.rows("SELECT productStock, expire_date, sales_price FROM stocks WHERE product_id=" + product +
                                 " AND batch_no='RX-441'");
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(batch[0][0]), 20);
    EXPECT_EQ(batch[0][1].substr(0, 10), "2027-12-31");
    EXPECT_DOUBLE_EQ(std::stod(batch[0][2]), 5);
    const Rows purchase = desk.rows("SELECT totalAmount, party_id FROM purchases WHERE note='From PO-00901'");
    ASSERT_EQ(purchase.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(purchase[0][0]), 60);
    EXPECT_EQ(purchase[0][1], supplier);
}

TEST(Acceptance, backup_sell_restore_lands_on_sign_in_and_the_next_sale_is_stored) {
    START_DESK(desk, "backup-restore");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    const std::string folder = desk.homeDir() + "/Documents/Tillora Backups";
    const std::string salesAtBackup = desk.value("SELECT COUNT(*) FROM sales");

    const fs::path archive = backUpNow(desk, folder);
    ASSERT_FALSE(HasFailure());

    // A sale after the backup.
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    completeSale(desk, "sale-after-backup");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(desk.number("SELECT COUNT(*) FROM sales"), std::stod(salesAtBackup) + 1);

    // The restore of that archive through the program's own file picker.
    restoreFrom(desk, folder, archive.string());
    desk.waitValue("the database as it was at the backup", "SELECT COUNT(*) FROM sales", salesAtBackup);
    ASSERT_FALSE(HasFailure());

    // The program starts again at the sign-in screen.
    desk.waitUntil("the program before the restore has ended", [&] { return !desk.programRunning(); });
    desk.waitMainWindow();
    desk.waitAuthScreen();
    desk.shot("sign-in-after-restore");
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    const std::string sale = completeSale(desk, "sale-after-restore");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(desk.number("SELECT COUNT(*) FROM sales"), std::stod(salesAtBackup) + 1);
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), kParacetamolPrice);
    EXPECT_EQ(desk.value("PRAGMA integrity_check"), "ok");
}

// The left edge of the Day End page's "Opening float", and the heights of
// "Cash counted" and "Notes" under it.
constexpr int kFloatX = 290, kFloatY = 629;
constexpr int kCountedY = 735, kNotesY = 841;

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
    // The page gives the opening float the keyboard once it has shown; each
    // figure is typed only once its field holds the keyboard.
    const auto waitField = [&](int y, const std::string& what) {
        desk.waitUntil(what + " holding the keyboard", [&] { return focusRingAt(desk, kFloatX, y); });
    };
    waitField(kFloatY, "the opening float");
    ASSERT_FALSE(HasFailure());
    // A float of 1,000 and 10 short in the drawer.
    desk.type("1000");
    desk.key("Tab");
    waitField(kCountedY, "\"Cash counted\"");
    ASSERT_FALSE(HasFailure());
    const double counted = 1000 + cash - 10;
    desk.type(std::to_string(static_cast<int>(counted)));
    desk.key("Tab");
    waitField(kNotesY, "the notes");
    ASSERT_FALSE(HasFailure());
    desk.type("Counted at closing");
    desk.shot("counted");
    // On to "Close the day", pressed once the notes have let the keyboard go.
    desk.key("Tab");
    desk.waitUntil("the keyboard past the notes", [&] { return !focusRingAt(desk, kFloatX, kNotesY); });
    ASSERT_FALSE(HasFailure());
    desk.key("space");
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
    // page's Tab order (its ring on the page's blue bar is white, not the
    // accent tabTo looks for).
    tabTo(desk, kFloatX, kFloatY, "the opening float", 10, "shift+Tab");
    ASSERT_FALSE(HasFailure());
    desk.keys({"shift+Tab", "shift+Tab", "space"});
    desk.waitWindow("^Print");
    desk.shot("print-dialog");
    desk.key("Return");
    desk.waitUntil("the Z report in the print queue", [&] { return fs::exists(cups.receiptFile()); });
    ASSERT_FALSE(HasFailure());
    const std::string text = runCommand({"pdftotext", "-layout", cups.receiptFile(), "-"}, {"PATH=/usr/bin:/bin"});
    EXPECT_NE(text.find("Z REPORT"), std::string::npos) << text;
    EXPECT_NE(text.find("Over / (short)"), std::string::npos) << text;
    EXPECT_NE(text.find("-10.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Closed by Amina Owner"), std::string::npos) << text;
}


// The saved shop started with what the owner set up earlier on screens that
// are not under test here (a medicine's schedule, its packs, a closed day),
// written into its database before the program starts.
void openShopWith(Desk& desk, const std::string& sql) {
    openShop(desk, staffHome());
    if (::testing::Test::HasFailure()) return;
    desk.stopProgram();
    sqlite3* db = nullptr;
    char* error = nullptr;
    ASSERT_EQ(sqlite3_open(desk.databasePath().c_str(), &db), SQLITE_OK);
    const int done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(done, SQLITE_OK) << why;
    desk.startProgram();
    desk.waitMainWindow();
}

// The yes button of a question (its left edge), on the 1440 by 900 screen.
constexpr int kQuestionYesX = 758, kQuestionYesY = 462;

// Answers a question with its yes button, by keys.
void answerYes(Desk& desk, const std::string& title) {
    desk.waitWindow(title);
    desk.shot("question");
    tabTo(desk, kQuestionYesX, kQuestionYesY, "the question's yes button", 4);
    if (::testing::Test::HasFailure()) return;
    desk.key("space");
    desk.waitWindowGone(title);
}

// Diazepam 10mg Tablets, controlled (DDA), bought through New Purchase: the
// purchase is its receipt on the register, and the till sells it at once
// with the prescription and DDA details.
TEST(Acceptance, controlled_drug_bought_through_new_purchase_is_sold_at_the_till) {
    START_DESK(desk, "controlled-drug");
    openShopWith(desk, "UPDATE products SET meta=json_set(COALESCE(meta,'{}'),'$.schedule','DDA') "
                       "WHERE productCode='TL01069'");
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    buyByKeys(desk, {kFirstSupplier, false, "UZ-0002", "TL01069", "DZ-01", "2028-06-30", "30", "8", "15"});
    ASSERT_FALSE(HasFailure());
    const Rows received = desk.rows("SELECT direction, quantity, balance, drug_name FROM controlled_register");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0][0], "Received");
    EXPECT_DOUBLE_EQ(std::stod(received[0][1]), 30);
    EXPECT_DOUBLE_EQ(std::stod(received[0][2]), 30);
    EXPECT_EQ(received[0][3], "Diazepam 10mg Tablets");

    openTill(desk);
    addByCode(desk, "TL01069");
    desk.key("F10");
    const std::string details = "^Controlled medicine: prescription and DDA details$";
    desk.waitWindow(details);
    // Patient, phone, ID number, then the prescriber and the registration.
    for (const char* typed : {"Achieng Otieno", "0712345678", "23456789", "Dr Kamau", "A1234"}) {
        desk.type(typed);
        desk.key("Tab");
    }
    desk.shot("prescription-typed");
    const std::string before = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("ctrl+Return");
    const std::string sale = saleSaved(desk, "controlled-sale-saved", before);
    ASSERT_FALSE(HasFailure());
    const Rows dispensed =
        desk.rows("SELECT direction, quantity, balance, patient_id_no FROM controlled_register ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(dispensed.size(), 1u);
    EXPECT_EQ(dispensed[0][0], "Dispensed");
    EXPECT_DOUBLE_EQ(std::stod(dispensed[0][1]), 1);
    EXPECT_DOUBLE_EQ(std::stod(dispensed[0][2]), 29);
    EXPECT_EQ(dispensed[0][3], "23456789");
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), 15);
}

// A strip of ten at the owner's own strip price (450, under ten singles at
// 50): the cashier sells it with no manager's PIN.
TEST(Acceptance, cashier_sells_a_strip_at_its_pack_price_without_a_pin) {
    START_DESK(desk, "pack-sale");
    openShopWith(desk, std::string("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) "
                                   "SELECT business_id, id, 'Strip', 10, 450 FROM products WHERE productCode='") +
                           kParacetamolCode + "'");
    ASSERT_FALSE(HasFailure());
    signIn(desk, kCashier);
    ASSERT_FALSE(HasFailure());
    const std::string approvals = desk.value("SELECT COUNT(*) FROM audit_log WHERE action='Manager approved'");
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    // The pack dialog offers the strip, one of it: Ctrl+Enter takes it.
    const std::string packs = std::string("^Sell ") + kParacetamol + " as$";
    desk.waitWindow(packs);
    desk.shot("strip-offered");
    desk.key("ctrl+Return");
    desk.waitWindowGone(packs);
    ASSERT_FALSE(HasFailure());
    // F10 stores the sale at once: no approval is asked on the way.
    const std::string sale = completeSale(desk, "strip-sale-saved");
    ASSERT_FALSE(HasFailure());
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), 450);
    EXPECT_DOUBLE_EQ(desk.number("SELECT quantities FROM sale_details WHERE sale_id=" + sale), 10);
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM audit_log WHERE action='Manager approved'"), approvals);
}

// Today's Z report is run: the next sale asks to start the next day (the
// owner's setting by default), and goes on that day.
TEST(Acceptance, a_sale_after_the_z_report_starts_the_next_day) {
    START_DESK(desk, "after-z-report");
    openShopWith(desk, "INSERT INTO day_closures (business_id, close_date, sales_total, closed_by, created_at) "
                       "SELECT id, date('now','localtime'), 0, 'Amina Owner', datetime('now','localtime','-1 minute') "
                       "FROM businesses");
    ASSERT_FALSE(HasFailure());
    signIn(desk, kCashier);
    ASSERT_FALSE(HasFailure());
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    const std::string before = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    answerYes(desk, "^Today's Z report has been run$");
    ASSERT_FALSE(HasFailure());
    const std::string sale = saleSaved(desk, "next-day-sale-saved", before);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(desk.value("SELECT substr(saleDate,1,10) FROM sales WHERE id=" + sale),
              desk.value("SELECT date('now','localtime','+1 day')"));
    // The closed day's stored total still matches its sales.
    EXPECT_DOUBLE_EQ(desk.number("SELECT COALESCE(SUM(totalAmount),0) FROM sales WHERE "
                                 "substr(saleDate,1,10)=date('now','localtime') AND id>" + before),
                     0);
}

// The return dialog of a three-line sale, placed anew by the window manager
// each time: where its first "Return qty" box stands (above the dialog's
// blue "Record return"), and the step from one line's box to the next.
const QRect kReturnQtyColumn(870, 250, 190, 130);
constexpr int kReturnLineStep = 76;

// Three medicines, 50 + 120 + 140, less a bill discount of 60: 250. The 120
// one comes back: 96.77 is paid back, the sale keeps 153.23, and the two
// add up to the sale.

TEST(Acceptance, a_return_with_a_bill_discount_adds_up_to_the_sale) {
    START_DESK(desk, "discount-return");
    openShopWith(desk, "INSERT INTO stocks (business_id, product_id, productStock, sales_price, purchase_with_tax, "
                       "expire_date) SELECT business_id, id, 20, CASE productCode WHEN 'TL00188' THEN 120 ELSE 140 END, "
                       "10, '2028-12-31' FROM products WHERE productCode IN ('TL00188', 'TL01749')");
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    openTill(desk);
    for (const char* code : {kParacetamolCode, "TL00188", "TL01749"}) addByCode(desk, code);
    tabTo(desk, kBillDiscountX, kBillDiscountY, "the bill discount field");
    ASSERT_FALSE(HasFailure());
    desk.type("60");
    const std::string sale = completeSale(desk, "discounted-sale-saved");
    ASSERT_FALSE(HasFailure());
    ASSERT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), 250);
    const std::string invoice = desk.value("SELECT invoiceNumber FROM sales WHERE id=" + sale);

    desk.key("F7");
    desk.waitUntil("Sales History's search box holding the keyboard",
                   [&] { return focusRingAt(desk, kHistorySearchX, kHistorySearchY); });
    ASSERT_FALSE(HasFailure());
    desk.type(invoice);
    waitForFoundSale(desk);
    ASSERT_FALSE(HasFailure());
    const QImage before = desk.grab().copy(kSalePanel);
    desk.key("Down");
    desk.waitUntil("the sale opened beside the list", [&] { return desk.grab().copy(kSalePanel) != before; });
    tabTo(desk, kReturnItemsX, kReturnItemsY, "\"Return items\"", 10);
    ASSERT_FALSE(HasFailure());
    desk.key("space");
    desk.waitWindow("^Customer return · " + invoice + "$");
    std::optional<QPoint> first;
    desk.waitUntil("the first return quantity holding the keyboard", [&] {
        first = focusRingIn(desk, kReturnQtyColumn);
        return first.has_value();
    });
    ASSERT_FALSE(HasFailure());
    // The second line (the 120 one): 1 back.
    tabTo(desk, first->x(), first->y() + 8 + kReturnLineStep, "the second return quantity", 6);
    ASSERT_FALSE(HasFailure());
    desk.type("1");
    desk.shot("return-typed");
    desk.key("ctrl+Return");
    desk.waitValue("the return", "SELECT COUNT(*) FROM sale_returns WHERE sale_id=" + sale, "1");
    desk.waitWindowGone("^Customer return");
    desk.shot("returned");
    ASSERT_FALSE(HasFailure());
    const Rows after = desk.rows("SELECT totalAmount, paidAmount, discountAmount, (SELECT refund FROM sale_returns WHERE "
                                 "sale_id=sales.id) FROM sales WHERE id=" + sale);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(after[0][0]), 153.23);
    EXPECT_DOUBLE_EQ(std::stod(after[0][1]), 153.23);
    EXPECT_DOUBLE_EQ(std::stod(after[0][2]), 36.77);
    EXPECT_DOUBLE_EQ(std::stod(after[0][3]), 96.77);
}

// ---- A sale in Swahili on the smallest screen, touch keys on ----

// Sets a preference in the program's file before it starts (the language
// and the touch keypad are chosen on screens not under test here).
void setPreference(const std::string& path, const std::string& key, const std::string& value) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) != 0) lines.push_back(line);
    in.close();
    auto general = std::find(lines.begin(), lines.end(), "[General]");
    if (general == lines.end()) general = lines.insert(lines.begin(), "[General]");
    lines.insert(general + 1, key + "=" + value);
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
}

// What a person reads on the screen now, read off its picture: grey, three
// times its size (the window's 12-pixel texts read well so), through
// tesseract's Swahili model. One text per line.
std::vector<QString> readScreen(Desk& desk, const std::string& name) {
    const QImage screen = desk.grab();
    desk.shot(name);
    const std::string big = desk.shotsDir() + "/" + name + "-read.png";
    QImage grey = screen.convertToFormat(QImage::Format_Grayscale8)
                      .scaled(screen.width() * 3, screen.height() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The reader wants dark words on a light page: the dark palette is turned over.
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); y += 7) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); x += 7) sum += line[x];
    }
    if (sum / ((grey.height() / 7 + 1) * (grey.width() / 7 + 1)) < 128) grey.invertPixels();
    grey.save(QString::fromStdString(big), "PNG");
    int code = -1;
    const std::string text = runCommand({"/usr/bin/tesseract", big, "-", "-l", "swa", "--psm", "11"},
                                        {"PATH=/usr/bin:/bin", "OMP_THREAD_LIMIT=1"}, &code, 120000);
    EXPECT_EQ(code, 0) << "tesseract could not read " << big;
    std::vector<QString> lines;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) lines.push_back(line.simplified());
    return lines;
}

// Names the screen shows as they stand: the pharmacy's, and the program's
// own ("Tillora Pharmacy POS · Quorvel").
std::vector<QString> namesShown(Desk& desk) {
    return {QString::fromStdString(desk.value("SELECT name FROM businesses LIMIT 1")), QStringLiteral("Pharmacy POS"),
            QStringLiteral("Powered by")};
}

// The screen shows each of `swahili` and none of `english` (texts people
// met in English there), and no line of it reads as English by the Swahili
// walk's test (words of one or two letters, which misreadings are made of,
// left out; a line holding a name left out too).
void expectSwahiliScreen(Desk& desk, const std::string& name, const std::vector<const char*>& swahili,
                         const std::vector<const char*>& english) {
    const std::vector<QString> names = namesShown(desk);
    // Read once the screen has stopped changing (a screen fades in, slower
    // on a busy machine), and again, up to three times, while a text it
    // must show is not read yet.
    waitSettled(desk, name);
    std::vector<QString> lines;
    QString all;
    for (int tries = 0; tries < 3; ++tries) {
        lines = readScreen(desk, name);
        all.clear();
        for (const QString& line : lines) all += line + QLatin1Char('\n');
        const bool whole = std::all_of(swahili.begin(), swahili.end(), [&](const char* want) {
            return all.contains(QString::fromUtf8(want), Qt::CaseInsensitive);
        });
        if (whole) break;
    }
    for (const char* want : swahili)
        EXPECT_TRUE(all.contains(QString::fromUtf8(want), Qt::CaseInsensitive))
            << name << " does not show \"" << want << "\"; read:\n" << all.toStdString();
    for (const char* unwanted : english) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(QString::fromUtf8(unwanted))),
                                      QRegularExpression::CaseInsensitiveOption);
        EXPECT_FALSE(all.contains(word)) << name << " shows \"" << unwanted << "\"; read:\n" << all.toStdString();
    }
    static const QRegularExpression shortWords(QStringLiteral("\\b[A-Za-z]{1,2}\\b"));
    for (const QString& line : lines) {
        if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return line.contains(n, Qt::CaseInsensitive); }))
            continue;
        const QString words = QString(line).remove(shortWords).simplified();
        EXPECT_FALSE(tillora::test::readsEnglish(words)) << name << " reads English: " << line.toStdString();
    }
}

// A cashier who reads Swahili sells on the least screen the program takes,
// the touch keypad on, by keyboard alone: the sign-in, the till with the
// sale and the sale-saved window read in Swahili, whole.
TEST(Acceptance, cashier_sells_in_swahili_on_the_least_screen_with_touch_keys) {
    Desk desk("swahili-sale");
    desk.setScreenSize(1180, 720);
    {
        std::string why;
        if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;
        ASSERT_FALSE(HasFailure());
    }
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    desk.stopProgram();
    setPreference(desk.prefsPath(), "desk_lang", "sw");
    setPreference(desk.prefsPath(), "dev_touch", "true");
    desk.startProgram();
    desk.waitMainWindow();
    desk.waitAuthScreen();
    expectSwahiliScreen(desk, "sign-in", {"Karibu tena", "Nenosiri", "Ingia", "Umesahau nenosiri"},
                        {"Welcome back", "Password", "Sign in", "Forgot password"});
    signIn(desk, kCashier);
    ASSERT_FALSE(HasFailure());

    openTill(desk);
    ASSERT_FALSE(HasFailure());
    addByCode(desk, kParacetamolCode);
    // (The reader misses white words on the green keys; "Lipa", the
    // keypad's blue key, shows the keypad is there.)
    expectSwahiliScreen(desk, "till", {"JUMLA", "Lipa", "Taslimu", "Yaliyoshikiliwa", "Punguzo la jumla", "Zilizopo"},
                        {"Complete sale", "in stock", "Expires", "Held sales", "Prescription only", "Unpaid", "Cash", "Card",
                         "Bank Transfer", "Insurance"});

    const std::string before = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    const std::string saved = "^Mauzo S-[0-9]+ yamehifadhiwa$";
    desk.waitWindow(saved);
    expectSwahiliScreen(desk, "sale-saved", {"yamehifadhiwa", "Chapisha risiti", "Mteja anayefuata"},
                        {"saved", "Print receipt", "Next customer", "CHANGE", "Total"});
    desk.key("Return");
    desk.waitWindowGone(saved);
    const std::string sale = desk.value("SELECT MAX(id) FROM sales");
    EXPECT_NE(sale, before) << "no new sale stored";
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + sale), 50);
}

} // namespace
} // namespace accept
