#pragma once

// A page's showing as a tab shows it, measured by a heartbeat on the UI
// thread: shared by the benchmarks of the pages that show a long list.

#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "desk/session/perms.h"
#include "desk/state.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <benchmark/benchmark.h>

namespace tillora::bench {

// The page's showing as a tab shows it, in a 1440 x 900 window: from the
// show until its list is painted. A heartbeat on the UI thread sees every
// stall (the read where it runs on the UI thread, the page's build, the
// list's layout and first paint): `ui_stall_ms` the longest in wall time,
// `ui_stall_cpu_ms` the UI thread's own CPU time in its longest busy stretch.
// One showing first, untimed, so the window and style are up.
template <typename Screen>
inline void showPage(benchmark::State& state, const std::function<bool(Screen*)>& busy,
              const std::function<size_t(Screen*)>& listed, const std::function<void(Screen*)>& then = {}) {
    BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    double worstStall = 0, worstCpu = 0;
    size_t rows = 0;
    for (bool warm = true; auto _ : state) {
        UiHeartbeat heart;
        QWidget window;
        window.resize(1440, 900);
        auto* screen = new Screen(&window);
        screen->resize(1440 - 256, 900 - 122);
        QApplication::processEvents();
        heart.start();
        window.show();
        screen->show();
        QApplication::processEvents();
        waitUntil([&] { return !busy(screen); }, 120000);
        if (then) {
            QApplication::processEvents();
            then(screen);
        }
        // The list painted: one more pass of the loop after it came.
        QApplication::processEvents();
        heart.stop();
        rows = listed(screen);
        if (warm) {
            warm = false;
            continue;
        }
        std::fprintf(stderr, "showing: stall %.1f ms wall, %.1f ms CPU\n", heart.wallStallMs(), heart.cpuStallMs());
        worstStall = std::max(worstStall, heart.wallStallMs());
        worstCpu = std::max(worstCpu, heart.cpuStallMs());
    }
    state.counters["ui_stall_ms"] = worstStall;
    state.counters["ui_stall_cpu_ms"] = worstCpu;
    state.counters["rows"] = static_cast<double>(rows);
    BenchPharmacy::label(state);
}

} // namespace tillora::bench
