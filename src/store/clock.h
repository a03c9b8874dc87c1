#pragma once

#include <QDateTime>

namespace tillora {

// The one clock of the program: every "now" and "today" asks it, so tests can
// fix the time.
class Clock {
public:
    // Local date and time now (or the fixed time while one is set).
    static QDateTime now();
    // Fixes the time; an invalid value lets the clock run again.
    static void set(const QDateTime& fixed);
    static void reset() { set(QDateTime()); }
    // Whether the clock runs (no fixed time).
    static bool production();
};

} // namespace tillora
