#include "desk_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegion>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace accept {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again: short enough that a scenario does not idle,
// long enough that the polling does not load the machine.
constexpr auto kPoll = std::chrono::milliseconds(150);

std::vector<char*> cArgs(const std::vector<std::string>& list) {
    std::vector<char*> out;
    for (const auto& s : list) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

int ignoreXErrors(::Display*, XErrorEvent*) { return 0; }

::Display* dpy(void* x) { return static_cast<::Display*>(x); }

// Copies a part of one window (`part`, in the window's own coordinates) onto
// the picture at `to`, in RGB32, whatever the window's depth (24 or 32 with
// the usual masks). False when the server gives no image.
bool copyWindowPart(::Display* d, Window w, const QRect& part, const QPoint& to, QImage& picture) {
    XImage* image = XGetImage(d, w, part.x(), part.y(), static_cast<unsigned>(part.width()),
                              static_cast<unsigned>(part.height()), AllPlanes, ZPixmap);
    if (!image) return false;
    const int width = part.width();
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
        image->blue_mask == 0xff) {
        for (int row = 0; row < part.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(to.y() + row)) + to.x();
            std::memcpy(line, image->data + static_cast<ptrdiff_t>(row) * image->bytes_per_line,
                        static_cast<size_t>(width) * 4);
            // Depth 32 windows carry an alpha byte the server leaves undefined.
            for (int col = 0; col < width; ++col) line[col] |= 0xff000000u;
        }
    } else {
        for (int row = 0; row < part.height(); ++row)
            for (int col = 0; col < width; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                picture.setPixel(to.x() + col, to.y() + row,
                                 qRgb(static_cast<int>((p & image->red_mask) >> 16 & 0xff),
                                      static_cast<int>((p & image->green_mask) >> 8 & 0xff),
                                      static_cast<int>(p & image->blue_mask & 0xff)));
            }
    }
    XDestroyImage(image);
    return true;
}

// Puts a window and its viewable children on the picture as they are stacked
// on the screen. Each window is read by itself: a window of another depth
// than its frame (Qt's windows inside the window manager's frames) reads
// black from its parent or from the root. The topmost are read first, and a
// window gives only the pixels that none above it covers (`covered`), so each
// pixel of the screen crosses the connection once: a grab is polled often
// while a scenario waits for the screen to change.
void drawTree(::Display* d, Window w, int ox, int oy, QImage& picture, QRegion& covered, bool isRoot) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return;
    if (!isRoot && (a.map_state != IsViewable || a.c_class == InputOnly)) return;
    const int x = isRoot ? 0 : ox + a.x + a.border_width;
    const int y = isRoot ? 0 : oy + a.y + a.border_width;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &rootReturn, &parent, &children, &count)) {
        // The last child is the topmost.
        for (unsigned i = count; i-- > 0;) drawTree(d, children[i], x, y, picture, covered, false);
        if (children) XFree(children);
    }
    const QRect mine = QRect(x, y, a.width, a.height).intersected(picture.rect());
    if (mine.width() < 4 || mine.height() < 4) return;
    for (const QRect& open : QRegion(mine).subtracted(covered))
        if (copyWindowPart(d, w, open.translated(-x, -y), open.topLeft(), picture)) covered += open;
}

std::string sqlText(sqlite3_stmt* st, int col) {
    const unsigned char* text = sqlite3_column_text(st, col);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

std::string programPath() { return TILLORA_POS_PROGRAM; }
std::string acceptanceDir() { return ACCEPTANCE_DIR; }
std::string privateCupsScript() { return PRIVATE_CUPS_SCRIPT; }

// ----- processes -------------------------------------------------------------

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                  int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    (void)keepFd; // inherited: it is not close-on-exec
    posix_spawnattr_t attrs;
    posix_spawnattr_init(&attrs);
    // Its own process group, so a stop reaches whatever it started.
    posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attrs, 0);
    auto args = cArgs(argv);
    auto envs = cArgs(env);
    const int rc = posix_spawnp(&id, argv[0].c_str(), &actions, &attrs, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attrs);
    if (rc != 0) id = -1;
    return rc == 0;
}

