// The Till Devices and Pharmacy Settings pages as a person uses them: the
// drawer test behind its right, the display switches and addresses, touch
// mode; the pharmacy's details, the receipt settings kept until saved, the
// payment methods and VAT rates with their refusals.
#include "admin/pharmacy_settings_screen.h"
#include "admin/till_devices_screen.h"
#include "desk/devices/customer_display.h"
#include "desk/devices/display_server.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/segmented.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/toggle_switch.h"
#include "desk/session/manager_pin.h"
#include "desk/printing/print_settings.h"
#include "platform/prefs.h"
#include "platform/printer_list.h"
#include "platform/raw_print.h"
#include "store/api.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tillora::test {
namespace {

// Finds a named child and records a failure with its name when it is missing. The check does not
// end the test and null is returned, so a test that goes on working with the widget asserts the
// pointer itself.
template <typename W>
W* part(QWidget* in, const char* name) {
    W* w = in->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// A spooler that keeps what it was sent.
class CapturingSpooler final : public RawSpooler {
public:
    struct Sent {
        std::string printer, job, bytes;
    };
    // Not owned. A spooler is made anew by the factory and does not outlive its job, so finished
    // jobs go into a list that belongs to the fixture.
    std::vector<Sent>* sent;
    explicit CapturingSpooler(std::vector<Sent>* into) : sent(into) {}
    bool open(const std::string& p) override {
        current.printer = p;
        return true;
    }
    bool startDocument(const std::string& name) override {
        current.job = name;
        return true;
    }
    void startPage() override {}
    // Appends, so a job written in several pieces is still compared as one string.
    bool write(std::string_view bytes) override {
        current.bytes.append(bytes);
        return true;
    }
    void endPage() override {}
    // A job is recorded only here, when its document is ended. One that was opened or written but
    // broken off before that leaves nothing in the list.
    void endDocument() override { sent->push_back(current); }
    void close() override {}
    Sent current;
};

// The system's printer list as a test gives it: `queues`, answered on the
// worker that asks only once let go. What the worker waits on outlives the
// test's object.
class HeldListing {
public:
    explicit HeldListing(std::vector<ListedPrinter> queues) : held(std::make_shared<Held>()) {
        held->queues = std::move(queues);
    }
    // Lets the worker go even when a failed assertion ends the test before release() was called;
    // otherwise it would wait for good.
    ~HeldListing() { release(); }
    // The function holds its own reference to the shared state, so a worker still reading after
    // this object is gone finds the lock and the queues alive. The condition is tested before
    // waiting, so a release that came first is not missed, and a wake-up without a release goes
    // back to waiting.
    PrinterList::Reader reader() const {
        return [held = held] {
            std::unique_lock lock(held->lock);
            held->let.wait(lock, [&] { return held->released; });
            return held->queues;
        };
    }
    // The flag is set under the lock, so a worker cannot test it and fall asleep between the
    // change and the signal. The signal comes after the lock is let go, and reaches all waiters
    // since more than one read may be pending. Calling it twice does no harm, which the destructor
    // relies on.
    void release() {
        {
            const std::lock_guard lock(held->lock);
            held->released = true;
        }
        held->let.notify_all();
    }

private:
    struct Held {
        std::vector<ListedPrinter> queues;
        std::mutex lock;
        std::condition_variable let;
        bool released = false;
    };
    std::shared_ptr<Held> held;
};

class DevicePagesTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Settings and display are shared by the whole process, so they are reset before each test
        // as well as after it; a test does not depend on what ran earlier.
        DeviceSettings::reset();
        CustomerDisplay::reset();
        // The factory captures the fixture and hands out the address of its list, so TearDown has
        // to take it away before the fixture is destroyed.
        RawPrint::setSpoolerForTests([this] { return std::make_unique<CapturingSpooler>(&sent); });
        // This machine lists no printer, whatever the system has.
        PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
    }
    void TearDown() override {
        // The page goes first, while the readers, the display and the window it was made with
        // still stand. The hooks are removed next, and the base fixture is taken down last.
        delete page;
        PrinterList::setReaderForTests({});
        RawPrint::setSpoolerForTests({});
        CustomerDisplay::reset();
        DeviceSettings::reset();
        KitTest::TearDown();
    }
    // `listed`: once its printer list has landed too.
    template <typename Screen>
    Screen* shown(Screen* made, bool listed = true) {
        // Only one page lives at a time: showing another deletes the one before, so widget
        // pointers taken from the earlier page must not be used afterwards. On the first call the
        // pointer is null and the delete does nothing.
        delete page;
        page = made;
        page->setParent(window.get());
        // Gives 924x598, the room a window of 1180x720 leaves for a page.
        page->resize(1180 - 256, 720 - 122);
        window->show();
        page->show();
        QApplication::processEvents();
        if (auto* screen = qobject_cast<DeskScreen*>(page)) settleScreen(screen);
        // Tests that hold the list back pass false here. Waiting for a list that has not been let
        // go would run into the time limit and fail.
        if (listed) settlePrinters(made);
        return made;
    }
    // Until the page's printer list, listed on a worker, has landed.
    template <typename Screen>
    static void settlePrinters(Screen* screen) {
        QElapsedTimer waited;
        waited.start();
        while (screen->listingPrinters() && waited.elapsed() < kHungMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // An assertion in a helper ends only the helper. The failure is recorded, but the calling
        // test goes on.
        ASSERT_FALSE(screen->listingPrinters()) << "the printer list did not land";
        // One more round, so that what the arriving list itself queued has run before the test
        // looks at the page.
        QApplication::processEvents();
    }
    // A staff member without the drawer right, and an owner with the PIN 4321, of one business.
    void staffWithoutDrawerRight() {
        const int64_t biz = business();
        const int64_t owner = user(biz, "Otieno", "shop-owner");
        // The owner signs in first to set the PIN, then the staff member, who stays signed in. The
        // rights are loaded after each sign-in, since they belong to whoever is signed in at that
        // moment.
        signInAndStart(owner);
        DeskPerms::instance().load();
        ManagerPin::setPin(db(), owner, "4321");
        signInAndStart(user(biz, "Wanjiru", "staff"));
        DeskPerms::instance().load();
        // Guards the tests that build on this: with the right already given, no manager would be
        // asked and they would prove nothing.
        ASSERT_FALSE(DeskPerms::instance().can("open_drawer"));
    }
    // Counts the rows with exactly this action text over the whole log, not since the last call,
    // so the expected numbers add up in the course of a test.
    int audits(const std::string& action) {
        return static_cast<int>(db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {action}));
    }

