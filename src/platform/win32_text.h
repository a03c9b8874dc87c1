#pragma once

// UTF-8 <-> wide text for the Win32 files (wchar_t is UTF-16 on Windows).

#include "platform/command_line.h"

#include <optional>
#include <string>
#include <string_view>

namespace tillora::win32 {

inline std::wstring wide(std::string_view utf8) {
    const std::u16string text = utf16FromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

inline std::optional<std::string> narrow(std::wstring_view text) {
    return utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

} // namespace tillora::win32
