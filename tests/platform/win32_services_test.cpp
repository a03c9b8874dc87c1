// The Windows implementations of the platform services, run on Windows (or
// under wine).
#include "platform/command_line.h"
#include "platform/device_source.h"
#include "platform/raw_print_job.h"
#include "platform/win32_services.h"
#include "platform/win32_text.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tillora {
namespace {

// A restore renames the checked database over the live one: the name must
// never stand empty, and a failed rename must leave the old file.
TEST(Win32Files, a_file_is_flushed_and_put_in_anothers_place_in_one_step) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tillora-file-sync";
    // The folder's name is fixed, so whatever an interrupted run left there is cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto put = [](const std::filesystem::path& p, const std::string& text) {
        // The temporary stream closes at the end of this statement. A handle still open on the
        // file could make the later rename fail.
        std::ofstream(p, std::ios::binary) << text;
    };
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string live = (dir / "tillora_offline.db").string();
    // A name outside plain ASCII, as a user's folder may have.
    const std::string staged = dir.string() + "\\restore-\xC3\xA9t\xC3\xA9.db";
    // The win32 functions take UTF-8, but a path built from a narrow string would read the bytes
    // in the ANSI code page. Going through wide makes both name the same file.
    const std::filesystem::path stagedPath(win32::wide(staged));
    put(live, "old");
    put(stagedPath, "new");
    EXPECT_TRUE(win32::flushFile(staged));
    EXPECT_FALSE(win32::flushFile((dir / "missing.db").string()));

    ASSERT_TRUE(win32::replaceFile(staged, live));
    EXPECT_EQ(read(live), "new");
    // The staged name is gone after the move, which is why the same call repeated below has no
    // source and must fail.
    EXPECT_FALSE(std::filesystem::exists(stagedPath));
    // Nothing to move, or a folder that is not there: the live file stays.
    EXPECT_FALSE(win32::replaceFile(staged, live));
    put(dir / "other.db", "other");
    EXPECT_FALSE(win32::replaceFile((dir / "other.db").string(), (dir / "no-such-folder" / "x.db").string()));
    EXPECT_EQ(read(live), "new");
    std::filesystem::remove_all(dir);
}

// A restore swaps the attached files' folder by renames: a whole folder
// moves in one step, never onto a name that is taken.
TEST(Win32Files, a_folder_moves_whole_and_never_onto_a_taken_name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tillora-move-folder";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "uploads" / "rx");
    // A file two levels down shows that the whole tree travels with the folder.
    std::ofstream(dir / "uploads" / "rx" / "scan.jpg", std::ios::binary) << "scan";
    std::filesystem::create_directories(dir / "taken");
    std::ofstream(dir / "taken-file", std::ios::binary) << "x";
    const std::string from = (dir / "uploads").string();
    // The taken folder is empty, and even so it must be neither replaced nor merged into.
    EXPECT_FALSE(win32::moveFolder(from, (dir / "taken").string()));
    EXPECT_FALSE(win32::moveFolder(from, (dir / "taken-file").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "uploads" / "rx" / "scan.jpg"));

    // The new parent has to exist beforehand, since a rename creates no folders on the way.
    std::filesystem::create_directories(dir / "safety");
    const std::string to = dir.string() + "\\safety\\uploads-\xC3\xA9";
    ASSERT_TRUE(win32::moveFolder(from, to));
    EXPECT_FALSE(std::filesystem::exists(dir / "uploads"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(win32::wide(to)) / "rx" / "scan.jpg"));
    std::filesystem::remove_all(dir);
}

TEST(Win32Secrets, dpapi_seals_for_this_user_and_opens_only_unchanged) {
    const std::string secret = "mpesa-passkey-bfb279f9aa9bdbcf158e97dd71a467cd";
    const auto sealed = win32::protectData(secret);
    ASSERT_TRUE(sealed);
    // The sealed bytes must not carry the secret in readable form.
    EXPECT_EQ(sealed->find(secret), std::string::npos);
    EXPECT_EQ(win32::unprotectData(*sealed), secret);
    // An empty secret comes back as an empty string, which is a success. Empty input to
    // unprotectData, further down, is a failure and gives nullopt.
    EXPECT_EQ(win32::unprotectData(*win32::protectData("")), std::string());

    std::string altered = *sealed;
    // XOR with a value other than zero changes the byte whatever it was, so the altered copy is
    // certain to differ.
    altered[altered.size() - 3] = static_cast<char>(altered[altered.size() - 3] ^ 0x5A);
    EXPECT_EQ(win32::unprotectData(altered), std::nullopt);
    EXPECT_EQ(win32::unprotectData("not sealed at all"), std::nullopt);
    EXPECT_EQ(win32::unprotectData(""), std::nullopt);
}

