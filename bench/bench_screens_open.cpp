// `bench_screens_open`: every screen of the module table opened, one after
// the other, in the main window (the shell at 1440 x 900) on the benchmark
// pharmacy. For each: the UI thread's longest stall from the open until the
// screen shows what it read (wall time and the thread's own CPU time), and
// whether its read ran on a worker or on the UI thread. Then, on the working
// copy and with each screen shown, a sale, a purchase and a customer's debt
// payment, each through the store as the program posts it and followed by
// the data tick its write raises: the UI thread's longest stall from the
// write until the screen shows what it read again (a screen that shows
// nothing of the database is not read again: then the write and its tick
// alone). The machine's load average is printed with the tables, since wall
// time on a shared machine includes waiting for a core. Goal: no stall over 50 ms; the program exits
// with 1 when one passes it, so a run is a pass or a fail.
//
// TILLORA_BENCH_SCREENS_OUT=FILE also writes every row of both tables to
// FILE as JSON, for bench/screens_ratio.py to set a small pharmacy's run
// beside a large one's.
#include "bench_goal.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "screen_wait.h"
#include "screen_writes.h"
#include "ui_heartbeat.h"

#include "app/modules.h"
#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "desk/screen.h"
#include "desk/state.h"
#include "desk/screens/shell.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <benchmark/benchmark.h>

