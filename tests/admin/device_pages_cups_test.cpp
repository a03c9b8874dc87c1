// The Test buttons of Till Devices and Pharmacy Settings against real queues
// of the private CUPS: the drawer pulse arrives byte for byte, and "Test with
// last sale" saves the choices first, then prints the newest sale on them.
#include "admin/pharmacy_settings_screen.h"
#include "admin/till_devices_screen.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/print.h"
#include "desk/kit/segmented.h"
#include "desk/kit/kit_fixture.h"
#include "desk/printing/print_settings.h"
#include "print/print_support.h"
#include "print/private_cups.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Stands in for the print dialog: it counts each question and declines it, so a print path that
// asks by mistake shows in the count and does not leave the test waiting for a person.
class NeverAsked final : public DeskPrintDialog {
public:
    int asked = 0;
    bool ask(QWidget*, QPrinter&) override {
        ++asked;
        return false;
    }
};

class DevicePagesCupsTest : public KitTest {
protected:
    void SetUp() override {
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << "private CUPS unavailable: " << why.toStdString();
        KitTest::SetUp();
        // Output of an earlier run is removed first, so that what a test captures can only come
        // from its own print.
        QFile::remove(kDir + QStringLiteral("/out/drawer.bin"));
        QFile::remove(kDir + QStringLiteral("/out/receipt.pdf"));
        auto dialog = std::make_unique<NeverAsked>();
        // The plain pointer is kept for reading the count, since ownership moves to
        // DeskPrintDialog on the next line. It must not be used after the dialog is replaced in
        // TearDown.
        printDialog = dialog.get();
        DeskPrintDialog::set(std::move(dialog));
        DeviceSettings::reset();
        shop = ownerWithPharmacy(db());
        state().start();
        DeskPerms::instance().load();
    }
    void TearDown() override {
        // Googletest calls TearDown even when SetUp skipped. The pointer is then still null, and
        // there is nothing set up to undo.
        if (!printDialog) return;
        // The page is a child of the window, so it is deleted before the base fixture takes its
        // own things down.
        delete page;
        DeskPrintDialog::set(nullptr);
        DeviceSettings::reset();
        KitTest::TearDown();
    }
    template <typename Screen>
    Screen* shown(Screen* made) {
        page = made;
        page->setParent(window.get());
        window->show();
        page->show();
        QApplication::processEvents();
        // The queues are listed on a worker: until that list has landed.
        QElapsedTimer waited;
        waited.start();
        // Events have to run here, because the worker's result reaches the page through the event
        // loop. The time limit turns a list that never comes into a failure instead of a hang.
        while (made->listingPrinters() && waited.elapsed() < kHungMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(made->listingPrinters()) << "the printer list did not land";
        return made;
    }
    // Looks the queue up by the item's data, not by the text shown. A missing box and a missing
    // queue both give -1, which the callers' "greater than 0" refuses along with the first entry.
    static int indexOf(QComboBox* box, const QString& value) { return box ? box->findData(value) : -1; }

    Pharmacy shop;
    NeverAsked* printDialog = nullptr;
    QWidget* page = nullptr;
};

TEST_F(DevicePagesCupsTest, test_drawer_sends_the_pulse_to_the_queue_chosen_on_the_page) {
    auto* screen = shown(new TillDevicesScreen());
    auto* printer = screen->findChild<QComboBox*>("devicesDrawerPrinter");
    const int drawer = indexOf(printer, QStringLiteral("TestDrawer"));
    ASSERT_GT(drawer, 0) << "the queue is listed";
    printer->setCurrentIndex(drawer);
    auto* test = screen->findChild<QPushButton*>("devicesTestDrawer");
    ASSERT_TRUE(test && test->isEnabled());
    test->click();
    // The length is given because the third byte is zero: without it the array would end after two
    // bytes.
    EXPECT_EQ(captured(QStringLiteral("drawer.bin")), QByteArray("\x1b\x70\x00\x19\xfa", 5));
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Drawer test'"), 1);
}

TEST_F(DevicePagesCupsTest, test_with_last_sale_saves_first_then_prints_on_the_chosen_paper) {
    const int64_t amoxil = addProduct("Amoxil 250mg caps", {{"AX1", 50, "2030-06-30", 20, 35}});
    // The test print needs a sale to print. Two units at 35 make the 70 paid.
    addSale({{amoxil, "AX1", 2, 35}}, shop.cash, 70);
    auto* screen = shown(new PharmacySettingsScreen());
    auto* printer = screen->findChild<QComboBox*>("settingsPrinter");
    const int receipt = indexOf(printer, QStringLiteral("TestReceipt"));
    ASSERT_GT(receipt, 0);
    printer->setCurrentIndex(receipt);
    // Qt emits activated only when a person picks an item, not on setCurrentIndex, so the signal
    // is sent by hand.
    emit printer->activated(receipt);
    screen->findChild<DeskSegmented*>("settingsPaper")->setCurrent(1);
    screen->findChild<QPushButton*>("settingsTestPrint")->click();

    const PrintSettings stored = PrintSettings::load(db(), shop.businessId);
    EXPECT_EQ(stored.size, "58");
    EXPECT_EQ(stored.printerUrl.value_or(QString()), "TestReceipt");
    EXPECT_EQ(printDialog->asked, 0) << "printed straight to the saved queue";
    const QByteArray pdf = captured(QStringLiteral("receipt.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const auto sizes = pdfPageSizes(pdf);
    ASSERT_FALSE(sizes.empty());
    // The width is in points, 72 to the inch: 58 mm / 25.4 * 72 is about 164.4, within the
    // tolerance of 1.
    EXPECT_NEAR(sizes[0].first, 164, 1);
}

} // namespace
} // namespace tillora::test
