/*
 * Turns what was entered for a label into sentences, then into a LabelDoc, a list of text, rule,
 * gap and fill lines with a page size, and at last into paint on a single page. The vocabulary
 * tables serve both the pick lists and the wording, joined by their keys. dosageLabel() and
 * dispensingLabel() build the document without touching a device, and paintLabel() draws it on a
 * printer or a PDF writer alike. The fonts have to be loaded before painting; the faces registered
 * for them are shared between calls.
 */
#include "pharmacy/pharmacy_labels.h"

#include "desk/kit/fonts.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextLayout>

#include <memory>

namespace tillora {

// The columns are the key, then English for one and for more, then Kiswahili for one and for more.
// The key is stored in the pick list and compared in doseInstruction(), so changing one here
// changes what both understand.
const std::vector<DoseUnit>& doseUnits() {
    static const std::vector<DoseUnit> units = {
        {"tablet", "tablet", "tablets", "kidonge", "vidonge"},
        {"capsule", "capsule", "capsules", "kapsuli", "kapsuli"},
        {"ml", "ml", "ml", "ml", "ml"},
        {"teaspoon (5 ml)", "teaspoon (5 ml)", "teaspoons (5 ml)", "kijiko kidogo (5 ml)", "vijiko vidogo (5 ml)"},
        {"drop", "drop", "drops", "tone", "matone"},
        {"puff", "puff", "puffs", "pumzi", "pumzi"},
        {"sachet", "sachet", "sachets", "pakiti", "pakiti"},
        {"application", "application", "applications", "paka", "paka"},
    };
    return units;
}

// The number is the lookup value and 0 marks "when needed". The first row doubles as the fallback
// in doseInstruction(), so its place matters.
const std::vector<DoseFrequency>& doseFrequencies() {
    static const std::vector<DoseFrequency> rows = {
        {1, "once a day", "mara moja kwa siku"},
        {2, "twice a day", "mara mbili kwa siku"},
        {3, "three times a day", "mara tatu kwa siku"},
        {4, "four times a day", "mara nne kwa siku"},
        {0, "when needed", "inapohitajika"},
    };
    return rows;
}

const std::vector<DoseWord>& doseFoods() {
    static const std::vector<DoseWord> rows = {
        {"", "", ""},
        {"after", "after food", "baada ya chakula"},
        {"before", "before food", "kabla ya chakula"},
        {"with", "with food", "pamoja na chakula"},
        {"night", "at night", "usiku"},
    };
    return rows;
}

// The table is static, so the pointers doseWarning() hands out stay valid until the program ends.
// The key "children" is the one the dosage screen starts with.
const std::vector<DoseWord>& doseWarnings() {
    static const std::vector<DoseWord> rows = {
        {"drowsy", "May cause drowsiness. Do not drive.", "Inaweza kusababisha usingizi. Usiendeshe gari."},
        {"complete", "Complete the full course.", "Maliza dawa yote."},
        {"shake", "Shake well before use.", "Tikisa vizuri kabla ya kutumia."},
        {"fridge", "Keep in the fridge (2\u20138 \u00B0C).", "Hifadhi kwenye friji (2\u20138 \u00B0C)."},
        {"external", "For external use only.", "Kwa matumizi ya nje tu."},
        {"alcohol", "Avoid alcohol.", "Usinywe pombe."},
        {"water", "Take with a full glass of water.", "Meza na glasi kamili ya maji."},
        {"children", "Keep out of reach of children.", "Weka mbali na watoto."},
    };
    return rows;
}

// Returns null for an unknown key; the callers skip such a warning.
const DoseWord* doseWarning(const QString& key) {
    for (const DoseWord& w : doseWarnings())
        if (key == QLatin1String(w.key)) return &w;
    return nullptr;
}

// Builds one sentence in one language. Two tablets, three times a day, after food, for 5 days give
// "Take 2 tablets three times a day after food for 5 days." and "Tumia vidonge 2 mara tatu kwa
// siku baada ya chakula, kwa siku 5."
QString doseInstruction(const QString& dose, int days, const QString& food, bool swahili, int times,
                        const QString& unit) {
    // A unit that is not in the table is printed as given, in both languages and both numbers.
    QString enOne = unit, enMore = unit, swOne = unit, swMore = unit;
    for (const DoseUnit& u : doseUnits())
        if (unit == QLatin1String(u.key)) {
            enOne = QString::fromUtf8(u.enOne);
            enMore = QString::fromUtf8(u.enMore);
            swOne = QString::fromUtf8(u.swOne);
            swMore = QString::fromUtf8(u.swMore);
        }
    bool ok = false;
    double amount = dose.trimmed().toDouble(&ok);
    // The number serves to choose singular or plural; the sentence prints the dose as typed. "1/2"
    // does not parse, counts as 1 and gives "1/2 tablet"; "0.5" is singular as well, "1.5" plural.
    if (!ok) amount = 1;
    const bool plural = amount > 1;
    // Starts at the first row, so the pointer is never null: a count without a row of its own
    // reads "once a day".
    const DoseFrequency* often = &doseFrequencies().front();
    for (const DoseFrequency& f : doseFrequencies())
        if (f.times == times) often = &f;
    QString foodEn, foodSw;
    for (const DoseWord& f : doseFoods())
        if (food == QLatin1String(f.key)) {
            foodEn = QString::fromUtf8(f.en);
            foodSw = QString::fromUtf8(f.sw);
        }
    if (!swahili) {
        QStringList pieces{QStringLiteral("Take ") + dose + QLatin1Char(' ') + (plural ? enMore : enOne) + QLatin1Char(' ') +
                           QString::fromUtf8(often->en)};
        if (!foodEn.isEmpty()) pieces << foodEn;
        // Zero or fewer days means ongoing treatment, and the duration is left out.
        if (days > 0) pieces << QStringLiteral("for %1 days").arg(days);
        return pieces.join(QLatin1Char(' ')) + QLatin1Char('.');
    }
    // Kiswahili puts the unit before the number: "vidonge 2", not "2 vidonge".
    QStringList pieces{QStringLiteral("Tumia ") + (plural ? swMore : swOne) + QLatin1Char(' ') + dose + QLatin1Char(' ') +
                       QString::fromUtf8(often->sw)};
    if (!foodSw.isEmpty()) pieces << foodSw;
    if (days > 0) pieces << QStringLiteral("kwa siku %1").arg(days);
    QString joined = pieces.join(QStringLiteral(", "));
    // The first comma goes, so that the part after the frequency follows on directly; a later one
    // stays, as before "kwa siku 5" when there is food advice. With a single piece nothing is
    // found and nothing changes.
    const int first = joined.indexOf(QStringLiteral(", "));
    if (first >= 0) joined.replace(first, 2, QStringLiteral(" "));
    return joined + QLatin1Char('.');
}

QStringList LabelDoc::texts() const {
    QStringList out;
    for (const LabelLine& l : lines)
        if (l.kind == LabelLine::Kind::text) out << l.text;
    return out;
}

// ExactMatch keeps the size as given and does not snap it to a standard paper size close by.
// paintLabel() subtracts the same margin on each side, so the two have to agree.
QPageLayout labelPageLayout(const LabelDoc& doc) {
    return QPageLayout(QPageSize(doc.page, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(doc.margin, doc.margin, doc.margin, doc.margin), QPageLayout::Point);
}

namespace {

QFont faceFrom(const QString& path, int weight) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw UserError(tlFill(TLT("The font file %1 could not be read."), {path}));
    const QByteArray bytes = file.readAll();
    // Each face is registered once per distinct content, so printing many
    // labels does not fill the font database with copies.
    static QHash<int, std::pair<QByteArray, int>> registered;
    // The stored number is Qt's font id plus one, so the 0 of a fresh entry means that nothing is
    // registered. Qt's id 0 is kept as 1; a failed registration gives -1, is kept as 0, and is
    // tried again at the next call.
    auto& [known, id] = registered[weight];
    if (id <= 0 || known != bytes) {
        // The file for this weight has new content, so its old face is released before the new one
        // takes its place.
        if (id > 0) QFontDatabase::removeApplicationFont(id - 1);
        const int added = QFontDatabase::addApplicationFontFromData(bytes);
        id = added + 1;
        known = added >= 0 ? bytes : QByteArray();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id - 1);
    if (id <= 0 || families.isEmpty()) throw UserError(tlFill(TLT("The font file %1 is not a font."), {path}));
    QFont font(families.front());
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

struct Measured {
    // Held by pointer because a QTextLayout can be neither copied nor moved, while the measured
    // lines are kept in a vector.
    std::shared_ptr<QTextLayout> layout;
    double height = 0; // device units
};

// Breaks the text into lines of the given width and adds up their heights. The layout is made for
// the target device, so the breaks measured here are the ones drawn. The font comes by value, and
// setting its size leaves the caller's alone.
Measured measureText(const QString& text, QFont font, double points, QPaintDevice& device, double width) {
    font.setPointSizeF(points);
    auto layout = std::make_shared<QTextLayout>(text, font, &device);
    QTextOption option(Qt::AlignLeft);
    // Breaks between words where it can, and inside a word that is wider than the label.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return {layout, y};
}

} // namespace

LabelFonts loadLabelFonts() { return {faceFrom(poppinsFile(400), 400), faceFrom(poppinsFile(700), 700)}; }

// Measures the whole document first and draws it afterwards, with y running down from the top
// margin. Returns false when painting cannot begin or does not end properly.
bool paintLabel(const LabelDoc& doc, const LabelFonts& fonts, QPagedPaintDevice& device) {
    device.setPageLayout(labelPageLayout(doc));
    // At 1200 dots per inch k is about 16.7, so the 124.724 points between the margins of a 50 mm
    // label come to about 2079 units.
    const double k = device.logicalDpiY() / 72.0; // device units per point
    const double width = (doc.page.width() - 2 * doc.margin) * device.logicalDpiX() / 72.0;
    const double height = (doc.page.height() - 2 * doc.margin) * k;

    // Shrinks every text by one factor until the whole fits one page.
    std::vector<Measured> measured;
    double total = 0;
    // Tries 1.0, 0.92, 0.8464 and so on, and keeps the first factor that fits. The loop ends after
    // 20 tries, at about 0.205, and that last measurement is then the one drawn. Rules and gaps
    // keep their height; text alone shrinks.
    for (double scale = 1.0; scale > 0.2; scale *= 0.92) {
        measured.clear();
        total = 0;
        for (const LabelLine& l : doc.lines) {
            Measured m;
            if (l.kind == LabelLine::Kind::text)
                m = measureText(l.text, l.bold ? fonts.bold : fonts.regular, l.points * scale, device, width);
            else if (l.kind != LabelLine::Kind::fill)
                m.height = l.height * k;
            total += m.height;
            measured.push_back(std::move(m));
        }
        if (total <= height) break;
    }

    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    double y = 0;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const LabelLine& l = doc.lines[i];
        switch (l.kind) {
        case LabelLine::Kind::text:
            measured[i].layout->draw(&painter, QPointF(0, y));
            break;
        case LabelLine::Kind::rule: {
            QPen pen(Qt::black);
            pen.setWidthF(l.thickness * k);
            painter.setPen(pen);
            // The line runs through the middle of the rule's height, which leaves equal space
            // above and below it.
            painter.drawLine(QPointF(0, y + measured[i].height / 2), QPointF(width, y + measured[i].height / 2));
            painter.setPen(Qt::black);
            break;
        }
        case LabelLine::Kind::fill:
            // What follows stands at the bottom of the page.
            y = std::max(y, height - [&] {
                double rest = 0;
                for (size_t j = i + 1; j < measured.size(); ++j) rest += measured[j].height;
                return rest;
            }());
            break;
        case LabelLine::Kind::gap:
            break;
        }
        y += measured[i].height;
    }
    return painter.end();
}

QByteArray labelPdf(const LabelDoc& doc, const LabelFonts& fonts) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(doc.title);
        writer.setPageLayout(labelPageLayout(doc));
        if (!paintLabel(doc, fonts, writer)) throw UserError(TLT("The label could not be laid out."));
    }
    return bytes;
}

