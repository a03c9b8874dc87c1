// Shelf labels read back from their PDFs: the page size, the text, and the
// barcode decoded by zbarimg from a 300 dpi picture of the page; and the
// printing road with its question, its cap and its refusals.
#include "desk/kit/print.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/print/print_support.h"
#include "stock/shelf_labels.h"
#include "store/helpers.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace tillora::test {
namespace {

// A tool's output, or none when it is not installed or failed.
std::optional<QString> run(const QString& program, const QStringList& args) {
    // A missing tool and a failed one both come back as none. Tests that skip only for a missing
    // tool look it up again with findExecutable().
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(program, args);
    // A run past kHungMs or an exit code other than 0 gives none, so callers never read the
    // partial output of a failed tool.
    if (!p.waitForFinished(kHungMs) || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The file name is fixed, so a second call in the same folder overwrites the first PDF. The tests
// here each pass a temporary folder of their own.
QString pdfOf(const QString& folder, const ShelfLabel& label, int count) {
    const QString path = folder + "/labels.pdf";
    const auto pdf = shelfLabelsPdf(label, count);
    EXPECT_TRUE(pdf);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Without a PDF an empty file is written: the failure is already noted above, and reading an
    // empty optional would be undefined.
    f.write(pdf.value_or(QByteArray()));
    // The file closes as this function returns, which puts its bytes on disk before a tool opens
    // the path.
    return path;
}

// The barcode on page 1 as zbarimg reads it.
QString decoded(const QString& pdf) {
    // No extension here, because pdftoppm adds ".png" itself with -singlefile; the next command
    // has to add it by hand.
    const QString picture = QFileInfo(pdf).dir().filePath("page");
    // Failures come back as ordinary text, so the caller's comparison with the expected code
    // prints which step went wrong.
    if (!run("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, picture})) return "no pdftoppm";
    const auto text = run("zbarimg", {"--raw", "-q", picture + ".png"});
    // zbarimg ends its output with a line break, which would spoil an exact comparison.
    return text ? text->trimmed() : QStringLiteral("not decoded");
}

TEST(ShelfLabels, a_label_is_38_by_25_mm_with_its_texts_and_a_code_that_scans) {
    // Skips only when pdfinfo is absent. One that is present but fails on -v lets the test go on
    // to the assertions.
    if (!run("pdfinfo", {"-v"}) && QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "no poppler";
    QTemporaryDir dir;
    const ShelfLabel label = shelfLabelOf(Json{{"id", 42},
                                               {"productName", "Paracetamol 500mg tablets, box of 100"},
                                               {"productCode", " 6001234567890 "},
                                               {"price", 1250.5}});
    // The blanks around the code are gone; they would otherwise be carried into the barcode.
    EXPECT_EQ(label.code, "6001234567890");
    const QString pdf = pdfOf(dir.path(), label, 3);
    const auto info = run("pdfinfo", {pdf});
    ASSERT_TRUE(info);
    // One page per label: a count of 3 gives 3 pages.
    EXPECT_TRUE(info->contains("Pages:           3")) << info->toStdString();
    // 38 x 25 mm: 107.72 x 70.87 points to the hundredth.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+) pts").match(*info);
    ASSERT_TRUE(size.hasMatch()) << info->toStdString();
    // 38 / 25.4 x 72 = 107.7165. pdfinfo prints a rounded 107.72, off by 0.0035 and inside the
    // tolerance, while a page of whole points, 108, would be off by 0.28 and fail.
    EXPECT_NEAR(size.captured(1).toDouble(), 107.71653543307087, 0.005);
    EXPECT_NEAR(size.captured(2).toDouble(), 70.86614173228347, 0.005);
    const auto text = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("KSh 1,250.50")) << text->toStdString();
    EXPECT_TRUE(text->contains("6001234567890")) << text->toStdString();
    // Only the first word is looked for, which leaves room for a long name to be broken over lines
    // or cut.
    EXPECT_TRUE(text->contains("Paracetamol")) << text->toStdString();
    // The skip stands after the text checks, so a machine without zbarimg still runs those.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) GTEST_SKIP() << "no zbarimg";
    EXPECT_EQ(decoded(pdf), "6001234567890");
}

// The null code falls back to "TL" followed by the id, so 42 gives TL42, and a price of 0 prints
// no amount at all, not "KSh 0.00".
TEST(ShelfLabels, a_medicine_without_code_or_price_gets_TL_and_its_id_and_an_empty_price_line) {
    QTemporaryDir dir;
    const ShelfLabel label = shelfLabelOf(Json{{"id", 42}, {"productName", "Zinc"}, {"productCode", nullptr}, {"price", 0}});
    EXPECT_EQ(label.code, "TL42");
    EXPECT_EQ(label.price, "");
    const QString pdf = pdfOf(dir.path(), label, 1);
    const auto text = run("pdftotext", {pdf, "-"});
    if (!text) GTEST_SKIP() << "no pdftotext";
    EXPECT_FALSE(text->contains("KSh"));
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) GTEST_SKIP() << "no zbarimg";
    EXPECT_EQ(decoded(pdf), "TL42");
}

TEST(ShelfLabels, codes_code_128_cannot_carry_are_named) {
    // No value means no problem; a value is the reason for the refusal.
    EXPECT_EQ(barcodeProblem("ABC-123/x"), std::nullopt);
    EXPECT_EQ(barcodeProblem(QString::fromUtf8("caf\xC3\xA9")), std::nullopt) << "Latin-1 is Code 128's own";
    // Three ways to be refused: characters beyond Latin-1, a code of 61 digits, and an empty code.
    for (const QString& bad : {QString::fromUtf8("\xE8\x8D\xAF\xE5\x93\x81"), QString(61, QLatin1Char('9')), QString()}) {
        const auto why = barcodeProblem(bad);
        ASSERT_TRUE(why) << bad.toStdString();
        EXPECT_FALSE(why->isEmpty());
    }
}

// Puts a print dialog in place that prints to a PDF and counts how often it was asked, so the
// tests can tell a refused job from a printed one.
class LabelPrintTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The owner: printing to a file passes the export gate.
        signIn();
        auto d = std::make_unique<PdfPrintDialog>();
        // The raw pointer is taken before the move hands the dialog over. It is for use by the
        // tests only until TearDown() replaces the dialog.
        printer = d.get();
        printer->file = dir.filePath("printed.pdf");
        DeskPrintDialog::set(std::move(d));
    }
    void TearDown() override {
        // The dialog is held statically, so it is taken out here and later tests do not meet this
        // one.
        DeskPrintDialog::set(nullptr);
        KitTest::TearDown();
    }
    // Has to be called before printShelfLabels(), as it only sets up what happens when the next
    // dialog opens: the text is typed in and the button reading "Save" is pressed.
    void answer(const QString& typed) {
        // The text is captured by value because the function runs later, when the reference passed
        // to answer() may no longer be valid.
        answerNext([typed](QDialog& d) {
            auto* line = d.findChild<QLineEdit*>();
            ASSERT_TRUE(line);
            line->setText(typed);
            for (auto* b : d.findChildren<QPushButton*>())
                if (b->text() == "Save") b->click();
        });
    }
    QTemporaryDir dir;
    PdfPrintDialog* printer = nullptr;
    const Json row = {{"id", 7}, {"productName", "Brufen 400"}, {"productCode", "BR400"}, {"price", 35}};
};

// 2.7 gives 2 pages: the fraction is cut off, where rounding would give 3.
TEST_F(LabelPrintTest, the_whole_part_of_the_answer_is_printed_through_the_print_dialog) {
    answer("2.7");
    EXPECT_TRUE(printShelfLabels(window.get(), row));
    EXPECT_EQ(printer->asked, 1);
    EXPECT_EQ(printer->jobName, "Labels Brufen 400");
    const auto info = run("pdfinfo", {printer->file});
    if (!info) GTEST_SKIP() << "no pdfinfo";
    EXPECT_TRUE(info->contains("Pages:           2")) << info->toStdString();
    // Through the system's printer road the page box is whole points.
    EXPECT_TRUE(info->contains("108 x 71 pts")) << info->toStdString();
}

// 0.5 is refused because its whole part is 0, and 1000000000 because it is over the cap. "abc" is
// no number at all.
TEST_F(LabelPrintTest, answers_out_of_range_print_nothing) {
    for (const QString& typed : {QString("0"), QString("-3"), QString("0.5"), QString("1000000000"), QString("abc")}) {
        SCOPED_TRACE(typed.toStdString());
        // Set anew in each turn, since one call answers one dialog.
        answer(typed);
        EXPECT_FALSE(printShelfLabels(window.get(), row));
    }
    // Checked after the loop, so a single count covers all five answers.
    EXPECT_EQ(printer->asked, 0);
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
}

// No answer is prepared here, because the code has to be refused before the number of labels is
// asked for.
TEST_F(LabelPrintTest, a_code_that_cannot_be_a_barcode_is_refused_before_the_question) {
    Json r = row;
    r["productCode"] = sstr(QString::fromUtf8("\xD0\x90\xD0\x91"));
    EXPECT_FALSE(printShelfLabels(window.get(), r));
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->message().contains("Code 128")) << toast()->message().toStdString();
    EXPECT_EQ(printer->asked, 0);
}

} // namespace
} // namespace tillora::test
