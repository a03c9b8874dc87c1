/*
 * Runs each raw job on a spooler made for that call and destroyed when it returns, with the texts
 * passed on as UTF-8. A factory set for tests takes the place of the system's spooler.
 */
#include "platform/raw_print.h"

#ifdef Q_OS_WIN
#include "platform/win32_services.h"
#else
#include "platform/cups_spooler.h"
#endif

namespace tillora {

namespace {

RawPrint::SpoolerFactory& factory() {
    static RawPrint::SpoolerFactory f;
    return f;
}

std::unique_ptr<RawSpooler> systemSpooler() {
#ifdef Q_OS_WIN
    return win32::openSpooler();
#else
    return std::make_unique<CupsSpooler>();
#endif
}

} // namespace

std::optional<QString> RawPrint::send(const QString& printer, const QString& jobName, std::string_view bytes) {
    const std::string name = printer.toStdString();
    // An empty name is answered before any spooler is loaded.
    std::unique_ptr<RawSpooler> spooler;
    if (!name.empty()) spooler = factory() ? factory()() : systemSpooler();
    // The spooler may be null here: runRawJob looks at the name first, and answers a null spooler
    // with the same message as a printer that does not open.
    const auto failed = runRawJob(spooler.get(), name, jobName.toStdString(), bytes);
    if (!failed) return std::nullopt;
    return QString::fromStdString(*failed);
}

void RawPrint::setSpoolerForTests(SpoolerFactory f) { factory() = std::move(f); }

bool RawPrint::production() { return !factory(); }

std::optional<QString> rawPrint(const QString& printer, const QString& jobName) {
    return RawPrint::send(printer, jobName, kDrawerPulseBytes);
}

} // namespace tillora
