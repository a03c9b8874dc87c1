#pragma once

// The Windows side of the program's start: the console, COM, the command line
// handed to the app, and the main window's place and title bar. Plain Win32
// C++; built on Windows only.

#include "platform/native_window.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class WindowsRunner {
public:
    using App = std::function<int(int argc, char** argv)>;

    // Attaches the console, enters a single-threaded COM apartment, hands the
    // command line over, lets the main window be placed and themed, runs the
    // app and answers its exit code.
    static int run(int argc, char** argv, const App& app);

    // Output goes to the console of the parent process when there is one;
    // else, under a debugger, to a new console; else nowhere.
    static void attachConsole();

    // The arguments of this process's command line after the program name, in
    // UTF-8 (none when the command line cannot be split).
    static std::vector<std::string> commandLineArguments();

    // A REG_DWORD value; none when it is missing or of another type.
    static std::optional<std::uint32_t> readDword(HKEY root, const wchar_t* key, const wchar_t* value);
    // The user's "AppsUseLightTheme" setting.
    static std::optional<std::uint32_t> appsUseLightTheme();

    // Sets the window's title bar dark or light from the user's setting
    // through the Desktop Window Manager; leaves it alone when the setting
    // cannot be read. Answers whether it was set dark, none when left alone.
    static std::optional<bool> applyTitleBarTheme(HWND window);

    // The DPI of the monitor nearest to a point (96 when it cannot be asked).
    static unsigned monitorDpiAt(int x, int y);
    // The free area (work area: less the task bar) of the monitor nearest to
    // a point; empty when it cannot be asked.
    static WindowRect monitorWorkAreaAt(int x, int y);
    // Puts the window at the runner's first place and size, scaled to the
    // DPI of the monitor nearest to its origin and fitted to that monitor's
    // free area; answers the physical rectangle.
    static WindowRect placeMainWindow(HWND window);

    // What the runner does when the app reports its main window, and with the
    // window's messages (the title bar follows a change of the colour setting).
    static bool mainWindowOpened(std::uintptr_t handle);
    static void nativeMessage(void* message);
};

// Holds a single-threaded COM apartment for its lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool entered() const { return SUCCEEDED(result); }

private:
    HRESULT result;
};

} // namespace tillora
