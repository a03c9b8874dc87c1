/*
 * Wraps the app's run in what Windows needs around it: the console comes first, then COM, the
 * command line and two hooks, and only then the app. The first hook stores the reported window in
 * a static handle, then places and themes it; the second compares each message with that handle
 * and themes the title bar again when the colour setting changes. Both hooks and the handle are
 * cleared once the app returns. Calls that fail mostly fall back to a plain answer, such as the
 * base DPI or an empty rectangle.
 */
#include "runner/windows_runner.h"

#include "platform/command_line.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace tillora {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE: older SDK headers do not name it.
constexpr DWORD kDarkModeAttribute = 20;

// Null until the app reports a window and again after run; returned by reference so that callers
// can assign it.
HWND& mainWindow() {
    static HWND window = nullptr;
    return window;
}

// Points a standard stream at the console; when that fails, at standard
// output's descriptor instead.
void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) _dup2(_fileno(stdout), descriptor);
}

void openDebugConsole() {
    if (!AllocConsole()) return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

} // namespace

void WindowsRunner::attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // A windowed program starts with no standard streams; started from a
        // console, its output goes there. Streams the caller redirected (to a
        // file or a pipe) stay where they were sent.
        const bool outMissing = _fileno(stdout) < 0;
        const bool errMissing = _fileno(stderr) < 0;
        // Standard output goes first, because reopening standard error falls back on its
        // descriptor.
        if (outMissing) reopenOnConsole(stdout, 1);
        if (errMissing) reopenOnConsole(stderr, 2);
        if (outMissing || errMissing) std::ios::sync_with_stdio();
        return;
    }
    if (IsDebuggerPresent()) openDebugConsole();
}

std::vector<std::string> WindowsRunner::commandLineArguments() {
    int count = 0;
    // The wide command line is split here because the narrow argv is in the system's code page and
    // can lose characters.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return {};
    std::vector<std::u16string> all;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view arg(argv[i]);
        // wchar_t is 16 bits on Windows, so copying unit by unit keeps the UTF-16 text whole,
        // surrogate pairs included.
        all.emplace_back(arg.begin(), arg.end());
    }
    // One block holds the pointers and their strings, so it is freed after the last copy.
    LocalFree(argv);
    return CommandLine::appArgumentsFrom(all);
}

std::optional<std::uint32_t> WindowsRunner::readDword(HKEY root, const wchar_t* key, const wchar_t* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(root, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS) return std::nullopt;
    return static_cast<std::uint32_t>(data);
}

std::optional<std::uint32_t> WindowsRunner::appsUseLightTheme() {
    return readDword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme");
}

std::optional<bool> WindowsRunner::applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = NativeWindow::darkTitleBar(appsUseLightTheme());
    if (!dark) return std::nullopt;
    // The attribute is read as a four-byte BOOL; a one-byte bool would have the wrong size.
    const BOOL flag = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &flag, sizeof flag);
    return dark;
}

unsigned WindowsRunner::monitorDpiAt(int x, int y) {
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return NativeWindow::kBaseDpi;
    return dpiX;
}

WindowRect WindowsRunner::monitorWorkAreaAt(int x, int y) {
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return {};
    const RECT& work = info.rcWork;
    // The right and bottom edges lie just outside the area, so the differences are its size: top 0
    // and bottom 1040 give a height of 1040. Left and top can be negative on a second monitor.
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

WindowRect WindowsRunner::placeMainWindow(HWND window) {
    // The DPI and the free area are both asked at this unscaled origin, so they describe the same
    // monitor.
    const WindowRect logical{NativeWindow::kOriginX, NativeWindow::kOriginY, NativeWindow::kWidth, NativeWindow::kHeight};
    // On a monitor smaller than the scaled window (1180 by 720 at 144 DPI)
    // the system would cut the window down itself, frame and all, past the
    // screen's edge: it is given the free area instead.
    const WindowRect rect = NativeWindow::fittedRect(NativeWindow::scaledRect(logical, monitorDpiAt(logical.x, logical.y)),
                                                     monitorWorkAreaAt(logical.x, logical.y));
    // SWP_NOZORDER makes the null second argument ignored; SWP_NOACTIVATE keeps the move from
    // taking the focus.
    SetWindowPos(window, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return rect;
}

bool WindowsRunner::mainWindowOpened(std::uintptr_t handle) {
    const HWND window = reinterpret_cast<HWND>(handle);
    if (!IsWindow(window)) return false;
    mainWindow() = window;
    placeMainWindow(window);
    applyTitleBarTheme(window);
    return true;
}

void WindowsRunner::nativeMessage(void* message) {
    const MSG* msg = static_cast<const MSG*>(message);
    // Other windows of the app can get this message too, so the handle must match; the null test
    // keeps a message without a window from matching an unset handle.
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED && mainWindow() && msg->hwnd == mainWindow())
        applyTitleBarTheme(mainWindow());
}

int WindowsRunner::run(int argc, char** argv, const App& app) {
    attachConsole();
    // Declared before the app runs and destroyed on return, so the apartment outlasts the app and
    // the hooks.
    const ComApartment com;
    CommandLine::setAppArguments(commandLineArguments());
    NativeWindow::setHooks({&WindowsRunner::mainWindowOpened, &WindowsRunner::nativeMessage});
    const int code = app(argc, argv);
    NativeWindow::setHooks({});
    mainWindow() = nullptr;
    return code;
}

ComApartment::ComApartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

ComApartment::~ComApartment() {
    // S_FALSE, for a thread already in the apartment, counts as success and also needs its
    // CoUninitialize; a failed entry must not have one.
    if (SUCCEEDED(result)) CoUninitialize();
}

} // namespace tillora
