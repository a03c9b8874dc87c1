#pragma once

#include "desk/screen.h"
#include "desk/kit/print.h"

#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;

// The IPv4 addresses of this computer that a tablet on the shop network can
// reach: interfaces that are up and running, loopback left out, in the
// platform's order. The display listens on IPv4 only, so IPv6 addresses
// would be addresses it never answers on.
QStringList displayLanAddresses();

// Till Devices: the cash drawer's printer with a test, the customer display
// (on or off, open to the shop network or not, and its addresses) and the
// till's touch mode. It edits the live DeviceSettings, so a change applies to
// the till at once; Save writes them to the preferences and starts or stops
// the display. Opening the display to the shop network is the owner's step:
// staff need a manager's PIN.
//
// Parts by object name: "devicesDrawerPrinter", "devicesDrawerOnCash",
// "devicesTestDrawer", "devicesDisplay", "devicesDisplayLan",
// "devicesAddress" (one per address line), "devicesOpenDisplay",
// "devicesDisplayDown" and "devicesDisplayError" (switched on but not
// running, and why),
// "devicesTouch", "devicesSave".
class TillDevicesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit TillDevicesScreen(QWidget* parent = nullptr);
    // This computer's printers, addresses and device settings: a committed
    // write changes nothing of them.
    bool followsData() const override { return false; }

    // The system's printers as listed on a worker; empty until the list
    // has landed (listingPrinters() false).
    const std::vector<DeskPrinter>& printers() const { return printerList; }
    bool listingPrinters() const { return listing; }
    const QStringList& addresses() const { return addressList; }

    // Stores the settings and starts or stops the display ("Save"); opening
    // the display to the shop network, or closing it again, is written to
    // the activity log.
    void save();
    // Sends the drawer signal to the chosen printer ("Test drawer"), once the
    // user has the right to open the drawer or a manager approved.
    void testDrawer();

protected:
    void load() override;
    void render() override;

private:
    // Whether the saved settings (not the live ones the page edits) open the
    // display to the shop network.
    static bool savedDisplayLan();
    QWidget* drawerPanel();
    // The drawer's printer list: the system's printers once listed, the
    // saved choice meanwhile; the choice shown is the live one when listed.
    void fillDrawerPrinters();
    QWidget* displayPanel();
    // When the display could not take its usual port: who holds it (another
    // copy of Tillora, whose display a tablet bookmarked to it shows, or
    // another program) and where this display is. None while it has the port.
    QLabel* usualPortNote(QWidget* parent);
    QWidget* touchPanel();

    std::vector<DeskPrinter> printerList;
    DeskRuns printerRuns;
    bool listing = false;
    bool printersLanded = false;
    QComboBox* drawerPrinter = nullptr;
    QPushButton* drawerTest = nullptr;
    QStringList addressList;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
};

} // namespace tillora
