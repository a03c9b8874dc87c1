/*
 * Shares one process-wide progress record between threads; every read and write of it takes the
 * same mutex.
 */
#include "store/start_steps.h"

#include <algorithm>
#include <mutex>

namespace tillora {

namespace {

std::mutex& guard() {
    static std::mutex m;
    return m;
}

StartProgress& current() {
    static StartProgress p;
    return p;
}

} // namespace

void StartSteps::set(StartStep step, double done) {
    const std::lock_guard lock(guard());
    current() = {step, std::clamp(done, 0.0, 1.0)};
}

void StartSteps::clear() { set(StartStep::none); }

StartProgress StartSteps::now() {
    const std::lock_guard lock(guard());
    // The copy is made before the lock is released, so step and fraction come from the same set().
    return current();
}

} // namespace tillora
