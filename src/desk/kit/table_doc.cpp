#include "desk/kit/table_doc.h"

#include "desk/kit/ui.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tillora {

namespace {

constexpr double kMargin = 28;
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
const QColor kFooterGrey(0x75, 0x75, 0x75);

// The painter works in points (scaled by the device's resolution), so a
// font is given the size that, once scaled, is `size` points on paper; and
// it is measured against the device, never the screen.
thread_local const QPaintDevice* tDevice = nullptr;

QFont pointFont(double size, bool bold = false) {
    QFont f;
    const double dpi = tDevice ? tDevice->logicalDpiY() : 72.0;
    f.setPointSizeF(size * 72.0 / dpi);
    f.setBold(bold);
    return f;
}

QFontMetricsF metricsOf(const QFont& f) {
    return tDevice ? QFontMetricsF(f, const_cast<QPaintDevice*>(tDevice)) : QFontMetricsF(f);
}

// The measures of one layout, in points (the painter is scaled to points).
struct Measures {
    double width = 0;  // the printable width
    double height = 0; // the printable height
    double headerBlock = 0;
    double headRow = 0;
    double row = 0;
    double footer = 0;
    double rowRoom = 0;   // the most a row may take: the page's room under its header row
    std::vector<int> pageStarts; // the first row of each page
    double titleBlock = 0; // the title's lines
    QString title;         // the title as painted: whole, or cut after its last line
};

double lineHeight(const QFont& f) { return metricsOf(f).height(); }

// A long title (a medicine's whole name) wraps onto up to three lines.
constexpr int kTitleLines = 3;
double titleHeight(const QString& title, double width) {
    const QFont f = pointFont(11);
    const QRectF need = metricsOf(f).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, title);
    const double line = lineHeight(f);
    return std::clamp(std::ceil(need.height() / line - 0.01), 1.0, double(kTitleLines)) * line;
}

Measures measure(const DeskTableDoc& doc, const QRectF& page) {
    Measures m;
    m.width = page.width();
    m.height = page.height();
    m.titleBlock = titleHeight(doc.title, m.width);
    // Whole words on up to three lines; the last one cut if it must be.
    m.title = doc.title;
    const QFontMetricsF fm = metricsOf(pointFont(11));
    while (m.title.size() > 1 &&
           fm.boundingRect(QRectF(0, 0, m.width, 1e6), Qt::TextWordWrap, m.title).height() > m.titleBlock + 0.5)
        m.title = m.title.left(std::max(1, static_cast<int>(m.title.size()) - 4)).trimmed() + QStringLiteral("\u2026");
    m.headerBlock = lineHeight(pointFont(15, true)) + m.titleBlock;
    if (!doc.totalsLine.isEmpty()) m.headerBlock += lineHeight(pointFont(9.5));
    if (!doc.note.isEmpty()) m.headerBlock += lineHeight(pointFont(8.5));
    m.headerBlock += 8;
    m.headRow = lineHeight(pointFont(9, true)) + 6;
    m.row = lineHeight(pointFont(8.5)) + 4;
    m.footer = lineHeight(pointFont(8)) + 6;
    m.rowRoom = std::max(m.row, m.height - m.headerBlock - m.headRow - m.footer);
    return m;
}

// The lines a cell's text takes at `width`: whole words where they fit, a
// word longer than the cell broken within it, a line break kept. At most
// `maxLines`; a text longer still ends its last line with an ellipsis.
QStringList cellLines(const QString& text, const QFont& f, double width, int maxLines) {
    const QFontMetricsF fm = metricsOf(f);
    // Most cells fit on their one line.
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width) return {text};
    QStringList lines;
    std::vector<qsizetype> starts; // where each line starts in `text`
    qsizetype offset = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, f, tDevice);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            starts.push_back(offset + line.textStart());
            any = true;
        }
        layout.endLayout();
        if (!any) {
            lines << QString();
            starts.push_back(offset);
        }
        offset += paragraph.size() + 1;
    }
    maxLines = std::max(1, maxLines);
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        const QString rest = text.mid(starts[maxLines - 1]).simplified();
        lines.last() = fm.elidedText(rest + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }
    return lines;
}

