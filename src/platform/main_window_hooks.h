#pragma once

#include <QtGlobal>

namespace tillora {

// The app's side of the runner's window hooks (see native_window.h).
class MainWindowHooks {
public:
    // Called once the main window's native window exists (its winId()),
    // before the app sizes, centres and shows it. Lets the runner place and
    // theme the window and follow its native messages. False when the window
    // has no native handle or the runner cannot use it: the program then ends
    // with exit code 1 without showing it.
    static bool opened(quintptr nativeHandle);
};

} // namespace tillora
