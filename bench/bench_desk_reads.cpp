// The reads that run on the UI thread after every committed write while
// their screen is shown: the dashboard's figures (goal: under 50 ms) and the
// alert list (goal: under 20 ms), on the benchmark pharmacy. A till sale
// raises the data tick, so each of these is time the window stands still.
#include "bench_pharmacy.h"

#include "desk/desk_alerts.h"
#include "desk/desk_settings.h"
#include "desk/tl_session.h"
#include "office/dashboard_data.h"
#include "store/offline_db.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

void BM_DashboardLoad(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    for (auto _ : state) benchmark::DoNotOptimize(loadDashboard(session));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DashboardLoad)->Unit(benchmark::kMillisecond);

void BM_AlertsLoad(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    // The desktop's own tables (the eTIMS queue, the fridge log), as the
    // program's start makes them.
    ensureDeskSchema(OfflineDb::open());
    for (auto _ : state) benchmark::DoNotOptimize(loadAlerts());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_AlertsLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
