// The receipt settings row, and printing a sale posted through the store:
// straight to a saved printer, through the print dialog, and the A4 invoice
// saved as PDF.
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/printing/print_settings.h"
#include "desk/session/manager_pin.h"
#include "desk/printing/sale_print.h"
#include "desk/printing/sale_receipt.h"
#include "print/print_support.h"
#include "platform/app_folders.h"
#include "platform/printer_list.h"
#include "store/api.h"
#include "store/errors.h"
#include "support/shop_builders.h"

#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The print dialog, answered from a script: each accepted question prints to
// a PDF file of its own.
class ScriptedPrintDialog final : public DeskPrintDialog {
public:
    // Taken from the front, one for each question. Once the list is empty, any further question
    // counts as cancelled.
    std::deque<bool> answers;
    std::vector<QString> files; // one per accepted question
    // Counts cancelled questions too and is never reset here. It also numbers the files, so no two
    // share a name: a refusal followed by an acceptance gives printed-2.pdf.
    int asked = 0;
    // Has to be set before the first accepted question, because the file's path is built from it.
    QString folder;

    // A refusal returns before the printer is touched. An acceptance turns the printer into a PDF
    // writer, so no real queue is used.
    bool ask(QWidget*, QPrinter& printer) override {
        ++asked;
        const bool accept = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        if (!accept) return false;
        const QString file = folder + QStringLiteral("/printed-%1.pdf").arg(asked);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The name is listed on acceptance, before anything is printed. An entry here does not
        // prove that the file exists, which the export gate test relies on.
        files.push_back(file);
        return true;
    }
};

// Signs in through KitTest and keeps the id that selects the settings row.
class PrintSettingsTest : public KitTest {
protected:
    // The base class is set up first, because signIn() builds on it.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // Writes raw text to the table, past PrintSettings::save, so that rows which save() would not
    // produce can be tried.
    void store(const std::string& value) {
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {PrintSettings::key(biz), value});
    }
    int64_t biz = 0;
};

// There are two levels of fallback. A missing row, or one that is not a JSON object, gives the
// defaults throughout, the thank-you footer included. In an object each key falls back by itself,
// and a footer that is missing or of the wrong type reads as empty. The number 58 is accepted as a
// size, auto needs a real true (1 leaves it off), and only false hides the logo text, so 0 still
// shows it.
TEST_F(PrintSettingsTest, stored_rows_read_as_the_owner_left_them_and_broken_ones_as_defaults) {
    struct Case {
        const char* what;
        const char* row; // nullptr: no row
        const char* size;
        bool autoPrint;
        const char* printer; // "" none
        const char* footer;
        bool logo;
    } cases[] = {
        {"no row", nullptr, "80", false, "", "Thank you. Get well soon!", true},
        {"row without footer", R"({"size":"58"})", "58", false, "", "", true},
        {"every key", R"({"size":"A4","auto":true,"printerUrl":"Epson","printerName":"Front","footer":"Asante","showLogoText":false})",
         "A4", true, "Epson", "Asante", false},
        {"logo anything but false shows", R"({"showLogoText":0,"auto":1})", "80", false, "", "", true},
        {"not JSON", "{size:", "80", false, "", "Thank you. Get well soon!", true},
        {"not an object", "[1,2]", "80", false, "", "Thank you. Get well soon!", true},
        {"wrong types", R"({"size":[],"printerUrl":5,"footer":{"a":1}})", "80", false, "", "", true},
        {"numeric size", R"({"size":58})", "58", false, "", "", true},
    };
    for (const Case& c : cases) {
        // Removes the row of the case before; otherwise "no row" would hold only as the first
        // entry of the table.
        db().run("DELETE FROM app_kv WHERE k = ?", {PrintSettings::key(biz)});
        if (c.row) store(c.row);
        const PrintSettings s = PrintSettings::load(db(), biz);
        EXPECT_EQ(s.size, QString::fromLatin1(c.size)) << c.what;
        EXPECT_EQ(s.autoPrint, c.autoPrint) << c.what;
        // value_or turns "no printer" into an empty string, so this check does not tell an unset
        // printer from a stored empty one.
        EXPECT_EQ(s.printerUrl.value_or(QString()), QString::fromLatin1(c.printer)) << c.what;
        EXPECT_EQ(s.footer, QString::fromLatin1(c.footer)) << c.what;
        EXPECT_EQ(s.showLogoText, c.logo) << c.what;
    }
}

