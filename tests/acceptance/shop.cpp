#include "shop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace accept {

namespace {

// The accent colour of the focus ring round the field that has the keyboard.
constexpr QRgb kFocusRing = qRgb(59, 139, 235);
// The right edge of the Staff & Permissions page's first action (its label
// changes once the PIN is set).
constexpr QPoint kSetPinButton(1211, 155);
// The left part of New Purchase's first line, empty before one is added.
const QRect kPurchaseFirstLine(295, 405, 600, 60);
// The page title and the notice under it (gone once the owner has a PIN).
const QRect kStaffPageTop(280, 135, 700, 120);

bool ringNear(Desk& desk, const QImage& screen, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (desk.pixelIs(screen, x + dx, y + dy, kFocusRing, 30)) return true;
    return false;
}

// A saved shop starts at the sign-in screen, as after signing out: the
// saved sign-in is taken out of the preferences.
void forgetSignIn(const std::string& prefs) {
    std::ifstream in(prefs);
    if (!in) return;
    std::stringstream kept;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("token=", 0) != 0) kept << line << '\n';
    in.close();
    std::ofstream(prefs, std::ios::trunc) << kept.str();
}

void save(Desk& desk, const std::string& to) {
    desk.stopProgram();
    forgetSignIn(desk.prefsPath());
    desk.saveHome(to);
}

} // namespace

bool focusRingAt(Desk& desk, int x, int y) { return ringNear(desk, desk.grab(), x, y, 3); }

std::optional<QPoint> focusRingIn(Desk& desk, const QRect& area) {
    const QImage screen = desk.grab();
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (desk.pixelIs(screen, x, y, kFocusRing, 30)) return QPoint(x, y);
    return std::nullopt;
}

void waitForFocusMove(Desk& desk, const QImage& before) {
    // A field's blinking caret changes a strip a few pixels wide; a focus
    // ring that leaves one widget and rings another changes far more. Only
    // such a change counts, so a blink on a slow machine never lets the next
    // key go before this one has been handled. A move between two widgets
    // that draw no ring shows nothing: after the limit the caller looks again.
    constexpr int kMoreThanACaret = 120;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < end) {
        const QImage now = desk.grab();
        if (now.size() != before.size()) return;
        int changed = 0;
        for (int y = 0; y < now.height() && changed <= kMoreThanACaret; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            for (int x = 0; x < now.width(); ++x) changed += a[x] != b[x];
        }
        if (changed > kMoreThanACaret) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

namespace {

// Whether two grabs show the same screen but for a blinking text caret
// (a line of a field's height): a busy machine grabs more slowly than the
// caret blinks, so whole-image equality might never come three times.
bool sameButCaret(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size() || a.format() != b.format()) return false;
    if (a == b) return true;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x] && ++differ > 80) return false;
    }
    return true;
}

} // namespace

void waitSettled(Desk& desk, const std::string& what, const QRect& area) {
    QImage last;
    int same = 0;
    desk.waitUntil(what, [&] {
        const QImage whole = desk.grab().convertToFormat(QImage::Format_RGB32);
        const QImage now = area.isEmpty() ? whole : whole.copy(area);
        same = sameButCaret(now, last) ? same + 1 : 0;
        last = now;
        return same >= 3;
    });
}

void tabTo(Desk& desk, int x, int y, const std::string& what, int most, const std::string& step) {
    for (int i = 0; i <= most; ++i) {
        QImage before = desk.grab();
        if (ringNear(desk, before, x, y, 3)) return;
        if (i == most) break;
        desk.key(step);
        waitForFocusMove(desk, before);
    }
    desk.shot("no-focus-ring");
    ADD_FAILURE() << "Tab never brought the keyboard to " << what;
}

// New Purchase: the left edges of the supplier box, the supplier invoice
// number and the medicine box.
constexpr QPoint kPurchaseSupplier(294, 281), kPurchaseInvoice(886, 270), kPurchaseMedicine(1109, 354);
// A supplier the pharmacy owes: "We owe ..." beside the box moves the
// invoice number to the left.
constexpr QPoint kPurchaseInvoiceBesideDebt(766, 270);

