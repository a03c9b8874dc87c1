#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace tillora {

// One printer as the system lists it. The address is what a saved choice
// keeps and what a direct job is sent to; here it is the queue's own name.
struct DeskPrinter {
    QString url;
    QString name;
    bool isDefault = false;
};

// The printers the system knows, the default one first, then by name.
// Asking the system may take long (seconds with a network printer that does
// not answer): a page lists them with deskListPrinters instead.
std::vector<DeskPrinter> deskPrinters();

// deskPrinters on a worker: `done` gets the list on the UI thread while
// `context` lives (an empty list when it could not be read).
void deskListPrinters(QObject* context, std::function<void(std::vector<DeskPrinter>)> done);

// The printer a print starts on, among `printers`: the saved one while the
// system still lists it (kept even when it is also the drawer's printer: the
// drawer hangs on the receipt printer); otherwise the system's default, or
// else the first one listed, but never the cash drawer's queue `drawer`.
// Empty when nothing but the drawer's queue is there.
QString deskChoosePrinter(const std::vector<DeskPrinter>& printers, const QString& saved, const QString& drawer);

// The printer every print of the program starts on: deskChoosePrinter over
// the system's printers, the business's saved receipt printer and this
// computer's drawer printer. Defined beside those settings
// (desk/printing/default_printer.cpp).
QString deskDefaultPrinter();

// Paints a whole document onto a printer or a PDF writer whose page layout,
// resolution and document name are already set. It may change the page
// layout before painting (a roll grows with its content). Whether it painted.
using DeskPaintJob = std::function<bool(QPagedPaintDevice& device)>;

// The system's print dialog, behind one seam so that tests answer it. The
// program's own runs QPrintDialog through DeskModal; answering true means the
// person chose a printer (set on `printer`) and confirmed.
class DeskPrintDialog {
public:
    virtual ~DeskPrintDialog() = default;
    virtual bool ask(QWidget* parent, QPrinter& printer) = 0;

    static DeskPrintDialog& instance();
    // Installs a dialog (none: back to the program's own).
    static void set(std::unique_ptr<DeskPrintDialog> dialog);
    // Whether the program's own is in place (no test's stand-in).
    static bool production();
};

// Gives a printer or PDF writer that page: its size (a size the driver does
// not list is sent as a custom one, so a roll keeps its width on a driver
// that starts on A4 or Letter), orientation and margins. A whole layout is
// not set in one call: Windows' engine ignores one whose size its driver
// does not list. Whether the device's page now has that size.
bool deskSetPage(QPagedPaintDevice& device, const QPageLayout& layout);

// Paints the job straight to the printer of that address as a job of that
// name in that page layout. None when the system took it, else why not, for
// the person: an unknown printer, one that is offline or not ready, a job
// the spooler refused.
std::optional<QString> deskPrintDirect(const QString& printerUrl, const QString& jobName, const QPageLayout& layout,
                                       const DeskPaintJob& job);

// "No printer is installed on this computer. ...": what a print says when
// the system lists no printer at all.
QString deskNoPrinterMessage();

// Points the printer at deskDefaultPrinter(), gives it the job name and page
// layout, and opens the print dialog on it. Whether the person chose a
// printer and confirmed; printing to a file, or to a queue whose driver
// writes a file (deskPrinterWritesFile), must also pass the export gate
// (deskMayExport), or nothing is printed. Every print dialog of the program
// opens through it.
bool deskAskPrinter(QWidget* parent, QPrinter& printer, const QString& jobName, const QPageLayout& layout);

// Whether a print queue of that name saves a file where the person chooses
// rather than printing on paper: Windows' "Microsoft Print to PDF" and "XPS
// Document Writer", OneNote, and the PDF queue of CUPS.
bool deskPrinterWritesFile(const QString& printerName);

// Opens the print dialog with that job name and page layout and paints the
// job to the printer chosen there. Whether it was printed (false when the
// dialog was cancelled).
bool deskPrintWithDialog(QWidget* parent, const QString& jobName, const QPageLayout& layout,
                         const DeskPaintJob& job);

// What became of a print through the dialog: printed, or not, with the
// reason when it was not the person's own choice (no printer to choose, a
// job the chosen printer refused); an empty problem is a cancelled dialog.
struct DeskPrintOutcome {
    bool printed = false;
    QString problem;
};
DeskPrintOutcome deskTryPrintWithDialog(QWidget* parent, const QString& jobName, const QPageLayout& layout,
                                        const DeskPaintJob& job);

} // namespace tillora
