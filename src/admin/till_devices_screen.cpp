/*
 * Lets the owner set up the cash drawer, customer display and touch mode of this computer. The
 * controls write straight into the shared DeviceSettings, so a choice counts in memory at once,
 * but only save() stores it and starts or stops the display. load() asks for the printers on a
 * worker and reads the network addresses directly; render() builds the three panels from what is
 * there, and fillDrawerPrinters() refills the printer list in place when it lands. The saved
 * network choice is read separately, because approval and the audit entry both depend on how it
 * differs from the one in memory.
 */
#include "admin/till_devices_screen.h"

#include "desk/devices/customer_display.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "platform/show_file.h"
#include "platform/raw_print.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The port the display listens on: the first free one from its usual port.
QString loopbackAddress() { return QStringLiteral("http://127.0.0.1:%1").arg(CustomerDisplay::instance().port()); }

// A switch with its title (and an optional muted line under it) at the left.
ToggleSwitch* switchRow(QVBoxLayout* lines, const QString& title, const QString& subtitle, bool on,
                        const char* objectName, QWidget* parent) {
    // The new widgets belong to `parent`, while the row layout joins `lines` at the end. The
    // caller gets the switch back to connect it.
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    const QString shown = tlCaption(parent, title);
    QLabel* caption = plainLabel(shown, deskFont(14, 600), deskColors().ink, parent);
    caption->setWordWrap(true);
    texts->addWidget(caption);
    if (!subtitle.isEmpty()) texts->addWidget(tlHint(subtitle, parent));
    // The texts take the spare width, which keeps the switches lined up at the right edge however
    // long a title is.
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(QLatin1String(objectName));
    // The switch carries no text of its own, so a screen reader is given the shown title.
    deskSetAccessibleName(toggle, shown);
    // Set before the caller connects to toggled(), so showing the stored value does not count as a
    // change by the user.
    toggle->setChecked(on);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    lines->addLayout(row);
    return toggle;
}

// For text that has to be carried to another device or browser: it can be marked and copied with
// mouse or keyboard. Several labels may share one object name, as the display addresses do.
QLabel* selectable(const QString& text, const char* objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, deskFont(14, 600), deskColors().ink, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

// Collects the addresses a tablet could use to reach this computer, in the order the system lists
// them. The result is empty when no adapter qualifies, and the display panel then adds no tablet
// lines.
QStringList displayLanAddresses() {
    QStringList list;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        // Up means the adapter is switched on, running that it is also connected: an Ethernet port
        // with no cable can be up without running, and is skipped. The loopback adapter is
        // reachable from this computer only.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
            const QString text = ip.toString();
            // An address found on two adapters is listed once.
            if (!list.contains(text)) list << text;
        }
    }
    return list;
}

TillDevicesScreen::TillDevicesScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("tillDevicesScreen"));
    holder = setContentColumn();
}

void TillDevicesScreen::load() {
    // This computer's printers and addresses: nothing of the database.
    readsNoData();
    // The printers are listed on a worker (asking the system may take
    // seconds); the page shows the saved drawer printer until they land.
    // Either list failing leaves it empty: the page still works without it.
    const int run = printerRuns.start();
    // Set before the request, as the callback is what clears it.
    listing = true;
    deskListPrinters(this, [this, run](std::vector<DeskPrinter> listed) {
        // Each load() takes a new run number. If a second load starts before the first list lands,
        // the first answer is dropped here before it changes anything, and `listing` stays true
        // for the second.
        if (!printerRuns.current(run)) return;
        listing = false;
        // True even when the list comes back empty: from here on a saved printer that is missing
        // from it is no longer shown.
        printersLanded = true;
        printerList = std::move(listed);
        // When the list lands before the page is built there is nothing to refill; drawerPanel()
        // will use `printerList` itself.
        if (drawerPrinter) fillDrawerPrinters();
    });
    try {
        // Read again on each load, so a change of network shows up after a reload.
        addressList = displayLanAddresses();
    } catch (const std::exception&) {
        addressList.clear();
    }
}

