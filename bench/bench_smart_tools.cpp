// Stock Runway and Margin Check on the benchmark pharmacy, as their screens
// read on the UI thread: the runway over 90 days (goal under 300 ms) and the
// margin check over every batch in stock (goal under 100 ms for 40,000).
#include "bench_pharmacy.h"
#include "bench_show_page.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/session/session.h"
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

// Stock Runway over 30 days, the read on a worker: its list of the first 300
// medicines.
void BM_StockRunwayShowing(benchmark::State& state) {
    bench::showPage<StockRunwayScreen>(state, [](StockRunwayScreen* s) {
        return s->reading() || s->status() != DeskScreen::Status::shown;
    },
                                 [](StockRunwayScreen* s) { return s->rows().size(); });
}
BENCHMARK(BM_StockRunwayShowing)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Margin Check: the read on a worker, then the threshold of 35 % chosen (the
// large pharmacy has no batch under the first, 15 %), which lists 300.
void BM_MarginCheckShowing(benchmark::State& state) {
    bench::showPage<MarginCheckScreen>(state, [](MarginCheckScreen* s) {
        return s->reading() || s->status() != DeskScreen::Status::shown;
    }, [](MarginCheckScreen* s) { return s->listed().size(); }, [](MarginCheckScreen* s) { s->setThreshold(35); });
}
BENCHMARK(BM_MarginCheckShowing)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
} // namespace tillora
