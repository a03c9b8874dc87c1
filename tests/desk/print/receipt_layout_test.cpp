// The receipt's content as laid out from a stored sale: which rows show and
// when, money to the cent, the eTIMS block, the paper sizes; and the painted
// PDF: page sizes, a roll that grows, an A4 invoice that breaks onto more
// pages, long and hostile names wrapped and kept as text.
#include "desk/printing/sale_receipt.h"
#include "print/print_support.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Follows a sale from JSON to paper: each test lays one out with layoutSaleReceipt and compares
// its rows as strings, or goes on to paint it and reads page sizes and words back from the PDF
// bytes. source() builds a fresh sale out of line() and payment(), and a test alters that copy
// before laying it out, so no change reaches another test. In the compared rows, cells are joined
// by " | " and a dividing rule reads "----". Where the text has to be read back and pdftotext is
// missing, a test skips from that point on.
Json line(const std::string& name, double qty, double price, double discount = 0, const std::string& batch = "B1",
          const std::string& expiry = "2027-01-31") {
    return Json{{"product", Json{{"productName", name}}}, {"batch_no", batch}, {"expire_date", expiry},
                {"quantities", qty}, {"price", price}, {"discount", discount}};
}

// The amount sits in a nested "pivot" object, not beside the name, so a payment built by hand has
// to be nested the same way.
Json payment(const std::string& name, double amount) {
    return Json{{"name", name}, {"pivot", Json{{"amount", amount}}}};
}

// The baseline sale adds up: one line of 3 x 411.50 = 1,234.50, a stored total of the same and a
// cash payment of the same. Discount, VAT, change and balance are 0 and there is no customer, so
// none of those rows has a cause to print until a test sets one. Settings are left at their
// defaults, which is where the footer text in the expected rows comes from.
SaleReceiptSource source() {
    SaleReceiptSource s;
    s.sale = Json{{"invoiceNumber", "S-00042"},
                  {"saleDate", "2026-03-10 09:30:00"},
                  {"totalAmount", 1234.5},
                  {"discountAmount", 0},
                  {"tax_amount", 0},
                  {"change_amount", 0},
                  {"dueAmount", 0},
                  {"meta", Json::object()},
                  {"party", nullptr},
                  {"user", Json{{"name", "Wanjiru"}}},
                  {"details", Json::array({line("Panadol 500mg", 3, 411.5)})},
                  {"payment_types", Json::array({payment("Cash", 1234.5)})}};
    // tax_no is what prints as the "KRA PIN" row; a case below empties it to see the row go.
    s.business = Json{{"companyName", "Afya Chemist"}, {"address", "Moi Avenue, Nairobi"},
                      {"phoneNumber", "0712345678"}, {"tax_no", "P051234567X"}};
    return s;
}

// Matches part of a row, so an expected text may leave out the rest of its row, while an unwanted
// word such as "VAT" must be in no row at all. A text split over two rows is not found.
bool has(const QStringList& lines, const QString& text) {
    for (const QString& l : lines)
        if (l.contains(text)) return true;
    return false;
}

