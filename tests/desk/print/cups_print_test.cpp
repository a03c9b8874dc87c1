// Printing to real queues of a private CUPS that ctest starts for these tests
// (tests/support/private_cups): the drawer pulse arrives byte for byte, and a
// sale posted through the store prints as a PDF that reads back right.
#include "desk/selling/invoices.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/printing/print_settings.h"
#include "desk/printing/sale_print.h"
#include "desk/printing/sale_receipt.h"
#include "store/errors.h"
#include "print/print_support.h"
#include "print/private_cups.h"
#include "support/shop_builders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QThread>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Takes the place of the print dialog and answers false, as a cancelled one does, so a test never
// waits on a window. Its two records tell the paths apart: asked stays 0 when a sale goes straight
// to the queue and is 1 after the dialog was offered once.
class NoDialog final : public DeskPrintDialog {
public:
    int asked = 0;
    QString openedOn; // the printer the last dialog started on
    bool ask(QWidget*, QPrinter& printer) override {
        ++asked;
        openedOn = printer.printerName();
        return false;
    }
};

// Gives a fixed answer in place of the invoice service: the same row for whatever sale id is asked
// about, and nullopt until a test fills it in.
class SentInvoices final : public DeskInvoices {
public:
    std::optional<Json> row;
    bool queueSale(int64_t) const override { return false; }
    std::optional<Json> receiptInfo(int64_t) const override { return row; }
};

class CupsPrintTest : public KitTest {
protected:
    // The skip returns before KitTest::SetUp and before noDialog is set. TearDown still runs after
    // a skip and reads the null pointer as the sign that there is nothing to undo.
    void SetUp() override {
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << "private CUPS unavailable: " << why.toStdString();
        KitTest::SetUp();
        // Output left by an earlier test must not pass for what this one printed.
        QFile::remove(kDir + QStringLiteral("/out/drawer.bin"));
        QFile::remove(kDir + QStringLiteral("/out/receipt.pdf"));
        QFile::remove(kDir + QStringLiteral("/out/roll.pdf"));
        auto dialog = std::make_unique<NoDialog>();
        // Taken before the move, because DeskPrintDialog owns the dialog from then on. Once a test
        // sets another dialog, this pointer may be compared with null but no longer followed.
        noDialog = dialog.get();
        DeskPrintDialog::set(std::move(dialog));
        DeviceSettings::reset();
    }
    void TearDown() override {
        if (!noDialog) return;
        // A test installs the address of a local variable, which is gone by the time this runs, so
        // the pointer is dropped before anything else can reach for it.
        DeskInvoices::install(nullptr);
        DeskPrintDialog::set(nullptr);
        DeviceSettings::reset();
        KitTest::TearDown();
    }
    NoDialog* noDialog = nullptr;
};

TEST_F(CupsPrintTest, the_drawer_queue_receives_exactly_the_pulse) {
    DeviceSettings::instance().drawerPrinter = QStringLiteral("TestDrawer");
    // nullopt means the pulse was sent; a failure comes back as the text for the user, as the next
    // test shows.
    EXPECT_EQ(openDrawer(), std::nullopt);
    // The length is given because the third byte is zero: read as a plain C string, the expected
    // value would end after two bytes.
    EXPECT_EQ(captured(QStringLiteral("drawer.bin")), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

TEST_F(CupsPrintTest, a_drawer_printer_cups_does_not_know_is_a_message) {
    DeviceSettings::instance().drawerPrinter = QStringLiteral("NoSuchDrawer");
    EXPECT_EQ(openDrawer(), QStringLiteral("Windows could not open the printer \"NoSuchDrawer\"."));
}

TEST_F(CupsPrintTest, the_printer_list_shows_the_queues) {
    QStringList names;
    for (const DeskPrinter& p : deskPrinters()) names << p.url;
    EXPECT_TRUE(names.contains(QStringLiteral("TestReceipt"))) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("TestDrawer")));
}

