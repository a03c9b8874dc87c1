#pragma once

// Shelf labels of 38 x 25 mm: the medicine's name, its price and a Code 128
// barcode drawn by zint as vector bars, one label a page.
#include "store/json.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QWidget;

namespace tillora {

// The most labels one request prints.
inline constexpr int kMaxShelfLabels = 1000;

struct ShelfLabel {
    QString name;
    QString price; // "KSh 1,250.00", or "" for an empty line
    QString code;  // the barcode's text
};

// The label of a medicine row (id, productName, productCode, price): the
// trimmed code, or "TL" and the id when it has none.
ShelfLabel shelfLabelOf(const Json& row);

// Why the text cannot be a Code 128 barcode (characters outside Latin-1, too
// long, empty), or none when it can.
std::optional<QString> barcodeProblem(const QString& code);

// The label page: 38 x 25 mm, margins of 1.5 mm, upright.
QPageLayout shelfLabelLayout();

// Paints `count` labels, one a page, on a device set up with
// shelfLabelLayout(). False when the code cannot be drawn.
bool paintShelfLabels(QPagedPaintDevice& device, const ShelfLabel& label, int count);

// The labels as a PDF document whose pages measure exactly 38 x 25 mm
// (107.72 x 70.87 points); none when the code cannot be drawn.
std::optional<QByteArray> shelfLabelsPdf(const ShelfLabel& label, int count);

// Asks how many labels (at most kMaxShelfLabels; a fraction prints its whole
// part) and prints them through the print dialog as the job "Labels " and the
// name. A code Code 128 cannot carry is refused with a red toast before the
// question. Whether it printed.
bool printShelfLabels(QWidget* context, const Json& row);

} // namespace tillora
