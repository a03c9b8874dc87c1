#include "desk/kit/print.h"

#include "desk/state.h"
#include "desk/kit/files.h"
#include "desk/kit/modal.h"
#include "desk/worker.h"
#include "platform/printer_list.h"
#include "store/translatable.h"
#include "desk/kit/ui.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

class SystemPrintDialog final : public DeskPrintDialog {
public:
    bool ask(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(tlCaption(&dialog, TLT("Print")));
        return DeskModal::exec(dialog) == QDialog::Accepted;
    }
};

std::unique_ptr<DeskPrintDialog>& installedDialog() {
    static std::unique_ptr<DeskPrintDialog> dialog;
    return dialog;
}

bool paintOn(QPrinter& printer, const QString& jobName, const QPageLayout& layout, const DeskPaintJob& job) {
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("Tillora"));
    // The dialog leaves the chosen printer on its driver's paper (often A4):
    // the job's own page is set again, whatever the dialog showed.
    if (!deskSetPage(printer, layout))
        qWarning("print: the printer %s kept its own page for %s", qPrintable(printer.printerName()), qPrintable(jobName));
    return job(printer);
}

QString refusedMessage(const QString& printer) {
    return tlFill(TLT("The printer \"%1\" refused the job."), {printer});
}

} // namespace

