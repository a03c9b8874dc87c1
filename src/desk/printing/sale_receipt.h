#pragma once

// A stored sale as a receipt or an invoice: the content is laid out once, as
// rows, from the sale, the business and KRA's answer; the painter turns the
// rows into pages of a printer or a PDF (sale_receipt_paint.cpp).

#include "desk/formats.h"
#include "desk/printing/print_settings.h"
#include "store/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QPagedPaintDevice;

namespace tillora {

// One row of a receipt, top to bottom.
struct ReceiptRow {
    enum class Kind {
        text,        // `text` alone, aligned
        pair,        // `text` at the left, `value` at the right, same font
        rule,        // the dashed rule between blocks
        space,       // `space` points of nothing
        tableHeader, // the A4 lines table's header cells
        tableRow,    // one A4 line: `cells`
    };
    Kind kind = Kind::text;
    QString text;
    QString value;
    double scale = 1; // text size as a multiple of the base size
    bool bold = false;
    bool centred = false;
    double space = 0;
    QStringList cells;
};

struct ReceiptDoc {
    QString size;     // "58", "80" or "A4"
    double base = 7.6; // base text size, points
    QString docTitle; // the PDF's title, "Receipt " + invoice number
    QString author;   // the company name
    std::vector<ReceiptRow> rows;

    bool a4() const { return size == QLatin1String("A4"); }
    // The text of every row, one a line (pairs as "label | value", cells
    // joined by " | "): what a reader of the document finds on it.
    QStringList lines() const;
};

// Everything a receipt shows, read fresh.
struct SaleReceiptSource {
    Json sale = Json::object();     // the "data" of GET sales/<id>
    Json business = Json::object(); // the businesses row
    QString invoiceNote;            // "invoice_note" of the business settings
    std::optional<Json> etims;      // KRA's answer once the sale was sent
    PrintSettings settings;
};

// A quantity as receipts print it: "#,##0.##".
QString receiptQuantity(double quantity);

// Lays the sale out for that paper size (none: the saved one) under that
// title; a `copy` (a reprint) carries "COPY" under the title, so it is never
// taken for the first receipt.
ReceiptDoc layoutSaleReceipt(const SaleReceiptSource& source, const std::optional<QString>& size,
                             const QString& title = QStringLiteral("SALES RECEIPT"), bool copy = false);

// Reads the sale of the signed-in business with its business row, note,
// settings and eTIMS answer. "Not signed in" and the store's "Record not
// found." are raised.
SaleReceiptSource readSaleReceipt(int64_t saleId);

// Paints the document on a printer or a PDF writer whose page layout is the
// paper's: a roll is made as long as its content, an A4 page breaks onto
// further pages with the lines table's header repeated. Whether it painted.
bool paintReceipt(const ReceiptDoc& doc, QPagedPaintDevice& device);
// The document as PDF bytes. UserError when it cannot be painted.
QByteArray receiptPdf(const ReceiptDoc& doc);

// The receipt of a stored sale as PDF bytes (layoutSaleReceipt over
// readSaleReceipt, then receiptPdf).
QByteArray buildSaleReceipt(int64_t saleId, const std::optional<QString>& size = std::nullopt,
                            const QString& title = QStringLiteral("SALES RECEIPT"));

} // namespace tillora
