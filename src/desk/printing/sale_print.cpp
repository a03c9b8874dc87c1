/*
 * Prints a stored sale or saves it as a PDF invoice. Both ways read the sale afresh and lay it out
 * before a printer or a file is touched, so a sale that cannot be read leaves no job and no file.
 * Printing tries the saved printer first and falls back to the dialog, carrying the first failure
 * along in case the dialog prints nothing either.
 */
#include "desk/printing/sale_print.h"

#include "desk/kit/files.h"
#include "desk/kit/print.h"
#include "desk/printing/sale_receipt.h"
#include "platform/app_folders.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace tillora {

namespace {

const QString kJobName = QStringLiteral("Tillora receipt");

} // namespace

bool printSale(int64_t saleId, const std::optional<QString>& size, bool dialog, QWidget* parent, bool copy) {
    const SaleReceiptSource source = readSaleReceipt(saleId);
    // The title stays "SALES RECEIPT" on every print, A4 included.
    const ReceiptDoc doc = layoutSaleReceipt(source, size, QStringLiteral("SALES RECEIPT"), copy);
    // Only carries the paper size to format(). It takes the laid-out size, not the saved one, so a
    // sale asked for in A4 gets an A4 page even when "80" is saved.
    PrintSettings paper;
    paper.size = doc.size;
    const QPageLayout format = paper.format();
    const DeskPaintJob job = [&doc](QPagedPaintDevice& device) { return paintReceipt(doc, device); };
    const QString printer = source.settings.printerUrl.value_or(QString());
    QString directProblem;
    if (!dialog && !printer.isEmpty()) {
        const std::optional<QString> failed = deskPrintDirect(printer, kJobName, format, job);
        if (!failed) return true;
        qWarning("print: sale %lld: the saved printer did not take the receipt: %s", static_cast<long long>(saleId),
                 qPrintable(*failed));
        directProblem = *failed;
    }
    // The dialog still lets a cashier choose another printer.
    const DeskPrintOutcome outcome = deskTryPrintWithDialog(parent, kJobName, format, job);
    if (outcome.printed) return true;
    // Nothing came out: say why, unless the person cancelled a dialog that
    // could have printed (and nothing failed before it).
    if (!outcome.problem.isEmpty()) throw UserError(outcome.problem);
    // A cancelled dialog is an error only after a failed direct print; when the dialog was the
    // first attempt, cancelling it just answers false.
    if (!directProblem.isEmpty()) throw UserError(directProblem);
    return false;
}

QString invoiceFileName(const QString& invoiceNumber) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString number = invoiceNumber;
    number.replace(unsafe, QStringLiteral("_"));
    return QStringLiteral("Invoice-") + number + QStringLiteral(".pdf");
}

std::optional<QString> saveSalePdf(const DeskExportPass& pass, int64_t saleId, const QString& invoiceNumber) {
    const QByteArray bytes = buildSaleReceipt(saleId, QStringLiteral("A4"), QStringLiteral("INVOICE"));
    const QString folder = AppFolders::temporary();
    if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("The temporary folder %1 cannot be used."), {folder}));
    const QString path = QDir(folder).filePath(invoiceFileName(invoiceNumber));
    // QSaveFile puts the file in place only on commit, so a failed or short write leaves an
    // earlier invoice of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(tlFill(TLT("The invoice could not be written to %1."), {path}));
    return deskSaveFile(pass, path);
}

} // namespace tillora