bool Child::running() {
    if (id <= 0) return false;
    int status = 0;
    if (waitpid(id, &status, WNOHANG) == id) {
        id = -1;
        return false;
    }
    return true;
}

void Child::stop(int graceMs) {
    if (id <= 0) return;
    kill(id, SIGTERM);
    const auto end = Clock::now() + std::chrono::milliseconds(graceMs);
    while (Clock::now() < end) {
        int status = 0;
        if (waitpid(id, &status, WNOHANG) == id) {
            id = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(id, SIGKILL);
    int status = 0;
    waitpid(id, &status, 0);
    id = -1;
}

std::string runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* code,
                       int timeoutMs) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    auto args = cArgs(argv);
    auto envs = cArgs(env);
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc != 0) {
        close(out[0]);
        if (code) *code = 127;
        return text;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return text;
}

// ----- the desk --------------------------------------------------------------

Desk::Desk(std::string scenario) : name(std::move(scenario)) {
    shots = acceptanceDir() + "/" + name;
    fs::remove_all(shots);
    fs::create_directories(shots);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/tillora-accept-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    work = mkdtemp(buffer.data());
    home = work + "/home";
    fs::create_directories(home);
    fs::create_directories(work + "/run");
    fs::permissions(work + "/run", fs::perms::owner_all);
    fs::create_directories(work + "/tmp");
}

Desk::~Desk() {
    stopProgram();
    if (x) XCloseDisplay(dpy(x));
    wm.stop();
    xvfb.stop();
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

std::vector<std::string> Desk::environment(bool forProgram) const {
    static const std::vector<std::string> replaced = {
        "DISPLAY", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
        "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "LANG",
        "LC_ALL", "CUPS_SERVER", "ASAN_OPTIONS"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (std::find(replaced.begin(), replaced.end(), key) != replaced.end()) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + work + "/run");
    env.push_back("TMPDIR=" + work + "/tmp");
    env.push_back("LANG=C.UTF-8");
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    // The sanitizers' options as given, but for strict string checks:
    // libxkbcommon, which Qt's X11 plug-in loads, reads a length-bounded
    // keymap name with strndup, which those checks take for an overflow.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        std::string options = asan;
        for (size_t at; (at = options.find("strict_string_checks=1")) != std::string::npos;)
            options.replace(at, 22, "strict_string_checks=0");
        env.push_back("ASAN_OPTIONS=" + options);
    }
    if (forProgram) {
        env.push_back("QT_QPA_PLATFORM=xcb");
        // No accessibility bus to look for on a display of its own.
        env.push_back("NO_AT_BRIDGE=1");
        for (const auto& [k, v] : extraEnv) env.push_back(k + "=" + v);
    }
    return env;
}

void Desk::setProgramEnv(const std::string& key, const std::string& value) { extraEnv.emplace_back(key, value); }

bool Desk::startDisplay(std::string* why) {
    // Xvfb writes the number of the display it took to this pipe once it
    // accepts clients: that is the readiness signal.
    int ready[2];
    if (pipe(ready) != 0) {
        *why = "no pipe for Xvfb";
        return false;
    }
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const bool started = xvfb.start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screenSize + "x24",
                                     "-nolisten", "tcp", "-noreset"},
                                    environment(false), work + "/xvfb.log", ready[1]);
    close(ready[1]);
    if (!started) {
        close(ready[0]);
        *why = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            if (!xvfb.running()) break;
            continue;
        }
        char c[16];
        const ssize_t n = read(ready[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, static_cast<size_t>(n));
    }
    close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        *why = "Xvfb did not start: " + tail(work + "/xvfb.log", 600);
        return false;
    }
    display = ":" + number;
    x = XOpenDisplay(display.c_str());
    if (!x) {
        *why = "the display " + display + " could not be opened";
        return false;
    }
    XSetErrorHandler(ignoreXErrors);

    // The window manager: without one Qt's shortcuts stop after a modal
    // dialog closes. Ready once it names its check window on the root.
    if (!wm.start({"openbox", "--sm-disable"}, environment(false), work + "/openbox.log")) {
        ADD_FAILURE() << "openbox could not be started (is the openbox package installed?)";
        return true;
    }
    ::Display* d = dpy(x);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    waitUntil("the window manager owns the display", [&] {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int rc = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &items, &after, &data);
        const bool owned = rc == Success && items == 1;
        if (data) XFree(data);
        return owned;
    });
    return true;
}