TEST(Win32DeviceId, the_source_text_is_stable_and_names_this_machine) {
    const std::string source = win32::deviceSource();
    EXPECT_EQ(win32::deviceSource(), source);
    // rfind with position 0 looks only at the start, so this asks whether the text begins with
    // "win-".
    ASSERT_EQ(source.rfind("win-", 0), 0u) << source;
    const auto name = win32::computerName();
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->empty());
    const auto id = win32::deviceIdentifier();
    // The device identifier is preferred, and the computer name stands in when it is absent or
    // empty. Without an identifier, a computer named TILL1 gives "win-TILL1".
    EXPECT_EQ(source, "win-" + (id && !id->empty() ? *id : *name));
}

// The real spooler, with every call it receives written down.
class Watched : public RawSpooler {
public:
    explicit Watched(std::unique_ptr<RawSpooler> inner) : inner(std::move(inner)) {}
    std::vector<std::string> calls;
    bool open(const std::string& p) override {
        // Noted before it is passed on, so a call that the real spooler refuses still appears in
        // the list.
        note("open");
        return inner->open(p);
    }
    bool startDocument(const std::string& n) override {
        note("startDocument");
        return inner->startDocument(n);
    }
    void startPage() override {
        note("startPage");
        inner->startPage();
    }
    bool write(std::string_view b) override {
        note("write");
        return inner->write(b);
    }
    void endPage() override {
        note("endPage");
        inner->endPage();
    }
    void endDocument() override {
        note("endDocument");
        inner->endDocument();
    }
    void close() override {
        note("close");
        inner->close();
    }

private:
    void note(const char* call) { calls.push_back(call); }
    std::unique_ptr<RawSpooler> inner;
};

TEST(Win32Spooler, a_printer_that_does_not_exist_is_not_opened) {
    Watched spooler(win32::openSpooler());
    const std::string printer = "Tillora No Such Printer \xC3\x9C 7f3a";
    // The message must repeat the printer's name byte for byte, including the two UTF-8 bytes of
    // Ü.
    EXPECT_EQ(runRawJob(&spooler, printer, "Cash drawer", kDrawerPulseBytes),
              "Windows could not open the printer \"" + printer + "\".");
    EXPECT_EQ(spooler.calls, std::vector<std::string>{"open"}); // nothing to close
}

// Gives a path in the temporary folder such as "tillora test Ü 1234 started", where 1234 is this
// process's id and keeps parallel runs apart. The spaces and the Ü put quoting and text conversion
// to the test on the way to the child. An old file of that name is deleted, so one that appears
// later comes from the child.
std::wstring tempFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // The returned length leaves out the terminating null, so it is the exact number of characters
    // to copy.
    std::wstring path(folder, length);
    path += L"tillora test \u00DC ";
    path += std::to_wstring(GetCurrentProcessId());
    path += name;
    DeleteFileW(path.c_str());
    return path;
}

