// Opening the database: the first thing the program does on every start, and
// what a restore does again.
#include "bench_pharmacy.h"
#include "bench_support.h"
#include "ui_heartbeat.h"

#include "store/day_sums.h"
#include "store/db_check.h"
#include "store/helpers.h"
#include "store/start_steps.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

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

// An existing file: what every start pays. The day's copy is no part of the
// open (the program makes it on a worker once its window is up).
void BM_OpenExistingDatabase(benchmark::State& state) {
    bench::BenchFolder folder;
    OfflineDb::open();
    OfflineDb::close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

// The benchmark pharmacy's file (goal: under 200 ms), on any start of the
// day, the first one included: open, check the folder and the file can be
// written, migrate.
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

// The same file's open after a start that did not end with a clean close (a
// kill, a power cut): before anything writes, SQLite's quick check of the
// whole file on a read-only connection. After a clean close the file is
// trusted as it was closed (BM_OpenPharmacyDatabase).
void BM_OpenPharmacyAfterUncleanClose(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString file = OfflineDb::databasePath();
    OfflineDb::close();
    for (auto _ : state) {
        state.PauseTiming();
        QFile record(DbCheck::statePath(file));
        if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(R"({"closed":false})") < 0)
            state.SkipWithError("the record could not be written");
        record.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_OpenPharmacyAfterUncleanClose)->Unit(benchmark::kMillisecond)->Iterations(3);

// The quick check alone on the same file, as the open runs it.
void BM_QuickCheckPharmacy(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString file = OfflineDb::databasePath();
    OfflineDb::close();
    for (auto _ : state)
        if (DbCheck::quickCheck(file, false) != QLatin1String("ok")) state.SkipWithError("the check failed");
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_QuickCheckPharmacy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file's first open without the planner's statistics (made by an
// older program, or restored from one): the open gathers them, from a sample
// of each index.
void BM_OpenPharmacyWithoutStatistics(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString file = OfflineDb::databasePath();
    OfflineDb::close();
    for (auto _ : state) {
        state.PauseTiming();
        Db::open(file)->exec("DROP TABLE IF EXISTS sqlite_stat1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(&OfflineDb::open());
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_OpenPharmacyWithoutStatistics)->Unit(benchmark::kMillisecond);

// The same file's first open by a program that keeps the sales' day sums,
// the file made before them (an older program's, or restored from one): the
// open builds them from every sale line, naming the step on the splash. A
// thread looks at the step the splash would name every millisecond: the time
// under each step, and the longest stretch with none named (`unnamed_max_ms`),
// which the splash shows as a plain loading bar.
void BM_OpenPharmacyBeforeDaySums(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString file = OfflineDb::databasePath();
    OfflineDb::close();
    double checking = 0, sums = 0, unnamed = 0, unnamedMax = 0, cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const auto db = Db::open(file);
            dropDaySumsTriggers(*db);
            for (const char* table :
                 {"sale_day_sums", "sale_day_payments", "sale_day_medicines", "sale_month_medicines", "sale_sums_pending"})
                db->exec(std::string("DROP TABLE IF EXISTS ") + table);
        }
        state.ResumeTiming();
        std::atomic<bool> done{false};
        std::thread watch([&] {
            QElapsedTimer t;
            t.start();
            qint64 last = 0, stretch = 0;
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const qint64 now = t.nsecsElapsed();
                const qint64 step = now - last;
                last = now;
                const double ms = static_cast<double>(step) / 1e6;
                switch (StartSteps::now().step) {
                case StartStep::checking: checking += ms; stretch = 0; break;
                case StartStep::buildingSums: sums += ms; stretch = 0; break;
                case StartStep::none:
                    unnamed += ms;
                    stretch += step;
                    unnamedMax = std::max(unnamedMax, static_cast<double>(stretch) / 1e6);
                    break;
                }
            }
        });
        const std::clock_t cpuBefore = std::clock();
        benchmark::DoNotOptimize(&OfflineDb::open());
        cpuMs += static_cast<double>(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
        done = true;
        watch.join();
        state.PauseTiming();
        OfflineDb::close();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = cpuMs;
    state.counters["checking_ms"] = checking;
    state.counters["sums_ms"] = sums;
    state.counters["unnamed_ms"] = unnamed;
    state.counters["unnamed_max_ms"] = unnamedMax;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    state.counters["load_avg"] = bench::loadAverage();
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_OpenPharmacyBeforeDaySums)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The day's copy of the pharmacy, as the worker makes it after the first
// start of a day while the program has the file open: the copy through its
// own read connection, the copy's quick check, the rotation. It holds up no
// one (the till writes on meanwhile); the bare figure is a plain copy of the
// file's bytes.
void BM_DailySnapshotPharmacy(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::open();
    const QString data = OfflineDb::dataDir();
    const QString file = OfflineDb::databasePath();
    const QString snapshot = QDir(OfflineDb::snapshotDir(data))
                                 .filePath(QStringLiteral("tillora-") + qstr(today()) + QStringLiteral(".db"));
    const QString plain = file + QStringLiteral(".plain");
    QFile::remove(snapshot);
    OfflineDb::Snapshot result = OfflineDb::Snapshot::skipped;
    bench::compareWithBareSql(
        state, [&] { result = OfflineDb::dailySnapshot(data, file); }, [&] { QFile::copy(file, plain); },
        [&] {
            QFile::remove(snapshot);
            QFile::remove(plain);
        });
    if (result != OfflineDb::Snapshot::copied) state.SkipWithError("the daily copy was not made");
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DailySnapshotPharmacy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tillora
