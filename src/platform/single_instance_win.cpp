// Windows' part of coming to the front: a program in the background may not
// take the foreground on its own; the program the user just started may
// give that right to another process.
#include "platform/single_instance.h"

#include <windows.h>

namespace tillora {

void SingleInstance::allowForeground(qint64 pid) {
    if (pid > 0) AllowSetForegroundWindow(static_cast<DWORD>(pid));
}

void SingleInstance::bringToFront(quintptr nativeWindow) {
    const HWND window = reinterpret_cast<HWND>(nativeWindow);
    if (!window || !IsWindow(window)) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

} // namespace tillora