// Compares the stored text, not its parsed values, so the order of the keys, the nulls for unset
// printers and the unescaped < and & all count.
TEST_F(PrintSettingsTest, saved_row_keeps_its_keys_in_order_with_null_printers) {
    PrintSettings s;
    s.size = QStringLiteral("58");
    s.footer = QStringLiteral("Karibu <tena> & \"asante\"");
    s.save(db(), biz);
    // The key is spelled out instead of taken from PrintSettings::key: if that ever changed, rows
    // already saved would no longer be found, and this line would fail.
    EXPECT_EQ(db().scalar("SELECT v FROM app_kv WHERE k = ?", {"desk_print_" + std::to_string(biz)}),
              Json(R"({"size":"58","auto":false,"printerUrl":null,"printerName":null,"footer":"Karibu <tena> & \"asante\"","showLogoText":true})"));
    // Reading the row back closes the circle: null has to return as no printer at all, not as some
    // text.
    const PrintSettings back = PrintSettings::load(db(), biz);
    EXPECT_EQ(back.footer, s.footer);
    EXPECT_FALSE(back.printerUrl.has_value());
}

// Each test starts with a signed-in owner, one stored sale, a scripted print dialog and a list of
// one printer. The dialog and the list are set for the whole process, so TearDown has to take them
// back.
class SalePrintTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        shop = ownerWithPharmacy(db());
        // The owner at the desk: printing to a file passes the export gate.
        signInAndStart(shop.owner.id);
        // Loaded after the sign-in, so that the rights are the owner's. A test that changes the
        // user has to load them again.
        DeskPerms::instance().load();
        auto dialog = std::make_unique<ScriptedPrintDialog>();
        // Keeps a plain pointer before ownership moves to DeskPrintDialog. It is good until
        // TearDown sets another dialog.
        printDialog = dialog.get();
        printDialog->folder = AppFolders::temporary();
        QDir().mkpath(printDialog->folder);
        DeskPrintDialog::set(std::move(dialog));
        // One printer on the computer: a cancelled dialog is the person's choice.
        PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>{{QStringLiteral("Front"), {}, true}}; });
        // The name holds <, >, & and quotes, so the test that reads the stored sale back also
        // covers text that looks like markup.
        const int64_t panadol = addProduct("Panadol <Extra> & \"Co\"", {{"P1", 100, "2030-01-31", 5, 12.5}});
        // 3 x 12.50 = 37.50, paid in full in cash.
        saleId = addSale({{panadol, "P1", 3, 12.5}}, shop.cash, 37.5);
        // The store gives out the invoice number, so it is read back and not assumed.
        invoice = qstr(db().scalar("SELECT invoiceNumber FROM sales WHERE id = ?", {saleId}).get<std::string>());
    }
    // The process-wide parts are undone before the base class is torn down. Setting nullptr lets
    // go of the scripted dialog, so printDialog must not be used after that.
    void TearDown() override {
        DeskPrintDialog::set(nullptr);
        PrinterList::setReaderForTests({});
        KitTest::TearDown();
    }
    // Loads the settings before saving them, so that only the printer changes. The cases pass an
    // empty url to mean that no printer is saved.
    void savePrinter(const QString& url) {
        PrintSettings s = PrintSettings::load(db(), shop.businessId);
        s.printerUrl = url;
        s.save(db(), shop.businessId);
    }

    Pharmacy shop;
    ScriptedPrintDialog* printDialog = nullptr;
    int64_t saleId = 0;
    QString invoice;
};

