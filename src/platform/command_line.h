#pragma once

// The program's command line: the arguments the runner hands to the app, and
// the UTF-16 <-> UTF-8 conversions the Windows side needs for them. Plain C++
// (no Qt, no Windows header), so the Windows build and the tests share it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tillora {

// UTF-8 of UTF-16 text, as Windows converts it with CP_UTF8 and
// WC_ERR_INVALID_CHARS: none when the text holds an unpaired surrogate.
std::optional<std::string> utf8FromUtf16(std::u16string_view text);

// UTF-16 of UTF-8 text; a byte that does not start a valid sequence becomes
// U+FFFD. (Paths and names reach the Windows calls this way.)
std::u16string utf16FromUtf8(std::string_view text);

class CommandLine {
public:
    // At most this many UTF-16 units of one argument are converted (the
    // longest command line Windows accepts).
    static constexpr std::size_t kMaxArgumentUnits = 32767;

    // The arguments for the app from the full argument list (the program name
    // first): every argument after the program name in UTF-8; one that does
    // not convert becomes an empty text.
    static std::vector<std::string> appArgumentsFrom(const std::vector<std::u16string>& argv);

    // One command line that Windows splits (CommandLineToArgvW, the C runtime)
    // back into exactly these arguments: an argument with a space, a tab or a
    // quote, or an empty one, is quoted, and its backslashes before a quote
    // are doubled.
    static std::u16string windowsCommandLine(const std::vector<std::u16string>& arguments);

    // The arguments the runner handed over (UTF-8, no program name).
    static void setAppArguments(std::vector<std::string> arguments);
    static std::vector<std::string> appArguments();
};

} // namespace tillora
