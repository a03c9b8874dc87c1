// The Windows print spooler for raw jobs, bound from "winspool.drv" when a job
// starts, so the program also starts on a system without the spooler.
#include "platform/win32_services.h"
#include "platform/win32_text.h"

#include <windows.h>

#include <winspool.h>

namespace tillora::win32 {

namespace {

using OpenPrinterFn = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
using StartDocPrinterFn = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
using HandleFn = BOOL(WINAPI*)(HANDLE);
using WritePrinterFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);

// Gives null when the library has no function of that name. Fn must match the function's real
// signature, as the casts check nothing.
template <typename Fn>
Fn bind(HMODULE library, const char* name) {
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// One printer handle at a time, worked through functions looked up at run time. The object owns
// both the library and the handle, so it cannot be copied.
class WindowsSpooler final : public RawSpooler {
public:
    WindowsSpooler() : library(LoadLibraryW(L"winspool.drv")) {
        // The function pointers then stay null, and open() answers false.
        if (!library) return;
        openPrinter = bind<OpenPrinterFn>(library, "OpenPrinterW");
        startDocPrinter = bind<StartDocPrinterFn>(library, "StartDocPrinterW");
        startPagePrinter = bind<HandleFn>(library, "StartPagePrinter");
        writePrinter = bind<WritePrinterFn>(library, "WritePrinter");
        endPagePrinter = bind<HandleFn>(library, "EndPagePrinter");
        endDocPrinter = bind<HandleFn>(library, "EndDocPrinter");
        closePrinter = bind<HandleFn>(library, "ClosePrinter");
    }
    ~WindowsSpooler() override {
        // The printer has to be closed before the library is freed, because closePrinter points
        // into it.
        if (printer) close();
        if (library) FreeLibrary(library);
    }
    WindowsSpooler(const WindowsSpooler&) = delete;
    WindowsSpooler& operator=(const WindowsSpooler&) = delete;

    bool open(const std::string& name) override {
        // All seven are checked here, so the later steps call them without a check; they may run
        // only after open() returned true.
        if (!openPrinter || !startDocPrinter || !startPagePrinter || !writePrinter || !endPagePrinter ||
            !endDocPrinter || !closePrinter)
            return false;
        // A local copy, because the function takes a pointer to writable text.
        std::wstring wideName = wide(name);
        HANDLE handle = nullptr;
        if (!openPrinter(wideName.data(), &handle, nullptr)) return false;
        // Stored only on success, so a handle that is not null means an open printer that must be
        // closed.
        printer = handle;
        return true;
    }
    bool startDocument(const std::string& name) override {
        std::wstring document = wide(name);
        std::wstring dataType = L"RAW";
        // The null in the middle is the output file: none, so the job goes to the printer. The
        // struct only points at the two strings, which must live until the call returns.
        DOC_INFO_1W info{document.data(), nullptr, dataType.data()};
        // The 1 says that the struct is a DOC_INFO_1. The call returns the job's number, or 0 on
        // failure.
        return startDocPrinter(printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
    }
    void startPage() override { startPagePrinter(printer); }
    bool write(std::string_view bytes) override {
        // The length is passed as a 32-bit DWORD; without this check a size of 4294967301 would be
        // cut to 5.
        if (bytes.size() > MAXDWORD) return false;
        DWORD written = 0;
        return writePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) != 0;
    }
    void endPage() override { endPagePrinter(printer); }
    void endDocument() override { endDocPrinter(printer); }
    void close() override {
        if (printer) closePrinter(printer);
        // Cleared so that another close(), or the destructor after it, does not close the same
        // handle twice.
        printer = nullptr;
    }

private:
    HMODULE library = nullptr;
    HANDLE printer = nullptr;
    OpenPrinterFn openPrinter = nullptr;
    StartDocPrinterFn startDocPrinter = nullptr;
    HandleFn startPagePrinter = nullptr;
    WritePrinterFn writePrinter = nullptr;
    HandleFn endPagePrinter = nullptr;
    HandleFn endDocPrinter = nullptr;
    HandleFn closePrinter = nullptr;
};

} // namespace

std::unique_ptr<RawSpooler> openSpooler() { return std::make_unique<WindowsSpooler>(); }

} // namespace tillora::win32
