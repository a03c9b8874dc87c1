#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "event_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>

namespace tillora::bench {

// Waits until the screen shows what it read (its worker's read landed),
// bounded by `boundMs` so that a screen that never answers ends the wait
// rather than hanging it. The loop sleeps between events; `stepMs` is how
// often it wakes to look at what no event announces (the pool's threads).
// A screen that reads its list on its own worker after the page shows says
// so once that read has landed.
inline void waitUntilRead(DeskScreen* screen, int boundMs, int stepMs) {
    QElapsedTimer waited;
    waited.start();
    auto busy = [screen] {
        return screen->reading() || screen->status() == DeskScreen::Status::unread ||
               screen->status() == DeskScreen::Status::loading;
    };
    waitUntil([&] { return !busy(); }, boundMs, stepMs);
    const int left = std::max<int>(0, boundMs - static_cast<int>(waited.elapsed()));
    waitUntil(
        [screen] {
            return screen->readOffUiThread() || deskWorkerPool()->activeThreadCount() == 0;
        },
        left, stepMs);
    QApplication::processEvents();
}

// Waits until no worker of the pool runs (a late list changes the page),
// bounded by `boundMs`.
inline void waitUntilPoolIdle(int boundMs, int stepMs) {
    waitUntil([] { return deskWorkerPool()->activeThreadCount() == 0; }, boundMs, stepMs);
}

} // namespace tillora::bench
