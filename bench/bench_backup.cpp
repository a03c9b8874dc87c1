// A backup-style copy of the benchmark pharmacy's database while the program
// has it open: SQLite's backup API and the copy's quick check, as the daily
// copy makes it, next to a plain copy of the file's bytes.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace
} // namespace tillora