// Each value goes through both formatters: money keeps two decimals, a quantity drops trailing
// zeros after the same rounding. 0.125 is exact in binary, so it is a true tie and fixes the
// direction: 0.13, where rounding to even would give 0.12. -0.001 rounds to zero and has to lose
// its minus sign.
TEST(ReceiptFormats, money_to_the_cent_and_quantities_without_trailing_zeros) {
    struct Case {
        double value;
        const char* money;
        const char* quantity;
    } cases[] = {
        {0, "0.00", "0"},          {3, "3.00", "3"},           {2.5, "2.50", "2.5"},
        {1234567.891, "1,234,567.89", "1,234,567.89"},          {0.125, "0.13", "0.13"},
        {-0.001, "0.00", "0"},     {-12.5, "-12.50", "-12.5"}, {1e-9, "0.00", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(receiptMoney(c.value), QString::fromLatin1(c.money)) << c.value;
        EXPECT_EQ(receiptQuantity(c.value), QString::fromLatin1(c.quantity)) << c.value;
    }
}

// Compares the whole list, so an extra, missing or moved row fails here, where the has() checks
// below would not notice. The stored date 2026-03-10 09:30:00 prints day first and without its
// seconds.
TEST(ReceiptLayout, a_roll_receipt_shows_header_sale_lines_totals_and_footer_in_order) {
    // nullopt asks for no size, so the one in the settings decides.
    const QStringList l = layoutSaleReceipt(source(), std::nullopt).lines();
    const QStringList expected = {
        "Afya Chemist", "Moi Avenue, Nairobi", "Tel: 0712345678", "KRA PIN: P051234567X", "SALES RECEIPT", "----",
        "Receipt: S-00042 | 10/03/2026 09:30", "Served by: Wanjiru", "----",
        "Panadol 500mg", "  3 x 411.50 | 1,234.50", "----",
        "Subtotal | 1,234.50", "TOTAL (KSh) | 1,234.50", "  Cash | 1,234.50", "----",
        "Thank you. Get well soon!", "Goods once sold are not returnable except as allowed by law.",
        "Tillora Desktop POS · Powered by Quorvel · quorvel.co.ke",
    };
    EXPECT_EQ(l, expected);
}

// The fourth argument marks a reprint. The first call leaves it out and so checks the default; the
// loop then checks that the mark lands in the same place on each paper.
TEST(ReceiptLayout, a_reprint_carries_copy_under_its_title_and_the_first_print_does_not) {
    const QStringList first = layoutSaleReceipt(source(), std::nullopt).lines();
    // On a QStringList, contains() compares whole rows: this looks for a row that is exactly
    // "COPY", not for the word inside another row.
    EXPECT_FALSE(first.contains("COPY"));
    for (const char* size : {"58", "80", "A4"}) {
        SCOPED_TRACE(size);
        const QStringList copy =
            layoutSaleReceipt(source(), QString::fromLatin1(size), QStringLiteral("SALES RECEIPT"), true).lines();
        // indexOf gives -1 when no row is exactly the title; without the assertion, title + 1
        // would then quietly look at row 0.
        const auto title = copy.indexOf("SALES RECEIPT");
        ASSERT_GE(title, 0);
        // value() gives an empty string past the end, so a title that is the last row fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(copy.value(title + 1), "COPY");
    }
}

// Each case alters its own sale and names one text that must show or must stay away. Cases that
// change nothing check that the baseline leaves a row out. Line amounts are worked out after the
// line's discount: 2 x 100.00 less 15.00 prints 185.00.
TEST(ReceiptLayout, rows_shown_only_when_the_sale_has_them) {
    struct Case {
        const char* what;
        std::function<void(SaleReceiptSource&)> change;
        const char* present; // "" for none
        const char* absent;  // "" for none
    } cases[] = {
        {"walk-in sale has no customer row", [](SaleReceiptSource&) {}, "", "Customer:"},
        {"a customer with phone", [](SaleReceiptSource& s) { s.sale["party"] = Json{{"name", "Otieno"}, {"phone", "0722"}}; },
         "Customer: Otieno | 0722", ""},
        {"paid in full has no balance", [](SaleReceiptSource&) {}, "", "Balance on account"},
        {"credit sale with nothing paid shows no change even with change_amount",
         [](SaleReceiptSource& s) {
             // With no payment there is nothing to give change from, so change_amount 50 must not
             // print, while the 1,234.50 due appears as the balance.
             s.sale["payment_types"] = Json::array();
             s.sale["change_amount"] = 50;
             s.sale["dueAmount"] = 1234.5;
         },
         "Balance on account | 1,234.50", "Change"},
        {"cash with change", [](SaleReceiptSource& s) {
             // 1300 handed over less the total of 1234.50 leaves 65.50. Here a payment exists, so
             // the same field that stayed hidden in the credit case does print.
             s.sale["payment_types"] = Json::array({payment("Cash", 1300)});
             s.sale["change_amount"] = 65.5;
         }, "Change | 65.50", ""},
        {"no discount prints no less part", [](SaleReceiptSource&) {}, "", "less"},
        {"line discount", [](SaleReceiptSource& s) { s.sale["details"] = Json::array({line("X", 2, 100, 15)}); },
         "  2 x 100.00  less 15.00 | 185.00", ""},
        {"fraction quantity", [](SaleReceiptSource& s) { s.sale["details"] = Json::array({line("X", 2.5, 10)}); },
         "  2.5 x 10.00 | 25.00", ""},
        {"bill discount only on its row", [](SaleReceiptSource& s) { s.sale["discountAmount"] = 34.5; },
         "Discount | -34.50", ""},
        {"VAT when above 0", [](SaleReceiptSource& s) { s.sale["tax_amount"] = 170.28; }, "VAT | 170.28", ""},
        {"no VAT row at 0", [](SaleReceiptSource&) {}, "", "VAT"},
        {"notes printed", [](SaleReceiptSource& s) { s.sale["meta"] = Json{{"notes", "Deliver to ward 3"}}; },
         "Deliver to ward 3", ""},
        {"invoice note trimmed", [](SaleReceiptSource& s) { s.invoiceNote = "  Licensed by PPB  "; }, "Licensed by PPB", ""},
        {"no tax number, no PIN row", [](SaleReceiptSource& s) { s.business["tax_no"] = ""; }, "", "KRA PIN"},
        {"cleared footer", [](SaleReceiptSource& s) { s.settings.footer = "   "; }, "", "Thank you"},
        {"credit line off", [](SaleReceiptSource& s) { s.settings.showLogoText = false; }, "", "Powered by"},
        {"a deleted product prints an empty name",
         [](SaleReceiptSource& s) { s.sale["details"] = Json::array({Json{{"product", nullptr}, {"quantities", 1}, {"price", 5}}}); },
         "  1 x 5.00 | 5.00", ""},
        {"not sent to eTIMS: no block", [](SaleReceiptSource&) {}, "", "KRA eTIMS"},
        {"sent to eTIMS: the block", [](SaleReceiptSource& s) {
             s.etims = Json{{"status", "Sent"}, {"receipt_no", "77"}, {"sdc_id", "KRACU0100001"},
                            {"internal_data", "ABCD-EFGH"}, {"signature", "SIG123"}};
         }, "Receipt no: 77  SCU: KRACU0100001", ""},
    };
    for (const Case& c : cases) {
        SaleReceiptSource s = source();
        c.change(s);
        const QStringList l = layoutSaleReceipt(s, std::nullopt).lines();
        // An empty text has to skip its check: contains("") is true for any string, so an empty
        // `present` would pass without testing anything and an empty `absent` would fail its case.
        // On failure all the rows are printed with the case's name.
        if (*c.present) {
            EXPECT_TRUE(has(l, QString::fromUtf8(c.present))) << c.what << "\n" << l.join('\n').toStdString();
        }
        if (*c.absent) {
            EXPECT_FALSE(has(l, QString::fromUtf8(c.absent))) << c.what << "\n" << l.join('\n').toStdString();
        }
    }
}

TEST(ReceiptLayout, the_etims_block_holds_every_part_kra_signed) {
    SaleReceiptSource s = source();
    s.etims = Json{{"status", "Sent"}, {"receipt_no", "77"}, {"sdc_id", "KRACU0100001"},
                   {"internal_data", "ABCD-EFGH"}, {"signature", "SIG123"}};
    const QStringList l = layoutSaleReceipt(s, std::nullopt).lines();
    // Searches for the heading as a whole row and then compares four rows in one go, so the order
    // of the parts and their being next to each other are checked along with their text.
    const auto at = l.indexOf(QStringLiteral("KRA eTIMS"));
    ASSERT_GE(at, 0);
    // mid() returns fewer rows when the receipt ends early, which fails the comparison rather than
    // reading out of range.
    EXPECT_EQ(l.mid(at, 4), (QStringList{"KRA eTIMS", "Receipt no: 77  SCU: KRACU0100001", "Internal data: ABCD-EFGH",
                                         "Signature: SIG123"}));
}

TEST(ReceiptLayout, subtotal_is_gross_less_line_discounts_and_total_is_the_stored_one) {
    SaleReceiptSource s = source();
    s.sale["details"] = Json::array({line("A", 3, 33.33, 0.99), line("B", 1.5, 19.99, 0)});
    // The bill discount does not lower the subtotal, which stays at 128.99; it accounts for the
    // step from there to the stored total of 118.99.
    s.sale["discountAmount"] = 10;
    s.sale["totalAmount"] = 118.99; // as stored, not recomputed
    const QStringList l = layoutSaleReceipt(s, std::nullopt).lines();
    // 99.99 - 0.99 + 29.985 = 128.985 -> 128.99
    EXPECT_TRUE(has(l, "Subtotal | 128.99")) << l.join('\n').toStdString();
    EXPECT_TRUE(has(l, "TOTAL (KSh) | 118.99"));
}

// An asked size wins over the saved one as soon as it has a value, even an empty one. A size that
// is not known becomes 80, not the saved size: "A5" asked over a saved "58" gives 80. Case counts
// too, so a saved "a4" also gives 80. The base text size follows from the size that was settled
// on.
TEST(ReceiptLayout, paper_sizes_and_base_text_size) {
    struct Case {
        std::optional<QString> asked;
        const char* saved;
        const char* size;
        double base;
    } cases[] = {
        {std::nullopt, "80", "80", 7.6}, {std::nullopt, "58", "58", 6.6}, {std::nullopt, "A4", "A4", 9.5},
        {QStringLiteral("76"), "A4", "80", 7.6}, {QStringLiteral(""), "58", "80", 7.6},
        {QStringLiteral("A5"), "58", "80", 7.6}, {QStringLiteral("58"), "A4", "58", 6.6},
        {std::nullopt, "a4", "80", 7.6},
    };
    for (const Case& c : cases) {
        SaleReceiptSource s = source();
        s.settings.size = QString::fromLatin1(c.saved);
        const ReceiptDoc doc = layoutSaleReceipt(s, c.asked);
        EXPECT_EQ(doc.size, QString::fromLatin1(c.size)) << c.saved;
        EXPECT_DOUBLE_EQ(doc.base, c.base) << c.saved;
    }
}

// The Amount column is net of the line's discount: 2 x 150 - 10 = 290.00. Zinc has neither batch
// nor expiry, so its cell is empty, without the dot between the two, but the column stays and the
// later cells keep their places.
TEST(ReceiptLayout, a4_lines_are_a_table_with_batch_and_expiry) {
    SaleReceiptSource s = source();
    s.sale["details"] = Json::array({line("Amoxil 250", 2, 150, 10, "AX9", "2027-05-31"), line("Zinc", 1, 20, 0, "", "")});
    // The title comes from the caller and not from the paper: the reprint test lays out A4 under
    // "SALES RECEIPT".
    const QStringList l = layoutSaleReceipt(s, QStringLiteral("A4"), QStringLiteral("INVOICE")).lines();
    EXPECT_TRUE(has(l, "INVOICE"));
    EXPECT_TRUE(has(l, "Medicine | Batch / Expiry | Qty | Price | Amount"));
    EXPECT_TRUE(has(l, "Amoxil 250 | AX9 · 2027-05-31 | 2 | 150.00 | 290.00"));
    EXPECT_TRUE(has(l, "Zinc |  | 1 | 20.00 | 20.00"));
}

// --- the painted document ---

double heightOf(const QByteArray& pdf) { return pdfPageSizes(pdf).at(0).second; }

// Widths are in points, 72 to the inch of 25.4 mm: 58 mm is 164.4, 80 mm is 226.8 and the 210 mm
// of A4 are 595.3, so a tolerance of 1 covers the rounding. 76 has no width of its own and prints
// as 80.
TEST(ReceiptPdf, page_width_follows_the_paper) {
    struct Case {
        const char* size;
        double width;
    } cases[] = {{"58", 164}, {"80", 227}, {"76", 227}, {"A4", 595}};
    for (const Case& c : cases) {
        const QByteArray pdf = receiptPdf(layoutSaleReceipt(source(), QString::fromLatin1(c.size)));
        const auto sizes = pdfPageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u) << c.size;
        EXPECT_NEAR(sizes[0].first, c.width, 1.0) << c.size;
        // Only A4 has a fixed height, 297 mm or 841.9 points. A roll's height depends on its rows
        // and is tested further down.
        if (QString::fromLatin1(c.size) == QLatin1String("A4")) {
            EXPECT_NEAR(sizes[0].second, 842, 1.0);
        }
    }
}

