/*
 * Takes a spooler through one job, step by step, and turns a failed step into the message to show.
 * A guard owns the open printer, so it is closed on each way out, whether by return or exception.
 */
#include "platform/raw_print_job.h"

namespace tillora {

namespace {

// Closes the printer on the way out, also when a step throws.
class OpenPrinter {
public:
    explicit OpenPrinter(RawSpooler& s) : spooler(s) {}
    ~OpenPrinter() {
        if (!closed) spooler.close();
    }
    void close() {
        // Set before the call, so the destructor does not close a second time if this close
        // throws.
        closed = true;
        spooler.close();
    }
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;

private:
    RawSpooler& spooler;
    bool closed = false;
};

} // namespace

std::string RawPrintMessages::cannotOpen(const std::string& printer) {
    return "Windows could not open the printer \"" + printer + "\".";
}

std::optional<std::string> runRawJob(RawSpooler* spooler, const std::string& printer, const std::string& jobName,
                                     std::string_view bytes) {
    if (printer.empty()) return std::string(RawPrintMessages::kNoPrinter);
    if (!spooler || !spooler->open(printer)) return RawPrintMessages::cannotOpen(printer);
    // Made only after open() succeeded, so a printer that did not open is never closed.
    OpenPrinter held(*spooler);
    if (!spooler->startDocument(jobName)) return std::string(RawPrintMessages::kRefused);
    spooler->startPage();
    // The result is kept until the end: after a failed write the page and document are still ended
    // and the printer closed.
    const bool written = spooler->write(bytes);
    spooler->endPage();
    spooler->endDocument();
    held.close();
    if (!written) return std::string(RawPrintMessages::kNothingSent);
    return std::nullopt;
}

} // namespace tillora