// Polls until the file exists. That is enough to read it, because the child writes under a ".part"
// name and renames the finished file. On false the caller's check fails instead of the test
// hanging.
bool waitForFile(const std::wstring& path) {
    for (int i = 0; i < 200; ++i) { // up to 20 s: a first start under wine is slow
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

TEST(Win32Process, this_program_starts_again_detached) {
    const std::string self = win32::ownExecutable();
    ASSERT_GT(self.size(), 4u);
    EXPECT_EQ(self.substr(self.size() - 4), ".exe");
    EXPECT_NE(GetFileAttributesW(win32::wide(self).c_str()), INVALID_FILE_ATTRIBUTES);

    const std::wstring marker = tempFile(L" started");
    // The child is this same test program, whose main sees --touch, creates the file and leaves
    // without running tests. Its appearance proves that the child ran and understood its
    // arguments.
    ASSERT_TRUE(win32::startDetached(self, {"--touch", *win32::narrow(marker)}));
    EXPECT_TRUE(waitForFile(marker));
    DeleteFileW(marker.c_str());

    EXPECT_FALSE(win32::startDetached("C:\\no\\such\\program.exe", {}));
}

TEST(Win32Process, waits_until_a_process_has_ended) {
    EXPECT_TRUE(win32::processRunning(GetCurrentProcessId()));
    // With a limit of 0 the wait returns at once, and it must report that this process has not
    // ended.
    EXPECT_FALSE(win32::waitForProcessExit(GetCurrentProcessId(), 0));

    const std::wstring marker = tempFile(L" waited");
    // Quoted by hand because the marker's path contains spaces. CreateProcessW is called directly
    // here since the test needs the child's process id.
    std::wstring line = L"\"" + win32::wide(win32::ownExecutable()) + L"\" --touch \"" + marker + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line it is given, so it gets the string's own
    // buffer and not a constant.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    CloseHandle(child.hThread);
    // The process handle stays open until both checks are done, so Windows cannot give the id to
    // another process meanwhile. The ended process can also still be found by its id, so finding
    // it must not be taken for running.
    EXPECT_TRUE(win32::waitForProcessExit(child.dwProcessId, 20000));
    EXPECT_FALSE(win32::processRunning(child.dwProcessId));
    CloseHandle(child.hProcess);
    DeleteFileW(marker.c_str());
}

TEST(Win32Process, arguments_reach_the_started_program_unchanged) {
    const std::wstring file = tempFile(L" args");
    // The child writes back all its arguments, the mode and file name included, so the whole list
    // can be compared. The hard cases are characters outside ASCII, an empty argument, inner
    // quotes, and a backslash just before a closing quote.
    const std::vector<std::string> sent = {"--write-args", *win32::narrow(file), "Ñairobi \xF0\x9F\x92\x8A", "a b",
                                           "", "say \"hi\"", "C:\\dir with space\\"};
    ASSERT_TRUE(win32::startDetached(win32::ownExecutable(), sent));
    ASSERT_TRUE(waitForFile(file));
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    std::vector<std::string> received;
    // One argument per line: an empty argument is an empty line, which getline keeps. No argument
    // may contain a line break.
    for (std::string line; std::getline(in, line);) received.push_back(line);
    // Closed first, as Windows can refuse to delete a file that is still open.
    in.close();
    DeleteFileW(file.c_str());
    EXPECT_EQ(received, sent);
}

TEST(Win32CommandLine, the_conversions_agree_with_windows) {
    // The last three hold unpaired surrogates: a high one at the end, a low one at the start, and
    // a high one before a valid pair. None has a UTF-8 form, so the expected result is nullopt.
    const std::vector<std::u16string> texts = {
        u"", u"plain", u"Ñairobi – dawa", u"\U0001F48A pills",
        std::u16string{u'a', char16_t(0xD800)}, std::u16string{char16_t(0xDC00), u'b'},
        std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
    };
    for (const std::u16string& text : texts) {
        // wchar_t has 16 bits on Windows, so the units are copied one for one.
        const std::wstring w(text.begin(), text.end());
        std::optional<std::string> expected;
        if (w.empty()) {
            // WideCharToMultiByte treats a length of 0 as an error, so the empty text's result is
            // set by hand.
            expected = std::string();
        } else {
            // Without an output buffer the call returns the size needed: "Ñairobi – dawa" has 14
            // units and needs 17 bytes, as Ñ takes 2 and the dash 3. For an unpaired surrogate the
            // flag makes it return 0, and expected stays nullopt.
            const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()),
                                              nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                std::string out(static_cast<std::size_t>(n), '\0');
                WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()), out.data(),
                                    n, nullptr, nullptr);
                expected = out;
            }
        }
        EXPECT_EQ(utf8FromUtf16(text), expected) << text.size() << " units";
    }

    // What windowsCommandLine writes, Windows splits back into the same words.
    const std::vector<std::u16string> words = {u"C:\\Program Files\\Tillora\\TilloraPOS.exe", u"/select,",
                                               u"C:\\a b\\Z report.pdf", u"", u"say \"hi\"", u"end\\",
                                               u"C:\\dir with space\\", u"a\\\\\"b", u"tab\tin"};
    // The program's path comes first because Windows splits the first word by simpler rules. An
    // empty word must be written as a pair of quotes or it would vanish, and a word with a tab
    // needs quotes as much as one with a space. Backslashes matter only before a quote: the two in
    // a\\"b have to be doubled and the quote escaped, giving five backslashes and the quote.
    const std::u16string line = CommandLine::windowsCommandLine(words);
    const std::wstring wideLine(line.begin(), line.end());
    int count = 0;
    wchar_t** split = CommandLineToArgvW(wideLine.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::u16string> back;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view word(split[i]);
        back.emplace_back(word.begin(), word.end());
    }
    // The words all lie in the one block freed here, so they are copied out beforehand.
    LocalFree(split);
    EXPECT_EQ(back, words);
}

} // namespace
} // namespace tillora