// A printer driver that keeps its own page (A4) whatever page is asked of it,
// as a Windows driver with no custom forms does.
class A4OnlyWriter final : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    // Refuses and stores nothing, so the page set beforehand stays. The method is virtual, so code
    // that knows the writer only by its base class is refused too.
    bool setPageSize(const QPageSize&) override { return false; }
    // The page size can also arrive as part of a layout; without this second override that route
    // would still change the page.
    bool setPageLayout(const QPageLayout&) override { return false; }
};

// The right edge of the rightmost word, in points, as `pdftotext -bbox` reads it.
double rightmostWord(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(in);
    // -1 stands for a failed write or run, while a document without words gives 0.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return -1;
    // Closing flushes what QFile still buffers; otherwise pdftotext could read a file cut short.
    file.close();
    QProcess p;
    // -bbox writes an element with its edges for each word, and the final "-" sends that to
    // standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), in, QStringLiteral("-")});
    if (!p.waitForFinished(kHungMs) || p.exitCode() != 0) return -1;
    double right = 0;
    // [^>]* passes over the other attributes without leaving the tag, so xMax is taken from the
    // same word element.
    static const QRegularExpression word(QStringLiteral("<word [^>]*xMax=\"([0-9.]+)\""));
    for (auto m = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();)
        right = std::max(right, m.next().captured(1).toDouble());
    return right;
}