TEST_F(SalePrintTest, a_stored_sale_reads_back_with_number_lines_totals_and_payments) {
    const QByteArray pdf = buildSaleReceipt(saleId);
    ASSERT_EQ(pdfPageSizes(pdf).size(), 1u);
    // No size is passed and the test saves no settings, so the default 80 mm roll applies: 80 /
    // 25.4 x 72 = 226.8 points.
    EXPECT_NEAR(pdfPageSizes(pdf)[0].first, 227, 1);
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    // The title is a property of the document, read with pdfinfo, and not text on the page. The
    // skip above looks only for pdftotext, but both tools come with poppler-utils.
    EXPECT_EQ(pdfTitle(pdf), QStringLiteral("Receipt ") + invoice);
    const QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Receipt: ") + invoice, QStringLiteral("Panadol <Extra> & \"Co\""),
                                    QStringLiteral("3 x 12.50"), QStringLiteral("TOTAL (KSh)"), QStringLiteral("37.50"),
                                    QStringLiteral("Cash")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// Three roads lead to the dialog: no saved printer, a saved one the system does not list, and a
// caller that asks for it with the third argument. The page width shows that an asked size
// survives the way through the dialog.
TEST_F(SalePrintTest, the_dialog_is_asked_when_there_is_no_printer_one_is_refused_or_it_is_asked_for) {
    struct Case {
        const char* what;
        const char* printer; // saved printer, "" none
        std::optional<QString> size;
        bool dialog;
        double width;
    } cases[] = {
        {"no saved printer", "", std::nullopt, false, 227},
        {"a saved printer the system does not know", "No Such Printer", std::nullopt, false, 227},
        {"A4 asked with the dialog", "No Such Printer", QStringLiteral("A4"), true, 595},
        {"58 mm asked", "", QStringLiteral("58"), false, 164},
    };
    for (const Case& c : cases) {
        savePrinter(QString::fromLatin1(c.printer));
        printDialog->answers = {true};
        printDialog->files.clear();
        // The counter runs on from case to case because it names the files, so the check is on the
        // difference.
        const int before = printDialog->asked;
        EXPECT_TRUE(printSale(saleId, c.size, c.dialog)) << c.what;
        EXPECT_EQ(printDialog->asked, before + 1) << c.what;
        ASSERT_EQ(printDialog->files.size(), 1u) << c.what;
        // The file is read as soon as printSale returns, so the document must be complete by then.
        const QByteArray pdf = readFile(printDialog->files[0]);
        ASSERT_FALSE(pdfPageSizes(pdf).empty()) << c.what;
        EXPECT_NEAR(pdfPageSizes(pdf)[0].first, c.width, 1) << c.what;
        if (havePdfToText()) {
            EXPECT_TRUE(pdfText(pdf).contains(QLatin1String("SALES RECEIPT"))) << c.what;
        }
    }
}

// A cancel is an ordinary false and not an exception, since the fixture lists a printer that could
// have been chosen.
TEST_F(SalePrintTest, a_cancelled_dialog_prints_nothing) {
    printDialog->answers = {false};
    EXPECT_FALSE(printSale(saleId));
    EXPECT_TRUE(printDialog->files.empty());
}

// Windows' print dialog closes at once, as if cancelled, when the computer
// has no printer: the receipt did not come out, and the cashier is told why.
// So is a saved printer the system does not know when the dialog that
// follows is cancelled. A cancel with a printer to choose says nothing.
TEST_F(SalePrintTest, a_receipt_that_did_not_come_out_says_why) {
    struct Case {
        const char* what;
        bool printers;
        const char* saved;
        const char* message; // nullptr: a plain cancel, no message
    } cases[] = {
        {"no printer at all", false, "", "No printer is installed on this computer. Add the printer in the system's "
                                         "printer settings, then print again."},
        {"no printer, a saved one gone", false, "Gone", "No printer is installed on this computer. Add the printer in "
                                                        "the system's printer settings, then print again."},
        {"the saved printer unknown, the dialog cancelled", true, "Gone",
         "The printer \"Gone\" is not installed on this computer."},
        {"the dialog cancelled", true, "", nullptr},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because a reader stays in force until another one replaces it.
        if (!c.printers) PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
        else PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>{{QStringLiteral("Front"), {}, true}}; });
        savePrinter(QString::fromUtf8(c.saved));
        // The dialog is cancelled in every case, so the message depends only on the printers
        // listed and the saved name. With no printer at all, that message comes before the one
        // about the saved name, as the second case shows.
        printDialog->answers = {false};
        if (!c.message) {
            EXPECT_FALSE(printSale(saleId)) << c.what;
            continue;
        }
        // Caught by hand because the wording is compared as well as the type. A normal return
        // reaches ADD_FAILURE, so a silent failure to print does not pass.
        try {
            printSale(saleId);
            ADD_FAILURE() << c.what << ": no message";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.what;
        }
        EXPECT_TRUE(printDialog->files.empty()) << c.what;
    }
}