    std::vector<CapturingSpooler::Sent> sent;
    QWidget* page = nullptr;
};

TEST_F(DevicePagesTest, the_drawer_test_asks_for_the_right_or_a_manager_and_leaves_an_activity_row) {
    staffWithoutDrawerRight();
    DeviceSettings::instance().drawerPrinter = QStringLiteral("Front Printer");
    // This machine lists no printer, so the test runs as the button does.
    auto* screen = shown(new TillDevicesScreen());

    // No manager answers: nothing is sent.
    screen->testDrawer();
    // No answer was queued, so the question counts as declined and no job reaches the spooler.
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_TRUE(dialogs->asked[0].text.contains("Open the cash drawer without a sale") ||
                dialogs->asked[0].title.contains("Manager"));

    // A manager approves: the pulse goes to the chosen printer as "Drawer test".
    dialogs->answers.push_back({QStringLiteral("0000"), QStringLiteral("4321")});
    screen->testDrawer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].printer, "Front Printer");
    EXPECT_EQ(sent[0].job, "Drawer test");
    EXPECT_EQ(sent[0].bytes, std::string(kDrawerPulseBytes));
    // One row in all, so the declined attempt above left none.
    EXPECT_EQ(audits("Drawer test"), 1);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Signal sent. The drawer should open.");
}

TEST_F(DevicePagesTest, the_drawer_printer_follows_the_list_and_test_needs_one) {
    signIn();
    DeviceSettings::instance().drawerPrinter = QStringLiteral("Printer that was removed");
    auto* screen = shown(new TillDevicesScreen());
    auto* printer = part<QComboBox>(screen, "devicesDrawerPrinter");
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->currentText(), "No cash drawer") << "a printer the system no longer lists";
    // With "No cash drawer" chosen there is nowhere to send the pulse, so the button is off
    // although a printer name is still saved.
    EXPECT_FALSE(part<QPushButton>(screen, "devicesTestDrawer")->isEnabled());
}

TEST_F(DevicePagesTest, the_display_switches_addresses_and_save) {
    signIn();
    // The display's real port may be taken on this machine; the page only
    // needs a running server to show its lines, and save restarts it.
    auto* screen = shown(new TillDevicesScreen());
    auto* display = part<ToggleSwitch>(screen, "devicesDisplay");
    auto* lan = part<ToggleSwitch>(screen, "devicesDisplayLan");
    ASSERT_TRUE(display && lan);
    EXPECT_FALSE(lan->isEnabled()) << "the tablet switch waits for the display switch";
    EXPECT_TRUE(screen->findChildren<QLabel*>("devicesAddress").isEmpty());
    // Takes effect in the live settings at once and frees the tablet switch, which depends on it.
    // The stored preferences are checked only after Save.
    display->click();
    EXPECT_TRUE(DeviceSettings::instance().display);
    EXPECT_TRUE(lan->isEnabled());
    part<ToggleSwitch>(screen, "devicesTouch")->click();
    EXPECT_TRUE(DeviceSettings::instance().touch) << "the live settings change at once";

    // The display takes the first free port of its range (another program
    // may hold the usual one): the page shows the one it has.
    part<QPushButton>(screen, "devicesSave")->click();
    ASSERT_TRUE(CustomerDisplay::instance().running()) << "every port of the range is taken on this machine";
    // Built from the port in use and not from the usual one, because the display may have moved on
    // within its range.
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(CustomerDisplay::instance().port());
    // The fallback is false, so true can only come from a stored value.
    EXPECT_TRUE(Prefs::instance().getBool(QStringLiteral("dev_display"), false));
    EXPECT_TRUE(Prefs::instance().getBool(QStringLiteral("dev_touch"), false));
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Saved for this computer. Reopen the till tab to apply touch mode.");
    auto lines = screen->findChildren<QLabel*>("devicesAddress");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->text(), address);
    part<QPushButton>(screen, "devicesOpenDisplay")->click();
    // The fixture records the program start instead of carrying it out, so the test can check that
    // the address is its only argument.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].arguments, QStringList{address});

    // With the tablet switch on, each IPv4 address of the computer with the port.
    part<ToggleSwitch>(screen, "devicesDisplayLan")->click();
    part<QPushButton>(screen, "devicesSave")->click();
    lines = screen->findChildren<QLabel*>("devicesAddress");
    // One line for this computer, then one for each network address. A machine without a network
    // has no addresses and keeps the single line, and the loop below does not run.
    ASSERT_EQ(lines.size(), 1 + screen->addresses().size());
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i]->text().endsWith(QStringLiteral(":%1   (from a tablet)").arg(CustomerDisplay::instance().port())))
            << lines[i]->text().toStdString();
        EXPECT_EQ(QHostAddress(screen->addresses()[i - 1]).protocol(), QAbstractSocket::IPv4Protocol);
    }

    // Off and saved: the server stops and the lines go.
    part<ToggleSwitch>(screen, "devicesDisplay")->click();
    part<QPushButton>(screen, "devicesSave")->click();
    EXPECT_FALSE(CustomerDisplay::instance().running());
    EXPECT_TRUE(screen->findChildren<QLabel*>("devicesAddress").isEmpty());
}

