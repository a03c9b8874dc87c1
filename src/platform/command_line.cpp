/*
 * Converts text between UTF-16 and UTF-8, turns argument lists into app arguments or one Windows
 * command line, and keeps the app's arguments for the process. The two conversions treat bad input
 * differently: an unpaired surrogate fails the whole UTF-16 text, while bad UTF-8 is replaced byte
 * by byte. The kept arguments sit behind one mutex and are handed out as a copy.
 */
#include "platform/command_line.h"

#include <mutex>

namespace tillora {

namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The next code point of UTF-8 text at `at`, moving past it; U+FFFD (and one
// byte on) for a byte that does not start a well-formed sequence.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs at < text.size(), since this read is unchecked; the loop in utf16FromUtf8() sees to
    // that.
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        ++at;
        return 0xFFFD;
    }
    // Must come before the loop below, which would read past the end of a sequence cut short.
    if (at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, which is below 0x800, and is
    // refused.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += length;
    return c;
}

struct Handed {
    std::mutex lock;
    std::vector<std::string> arguments;
};

Handed& handed() {
    static Handed h;
    return h;
}

} // namespace

std::optional<std::string> utf8FromUtf16(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the most needed: a surrogate pair takes four bytes, but for two
    // units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (isHighSurrogate(u)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
            const char16_t low = text[++i];
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half was consumed
            // by ++i, so the loop does not meet it again as an unpaired one.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
        } else if (isLowSurrogate(u)) {
            return std::nullopt;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) appendUtf16(out, nextCodePoint(text, at));
    return out;
}

std::vector<std::string> CommandLine::appArgumentsFrom(const std::vector<std::u16string>& argv) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::u16string_view arg = std::u16string_view(argv[i]).substr(0, kMaxArgumentUnits);
        // An entry is added even when the conversion fails, so argument i of argv stays at
        // position i - 1.
        out.push_back(utf8FromUtf16(arg).value_or(std::string()));
    }
    return out;
}

std::u16string CommandLine::windowsCommandLine(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& arg = arguments[i];
        if (i > 0) line += u' ';
        const bool plain = !arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos;
        if (plain) {
            line += arg;
            continue;
        }
        if (i == 0) {
            // The program name is read up to the next quote, with no escapes;
            // a Windows path never holds a quote.
            line += u'"';
            line += arg;
            line += u'"';
            continue;
        }
        line += u'"';
        // Backslashes are held back until the next character shows how many to write. One before a
        // quote becomes 1 * 2 + 1 = 3, the last escaping the quote; one before a letter stays one.
        std::size_t backslashes = 0;
        for (const char16_t c : arg) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count as escapes only before a quote.
            line.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
            backslashes = 0;
            line += c;
        }
        // Trailing backslashes end up before the closing quote, so they are doubled, but without
        // the extra one that would turn that quote into text.
        line.append(backslashes * 2, u'\\');
        line += u'"';
    }
    return line;
}

void CommandLine::setAppArguments(std::vector<std::string> arguments) {
    Handed& h = handed();
    std::lock_guard<std::mutex> guard(h.lock);
    h.arguments = std::move(arguments);
}

std::vector<std::string> CommandLine::appArguments() {
    Handed& h = handed();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.arguments;
}

} // namespace tillora
