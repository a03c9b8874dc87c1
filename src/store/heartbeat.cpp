/*
 * Runs the work on a second thread while the caller waits on a condition variable, beating at each
 * timeout until `over` is set.
 */
#include "store/heartbeat.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tillora {

void withHeartbeat(const std::function<void()>& work, const std::function<void()>& beat, int everyMs) {
    if (!beat) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is carried
            // over to the caller.
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            over = true;
        }
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(everyMs), [&] { return over; })) {
            // Unlocked during the beat, so a slow beat does not hold up the worker's finish.
            lock.unlock();
            beat();
            lock.lock();
        }
    }
    // `error` is read only after the join, when the worker can no longer write it.
    worker.join();
    if (error) std::rethrow_exception(error);
}

} // namespace tillora