// The tablet switch lets any device on the shop network reach this computer:
// staff need a manager's PIN to turn it on (closing it, or keeping what is
// saved, asks nothing), and each saved change is in the activity log. The
// display itself stays off here, so no server listens during the test.
TEST_F(DevicePagesTest, opening_the_display_to_the_shop_network_takes_the_owner_or_a_managers_pin_and_is_logged) {
    staffWithoutDrawerRight();
    auto* screen = shown(new TillDevicesScreen());
    auto* display = part<ToggleSwitch>(screen, "devicesDisplay");
    auto* lan = part<ToggleSwitch>(screen, "devicesDisplayLan");
    ASSERT_TRUE(display && lan);
    // The tablet switch is disabled until the display is on, and a click on a disabled switch
    // would do nothing.
    display->click();

    lan->click(); // no PIN given
    // The refused click is taken back on the switch itself as well as in the settings, so the page
    // does not show something that is not in force.
    EXPECT_FALSE(lan->isChecked());
    EXPECT_FALSE(DeviceSettings::instance().displayLan);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text.toStdString(),
              "Opening the customer display to the shop network is not allowed for your account.");

    dialogs->answers.push_back({QStringLiteral("4321")});
    lan->click();
    EXPECT_TRUE(lan->isChecked());
    EXPECT_TRUE(DeviceSettings::instance().displayLan);
    // The approval is logged at the moment it is given, the opening only with the save. Approval
    // without a save thus leaves this row alone.
    EXPECT_EQ(audits("Manager approved"), 1);
    EXPECT_EQ(audits("Customer display opened to the shop network"), 0) << "only a saved change is logged";
    // Switched off again before the save, so that no server starts. The tablet choice is stored
    // all the same, as the next checks show.
    display->click();
    part<QPushButton>(screen, "devicesSave")->click();
    EXPECT_FALSE(CustomerDisplay::instance().running());
    EXPECT_TRUE(Prefs::instance().getBool(QStringLiteral("dev_display_lan"), false));
    EXPECT_EQ(audits("Customer display opened to the shop network"), 1);

    // What is saved already is kept without a question; closing asks nothing.
    screen = shown(new TillDevicesScreen());
    // Only to enable the tablet switch again, since the display was saved as off.
    part<ToggleSwitch>(screen, "devicesDisplay")->click();
    lan = part<ToggleSwitch>(screen, "devicesDisplayLan");
    // The switch starts on, as saved. The first click closes it and the second opens it again,
    // which only returns to what is stored, so no PIN is asked.
    lan->click();
    lan->click();
    EXPECT_TRUE(lan->isChecked());
    // Closed for good this time, and the display off once more, so the save below stores the
    // closing without starting a server.
    lan->click();
    part<ToggleSwitch>(screen, "devicesDisplay")->click();
    part<QPushButton>(screen, "devicesSave")->click();
    // Still the two questions from the first page: the one declined and the one approved.
    EXPECT_EQ(dialogs->asked.size(), 2u);
    // The fallback is true here, the opposite of the earlier check, so false can only be the
    // stored value and not a missing one.
    EXPECT_FALSE(Prefs::instance().getBool(QStringLiteral("dev_display_lan"), true));
    EXPECT_EQ(audits("Customer display closed to this computer only"), 1);
    part<QPushButton>(screen, "devicesSave")->click();
    EXPECT_EQ(audits("Customer display closed to this computer only"), 1) << "a save that changes nothing logs nothing";
    EXPECT_EQ(audits("Customer display opened to the shop network"), 1);
}

