#pragma once

// The dosage and dispensing labels: the bilingual dose sentence, the label
// documents as lines, and the one painter that puts them on one page of a
// PDF writer or a printer in the program's Poppins faces.

#include "store/translatable.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

namespace tillora {

// The four vocabularies of the dosage label, in their pick-list order.
struct DoseUnit {
    const char* key;
    const char* enOne;
    const char* enMore;
    const char* swOne;
    const char* swMore;
};
struct DoseFrequency {
    int times;
    const char* en;
    const char* sw;
};
struct DoseWord {
    const char* key;
    const char* en;
    const char* sw;
};
const std::vector<DoseUnit>& doseUnits();
const std::vector<DoseFrequency>& doseFrequencies(); // 1, 2, 3, 4, 0
const std::vector<DoseWord>& doseFoods();            // "", after, before, with, night
const std::vector<DoseWord>& doseWarnings();         // drowsy .. children
const DoseWord* doseWarning(const QString& key);

// The instruction sentence in English, or in Kiswahili when `swahili`:
// "Take 1 tablet three times a day after food for 5 days." /
// "Tumia kidonge 1 mara tatu kwa siku baada ya chakula, kwa siku 5."
QString doseInstruction(const QString& dose, int days, const QString& food, bool swahili, int times,
                        const QString& unit);

// One line of a label, top to bottom.
struct LabelLine {
    enum class Kind { text, rule, gap, fill };
    Kind kind = Kind::text;
    QString text;
    double points = 0;  // text size
    bool bold = false;
    double height = 0;  // rule: its height (the line drawn in its middle); gap: the space
    double thickness = 0.5;
};

// A one-page label.
struct LabelDoc {
    QSizeF page;       // points, width first
    double margin = 0; // points, all four sides
    QString title;     // the job and document name
    std::vector<LabelLine> lines;
    // The text of every text line, top to bottom.
    QStringList texts() const;
};

QPageLayout labelPageLayout(const LabelDoc& doc);

// The two faces of a label: Poppins Regular and Bold from the program's
// font files, read on every call. UserError when one cannot be read.
struct LabelFonts {
    QFont regular;
    QFont bold;
};
LabelFonts loadLabelFonts();

// Paints the label on one page: texts wrap inside the width (a word longer
// than the line anywhere); when the whole does not fit the height every text
// shrinks by the same factor until it does, so the label stays one page.
// The fill line pushes what follows it to the bottom. Whether it painted.
bool paintLabel(const LabelDoc& doc, const LabelFonts& fonts, QPagedPaintDevice& device);

// The label as a PDF document.
QByteArray labelPdf(const LabelDoc& doc, const LabelFonts& fonts);

// What a dosage label carries.
struct DosageLabelInput {
    QString pharmacy;
    QString phone;
    QString medicine;
    QString quantity;
    QString patient;
    QString dose = QStringLiteral("1");
    QString unit = QStringLiteral("tablet");
    int times = 3;
    QString food = QStringLiteral("after");
    QString days = QStringLiteral("5");
    QString language = QStringLiteral("both"); // "both", "en", "sw"
    QStringList warnings = {QStringLiteral("children")};
    bool largePrint = false;
    QString date; // "dd MMM yyyy"
    QString user;
};

// The days text as a whole number (0 when it does not parse).
int dosageDays(const QString& days);
// The sentences for the input (trimmed dose, parsed days).
QString dosageEnglish(const DosageLabelInput& in);
QString dosageSwahili(const DosageLabelInput& in);
// The 76 x 50 mm sticker, or the A6 large print page.
LabelDoc dosageLabel(const DosageLabelInput& in);

// What a dispensing label carries.
struct DispensingLabelInput {
    QString pharmacy;
    QString phone;
    QString medicine;
    QString quantity;
    QString patient;
    QString dose = TLT("1 tablet");
    QString frequency = TLT("3 times a day");
    QString advice = TLT("After food");
    QString extra;
    QString date; // "dd/MM/yyyy"
};
// The 80 x 50 mm sticker.
LabelDoc dispensingLabel(const DispensingLabelInput& in);

} // namespace tillora

class QWidget;

namespace tillora {

// Loads the faces, then hands the label to the print dialog under its title
// in its own page format. Whether it printed: a cancelled dialog answers
// false in silence; a label that could not be painted raises UserError.
bool printLabel(QWidget* parent, const LabelDoc& doc);

} // namespace tillora