void buyByKeys(Desk& desk, const Bought& b) {
    desk.key("F6");
    tabTo(desk, kPurchaseSupplier.x(), kPurchaseSupplier.y(), "the supplier box");
    if (::testing::Test::HasFailure()) return;
    if (b.newSupplier) {
        desk.keys({"Tab", "space"});
        desk.waitWindow("^New supplier$");
        desk.type(b.supplier);
        desk.key("Tab");
        desk.type("0722000222");
        desk.key("Tab");
        desk.type("Nairobi");
        desk.keys({"Tab", "Tab", "space"});
        desk.waitValue("the new supplier", std::string("SELECT type FROM parties WHERE name='") + b.supplier + "'",
                       "Supplier");
        desk.waitWindowGone("^New supplier$");
    } else {
        // The box offers the suppliers as they are typed; Enter takes the first.
        desk.type(b.supplier);
        desk.key("Return");
    }
    const QPoint invoice = b.newSupplier ? kPurchaseInvoice : kPurchaseInvoiceBesideDebt;
    tabTo(desk, invoice.x(), invoice.y(), "the supplier invoice number");
    if (::testing::Test::HasFailure()) return;
    desk.type(b.invoice);
    tabTo(desk, kPurchaseMedicine.x(), kPurchaseMedicine.y(), "the medicine box");
    if (::testing::Test::HasFailure()) return;
    desk.type(b.code);
    // The line shows where the list was empty (the medicines offered open
    // under the box, to the right of this).
    const QImage noLine = desk.grab().copy(kPurchaseFirstLine);
    desk.key("Return");
    desk.waitUntil("the medicine's line", [&] { return desk.grab().copy(kPurchaseFirstLine) != noLine; });
    tabTo(desk, kPurchaseMedicine.x(), kPurchaseMedicine.y(), "the medicine box after adding a line");
    if (::testing::Test::HasFailure()) return;
    // Batch, expiry, quantity, bonus, cost each, then the selling price over
    // the one worked out from the cost.
    for (const char* typed : {b.batch, b.expiry, b.qty, "0", b.cost, b.sell}) {
        desk.key("Tab"); // Tab selects what the field holds: typing replaces it
        desk.type(typed);
    }
    desk.shot(std::string("bought-") + b.code);
    desk.key("ctrl+Return");
    desk.waitValue("the purchase", std::string("SELECT COUNT(*) FROM purchases WHERE note='Supplier invoice ") + b.invoice +
                                       "'",
                   "1");
}

std::string firstStartHome() { return acceptanceDir() + "/saved-first-start"; }
std::string staffHome() { return acceptanceDir() + "/saved-staff"; }

void openScreen(Desk& desk, const std::string& search) {
    desk.key("ctrl+k");
    desk.waitWindow("^Find a screen or medicine$");
    desk.type(search);
    desk.key("Return");
    desk.waitWindowGone("^Find a screen or medicine$");
}

void signIn(Desk& desk, const Person& who) {
    desk.waitAuthScreen();
    // The e-mail field has the keyboard when the sign-in screen opens.
    desk.type(who.email);
    desk.key("Tab");
    desk.type(who.password);
    desk.key("Return");
    desk.waitUntil("the main window after signing in", [&] { return !desk.authScreenShown(); });
}

void waitTillSearch(Desk& desk) {
    // The search box's focus ring, at its left edge.
    desk.waitUntil("the till's search box holding the keyboard", [&] {
        const QImage screen = desk.grab();
        return ringNear(desk, screen, 271, 152, 3);
    });
}

void openTill(Desk& desk) {
    desk.key("F2");
    waitTillSearch(desk);
}

void addByCode(Desk& desk, const std::string& code) {
    desk.type(code);
    desk.key("Return");
}

std::string completeSale(Desk& desk, const std::string& shotName) {
    const std::string before = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    return saleSaved(desk, shotName, before);
}

std::string saleSaved(Desk& desk, const std::string& shotName, const std::string& before) {
    desk.waitWindow("^Sale S-[0-9]+ saved$");
    desk.shot(shotName);
    desk.key("Return");
    desk.waitWindowGone("^Sale S-[0-9]+ saved$");
    const std::string id = desk.value("SELECT MAX(id) FROM sales");
    EXPECT_NE(id, before) << "no new sale stored";
    return id;
}

std::map<std::string, double> paymentsOf(Desk& desk, const std::string& saleId) {
    std::map<std::string, double> out;
    for (const auto& row : desk.rows("SELECT t.name, p.amount FROM sale_payment_types p JOIN payment_types t "
                                     "ON t.id=p.payment_type_id WHERE p.sale_id=" + saleId))
        out[row[0]] += std::stod(row[1]);
    return out;
}

void openShop(Desk& desk, const std::string& savedHome) {
    if (!fs::exists(savedHome)) {
        // Run by itself (not through ctest's fixtures): make the shop first.
        Desk maker(savedHome == staffHome() ? "make-staff" : "make-first-start");
        std::string why;
        ASSERT_TRUE(maker.startDisplay(&why)) << why;
        if (savedHome == staffHome()) {
            if (!fs::exists(firstStartHome())) {
                Desk first("make-first-start");
                ASSERT_TRUE(first.startDisplay(&why)) << why;
                firstStartScenario(first);
            }
            staffScenario(maker);
        } else {
            firstStartScenario(maker);
        }
    }
    ASSERT_TRUE(fs::exists(savedHome)) << "the saved shop was not made: " << savedHome;
    desk.useHome(savedHome);
    desk.startProgram();
    desk.waitMainWindow();
}

