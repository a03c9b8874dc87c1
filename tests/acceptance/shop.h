#pragma once
// The pharmacy the scenarios share: made once through the program's own
// screens (first start, set-up, a first sale, then the owner's manager PIN
// and a cashier), saved as a home folder and copied for each scenario.

#include "desk_driver.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace accept {

struct Person {
    const char* name;
    const char* email;
    const char* password;
};

inline constexpr Person kOwner{"Amina Owner", "owner@example.com", "secret123"};
inline constexpr Person kCashier{"Wanjiru Cashier", "cashier@example.com", "till1234"};
inline constexpr const char* kOwnerPin = "4321";
// Paracetamol 500mg Caplets of the catalogue; bought in and priced by the
// owner's first purchase, before the first sale.
inline constexpr const char* kParacetamolCode = "TL02763";
inline constexpr const char* kParacetamol = "Paracetamol 500mg Caplets";
inline constexpr double kParacetamolPrice = 50;
// The supplier the first purchase adds.
inline constexpr const char* kFirstSupplier = "Uzima Suppliers";

// One line bought through New Purchase (F6), typed as the owner types it.
struct Bought {
    const char* supplier; // added with "New supplier" when `newSupplier`
    bool newSupplier;
    const char* invoice; // the supplier's invoice number
    const char* code;    // the medicine, by its code
    const char* batch;
    const char* expiry; // yyyy-mm-dd
    const char* qty;
    const char* cost; // cost of each
    const char* sell; // selling price of each
};
// F6, the purchase typed by keys, Ctrl+Enter, and waits until it is stored.
void buyByKeys(Desk& desk, const Bought& line);

// The saved home folders: after the first start with its first sale, and
// after the owner added the cashier and a manager PIN.
std::string firstStartHome();
std::string staffHome();

// Scenario steps shared by several scenarios.
void firstStartScenario(Desk& desk);
void staffScenario(Desk& desk);
// Starts the program on a copy of the saved shop, at the sign-in screen.
void openShop(Desk& desk, const std::string& savedHome);
void signIn(Desk& desk, const Person& who);
// The till opened with F2, its search box holding the keyboard.
void openTill(Desk& desk);
void waitTillSearch(Desk& desk);
// Adds a medicine by its code (Enter adds the best match).
void addByCode(Desk& desk, const std::string& code);
// F10, the "Sale ... saved" window, Enter for the next customer; the new sale's id.
std::string completeSale(Desk& desk, const std::string& shotName);
// The same once F10 (or an approval) has been given.
// `before` is the highest sale id before it.
std::string saleSaved(Desk& desk, const std::string& shotName, const std::string& before);
// The payments of a sale by type name.
std::map<std::string, double> paymentsOf(Desk& desk, const std::string& saleId);
// Presses Tab until the focus ring stands at (x, y) on the screen, at most
// `most` times: the keyboard is then where the next key belongs.
void tabTo(Desk& desk, int x, int y, const std::string& what, int most = 40, const std::string& step = "Tab");
bool focusRingAt(Desk& desk, int x, int y);
// The focus ring's left edge in `area` of the screen (its leftmost column,
// at the top of its straight part), where a window the window manager
// places anew each time shows it; none when no ring is there.
std::optional<QPoint> focusRingIn(Desk& desk, const QRect& area);
// Waits (at most a few seconds) until the screen has changed from `before` by
// more than a blinking caret: the focus has moved after a key.
void waitForFocusMove(Desk& desk, const QImage& before);
// Waits until `area` of the screen (all of it when empty) stays the same for
// a moment: a screen that reads again on a worker after a save has drawn
// what it read, so the next keys land on the page that stays.
void waitSettled(Desk& desk, const std::string& what, const QRect& area = QRect());
// Opens a screen through the command palette (Ctrl+K) by its title.
void openScreen(Desk& desk, const std::string& search);

// A print scheduler of the scenario's own (tests/support/private_cups), its
// receipt queue the default printer, named to the program (and to wine,
// which lists its queues as Windows printers): what is printed on the
// receipt queue lands in receiptFile() as the printer got it.
struct PrivateCups {
    explicit PrivateCups(Desk& desk);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    bool ready() const { return why.empty(); }
    std::string receiptFile() const { return dir + "/out/receipt.pdf"; }

    std::string dir;
    std::string socket;
    std::string why;
};

// The backup archives in a folder.
std::vector<std::filesystem::path> archivesIn(const std::string& folder);
// "Back up now" on Backup & Restore, by keys; the new archive in `folder`.
std::filesystem::path backUpNow(Desk& desk, const std::string& folder);
// Backup & Restore's "Open restore", "Restore from a backup", the archive's
// path typed as the file picker takes it, and the replace question answered:
// the program then restores and starts again by itself.
void restoreFrom(Desk& desk, const std::string& folder, const std::string& typedPath);

} // namespace accept
