/*
 * Checks the text conversions and argument handling behind the program's command line. UTF-16 to
 * UTF-8 is strict and gives no value for broken input, while the way back replaces bad bytes and
 * always gives text. The argument tests build on the first conversion, dropping the program name,
 * and the last test covers the stored list, which is shared by the whole process.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tillora {
namespace {

TEST(CommandLine, utf16_converts_to_utf8_and_an_unpaired_surrogate_fails) {
    struct Case {
        std::u16string in;
        std::optional<std::string> out;
    };
    // Literals are split after an escape such as \x91 because a hex escape takes in every hex
    // digit that follows, and the a of "airobi" is one.
    const std::vector<Case> cases = {
        {u"", std::string()},
        {u"--demo", std::string("--demo")},
        {u"Ñairobi – dawa", std::string("\xC3\x91" "airobi \xE2\x80\x93 dawa")},
        {u"\U0001F48A", std::string("\xF0\x9F\x92\x8A")},                 // a pair: one 4-byte letter
        {u"C:\\Users\\Wanjik\u0169\\b.zip", std::string("C:\\Users\\Wanjik\xC5\xA9\\b.zip")},
        {std::u16string(1, char16_t(0xD83D)), std::nullopt},               // high surrogate at the end
        {std::u16string{char16_t(0xD83D), u'a'}, std::nullopt},            // high surrogate before a letter
        {std::u16string{u'a', char16_t(0xDC8A)}, std::nullopt},            // lone low surrogate
        {std::u16string{char16_t(0xDC8A), char16_t(0xD83D)}, std::nullopt}, // pair in the wrong order
    };
    for (const Case& c : cases) EXPECT_EQ(utf8FromUtf16(c.in), c.out) << c.in.size() << " units";
}

TEST(CommandLine, utf8_converts_to_utf16_with_bad_bytes_replaced) {
    EXPECT_EQ(utf16FromUtf8("Ñairobi \xF0\x9F\x92\x8A"), u"Ñairobi \U0001F48A");
    // Only the bad byte is replaced; the letters on both sides stay.
    EXPECT_EQ(utf16FromUtf8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");     // overlong "/"
    EXPECT_EQ(utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    // One replacement stands for each byte of the unfinished sequence, so two bytes give two, not
    // one for the whole.
    EXPECT_EQ(utf16FromUtf8("\xE2\x80"), u"\uFFFD\uFFFD");     // cut short
    // Whatever converts one way converts back.
    const std::string text = "Ma\xC3\xAB duka \xE2\x82\xAC 5 \xF0\x9F\x92\x8A";
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text)), text);
}

TEST(CommandLine, the_app_gets_every_argument_but_the_program_name) {
    EXPECT_TRUE(CommandLine::appArgumentsFrom({}).empty());
    EXPECT_TRUE(CommandLine::appArgumentsFrom({u"C:\\Tillora\\TilloraPOS.exe"}).empty());
    const std::vector<std::string> args = CommandLine::appArgumentsFrom(
        {u"TilloraPOS.exe", u"--restore", std::u16string{u'x', char16_t(0xD800)}, u"Kisum\u00FA", u""});
    // The argument with the lone surrogate becomes an empty string instead of being dropped, so
    // the arguments after it keep their positions. The empty last argument is kept too.
    EXPECT_EQ(args, (std::vector<std::string>{"--restore", "", "Kisum\xC3\xBA", ""}));

    // At most 32,767 UTF-16 units of one argument are read.
    const std::u16string longest(CommandLine::kMaxArgumentUnits + 10, u'a');
    const auto cut = CommandLine::appArgumentsFrom({u"p", longest});
    ASSERT_EQ(cut.size(), 1u);
    // The letter a is one unit in UTF-16 and one byte in UTF-8, so the byte count can be compared
    // with the unit limit.
    EXPECT_EQ(cut[0].size(), CommandLine::kMaxArgumentUnits);
}

TEST(CommandLine, windows_command_line_quotes_only_what_needs_it) {
    struct Case {
        std::vector<std::u16string> arguments;
        std::u16string line;
    };
    // Spaces, tabs, quotes and empty arguments call for quoting. Backslashes are doubled only
    // before a quote: the one ending "C:\dir with space\" becomes two, while the two inside a\\b
    // stay as they are. In a\"b the backslash is doubled and the quote gets one of its own, which
    // makes three.
    const std::vector<Case> cases = {
        {{u"explorer.exe", u"/select,", u"C:\\Users\\Amina\\Documents\\Z report.pdf"},
         u"explorer.exe /select, \"C:\\Users\\Amina\\Documents\\Z report.pdf\""},
        {{u"C:\\Program Files\\Tillora\\TilloraPOS.exe"}, u"\"C:\\Program Files\\Tillora\\TilloraPOS.exe\""},
        {{u"p", u""}, u"p \"\""},
        {{u"p", u"say \"karibu\""}, u"p \"say \\\"karibu\\\"\""},
        {{u"p", u"C:\\dir with space\\"}, u"p \"C:\\dir with space\\\\\""},
        {{u"p", u"a\\\\b", u"tab\there"}, u"p a\\\\b \"tab\there\""},
        {{u"p", u"a\\\"b"}, u"p \"a\\\\\\\"b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLine::windowsCommandLine(c.arguments), c.line);
}

TEST(CommandLine, handed_over_arguments_are_kept) {
    CommandLine::setAppArguments({"--demo", "Ñ"});
    EXPECT_EQ(CommandLine::appArguments(), (std::vector<std::string>{"--demo", "Ñ"}));
    // Empties the shared list again, so that no later test sees these arguments.
    CommandLine::setAppArguments({});
    EXPECT_TRUE(CommandLine::appArguments().empty());
}

} // namespace
} // namespace tillora
