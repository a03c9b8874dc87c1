// The Z report's print dialog against the queues of the private CUPS, where
// the cash drawer's raw queue ("TestDrawer") sorts before the receipt
// printer: the dialog opens on the saved receipt printer, or with none the
// system's default, and never on the drawer's queue.
#include "desk/devices/device_settings.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/printing/print_settings.h"
#include "office/day_end_screen.h"
#include "print/private_cups.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Notes the printer each print dialog opened on and cancels it.
class OpenedOn final : public DeskPrintDialog {
public:
    QStringList printers;
    bool ask(QWidget*, QPrinter& printer) override {
        printers << printer.printerName();
        return false;
    }
};

class DayEndCupsTest : public KitTest {
protected:
    void SetUp() override {
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << "private CUPS unavailable: " << why.toStdString();
        KitTest::SetUp();
        started = true;
        auto dialog = std::make_unique<OpenedOn>();
        opened = dialog.get();
        DeskPrintDialog::set(std::move(dialog));
        DeviceSettings::reset();
        DeviceSettings::instance().drawerPrinter = QStringLiteral("TestDrawer");
        biz = signIn();
    }
    void TearDown() override {
        if (!started) return;
        DeskPrintDialog::set(nullptr);
        DeviceSettings::reset();
        KitTest::TearDown();
    }
    void saveReceiptPrinter(const QString& url) {
        PrintSettings s = PrintSettings::load(db(), biz);
        if (url.isEmpty()) s.printerUrl.reset();
        else s.printerUrl = url;
        s.save(db(), biz);
    }
    // Prints the Z report of a shown Day End screen.
    void printZReport() {
        DayEndScreen screen(window.get());
        window->show();
        screen.show();
        QApplication::processEvents();
        settleScreen(&screen);
        screen.print();
    }

    bool started = false;
    OpenedOn* opened = nullptr;
    int64_t biz = 0;
};

TEST_F(DayEndCupsTest, the_z_report_dialog_opens_on_the_saved_receipt_printer_not_the_drawer_queue_listed_first) {
    const SystemDefaultPrinter noDefault({});
    ASSERT_EQ(deskPrinters().front().url.toStdString(), "TestDrawer") << "the drawer's queue is listed first";
    saveReceiptPrinter(QStringLiteral("TestReceipt"));
    printZReport();
    EXPECT_EQ(opened->printers.join(',').toStdString(), "TestReceipt");

    // The system's own dialog shows that printer chosen in its list.
    DeskPrintDialog::set(nullptr);
    QString shown = QStringLiteral("(no dialog)");
    answerNext([&shown](QDialog& dialog) {
        ASSERT_TRUE(qobject_cast<QPrintDialog*>(&dialog));
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        shown = list ? list->currentText() : QStringLiteral("(no printer list)");
    });
    printZReport();
    EXPECT_EQ(shown.toStdString(), "TestReceipt");
}

TEST_F(DayEndCupsTest, with_no_saved_printer_the_z_report_dialog_opens_on_the_system_default_never_the_drawer_queue) {
    struct Case {
        const char* what;
        const char* saved;         // "" none
        const char* systemDefault; // "" none
    } cases[] = {
        {"nothing saved, the receipt printer is the default", "", "TestReceipt"},
        {"nothing saved, no default", "", ""},
        {"the saved printer is gone and the drawer's queue is the default", "GonePrinter", "TestDrawer"},
    };
    for (const Case& c : cases) {
        saveReceiptPrinter(QString::fromLatin1(c.saved));
        const SystemDefaultPrinter systemDefault(QString::fromLatin1(c.systemDefault));
        opened->printers.clear();
        printZReport();
        EXPECT_EQ(opened->printers.join(',').toStdString(), "TestReceipt") << c.what;
    }
}

} // namespace
} // namespace tillora::test