TEST_F(SalePrintTest, a_broken_settings_row_still_prints) {
    // With the row unreadable the defaults apply, and they hold no printer, so the dialog is asked
    // and its one answer is used up.
    db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {PrintSettings::key(shop.businessId), "{not json"});
    printDialog->answers = {true};
    EXPECT_TRUE(printSale(saleId));
    EXPECT_EQ(printDialog->files.size(), 1u);
}

// The sale is looked up before the dialog is shown, which is why the count stays at 0. The type of
// the exception is left open.
TEST_F(SalePrintTest, a_missing_sale_is_refused_and_nothing_prints) {
    EXPECT_THROW(printSale(saleId + 1000), std::exception);
    EXPECT_EQ(printDialog->asked, 0);
}

TEST_F(SalePrintTest, the_invoice_is_saved_as_an_a4_pdf_named_after_its_number) {
    // The person picks another name than the one proposed: the file must go to this path, while
    // the proposal is checked apart from it.
    const QString target = AppFolders::temporary() + QStringLiteral("/chosen.pdf");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
    // saveSalePdf takes the pass as its first argument, so the right to export has to be settled
    // before the save begins.
    const auto pass = deskMayExport();
    ASSERT_TRUE(pass);
    const auto saved = saveSalePdf(*pass, saleId, invoice);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_TRUE(saveDialog->asked[0].proposed.endsWith(QStringLiteral("/Invoice-") + invoice + QStringLiteral(".pdf")));
    const QByteArray pdf = readFile(*saved);
    ASSERT_FALSE(pdfPageSizes(pdf).empty());
    // A4 although the settings still hold the 80 mm roll: the invoice does not take its paper from
    // them.
    EXPECT_NEAR(pdfPageSizes(pdf)[0].first, 595, 1);
    if (havePdfToText()) {
        EXPECT_TRUE(pdfText(pdf).contains(QLatin1String("INVOICE")));
    }
}

// Printing to a file hands the document to a place the person chose, like
// an export: staff without the right "export" print to a file only with a
// manager's PIN, and a refusal leaves no file.
TEST_F(SalePrintTest, printing_to_a_file_passes_the_export_gate) {
    // The PIN belongs to the owner and is set before the staff user signs in; the second print is
    // let through by it.
    ManagerPin::setPin(db(), shop.owner.id, QStringLiteral("4321"));
    signInAndStart(user(shop.businessId, "Wanjiru", "staff"));
    // Without this the rights loaded for the owner in SetUp would still be in force, and no
    // question would come.
    DeskPerms::instance().load();
    // Both print dialogs are accepted, so the first refusal can come only from the gate behind
    // them.
    printDialog->answers = {true, true};
    // An answer without a PIN, which refuses the first print.
    dialogs->answers.push_back({});
    EXPECT_FALSE(printSale(saleId, std::nullopt, true));
    // The dialog was accepted and its file listed, so only the absence of that file shows that the
    // gate stopped the print.
    ASSERT_EQ(printDialog->files.size(), 1u);
    EXPECT_FALSE(QFile::exists(printDialog->files[0])) << "refused: nothing written";
    ASSERT_EQ(dialogs->asked.size(), 1u);
    // The question names the file without its folder; the first accepted print is number 1.
    EXPECT_EQ(dialogs->asked[0].text.toStdString(),
              "Saving pharmacy data to a file is not allowed for your account. printed-1.pdf");

    // Same user and same sale as before: only the PIN makes the difference.
    dialogs->answers.push_back({QStringLiteral("4321")});
    EXPECT_TRUE(printSale(saleId, std::nullopt, true));
    ASSERT_EQ(printDialog->files.size(), 2u);
    EXPECT_FALSE(readFile(printDialog->files[1]).isEmpty());
}