TEST(ReceiptPdf, a_roll_on_a_driver_that_keeps_a4_stays_the_rolls_width) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    QByteArray bytes;
    {
        // The block ends before `bytes` is read. Locals are destroyed in reverse order, so the
        // writer goes first, while the buffer it points to still exists.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        A4OnlyWriter writer(&buffer);
        // At 1200 dots per inch a point is 1200 / 72 = 16.67 device units, so lengths must be
        // scaled properly to land where the checks below expect them.
        writer.setResolution(1200);
        // The qualified call goes past the override, which would refuse it. This is how the device
        // gets its A4 page with margins of 18 points.
        writer.QPdfWriter::setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Point));
        ASSERT_TRUE(paintReceipt(layoutSaleReceipt(source(), QStringLiteral("80")), writer));
    }
    const auto sizes = pdfPageSizes(bytes);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].first, 595, 1) << "the driver kept its page";
    const double right = rightmostWord(bytes);
    // The lower bound catches the -1 and 0 that rightmostWord returns when it read nothing; the
    // upper bound alone would accept both.
    EXPECT_GT(right, 100);
    // The left margin of 18 plus the roll's 227 points gives 245. Amounts aligned to the sheet's
    // own right margin would end near 595 - 18 = 577.
    EXPECT_LE(right, 18 + 227) << "the lines were spread across the sheet";
}

