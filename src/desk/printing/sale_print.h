#pragma once

// Printing a stored sale: the receipt in the saved paper size, straight to the
// saved printer or through the print dialog, and the A4 invoice saved as PDF.
// Each call reads the sale again from the store, so a print always shows the
// stored sale.

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tillora {

class DeskExportPass;

// Prints the sale's receipt as the job "Tillora receipt": in `size` when
// given (else the saved size), straight to the saved printer unless `dialog`
// is asked for or none is saved; a direct job the system does not take opens
// the print dialog instead. Answers whether it was printed (false when the
// dialog was cancelled). A `copy` (a reprint of a sale printed before) is
// marked "COPY". "Not signed in", "Record not found." and a document that
// cannot be painted are raised as UserError / ApiException; so is a receipt
// that did not come out for another reason than a cancel: no printer on the
// computer, the saved printer missing, offline or refusing the job (when
// the dialog that follows is cancelled), a job the chosen printer refused.
bool printSale(int64_t saleId, const std::optional<QString>& size = std::nullopt, bool dialog = false,
               QWidget* parent = nullptr, bool copy = false);

// Writes the sale as an A4 "INVOICE" to the temporary folder as
// "Invoice-<number>.pdf" and offers it through the save dialog, the export
// gate passed. The saved path, or none when the person cancelled.
std::optional<QString> saveSalePdf(const DeskExportPass& pass, int64_t saleId, const QString& invoiceNumber);

// "Invoice-" + the number + ".pdf", with every character of the number other
// than letters, digits, "-" and "_" made "_" (a number is data, never a path).
QString invoiceFileName(const QString& invoiceNumber);

} // namespace tillora
