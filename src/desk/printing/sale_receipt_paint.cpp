// Paints a laid-out receipt. Every size is worked out in points first and
// turned into the device's units (k per point), so a PDF writer and a printer
// of any resolution get the same page.

#include "desk/kit/fonts.h"
#include "desk/printing/sale_receipt.h"

#include "desk/kit/print.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QBuffer>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace tillora {

namespace {

constexpr double kRuleSpace = 3;   // above and below the rule's band
constexpr double kRuleBand = 1;
constexpr double kCellPad = 2;     // above and below an A4 table row
constexpr double kPairGap = 6;     // between a label and its value
// The A4 lines table: Medicine, Batch / Expiry, Qty, Price, Amount.
constexpr double kColumns[] = {0.36, 0.24, 0.10, 0.14, 0.16};

using Layout = std::shared_ptr<QTextLayout>;

struct Placed {
    ReceiptRow::Kind kind = ReceiptRow::Kind::text;
    double y = 0;      // device units from the top of the content area
    double height = 0; // device units
    std::vector<std::pair<Layout, double>> texts; // a laid-out text and its x
};

struct Geometry {
    double k = 1;         // device units per point
    double width = 0;     // content width, device units
    double pageHeight = 0; // content height of one page (A4), device units
    std::vector<std::vector<Placed>> pages;
    double contentHeight = 0; // of a roll, device units
};

QFont receiptFont(bool bold, double points) {
    QFont font = poppins(bold ? 700 : 400, 10); // DejaVu Sans where Poppins is missing
    font.setPointSizeF(points);
    return font;
}

// Lays a text out in `width`, wrapping at word boundaries and, for a word
// longer than the line, anywhere. Its height.
Layout wrap(const QString& text, const QFont& font, QPaintDevice& device, double width, Qt::Alignment align,
            double& height) {
    auto layout = std::make_shared<QTextLayout>(text, font, &device);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    if (text.isEmpty()) y = QFontMetricsF(font, &device).height();
    height = y;
    return layout;
}

double naturalWidth(const QString& text, const QFont& font, QPaintDevice& device) {
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

Placed place(const ReceiptRow& row, const ReceiptDoc& doc, QPaintDevice& device, const Geometry& g) {
    Placed p;
    p.kind = row.kind;
    const QFont font = receiptFont(row.bold, doc.base * row.scale);
    switch (row.kind) {
    case ReceiptRow::Kind::space: p.height = row.space * g.k; break;
    case ReceiptRow::Kind::rule: p.height = (2 * kRuleSpace + kRuleBand) * g.k; break;
    case ReceiptRow::Kind::text: {
        double h = 0;
        p.texts.push_back({wrap(row.text, font, device, g.width, row.centred ? Qt::AlignHCenter : Qt::AlignLeft, h), 0});
        p.height = h;
        break;
    }
    case ReceiptRow::Kind::pair: {
        // The value keeps its width (up to half the line); the label wraps in the rest.
        const double gap = kPairGap * g.k;
        const double valueWidth = std::min(naturalWidth(row.value, font, device) + 1, g.width / 2);
        double hl = 0, hv = 0;
        p.texts.push_back({wrap(row.text, font, device, g.width - valueWidth - gap, Qt::AlignLeft, hl), 0});
        p.texts.push_back({wrap(row.value, font, device, valueWidth, Qt::AlignRight, hv), g.width - valueWidth});
        p.height = std::max(hl, hv);
        break;
    }
    case ReceiptRow::Kind::tableHeader:
    case ReceiptRow::Kind::tableRow: {
        double x = 0, h = 0;
        const double pad = 2 * g.k;
        for (int i = 0; i < 5; ++i) {
            const double w = kColumns[i] * g.width;
            double ch = 0;
            const Qt::Alignment align = i < 2 ? Qt::AlignLeft : Qt::AlignRight;
            p.texts.push_back({wrap(row.cells.value(i), font, device, w - 2 * pad, align, ch), x + pad});
            h = std::max(h, ch);
            x += w;
        }
        p.height = h + 2 * kCellPad * g.k;
        break;
    }
    }
    return p;
}

// The roll's own page (58 or 80 mm) with its margins.
QPageLayout rollLayout(const ReceiptDoc& doc) {
    PrintSettings paper;
    paper.size = doc.size;
    return paper.format();
}

Geometry measure(const ReceiptDoc& doc, QPagedPaintDevice& device) {
    Geometry g;
    g.k = device.logicalDpiY() / 72.0;
    const QPageLayout layout = device.pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    g.width = paint.width() * g.k;
    // A roll's lines keep the roll's width on a driver that kept its own
    // wider page (A4 or Letter): a slip at the page's edge, never lines
    // spread across a sheet.
    if (!doc.a4()) g.width = std::min(g.width, rollLayout(doc).paintRect(QPageLayout::Point).width() * g.k);
    g.pageHeight = paint.height() * g.k;
    g.pages.emplace_back();
    double y = 0;
    const Placed* header = nullptr;
    Placed headerCopy;
    for (const ReceiptRow& row : doc.rows) {
        Placed p = place(row, doc, device, g);
        // An A4 page that is full goes on to a new one; a new page within the
        // lines table repeats its header.
        if (doc.a4() && y > 0 && y + p.height > g.pageHeight) {
            g.pages.emplace_back();
            y = 0;
            if (header && row.kind == ReceiptRow::Kind::tableRow) {
                Placed h = headerCopy;
                h.y = 0;
                g.pages.back().push_back(h);
                y = h.height;
            }
        }
        if (row.kind == ReceiptRow::Kind::tableHeader) {
            headerCopy = p;
            header = &headerCopy;
        } else if (row.kind != ReceiptRow::Kind::tableRow) {
            header = nullptr;
        }
        p.y = y;
        y += p.height;
        g.pages.back().push_back(std::move(p));
    }
    g.contentHeight = y;
    return g;
}

void paintRule(QPainter& painter, const Geometry& g, double y) {
    QPen pen(Qt::black);
    pen.setWidthF(0.6 * g.k);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({3 / 0.6, 3 / 0.6}); // in pen widths: 3 pt dashes, 3 pt gaps
    painter.setPen(pen);
    const double mid = y + (kRuleSpace + kRuleBand / 2) * g.k;
    painter.drawLine(QPointF(0, mid), QPointF(g.width, mid));
}

void paintPage(QPainter& painter, const std::vector<Placed>& items, const Geometry& g, QPointF origin) {
    for (const Placed& p : items) {
        if (p.kind == ReceiptRow::Kind::rule) {
            painter.save();
            painter.translate(origin);
            paintRule(painter, g, p.y);
            painter.restore();
            continue;
        }
        if (p.kind == ReceiptRow::Kind::tableHeader)
            painter.fillRect(QRectF(origin.x(), origin.y() + p.y, g.width, p.height), QColor::fromRgbF(0.933, 0.933, 0.933));
        const double pad = (p.kind == ReceiptRow::Kind::tableHeader || p.kind == ReceiptRow::Kind::tableRow)
                               ? kCellPad * g.k
                               : 0;
        painter.setPen(Qt::black);
        for (const auto& [layout, x] : p.texts) layout->draw(&painter, origin + QPointF(x, p.y + pad));
    }
}

} // namespace

bool paintReceipt(const ReceiptDoc& doc, QPagedPaintDevice& device) {
    Geometry g = measure(doc, device);
    if (!doc.a4()) {
        // A roll is one page as long as its content.
        QPageLayout layout = device.pageLayout();
        const QMarginsF m = layout.margins(QPageLayout::Point);
        const double width = std::min(layout.fullRect(QPageLayout::Point).width(),
                                      rollLayout(doc).fullRect(QPageLayout::Point).width());
        const double height = g.contentHeight / g.k + m.top() + m.bottom();
        // A custom size: a driver that lists only A4 or Letter still gets a
        // page of the roll's width and the receipt's length.
        deskSetPage(device, QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                        QPageLayout::Portrait, m, QPageLayout::Point));
    }
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // A painter on a paged device starts at the paint rectangle already.
    const QPointF origin(0, 0);
    for (size_t i = 0; i < g.pages.size(); ++i) {
        if (i > 0 && !device.newPage()) return false;
        paintPage(painter, g.pages[i], g, origin);
    }
    return painter.end();
}

QByteArray receiptPdf(const ReceiptDoc& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(doc.docTitle);
        writer.setCreator(doc.author);
        PrintSettings paper;
        paper.size = doc.size;
        writer.setPageLayout(paper.format());
        if (!paintReceipt(doc, writer)) throw UserError(TLT("The receipt could not be laid out."));
    }
    return bytes;
}

QByteArray buildSaleReceipt(int64_t saleId, const std::optional<QString>& size, const QString& title) {
    return receiptPdf(layoutSaleReceipt(readSaleReceipt(saleId), size, title));
}

} // namespace tillora
