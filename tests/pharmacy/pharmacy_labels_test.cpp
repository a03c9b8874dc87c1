// The dose sentence word for word in both languages, and the dosage and
// dispensing labels read back from their PDFs: text (pdftotext), one page of
// the right size (pdfinfo) and Poppins embedded (pdffonts), also with long
// names and every warning in large print.
#include "desk/print/print_support.h"
#include "pharmacy/pharmacy_labels.h"
#include "support/waits.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks label wording at two levels: the dose sentence straight from its builder, then whole
// labels after they have become PDFs. The Labels tests fill an input, turn it into a label
// document, render that with the fixture's fonts and hand the bytes to expectOnePage for page and
// font checks and to pdfText for the words. Those tests depend on external command line tools and
// are skipped when pdftotext is absent, while the sentence test needs none of them.
TEST(DoseInstruction, the_examples_read_word_for_word_in_both_languages) {
    struct Case {
        const char* dose;
        int days;
        const char* food;
        int times;
        const char* unit;
        const char* en;
        const char* sw;
    };
    // Zero days drops the duration, and an unknown food key such as "nope" drops the food part
    // just as an empty one does. Times of 0 reads "when needed", while 7 falls back to once a day.
    // "1/2" stays singular but 1.5 is plural. The Swahili comma before the duration appears only
    // when a food phrase comes before it.
    const Case cases[] = {
        {"1", 5, "after", 3, "tablet", "Take 1 tablet three times a day after food for 5 days.",
         "Tumia kidonge 1 mara tatu kwa siku baada ya chakula, kwa siku 5."},
        {"2", 5, "after", 3, "tablet", "Take 2 tablets three times a day after food for 5 days.",
         "Tumia vidonge 2 mara tatu kwa siku baada ya chakula, kwa siku 5."},
        {"1/2", 5, "after", 3, "tablet", "Take 1/2 tablet three times a day after food for 5 days.",
         "Tumia kidonge 1/2 mara tatu kwa siku baada ya chakula, kwa siku 5."},
        {"1.5", 5, "after", 3, "tablet", "Take 1.5 tablets three times a day after food for 5 days.",
         "Tumia vidonge 1.5 mara tatu kwa siku baada ya chakula, kwa siku 5."},
        {"1", 0, "after", 3, "tablet", "Take 1 tablet three times a day after food.",
         "Tumia kidonge 1 mara tatu kwa siku baada ya chakula."},
        {"1", 5, "", 3, "tablet", "Take 1 tablet three times a day for 5 days.",
         "Tumia kidonge 1 mara tatu kwa siku kwa siku 5."},
        {"1", 1, "after", 3, "tablet", "Take 1 tablet three times a day after food for 1 days.",
         "Tumia kidonge 1 mara tatu kwa siku baada ya chakula, kwa siku 1."},
        {"5", 5, "after", 0, "ml", "Take 5 ml when needed after food for 5 days.",
         "Tumia ml 5 inapohitajika baada ya chakula, kwa siku 5."},
        {"0.5", 0, "", 7, "lozenge", "Take 0.5 lozenge once a day.", "Tumia lozenge 0.5 mara moja kwa siku."},
        {"2", 0, "nope", 2, "teaspoon (5 ml)", "Take 2 teaspoons (5 ml) twice a day.",
         "Tumia vijiko vidogo (5 ml) 2 mara mbili kwa siku."},
    };
    for (const Case& c : cases) {
        // The fourth argument picks the language: false gives English, true gives Swahili.
        EXPECT_EQ(doseInstruction(c.dose, c.days, c.food, false, c.times, c.unit).toStdString(), c.en);
        EXPECT_EQ(doseInstruction(c.dose, c.days, c.food, true, c.times, c.unit).toStdString(), c.sw);
    }
    // Days that are empty or not a number count as none.
    for (const char* days : {"", "abc", "0", "-3"}) EXPECT_LE(dosageDays(days), 0) << days;
}

// A tool's output on the PDF.
QString run(const QString& tool, const QStringList& args, const QByteArray& pdf) {
    // The folder lives until the function returns, so the tool can read its file, and is removed
    // afterwards with the PDF in it.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("label.pdf"));
    QFile file(in);
    // A failure here or below yields empty text, which then fails the caller's check for a page
    // count or a font name.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    // Closing flushes the buffered bytes; without it the tool could read a truncated PDF.
    file.close();
    QProcess p;
    p.start(tool, QStringList(args) << in);
    // Also false when the tool could not be started, not just when it outlasts the limit.
    if (!p.waitForFinished(kHungMs)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text with every run of blanks and line breaks made one space.
QString flat(const QString& text) { return text.simplified(); }

// Width and height are in PDF points, compared to within one point to allow for rounding.
void expectOnePage(const QByteArray& pdf, double width, double height) {
    const QString info = run(QStringLiteral("pdfinfo"), {}, pdf);
    // The line break in the pattern matters: without it "Pages: 12" would match as well.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const auto sizes = pdfPageSizes(pdf);
    // Guards the indexing below. A failed ASSERT leaves this helper only; the calling test carries
    // on.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].first, width, 1.0);
    EXPECT_NEAR(sizes[0].second, height, 1.0);
    const QString fonts = run(QStringLiteral("pdffonts"), {}, pdf);
    EXPECT_TRUE(fonts.contains(QStringLiteral("Poppins"))) << fonts.toStdString();
    // A PDF with no Poppins row would pass this loop unnoticed, which is why its presence is
    // checked first.
    for (const QString& line : fonts.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("Poppins"))) {
            EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
        }
}

class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test sees fonts that were not
        // loaded.
        if (!havePdfToText()) GTEST_SKIP() << "poppler-utils is not installed";
        fonts = loadLabelFonts();
    }
    LabelFonts fonts;
};