// The order matters here: the printer box and the test button must both be stored in their members
// before fillDrawerPrinters() uses them, and the box is filled before its change signal is
// connected.
QWidget* TillDevicesScreen::drawerPanel() {
    DeviceSettings& devices = DeviceSettings::instance();
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    lines->addWidget(tlHint(TLT("Plug the drawer into the receipt printer (RJ11 cable). Tillora sends the "
                                           "standard \"open drawer\" signal through that printer."),
                            inside));
    auto* printer = new QComboBox(inside);
    printer->setObjectName(QStringLiteral("devicesDrawerPrinter"));
    drawerPrinter = printer;
    lines->addWidget(labelledField(TLT("Printer the drawer is connected to"), printer, inside));
    ToggleSwitch* onCash = switchRow(lines, TLT("Open automatically when a sale includes cash"), {},
                                     devices.drawerOnCash, "devicesDrawerOnCash", inside);
    // Changes the shared settings in memory; save() is what makes it last.
    connect(onCash, &ToggleSwitch::toggled, this, [](bool on) { DeviceSettings::instance().drawerOnCash = on; });
    auto* test = new QPushButton(deskIcon(DeskIcon::till, deskColors().ink, 18),
                                 tlCaption(this, TLT("Test drawer")), inside);
    test->setObjectName(QStringLiteral("devicesTestDrawer"));
    test->setCursor(Qt::PointingHandCursor);
    drawerTest = test;
    // Fills the box with what is known now, perhaps only the saved printer; load() calls it again
    // when the full list arrives.
    fillDrawerPrinters();
    connect(test, &QPushButton::clicked, this, guarded([this] { testDrawer(); }));
    // Follows a choice by the user. The item's data is the printer name, or empty for "No cash
    // drawer", which also switches the test button off. testDrawer() reads the same setting, so a
    // newly chosen printer can be tested before it is saved.
    connect(printer, &QComboBox::currentIndexChanged, this, [printer, test](int) {
        DeviceSettings::instance().drawerPrinter = printer->currentData().toString();
        test->setEnabled(!DeviceSettings::instance().drawerPrinter.isEmpty());
    });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(test);
    buttons->addStretch(1);
    lines->addLayout(buttons);
    lines->addStretch(1);
    return new DeskPanel(inside, TLT("Cash drawer"), nullptr, QMargins(14, 14, 14, 14), true);
}

void TillDevicesScreen::fillDrawerPrinters() {
    // Filled again in place when the list lands: no choice is made by it.
    const QSignalBlocker quiet(drawerPrinter);
    // The setting is read, not written, in this method. With the signals blocked, clearing and
    // refilling the box cannot overwrite it with whichever item happens to be first.
    const QString chosen = DeviceSettings::instance().drawerPrinter;
    drawerPrinter->clear();
    // Stays at index 0 with empty data: it is both the choice for no drawer and the fallback
    // below.
    drawerPrinter->addItem(tlCaption(this, TLT("No cash drawer")), QString());
    // Printers are known to the system by name: the name is both label and value.
    for (const DeskPrinter& p : printerList) drawerPrinter->addItem(p.url, p.url);
    // Until the list lands the saved printer stands in as an item of its own, so the box does not
    // show "No cash drawer" for those seconds.
    if (!printersLanded && !chosen.isEmpty()) drawerPrinter->addItem(chosen, chosen);
    // With printers A and B the items are 0 for no drawer, 1 for A and 2 for B. A saved B is found
    // at 2 and selected; a saved C gives -1 and falls back to 0, as does an empty setting. The
    // stored name is left alone, so C is found again once the system lists it.
    const int current = chosen.isEmpty() ? -1 : drawerPrinter->findData(chosen);
    drawerPrinter->setCurrentIndex(current > 0 ? current : 0);
    // What the list shows counts: a stored printer the system no longer lists
    // shows as "No cash drawer", with nothing to test.
    drawerTest->setEnabled(!drawerPrinter->currentData().toString().isEmpty());
}

