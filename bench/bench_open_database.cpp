// Opening the database: the first thing the program does on every start, and
// what a restore does again.
#include "bench_support.h"

namespace tillora {
namespace {

// A new file: create the schema, migrate, fill the reference lists.
void BM_OpenNewDatabase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        AppFolders::setRoot(dir.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
    AppFolders::setRoot({});
}
BENCHMARK(BM_OpenNewDatabase)->Unit(benchmark::kMillisecond);

// An existing file, the day's snapshot already made: what every later start pays.
void BM_OpenExistingDatabase(benchmark::State& state) {
    bench::BenchFolder folder;
    OfflineDb::open();
    OfflineDb::close();
    OfflineDb::open(); // makes today's snapshot
    OfflineDb::close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