// Blank text or anything but a whole number gives 0, which doseInstruction() reads as ongoing: "5"
// gives 5, "5 days" gives 0.
int dosageDays(const QString& days) {
    bool ok = false;
    const int n = days.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString dosageEnglish(const DosageLabelInput& in) {
    return doseInstruction(in.dose.trimmed(), dosageDays(in.days), in.food, false, in.times, in.unit);
}

QString dosageSwahili(const DosageLabelInput& in) {
    return doseInstruction(in.dose.trimmed(), dosageDays(in.days), in.food, true, in.times, in.unit);
}

// Lays out the sticker or the large-print page from top to bottom. The factor s enlarges the text
// alone, so 8.5 points become 13.6 on the large page; the heights of the rule and the gap stay the
// same.
LabelDoc dosageLabel(const DosageLabelInput& in) {
    const double s = in.largePrint ? 1.6 : 1.0;
    LabelDoc doc;
    doc.title = QStringLiteral("Dosage label");
    // Sizes are in points, 72 to the inch: 105 x 148 mm (A6) or 76 x 50 mm.
    doc.page = in.largePrint ? QSizeF(297.638, 419.528) : QSizeF(215.433, 141.732);
    doc.margin = in.largePrint ? 14 : 8.504;
    auto text = [&](const QString& t, double points, bool bold) {
        LabelLine l;
        l.text = t;
        l.points = points * s;
        l.bold = bold;
        doc.lines.push_back(l);
    };
    text(in.pharmacy + QStringLiteral("  ") + in.phone, 6.5, true);
    doc.lines.push_back({LabelLine::Kind::rule, {}, 0, false, 3, 0.5});
    QString medicine = in.medicine;
    // The quantity joins the name on one line, as in "Paracetamol  x10"; left blank, it adds
    // nothing.
    if (!in.quantity.trimmed().isEmpty()) medicine += QStringLiteral("  x") + in.quantity.trimmed();
    text(medicine, 8.5, true);
    if (!in.patient.trimmed().isEmpty()) text(QStringLiteral("For: ") + in.patient.trimmed(), 7, false);
    doc.lines.push_back({LabelLine::Kind::gap, {}, 0, false, 2, 0});
    if (in.language != QLatin1String("sw")) text(dosageEnglish(in), 8.5, true);
    if (in.language != QLatin1String("en")) text(dosageSwahili(in), 8.5, true);
    for (const QString& key : in.warnings) {
        const DoseWord* w = doseWarning(key);
        if (!w) continue;
        const QString en = QString::fromUtf8(w->en), sw = QString::fromUtf8(w->sw);
        // With both languages chosen, the two wordings share one line and are separated by a
        // slash.
        text(in.language == QLatin1String("sw")   ? sw
             : in.language == QLatin1String("en") ? en
                                                  : en + QStringLiteral(" / ") + sw,
             6, false);
    }
    // Pushes the date and user line below it to the bottom of the page.
    doc.lines.push_back({LabelLine::Kind::fill, {}, 0, false, 0, 0});
    text(QStringLiteral("Date ") + in.date + QStringLiteral(" \u00B7 ") + in.user, 5.5, false);
    return doc;
}

// Always 80 x 50 mm, with a 3 mm margin. The order of the calls is the order on paper, and the two
// lines after the fill stand at the bottom.
LabelDoc dispensingLabel(const DispensingLabelInput& in) {
    LabelDoc doc;
    doc.title = QStringLiteral("Dose label");
    doc.page = QSizeF(226.772, 141.732);
    doc.margin = 8.504;
    auto text = [&](const QString& t, double points) {
        LabelLine l;
        l.text = t;
        l.points = points;
        doc.lines.push_back(l);
    };
    text(in.pharmacy + QStringLiteral("  ") + in.phone, 7.5);
    doc.lines.push_back({LabelLine::Kind::rule, {}, 0, false, 4, 0.5});
    QString medicine = in.medicine.trimmed();
    if (!in.quantity.trimmed().isEmpty()) medicine += QStringLiteral("  x") + in.quantity.trimmed();
    text(medicine, 10);
    doc.lines.push_back({LabelLine::Kind::gap, {}, 0, false, 2, 0});
    // Dose and frequency are joined as they stand: "1 tablet, 3 times a day".
    text(in.dose + QStringLiteral(", ") + in.frequency, 11);
    QString advice = in.advice;
    // The extra instruction follows the advice as a sentence of its own; spaces alone count as
    // none.
    if (!in.extra.trimmed().isEmpty()) advice += QStringLiteral(". ") + in.extra.trimmed();
    text(advice, 8.5);
    doc.lines.push_back({LabelLine::Kind::fill, {}, 0, false, 0, 0});
    text(QStringLiteral("Patient: ") + in.patient.trimmed() + QStringLiteral("    Date: ") + in.date, 7.5);
    text(QStringLiteral("Keep out of reach of children"), 7);
    return doc;
}

} // namespace tillora

#include "desk/kit/print.h"

namespace tillora {

// Loads the fonts before the dialog opens, so a font that cannot be read stops the print before
// the user has chosen a printer.
bool printLabel(QWidget* parent, const LabelDoc& doc) {
    const LabelFonts fonts = loadLabelFonts();
    bool asked = false;
    bool painted = false;
    const bool printed = deskPrintWithDialog(parent, doc.title, labelPageLayout(doc), [&](QPagedPaintDevice& device) {
        asked = true;
        painted = paintLabel(doc, fonts, device);
        return painted;
    });
    // Tells a failure from a cancelled dialog: if the painting callback never ran, asked is false
    // and no error is raised. The error comes when it ran and paintLabel() returned false.
    if (asked && !painted) throw UserError(TLT("The label could not be printed. Check the printer and try again."));
    return printed;
}

} // namespace tillora