// Saves one printer while another heads the list, so a dialog that merely opened on the first
// entry would be caught.
TEST_F(CupsPrintTest, the_receipt_dialog_opens_on_the_saved_printer_not_the_drawer_queue_listed_first) {
    const Pharmacy shop = ownerWithPharmacy(db());
    state().start();
    const int64_t amoxil = addProduct("Amoxil 250mg caps", {{"AX1", 50, "2030-06-30", 20, 35}});
    const int64_t saleId = addSale({{amoxil, "AX1", 2, 35}}, shop.cash, 70);
    DeviceSettings::instance().drawerPrinter = QStringLiteral("TestDrawer");
    PrintSettings settings;
    settings.printerUrl = QStringLiteral("TestReceipt");
    settings.save(db(), shop.businessId);
    // A named variable, not a temporary, so that it lasts until printSale has run.
    const SystemDefaultPrinter noDefault({});
    // The premise of the test: with TestReceipt at the front, opening on the first printer would
    // look the same as opening on the saved one.
    ASSERT_EQ(deskPrinters().front().url.toStdString(), "TestDrawer");
    // The A4 copy always asks, even with a saved printer.
    EXPECT_FALSE(printSale(saleId, QStringLiteral("A4"), true));
    // The false result above comes from the dialog's refusal, and this count shows that it was
    // really asked.
    EXPECT_EQ(noDialog->asked, 1);
    EXPECT_EQ(noDialog->openedOn.toStdString(), "TestReceipt");
}

TEST_F(CupsPrintTest, a_posted_sale_prints_straight_to_the_saved_printer_in_every_size) {
    const Pharmacy shop = ownerWithPharmacy(db());
    state().start();
    // The angle brackets and the ampersand must print as characters; a receipt that took the name
    // for markup would lose or change them.
    const int64_t amoxil = addProduct("Amoxil 250mg <caps> & co", {{"AX1", 50, "2030-06-30", 20, 35}});
    const int64_t party = addParty("Otieno Omondi", "Retailer", "0722000111");
    // Four at 35 make 140, of which 100 is paid, so the receipt must show 140.00 and leave 40.00
    // as the balance on the customer's account.
    const int64_t saleId = addSale({{amoxil, "AX1", 4, 35}}, shop.mpesa, 100, party);
    const QString invoice = qstr(db().scalar("SELECT invoiceNumber FROM sales WHERE id = ?", {saleId}).get<std::string>());
    SentInvoices invoices;
    invoices.row = Json{{"status", "Sent"}, {"receipt_no", "4711"}, {"sdc_id", "KRACU0300001"},
                        {"internal_data", "INT-DATA-1"}, {"signature", "SIG-XYZ"}};
    DeskInvoices::install(&invoices);
    PrintSettings settings;
    settings.printerUrl = QStringLiteral("TestReceipt");
    settings.printerName = QStringLiteral("Receipt printer");
    settings.save(db(), shop.businessId);

    // Widths are in points, 72 to the inch: 80 mm is 80 / 25.4 * 72 = 226.8, 58 mm is 164.4 and
    // A4's 210 mm is 595.3. No size means the one in the saved settings, here the 80 mm roll.
    struct Case {
        std::optional<QString> size;
        double width;
    } cases[] = {{std::nullopt, 227}, {QStringLiteral("58"), 164}, {QStringLiteral("A4"), 595}};
    for (const Case& c : cases) {
        const std::string what = c.size ? c.size->toStdString() : "saved";
        // Each size prints to the same file, so the previous receipt has to go first or it could
        // be measured again.
        QFile::remove(kDir + QStringLiteral("/out/receipt.pdf"));
        ASSERT_TRUE(printSale(saleId, c.size)) << what;
        // A4 goes straight out here too, since the third argument that asks for the dialog is left
        // out.
        EXPECT_EQ(noDialog->asked, 0) << what;
        const QByteArray pdf = captured(QStringLiteral("receipt.pdf"));
        ASSERT_FALSE(pdf.isEmpty()) << what << ": nothing reached the queue";
        const auto sizes = pdfPageSizes(pdf);
        // Stops the test before sizes[0] is read from an empty list.
        ASSERT_FALSE(sizes.empty()) << what;
        EXPECT_NEAR(sizes[0].first, c.width, 1) << what;
        // Without the text tool the page width is still checked; only the title and the wording
        // are passed over.
        if (!havePdfToText()) continue;
        EXPECT_EQ(pdfTitle(pdf), QStringLiteral("Tillora receipt")) << what;
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("Receipt: ") + invoice, QStringLiteral("Amoxil 250mg <caps> & co"), QStringLiteral("140.00"),
              QStringLiteral("TOTAL (KSh)"), QStringLiteral("M-Pesa"), QStringLiteral("Balance on account"),
              QStringLiteral("40.00"), QStringLiteral("Customer: Otieno Omondi"), QStringLiteral("KRA eTIMS"),
              QStringLiteral("Receipt no: 4711"), QStringLiteral("SCU: KRACU0300001"),
              QStringLiteral("Signature: SIG-XYZ")})
            EXPECT_TRUE(text.contains(expected)) << what << ": " << expected.toStdString() << "\n" << text.toStdString();
    }
}