// The most lines a row may take, so that it fits on one page.
int maxRowLines(const Measures& m) {
    return std::max(1, static_cast<int>(std::floor((m.rowRoom - 4) / lineHeight(pointFont(8.5)))));
}

// How tall a row is: its tallest cell's lines and 2 points above and below.
double rowHeight(const Measures& m, const std::vector<double>& widths, const QStringList& row) {
    const QFont f = pointFont(8.5);
    qsizetype most = 1;
    for (int c = 0; c < static_cast<int>(widths.size()) && c < row.size(); ++c)
        most = std::max(most, cellLines(row[c], f, std::max(0.0, widths[c] - 6), maxRowLines(m)).size());
    return static_cast<double>(most) * lineHeight(f) + 4;
}

// Breaks the rows into pages: as many whole rows as fit under the header row.
void paginate(const DeskTableDoc& doc, Measures& m, const std::vector<double>& widths) {
    m.pageStarts = {0};
    double used = 0;
    for (int r = 0; r < static_cast<int>(doc.rows.size()); ++r) {
        const double h = rowHeight(m, widths, doc.rows[r]);
        if (used > 0 && used + h > m.rowRoom + 0.01) {
            m.pageStarts.push_back(r);
            used = 0;
        }
        used += h;
    }
}

QRectF printable(const QPageLayout& layout) { return layout.paintRect(QPageLayout::Point); }

std::vector<double> columnWidths(const DeskTableDoc& doc, double width) {
    const int n = static_cast<int>(doc.header.size());
    std::vector<double> flex(n, 1);
    for (int i = 0; i < n && i < static_cast<int>(doc.flex.size()); ++i) flex[i] = std::max(1, doc.flex[i]);
    const double total = std::accumulate(flex.begin(), flex.end(), 0.0);
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i) w[i] = total > 0 ? width * flex[i] / total : 0;
    if (!doc.widthsFromContent || n == 0) return w;
    // What each column needs: its widest text and the 3 points each side.
    std::vector<double> need(n, 0);
    const QFontMetricsF head = metricsOf(pointFont(9, true)), body = metricsOf(pointFont(8.5));
    for (int i = 0; i < n; ++i) need[i] = head.horizontalAdvance(doc.header[i]) + 7;
    for (const QStringList& row : doc.rows)
        for (int i = 0; i < n && i < row.size(); ++i) need[i] = std::max(need[i], body.horizontalAdvance(row[i]) + 7);
    const double wanted = std::accumulate(need.begin(), need.end(), 0.0);
    if (wanted <= width) {
        // Every text whole; the room left shared by flex.
        for (int i = 0; i < n; ++i) w[i] = need[i] + (width - wanted) * flex[i] / total;
        return w;
    }
    // Too little room: columns that need less than their share get what they
    // need, and the rest share what is left by flex (cut there, if at all).
    std::vector<bool> fixed(n, false);
    double left = width;
    for (bool changed = true; changed;) {
        changed = false;
        double shares = 0;
        for (int i = 0; i < n; ++i)
            if (!fixed[i]) shares += flex[i];
        for (int i = 0; i < n; ++i)
            if (!fixed[i] && shares > 0 && need[i] <= left * flex[i] / shares) {
                fixed[i] = true;
                w[i] = need[i];
                left -= need[i];
                changed = true;
            }
        if (!changed) {
            for (int i = 0; i < n; ++i)
                if (!fixed[i]) w[i] = shares > 0 ? left * flex[i] / shares : 0;
        }
    }
    return w;
}

