#include "platform/main_window_hooks.h"

#include "platform/native_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

namespace tillora {

namespace {

// Hands the Windows messages of the program's windows to the runner.
class MessageFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType == "windows_generic_MSG") NativeWindow::message(message);
        return false;
    }
};

} // namespace

bool MainWindowHooks::opened(quintptr nativeHandle) {
    if (!NativeWindow::opened(static_cast<std::uintptr_t>(nativeHandle))) return false;
    if (NativeWindow::wantsMessages() && QCoreApplication::instance()) {
        // Installing it again only moves it to the front of the filters.
        static MessageFilter filter;
        QCoreApplication::instance()->installNativeEventFilter(&filter);
    }
    return true;
}

} // namespace tillora
