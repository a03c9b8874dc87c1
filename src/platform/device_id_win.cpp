// Windows device information for the Device ID: the device identifier the
// system keeps for this machine, else the computer's host name.
#include "platform/device_source.h"
#include "platform/win32_services.h"
#include "platform/win32_text.h"

#include <windows.h>

namespace tillora::win32 {

// Asks for the size first and then reads the text. The value may grow in between, so this is tried
// up to three times before answering none.
std::optional<std::string> deviceIdentifier() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\SQMClient";
    const wchar_t* name = L"MachineId";
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        // The size is in bytes: 20 bytes make 10 characters, plus one spare.
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size);
        if (status == ERROR_MORE_DATA) continue; // changed between the two reads
        if (status != ERROR_SUCCESS) return std::nullopt;
        // Cuts the unused zeros off the buffer; left in, they would become part of the hashed text
        // and change the Device ID.
        value.resize(wcsnlen(value.c_str(), value.size()));
        return narrow(value);
    }
    return std::nullopt;
}

std::optional<std::string> computerName() {
    DWORD size = 0;
    // With no buffer this call only reports the length needed, ending zero included.
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) return std::nullopt;
    // After success, size no longer counts the ending zero, so this drops it.
    name.resize(size);
    return narrow(name);
}

std::string deviceSource() { return windowsDeviceSource(deviceIdentifier(), computerName()); }

} // namespace tillora::win32