namespace tillora::bench {
namespace {

// Every row the two tables printed, kept for TILLORA_BENCH_SCREENS_OUT.
struct Results {
    QJsonArray open, afterWrites;
    double loadAtStart = -1;
    QString started = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
};
Results& results() {
    static Results r;
    return r;
}

QJsonObject row(const QString& module, const char* what, const char* whatKey, double stall, double cpu) {
    return QJsonObject{{QStringLiteral("module"), module},
                       {QLatin1String(whatKey), QString::fromLatin1(what)},
                       {QStringLiteral("stall_ms"), stall},
                       {QStringLiteral("cpu_ms"), cpu},
                       {QStringLiteral("load"), loadAverage()}};
}

// Rewritten after each benchmark, so a run of one of them leaves a file too.
void saveResults() {
    const QString path = qEnvironmentVariable("TILLORA_BENCH_SCREENS_OUT");
    if (path.isEmpty()) return;
    const Results& r = results();
    const QJsonObject doc{{QStringLiteral("pharmacy"), BenchPharmacy::sourceFile()},
                          {QStringLiteral("sales"), static_cast<double>(BenchPharmacy::sales())},
                          {QStringLiteral("started_utc"), r.started},
                          {QStringLiteral("ended_utc"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                          {QStringLiteral("load_at_start"), r.loadAtStart},
                          {QStringLiteral("open"), r.open},
                          {QStringLiteral("after_writes"), r.afterWrites}};
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(doc).toJson()) < 0 || !out.commit())
        std::fprintf(stderr, "could not write %s: %s\n", qUtf8Printable(path), qUtf8Printable(out.errorString()));
}

// Until the screen has read again after `loadsBefore` loads and shows it.
void waitUntilReread(DeskScreen* screen, int loadsBefore) {
    waitUntil([&] { return screen->loadCount() > loadsBefore; }, 60000);
    waitUntilRead(screen, 60000, 5);
}

constexpr double kGoalMs = 50;

// TILLORA_BENCH_SCREENS=pos,reports,... measures only those modules (while
// working on a few screens); unset, every module of the table.
bool chosen(const QString& id) {
    static const QStringList only =
        qEnvironmentVariable("TILLORA_BENCH_SCREENS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return only.isEmpty() || only.contains(id);
}

void BM_ScreensOpen(benchmark::State& state) {
    BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    double worst = 0, worstCpu = 0;
    int over50 = 0, onUi = 0, opened = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1440, 900);
        auto* shell = new DeskShell(deskModules(), &window);
        shell->resize(window.size());
        window.show();
        QApplication::processEvents();
        // The screen the shell starts on reads and shows its data first: its
        // landing is no other screen's opening (it fell inside the first
        // module measured, the till's, adding the start screen's work to it).
        if (auto* start = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab())))
            waitUntilRead(start, 60000, 5);
        waitUntilPoolIdle(60000, 5);
        QApplication::processEvents();
        if (results().loadAtStart < 0) results().loadAtStart = loadAverage();
        std::printf("load average at start: %.2f\n", loadAverage());
        std::printf("%-14s %-9s %10s %10s %8s\n", "module", "read on", "stall_ms", "cpu_ms", "load");
        for (const DeskModule& m : deskModules()) {
            if (!m.builder || !chosen(m.id)) continue;
            UiHeartbeat heart;
            heart.start();
            DeskNav::instance().open(m.id);
            QApplication::processEvents();
            auto* screen = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
            if (screen) waitUntilRead(screen, 60000, 5);
            heart.stop();
            const bool off = screen && screen->readOffUiThread();
            const char* readOn = screen ? (off ? "worker" : "UI") : "-";
            std::printf("%-14s %-9s %10.1f %10.1f %8.2f\n", qUtf8Printable(m.id), readOn, heart.wallStallMs(),
                        heart.cpuStallMs(), loadAverage());
            results().open.append(row(m.id, readOn, "read_on", heart.wallStallMs(), heart.cpuStallMs()));
            std::fflush(stdout);
            worst = std::max(worst, heart.wallStallMs());
            worstCpu = std::max(worstCpu, heart.cpuStallMs());
            if (heart.wallStallMs() > kGoalMs) ++over50;
            if (screen && !off) ++onUi;
            ++opened;
        }
        delete shell;
        QApplication::processEvents();
    }
    if (over50 > 0) ++goalsMissed();
    saveResults();
    state.counters["screens"] = opened;
    state.counters["over_50ms"] = over50;
    state.counters["read_on_ui"] = onUi;
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    state.counters["load_avg"] = loadAverage();
    BenchPharmacy::label(state);
}
BENCHMARK(BM_ScreensOpen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// With each screen shown: a sale, a purchase and a debt payment, and the
// stall each holds the UI thread for until the screen has shown its reread.
void BM_ScreensAfterWrites(benchmark::State& state) {
    BenchPharmacy::enter();
    DeskState::instance().start();
    DeskPerms::instance().load();
    const TlSession session = TlSession::current();
    std::optional<ScreenWrites> made;
    try {
        made.emplace(*session.db, session.businessId);
    } catch (const std::exception& e) {
        ++goalsMissed();
        state.SkipWithError(e.what());
        return;
    }
    ScreenWrites& writes = *made;
    using Kind = ScreenWrites::Kind;
    double worst = 0, worstCpu = 0;
    int over50 = 0, measured = 0;
    QString worstWhat;
    for (auto _ : state) {
        QWidget window;
        window.resize(1440, 900);
        auto* shell = new DeskShell(deskModules(), &window);
        shell->resize(window.size());
        window.show();
        QApplication::processEvents();
        // As above: the start screen's own landing is no write's reread.
        if (auto* start = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab())))
            waitUntilRead(start, 60000, 5);
        waitUntilPoolIdle(60000, 5);
        QApplication::processEvents();
        if (results().loadAtStart < 0) results().loadAtStart = loadAverage();
        std::printf("load average at start: %.2f\n", loadAverage());
        std::printf("%-14s %-9s %10s %10s %8s\n", "module", "write", "stall_ms", "cpu_ms", "load");
        for (const DeskModule& m : deskModules()) {
            if (!m.builder || !chosen(m.id)) continue;
            DeskNav::instance().open(m.id);
            QApplication::processEvents();
            auto* screen = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
            if (screen) waitUntilRead(screen, 60000, 5);
            for (const Kind kind : {Kind::sale, Kind::purchase, Kind::payment}) {
                UiHeartbeat heart;
                heart.start();
                const int loads = screen ? screen->loadCount() : 0;
                // The write runs in a turn of the event loop, as a key or a
                // click that starts it does.
                QTimer::singleShot(0, [&writes, kind] { writes.write(kind); });
                QApplication::processEvents();
                // A screen that shows nothing of the database ignores the
                // tick: the stall is the write's and the tick's alone.
                if (screen && screen->followsData()) waitUntilReread(screen, loads);
                else QApplication::processEvents();
                heart.stop();
                std::printf("%-14s %-9s %10.1f %10.1f %8.2f\n", qUtf8Printable(m.id), ScreenWrites::name(kind),
                            heart.wallStallMs(), heart.cpuStallMs(), loadAverage());
                results().afterWrites.append(
                    row(m.id, ScreenWrites::name(kind), "write", heart.wallStallMs(), heart.cpuStallMs()));
                std::fflush(stdout);
                if (heart.wallStallMs() > worst) {
                    worst = heart.wallStallMs();
                    worstWhat = m.id + QLatin1Char(' ') + QString::fromLatin1(ScreenWrites::name(kind));
                }
                worstCpu = std::max(worstCpu, heart.cpuStallMs());
                if (heart.wallStallMs() > kGoalMs) ++over50;
                ++measured;
            }
        }
        delete shell;
        QApplication::processEvents();
    }
    std::printf("worst stall after a write: %.1f ms (%s); %d of %d over %.0f ms\n", worst, qUtf8Printable(worstWhat),
                over50, measured, kGoalMs);
    if (over50 > 0) ++goalsMissed();
    saveResults();
    state.counters["writes"] = measured;
    state.counters["over_50ms"] = over50;
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    state.counters["load_avg"] = loadAverage();
    BenchPharmacy::label(state);
}
BENCHMARK(BM_ScreensAfterWrites)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tillora::bench
