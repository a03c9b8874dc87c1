// `bench_till_keys`: sales made at the till of the program's own window by
// keys alone, as a cashier makes them: F2 opens the till, each medicine's
// code is typed into the search box and taken with Enter, F10 completes the
// sale, and Enter on the sale-saved window takes the next customer.
//
// BM_TillF10ByKeys/lines:N times F10 to the sale-saved window (wall, and the
// UI thread's CPU time in it) over TILLORA_BENCH_SALES sales (20 unless
// set), the median and the 95th percentile, with the UI thread's longest
// stall seen by a 5 ms heartbeat over the same span and the load average.
// Goal: F10 to the saved window under 100 ms at the 95th percentile.
#include "bench_goal.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "screen_wait.h"
#include "till_rows.h"
#include "ui_heartbeat.h"

#include "app/tillora_desktop.h"
#include "app/window.h"
#include "desk/kit/toast.h"
#include "desk/screens/shell.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/worker.h"
#include "till/pos_screen.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace tillora::bench {
namespace {

constexpr double kGoalMs = 100;
constexpr int kBoundMs = 120000;

PosScreen* tillOf(const TilloraDesktop* root) {
    DeskShell* shell = root->shell();
    if (!shell || !shell->booted() || shell->tabCount() == 0) return nullptr;
    return dynamic_cast<PosScreen*>(shell->tabScreen(shell->activeTab()));
}

// Types into whatever holds the keyboard, as the cashier's keys land.
void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

void BM_TillF10ByKeys(benchmark::State& state) {
    BenchPharmacy::enter();
    // The pharmacy's file was just copied here, and the system is still
    // writing it out: the first disk syncs of the sales would wait for that.
    // A shop's file has long been on its disk.
    ::sync();
    DeskState::reset();
    DeskPerms::reset();
    TilloraDesktop::setSplashMinimumForTests(0);
    AppWindow::setFillScreenForTests(false);
    const size_t lines = static_cast<size_t>(state.range(0));
    const int sales = qEnvironmentVariableIntValue("TILLORA_BENCH_SALES") > 0
                          ? qEnvironmentVariableIntValue("TILLORA_BENCH_SALES")
                          : 20;
    std::vector<double> walls, cpus, stalls, stallCpus;
    for (auto _ : state) {
        AppWindow window;
        window.resize(1440, 900);
        setDeskToastHost(&window);
        window.show();
        window.activateWindow();
        TilloraDesktop* root = window.root();
        if (!waitUntil([root] { return root->ready() && root->shell() && root->shell()->booted(); }, kBoundMs)) {
            state.SkipWithError("the signed-in window never showed");
            ++goalsMissed();
            break;
        }
        root->finishCrossFade();
        waitUntilPoolIdle(kBoundMs, 5);
        if (!QTest::qWaitForWindowActive(&window)) {
            state.SkipWithError("the window never took the keyboard");
            break;
        }
        key(Qt::Key_F2);
        PosScreen* till = nullptr;
        // Open, read, and its search box holding the keyboard.
        if (!waitUntil(
                [&] {
                    QWidget* focus = QApplication::focusWidget();
                    return (till = tillOf(root)) && till->ready() && !till->reading() && focus &&
                           till->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus);
                },
                kBoundMs)) {
            state.SkipWithError("F2 did not open the till with its search box ready");
            ++goalsMissed();
            break;
        }
        // Medicines with a code of their own, as a scanner reads it.
        std::vector<Json> rows;
        for (const Json& r : manyPlainRows(lines * 2))
            if (rows.size() < lines && !asText(r.value("productCode", Json())).empty()) rows.push_back(r);
        if (rows.size() < lines) {
            state.SkipWithError("too few medicines in stock");
            break;
        }
        std::printf("load average at start: %.2f\n", loadAverage());
        for (int sale = 0; sale < sales; ++sale) {
            // The cart, code by code.
            for (const Json& r : rows) {
                const size_t before = till->model().lines.size();
                keys(QString::fromStdString(asText(r.value("productCode", Json()))));
                key(Qt::Key_Return);
                waitUntil([&] { return till->model().lines.size() > before; }, 10000, 1);
            }
            if (till->model().lines.size() != lines) {
                state.SkipWithError("a code typed did not add its line");
                break;
            }
            waitUntil([&] { return !till->refreshing() && deskWorkerPool()->activeThreadCount() == 0; }, kBoundMs);
            QApplication::processEvents();

            // F10 until the sale-saved window is up; Enter takes the next customer.
            QElapsedTimer wall;
            double savedMs = -1, savedCpu = 0;
            UiHeartbeat heart;
            QTimer watch;
            watch.setTimerType(Qt::PreciseTimer);
            const double cpuBefore = UiHeartbeat::threadCpuMs();
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (savedMs >= 0 || !dialog || dialog->objectName() != QLatin1String("saleSaved") || !dialog->isVisible())
                    return;
                savedMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
                savedCpu = UiHeartbeat::threadCpuMs() - cpuBefore;
                heart.stop();
                QTimer::singleShot(0, dialog, [] { key(Qt::Key_Return); });
            });
            heart.start();
            watch.start(1);
            wall.start();
            key(Qt::Key_F10);
            waitUntil([&] { return savedMs >= 0 && till->model().lines.empty() && !QApplication::activeModalWidget(); },
                      kBoundMs, 1);
            watch.stop();
            if (savedMs < 0) {
                state.SkipWithError("F10 did not bring the sale-saved window");
                break;
            }
            walls.push_back(savedMs);
            cpus.push_back(savedCpu);
            stalls.push_back(heart.wallStallMs());
            stallCpus.push_back(heart.cpuStallMs());
            waitUntil([&] { return !till->refreshing() && deskWorkerPool()->activeThreadCount() == 0; }, kBoundMs);
        }
        setDeskToastHost(nullptr);
    }
    DeskState::reset();
    TilloraDesktop::setSplashMinimumForTests(-1);
    AppWindow::setFillScreenForTests(true);
    const double p95 = percentile(walls, 0.95);
    if (p95 > kGoalMs) ++goalsMissed();
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["sales"] = static_cast<double>(walls.size());
    state.counters["f10_to_saved_p50_ms"] = percentile(walls, 0.5);
    state.counters["f10_to_saved_p95_ms"] = p95;
    state.counters["f10_to_saved_max_ms"] = percentile(walls, 1.0);
    state.counters["ui_cpu_p50_ms"] = percentile(cpus, 0.5);
    state.counters["ui_cpu_p95_ms"] = percentile(cpus, 0.95);
    state.counters["stall_max_ms"] = percentile(stalls, 1.0);
    state.counters["stall_cpu_max_ms"] = percentile(stallCpus, 1.0);
    state.counters["load_avg"] = loadAverage();
    BenchPharmacy::label(state);
}
BENCHMARK(BM_TillF10ByKeys)->Arg(5)->Arg(50)->ArgName("lines")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tillora::bench
