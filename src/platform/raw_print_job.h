#pragma once

// A raw print job: bytes handed to a named printer untouched, the way the
// till opens the cash drawer. The steps and their messages are the same on
// every system; RawSpooler is the system's print spooler (the Windows
// spooler, CUPS elsewhere). Plain C++ (no Qt, no Windows header).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

// The print spooler, one job at a time, called in the order of the Windows
// spooler: open, start the document, start a page, write, end the page, end
// the document, close. Texts are UTF-8.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual bool open(const std::string& printer) = 0;
    // Starts a document of the given name with data type "RAW".
    virtual bool startDocument(const std::string& name) = 0;
    virtual void startPage() = 0;
    virtual bool write(std::string_view bytes) = 0;
    virtual void endPage() = 0;
    virtual void endDocument() = 0;
    virtual void close() = 0;
};

// ESC p 0 25 250: kick the drawer on connector pin 2, on 50 ms, off 500 ms.
inline constexpr char kDrawerPulse[] = {27, 112, 0, 25, static_cast<char>(250)};
inline constexpr std::string_view kDrawerPulseBytes{kDrawerPulse, sizeof kDrawerPulse};

struct RawPrintMessages {
    static constexpr const char* kNoPrinter = "Choose the receipt printer the drawer is plugged into (Till Devices).";
    static constexpr const char* kRefused = "The printer refused the job.";
    static constexpr const char* kNothingSent = "Nothing was sent to the printer.";
    // "Windows could not open the printer "<name>"."
    static std::string cannotOpen(const std::string& printer);
};

// Sends the bytes to the printer as one job of the given name. None on
// success, else the message to show. An empty printer name is answered
// without touching the spooler (`spooler` may then be null).
std::optional<std::string> runRawJob(RawSpooler* spooler, const std::string& printer, const std::string& jobName,
                                     std::string_view bytes);

} // namespace tillora
