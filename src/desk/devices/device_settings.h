#pragma once

// The till hardware of this computer: touch keypad, the printer the cash
// drawer hangs on, the customer display. Kept in the preferences store (not
// the database): they belong to the computer, not the business.

#include <QString>

#include <optional>

namespace tillora {

struct DeviceSettings {
    bool touch = false;        // "dev_touch"
    QString drawerPrinter;     // "dev_drawer"; empty: no drawer
    bool drawerOnCash = true;  // "dev_drawer_cash"
    bool display = false;      // "dev_display"
    bool displayLan = false;   // "dev_display_lan"

    // The one instance every caller reads when it acts.
    static DeviceSettings& instance();
    // Back to the defaults (tests).
    static void reset();

    // Reads the five preferences; a missing key (or one of another type)
    // gives the default.
    void load();
    // Writes the five preferences, in the order above.
    void save() const;
};

// Kicks the cash drawer through the drawer's printer as the raw job "Cash
// drawer": none on success, else the message to show. Never raises.
std::optional<QString> openDrawer();

} // namespace tillora
