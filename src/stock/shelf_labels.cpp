/*
 * Makes shelf labels with a Code 128 barcode, one label to a page, for a printer or a PDF. A stock
 * row is first reduced to three texts, name, price and code; the code is encoded by zint into
 * rectangles, which are scaled to the page and painted as vectors. Printing and the PDF share the
 * same page layout and painting routine, so a change to either shows in both. Printing tries the
 * code before it asks for a number, so a code that cannot be encoded is reported first.
 */
#include "stock/shelf_labels.h"
#include "desk/kit/swahili.h"

#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/print.h"
#include "desk/kit/toast.h"
#include "desk/kit/prompts.h"
#include "store/db.h"
#include "store/translatable.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>

#include <zint.h>

#include <cmath>
#include <memory>

namespace tillora {

namespace {

// Sizes are in millimetres. The margins leave 35 x 22 mm to paint on: 38 - 2 x 1.5 by 25 - 2 x
// 1.5.
constexpr double kLabelWidthMm = 38;
constexpr double kLabelHeightMm = 25;
constexpr double kMarginMm = 1.5;
constexpr int kMaxCodeChars = 60; // a longer code would not scan at this width

// The symbol comes from a C library and must be freed by it, which also frees the vector and its
// rectangles.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// The code encoded as Code 128 bars (no text: the label draws its own);
// none with the reason when zint refuses it.
Symbol encode(const QString& code, QString* why) {
    Symbol s(ZBarcode_Create());
    if (!s) {
        if (why) *why = TLT("The barcode could not be made.");
        return nullptr;
    }
    s->symbology = BARCODE_CODE128;
    // The bytes passed below are UTF-8, and this mode makes zint read them so.
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0;
    const QByteArray utf8 = code.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                         static_cast<int>(utf8.size()), 0);
    // Results below ZINT_ERROR are success or warnings, and a symbol with a warning is still used.
    if (result >= ZINT_ERROR || !s->vector) {
        if (why)
            *why = QStringLiteral("The code \"%1\" cannot be printed as a Code 128 barcode. Use letters, figures and "
                                  "common signs only.")
                       .arg(code.left(40));
        return nullptr;
    }
    return s;
}

QFont labelFont(double points, bool bold) {
    QFont f = poppins(bold ? 700 : 400, 10);
    // The size given to poppins is replaced here, as setPointSizeF takes fractions such as 6.5.
    f.setPointSizeF(points);
    return f;
}

// The text cut with an ellipsis to the width.
QString fitted(const QString& text, const QFont& font, QPaintDevice& device, double width) {
    return QFontMetricsF(font, &device).elidedText(text, Qt::ElideRight, width);
}

} // namespace

ShelfLabel shelfLabelOf(const Json& row) {
    ShelfLabel l;
    const Json name = row.value("productName", Json());
    l.name = name.is_null() ? QString() : textOf(name);
    const double price = asNum(row.value("price", Json()));
    l.price = price > 0 ? QStringLiteral("KSh ") + money(Json(price)) : QString();
    const Json code = row.value("productCode", Json());
    l.code = code.is_null() ? QString() : textOf(code).trimmed();
    // A code that is missing or only spaces is replaced by one made from the id, so medicine 57
    // gets TL57.
    if (l.code.isEmpty()) l.code = QStringLiteral("TL") + QString::number(asInt(row.value("id", Json())));
    return l;
}

std::optional<QString> barcodeProblem(const QString& code) {
    if (code.isEmpty()) return TLT("The medicine has no code to print.");
    if (code.size() > kMaxCodeChars)
        return tlFill(TLT("The code is too long for a shelf label (at most %1 characters)."), {QString::number(kMaxCodeChars)});
    QString why;
    // The encoding is a trial for its error text; the symbol is dropped and painting makes its
    // own.
    if (!encode(code, &why)) return why;
    return std::nullopt;
}