TEST_F(DevicePagesTest, a_display_that_could_not_start_says_so_and_why_and_starts_once_a_port_is_free) {
    signIn();
    std::vector<std::unique_ptr<QTcpServer>> squatters;
    for (uint16_t i = 0; i < CustomerDisplay::kPortCount; ++i) {
        squatters.push_back(std::make_unique<QTcpServer>());
        // The result is not looked at, because a port some other program already holds is just as
        // taken. The range runs from 8765 to 8774, which makes ten ports.
        squatters.back()->listen(QHostAddress::LocalHost, static_cast<uint16_t>(CustomerDisplay::kPort + i));
    }
    // As at start-up: switched on, and every port of the range taken.
    DeviceSettings::instance().display = true;
    // start() returns a value when it fails and nothing when it succeeds, so has_value() here
    // means that the display did not start.
    ASSERT_TRUE(CustomerDisplay::instance().start(false).has_value());
    // Made after the failed start, so the page has to learn of the failure from the display and
    // not from an attempt of its own.
    auto* screen = shown(new TillDevicesScreen());
    EXPECT_TRUE(screen->findChildren<QLabel*>("devicesAddress").isEmpty());
    EXPECT_FALSE(screen->findChild<QPushButton*>("devicesOpenDisplay"));
    EXPECT_EQ(part<QLabel>(screen, "devicesDisplayDown")->text(), "The customer display is not running.");
    EXPECT_EQ(part<QLabel>(screen, "devicesDisplayError")->text(),
              "Could not start the customer display on ports 8765 to 8774: The bound address is already in use. "
              "Save to try again.");

    // A port set free and Save: the address is shown and the failure gone.
    squatters.clear();
    // The ports were freed on the line above, as destroying a QTcpServer closes it. Save then
    // makes the new attempt that the error text offers.
    part<QPushButton>(screen, "devicesSave")->click();
    ASSERT_TRUE(CustomerDisplay::instance().running());
    EXPECT_FALSE(screen->findChild<QLabel*>("devicesDisplayError"));
    const auto lines = screen->findChildren<QLabel*>("devicesAddress");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("http://127.0.0.1:%1").arg(CustomerDisplay::instance().port()));
}

// The usual port held by another copy of the program (its display answers
// there) or by another program: the page says who holds it and where this
// display is, since a tablet bookmarked to the usual port shows the other.
TEST_F(DevicePagesTest, the_page_says_when_another_copy_or_program_holds_the_usual_port) {
    signIn();
    DeviceSettings::instance().display = true;
    // Makes a fresh page for each reading, so the text reflects who holds the port at that moment.
    // An absent label reads as an empty string.
    const auto note = [this] {
        auto* screen = shown(new TillDevicesScreen());
        auto* label = screen->findChild<QLabel*>("devicesUsualPort");
        return label ? label->text() : QString();
    };
    {
        // Another copy's display on 8765.
        QString error;
        // Its display answers /state as the program's does.
        auto feed = std::make_shared<DisplayFeed>();
        feed->set(R"({"status":"idle","pharmacy":"Other copy"})");
        // Given a single port, so this server takes 8765 or fails; it cannot move on to another
        // port of the range.
        auto other = DisplayServer::start(false, {CustomerDisplay::kPort}, DisplayLimits{}, feed, error);
        // A port already taken on the machine says nothing about the program, so the test is
        // skipped and not failed.
        if (!other) GTEST_SKIP() << "port 8765 is in use on this machine: " << error.toStdString();
        ASSERT_EQ(CustomerDisplay::instance().start(false), std::nullopt);
        const uint16_t port = CustomerDisplay::instance().port();
        // The display found 8765 taken and went on to a later port, which is the number the note
        // has to name.
        ASSERT_NE(port, CustomerDisplay::kPort);
        EXPECT_EQ(CustomerDisplay::instance().usualPortHolder(), CustomerDisplay::PortHolder::tillora);
        EXPECT_EQ(note(), QStringLiteral("Another copy of Tillora on this computer holds port 8765, so this display "
                                         "uses port %1. A screen or tablet opened at port 8765 shows the other copy's "
                                         "sales: open the address above instead.")
                              .arg(port));
    }
    {
        // Another program, which answers nothing, on 8765.
        QTcpServer squatter;
        // The port can be taken again because the other copy's server was destroyed at the end of
        // the block above.
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, CustomerDisplay::kPort));
        ASSERT_EQ(CustomerDisplay::instance().start(false), std::nullopt);
        // This server accepts connections but answers nothing, so the holder is not taken for a
        // copy of the program.
        EXPECT_EQ(CustomerDisplay::instance().usualPortHolder(), CustomerDisplay::PortHolder::other);
        EXPECT_EQ(note(), QStringLiteral("Another program on this computer holds port 8765, so this display uses port "
                                         "%1. Open the address above on the display.")
                              .arg(CustomerDisplay::instance().port()));
    }
    // The usual port free again: nothing to say.
    ASSERT_EQ(CustomerDisplay::instance().start(false), std::nullopt);
    // Starting again goes back to the beginning of the range, so the display leaves its substitute
    // port once the usual one is free.
    EXPECT_EQ(CustomerDisplay::instance().port(), CustomerDisplay::kPort);
    EXPECT_EQ(CustomerDisplay::instance().usualPortHolder(), CustomerDisplay::PortHolder::none);
    EXPECT_TRUE(note().isEmpty());
}

