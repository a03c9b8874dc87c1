#pragma once

#include "platform/raw_print_job.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tillora {

// Raw print jobs from the program: the system's spooler (Windows spooler, CUPS
// elsewhere) behind the shared job steps of raw_print_job.h.
class RawPrint {
public:
    // Sends bytes to a printer as one raw job of the given name; none on
    // success, else the message to show.
    static std::optional<QString> send(const QString& printer, const QString& jobName, std::string_view bytes);

    // Tests: where spoolers come from (none: the system's).
    using SpoolerFactory = std::function<std::unique_ptr<RawSpooler>()>;
    static void setSpoolerForTests(SpoolerFactory factory);
    // Whether the system's spoolers are used.
    static bool production();
};

// The cash drawer pulse sent to the named printer as a job of the given name:
// none on success, else the message to show.
std::optional<QString> rawPrint(const QString& printer, const QString& jobName);

} // namespace tillora