// Queues whose driver saves a file where the person chooses pass the export
// gate like "Print to file"; paper printers, the drawer and label printers
// do not ask.
TEST(DeskPrinterWritesFile, file_writing_queues_are_told_from_paper_printers) {
    // The queue's name decides, and "PDF" somewhere in it is not enough: "PDF" and "cups-pdf"
    // write files, while "HP LaserJet Pro M404 (PDF-ready)" prints on paper. A name may carry a
    // suffix, as OneNote 2016 does, and an empty name writes no file.
    const std::vector<std::pair<QString, bool>> cases = {
        {"Microsoft Print to PDF", true},   {"Microsoft XPS Document Writer", true},
        {"Send To OneNote 2016", true},     {"PDF", true},
        {"cups-pdf", true},                 {"EPSON TM-T20II Receipt", false},
        {"HP LaserJet Pro M404 (PDF-ready)", false}, {"Zebra GK420d", false},
        {"", false},
    };
    for (const auto& [name, writes] : cases) EXPECT_EQ(deskPrinterWritesFile(name), writes) << name.toStdString();
}

// Dots and slashes in the number become underscores one for one: the six characters of "../../"
// give six underscores and the slash before x one more, so no path is left in the name. Letters,
// digits and the hyphen stay.
TEST(InvoiceFileName, a_number_never_leaves_the_folder) {
    EXPECT_EQ(invoiceFileName(QStringLiteral("S-00042")), QStringLiteral("Invoice-S-00042.pdf"));
    EXPECT_EQ(invoiceFileName(QStringLiteral("../../etc/x")), QStringLiteral("Invoice-______etc_x.pdf"));
}

// Which printer a print starts on, over a listed drawer queue that sorts
// first: the saved printer, else the system's default, else the first other
// queue; the drawer's queue only when it is the saved choice itself.
TEST(DeskChoosePrinter, the_saved_printer_then_the_default_never_the_drawer_queue) {
    const QString drawer = QStringLiteral("ADrawer");
    const std::vector<DeskPrinter> noDefault = {{drawer, drawer, false},
                                                {QStringLiteral("Office"), QStringLiteral("Office"), false},
                                                {QStringLiteral("Receipt"), QStringLiteral("Receipt"), false}};
    // The three lists hold the same queues in the same order and differ only in the default: none,
    // Office, or the drawer's own queue.
    std::vector<DeskPrinter> officeDefault = noDefault;
    officeDefault[1].isDefault = true;
    std::vector<DeskPrinter> drawerDefault = noDefault;
    drawerDefault[0].isDefault = true;
    struct Case {
        const char* what;
        // Points to one of the lists above, which therefore have to outlive the table.
        const std::vector<DeskPrinter>* printers;
        const char* saved;
        const char* drawer;
        const char* expected;
    } cases[] = {
        {"saved and listed", &officeDefault, "Receipt", "ADrawer", "Receipt"},
        {"saved, no default", &noDefault, "Receipt", "ADrawer", "Receipt"},
        {"none saved: the default", &officeDefault, "", "ADrawer", "Office"},
        {"saved but gone: the default", &officeDefault, "Gone", "ADrawer", "Office"},
        {"no default: first but the drawer", &noDefault, "", "ADrawer", "Office"},
        {"the default is the drawer", &drawerDefault, "Gone", "ADrawer", "Office"},
        {"the drawer saved as receipt printer", &noDefault, "ADrawer", "ADrawer", "ADrawer"},
        {"no drawer set", &noDefault, "", "", "ADrawer"},
    };
    // The drawer's queue is passed over only because its name is passed in: in the last case no
    // drawer is set, and the first queue, ADrawer, is chosen like any other.
    for (const Case& c : cases)
        EXPECT_EQ(deskChoosePrinter(*c.printers, QString::fromLatin1(c.saved), QString::fromLatin1(c.drawer)),
                  QString::fromLatin1(c.expected))
            << c.what;
    // Being the default and the only queue does not help the drawer's: the empty result means that
    // there is no printer to start on.
    EXPECT_EQ(deskChoosePrinter({{drawer, drawer, true}}, {}, drawer), QString()) << "only the drawer's queue";
    // A saved name counts only while it is listed, so with no printers it is not returned either.
    EXPECT_EQ(deskChoosePrinter({}, QStringLiteral("Receipt"), drawer), QString()) << "no printers";
}

} // namespace
} // namespace tillora::test
