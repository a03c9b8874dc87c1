#pragma once

// The native side of the main window: what the Windows runner does to the
// window once it exists (its first place on the screen, the title bar's
// colours) and the rules it does that by. Plain C++ (no Qt, no Windows
// header): the app reports the window's native handle and hands on native
// messages; the runner registers what to do with them.

#include <cstdint>
#include <functional>
#include <optional>

namespace tillora {

// A rectangle in physical pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

class NativeWindow {
public:
    // Where the runner first puts the main window, in logical pixels (the app
    // then sizes and centres it itself).
    static constexpr int kOriginX = 10;
    static constexpr int kOriginY = 10;
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    // The DPI at which a logical pixel is a physical one.
    static constexpr unsigned kBaseDpi = 96;

    // A logical rectangle on a monitor of the given DPI: each value times
    // DPI / 96, truncated to a whole pixel.
    static WindowRect scaledRect(const WindowRect& logical, unsigned dpi);
    // A rectangle made to fit a monitor's free area (its work area): no
    // larger than the area, and moved inside it (its top left corner kept
    // where it already fits). An empty area changes nothing.
    static WindowRect fittedRect(const WindowRect& rect, const WindowRect& area);

    // Whether the title bar is drawn dark, from the user's "AppsUseLightTheme"
    // setting: dark when it is 0, light otherwise; none (leave the title bar
    // as the system draws it) when the value could not be read.
    static std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);

    // What the runner does with the main window.
    struct Hooks {
        // Given the native handle once the window exists; false when the
        // window cannot be used (the program then ends with exit code 1).
        std::function<bool(std::uintptr_t handle)> opened;
        // Given every native message the window's toolkit hands on.
        std::function<void(void* message)> message;
    };
    static void setHooks(Hooks hooks);

    // The app reports its main window: false when there is no native window
    // (handle 0) or the runner's hook refuses it.
    static bool opened(std::uintptr_t handle);
    // Whether the runner wants the native messages.
    static bool wantsMessages();
    static void message(void* nativeMessage);
};

} // namespace tillora