QPageLayout shelfLabelLayout() {
    // ExactMatch keeps Qt from swapping the label size for a standard page size close to it.
    const QPageSize size(QSizeF(kLabelWidthMm, kLabelHeightMm), QPageSize::Millimeter, QStringLiteral("Shelf label"),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

bool paintShelfLabels(QPagedPaintDevice& device, const ShelfLabel& label, int count) {
    if (count <= 0) return false;
    // The code is encoded before the painter begins, so a refused code leaves the device
    // untouched.
    Symbol symbol = encode(label.code, nullptr);
    if (!symbol) return false;
    QPainter p;
    if (!p.begin(&device)) return false;
    const QPageLayout layout = device.pageLayout();
    const QRectF area = layout.paintRectPixels(device.logicalDpiX());
    // The painter's origin is the paint area's corner.
    const double w = area.width(), h = area.height();
    const QFont nameFont = labelFont(6.5, true), priceFont = labelFont(8, true), codeFont = labelFont(5, false);
    const double nameH = QFontMetricsF(nameFont, &device).height();
    const double priceH = QFontMetricsF(priceFont, &device).height();
    const double codeH = QFontMetricsF(codeFont, &device).height();
    const zint_vector* v = symbol->vector;
    for (int page = 0; page < count; ++page) {
        // Beginning to paint opens the first page, so three labels need only two calls of newPage.
        if (page > 0 && !device.newPage()) {
            p.end();
            return false;
        }
        p.setPen(Qt::black);
        p.setFont(nameFont);
        p.drawText(QRectF(0, 0, w, nameH), Qt::AlignLeft | Qt::AlignVCenter, fitted(label.name, nameFont, device, w));
        double y = nameH;
        if (!label.price.isEmpty()) {
            p.setFont(priceFont);
            p.drawText(QRectF(0, y, w, priceH), Qt::AlignLeft | Qt::AlignVCenter,
                       fitted(label.price, priceFont, device, w));
        }
        // The price line keeps its height even when it is empty, so the bars have the same place
        // and size on labels with and without a price.
        y += priceH;
        const double barsH = std::max(1.0, h - y - codeH);
        // The bars fill the width (zint's own quiet zones included) and the
        // height left above the code's text.
        const double sx = w / std::max(1.0f, v->width);
        const double sy = barsH / std::max(1.0f, v->height);
        // An outline would widen each bar and narrow the gaps, so the bars are filled without a
        // pen. The pen is set again below because text is drawn with it.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
            p.drawRect(QRectF(r->x * sx, y + r->y * sy, r->width * sx, r->height * sy));
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        p.setFont(codeFont);
        p.drawText(QRectF(0, y + barsH, w, codeH), Qt::AlignHCenter | Qt::AlignVCenter,
                   fitted(label.code, codeFont, device, w));
    }
    p.end();
    return true;
}

std::optional<QByteArray> shelfLabelsPdf(const ShelfLabel& label, int count) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The resolution is set before painting, which derives the paint area and the font heights
        // from it.
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tillora"));
        writer.setTitle(QStringLiteral("Labels ") + label.name);
        writer.setPageLayout(shelfLabelLayout());
        if (!paintShelfLabels(writer, label, count)) return std::nullopt;
    }
    // The writer states the page box in whole points (108 x 71); the label
    // stock is 38 x 25 mm exactly. Both numbers are written with six
    // decimals, so the exact box has the same length and every byte offset
    // of the file stays true.
    const QByteArray rounded = "/MediaBox [0 0 108.000000 71.000000]";
    // A point is 1/72 inch, so 38 / 25.4 x 72 = 107.716535 and 25 / 25.4 x 72 = 70.866142.
    const QByteArray exact = "/MediaBox [0 0 107.716535 70.866142]";
    static_assert(sizeof("/MediaBox [0 0 108.000000 71.000000]") == sizeof("/MediaBox [0 0 107.716535 70.866142]"));
    // If the rounded box is not found in this exact form, the bytes stay as they are.
    bytes.replace(rounded, exact);
    return bytes;
}

bool printShelfLabels(QWidget* context, const Json& row) {
    // The widget can be destroyed while the question is open; the pointer then turns null and the
    // method stops.
    const QPointer<QWidget> view(context);
    const ShelfLabel label = shelfLabelOf(row);
    if (const auto problem = barcodeProblem(label.code)) {
        tlToast(context, *problem, true);
        return false;
    }
    const auto answer = tlAskNumber(context, QStringLiteral("How many labels?"), {}, 1.0);
    if (!view || !answer || !std::isfinite(*answer) || *answer < 1) return false;
    if (*answer > kMaxShelfLabels) {
        tlToast(view, tlTr(view, TLT("Print at most %1 labels at a time."))
                          .arg(QLocale(QLocale::English).toString(kMaxShelfLabels)),
                true);
        return false;
    }
    // The upper limit was tested before this cast, so the number fits an int. Fractions are cut:
    // 2.7 prints 2 labels, while 0.5 was already turned away above.
    const int count = static_cast<int>(std::floor(*answer));
    return deskPrintWithDialog(view, QStringLiteral("Labels ") + label.name, shelfLabelLayout(),
                               [&](QPagedPaintDevice& device) { return paintShelfLabels(device, label, count); });
}

} // namespace tillora
