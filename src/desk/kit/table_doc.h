#pragma once

// A printed table document (reports, lists): a header block, a table that
// breaks across pages with its header row repeated, and a footer with "Page n
// of m". The document is laid out once into pages and painted by one routine
// on a QPdfWriter or a QPrinter, like the receipts.

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace tillora {

struct DeskTableDoc {
    QString heading;    // 15 pt bold (the pharmacy's name)
    QString title;      // 11 pt, wrapped onto up to three lines
    QString totalsLine; // 9.5 pt; "" for none
    QString note;       // 8.5 pt under the totals; "" for none
    QStringList header; // the column labels
    std::vector<int> flex;     // share of the width per column (1 when missing)
    std::vector<bool> numeric; // right-aligned columns
    std::vector<QStringList> rows;
    // Columns as wide as their longest text (the header's included) where the
    // page has room, the room left shared by flex; off: widths by flex alone.
    bool widthsFromContent = false;
    QString footer = QString::fromUtf8("Tillora Desktop POS \u00B7 Powered by Quorvel");
};

// A4 turned to landscape with margins of 28 points all round.
QPageLayout deskA4Landscape();

// Called before each page is painted with its number (from 1) and the page
// count; answering false stops the painting.
using DeskDocProgress = std::function<bool(int page, int pages)>;

// Paints the document on a printer or a PDF writer whose page layout is set;
// the layout is not changed. The pages painted (0 when it could not paint or
// was stopped).
int paintTableDoc(const DeskTableDoc& doc, QPagedPaintDevice& device, const DeskDocProgress& progress = {});
// Writes the document as an A4 landscape PDF at `path`, replacing a file
// there. Any thread may call it. The page count; UserError when it cannot be
// written (nothing is left at `path` then).
int writeTableDocPdf(const DeskTableDoc& doc, const QString& path, const QString& docTitle,
                     const DeskDocProgress& progress = {});

} // namespace tillora