// Below the switches the panel takes one of three forms: the addresses when the display is
// running, the reason when it is switched on but has failed, or nothing more. This follows the
// display itself and not only the switch, since flipping the switch starts nothing before save().
QWidget* TillDevicesScreen::displayPanel() {
    DeviceSettings& devices = DeviceSettings::instance();
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    lines->addWidget(tlHint(TLT("Shows the customer each item, the total and their change. Use a second "
                                           "monitor facing the customer, or a cheap tablet on the counter."),
                            inside));
    ToggleSwitch* display = switchRow(lines, TLT("Turn on the customer display"), {}, devices.display,
                                      "devicesDisplay", inside);
    ToggleSwitch* lan = switchRow(lines, TLT("Allow a tablet on the shop Wi-Fi to show it"),
                                  TLT("Windows may ask to allow Tillora through the firewall."),
                                  devices.displayLan, "devicesDisplayLan", inside);
    // The network choice means something only with the display on; switching the display off greys
    // it out but keeps its value.
    lan->setEnabled(devices.display);
    // Opening the display to the shop network lets any device there reach
    // this computer: the owner's step, or a manager's PIN for staff. Closing
    // it, or keeping what is already saved, asks nothing.
    lan->setGate([this](bool wanted) {
        // Compares with the stored choice, not the one in memory. If the network was saved as
        // open, switching it off and on again before saving asks for no approval; if it was saved
        // as closed, each switch to on asks.
        if (!wanted || savedDisplayLan()) return true;
        // Starts as refused, so a check that ends with an exception leaves the switch where it
        // was.
        bool allowed = false;
        guard([&] {
            allowed = DeskPerms::checkOwner(this, TLT("Opening the customer display to the shop network"));
        });
        return allowed;
    });
    // Only the setting and the second switch change here; the display itself starts or stops in
    // save().
    connect(display, &ToggleSwitch::toggled, this, [lan](bool on) {
        DeviceSettings::instance().display = on;
        lan->setEnabled(on);
    });
    connect(lan, &ToggleSwitch::toggled, this, [](bool on) { DeviceSettings::instance().displayLan = on; });
    if (CustomerDisplay::instance().running()) {
        QLabel* intro = plainLabel(tlCaption(this, TLT("Open this address full screen (F11) on the "
                                                                  "display:")),
                                   deskFont(13), deskColors().muted, inside);
        intro->setWordWrap(true);
        lines->addWidget(intro);
        lines->addWidget(selectable(loopbackAddress(), "devicesAddress", inside));
        // Placed under the address because its wording points to "the address above".
        if (QLabel* taken = usualPortNote(inside)) lines->addWidget(taken);
        // One line for each address found by load(), since a computer on both cable and Wi-Fi may
        // be reachable by the tablet on just one of them.
        if (devices.displayLan)
            for (const QString& address : addressList)
                lines->addWidget(selectable(tlCaption(this, TLT("http://%1:%2   (from a tablet)"))
                                                .arg(address)
                                                .arg(CustomerDisplay::instance().port()),
                                            "devicesAddress", inside));
        auto* open = new QPushButton(tlCaption(this, TLT("Open customer display")), inside);
        open->setObjectName(QStringLiteral("devicesOpenDisplay"));
        open->setCursor(Qt::PointingHandCursor);
        // The address is put together at the click, so it has the port the display uses at that
        // moment.
        connect(open, &QPushButton::clicked, this, guarded([this] {
                    if (!Files::openLink(loopbackAddress()))
                        tlToast(this, tlCaption(this, TLT("The browser could not be started.")), true);
                }));
        auto* row = new QHBoxLayout();
        row->addWidget(open);
        row->addStretch(1);
        lines->addLayout(row);
    } else if (devices.display && CustomerDisplay::instance().lastError()) {
        // Switched on but not running: say so and why, where the address would be.
        QLabel* down = plainLabel(tlCaption(this, TLT("The customer display is not running.")),
                                  deskFont(14, 600), hue::red, inside);
        down->setObjectName(QStringLiteral("devicesDisplayDown"));
        down->setWordWrap(true);
        lines->addWidget(down);
        // The error is known to be there from the condition above. Another sentence is joined to
        // it with a full stop, so the message should not end with one.
        QLabel* why = tlHint(*CustomerDisplay::instance().lastError() + QStringLiteral(". Save to try again."), inside);
        why->setObjectName(QStringLiteral("devicesDisplayError"));
        lines->addWidget(why);
        if (QLabel* taken = usualPortNote(inside)) lines->addWidget(taken);
    }
    lines->addStretch(1);
    return new DeskPanel(inside, TLT("Customer display"), nullptr, QMargins(14, 14, 14, 14), true);
}