void firstStartScenario(Desk& desk) {
    desk.startProgram();
    desk.waitMainWindow();
    // A computer without an account opens on account creation, the name first.
    desk.waitAuthScreen();
    desk.shot("create-account");
    desk.type(kOwner.name);
    desk.key("Tab");
    desk.type(kOwner.email);
    desk.key("Tab");
    desk.type(kOwner.password);
    desk.key("Return");
    desk.waitValue("the owner's account", "SELECT COUNT(*) FROM users WHERE email='owner@example.com'", "1");
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The pharmacy's set-up, the pharmacy name first; the cash field's "0"
    // is selected when Tab reaches it. The account form stays on the screen
    // ("Please wait…") until the set-up takes its place and gives the name
    // field the keyboard: a key typed before then is not the set-up's, so the
    // name's focus ring (at its left edge) is awaited, not the frame.
    desk.waitAuthScreen();
    desk.waitUntil("the pharmacy name field holding the keyboard",
                   [&] { return focusRingIn(desk, QRect(914, 356, 14, 14)).has_value(); });
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.type("Uzima Pharmacy");
    desk.key("Tab");
    desk.type("0712345678");
    desk.key("Tab");
    desk.type("Moi Avenue, Nairobi");
    desk.key("Tab");
    desk.type("1000");
    desk.shot("set-up");
    desk.keys({"Tab", "space"});
    desk.waitUntil("the catalogue loaded into the new pharmacy",
                   [&] { return desk.number("SELECT COUNT(*) FROM products") > 3500; });
    desk.waitUntil("the main window", [&] { return !desk.authScreenShown(); });
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(desk.value("SELECT companyName FROM businesses"), "Uzima Pharmacy");
    desk.shot("main-window");

    // A new pharmacy has no stock: the catalogue's medicines come without
    // any, so the first sale waits for the first purchase.
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM stocks"), "0");
    buyByKeys(desk, {kFirstSupplier, true, "UZ-0001", kParacetamolCode, "PCM-01", "2028-12-31", "100", "20", "50"});
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The first sale, at the price the purchase set.
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    const std::string sale = completeSale(desk, "first-sale-saved");
    ASSERT_FALSE(::testing::Test::HasFailure());

    const Rows s = desk.rows("SELECT totalAmount, paidAmount, dueAmount, change_amount FROM sales WHERE id=" + sale);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(s[0][0]), kParacetamolPrice);
    EXPECT_DOUBLE_EQ(std::stod(s[0][1]), kParacetamolPrice);
    EXPECT_DOUBLE_EQ(std::stod(s[0][2]), 0);
    const Rows pays = desk.rows(
        "SELECT t.name, p.amount FROM sale_payment_types p JOIN payment_types t ON t.id=p.payment_type_id "
        "WHERE p.sale_id=" + sale);
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0][0], "Cash");
    EXPECT_DOUBLE_EQ(std::stod(pays[0][1]), kParacetamolPrice);
    // The price of the purchase is the medicine's price for the next sale.
    EXPECT_DOUBLE_EQ(desk.number(std::string("SELECT s.sales_price FROM stocks s JOIN products p ON p.id=s.product_id "
                                             "WHERE p.productCode='") + kParacetamolCode + "'"),
                     kParacetamolPrice);
    ASSERT_FALSE(::testing::Test::HasFailure());
    save(desk, firstStartHome());
}