// The printers are listed on a worker, so the page shows at once: meanwhile
// with the drawer printer as saved (or as picked meanwhile), then with the
// system's list, where the live choice stays chosen while it is listed, and
// a printer the system no longer lists shows as "No cash drawer" without
// the saved setting being changed behind the user's back.
TEST_F(DevicePagesTest, the_drawer_printer_list_lands_later_and_keeps_the_choice) {
    signIn();
    struct Case {
        const char* name;
        QString saved;
        bool pickNoneMeanwhile;
        QString shownAfter;
        QString liveAfter;
    };
    // The cases set apart what the box shows and what the setting holds. In the second they
    // differ: the box says "No cash drawer" while "Gone Printer" stays in the setting. In the
    // third the user picked none, so the setting is really emptied.
    const Case cases[] = {
        {"saved and listed", QStringLiteral("Front Printer"), false, QStringLiteral("Front Printer"),
         QStringLiteral("Front Printer")},
        {"saved, no longer listed", QStringLiteral("Gone Printer"), false, QStringLiteral("No cash drawer"),
         QStringLiteral("Gone Printer")},
        {"none picked meanwhile", QStringLiteral("Front Printer"), true, QStringLiteral("No cash drawer"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldListing listing({{QStringLiteral("Back Office"), QString(), false},
                             {QStringLiteral("Front Printer"), QStringLiteral("Receipt printer"), true}});
        // Set before the page is made, since the page asks for the list as it is shown.
        PrinterList::setReaderForTests(listing.reader());
        DeviceSettings::instance().drawerPrinter = c.saved;
        // Without waiting for the list, which stays held until release() below.
        auto* screen = shown(new TillDevicesScreen(), false);
        auto* printer = part<QComboBox>(screen, "devicesDrawerPrinter");
        auto* test = part<QPushButton>(screen, "devicesTestDrawer");
        ASSERT_TRUE(printer && test);
        EXPECT_EQ(screen->status(), DeskScreen::Status::shown) << "the page does not wait for the list";
        EXPECT_TRUE(screen->listingPrinters());
        // Until the list arrives the saved name is shown as it stands, even for a printer that
        // will turn out to be gone, and the test button can be used.
        EXPECT_EQ(printer->currentText(), c.saved);
        EXPECT_TRUE(test->isEnabled());
        // Index 0 is "No cash drawer". A choice made while the list is pending has to outlast its
        // arrival.
        if (c.pickNoneMeanwhile) printer->setCurrentIndex(0);

        listing.release();
        settlePrinters(screen);
        // The same box object is filled, so a user who is just using it does not lose it, and the
        // pointers taken above stay valid.
        EXPECT_EQ(part<QComboBox>(screen, "devicesDrawerPrinter"), printer) << "filled in place";
        QStringList items;
        for (int i = 0; i < printer->count(); ++i) items << printer->itemText(i);
        // "Front Printer" was handed over second but is marked as default, so it comes before
        // "Back Office". This box shows the queue name and not the description "Receipt printer".
        EXPECT_EQ(items, (QStringList{"No cash drawer", "Front Printer", "Back Office"})) << "the default first";
        EXPECT_EQ(printer->currentText(), c.shownAfter);
        EXPECT_EQ(DeviceSettings::instance().drawerPrinter, c.liveAfter);
        // The button follows what the box shows, not the saved setting: in the second case a name
        // is still saved, yet there is no printer to test.
        EXPECT_EQ(test->isEnabled(), c.shownAfter != QStringLiteral("No cash drawer"));
        PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
    }
}

TEST(DisplayAddresses, only_ipv4_addresses_that_are_not_loopback) {
    // On a machine without a network the list is empty and the test passes with nothing to check.
    for (const QString& address : displayLanAddresses()) {
        const QHostAddress ip(address);
        EXPECT_EQ(ip.protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
        EXPECT_FALSE(ip.isLoopback()) << address.toStdString();
    }
}

class SettingsPageTest : public DevicePagesTest {
protected:
    void SetUp() override {
        DevicePagesTest::SetUp();
        biz = signIn();
        // Added in this order. The tests below rely on it and take the first switch for Cash and
        // the second for M-Pesa.
        Api::post("payment-types", Json{{"name", "Cash"}});
        Api::post("payment-types", Json{{"name", "M-Pesa"}});
    }
    PharmacySettingsScreen* settings() { return shown(new PharmacySettingsScreen()); }
    int64_t biz = 0;
};

TEST_F(SettingsPageTest, details_are_saved_trimmed_and_the_rest_of_the_program_sees_them) {
    auto* screen = settings();
    EXPECT_EQ(part<DeskField>(screen, "settingsName")->text(), "Afya Chemist");
    // Spaces at both ends must be gone from the stored row, which the checks below compare
    // exactly.
    part<DeskField>(screen, "settingsName")->setText("  Afya Chemist Kilimani  ");
    part<DeskField>(screen, "settingsPhone")->setText(" 0722 000 111 ");
    part<DeskField>(screen, "settingsLocation")->setText("");
    // Written behind the page's back, after the page has loaded. The location field is empty, so
    // the save must clear even an address the page never showed.
    db().run("UPDATE businesses SET address = 'Old road' WHERE id = ?", {biz});
    part<QPushButton>(screen, "settingsSaveDetails")->click();
    const Json row = *db().queryOne("SELECT companyName, phoneNumber, address FROM businesses WHERE id = ?", {biz});
    EXPECT_EQ(row["companyName"], "Afya Chemist Kilimani");
    EXPECT_EQ(row["phoneNumber"], "0722 000 111");
    EXPECT_TRUE(row["address"].is_null() || row["address"] == "") << row.dump();
    // The signed-in state holds its own copy of the name, so the save must refresh that copy as
    // well as the row.
    EXPECT_EQ(state().pharmacyName(), "Afya Chemist Kilimani");
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Pharmacy details saved.");
    EXPECT_FALSE(part<QPushButton>(screen, "settingsProfile")->isEnabled());
}

TEST_F(SettingsPageTest, printing_changes_only_on_save_and_a_vanished_printer_is_asked_each_time) {
    PrintSettings stored;
    stored.printerUrl = QStringLiteral("Printer that was removed");
    stored.printerName = QStringLiteral("Old");
    // Stored before the page is made, since the page reads the settings as it loads. The fixture
    // lists no printers, so this one counts as vanished.
    stored.save(db(), biz);
    auto* screen = settings();
    EXPECT_EQ(part<QComboBox>(screen, "settingsPrinter")->currentText(), "Ask each time (Windows print dialog)");
    // The paper segments are 80 mm at 0, 58 mm at 1 and A4 at 2. The choice lives in the page's
    // edited copy, while the stored size is still 80.
    part<DeskSegmented>(screen, "settingsPaper")->setCurrent(2);
    EXPECT_EQ(screen->editedPrint().size, "A4");
    EXPECT_EQ(PrintSettings::load(db(), biz).size, "80") << "nothing stored before Save printing";

    part<ToggleSwitch>(screen, "settingsAutoPrint")->click();
    part<DeskField>(screen, "settingsThanks")->setText("  Asante sana!  ");
    part<QPushButton>(screen, "settingsSavePrint")->click();
    const PrintSettings back = PrintSettings::load(db(), biz);
    EXPECT_EQ(back.size, "A4");
    EXPECT_TRUE(back.autoPrint);
    EXPECT_EQ(back.footer, "Asante sana!");
    // A printer left out and one stored as an empty text both mean "ask each time", so either is
    // accepted.
    EXPECT_FALSE(back.printerUrl.has_value() && !back.printerUrl->isEmpty()) << "the vanished printer is not kept";
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Printing settings saved.");
}

// The page's own language switch shows the whole page in Swahili at once,
// the forms kept from before included, and what was typed but not saved
// stays; back in English every text is English again.
TEST_F(SettingsPageTest, the_language_switch_shows_the_whole_page_in_the_chosen_language_and_keeps_what_was_typed) {
    auto* screen = settings();
    part<DeskField>(screen, "settingsName")->setText("Afya Chemist Kilimani");
    const auto fieldLabel = [&](const char* name) {
        return part<DeskField>(screen, name)->findChild<QLabel*>("fieldLabel")->text();
    };
    // Clicked like a user's choice, on the second segment, which is Swahili.
    part<DeskSegmented>(screen, "settingsLanguage")->segment(1)->click();
    QApplication::processEvents();
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_EQ(fieldLabel("settingsName"), "Jina la famasia");
    EXPECT_EQ(fieldLabel("settingsLocation"), "Mahali");
    EXPECT_EQ(part<QPushButton>(screen, "settingsSaveDetails")->text(), "Hifadhi maelezo");
    EXPECT_EQ(part<QPushButton>(screen, "settingsTestPrint")->text(), "Jaribu printa");
    EXPECT_EQ(part<DeskSegmented>(screen, "settingsPaper")->segment(0)->text(), "Roli 80 mm");
    EXPECT_EQ(part<QComboBox>(screen, "settingsPrinter")->itemText(0), "Uliza kila mara (dirisha la Windows)");
    EXPECT_EQ(part<ToggleSwitch>(screen, "settingsAutoPrint")->accessibleName(),
              "Chapisha risiti yenyewe baada ya kila mauzo");
    EXPECT_EQ(part<QPushButton>(screen, "settingsAddMethod")->text(), "Ongeza");
    // A payment method is a name of the pharmacy's: it stays as it is.
    QStringList methods;
    // The spoken name of each switch is the method's own name, which makes it the place to see
    // whether a name was translated by mistake.
    for (const ToggleSwitch* t : screen->findChildren<ToggleSwitch*>("settingsMethod")) methods << t->accessibleName();
    EXPECT_TRUE(methods.contains("Cash") && methods.contains("M-Pesa")) << methods.join(", ").toStdString();
    EXPECT_EQ(part<DeskField>(screen, "settingsName")->text(), "Afya Chemist Kilimani");
    // The save shows that the kept text is what the form really sends, not merely what it
    // displays, and its message appears in the new language.
    part<QPushButton>(screen, "settingsSaveDetails")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Maelezo ya famasia yamehifadhiwa.");
    EXPECT_EQ(state().pharmacyName(), "Afya Chemist Kilimani");

    part<DeskSegmented>(screen, "settingsLanguage")->segment(0)->click();
    QApplication::processEvents();
    EXPECT_EQ(state().locale(), "en");
    EXPECT_EQ(fieldLabel("settingsName"), "Pharmacy name");
    EXPECT_EQ(part<QPushButton>(screen, "settingsSaveDetails")->text(), "Save details");
    EXPECT_EQ(part<DeskSegmented>(screen, "settingsPaper")->segment(2)->text(), "A4 page");
    EXPECT_EQ(part<QComboBox>(screen, "settingsPrinter")->itemText(0), "Ask each time (Windows print dialog)");
}

TEST_F(SettingsPageTest, a_test_print_without_any_sale_says_so_and_saves_nothing) {
    auto* screen = settings();
    part<DeskSegmented>(screen, "settingsPaper")->setCurrent(1);
    part<QPushButton>(screen, "settingsTestPrint")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Make one sale first, then test the printer with its receipt.");
    // The chosen 58 mm was not stored: without a sale the test stops before the step that saves
    // the choices.
    EXPECT_EQ(PrintSettings::load(db(), biz).size, "80");
}

TEST_F(SettingsPageTest, payment_methods_switch_add_and_refuse_names_taken_in_other_letters) {
    auto* screen = settings();
    auto switches = screen->findChildren<ToggleSwitch*>("settingsMethod");
    ASSERT_EQ(switches.size(), 2);
    EXPECT_TRUE(switches[0]->isChecked());
    switches[1]->click();
    settleScreen(screen);
    // An off state may be stored as the number 0 or as the text 'false', so both are counted.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM payment_types WHERE name = 'M-Pesa' AND status IN (0, 'false')"), 1);
    // Fetched again, since the list is read anew after a change and the earlier pointers may
    // belong to replaced rows.
    switches = screen->findChildren<ToggleSwitch*>("settingsMethod");
    ASSERT_EQ(switches.size(), 2);
    EXPECT_FALSE(switches[1]->isChecked()) << "the list read again shows it off";

    // Set up before the click that opens the dialog. The one dialog goes through three saves:
    // empty, a name taken, and a good one. It must stay open after the first two.
    answerNext([](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New payment method");
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "an empty name";
        // Differs from the existing "M-Pesa" only in its capitals, which is enough to be refused.
        dialog.findChild<DeskField*>("settingsNewName")->setText("m-pesa");
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(DeskToast::current(&dialog));
        // The message is looked up on the dialog and not on the window, because a refusal is shown
        // where the user is typing.
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "The name has already been taken.");
        dialog.findChild<DeskField*>("settingsNewName")->setText("  Card  ");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    part<QPushButton>(screen, "settingsAddMethod")->click();
    settleScreen(screen);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM payment_types WHERE name = 'Card'"), 1);
    // The two from the fixture and "Card"; the refused names added no row.
    EXPECT_EQ(screen->findChildren<ToggleSwitch*>("settingsMethod").size(), 3);
}

// Counts the times a widget loses the keyboard focus.
class FocusLosses final : public QObject {
public:
    int count = 0;
    // Returning false lets every event go on to the widget, so watching does not change how it
    // behaves.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) ++count;
        return false;
    }
};

// A write anywhere (a sale at the till) reads the lists again; what is being
// typed stays as it is: the text, the keyboard in its field with its
// selection, so the next keys land where the user types.
TEST_F(SettingsPageTest, a_write_elsewhere_leaves_the_field_being_typed_in_alone) {
    auto* screen = settings();
    window->activateWindow();
    // A widget reports focus only in an active window, so the window is made active before the
    // field is given the keyboard.
    QApplication::setActiveWindow(window.get());
    QLineEdit* name = part<DeskField>(screen, "settingsName")->lineEdit();
    name->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(name->hasFocus());
    name->selectAll();
    type(name, "Afya Bora");
    // Position 5 is just behind "Afya " and the length 4 covers "Bora".
    name->setSelection(5, 4);
    FocusLosses losses;
    // Installed after the field has the focus and its text, so only losses caused by the reload
    // are counted.
    name->installEventFilter(&losses);
    const int loads = screen->loadCount();
    DeskState::instance().touch();
    settleScreen(screen);
    // Without a reload the checks that follow would pass without proving anything.
    EXPECT_GT(screen->loadCount(), loads) << "the lists are read again";
    EXPECT_EQ(losses.count, 0) << "the field never lost the keyboard";
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->selectedText(), "Bora");
    // Sent to whatever has the focus, as real keys would be. The selected "Bora" is replaced by
    // "Plus", which gives "Afya Plus".
    type(QApplication::focusWidget(), "Plus");
    EXPECT_EQ(name->text(), "Afya Plus");
    EXPECT_EQ(screen->findChildren<ToggleSwitch*>("settingsMethod").size(), 2);
    name->removeEventFilter(&losses);
}

// The store refuses every change of a payment method; reads still work.
class RefusingWrites final : public HttpClient {
public:
    // Goes by the path, not by the method of the request. The slash at the end matters: a change
    // names one payment method behind it, while reading the list ends in "payment-types" and goes
    // on to the inner client.
    HttpResponse send(const HttpRequest& request) override {
        if (request.url.path().contains("payment-types/")) {
            HttpResponse refused;
            refused.status = 422;
            refused.body = R"({"message":"This payment method is used by an open shift."})";
            return refused;
        }
        return inner.send(request);
    }

private:
    OfflineHttpClient inner;
};

TEST_F(SettingsPageTest, a_refused_switch_is_a_toast_and_the_switch_stays) {
    auto* screen = settings();
    // Swapped in after the page has loaded; from here on a change is refused, but the reload after
    // it still works.
    Api::setClient(std::make_unique<RefusingWrites>());
    // value(1) gives null when there are fewer than two switches, which the assertion then
    // reports.
    auto* mpesa = screen->findChildren<ToggleSwitch*>("settingsMethod").value(1);
    ASSERT_TRUE(mpesa);
    const int loads = screen->loadCount();
    mpesa->click();
    settleScreen(screen);
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "This payment method is used by an open shift.");
    EXPECT_GT(screen->loadCount(), loads) << "the list is read again";
    // The switches are fetched after the reload, so the state checked is the one read back from
    // the store and not the one the click left behind.
    const auto switches = screen->findChildren<ToggleSwitch*>("settingsMethod");
    ASSERT_EQ(switches.size(), 2);
    EXPECT_TRUE(switches[1]->isChecked());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM payment_types WHERE status IN (0, 'false')"), 0);
}

TEST_F(SettingsPageTest, vat_rates_must_be_numbers_from_0_to_100) {
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"16", true}, {"7.5", true}, {"0", true}, {"100", true}, {"abc", false},
                 {"", false},  {"-1", false}, {"101", false}, {"16%", false}};
    // Both ends of the range count as valid, 0 as well as 100. "16%" is refused although a rate is
    // displayed that way: the sign is never part of what is typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.accepted)
            EXPECT_NO_THROW(vatRateOf(QString::fromUtf8(c.typed)));
        else
            EXPECT_THROW(vatRateOf(QString::fromUtf8(c.typed)), FormatError);
    }
    auto* screen = settings();
    EXPECT_TRUE(screen->findChildren<QWidget*>("settingsRate").isEmpty());
    // The dialog first gets a word for the rate and must stay open, then a number. The percent
    // sign in the name is allowed, as only the rate is read as a number.
    answerNext([](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New VAT rate");
        dialog.findChild<DeskField*>("settingsNewName")->setText("VAT 16%");
        dialog.findChild<DeskField*>("settingsNewRate")->setText("sixteen");
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(DeskToast::current(&dialog));
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Enter a rate from 0 to 100.");
        dialog.findChild<DeskField*>("settingsNewRate")->setText("16");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    part<QPushButton>(screen, "settingsAddRate")->click();
    settleScreen(screen);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM taxes WHERE name = 'VAT 16%' AND rate = 16"), 1);
    // The refused "sixteen" must not have been stored as a rate of 0.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM taxes WHERE rate = 0"), 0);
    const auto rows = screen->findChildren<QWidget*>("settingsRate");
    ASSERT_EQ(rows.size(), 1);
    bool shown16 = false;
    // The row holds several labels and the rate has no name of its own, so one label with exactly
    // "16%" is enough.
    for (QLabel* l : rows[0]->findChildren<QLabel*>()) shown16 = shown16 || l->text() == "16%";
    EXPECT_TRUE(shown16);
}

// Pictures of both pages in both palettes at the body sizes of windows of
// 1180x720 and 1440x900, with long names, left in the build folder.
TEST_F(SettingsPageTest, screenshots_in_both_palettes_with_long_names) {
    db().run("UPDATE businesses SET companyName = ?, address = ? WHERE id = ?",
             {"Afya Bora Community Pharmacy and Wellness Centre Kilimani Branch",
              "Shop 14, Ground Floor, Yaya Centre, Argwings Kodhek Road, Nairobi", biz});
    // The row was changed directly in the database, so the state has to read it again before the
    // long name can appear.
    state().reloadBusiness();
    Api::post("payment-types", Json{{"name", "Equity Bank Paybill 247247 (account: invoice number)"}});
    Api::post("taxes", Json{{"name", "VAT 16% standard rate for cosmetics and non-medical goods"}, {"rate", 16}});
    Api::post("taxes", Json{{"name", "Exempt"}, {"rate", 0}});
    DeviceSettings::instance().drawerPrinter = QStringLiteral("EPSON TM-T20III Receipt Printer on USB001 (front counter)");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    // Two palettes, two sizes and two pages make eight pictures.
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const bool devices : {false, true}) {
                // The two branches give different page classes, so both are cast to QWidget. Each
                // call to shown() deletes the page of the turn before, so no pointer is carried
                // over.
                QWidget* screen = devices ? static_cast<QWidget*>(shown(new TillDevicesScreen()))
                                          : static_cast<QWidget*>(settings());
                // shown() has already given 924x598, which suits the smaller window; for 1440x900
                // this makes it 1184x778.
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                QApplication::processEvents();
                const QString name = QStringLiteral("%1-%2-%3x%4")
                                         .arg(devices ? "devices" : "settings", dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
            }
        }
    }
    // Back to the light palette, so the dark one of the last turn is not left on for later tests.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

