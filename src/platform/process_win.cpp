// Starting programs on Windows: Explorer to show a file, this program again
// after a restore.
#include "platform/command_line.h"
#include "platform/win32_services.h"
#include "platform/win32_text.h"

#include <windows.h>

namespace tillora::win32 {

bool startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::u16string> all{utf16FromUtf8(program)};
    for (const std::string& argument : arguments) all.push_back(utf16FromUtf8(argument));
    const std::u16string line = CommandLine::windowsCommandLine(all);
    std::wstring buffer(line.begin(), line.end()); // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No application name: the first word of the line is looked up the way the
    // shell does ("explorer.exe" is found in the Windows folder).
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool processRunning(unsigned long pid) { return !waitForProcessExit(pid, 0); }

bool waitForProcessExit(unsigned long pid, int ms) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // No such process (any more): it has ended. A process we may not open
    // still runs, and is waited for by polling its existence.
    if (!process) {
        if (GetLastError() != ERROR_ACCESS_DENIED) return true;
        for (int waited = 0; waited < ms; waited += 50) {
            Sleep(50);
            HANDLE again = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
            if (!again) {
                if (GetLastError() != ERROR_ACCESS_DENIED) return true;
                continue;
            }
            const bool ended = WaitForSingleObject(again, 0) == WAIT_OBJECT_0;
            CloseHandle(again);
            if (ended) return true;
        }
        return false;
    }
    const DWORD result = WaitForSingleObject(process, ms < 0 ? 0 : static_cast<DWORD>(ms));
    CloseHandle(process);
    return result == WAIT_OBJECT_0;
}

std::string ownExecutable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return narrow(path).value_or(std::string());
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

} // namespace tillora::win32