TEST(ReceiptPdf, a_roll_grows_with_its_lines_and_long_names_wrap) {
    SaleReceiptSource s = source();
    const double one = heightOf(receiptPdf(layoutSaleReceipt(s, QStringLiteral("80"))));
    // 200 letters without a space leave no word boundary to wrap at, so the name has to be broken
    // inside the word.
    s.sale["details"] = Json::array({line(std::string(200, 'W'), 1, 5)});
    const double wrapped = heightOf(receiptPdf(layoutSaleReceipt(s, QStringLiteral("80"))));
    EXPECT_GT(wrapped, one + 20) << "a 200-character name takes several lines";
    Json many = Json::array();
    for (int i = 0; i < 200; ++i) many.push_back(line("Item " + std::to_string(i), 1, 5));
    s.sale["details"] = many;
    const QByteArray pdf = receiptPdf(layoutSaleReceipt(s, QStringLiteral("80")));
    // More lines make a roll longer; they do not start a second page.
    ASSERT_EQ(pdfPageSizes(pdf).size(), 1u);
    // Each item takes at least two rows, its name and its quantity with the amount, so 200 x 2 x
    // 7.6 = 3040 points is a floor before any spacing.
    EXPECT_GT(heightOf(pdf), 200 * 2 * 7.6);
    // The skip stands after the size checks, which need no outside tool and so run on every
    // machine.
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("Item 0"))) << "first line";
    EXPECT_TRUE(text.contains(QLatin1String("Item 199"))) << "last line";
}

