#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace tillora {

// One print queue as the system lists it.
struct ListedPrinter {
    // The queue's own name: what a saved choice keeps and a job is sent to.
    QString name;
    // What people read for it; empty when the system gives none.
    QString description;
    bool isDefault = false;
};

// The system's print queues. Asking the spooler for them takes from a few
// milliseconds to seconds (each queue's driver is read, a network printer
// answers late, a spooler that is down waits out its time-out), so a page
// lists them on a worker and applies the list when it lands. The toolkit's
// printer look-ups promise no thread safety: a listing and every other
// look-up of the program's printers run under one lock, one at a time,
// whatever thread asks.
class PrinterList {
public:
    using Reader = std::function<std::vector<ListedPrinter>()>;

    // The queues as `system` (the toolkit's listing, which this layer does
    // not link) lists them, or as a test's stand-in does; under the lock, on
    // the calling thread.
    static std::vector<ListedPrinter> read(const Reader& system);
    // Held by the caller around any other look-up of the toolkit's printers
    // (one queue's details, a printer made for a job).
    [[nodiscard]] static std::unique_lock<std::mutex> lock();

    // Tests: what read() lists instead of the system (none: the system).
    static void setReaderForTests(Reader reader);
    // Whether read() asks the system.
    static bool production();
};

} // namespace tillora
