/*
 * Holds one set of hooks for the whole program and passes the main window's handle and messages to
 * them; the rest is plain arithmetic on rectangles and one theme rule. The hooks have to be set
 * before the window is reported: without them opened() accepts any handle but 0, and messages are
 * dropped.
 */
#include "platform/native_window.h"

#include <algorithm>

namespace tillora {

namespace {

NativeWindow::Hooks& hooks() {
    static NativeWindow::Hooks h;
    return h;
}

// The product is taken in double, so a negative coordinate is not turned into a large unsigned
// number. At 120 DPI, 10 becomes 12.5 and is cut to 12.
int scaled(int logical, unsigned dpi) {
    return static_cast<int>(static_cast<double>(logical) * dpi / NativeWindow::kBaseDpi);
}

} // namespace

WindowRect NativeWindow::scaledRect(const WindowRect& logical, unsigned dpi) {
    return {scaled(logical.x, dpi), scaled(logical.y, dpi), scaled(logical.width, dpi), scaled(logical.height, dpi)};
}

WindowRect NativeWindow::fittedRect(const WindowRect& rect, const WindowRect& area) {
    if (area.width <= 0 || area.height <= 0) return rect;
    WindowRect fitted = rect;
    fitted.width = std::min(rect.width, area.width);
    fitted.height = std::min(rect.height, area.height);
    // The size is cut first, so the upper bound never falls below the lower one, as std::clamp
    // requires. With x 1000 and width 1280 in an area from 0 to 1920, x becomes 640.
    fitted.x = std::clamp(rect.x, area.x, area.x + area.width - fitted.width);
    fitted.y = std::clamp(rect.y, area.y, area.y + area.height - fitted.height);
    return fitted;
}

std::optional<bool> NativeWindow::darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) return std::nullopt;
    return *appsUseLightTheme == 0;
}

void NativeWindow::setHooks(Hooks h) { hooks() = std::move(h); }

bool NativeWindow::opened(std::uintptr_t handle) {
    if (handle == 0) return false;
    const Hooks& h = hooks();
    return !h.opened || h.opened(handle);
}

bool NativeWindow::wantsMessages() { return static_cast<bool>(hooks().message); }

void NativeWindow::message(void* nativeMessage) {
    const Hooks& h = hooks();
    if (h.message && nativeMessage) h.message(nativeMessage);
}

} // namespace tillora
