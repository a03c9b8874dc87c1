/*
 * Serves the time from one process-wide override, which set() fills; while it is invalid, as at
 * the start, the system clock answers.
 */
#include "store/clock.h"

namespace tillora {

namespace {
QDateTime& fixedTime() {
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& fixed = fixedTime();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime& fixed) { fixedTime() = fixed; }

bool Clock::production() { return !fixedTime().isValid(); }

} // namespace tillora
