#pragma once

// Waiting on the UI thread without spinning. `processEvents` given a time
// limit drops WaitForMoreEvents: it returns at once when nothing is pending,
// so a loop around it spins, and the spinning is counted as the UI thread's
// own CPU time (and steals a core from the worker being waited for). Here the
// loop blocks until an event comes: the awaited signal, a heartbeat's tick,
// or the poll below.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tillora::bench {

// Runs the event loop, asleep between events, until `done()` holds or
// `boundMs` has passed, so that a hang ends the wait instead of the run. A
// timer every `pollMs` wakes the loop for what no event announces (a worker
// thread that ends) and for the bound. Returns whether `done()` held.
template <typename Done>
bool waitUntil(Done&& done, int boundMs, int pollMs = 5) {
    if (done()) return true;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [] {});
    poll.start(pollMs);
    bool held = false;
    while (!(held = done()) && waited.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return held;
}

} // namespace tillora::bench
