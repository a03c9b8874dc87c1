#pragma once
// Drives the built program as a user does: its own virtual display with a
// window manager, its own home folder (data folder and preferences), keys
// typed through XTest, and waits on what can be seen from outside: window
// titles, database rows, files and the screen.

#include <QImage>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace accept {

using Rows = std::vector<std::vector<std::string>>;

// A child process started with its own environment, its output in a log file.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
               int keepFd = -1);
    bool running();
    // SIGTERM, then SIGKILL when it has not ended within the grace time.
    void stop(int graceMs = 5000);
    pid_t pid() const { return id; }

private:
    pid_t id = -1;
};

// Runs a short command to its end and gives its standard output.
std::string runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* code = nullptr,
                       int timeoutMs = 30000);

class Desk {
public:
    static constexpr int kWait = 60000;

    // The scenario's name names its folders: the screenshots go to
    // <build>/acceptance/<scenario>/, the home folder to a temporary place.
    explicit Desk(std::string scenario);
    ~Desk();

    // The display with its window manager; false with the reason when Xvfb
    // cannot start (the only reason a scenario skips). The screen is 1440 by
    // 900 unless setScreenSize named another before.
    bool startDisplay(std::string* why);
    void setScreenSize(int width, int height) { screenSize = std::to_string(width) + "x" + std::to_string(height); }
    // A copy of a saved home folder (data folder, preferences, sealed keys).
    void useHome(const std::string& saved);
    // Saves the home folder for later scenarios; the program must be stopped.
    void saveHome(const std::string& to) const;
    // The program from the build folder, on this display, with this home.
    void startProgram();
    // From now on the program is the Windows one, installed in this wine
    // prefix (a path inside it, as wine names it: "C:\\Program Files\\...").
    // Its data folder and preferences are then those of the prefix's user.
    void useWine(const std::string& prefix, const std::string& windowsExe);
    bool underWine() const { return !winePrefix.empty(); }
    // The environment wine runs in here (the prefix, this display, no debug
    // output, no offer to download Mono or Gecko, the program's extra
    // variables).
    std::vector<std::string> wineEnvironment() const;
    void stopProgram();
    // The program is about to end and start again by itself (a restore).
    void expectRestart() { restartExpected = true; }
    // Whether the process this harness started is still running.
    bool programRunning() { return program.running(); }
    // The program's window on the screen and holding the keyboard.
    void waitMainWindow();

    // Keys: xdotool key names ("F2", "ctrl+k", "Tab"), typed one after another.
    void keys(const std::vector<std::string>& names);
    void key(const std::string& name) { keys({name}); }
    void type(const std::string& text);

    // Waits until the test holds, polling; fails the scenario (with a
    // screenshot and the program's log) at the deadline.
    void waitUntil(const std::string& what, const std::function<bool()>& test, int ms = kWait);
    bool windowShown(const std::string& title);
    void waitWindow(const std::string& title, int ms = kWait);
    void waitWindowGone(const std::string& title, int ms = kWait);
    bool windowHasKeyboard(const std::string& title);
    // The title of the window that holds the keyboard.
    std::string activeTitle();

    // Read-only queries on the program's database.
    Rows rows(const std::string& sql);
    std::string value(const std::string& sql);
    double number(const std::string& sql);
    void waitValue(const std::string& what, const std::string& sql, const std::string& expected, int ms = kWait);

    // Where the visible window with this title lies on the screen, the
    // window manager's frame (title bar and borders) included; empty when
    // there is none.
    QRect windowFrame(const std::string& title);

    // The whole screen as a user sees it.
    QImage grab();
    void shot(const std::string& name);
    // Whether the screen at (x, y) has the colour, within a tolerance.
    bool pixelIs(const QImage& image, int x, int y, QRgb colour, int tolerance = 24) const;

    // The sign-in and set-up screens (the window's right pane); the splash
    // before them fills the window with one colour.
    bool authScreenShown();
    void waitAuthScreen();

    std::string homeDir() const { return home; }
    std::string dataDir() const;
    std::string databasePath() const;
    std::string prefsPath() const;
    std::string shotsDir() const { return shots; }
    std::string workDir() const { return work; }
    std::string programLog() const;
    // Extra variables for the program (CUPS_SERVER for the private CUPS).
    void setProgramEnv(const std::string& name, const std::string& value);

private:
    std::vector<std::string> environment(bool forProgram) const;
    std::string tail(const std::string& path, size_t bytes = 4000) const;
    void failAt(const std::string& what);

    std::string name;
    std::string work;
    std::string home;
    std::string shots;
    int shotNumber = 0;
    std::string display;
    std::string screenSize = "1440x900";
    std::vector<std::pair<std::string, std::string>> extraEnv;
    Child xvfb;
    Child wm;
    Child program;
    std::string winePrefix;
    std::string wineExe;
    int programRuns = 0;
    std::chrono::steady_clock::time_point startedAt;
    bool firstScreenTimed = true;
    bool restartExpected = false;
    void* x = nullptr; // Display*
};

// The build's folders and programs, from CMake.
std::string programPath();
std::string acceptanceDir();
std::string privateCupsScript();

} // namespace accept