TEST_F(Labels, the_dosage_sticker_carries_both_sentences_and_the_warning) {
    // Dose, unit, times, food, days, language and warnings are left at their defaults, so the
    // sentences expected below pin those defaults too. The blanks around quantity and patient must
    // be trimmed.
    DosageLabelInput in;
    in.pharmacy = QStringLiteral("Afya Chemist");
    in.phone = QStringLiteral("0712345678");
    in.medicine = QStringLiteral("Amoxicillin 500mg");
    in.quantity = QStringLiteral(" 15 ");
    in.patient = QStringLiteral(" Amina ");
    in.date = QStringLiteral("14 Dec 2026");
    in.user = QStringLiteral("Wanjiru");
    const QByteArray pdf = labelPdf(dosageLabel(in), fonts);
    expectOnePage(pdf, 215.43, 141.73);
    const QString text = flat(pdfText(pdf));
    for (const char* expected :
         {"Afya Chemist 0712345678", "Amoxicillin 500mg x15", "For: Amina",
          "Take 1 tablet three times a day after food for 5 days.",
          "Tumia kidonge 1 mara tatu kwa siku baada ya chakula, kwa siku 5.",
          "Keep out of reach of children. / Weka mbali na watoto.", "Date 14 Dec 2026 \u00B7 Wanjiru"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The same input again: the default language prints both sentences, "sw" must leave the
    // English one out.
    in.language = QStringLiteral("sw");
    const QString swahili = flat(pdfText(labelPdf(dosageLabel(in), fonts)));
    EXPECT_FALSE(swahili.contains(QStringLiteral("Take 1")));
    EXPECT_TRUE(swahili.contains(QStringLiteral("Weka mbali na watoto.")));
    EXPECT_FALSE(swahili.contains(QStringLiteral("Keep out")));
}

TEST_F(Labels, large_print_with_every_warning_and_a_long_name_stays_one_a6_page) {
    DosageLabelInput in;
    in.pharmacy = QString(80, 'P');
    in.medicine = QString(80, 'M');
    in.patient = QString(80, 'N');
    in.largePrint = true;
    // Drops the default warning, so that the list holds just the keys added here.
    in.warnings.clear();
    for (const DoseWord& w : doseWarnings()) in.warnings << QString::fromUtf8(w.key);
    const LabelDoc doc = dosageLabel(in);
    // Large print scales the first line's 6.5 points by 1.6, to 10.4.
    EXPECT_DOUBLE_EQ(doc.lines.front().points, 6.5 * 1.6);
    const QByteArray pdf = labelPdf(doc, fonts);
    expectOnePage(pdf, 297.64, 419.53);
    // Wrapping may break a warning across lines, so blanks are removed from both sides and just
    // the letters are compared.
    const QString text = flat(pdfText(pdf)).remove(QLatin1Char(' '));
    for (const DoseWord& w : doseWarnings())
        EXPECT_TRUE(text.contains(QString::fromUtf8(w.sw).remove(QLatin1Char(' ')))) << w.key;

    // The small sticker shrinks rather than spill onto a second page.
    in.largePrint = false;
    expectOnePage(labelPdf(dosageLabel(in), fonts), 215.43, 141.73);
}

TEST_F(Labels, the_dispensing_sticker_reads_as_the_form) {
    DispensingLabelInput in;
    in.pharmacy = QStringLiteral("Afya Chemist");
    in.phone = QStringLiteral("0712345678");
    in.medicine = QStringLiteral(" Amoxicillin 250mg/5ml ");
    in.quantity = QStringLiteral("15");
    in.extra = QStringLiteral(" Finish the bottle ");
    in.date = QStringLiteral("13/12/2026");
    const QByteArray pdf = labelPdf(dispensingLabel(in), fonts);
    expectOnePage(pdf, 226.77, 141.73);
    const QString text = flat(pdfText(pdf));
    for (const char* expected : {"Amoxicillin 250mg/5ml x15", "1 tablet, 3 times a day", "After food. Finish the bottle",
                                 "Patient: Date: 13/12/2026", "Keep out of reach of children"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Read from the document before rendering, because flat() would hide the spacing: two blanks
    // before the quantity, and five where the patient's name is empty.
    const QStringList lines = dispensingLabel(in).texts();
    EXPECT_EQ(lines[1].toStdString(), "Amoxicillin 250mg/5ml  x15");
    EXPECT_EQ(lines[4].toStdString(), "Patient:     Date: 13/12/2026");

    in.medicine = QString(80, 'M');
    in.pharmacy.clear();
    in.phone.clear();
    // With no pharmacy or phone the heading line stays as two blanks instead of being dropped.
    EXPECT_EQ(dispensingLabel(in).texts().front().toStdString(), "  ");
    expectOnePage(labelPdf(dispensingLabel(in), fonts), 226.77, 141.73);
}

} // namespace
} // namespace tillora::test
