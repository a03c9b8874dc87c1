#pragma once

// A 5 ms timer on the UI thread that sees how long the thread stood still:
// the longest gap between two of its ticks beyond the 5 ms, as wall time
// (what a person waits, which on a loaded machine includes waiting for a
// core) and as the UI thread's own CPU time over the same gap (the work the
// thread did in it, whatever the load).
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace tillora::bench {

// The machine's load average over the last minute (-1 when unknown), printed
// beside wall times: on a shared machine they include waiting for a core.
inline double loadAverage() {
    double one[1] = {0};
    return getloadavg(one, 1) == 1 ? one[0] : -1;
}

class UiHeartbeat {
public:
    UiHeartbeat() {
        heart.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heart, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        wallMs = cpuMs = 0;
        beat.start();
        lastCpu = threadCpuMs();
        heart.start(5);
    }
    // Counts the gap since the last tick too.
    void stop() {
        tick();
        heart.stop();
    }
    double wallStallMs() const { return wallMs; }
    double cpuStallMs() const { return cpuMs; }

    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    }

private:
    void tick() {
        const double cpu = threadCpuMs();
        wallMs = std::max(wallMs, static_cast<double>(beat.nsecsElapsed()) / 1e6 - 5.0);
        cpuMs = std::max(cpuMs, cpu - lastCpu);
        beat.restart();
        lastCpu = cpu;
    }

    QTimer heart;
    QElapsedTimer beat;
    double lastCpu = 0, wallMs = 0, cpuMs = 0;
};

} // namespace tillora::bench
