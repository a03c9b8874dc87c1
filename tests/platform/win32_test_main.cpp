// The Windows tests' own entry: besides running the tests, it serves as the
// child program the process tests start.
#include "platform/win32_text.h"
#include "runner/windows_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace tillora;
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "--touch" || mode == "--write-args") {
        // The file's path comes from the wide command line (argv is in the ANSI code page).
        const std::vector<std::string> args = WindowsRunner::commandLineArguments();
        if (args.size() < 2) return 2;
        // Written under another name first, so the test never reads half a file.
        const std::wstring path = win32::wide(args[1]);
        const std::wstring part = path + L".part";
        {
            std::ofstream out(std::filesystem::path(part), std::ios::binary);
            if (mode == "--write-args")
                for (const std::string& arg : args) out << arg << '\n';
            if (!out) return 3;
        }
        return MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
