// Windows part of the secret layer: the system's data protection (DPAPI) seals
// a secret for the signed-in Windows user; nothing of the key is ours to keep.
#include "platform/win32_services.h"

#include <windows.h>

#include <dpapi.h>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif

namespace tillora::win32 {

namespace {

std::optional<std::string> run(std::string_view in, bool sealing) {
    if (in.size() > MAXDWORD) return std::nullopt;
    DATA_BLOB input{static_cast<DWORD>(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.data()))};
    DATA_BLOB output{0, nullptr};
    const BOOL ok = sealing ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                                 &output);
    if (!ok) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(output.pbData), output.cbData);
    if (!sealing) SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}

} // namespace

std::optional<std::string> protectData(std::string_view plain) { return run(plain, true); }

std::optional<std::string> unprotectData(std::string_view sealed) { return run(sealed, false); }

} // namespace tillora::win32
