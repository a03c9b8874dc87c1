#pragma once

#include "desk/screen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tillora::test {

// Waits (up to 30 s) until a screen's read on a worker has landed and been shown.
inline void settleScreen(DeskScreen* screen) {
    QElapsedTimer waited;
    waited.start();
    while (screen->reading() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(screen->reading()) << "the screen's read did not land";
    QApplication::processEvents();
}

} // namespace tillora::test
