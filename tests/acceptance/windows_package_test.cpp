// The Windows package as a pharmacy gets it: the installer made by
// scripts/windows/build-app.sh installed silently into a fresh wine prefix on
// a virtual display with a window manager, the installed TilloraPOS.exe
// started and worked from the keyboard by the acceptance suite's own steps,
// checked in its database (in the prefix's application data folder), then
// uninstalled with the data folder kept; and updated and uninstalled while
// the program is open, which the installer first asks to close. Pictures in
// <build>/windows/<scenario>/. Reported skipped when no installer was made
// (scripts/test.sh says why).

#include "shop.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>
#include <chrono>
#include <sstream>

namespace fs = std::filesystem;

namespace accept {
namespace {

const std::string kInstallFolder = "/drive_c/Program Files/Tillora Desktop POS";
const std::string kWindowsExe = "C:\\Program Files\\Tillora Desktop POS\\TilloraPOS.exe";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs a wine command to its end; its exit code. Every process it started in
// the prefix has ended when this returns.
int wineRun(Desk& desk, const std::vector<std::string>& argv, int timeoutMs = 300000) {
    int code = 0;
    runCommand(argv, desk.wineEnvironment(), &code, timeoutMs);
    runCommand({"wineserver", "-w"}, desk.wineEnvironment(), nullptr, timeoutMs);
    return code;
}

// Runs a wine command to its end without waiting for the prefix's other
// processes (the program stays open); its exit code.
int wineRunBeside(Desk& desk, const std::vector<std::string>& argv, int timeoutMs = 300000) {
    int code = 0;
    runCommand(argv, desk.wineEnvironment(), &code, timeoutMs);
    return code;
}

// A value of the program's entry in Add/Remove Programs, as Windows' own
// reg.exe reads it; empty when there is no entry.
std::string uninstallEntry(Desk& desk, const std::string& value) {
    const std::string answer =
        runCommand({"wine", "reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TilloraPOS",
                    "/v", value, "/reg:64"},
                   desk.wineEnvironment());
    const size_t at = answer.find("REG_SZ");
    if (at == std::string::npos) return {};
    const size_t start = answer.find_first_not_of(" \t", at + 6);
    const size_t end = answer.find_first_of("\r\n", start);
    return answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The version the prefix records for the installed program, empty when none.
std::string installedVersion(Desk& desk) { return uninstallEntry(desk, "DisplayVersion"); }

// The next patch version after `version` ("1.2.1" gives "1.2.2").
std::string nextVersion(const std::string& version) {
    const size_t dot = version.rfind('.');
    return version.substr(0, dot + 1) + std::to_string(std::stoi(version.substr(dot + 1)) + 1);
}

// The prefix's Windows user (the one folder under drive_c/users that is not
// "Public").
std::string windowsUser(const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(prefix + "/drive_c/users", ignored))
        if (entry.is_directory() && entry.path().filename() != "Public") return entry.path().filename().string();
    return {};
}

} // namespace

TEST(WindowsPackage, installs_sets_up_sells_and_uninstalls_keeping_the_data) {
    const std::string installer = WINDOWS_INSTALLER;
    if (!fs::exists(installer)) GTEST_SKIP() << "No Windows installer was made: " << installer;

    Desk desk("installs-sets-up-sells");
    {
        std::string why;
        if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    // Wine lists the queues of this CUPS as the prefix's printers, its
    // receipt queue the default one.
    PrivateCups cups(desk);
    const std::string prefix = desk.workDir() + "/wineprefix";
    desk.useWine(prefix, kWindowsExe);

    // A fresh prefix, then the silent install.
    ASSERT_EQ(wineRun(desk, {"wineboot", "--init"}), 0) << "wine could not make its prefix";
    ASSERT_EQ(wineRun(desk, {"wine", installer, "/S"}), 0) << "the installer failed";
    const std::string folder = prefix + kInstallFolder;
    EXPECT_TRUE(fs::exists(folder + "/TilloraPOS.exe"));
    EXPECT_TRUE(fs::exists(folder + "/Uninstall.exe"));
    EXPECT_TRUE(fs::exists(folder + "/assets/seed/medicines.json"));
    EXPECT_TRUE(fs::exists(folder + "/assets/fonts/node_modules/@fontsource/poppins/files/poppins-latin-400-normal.ttf"));
    EXPECT_TRUE(fs::exists(prefix + "/drive_c/users/Public/Desktop/Tillora Desktop POS.lnk"));
    EXPECT_TRUE(fs::exists(prefix +
                           "/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tillora Desktop POS/"
                           "Tillora Desktop POS.lnk"));
    EXPECT_EQ(uninstallEntry(desk, "DisplayName"), "Tillora Desktop POS") << "no entry in Add/Remove Programs";
    EXPECT_EQ(installedVersion(desk), WINDOWS_VERSION);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The acceptance suite's first start: the account, the pharmacy, a cash
    // sale typed at the till; checked in the database in the prefix. (Each
    // start's time to its first screen is printed by the harness.)
    firstStartScenario(desk);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(fs::exists(desk.databasePath()));

    // Signed in again after a fresh start, then a sale with M-Pesa typed
    // first and its receipt printed from the "saved" window.
    desk.stopProgram();
    desk.startProgram();
    desk.waitMainWindow();
    signIn(desk, kOwner);
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.shot("signed-in-again");
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    desk.keys({"ctrl+equal", "ctrl+equal"});
    tabTo(desk, 862, 728, "the \"+ M-Pesa\" chip");
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.key("space");
    desk.type("100");
    const std::string before = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    desk.waitWindow("^Sale S-[0-9]+ saved$");
    ASSERT_FALSE(::testing::Test::HasFailure());
    if (cups.ready()) {
        // P: the receipt, through Windows' print dialog to its default
        // printer, a queue that keeps what it is sent in a file.
        desk.key("p");
        desk.waitWindow("^Print$");
        desk.shot("print-dialog");
        ASSERT_FALSE(::testing::Test::HasFailure());
        desk.key("Return");
        // The job is whole once its PostScript has ended.
        desk.waitUntil("the receipt in the printer's file",
                       [&] { return readAll(cups.receiptFile()).find("%%EOF") != std::string::npos; });
        ASSERT_FALSE(::testing::Test::HasFailure());
        desk.waitWindow("^Sale S-[0-9]+ saved$");
        const std::string job = readAll(cups.receiptFile());
        // Windows' PostScript driver as wine has it: the job by its name.
        EXPECT_EQ(job.rfind("%!PS", 0), 0u) << job.substr(0, 200);
        EXPECT_NE(job.find("Tillora receipt"), std::string::npos) << job.substr(0, 400);
        // The job's own description of its page, for the record.
        {
            std::istringstream lines(job.substr(0, job.find("%%EndComments")));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("%%BoundingBox", 0) == 0 || line.rfind("%%DocumentMedia", 0) == 0)
                    std::cout << "[ note     ] the receipt: " << line << std::endl;
        }
        // The page is the roll's where the driver takes a page of the
        // program's size. Wine's generic PostScript driver takes the custom
        // page and prints it on its own A4 (the box above, in quarter
        // points); the slip keeps the roll's width at the page's edge, as
        // the painted-receipt tests check on a driver that keeps A4.
    } else {
        std::cout << "[ note     ] the receipt was not printed: no private CUPS: " << cups.why << std::endl;
    }
    const std::string sale = saleSaved(desk, "mpesa-sale-saved", before);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const auto pays = paymentsOf(desk, sale);
    EXPECT_DOUBLE_EQ(pays.count("M-Pesa") ? pays.at("M-Pesa") : 0, 100);
    EXPECT_DOUBLE_EQ(pays.count("Cash") ? pays.at("Cash") : 0, 50);
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM sales"), "2");

    // A backup, a sale after it, then the restore of that backup through
    // Windows' file picker: the program starts again by itself at the
    // sign-in, with the database as it was, and the next sale is stored.
    const std::string user = windowsUser(prefix);
    const std::string backups = prefix + "/drive_c/users/" + user + "/Documents/Tillora Backups";
    const fs::path archive = backUpNow(desk, backups);
    ASSERT_FALSE(::testing::Test::HasFailure());
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    completeSale(desk, "sale-after-backup");
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM sales"), "3");
    restoreFrom(desk, backups,
                "C:\\users\\" + user + "\\Documents\\Tillora Backups\\" + archive.filename().string());
    desk.waitValue("the database as it was at the backup", "SELECT COUNT(*) FROM sales", "2");
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.waitMainWindow();
    desk.waitAuthScreen();
    desk.shot("sign-in-after-restore");
    signIn(desk, kOwner);
    ASSERT_FALSE(::testing::Test::HasFailure());
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    const std::string after = completeSale(desk, "sale-after-restore");
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM sales"), "3");
    EXPECT_DOUBLE_EQ(desk.number("SELECT totalAmount FROM sales WHERE id=" + after), kParacetamolPrice);
    EXPECT_EQ(desk.value("PRAGMA integrity_check"), "ok");
    desk.stopProgram();

    // The uninstaller removes the program and its entry, and keeps the data.
    const std::string database = desk.databasePath();
    ASSERT_EQ(wineRun(desk, {"wine", "C:\\Program Files\\Tillora Desktop POS\\Uninstall.exe", "/S"}), 0);
    desk.waitUntil("the program's folder removed", [&] { return !fs::exists(folder + "/TilloraPOS.exe"); });
    EXPECT_TRUE(fs::exists(database)) << "the pharmacy's database went with the program";
    EXPECT_EQ(uninstallEntry(desk, "DisplayName"), "");
}

// An update and an uninstall while the program is open: the installer asks
// it to close and touches nothing while it will not (silent, it fails); the
// program closes as at a normal exit, the update completes and the pharmacy's
// data is all there; an older installer refuses to replace the newer version;
// the uninstaller closes the program before it removes it.
TEST(WindowsPackage, updates_and_uninstalls_only_once_the_open_program_has_closed) {
    const std::string installer = WINDOWS_INSTALLER;
    if (!fs::exists(installer)) GTEST_SKIP() << "No Windows installer was made: " << installer;
    Desk desk("updates-while-open");
    {
        std::string why;
        if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    const std::string prefix = desk.workDir() + "/wineprefix";
    desk.useWine(prefix, kWindowsExe);
    // No printer at all: a print server that is not there.
    desk.setProgramEnv("CUPS_SERVER", desk.workDir() + "/no-cups.sock");
    // The same program as a later version's installer.
    const std::string version = WINDOWS_VERSION;
    const std::string later = desk.workDir() + "/TilloraPOS-Setup-" + nextVersion(version) + ".exe";
    {
        int code = 0;
        const std::string said =
            runCommand({"bash", WINDOWS_PACK_SCRIPT, WINDOWS_PACKAGE_DIR, nextVersion(version), later},
                       desk.wineEnvironment(), &code, 600000);
        ASSERT_EQ(code, 0) << said;
    }
    ASSERT_EQ(wineRun(desk, {"wineboot", "--init"}), 0) << "wine could not make its prefix";
    ASSERT_EQ(wineRun(desk, {"wine", installer, "/S"}), 0) << "the installer failed";
    ASSERT_EQ(installedVersion(desk), version);
    const std::string folder = prefix + kInstallFolder;
    const std::string exe = folder + "/TilloraPOS.exe";
    const auto installedExe = [&] { return readAll(exe); };
    const std::string earlierExe = installedExe();

    // The first start ends with the program closed: started again and
    // signed in, as a cashier starts the day.
    firstStartScenario(desk);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string sales = desk.value("SELECT COUNT(*) FROM sales");
    desk.startProgram();
    desk.waitMainWindow();
    signIn(desk, kOwner);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // A sale in the cart: the program refuses to close, the silent update
    // fails and nothing changed.
    openTill(desk);
    addByCode(desk, kParacetamolCode);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_NE(wineRunBeside(desk, {"wine", later, "/S"}), 0) << "the update went on over an open sale";
    EXPECT_TRUE(desk.programRunning());
    EXPECT_EQ(installedVersion(desk), version);
    EXPECT_EQ(installedExe(), earlierExe);
    EXPECT_TRUE(fs::exists(folder + "/assets/fonts/dejavu/DejaVuSans.ttf"));
    EXPECT_FALSE(fs::exists(prefix + kInstallFolder + ".new"));
    desk.shot("update-refused");

    // The sale completed, its receipt asked for on a computer without any
    // printer: the saved window says so and stays, with P to try again.
    const std::string beforeSale = desk.value("SELECT COALESCE(MAX(id), 0) FROM sales");
    desk.key("F10");
    desk.waitWindow("^Sale S-[0-9]+ saved$");
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.key("p");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(std::regex_search(desk.activeTitle(), std::regex("^Sale S-[0-9]+ saved$")))
        << "the saved window went away: " << desk.activeTitle();
    saleSaved(desk, "no-printer", beforeSale);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string salesBefore = desk.value("SELECT COUNT(*) FROM sales");
    EXPECT_NE(salesBefore, sales);
    EXPECT_EQ(wineRun(desk, {"wine", later, "/S"}), 0) << "the update failed";
    desk.waitUntil("the program closed by the update", [&] { return !desk.programRunning(); });
    EXPECT_EQ(installedVersion(desk), nextVersion(version));
    EXPECT_FALSE(fs::exists(prefix + kInstallFolder + ".new"));
    EXPECT_FALSE(fs::exists(prefix + kInstallFolder + ".old"));
    EXPECT_TRUE(fs::exists(folder + "/assets/fonts/node_modules/@fontsource/poppins/files/poppins-latin-400-normal.ttf"));
    EXPECT_EQ(desk.value("SELECT COUNT(*) FROM sales"), salesBefore);
    EXPECT_EQ(desk.value("PRAGMA integrity_check"), "ok");

    // The updated program starts on the same data, the owner still signed
    // in (the update closed it as a normal exit does), the till at F2.
    desk.startProgram();
    desk.waitMainWindow();
    waitSettled(desk, "the dashboard drawn");
    openTill(desk);
    ASSERT_FALSE(::testing::Test::HasFailure());
    desk.shot("till-after-update");

    // The older installer refuses, whatever runs, and changes nothing.
    EXPECT_NE(wineRunBeside(desk, {"wine", installer, "/S"}), 0) << "an older version replaced a newer one";
    EXPECT_EQ(installedVersion(desk), nextVersion(version));
    EXPECT_TRUE(desk.programRunning());

    // The uninstaller closes the open program, then removes it whole.
    const std::string database = desk.databasePath();
    EXPECT_EQ(wineRun(desk, {"wine", "C:\\Program Files\\Tillora Desktop POS\\Uninstall.exe", "/S"}), 0);
    desk.waitUntil("the program closed by the uninstaller", [&] { return !desk.programRunning(); });
    desk.waitUntil("the program's folder removed", [&] { return !fs::exists(exe); });
    EXPECT_FALSE(fs::exists(folder + "/assets"));
    EXPECT_FALSE(fs::exists(prefix + "/drive_c/users/Public/Desktop/Tillora Desktop POS.lnk"));
    EXPECT_EQ(installedVersion(desk), "");
    EXPECT_TRUE(fs::exists(database)) << "the pharmacy's database went with the program";
}

} // namespace accept
