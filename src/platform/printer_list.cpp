#include "platform/printer_list.h"

namespace tillora {

namespace {

std::mutex& printerLock() {
    static std::mutex m;
    return m;
}

// Set and read under the lock: a test may swap it while a listing runs.
PrinterList::Reader& standIn() {
    static PrinterList::Reader r;
    return r;
}

} // namespace

std::vector<ListedPrinter> PrinterList::read(const Reader& system) {
    const std::unique_lock held(printerLock());
    const Reader& reader = standIn() ? standIn() : system;
    return reader ? reader() : std::vector<ListedPrinter>{};
}

std::unique_lock<std::mutex> PrinterList::lock() { return std::unique_lock(printerLock()); }

void PrinterList::setReaderForTests(Reader reader) {
    const std::unique_lock held(printerLock());
    standIn() = std::move(reader);
}

bool PrinterList::production() {
    const std::unique_lock held(printerLock());
    return !standIn();
}

} // namespace tillora
