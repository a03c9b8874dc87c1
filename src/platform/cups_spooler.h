#pragma once

#include "platform/raw_print_job.h"

#include <cups/cups.h>

namespace tillora {

// The print spooler of Linux and macOS: CUPS, with the job's data sent as
// "application/vnd.cups-raw" (passed to the printer unfiltered).
class CupsSpooler final : public RawSpooler {
public:
    CupsSpooler() = default;
    ~CupsSpooler() override;
    CupsSpooler(const CupsSpooler&) = delete;
    CupsSpooler& operator=(const CupsSpooler&) = delete;

    // Only a destination CUPS knows by this name opens; the job then goes to
    // that destination's own name.
    bool open(const std::string& printer) override;
    bool startDocument(const std::string& name) override;
    void startPage() override {}
    bool write(std::string_view bytes) override;
    void endPage() override {}
    void endDocument() override;
    void close() override;

private:
    cups_dest_t* destination = nullptr;
    int job = 0;
    bool documentOpen = false;
};

} // namespace tillora
