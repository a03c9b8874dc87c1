// Opening the database: the first thing the program does on every start, and
// what a restore does again.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The benchmark pharmacy's file (goal: under 200 ms). Later starts of a day
// find the day's snapshot made and only open, check and migrate the file.
void BM_OpenPharmacyDatabase(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = static_cast<double>(QFileInfo(OfflineDb::databasePath()).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_OpenPharmacyDatabase)->Unit(benchmark::kMillisecond);

// The first start of a day also copies the file into the day's snapshot
// before it opens it. The bare figure is a plain copy of the file's bytes.
void BM_OpenPharmacyDatabase_FirstOfDay(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString file = OfflineDb::databasePath();
    const QString snapshot = QDir(OfflineDb::snapshotDir(OfflineDb::dataDir()))
                                 .filePath(QStringLiteral("tillora-") + qstr(today()) + QStringLiteral(".db"));
    const QString plain = file + QStringLiteral(".plain");
    OfflineDb::close();
    QFile::remove(snapshot);
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(&OfflineDb::open()); }, [&] { QFile::copy(file, plain); },
        [&] {
            OfflineDb::close();
            QFile::remove(snapshot);
            QFile::remove(plain);
        });
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_OpenPharmacyDatabase_FirstOfDay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tillora