TEST(ReceiptPdf, an_a4_invoice_of_200_lines_goes_on_over_pages_and_loses_none) {
    SaleReceiptSource s = source();
    Json many = Json::array();
    for (int i = 0; i < 200; ++i) many.push_back(line("Line " + std::to_string(i), 1, 5));
    s.sale["details"] = many;
    const QByteArray pdf = receiptPdf(layoutSaleReceipt(s, QStringLiteral("A4"), QStringLiteral("INVOICE")));
    const auto sizes = pdfPageSizes(pdf);
    ASSERT_GT(sizes.size(), 1u);
    for (const auto& [w, h] : sizes) {
        EXPECT_NEAR(w, 595, 1);
        EXPECT_NEAR(h, 842, 1);
    }
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    const QString text = pdfText(pdf);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Line %1\\b").arg(i)))) << "line " << i;
    // The column headings have to be drawn again after a page break, so they are counted against
    // the pages. The cast avoids comparing a signed count with an unsigned size.
    EXPECT_EQ(text.count(QStringLiteral("Batch / Expiry")), static_cast<qsizetype>(sizes.size()))
        << "the table header on every page of lines";
    // The totals follow the last of the 200 lines, so finding them shows that the document went on
    // to its end.
    EXPECT_TRUE(text.contains(QLatin1String("TOTAL (KSh)")));
}

// Tags, ampersands and quotes would be taken as markup by anything that treats a name as rich
// text, and the tags would vanish from the page. Both a product name and the business name must
// come out character for character.
TEST(ReceiptPdf, hostile_names_print_as_their_own_text) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not read back";
    SaleReceiptSource s = source();
    s.sale["details"] = Json::array({line("<b>Tom & \"Jerry\"</b>", 1, 5)});
    s.business["companyName"] = "Afya & <Sons>";
    const QString text = pdfText(receiptPdf(layoutSaleReceipt(s, QStringLiteral("80"))));
    EXPECT_TRUE(text.contains(QLatin1String("<b>Tom & \"Jerry\"</b>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Afya & <Sons>")));
}

} // namespace
} // namespace tillora::test

namespace tillora::test {
namespace {

// Leaves the receipt of a busy sale on every paper in the build folder, for
// people to look at.
TEST(ReceiptPdf, pictures_of_every_paper) {
    // Nothing about the look is compared; the test fails only if a file cannot be opened. The sale
    // gathers what strains a layout: a long name, 60 letters without a break, many lines, a
    // customer, a discount, a balance, a note and eTIMS data.
    SaleReceiptSource s = source();
    Json lines = Json::array({line("Amoxicillin + Clavulanic acid 625mg tablets, film coated, pack of 14 (Augmentin)", 2,
                                   1250, 100),
                              line(std::string(60, 'M'), 1, 10)});
    // i % 3 + 0.5 runs through the quantities 0.5, 1.5 and 2.5, so fractions appear beside the
    // whole numbers above.
    for (int i = 0; i < 40; ++i) lines.push_back(line("Item " + std::to_string(i), i % 3 + 0.5, 99.99));
    s.sale["details"] = lines;
    s.sale["party"] = Json{{"name", "Otieno <Omondi> & Sons"}, {"phone", "0722000111"}};
    s.sale["discountAmount"] = 50;
    s.sale["dueAmount"] = 200;
    s.invoiceNote = "Licensed by the Pharmacy and Poisons Board";
    s.etims = Json{{"receipt_no", "77"}, {"sdc_id", "KRACU0100001"}, {"internal_data", "ABCD-EFGH-IJKL-MNOP"},
                   {"signature", "SIG123456789"}};
    // mkpath creates missing parent folders and also succeeds when the folder is already there, so
    // the test can be run again.
    QDir().mkpath(QStringLiteral(RECEIPT_PICTURE_DIR));
    for (const char* size : {"58", "80", "A4"}) {
        const QByteArray pdf = receiptPdf(layoutSaleReceipt(s, QString::fromLatin1(size)));
        QFile file(QStringLiteral(RECEIPT_PICTURE_DIR "/receipt-%1.pdf").arg(QLatin1String(size)));
        // WriteOnly empties an existing file, so each run replaces the pictures of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    }
}

} // namespace
} // namespace tillora::test
