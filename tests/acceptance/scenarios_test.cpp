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
constexpr int kBillDiscountX = 1199, kBillDiscountY = 615;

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

// Backup & Restore: the left edges of "Change folder" and of "Open restore"
// below a list of one archive.
constexpr int kChangeFolderX = 1135, kChangeFolderY = 299;
constexpr int kOpenRestoreX = 299, kOpenRestoreY = 593;

std::vector<fs::path> archivesIn(const std::string& folder) {
    std::vector<fs::path> out;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".zip") out.push_back(entry.path());
    return out;
}

// The Restore page's red "Restore from a backup": a point on its left edge,
// half way down, where the focus ring is drawn over the red fill.
constexpr int kRestoreButtonX = 275, kRestoreButtonY = 429;

// Whether the keyboard's ring is on "Restore from a backup": the edge no
// longer shows the button's red.
bool restoreButtonRinged(Desk& desk) {
    return !desk.pixelIs(desk.grab(), kRestoreButtonX, kRestoreButtonY, qRgb(0xE5, 0x48, 0x4D), 40);
}

// Presses Tab until the ring is on "Restore from a backup" (Tab only: no
// other button of the window runs on the way).
void tabToRestoreButton(Desk& desk) {
    desk.waitUntil("the Restore page", [&] {
        return desk.pixelIs(desk.grab(), kRestoreButtonX + 20, kRestoreButtonY, qRgb(0xE5, 0x48, 0x4D), 40);
    });
    for (int i = 0; i < 60 && !restoreButtonRinged(desk); ++i) {
        const QImage before = desk.grab();
        desk.key("Tab");
        waitForFocusMove(desk, before);
    }
    if (restoreButtonRinged(desk)) return;
    desk.shot("no-focus-ring");
    ADD_FAILURE() << "Tab never brought the keyboard to \"Restore from a backup\"";
}

TEST(Acceptance, backup_sell_restore_lands_on_sign_in_and_the_next_sale_is_stored) {
    START_DESK(desk, "backup-restore");
    openShop(desk, staffHome());
    ASSERT_FALSE(HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(HasFailure());
    const std::string folder = desk.homeDir() + "/Documents/Tillora Backups";
    const size_t archivesBefore = archivesIn(folder).size();
    const std::string salesAtBackup = desk.value("SELECT COUNT(*) FROM sales");

    // "Back up now", the page's title action, before the automatic backup's
    // switch and "Change folder".
    openScreen(desk, "Backup & Restore");
    tabTo(desk, kChangeFolderX, kChangeFolderY, "\"Change folder\"");
    ASSERT_FALSE(HasFailure());
    desk.keys({"shift+Tab", "shift+Tab", "space"});
    desk.waitUntil("a new archive in the backup folder", [&] { return archivesIn(folder).size() > archivesBefore; });
    desk.shot("backed-up");
    ASSERT_FALSE(HasFailure());
    fs::path archive;
    for (const auto& a : archivesIn(folder))
        if (archive.empty() || fs::last_write_time(a) > fs::last_write_time(archive)) archive = a;

    // A sale after the backup.
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    completeSale(desk, "sale-after-backup");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(desk.number("SELECT COUNT(*) FROM sales"), std::stod(salesAtBackup) + 1);

    // The restore of that archive through the program's own file picker.
    openScreen(desk, "Backup & Restore");
    tabTo(desk, kOpenRestoreX, kOpenRestoreY, "\"Open restore\"");
    ASSERT_FALSE(HasFailure());
    desk.key("space");
    tabToRestoreButton(desk);
    ASSERT_FALSE(HasFailure());
    desk.shot("restore-focused");
    desk.key("space");
    desk.waitWindow("^Choose a backup$");
    ASSERT_FALSE(HasFailure());
    // The file name field has the keyboard: the archive's whole path.
    desk.type(archive.string());
    desk.shot("archive-chosen");
    desk.key("Return");
    desk.waitWindow("^Replace all data on this computer\\?$");
    desk.shot("replace-asked");
    desk.expectRestart();
    desk.keys({"Tab", "space"});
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
