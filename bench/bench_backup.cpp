// A backup-style copy of the benchmark pharmacy's database while the program
// has it open: SQLite's backup API and the copy's quick check, as the daily
// copy makes it, next to a plain copy of the file's bytes.
#include "bench_pharmacy.h"
#include "bench_support.h"
#include "store/backup_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>

namespace tillora {
namespace {

void BM_BackupCopy(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::open();
    const QString file = OfflineDb::databasePath();
    QTemporaryDir target;
    const QString copy = QDir(target.path()).filePath(QStringLiteral("backup.db"));
    const QString plain = QDir(target.path()).filePath(QStringLiteral("plain.db"));
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(OfflineDb::copyTo(target.path(), file, QStringLiteral("backup.db"))); },
        [&] { QFile::copy(file, plain); },
        [&] {
            QFile::remove(copy);
            QFile::remove(plain);
        });
    const double mb = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    state.counters["file_mb"] = mb;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole backup archive of the benchmark pharmacy, as the automatic backup
// makes it on its worker: the checked copy, the archive with the attached
// files, the read-back check, the flush and the rename. Also reports the
// longest gap between two progress reports.
void BM_BackupArchive(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::open();
    QTemporaryDir target;
    std::atomic<bool> stop{false};
    double longestGapMs = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        gap.start();
        BackupJob::Request request{OfflineDb::databasePath(), OfflineDb::dataDir(), target.path(),
                                   QStringLiteral("2026-01-01-00%1").arg(n++, 2, 10, QChar(u'0')), 0,
                                   OfflineDb::busyTimeout()};
        const auto result = BackupJob::run(request, stop, [&](double) {
            longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        state.PauseTiming();
        state.counters["archive_mb"] = static_cast<double>(QFileInfo(result.archive).size()) / 1048576.0;
        QFile::remove(result.archive);
        state.ResumeTiming();
    }
    state.counters["progress_gap_ms"] = longestGapMs;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(OfflineDb::databasePath()).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_BackupArchive)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace tillora
