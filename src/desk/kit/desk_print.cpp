/*
 * Lists the printers and prints a paint job, either straight to a named printer or after a print
 * dialog. Both ways end in paintOn, which sets up the printer and runs the job, and both give
 * false when nothing was printed or the job itself says so. The dialog sits in one static slot,
 * filled with the system's on first use and replaceable by set().
 */
#include "desk/kit/desk_print.h"

#include "desk/kit/desk_modal.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace tillora {

namespace {

class SystemPrintDialog final : public DeskPrintDialog {
public:
    bool ask(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print"));
        // Run through DeskModal, so an installed driver can answer this dialog too.
        return DeskModal::exec(dialog) == QDialog::Accepted;
    }
};

std::unique_ptr<DeskPrintDialog>& installedDialog() {
    static std::unique_ptr<DeskPrintDialog> dialog;
    return dialog;
}

bool paintOn(QPrinter& printer, const QString& jobName, const QPageLayout& layout, const DeskPaintJob& job) {
    // Name, creator and layout must be set before the job runs, as it starts painting on the
    // printer.
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Tillora"));
    printer.setPageLayout(layout);
    return job(printer);
}

} // namespace

std::vector<DeskPrinter> deskPrinters() {
    std::vector<DeskPrinter> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers.push_back({info.printerName(), info.description().isEmpty() ? info.printerName() : info.description(),
                            info.isDefault()});
    // The default printer comes first, the others by name in the user's locale: with Zeta as
    // default, the order is Zeta, Alpha, Beta.
    std::stable_sort(printers.begin(), printers.end(), [](const DeskPrinter& a, const DeskPrinter& b) {
        if (a.isDefault != b.isDefault) return a.isDefault;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return printers;
}

DeskPrintDialog& DeskPrintDialog::instance() {
    auto& dialog = installedDialog();
    if (!dialog) dialog = std::make_unique<SystemPrintDialog>();
    return *dialog;
}

void DeskPrintDialog::set(std::unique_ptr<DeskPrintDialog> dialog) { installedDialog() = std::move(dialog); }

bool DeskPrintDialog::production() {
    // An empty slot counts as production, since instance() would fill it with the system's dialog.
    return !installedDialog() || dynamic_cast<SystemPrintDialog*>(installedDialog().get());
}

bool deskPrintDirect(const QString& printerUrl, const QString& jobName, const QPageLayout& layout,
                     const DeskPaintJob& job) {
    if (printerUrl.isEmpty()) return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerUrl);
    if (info.isNull()) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) return false;
    return paintOn(printer, jobName, layout, job);
}

bool deskPrintWithDialog(QWidget* parent, const QString& jobName, const QPageLayout& layout,
                         const DeskPaintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    // Set before asking, so the dialog opens with them; paintOn sets them again, so the job runs
    // with the caller's layout.
    printer.setDocName(jobName);
    printer.setPageLayout(layout);
    if (!DeskPrintDialog::instance().ask(parent, printer)) return false;
    return paintOn(printer, jobName, layout, job);
}

} // namespace tillora