std::vector<DeskPrinter> deskPrinters() {
    // The toolkit's list, read under the printer lock.
    const std::vector<ListedPrinter> listed = PrinterList::read([] {
        std::vector<ListedPrinter> queues;
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            queues.push_back({info.printerName(), info.description(), info.isDefault()});
        return queues;
    });
    std::vector<DeskPrinter> printers;
    for (const ListedPrinter& queue : listed)
        printers.push_back({queue.name, queue.description.isEmpty() ? queue.name : queue.description, queue.isDefault});
    std::stable_sort(printers.begin(), printers.end(), [](const DeskPrinter& a, const DeskPrinter& b) {
        if (a.isDefault != b.isDefault) return a.isDefault;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return printers;
}

void deskListPrinters(QObject* context, std::function<void(std::vector<DeskPrinter>)> done) {
    deskOnWorker<std::vector<DeskPrinter>>(
        context, [] { return deskPrinters(); }, done,
        // A list that cannot be read is none: the pages work without one.
        [done](const QString&) { done({}); });
}

QString deskChoosePrinter(const std::vector<DeskPrinter>& printers, const QString& saved, const QString& drawer) {
    const auto listed = [&printers](const QString& url) {
        return std::any_of(printers.begin(), printers.end(), [&url](const DeskPrinter& p) { return p.url == url; });
    };
    if (!saved.isEmpty() && listed(saved)) return saved;
    // A raw drawer queue takes no page: offering it first sends a report to
    // a queue that prints nothing (or garbage on the receipt roll).
    const auto usable = [&drawer](const DeskPrinter& p) { return drawer.isEmpty() || p.url != drawer; };
    for (const DeskPrinter& p : printers)
        if (p.isDefault && usable(p)) return p.url;
    for (const DeskPrinter& p : printers)
        if (usable(p)) return p.url;
    return {};
}

DeskPrintDialog& DeskPrintDialog::instance() {
    auto& dialog = installedDialog();
    if (!dialog) dialog = std::make_unique<SystemPrintDialog>();
    return *dialog;
}

void DeskPrintDialog::set(std::unique_ptr<DeskPrintDialog> dialog) { installedDialog() = std::move(dialog); }

bool DeskPrintDialog::production() {
    return !installedDialog() || dynamic_cast<SystemPrintDialog*>(installedDialog().get());
}

bool deskSetPage(QPagedPaintDevice& device, const QPageLayout& layout) {
    device.setPageOrientation(layout.orientation());
    device.setPageSize(layout.pageSize());
    device.setPageMargins(layout.margins(QPageLayout::Point), QPageLayout::Point);
    const QSizeF want = layout.pageSize().size(QPageSize::Point);
    const QSizeF got = device.pageLayout().pageSize().size(QPageSize::Point);
    return std::abs(want.width() - got.width()) < 1 && std::abs(want.height() - got.height()) < 1;
}

QString deskNoPrinterMessage() {
    return TLT("No printer is installed on this computer. Add the printer in the system's printer settings, then "
               "print again.");
}

std::optional<QString> deskPrintDirect(const QString& printerUrl, const QString& jobName, const QPageLayout& layout,
                                       const DeskPaintJob& job) {
    if (printerUrl.isEmpty()) return deskNoPrinterMessage();
    std::unique_lock held = PrinterList::lock();
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerUrl);
    if (info.isNull()) return tlFill(TLT("The printer \"%1\" is not installed on this computer."), {printerUrl});
    QPrinter printer(info, QPrinter::HighResolution);
    // A stopped queue (CUPS) or an offline or jammed printer (Windows)
    // reports an error state; a job sent there would wait unseen.
    if (!printer.isValid() || info.state() == QPrinter::Error)
        return tlFill(TLT("The printer \"%1\" is offline or not ready."), {printerUrl});
    held.unlock();
    if (!paintOn(printer, jobName, layout, job)) return refusedMessage(printerUrl);
    return std::nullopt;
}

bool deskAskPrinter(QWidget* parent, QPrinter& printer, const QString& jobName, const QPageLayout& layout) {
    // A new QPrinter starts on the system's default or, without one, on the
    // first queue listed (often the drawer's); the printer is chosen before
    // the layout is set, so the job's own page is the one the dialog shows.
    if (const QString chosen = deskDefaultPrinter(); !chosen.isEmpty()) {
        const auto held = PrinterList::lock();
        printer.setPrinterName(chosen);
    }
    printer.setDocName(jobName);
    printer.setPageLayout(layout);
    if (!DeskPrintDialog::instance().ask(parent, printer)) return false;
    // "Print to file" writes the document where the person chose: a file
    // leaving the program like any export, so it passes the export gate.
    if (!printer.outputFileName().isEmpty())
        return deskMayExport(parent, QFileInfo(printer.outputFileName()).fileName()).has_value();
    // So does a queue whose driver asks for a file instead of printing.
    if (deskPrinterWritesFile(printer.printerName()))
        return deskMayExport(parent, jobName).has_value();
    return true;
}

bool deskPrinterWritesFile(const QString& printerName) {
    static const QStringList writers = {QStringLiteral("Print to PDF"), QStringLiteral("XPS Document Writer"),
                                        QStringLiteral("OneNote"), QStringLiteral("cups-pdf")};
    const QString name = printerName.trimmed();
    if (name.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) return true;
    for (const QString& w : writers)
        if (name.contains(w, Qt::CaseInsensitive)) return true;
    return false;
}

bool deskPrintWithDialog(QWidget* parent, const QString& jobName, const QPageLayout& layout,
                         const DeskPaintJob& job) {
    return deskTryPrintWithDialog(parent, jobName, layout, job).printed;
}

DeskPrintOutcome deskTryPrintWithDialog(QWidget* parent, const QString& jobName, const QPageLayout& layout,
                                        const DeskPaintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    if (!deskAskPrinter(parent, printer, jobName, layout)) {
        // Windows' dialog closes at once, as if cancelled, when the system
        // has no printer at all: say so rather than nothing. (A print to a
        // file that the export gate refused has said so already.)
        const bool toFile = !printer.outputFileName().isEmpty() || deskPrinterWritesFile(printer.printerName());
        if (!toFile && deskPrinters().empty()) return {false, deskNoPrinterMessage()};
        return {};
    }
    if (!paintOn(printer, jobName, layout, job)) return {false, refusedMessage(printer.printerName())};
    return {true, {}};
}

} // namespace tillora
