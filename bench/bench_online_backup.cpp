// The online backup upload on the UI thread: a 256 MB archive posted to a
// fake server on 127.0.0.1 (on a thread of its own, counting and hashing the
// file part as it arrives, never holding it). Figures: the process's resident
// memory growth over the upload (goal under 32 MB: the file is streamed from
// disk), the UI thread's longest stall seen by a 5 ms heartbeat (goal under
// 50 ms) and the throughput.
#include "bench_fake_server.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "admin/net_client.h"
#include "admin/backup/online_backup.h"
#include "desk/state.h"
#include "desk/kit/theme.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tillora {
namespace {

constexpr qint64 kBytes = 256LL * 1024 * 1024;

// The resident memory of the process, in MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The archive, written in 1 MB pieces of varied bytes; its SHA-256 in hex.
QByteArray writeArchive(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, '\0');
    quint32 x = 2463534242u;
    for (qint64 written = 0; written < kBytes; written += block.size()) {
        for (char& c : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        f.write(block);
        hash.addData(block);
    }
    return hash.result().toHex();
}

void BM_OnlineBackupUpload256MB(benchmark::State& state) {
    bench::FakeServerThread server([](test::FakeHttpsServer& s) {
        s.sink("/api/backups", [](const test::FakeUpload&) { return test::FakeAnswer::json(R"({"ok":true})"); });
    });
    bench::BenchPharmacy::enter();
    DeskState::reset();
    DeskState::instance().start();
    NetClientForTests::trust(test::FakeHttpsServer::authority());
    OnlineBackupConfig::save(
        Json{{"enabled", true}, {"url", sstr(server.base()) + "/api/backups"}, {"token", "BENCH-TOKEN"}});
    const QString path = QDir::temp().filePath(QStringLiteral("tillora-bench-upload-%1.zip").arg(getpid()));
    const QByteArray sha = writeArchive(path);
    double growth = 0, seconds = 0;
    bench::UiHeartbeat heartbeat;
    QString outcome;
    for (auto _ : state) {
        QObject context;
        const double before = residentMb();
        double most = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { most = std::max(most, residentMb()); });
        outcome.clear();
        QElapsedTimer clock;
        clock.start();
        heartbeat.start();
        sampler.start(5);
        OnlineBackup::upload(path, &context, [&](const QString& o) { outcome = o; });
        bench::waitUntil([&] { return !outcome.isEmpty(); }, 600000);
        heartbeat.stop();
        sampler.stop();
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        growth = std::max(most, residentMb()) - before;
    }
    const auto uploads = server.fake().uploads();
    const bool whole = !uploads.empty() && uploads.back().fileBytes == kBytes && uploads.back().fileSha256 == sha;
    if (!outcome.startsWith(QStringLiteral("Uploaded")) || !whole)
        state.SkipWithError(("the upload did not arrive whole: " + outcome.toStdString()).c_str());
    state.counters["rss_growth_mb"] = growth;
    state.counters["ui_stall_wall_ms"] = heartbeat.wallStallMs();
    state.counters["ui_stall_cpu_ms"] = heartbeat.cpuStallMs();
    state.counters["mb_per_s"] = static_cast<double>(kBytes) / (1024.0 * 1024.0) / std::max(seconds, 1e-9);
    state.counters["server_held_kb"] = uploads.empty() ? 0 : static_cast<double>(uploads.back().mostHeld) / 1024.0;
    QFile::remove(path);
    NetClientForTests::reset();
}
BENCHMARK(BM_OnlineBackupUpload256MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