// Picks the note from two facts: who holds the usual port, and whether this display runs all the
// same. Returns null when there is nothing to say, so callers must test the result before adding
// it.
QLabel* TillDevicesScreen::usualPortNote(QWidget* parent) {
    const CustomerDisplay& display = CustomerDisplay::instance();
    const auto holder = display.usualPortHolder();
    if (holder == CustomerDisplay::PortHolder::none) return nullptr;
    const QString usual = QString::number(CustomerDisplay::kPort);
    QString text;
    // Not running with another copy of Tillora on the port gives the advice to close it. Not
    // running with some other program there leaves the text empty, and the panel shows just the
    // error. When running, both cases name the two ports: with a usual port of 8000 and a display
    // that moved to 8001, %1 becomes 8000 wherever it appears and %2 becomes 8001.
    if (!display.running())
        text = holder == CustomerDisplay::PortHolder::tillora
                   ? tlCaption(this, TLT("Another copy of Tillora on this computer holds port %1. Close it, "
                                                    "then save here again."))
                         .arg(usual)
                   : QString();
    else if (holder == CustomerDisplay::PortHolder::tillora)
        text = tlCaption(this, TLT("Another copy of Tillora on this computer holds port %1, so this display "
                                              "uses port %2. A screen or tablet opened at port %1 shows the other "
                                              "copy's sales: open the address above instead."))
                   .arg(usual)
                   .arg(display.port());
    else
        text = tlCaption(this, TLT("Another program on this computer holds port %1, so this display uses "
                                              "port %2. Open the address above on the display."))
                   .arg(usual)
                   .arg(display.port());
    // No label is made for an empty text, as it would leave a gap in the panel.
    if (text.isEmpty()) return nullptr;
    QLabel* note = plainLabel(text, deskFont(13, 600), hue::red, parent);
    note->setObjectName(QStringLiteral("devicesUsualPort"));
    note->setWordWrap(true);
    return note;
}

QWidget* TillDevicesScreen::touchPanel() {
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    ToggleSwitch* touch = switchRow(lines, TLT("Touch mode for the till"),
                                    TLT("Taller rows, bigger numbers and an on-screen number pad with "
                                                   "\"Exact\" and \"Pay\" keys."),
                                    DeviceSettings::instance().touch, "devicesTouch", inside);
    // Kept in memory until save(), whose message tells the user to reopen the till tab for it.
    connect(touch, &ToggleSwitch::toggled, this, [](bool on) { DeviceSettings::instance().touch = on; });
    return new DeskPanel(inside, TLT("Touch screen"));
}

// Builds the whole page from the current settings and the last lists, then swaps it for the old
// one. drawerPanel() points `drawerPrinter` and `drawerTest` at the new widgets on the way, so a
// printer list that lands later fills the page on show.
void TillDevicesScreen::render() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* pair = new QHBoxLayout();
    pair->setSpacing(14);
    pair->addWidget(drawerPanel(), 1);
    pair->addWidget(displayPanel(), 1);
    column->addLayout(pair);
    column->addWidget(touchPanel());
    column->addStretch(1);
    QScrollArea* scroll = deskScrollArea(body);
    // Neither the viewport nor the body paints a background, so the page's own shows through
    // behind the panels.
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    // Handed to the page beside the scroll area, not inside it, so it does not scroll away with
    // the panels.
    auto* saveButton =
        new QPushButton(deskIcon(DeskIcon::check, QColor(Qt::white), 18), tlCaption(this, TLT("Save")));
    saveButton->setObjectName(QStringLiteral("devicesSave"));
    saveButton->setProperty("kind", "filled");
    saveButton->setCursor(Qt::PointingHandCursor);
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    auto* next = new DeskPage(TLT("Till Devices"), scroll,
                              TLT("Settings for the devices on this computer only."), {saveButton});
    if (page) {
        // Out of the tree at once (a search for the page's parts finds only
        // the new one); deleted once the event that led here has ended.
        deskDropPage(holder, page);
    }
    page = next;
    holder->addWidget(page);
}

