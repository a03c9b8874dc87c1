#include "platform/native_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tillora {
namespace {

const WindowRect kRunnerWindow{NativeWindow::kOriginX, NativeWindow::kOriginY, NativeWindow::kWidth,
                               NativeWindow::kHeight};

TEST(NativeWindow, the_first_place_scales_with_the_monitor_dpi) {
    struct Case {
        unsigned dpi;
        WindowRect physical;
    };
    const std::vector<Case> cases = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, // 17.5 is cut to 17
        {192, {20, 20, 2560, 1440}},
    };
    for (const Case& c : cases) EXPECT_EQ(NativeWindow::scaledRect(kRunnerWindow, c.dpi), c.physical) << c.dpi;
}

// On a monitor smaller than the scaled window (1180 by 720 at 144 DPI) the
// first place is the monitor's free area; on a larger one it is unchanged.
TEST(NativeWindow, the_first_place_fits_the_monitors_free_area) {
    struct Case {
        WindowRect rect;
        WindowRect area;
        WindowRect fitted;
    };
    const std::vector<Case> cases = {
        {{15, 15, 1920, 1080}, {0, 0, 2560, 1600}, {15, 15, 1920, 1080}}, // fits: unchanged
        {{15, 15, 1920, 1080}, {0, 0, 1180, 720}, {0, 0, 1180, 720}},     // larger: the whole area
        {{15, 15, 1920, 1080}, {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},   // a task bar below
        {{15, 15, 1000, 600}, {0, 0, 1010, 900}, {10, 15, 1000, 600}},    // moved left, not shrunk
        {{10, 10, 1280, 720}, {-1920, 0, 1920, 1080}, {-1280, 10, 1280, 720}}, // a monitor to the left
        {{15, 15, 1920, 1080}, {0, 0, 0, 0}, {15, 15, 1920, 1080}},       // no area known
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeWindow::fittedRect(c.rect, c.area), c.fitted)
            << c.area.width << "x" << c.area.height << " at " << c.area.x;
}

TEST(NativeWindow, title_bar_is_dark_only_when_apps_use_the_dark_theme) {
    EXPECT_EQ(NativeWindow::darkTitleBar(std::nullopt), std::nullopt); // missing: left as the system draws it
    EXPECT_EQ(NativeWindow::darkTitleBar(0u), true);
    EXPECT_EQ(NativeWindow::darkTitleBar(1u), false);
    EXPECT_EQ(NativeWindow::darkTitleBar(2u), false);
}

TEST(NativeWindow, the_runner_hooks_see_the_window_and_its_messages) {
    std::vector<std::uintptr_t> opened;
    std::vector<void*> messages;
    bool accept = true;

    NativeWindow::setHooks({});
    EXPECT_FALSE(NativeWindow::opened(0)); // no native window: the program ends with 1
    EXPECT_TRUE(NativeWindow::opened(42)); // no runner hooks (tests, other systems)
    EXPECT_FALSE(NativeWindow::wantsMessages());

    NativeWindow::setHooks({[&](std::uintptr_t handle) {
                                opened.push_back(handle);
                                return accept;
                            },
                            [&](void* message) { messages.push_back(message); }});
    EXPECT_FALSE(NativeWindow::opened(0));
    EXPECT_TRUE(NativeWindow::opened(7));
    accept = false;
    EXPECT_FALSE(NativeWindow::opened(8));
    EXPECT_EQ(opened, (std::vector<std::uintptr_t>{7, 8}));

    int message = 0;
    EXPECT_TRUE(NativeWindow::wantsMessages());
    NativeWindow::message(&message);
    NativeWindow::message(nullptr);
    EXPECT_EQ(messages, (std::vector<void*>{&message}));
    NativeWindow::setHooks({});
}

} // namespace
} // namespace tillora
