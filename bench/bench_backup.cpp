// A backup-style copy of the benchmark pharmacy's database while the program
// has it open: SQLite's backup API and the copy's quick check, as the daily
// copy makes it, next to a plain copy of the file's bytes.
#include "bench_pharmacy.h"
#include "bench_support.h"
#include "store/api.h"
#include "store/backup_job.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/restore_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QRandomGenerator>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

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

// ---- the large figures: 200 MB of attached files, a sale during the backup,
//      the restore, memory and the UI thread's stalls ----

// The resident memory of this process now, in MB.
double rssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The calling thread's own CPU time, in seconds.
double threadCpuS() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The CPU time of the whole process (every thread), user and system, in seconds.
double processCpuS() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The machine's load average over the last minute: the shared machine's
// figures are read beside it.
double loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(0).toDouble();
}

// Samples the resident memory every 20 ms while alive; the highest seen.
class PeakMemory {
public:
    PeakMemory() : start(rssMb()), peak(start), sampler([this] {
          while (!done) {
              peak = std::max(peak.load(), rssMb());
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
      }) {}
    ~PeakMemory() { stopNow(); }
    double growth() {
        stopNow();
        return peak - start;
    }

private:
    void stopNow() {
        done = true;
        if (sampler.joinable()) sampler.join();
    }
    double start;
    std::atomic<double> peak;
    std::atomic<bool> done{false};
    std::thread sampler;
};

// 200 MB of pictures and scans (random bytes, which deflate cannot shrink, as
// with JPEG and PDF) in the data folder's uploads, made once.
void addUploads() {
    const QString folder = QDir(OfflineDb::dataDir()).filePath(QStringLiteral("uploads/rx/bench"));
    if (QFileInfo::exists(folder + QStringLiteral("/scan-099.jpg"))) return;
    QDir().mkpath(folder);
    QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 100; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(QDir(folder).filePath(QStringLiteral("scan-%1.jpg").arg(i, 3, 10, QChar(u'0'))));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
}

// A five-line sale from batches that never run dry, as the till posts it.
struct Seller {
    std::vector<Json> batches;
    Json buyer;
    int round = 0;
    explicit Seller(Db& db) {
        for (const Json& r : db.query("SELECT s.id, s.product_id, s.batch_no, s.expire_date, s.sales_price, "
                                      "s.purchase_with_tax FROM stocks s WHERE s.business_id=1 AND s.productStock>0 AND "
                                      "s.sales_price>0 AND s.expire_date>'2028-01-01' AND NOT EXISTS (SELECT 1 FROM "
                                      "batch_holds h WHERE h.product_id=s.product_id) ORDER BY s.id LIMIT 50")) {
            db.run("UPDATE stocks SET productStock=productStock+1000000 WHERE id=?", {r["id"]});
            batches.push_back(r);
        }
        buyer = *db.queryOne("SELECT id, phone FROM parties WHERE business_id=1 AND type='Retailer' AND "
                             "credit_limit<=0 ORDER BY id LIMIT 1");
    }
    void sell() {
        Json lines = Json::array();
        double total = 0;
        for (int l = 0; l < 5; ++l) {
            const Json& b = batches[static_cast<size_t>(round * 5 + l) % batches.size()];
            const double price = num(b["sales_price"]), cost = num(b["purchase_with_tax"]);
            lines.push_back({{"product_id", b["product_id"]}, {"batch_no", b["batch_no"]}, {"quantities", 2},
                             {"price", price}, {"purchase_price", cost}, {"lossProfit", (price - cost) * 2},
                             {"expire_date", b["expire_date"]}});
            total += price * 2;
        }
        ++round;
        Api::post("sales", {{"products", lines}, {"saleDate", sstr(Clock::now().toString(Qt::ISODate))},
                            {"party_id", buyer["id"]}, {"totalAmount", total}, {"paidAmount", total}, {"dueAmount", 0},
                            {"payment_types", Json::array({{{"payment_type_id", 1}, {"amount", total}}})}});
    }
};

// The automatic backup of the large pharmacy with 200 MB of attached files
// on its worker, while the UI thread sells: a five-line sale every 50 ms
// (its slowest time is the goal under 10 ms), the UI thread's longest stall,
// the longest gap between progress reports and the memory the run added.
void BM_BackupWhileSelling(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    addUploads();
    Seller seller(db);
    QTemporaryDir target;
    int n = 0;
    for (auto _ : state) {
        std::vector<double> sales;
        double longestGapMs = 0, stallMs = 0;
        PeakMemory memory;
        std::atomic<bool> stop{false}, over{false};
        QString archive;
        const double load = loadAverage(), cpu0 = processCpuS(), own0 = threadCpuS();
        const auto started = std::chrono::steady_clock::now();
        std::thread worker([&] {
            QElapsedTimer gap;
            gap.start();
            BackupJob::Request request{OfflineDb::databasePath(), OfflineDb::dataDir(), target.path(),
                                       QStringLiteral("2026-02-01-00%1").arg(n++, 2, 10, QChar(u'0')), 0,
                                       OfflineDb::busyTimeout()};
            archive = BackupJob::run(request, stop, [&](double) {
                          longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                          gap.restart();
                      }).archive;
            over = true;
        });
        auto last = std::chrono::steady_clock::now();
        while (!over) {
            const auto t0 = std::chrono::steady_clock::now();
            seller.sell();
            const auto t1 = std::chrono::steady_clock::now();
            sales.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            stallMs = std::max(stallMs, std::chrono::duration<double, std::milli>(t1 - last).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = std::chrono::steady_clock::now();
        }
        worker.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        std::sort(sales.begin(), sales.end());
        state.counters["backup_s"] = seconds;
        // The job's own threads (the worker and its heartbeats' work
        // threads): the process's CPU time less the calling thread's.
        const double processCpu = processCpuS() - cpu0;
        state.counters["backup_cpu_s"] = processCpu - (threadCpuS() - own0);
        state.counters["process_cpu_s"] = processCpu;
        state.counters["load_avg"] = load;
        state.counters["sales_during"] = static_cast<double>(sales.size());
        state.counters["sale_median_ms"] = sales.empty() ? 0 : sales[sales.size() / 2];
        state.counters["sale_p99_ms"] = sales.empty() ? 0 : sales[sales.size() * 99 / 100];
        state.counters["sale_max_ms"] = sales.empty() ? 0 : sales.back();
        state.counters["ui_stall_ms"] = stallMs;
        state.counters["progress_gap_ms"] = longestGapMs;
        state.counters["memory_growth_mb"] = memory.growth();
        state.counters["archive_mb"] = static_cast<double>(QFileInfo(archive).size()) / 1048576.0;
        QFile::remove(archive);
        // The counters show the last run; each run's own figures, for the record.
        std::fprintf(stderr,
                     "backup: %.2f s wall, %.2f s CPU (job), load %.2f; sales %zu, median %.1f / p99 %.1f / max %.1f ms; "
                     "progress gap %.0f ms; memory +%.1f MB\n",
                     seconds, state.counters["backup_cpu_s"].value, load, sales.size(), state.counters["sale_median_ms"].value,
                     state.counters["sale_p99_ms"].value, state.counters["sale_max_ms"].value, longestGapMs,
                     state.counters["memory_growth_mb"].value);
    }
    state.counters["file_mb"] = static_cast<double>(QFileInfo(OfflineDb::databasePath()).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_BackupWhileSelling)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// The same selling with no backup running: the disk's own slowest sync, the
// floor under the slowest sale during a backup.
void BM_SellingAlone(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    Seller seller(db);
    for (auto _ : state) {
        std::vector<double> sales;
        state.counters["load_avg"] = loadAverage();
        const auto started = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - started < std::chrono::seconds(15)) {
            const auto t0 = std::chrono::steady_clock::now();
            seller.sell();
            sales.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::sort(sales.begin(), sales.end());
        state.counters["sales"] = static_cast<double>(sales.size());
        state.counters["sale_median_ms"] = sales[sales.size() / 2];
        state.counters["sale_p99_ms"] = sales[sales.size() * 99 / 100];
        state.counters["sale_max_ms"] = sales.back();
        std::fprintf(stderr, "selling alone: load %.2f; sales %zu, median %.1f / p99 %.1f / max %.1f ms\n",
                     state.counters["load_avg"].value, sales.size(), sales[sales.size() / 2],
                     sales[sales.size() * 99 / 100], sales.back());
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_SellingAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

// The rotation after a backup: the folder holding the 30 archives kept, the
// one just made among them (hard links of one archive of the large pharmacy
// with its attached files: the same directory to read in each), every
// archive looked at (its zip directory, its recorded making, the database's
// first bytes) and ranked; none is surplus, so none is deleted. The backup
// itself pays the same look once more before it writes, for its making number.
void BM_BackupRotation(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::open();
    addUploads();
    QTemporaryDir folder;
    std::atomic<bool> stop{false};
    const QString first = BackupJob::run({OfflineDb::databasePath(), OfflineDb::dataDir(), folder.path(),
                                          QStringLiteral("2026-04-01-0000"), 0, OfflineDb::busyTimeout()},
                                         stop)
                              .archive;
    for (int i = 1; i < 30; ++i) {
        // A hard link: a regular file, as every archive the backup makes.
        const QString at = QStringLiteral("%1/Tillora-Backup-2026-04-%2-0000.zip").arg(folder.path()).arg(i + 1, 2, 10, QChar(u'0'));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(at).constData()) != 0)
            state.SkipWithError("no hard links in the temporary folder");
    }
    for (auto _ : state) {
        const QStringList stuck = BackupJob::prune(folder.path(), 30, first);
        benchmark::DoNotOptimize(stuck);
    }
    state.counters["archives"] = static_cast<double>(BackupJob::archivesIn(folder.path()).size());
    state.counters["archive_mb"] = static_cast<double>(QFileInfo(first).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_BackupRotation)->Unit(benchmark::kMillisecond)->Iterations(20);

// A restore of that archive into a data folder of its own holding the
// pharmacy: unpacked and checked (quick check, trial migration), then
// swapped in (WAL folded, safety copy, attached files, rename, trial open).
// The UI thread only waits on its event loop meanwhile; its longest stall,
// the longest gap between progress reports and the memory added are shown.
void BM_RestoreArchive(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    OfflineDb::open();
    addUploads();
    QTemporaryDir made;
    std::atomic<bool> stop{false};
    const QString archive = BackupJob::run({OfflineDb::databasePath(), OfflineDb::dataDir(), made.path(),
                                            QStringLiteral("2026-03-01-0000"), 0, OfflineDb::busyTimeout()},
                                           stop)
                                .archive;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        const QString live = QDir(data.path()).filePath(QStringLiteral("tillora_offline.db"));
        QFile::copy(bench::BenchPharmacy::sourceFile(), live);
        QDir().mkpath(QDir(data.path()).filePath(QStringLiteral("uploads")));
        state.ResumeTiming();

        double longestGapMs = 0, stallMs = 0;
        PeakMemory memory;
        std::atomic<bool> over{false};
        QString error;
        const double load = loadAverage(), cpu0 = processCpuS(), own0 = threadCpuS();
        const auto started = std::chrono::steady_clock::now();
        std::thread worker([&] {
            QElapsedTimer gap;
            gap.start();
            try {
                const auto staged = RestoreJob::stageArchive(archive, data.path(), stop, [&](double) {
                    longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                    gap.restart();
                });
                longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                gap.restart();
                RestoreJob::swapIn(staged, live, data.path(), [&] {
                    longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                    gap.restart();
                });
                longestGapMs = std::max(longestGapMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
            } catch (const UserError& e) {
                error = e.message();
            }
            over = true;
        });
        auto last = std::chrono::steady_clock::now();
        while (!over) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            stallMs = std::max(stallMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        worker.join();
        if (!error.isEmpty()) state.SkipWithError(error.toStdString().c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        state.counters["restore_s"] = seconds;
        // The job's own threads (the worker and its heartbeats' work
        // threads): the process's CPU time less the calling thread's.
        const double processCpu = processCpuS() - cpu0;
        state.counters["restore_cpu_s"] = processCpu - (threadCpuS() - own0);
        state.counters["process_cpu_s"] = processCpu;
        state.counters["load_avg"] = load;
        state.counters["ui_stall_ms"] = stallMs;
        state.counters["progress_gap_ms"] = longestGapMs;
        state.counters["memory_growth_mb"] = memory.growth();
        std::fprintf(stderr, "restore: %.2f s wall, %.2f s CPU (job), load %.2f; UI stall %.1f ms; progress gap %.0f ms; memory +%.2f MB\n",
                     seconds, state.counters["restore_cpu_s"].value, load, stallMs, longestGapMs,
                     state.counters["memory_growth_mb"].value);
    }
    state.counters["archive_mb"] = static_cast<double>(QFileInfo(archive).size()) / 1048576.0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_RestoreArchive)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

} // namespace
} // namespace tillora
