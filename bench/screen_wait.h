#pragma once

#include "desk/desk_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

namespace tillora::bench {

// Waits until the screen shows what it read (its worker's read landed),
// bounded by `boundMs` so that a screen that never answers ends the wait
// rather than hanging it; `stepMs` is how long each turn of the event loop
// may wait. A screen that reads its list on its own worker after the page
// shows says so once that read has landed.
inline void waitUntilRead(DeskScreen* screen, int boundMs, int stepMs) {
    QElapsedTimer waited;
    waited.start();
    auto busy = [screen] {
        return screen->reading() || screen->status() == DeskScreen::Status::unread ||
               screen->status() == DeskScreen::Status::loading;
    };
    while (busy() && waited.elapsed() < boundMs) QApplication::processEvents(QEventLoop::AllEvents, stepMs);
    while (!screen->readOffUiThread() && QThreadPool::globalInstance()->activeThreadCount() > 0 &&
           waited.elapsed() < boundMs)
        QApplication::processEvents(QEventLoop::AllEvents, stepMs);
    QApplication::processEvents();
}

} // namespace tillora::bench