// The receipt printer too is listed on a worker: meanwhile the saved one
// shows as chosen; once the list lands it stays chosen, under the name the
// system gives it, and what Save printing stores is unchanged.
TEST_F(SettingsPageTest, the_receipt_printer_list_lands_later_and_the_saved_printer_stays_chosen) {
    PrintSettings stored;
    // The queue is what identifies the printer; the name is only what is shown for it.
    stored.printerUrl = QStringLiteral("Front Printer");
    stored.printerName = QStringLiteral("Receipt printer");
    stored.save(db(), biz);
    HeldListing listing({{QStringLiteral("Back Office"), QString(), false},
                         {QStringLiteral("Front Printer"), QStringLiteral("Receipt printer"), true}});
    PrinterList::setReaderForTests(listing.reader());
    auto* screen = shown(new PharmacySettingsScreen(), false);
    auto* printer = part<QComboBox>(screen, "settingsPrinter");
    ASSERT_TRUE(printer);
    EXPECT_TRUE(screen->listingPrinters());
    // With no list yet, the box can show only what was saved, so the stored name appears without
    // the "(default)" mark.
    EXPECT_EQ(printer->currentText(), "Receipt printer");
    // Even before the list lands the edited settings hold the queue, so the saved printer is not
    // lost while waiting.
    EXPECT_EQ(screen->editedPrint().printerUrl.value_or(QString()), "Front Printer");

    listing.release();
    settlePrinters(screen);
    QStringList items;
    for (int i = 0; i < printer->count(); ++i) items << printer->itemText(i);
    // "Back Office" has an empty description and is shown by its queue name. The default printer
    // comes first of the two and carries the mark.
    EXPECT_EQ(items, (QStringList{"Ask each time (Windows print dialog)", "Receipt printer (default)", "Back Office"}));
    EXPECT_EQ(printer->currentText(), "Receipt printer (default)");
    part<QPushButton>(screen, "settingsSavePrint")->click();
    // The stored value is still the queue; neither the description nor the mark from the box gets
    // into it.
    EXPECT_EQ(PrintSettings::load(db(), biz).printerUrl.value_or(QString()), "Front Printer");
}

} // namespace
} // namespace tillora::test