void staffScenario(Desk& desk) {
    openShop(desk, firstStartHome());
    ASSERT_FALSE(::testing::Test::HasFailure());
    signIn(desk, kOwner);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The owner's own manager PIN: the page's first action.
    openScreen(desk, "Staff & Permissions");
    tabTo(desk, kSetPinButton.x(), kSetPinButton.y(), "\"Set my manager PIN\"");
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.key("space");
    desk.waitWindow("^Manager PIN for yourself$");
    desk.type(kOwnerPin);
    desk.key("Tab");
    desk.type(kOwnerPin);
    desk.shot("owner-pin");
    desk.keys({"Tab", "Tab", "space"});
    desk.waitValue("the owner's manager PIN",
                   "SELECT COUNT(*) FROM app_kv WHERE k='desk_pin_' || (SELECT id FROM users WHERE email='owner@example.com')",
                   "1");
    desk.waitWindowGone("^Manager PIN for yourself$");
    // The page reads its staff again once the PIN is saved (the notice goes).
    waitSettled(desk, "the staff page after the PIN", kStaffPageTop);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // A cashier with the Cashier role (sells, discounts up to 5 %).
    tabTo(desk, kSetPinButton.x(), kSetPinButton.y(), "\"Change my manager PIN\"");
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.keys({"Tab", "space"});
    desk.waitWindow("^New staff member$");
    desk.type(kCashier.name);
    desk.key("Tab");
    desk.type(kCashier.email);
    desk.key("Tab");
    desk.type(kCashier.password);
    desk.shot("new-cashier");
    // Back past the first field, round to the save button (the last in the
    // form's reading order).
    desk.keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"});
    desk.waitValue("the cashier's account", "SELECT role FROM users WHERE email='cashier@example.com'", "staff");
    desk.waitWindowGone("^New staff member$");
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string visibility = desk.value("SELECT visibility FROM users WHERE email='cashier@example.com'");
    EXPECT_NE(visibility.find("\"role\":\"Cashier\""), std::string::npos) << visibility;
    EXPECT_NE(visibility.find("\"max_discount\":5"), std::string::npos) << visibility;
    desk.shot("staff-list");
    ASSERT_FALSE(::testing::Test::HasFailure());
    save(desk, staffHome());
}

namespace {

// Backup & Restore: the left edges of "Change folder" and of "Open restore"
// below a list of one archive; each more archive listed moves it down a row.
constexpr int kChangeFolderX = 1135, kChangeFolderY = 299;
constexpr int kOpenRestoreX = 299, kOpenRestoreY = 593, kArchiveRowHeight = 50;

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

} // namespace

std::vector<fs::path> archivesIn(const std::string& folder) {
    std::vector<fs::path> out;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".zip") out.push_back(entry.path());
    return out;
}

PrivateCups::PrivateCups(Desk& desk) : dir(desk.workDir() + "/cups") {
    int code = 0;
    const std::string out =
        runCommand({"bash", privateCupsScript(), "start", dir}, {"PATH=/usr/sbin:/usr/bin:/bin"}, &code, 60000);
    if (code != 0) {
        why = out;
        return;
    }
    socket = dir + "/run/cups.sock";
    runCommand({"lpadmin", "-d", "TestReceipt"}, {"PATH=/usr/sbin:/usr/bin:/bin", "CUPS_SERVER=" + socket}, &code);
    if (code != 0) why = "the receipt queue could not be made the default printer";
    else desk.setProgramEnv("CUPS_SERVER", socket);
}

PrivateCups::~PrivateCups() {
    runCommand({"bash", privateCupsScript(), "stop", dir}, {"PATH=/usr/sbin:/usr/bin:/bin"}, nullptr, 30000);
}

fs::path backUpNow(Desk& desk, const std::string& folder) {
    const size_t archivesBefore = archivesIn(folder).size();
    // "Back up now", the page's title action, before the automatic backup's
    // switch and "Change folder".
    openScreen(desk, "Backup & Restore");
    tabTo(desk, kChangeFolderX, kChangeFolderY, "\"Change folder\"");
    if (::testing::Test::HasFailure()) return {};
    desk.keys({"shift+Tab", "shift+Tab", "space"});
    desk.waitUntil("a new archive in the backup folder", [&] { return archivesIn(folder).size() > archivesBefore; });
    desk.shot("backed-up");
    fs::path archive;
    for (const auto& a : archivesIn(folder))
        if (archive.empty() || fs::last_write_time(a) > fs::last_write_time(archive)) archive = a;
    return archive;
}

void restoreFrom(Desk& desk, const std::string& folder, const std::string& typedPath) {
    openScreen(desk, "Backup & Restore");
    // A backup made as the program closed (in another minute) is listed too.
    const int listed = static_cast<int>(archivesIn(folder).size());
    tabTo(desk, kOpenRestoreX, kOpenRestoreY + kArchiveRowHeight * std::max(0, listed - 1), "\"Open restore\"");
    if (::testing::Test::HasFailure()) return;
    desk.key("space");
    tabToRestoreButton(desk);
    if (::testing::Test::HasFailure()) return;
    desk.shot("restore-focused");
    desk.key("space");
    desk.waitWindow("^Choose a backup$");
    if (::testing::Test::HasFailure()) return;
    // The file name field has the keyboard: the archive's whole path.
    desk.type(typedPath);
    desk.shot("archive-chosen");
    desk.key("Return");
    desk.waitWindow("^Replace all data on this computer\\?$");
    desk.shot("replace-asked");
    desk.expectRestart();
    // The question opens with the keyboard on Cancel (Enter never replaces
    // the data): Tab reaches its confirm button.
    desk.keys({"Tab", "space"});
}

} // namespace accept
