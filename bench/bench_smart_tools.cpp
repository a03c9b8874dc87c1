// Stock Runway and Margin Check on the benchmark pharmacy, as their screens
// read on the UI thread: the runway over 90 days (goal under 300 ms) and the
// margin check over every batch in stock (goal under 100 ms for 40,000).
#include "bench_pharmacy.h"
#include "ui_heartbeat.h"

#include "desk/desk_perms.h"
#include "desk/desk_state.h"
#include "desk/tl_session.h"
#include "pharmacy/runway_data.h"
#include "pharmacy/runway_screens.h"
#include "store/clock.h"
#include "store/db.h"

#include <QApplication>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

void BM_StockRunway(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t rows = 0;
    for (auto _ : state) rows = loadRunway(*session.db, session.businessId, Clock::now().date(), static_cast<int>(state.range(0))).size();
    state.counters["days"] = static_cast<double>(state.range(0));
    state.counters["medicines"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_StockRunway)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);

void BM_MarginCheck(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    MarginData data;
    for (auto _ : state) data = loadMargins(*session.db, session.businessId);
    state.counters["batches"] = static_cast<double>(
        session.db->count("SELECT COUNT(*) FROM stocks WHERE business_id = ? AND productStock > 0", {session.businessId}));
    state.counters["candidates"] = static_cast<double>(data.candidates.size());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_MarginCheck)->Unit(benchmark::kMillisecond);

// Choosing another threshold: the filter over what was read, no new read.
void BM_MarginThreshold(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const MarginData data = loadMargins(*session.db, session.businessId);
    for (auto _ : state) benchmark::DoNotOptimize(marginsBelow(data, 35));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_MarginThreshold)->Unit(benchmark::kMillisecond);

// The page's showing as a tab shows it, in a 1440 x 900 window: from the
// show until its list is painted. A heartbeat on the UI thread sees every
// stall (the read where it runs on the UI thread, the page's build, the
// list's layout and first paint): `ui_stall_ms` the longest in wall time,
// `ui_stall_cpu_ms` the UI thread's own CPU time in its longest busy stretch.
// One showing first, untimed, so the window and style are up.
template <typename Screen>
void showPage(benchmark::State& state, const std::function<bool(Screen*)>& busy,
              const std::function<size_t(Screen*)>& listed, const std::function<void(Screen*)>& then = {}) {
    bench::BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    double worstStall = 0, worstCpu = 0;
    size_t rows = 0;
    for (bool warm = true; auto _ : state) {
        bench::UiHeartbeat heart;
        QWidget window;
        window.resize(1440, 900);
        auto* screen = new Screen(&window);
        screen->resize(1440 - 256, 900 - 122);
        QApplication::processEvents();
        heart.start();
        window.show();
        screen->show();
        QApplication::processEvents();
        while (busy(screen)) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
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
    bench::BenchPharmacy::label(state);
}

// Stock Runway over 30 days, the read on a worker: its list of the first 300
// medicines.
void BM_StockRunwayShowing(benchmark::State& state) {
    showPage<StockRunwayScreen>(state, [](StockRunwayScreen* s) {
        return s->reading() || s->status() != DeskScreen::Status::shown;
    },
                                 [](StockRunwayScreen* s) { return s->rows().size(); });
}
BENCHMARK(BM_StockRunwayShowing)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Margin Check: the read on a worker, then the threshold of 35 % chosen (the
// large pharmacy has no batch under the first, 15 %), which lists 300.
void BM_MarginCheckShowing(benchmark::State& state) {
    showPage<MarginCheckScreen>(state, [](MarginCheckScreen* s) {
        return s->reading() || s->status() != DeskScreen::Status::shown;
    }, [](MarginCheckScreen* s) { return s->listed().size(); }, [](MarginCheckScreen* s) { s->setThreshold(35); });
}
BENCHMARK(BM_MarginCheckShowing)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
} // namespace tillora
