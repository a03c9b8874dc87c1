/*
 * Moves the till's device options between one shared object and the preference store, and opens
 * the cash drawer. openDrawer() reads the shared object at the moment of the call, so a printer
 * changed there counts even before save().
 */
#include "desk/devices/device_settings.h"

#include "platform/prefs.h"
#include "platform/raw_print.h"
#include "store/translatable.h"

#include <exception>

namespace tillora {

namespace {

// load() and save() must share these keys; renaming one leaves the value already stored unread,
// and the default returns.
const QString kTouch = QStringLiteral("dev_touch");
const QString kDrawer = QStringLiteral("dev_drawer");
const QString kDrawerCash = QStringLiteral("dev_drawer_cash");
const QString kDisplay = QStringLiteral("dev_display");
const QString kDisplayLan = QStringLiteral("dev_display_lan");

} // namespace

DeviceSettings& DeviceSettings::instance() {
    static DeviceSettings settings;
    return settings;
}

// Assigns over the same object, so references from instance() stay valid.
void DeviceSettings::reset() { instance() = DeviceSettings(); }

void DeviceSettings::load() {
    const Prefs& p = Prefs::instance();
    // A fresh object supplies the fallbacks, so a missing key gives the struct's default and not
    // the value held before.
    const DeviceSettings defaults;
    touch = p.getBool(kTouch, defaults.touch);
    drawerPrinter = p.getString(kDrawer, defaults.drawerPrinter);
    drawerOnCash = p.getBool(kDrawerCash, defaults.drawerOnCash);
    display = p.getBool(kDisplay, defaults.display);
    displayLan = p.getBool(kDisplayLan, defaults.displayLan);
}

void DeviceSettings::save() const {
    Prefs& p = Prefs::instance();
    p.setBool(kTouch, touch);
    p.setString(kDrawer, drawerPrinter);
    p.setBool(kDrawerCash, drawerOnCash);
    p.setBool(kDisplay, display);
    p.setBool(kDisplayLan, displayLan);
    p.sync();
}

std::optional<QString> openDrawer() {
    // A spooler that fails in a way of its own must not reach the till's
    // slot as an exception: the cashier gets a message either way.
    try {
        return rawPrint(DeviceSettings::instance().drawerPrinter, TLT("Cash drawer"));
    } catch (const std::exception& e) {
        return tlFill(TLT("The cash drawer could not be opened: %1"), {QString::fromUtf8(e.what())});
    }
}

} // namespace tillora
