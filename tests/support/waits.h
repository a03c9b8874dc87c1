#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// How long a test waits for something it knows will come (a worker's
// answer, a server's reply, a file, a line from a process, a process's end)
// before it calls the wait hung and fails. Every such wait ends as soon as
// what it waits for is there, so this only ever costs time when something
// hangs. A machine short of memory stalls every process on it for minutes
// at a time (seen: one step of the crash test's driver silent for over five
// minutes while the whole run took ten times its usual length), so the limit
// is far beyond that, below ctest's own limit of a test.
namespace tillora::test {

constexpr int kHungMs = 10 * 60 * 1000;

// Turns the event loop until `done` holds or `ms` have passed; whether it holds.
template <typename F>
bool waitFor(F done, int ms = kHungMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace tillora::test
