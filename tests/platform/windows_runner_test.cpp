// The Windows runner's own steps, run on Windows (or under wine). The window
// cases need a desktop: without one they are skipped.
#include "platform/native_window.h"
#include "runner/windows_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tillora {
namespace {

TEST(WindowsRunner, com_is_entered_as_a_single_threaded_apartment) {
    // A thread of its own, because the COM mode belongs to the thread and would otherwise affect
    // the tests that follow.
    std::thread([] {
        const ComApartment com;
        EXPECT_TRUE(com.entered());
        // A second entry in another mode is refused: the thread is an STA.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    }).join();
}

// A scratch key under HKEY_CURRENT_USER, removed again afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps this run's values apart from those of another run.
        key = L"Software\\Tillora Tests\\" + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(handle);
        // The parent key goes as well, so nothing stays behind under the user's Software key.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tillora Tests");
    }
    void setDword(const wchar_t* name, DWORD value) {
        RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    std::wstring key;
    HKEY handle = nullptr;
};

TEST_F(RegistryTest, only_a_dword_value_is_read) {
    setDword(L"Zero", 0);
    setDword(L"One", 1);
    const wchar_t text[] = L"0";
    // With its terminating null this text takes 4 bytes, just as a DWORD does, so only the stored
    // type tells them apart.
    RegSetValueExW(handle, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    // A stored 0 is a real value and must not look like a missing one, which gives nullopt.
    EXPECT_EQ(WindowsRunner::readDword(HKEY_CURRENT_USER, key.c_str(), L"Zero"), 0u);
    EXPECT_EQ(WindowsRunner::readDword(HKEY_CURRENT_USER, key.c_str(), L"One"), 1u);
    EXPECT_EQ(WindowsRunner::readDword(HKEY_CURRENT_USER, key.c_str(), L"Text"), std::nullopt);
    EXPECT_EQ(WindowsRunner::readDword(HKEY_CURRENT_USER, key.c_str(), L"Missing"), std::nullopt);
    // Here the key itself is missing, not just a value in it, and the answer is the same.
    EXPECT_EQ(WindowsRunner::readDword(HKEY_CURRENT_USER, L"Software\\Tillora Tests\\None", L"Zero"), std::nullopt);
}

TEST(WindowsRunner, the_program_carries_its_icon_manifest_and_version) {
    // A null module means the running program, so these are the resources linked into this
    // executable.
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)), nullptr); // RT_GROUP_ICON
    for (const int size : {16, 32, 48, 256}) {
        const HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }

    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // The resource is not null-terminated, so its length must come from SizeofResource.
    const std::string manifest(data, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(self, nullptr);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
    // VerQueryValueW returns pointers into block and copies nothing, so block has to outlive both
    // fixed and text.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed->dwFileVersionLS, (1u << 16) | 4u);
    wchar_t* text = nullptr;
    // The block's name is the language 0409, US English, followed by the code page 04b0, Unicode.
    // It must match the resource exactly or nothing is found.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"1.2.1+4");
}

// A plain top-level window like the app's main window, hidden.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW type{};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"TilloraTestWindow";
        // The class stays registered for the life of the process. In the second window test this
        // call therefore fails, and the window is made from the first registration.
        RegisterClassW(&type);
        window = CreateWindowExW(0, L"TilloraTestWindow", L"Tillora Desktop POS", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The skip leaves out the test's body, but TearDown still runs, so it has to check for a
        // null window.
        if (!window) GTEST_SKIP() << "no desktop to make a window on";
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        // Hooks are shared by the whole process, so those a test registered are cleared for the
        // next one.
        NativeWindow::setHooks({});
    }
    HWND window = nullptr;
};

TEST_F(WindowTest, the_main_window_is_placed_at_the_monitors_scale) {
    // The manifest makes the program aware of each monitor's DPI.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
    // Scale and free area are both read at the app's own starting point, so with several monitors
    // they describe the one the window is placed on.
    const unsigned dpi = WindowsRunner::monitorDpiAt(NativeWindow::kOriginX, NativeWindow::kOriginY);
    const WindowRect area = WindowsRunner::monitorWorkAreaAt(NativeWindow::kOriginX, NativeWindow::kOriginY);
    ASSERT_GT(area.width, 0);
    // Scaling comes before fitting: the free area is in real pixels, so the rectangle must be too
    // before it is compared.
    const WindowRect expected = NativeWindow::fittedRect(NativeWindow::scaledRect({10, 10, 1280, 720}, dpi), area);

    EXPECT_FALSE(WindowsRunner::mainWindowOpened(0));
    ASSERT_TRUE(WindowsRunner::mainWindowOpened(reinterpret_cast<std::uintptr_t>(window)));
    RECT placed{};
    GetWindowRect(window, &placed);
    // GetWindowRect gives edges, so width and height are differences of them.
    EXPECT_EQ((WindowRect{placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}), expected)
        << dpi << " dpi";
    // scripts/windows_check.sh runs these tests on a 144 DPI desktop.
    // (On a desktop of 1180 by 720, the whole free area.)
    if (dpi == 144 && area.width >= 1935 && area.height >= 1095) {
        // 144 DPI is 1.5 times the standard 96, so 10, 1280 and 720 become 15, 1920 and 1080. The
        // right edge is then at 1935 and the bottom at 1095, the least room in which fitting
        // changes nothing.
        EXPECT_EQ(expected, (WindowRect{15, 15, 1920, 1080}));
    }
}

TEST_F(WindowTest, the_title_bar_follows_the_apps_theme_setting) {
    const auto setting = WindowsRunner::appsUseLightTheme();
    // The expected value is derived from the setting just read, so the test holds on a light or a
    // dark desktop and where the setting is absent.
    EXPECT_EQ(WindowsRunner::applyTitleBarTheme(window), NativeWindow::darkTitleBar(setting));
    // Through the hooks the runner registers, as the app's window reports itself.
    NativeWindow::setHooks({&WindowsRunner::mainWindowOpened, &WindowsRunner::nativeMessage});
    EXPECT_TRUE(NativeWindow::opened(reinterpret_cast<std::uintptr_t>(window)));
    // Built by hand and passed straight to the hook, so no message loop is needed.
    MSG changed{window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, 0, {0, 0}};
    NativeWindow::message(&changed); // the title bar is set again, without a restart
    // A null window must be refused through the hook too, not only when the runner is called
    // directly.
    EXPECT_FALSE(NativeWindow::opened(reinterpret_cast<std::uintptr_t>(HWND(nullptr))));
}

} // namespace
} // namespace tillora