void paintPage(QPainter& p, const DeskTableDoc& doc, const Measures& m, const std::vector<double>& widths, int page,
               int pages) {
    double y = 0;
    const auto line = [&](const QString& text, const QFont& f, const QColor& colour) {
        p.setFont(f);
        p.setPen(colour);
        const double h = lineHeight(f);
        p.drawText(QRectF(0, y, m.width, h), Qt::AlignLeft | Qt::AlignVCenter,
                   metricsOf(f).elidedText(text, Qt::ElideRight, m.width));
        y += h;
    };
    line(doc.heading, pointFont(15, true), Qt::black);
    p.setFont(pointFont(11));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, y, m.width, m.titleBlock), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.title);
    y += m.titleBlock;
    if (!doc.totalsLine.isEmpty()) line(doc.totalsLine, pointFont(9.5), Qt::black);
    if (!doc.note.isEmpty()) line(doc.note, pointFont(8.5), kFooterGrey);
    y += 8;

    // The header row on one line; a body row as tall as its tallest cell,
    // each cell's text wrapped onto the lines it needs.
    const auto cells = [&](const QStringList& texts, const QFont& f, double h, bool wrap) {
        p.setFont(f);
        const QFontMetricsF fm = metricsOf(f);
        const double line = lineHeight(f);
        double x = 0;
        for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
            const QRectF cell(x + 3, y, std::max(0.0, widths[c] - 6), h);
            const Qt::Alignment side =
                c < static_cast<int>(doc.numeric.size()) && doc.numeric[c] ? Qt::AlignRight : Qt::AlignLeft;
            const QString t = c < texts.size() ? texts[c] : QString();
            if (!wrap) {
                p.drawText(cell, side | Qt::AlignVCenter, fm.elidedText(t, Qt::ElideRight, cell.width()));
            } else {
                double top = y + 2;
                for (const QString& text : cellLines(t, f, cell.width(), maxRowLines(m))) {
                    p.drawText(QRectF(cell.x(), top, cell.width(), line), side | Qt::AlignVCenter, text);
                    top += line;
                }
            }
            x += widths[c];
        }
        y += h;
    };
    p.fillRect(QRectF(0, y, m.width, m.headRow), kHeaderFill);
    p.setPen(Qt::black);
    cells(doc.header, pointFont(9, true), m.headRow, false);
    const int first = m.pageStarts[page - 1];
    const int last = page < static_cast<int>(m.pageStarts.size()) ? m.pageStarts[page] : static_cast<int>(doc.rows.size());
    p.setPen(Qt::black);
    for (int r = first; r < last; ++r) {
        cells(doc.rows[r], pointFont(8.5), rowHeight(m, widths, doc.rows[r]), true);
        p.setPen(QPen(kHeaderFill, 0.5));
        p.drawLine(QPointF(0, y), QPointF(m.width, y));
        p.setPen(Qt::black);
    }

    const QFont small = pointFont(8);
    p.setFont(small);
    p.setPen(kFooterGrey);
    const QRectF foot(0, m.height - lineHeight(small), m.width, lineHeight(small));
    p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, doc.footer);
    p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, tlCaption(nullptr, TLT("Page %1 of %2")).arg(page).arg(pages));
}

} // namespace

QPageLayout deskA4Landscape() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                       QPageLayout::Point);
}

int paintTableDoc(const DeskTableDoc& doc, QPagedPaintDevice& device, const DeskDocProgress& progress) {
    QPainter p;
    if (!p.begin(&device)) return 0;
    struct Current {
        const QPaintDevice* before;
        explicit Current(const QPaintDevice* d) : before(tDevice) { tDevice = d; }
        ~Current() { tDevice = before; }
    } current(&device);
    // Everything is laid out in points; the device's own resolution scales it.
    const double scale = device.logicalDpiX() / 72.0;
    p.scale(scale, scale);
    Measures m = measure(doc, printable(device.pageLayout()));
    const std::vector<double> widths = columnWidths(doc, m.width);
    paginate(doc, m, widths);
    const int pages = static_cast<int>(m.pageStarts.size());
    for (int page = 1; page <= pages; ++page) {
        if (progress && !progress(page, pages)) {
            p.end();
            return 0;
        }
        if (page > 1 && !device.newPage()) {
            p.end();
            return 0;
        }
        paintPage(p, doc, m, widths, page, pages);
    }
    return p.end() ? pages : 0;
}

int writeTableDocPdf(const DeskTableDoc& doc, const QString& path, const QString& docTitle,
                     const DeskDocProgress& progress) {
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setPageLayout(deskA4Landscape());
        writer.setResolution(300);
        writer.setTitle(docTitle);
        writer.setCreator(QStringLiteral("Tillora Desktop POS"));
        pages = paintTableDoc(doc, writer, progress);
    }
    if (pages == 0) {
        QFile::remove(path);
        throw UserError(tlFill(TLT("Could not write the PDF %1."), {path}));
    }
    return pages;
}

} // namespace tillora