void Desk::useHome(const std::string& saved) {
    fs::remove_all(home);
    fs::copy(saved, home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void Desk::saveHome(const std::string& to) const {
    const std::string part = to + ".part";
    fs::remove_all(part);
    fs::copy(home, part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The window manager's own cache is no part of the shop.
    fs::remove_all(part + "/.cache");
    fs::remove_all(to);
    fs::rename(part, to);
}

namespace {

// The roaming application data folder of the wine prefix's user (the one
// folder under drive_c/users that is not "Public").
std::string wineAppData(const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(prefix + "/drive_c/users", ignored))
        if (entry.is_directory() && entry.path().filename() != "Public")
            return entry.path().string() + "/AppData/Roaming";
    return prefix + "/drive_c/users/" + (std::getenv("USER") ? std::getenv("USER") : "root") + "/AppData/Roaming";
}

} // namespace

std::string Desk::dataDir() const {
    if (underWine()) return wineAppData(winePrefix) + "/Quorvel/Tillora Desktop POS";
    return home + "/.local/share/Quorvel/Tillora Desktop POS";
}
std::string Desk::databasePath() const { return dataDir() + "/tillora_offline.db"; }
std::string Desk::prefsPath() const {
    if (underWine()) return wineAppData(winePrefix) + "/Quorvel/Tillora Desktop POS.prefs.ini";
    return home + "/.local/share/Quorvel/Tillora Desktop POS.prefs.ini";
}

void Desk::useWine(const std::string& prefix, const std::string& windowsExe) {
    winePrefix = prefix;
    wineExe = windowsExe;
}

std::vector<std::string> Desk::wineEnvironment() const {
    std::vector<std::string> env = environment(false);
    env.push_back("WINEPREFIX=" + winePrefix);
    env.push_back("WINEDEBUG=-all");
    env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    // Every process of the prefix sees what the program sees: wine lists
    // the queues of the CUPS named here as the prefix's printers.
    for (const auto& [k, v] : extraEnv) env.push_back(k + "=" + v);
    return env;
}
std::string Desk::programLog() const { return work + "/program.log"; }

void Desk::startProgram() {
    ++programRuns;
    restartExpected = false;
    startedAt = Clock::now();
    firstScreenTimed = false;
    const std::string log = programLog();
    {
        std::ofstream mark(log, std::ios::app);
        mark << "----- start " << programRuns << " -----\n";
    }
    if (underWine()) {
        // Qt's Windows plug-in, not the X11 one the Linux program is told to use.
        ASSERT_TRUE(program.start({"wine", wineExe}, wineEnvironment(), log)) << "wine could not be started";
        return;
    }
    ASSERT_TRUE(program.start({programPath()}, environment(true), log)) << "the program could not be started";
}

void Desk::stopProgram() {
    restartExpected = true;
    program.stop();
    if (underWine()) {
        // The program's process is wine's, inside the prefix's server.
        runCommand({"wineserver", "-k"}, wineEnvironment(), nullptr, 30000);
        runCommand({"wineserver", "-w"}, wineEnvironment(), nullptr, 30000);
        return;
    }
    // A restore starts the program again by itself, outside this harness's
    // children: its windows name its process.
    if (!x) return;
    const std::string ids = runCommand({"xdotool", "search", "--name", "Tillora"}, environment(false));
    std::istringstream lines(ids);
    std::string id;
    while (std::getline(lines, id)) {
        if (id.empty()) continue;
        const std::string pid = runCommand({"xdotool", "getwindowpid", id}, environment(false));
        const int number = std::atoi(pid.c_str());
        if (number > 1 && number != getpid()) {
            kill(number, SIGTERM);
            for (int i = 0; i < 100 && kill(number, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(number, SIGKILL);
        }
    }
}

void Desk::waitMainWindow() {
    const std::string title = "^Tillora Desktop POS · Powered by Quorvel$";
    waitUntil("the main window", [&] { return windowShown(title); });
    const std::string id =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Tillora Desktop POS · Powered by Quorvel$"},
                   environment(false));
    const std::string first = id.substr(0, id.find('\n'));
    if (!first.empty()) runCommand({"xdotool", "windowactivate", "--sync", first}, environment(false), nullptr, 10000);
    waitWindow(title);
}

// ----- keys ------------------------------------------------------------------

void Desk::keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers", "--delay", "90"};
    argv.insert(argv.end(), names.begin(), names.end());
    int code = 0;
    runCommand(argv, environment(false), &code);
    ASSERT_EQ(code, 0) << "xdotool key failed";
}

void Desk::type(const std::string& text) {
    int code = 0;
    runCommand({"xdotool", "type", "--clearmodifiers", "--delay", "45", text}, environment(false), &code);
    ASSERT_EQ(code, 0) << "xdotool type failed";
}

// ----- waits -----------------------------------------------------------------

std::string Desk::tail(const std::string& path, size_t bytes) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

void Desk::failAt(const std::string& what) {
    shot("timeout");
    FAIL() << "Timed out waiting for: " << what << "\nwindow with the keyboard: " << activeTitle()
           << "\nscreens: " << shots << "\nprogram log:\n"
           << tail(programLog());
}

void Desk::waitUntil(const std::string& what, const std::function<bool()>& test, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (test()) return;
        if (Clock::now() >= end) break;
        // A program that ended by itself (a crash, a sanitizer's report)
        // shows nothing more: no use waiting for the deadline.
        if (programRuns > 0 && !restartExpected && !program.running()) {
            failAt(what + " (the program has ended)");
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
    failAt(what);
}

bool Desk::windowShown(const std::string& title) {
    int code = 0;
    const std::string out = runCommand({"xdotool", "search", "--onlyvisible", "--name", title}, environment(false), &code);
    return code == 0 && !out.empty();
}

// Shown is not enough: under load the window manager hands the keyboard to a
// new dialog a moment after it is mapped, and keys sent in between land in the
// window below (a Tab lost, then a space on the dialog's first button, Cancel).
void Desk::waitWindow(const std::string& title, int ms) {
    waitUntil("a window titled /" + title + "/ with the keyboard", [&] { return windowHasKeyboard(title); }, ms);
}

// A managed window has the keyboard once the X server's input focus is in it
// (the window manager's "active window" property can be set a moment before
// it moves the focus, and keys sent in between go to the window below); a
// pop-up (override-redirect, never focused by the window manager) grabs the
// keyboard itself as it shows.
bool Desk::windowHasKeyboard(const std::string& title) {
    int code = 0;
    const std::string ids = runCommand({"xdotool", "search", "--onlyvisible", "--name", title}, environment(false), &code);
    if (code != 0 || ids.empty() || !x) return false;
    ::Display* d = dpy(x);
    std::set<Window> windows;
    std::istringstream lines(ids);
    std::string id;
    while (std::getline(lines, id)) {
        if (id.empty()) continue;
        const Window w = static_cast<Window>(std::stoul(id));
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.override_redirect) return true;
        windows.insert(w);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // The focus may sit on a child of the window: walk up to the root.
    for (Window w = focus; w != 0 && w != PointerRoot;) {
        if (windows.count(w)) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (w == root) break;
        w = parent;
    }
    return false;
}

void Desk::waitWindowGone(const std::string& title, int ms) {
    waitUntil("no window titled /" + title + "/", [&] { return !windowShown(title); }, ms);
}

std::string Desk::activeTitle() {
    std::string out = runCommand({"xdotool", "getactivewindow", "getwindowname"}, environment(false));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// ----- the database ----------------------------------------------------------

Rows Desk::rows(const std::string& sql) {
    Rows out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) row.push_back(sqlText(st, c));
            out.push_back(std::move(row));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::string Desk::value(const std::string& sql) {
    const Rows r = rows(sql);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

double Desk::number(const std::string& sql) { return std::atof(value(sql).c_str()); }

void Desk::waitValue(const std::string& what, const std::string& sql, const std::string& expected, int ms) {
    std::string last;
    waitUntil(what + " (" + sql + " = " + expected + ")", [&] {
        last = value(sql);
        return last == expected;
    }, ms);
    if (last != expected) ADD_FAILURE() << "last value: " << last;
}

// ----- the screen ------------------------------------------------------------

QRect Desk::windowFrame(const std::string& title) {
    if (!x) return {};
    const std::string ids = runCommand({"xdotool", "search", "--onlyvisible", "--name", title}, environment(false));
    const std::string first = ids.substr(0, ids.find('\n'));
    if (first.empty()) return {};
    ::Display* d = dpy(x);
    const Window w = static_cast<Window>(std::stoul(first));
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rootX, &rootY, &child)) return {};
    // The frame's widths as the window manager states them: left, right, top, bottom.
    long extents[4] = {0, 0, 0, 0};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 4)
        for (int i = 0; i < 4; ++i) extents[i] = reinterpret_cast<long*>(data)[i];
    if (data) XFree(data);
    return QRect(rootX - static_cast<int>(extents[0]), rootY - static_cast<int>(extents[2]),
                 a.width + static_cast<int>(extents[0] + extents[1]), a.height + static_cast<int>(extents[2] + extents[3]));
}

QImage Desk::grab() {
    if (!x) return {};
    ::Display* d = dpy(x);
    const int width = DisplayWidth(d, DefaultScreen(d));
    const int height = DisplayHeight(d, DefaultScreen(d));
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    XGrabServer(d);
    QRegion covered;
    drawTree(d, DefaultRootWindow(d), 0, 0, picture, covered, true);
    XUngrabServer(d);
    XSync(d, False);
    return picture;
}

void Desk::shot(const std::string& label) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", ++shotNumber);
    const std::string path = shots + "/" + number + "-" + label + ".png";
    grab().save(QString::fromStdString(path), "PNG");
}

bool Desk::pixelIs(const QImage& image, int px, int py, QRgb colour, int tolerance) const {
    if (!image.valid(px, py)) return false;
    const QRgb p = image.pixel(px, py);
    return std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
}

bool Desk::authScreenShown() {
    const QImage screen = grab();
    if (screen.isNull()) return false;
    // The frame's left pane in the brand blue at a fifth of the width, the
    // right pane in the page colour at nine tenths: the splash before them
    // is one colour over the whole window.
    const int y = screen.height() * 3 / 4;
    const QRgb left = screen.pixel(screen.width() / 5, y);
    const QRgb right = screen.pixel(screen.width() * 9 / 10, y);
    const bool brandLeft = qBlue(left) > 140 && qRed(left) < 60;
    const int diff = std::abs(qRed(left) - qRed(right)) + std::abs(qGreen(left) - qGreen(right)) +
                     std::abs(qBlue(left) - qBlue(right));
    return brandLeft && diff > 90;
}

void Desk::waitAuthScreen() {
    waitUntil("the sign-in or set-up screen", [&] { return authScreenShown(); });
    // The first sign-in or set-up screen after a start: how long the program
    // took to get there (printed for bench/README.md, never a test).
    if (!firstScreenTimed && !::testing::Test::HasFailure()) {
        firstScreenTimed = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startedAt).count();
        std::cout << "[ timing   ] " << name << ": start " << programRuns << (underWine() ? " (wine)" : "")
                  << " to the sign-in or set-up screen: " << ms << " ms" << std::endl;
    }
}

} // namespace accept