// The print dialog as Windows' leaves it: the chosen queue, on the paper
// its driver starts on.
class ChoosingDialog final : public DeskPrintDialog {
public:
    // To be set before the dialog is handed over; ask() passes it on as it is.
    QString queue;
    // Replaces whatever paper the caller had set with A4, and does so after the queue is named so
    // that A4 is what the caller finds. A receipt can only come out at roll width if its own size
    // is applied again after this returns.
    bool ask(QWidget*, QPrinter& printer) override {
        printer.setPrinterName(queue);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    }
};

// A driver that lists A4 and Letter only (TestRoll), as many thermal
// printers' do: the receipt still comes out as wide as the roll and as long
// as its content, sent straight or through the dialog; the A4 invoice stays A4.
TEST_F(CupsPrintTest, a_receipt_is_as_wide_as_the_roll_and_as_long_as_itself_on_a_driver_of_a4_only) {
    const Pharmacy shop = ownerWithPharmacy(db());
    state().start();
    const int64_t amoxil = addProduct("Amoxil 250mg caps", {{"AX1", 50, "2030-06-30", 20, 35}});
    const int64_t saleId = addSale({{amoxil, "AX1", 2, 35}}, shop.cash, 70);
    PrintSettings settings;
    settings.printerUrl = QStringLiteral("TestRoll");
    settings.save(db(), shop.businessId);
    struct Case {
        const char* what;
        std::optional<QString> size;
        bool dialog;
        double width, height; // points; height 0: as long as the receipt
    } cases[] = {
        {"80 mm straight", std::nullopt, false, 226.8, 0},
        {"58 mm straight", QStringLiteral("58"), false, 164.4, 0},
        {"80 mm through the dialog", std::nullopt, true, 226.8, 0},
        {"A4 through the dialog", QStringLiteral("A4"), true, 595.3, 841.9},
    };
    // Handing the dialog over gives up its ownership, so each case makes a new one. It is
    // installed for the straight cases as well, where it should not matter.
    for (const Case& c : cases) {
        auto dialog = std::make_unique<ChoosingDialog>();
        dialog->queue = QStringLiteral("TestRoll");
        DeskPrintDialog::set(std::move(dialog));
        QFile::remove(kDir + QStringLiteral("/out/roll.pdf"));
        ASSERT_TRUE(printSale(saleId, c.size, c.dialog)) << c.what;
        const QByteArray pdf = captured(QStringLiteral("roll.pdf"));
        ASSERT_FALSE(pdf.isEmpty()) << c.what << ": nothing reached the queue";
        const auto sizes = pdfPageSizes(pdf);
        // One page exactly: a long receipt must not be cut into sheets.
        ASSERT_EQ(sizes.size(), 1u) << c.what;
        EXPECT_NEAR(sizes[0].first, c.width, 1) << c.what;
        // The receipt built for the same sale and size gives the length to compare with, so no
        // height is written down that a change of layout would make wrong. The A4 case uses its
        // fixed 841.9 instead.
        const auto own = pdfPageSizes(buildSaleReceipt(saleId, c.size));
        ASSERT_EQ(own.size(), 1u);
        EXPECT_NEAR(sizes[0].second, c.height > 0 ? c.height : own[0].second, 1) << c.what << ": the receipt's own length";
    }
}

// A saved printer that is no queue: the dialog that follows is cancelled,
// and the cashier reads why nothing came out.
TEST_F(CupsPrintTest, a_saved_printer_that_is_no_queue_is_a_message_when_the_dialog_is_cancelled) {
    const Pharmacy shop = ownerWithPharmacy(db());
    state().start();
    const int64_t amoxil = addProduct("Amoxil 250mg caps", {{"AX1", 50, "2030-06-30", 20, 35}});
    const int64_t saleId = addSale({{amoxil, "AX1", 2, 35}}, shop.cash, 70);
    PrintSettings settings;
    settings.printerUrl = QStringLiteral("NoSuchQueue");
    settings.save(db(), shop.businessId);
    try {
        printSale(saleId);
        // Records the failure without leaving the test, so the count of dialogs below is still
        // checked. Getting here means printSale returned when it should have thrown.
        ADD_FAILURE() << "no message";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message().toStdString(), "The printer \"NoSuchQueue\" is not installed on this computer.");
    }
    EXPECT_EQ(noDialog->asked, 1) << "the dialog is still offered";
}

} // namespace
} // namespace tillora::test