// Loads a separate copy of the settings, because the shared one already holds switches that were
// flipped but not saved.
bool TillDevicesScreen::savedDisplayLan() {
    DeviceSettings saved;
    saved.load();
    return saved.displayLan;
}

void TillDevicesScreen::save() {
    DeviceSettings& devices = DeviceSettings::instance();
    // Must be read before devices.save(): afterwards the stored value equals the new one and no
    // change would be noticed.
    const bool wasOpen = savedDisplayLan();
    devices.save();
    const auto& session = DeskState::instance().session();
    // Logs only a real change and only with someone signed in. Saved as closed and now on writes
    // "opened"; on and off again before saving writes nothing.
    if (devices.displayLan != wasOpen && session) {
        const QString port = QString::number(CustomerDisplay::kPort);
        if (devices.displayLan)
            tlAudit(*session, TLT("Customer display opened to the shop network"),
                    QStringLiteral("Devices on the shop network can open it on port %1.").arg(port));
        else
            tlAudit(*session, TLT("Customer display closed to this computer only"),
                    QStringLiteral("Only this computer can open it on port %1.").arg(port));
    }
    CustomerDisplay& display = CustomerDisplay::instance();
    if (devices.display) {
        // The name is set before start(), so the display has it from the beginning.
        display.pharmacy = DeskState::instance().pharmacyName();
        // Runs on each save with the display switched on, not just the first, which is how "Save
        // to try again" works. A returned message means it did not start as asked; the settings
        // are already stored by then.
        if (const auto message = display.start(devices.displayLan)) tlToast(this, *message, true);
    } else {
        display.stop();
    }
    // With the screen hidden there is no page to bring up to date and nobody to tell; the work
    // above is already done.
    if (!isVisible()) return;
    // Redraws at once so the address, the error and the port note match the state the display has
    // just reached. The printers and addresses are those of the last load().
    render();
    tlToast(this, tlCaption(this, TLT("Saved for this computer. Reopen the till tab to apply touch mode.")));
}

void TillDevicesScreen::testDrawer() {
    // Takes a copy of the name, so the signal, the log entry and the approval are all about the
    // same printer even if the choice changes meanwhile.
    const QString printer = DeviceSettings::instance().drawerPrinter;
    if (printer.isEmpty()) return;
    // Opening the drawer outside a sale is a right of its own; without it a
    // manager approves with the PIN.
    if (!DeskPerms::check(this, DeskRight::openDrawer, TLT("Test the cash drawer"))) return;
    // Sent only after the right was checked, so a refusal ends above with no signal and no log
    // entry from here. The result holds a message on failure and is empty otherwise.
    const auto error = rawPrint(printer, QStringLiteral("Drawer test"));
    // Failures are logged as well as successes. The two-value arg() fills both places in one pass,
    // so a percent sign in a printer name is not taken for a place to fill.
    if (const auto& session = DeskState::instance().session())
        tlAudit(*session, TLT("Drawer test"),
                error ? QStringLiteral("Drawer signal to %1 failed: %2").arg(printer, *error)
                      : QStringLiteral("Drawer signal sent to %1").arg(printer));
    if (error)
        tlToast(this, *error, true);
    else
        tlToast(this, tlCaption(this, TLT("Signal sent. The drawer should open.")));
}

} // namespace tillora
