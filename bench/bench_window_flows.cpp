// `bench_window_flows`: two things a user does in the program's own window on
// the benchmark pharmacy, each with the UI thread's heartbeat running, so the
// longest stall is what the user would feel (wall time, and the UI thread's
// own CPU time over that gap), beside the wall time of the whole action and
// the UI thread's CPU time in it. The machine's load average is printed with
// each row, since wall time on a shared machine includes waiting for a core.
// Goal: no stall over 50 ms; the program exits with 1 when one passes it.
//
// - BM_SignInToDashboard: the program's window as start-up builds it (the
//   root view in the main window, the desk wired to its subsystems, the
//   production cross-fade) on the sign-in screen; the owner's e-mail and
//   password typed, "Sign in" clicked, until the dashboard shows its figures
//   ("figures_ms") and then until the alerts are counted and every worker has
//   ended ("settled_ms"). Three rounds, signing out between them: the first
//   is the first sign-in after start, the others come back to a warm program.
// - BM_SalesExportYear: Sales History in the main window, the period "This
//   year", its "Excel" button clicked, the save dialog answered with a file
//   (the dialog stands in as the tests' does), until the workbook is where
//   the user chose and the button is back.
#include "bench_goal.h"
#include "desk/worker.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "pharmacy_builder.h"
#include "screen_wait.h"
#include "ui_heartbeat.h"

#include "app/window.h"
#include "app/modules.h"
#include "app/tillora_desktop.h"
#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "desk/screen.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/toast.h"
#include "desk/screens/shell.h"
#include "desk/screens/sign_in.h"
#include "office/sales_history_screen.h"
#include "platform/secrets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

namespace tillora::bench {
namespace {

constexpr double kGoalMs = 50;
constexpr int kBoundMs = 120000;

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The dashboard of the shell the root view shows, once it is there.
DeskScreen* dashboardOf(const TilloraDesktop* root) {
    DeskShell* shell = root->shell();
    if (!shell || !shell->booted() || shell->tabCount() == 0) return nullptr;
    if (shell->tabModule(shell->activeTab()) != QLatin1String("dashboard")) return nullptr;
    return dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
}

bool showsFigures(const DeskScreen* screen) {
    return screen && !screen->reading() && screen->status() == DeskScreen::Status::shown;
}

void BM_SignInToDashboard(benchmark::State& state) {
    BenchPharmacy::enter();
    // The program as it starts on a computer where nobody is signed in.
    SignInToken::clear();
    DeskState::reset();
    DeskPerms::reset();
    TilloraDesktop::setSplashMinimumForTests(0);
    AppWindow::setFillScreenForTests(false);
    double worst = 0, worstCpu = 0;
    int over = 0;
    for (auto _ : state) {
        AppWindow window;
        window.resize(1440, 900);
        setDeskToastHost(&window);
        window.show();
        TilloraDesktop* root = window.root();
        if (!waitUntil([root] { return root->ready() && dynamic_cast<DeskSignIn*>(root->screen()); }, kBoundMs)) {
            state.SkipWithError("the sign-in screen never showed");
            ++goalsMissed();
            break;
        }
        std::printf("load average at start: %.2f\n", loadAverage());
        std::printf("%-6s %11s %11s %10s %10s %10s %8s\n", "round", "figures_ms", "settled_ms", "stall_ms", "cpu_ms",
                    "ui_cpu_ms", "load");
        for (int round = 1; round <= 3; ++round) {
            auto* form = dynamic_cast<DeskSignIn*>(root->screen());
            if (!form) break;
            // The screen as the user meets it: drawn, its fade over, idle.
            root->finishCrossFade();
            waitUntilPoolIdle(kBoundMs, 5);
            QApplication::processEvents();
            form->emailField()->setText(QStringLiteral("owner@bench.ke"));
            form->passwordField()->setText(QStringLiteral("bench-password"));
            QApplication::processEvents();

            UiHeartbeat heart;
            QElapsedTimer wall;
            const double cpuBefore = UiHeartbeat::threadCpuMs();
            heart.start();
            wall.start();
            // The click runs in a turn of the event loop, as a user's does.
            QPushButton* button = form->submitButton();
            QTimer::singleShot(0, button, [button] { button->click(); });
            double figuresMs = -1;
            const bool shown = waitUntil(
                [&] {
                    if (figuresMs < 0 && showsFigures(dashboardOf(root))) figuresMs = msSince(wall);
                    return figuresMs >= 0;
                },
                kBoundMs);
            DeskShell* shell = root->shell();
            waitUntil(
                [&] {
                    return !root->fadingScreen() && shell && !shell->alertsCounting() &&
                           shell->alertCountsStarted() > 0 && deskWorkerPool()->activeThreadCount() == 0;
                },
                kBoundMs);
            QApplication::processEvents();
            heart.stop();
            const double settledMs = msSince(wall);
            const double uiCpu = UiHeartbeat::threadCpuMs() - cpuBefore;
            if (!shown) {
                state.SkipWithError("the dashboard never showed its figures");
                ++goalsMissed();
                break;
            }
            std::printf("%-6d %11.1f %11.1f %10.1f %10.1f %10.1f %8.2f\n", round, figuresMs, settledMs,
                        heart.wallStallMs(), heart.cpuStallMs(), uiCpu, loadAverage());
            std::fflush(stdout);
            worst = std::max(worst, heart.wallStallMs());
            worstCpu = std::max(worstCpu, heart.cpuStallMs());
            if (heart.wallStallMs() > kGoalMs) ++over;
            if (round == 3) break;
            // Signed out again, as the account menu does once asked: back to
            // the sign-in screen for the next round.
            DeskState::instance().signOut();
            waitUntil([root] { return dynamic_cast<DeskSignIn*>(root->screen()) != nullptr; }, kBoundMs);
        }
        setDeskToastHost(nullptr);
    }
    // Whoever runs next finds the pharmacy signed in, as enter() leaves it.
    DeskState::reset();
    TilloraDesktop::setSplashMinimumForTests(-1);
    AppWindow::setFillScreenForTests(true);
    if (over > 0) ++goalsMissed();
    state.counters["over_50ms"] = over;
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    state.counters["load_avg"] = loadAverage();
    BenchPharmacy::label(state);
}
BENCHMARK(BM_SignInToDashboard)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The save dialog answered with one path, as the tests answer it.
class ChosenFile final : public DeskSaveDialog {
public:
    explicit ChosenFile(QString path) : path(std::move(path)) {}
    SaveChoice ask(QWidget*, const QString&, const QString&, const QString&) override {
        ++asked;
        return {SaveChoice::Kind::chosen, path};
    }
    QString path;
    int asked = 0;
};

void BM_SalesExportYear(benchmark::State& state) {
    BenchPharmacy::enterUntouched();
    // The session of the stored token (an earlier benchmark may have left
    // another state behind).
    DeskState::reset();
    DeskState::instance().start();
    DeskPerms::instance().load();
    QTemporaryDir out;
    double worst = 0, worstCpu = 0;
    int over = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1440, 900);
        setDeskToastHost(&window);
        auto* shell = new DeskShell(deskModules(), &window);
        shell->resize(window.size());
        window.show();
        waitUntil([shell] { return shell->booted(); }, kBoundMs);
        DeskNav::instance().open(QStringLiteral("sales"));
        QApplication::processEvents();
        auto* screen = dynamic_cast<SalesHistoryScreen*>(shell->tabScreen(shell->activeTab()));
        if (!screen) {
            state.SkipWithError("Sales History did not open");
            ++goalsMissed();
            delete shell;
            break;
        }
        waitUntilRead(screen, kBoundMs, 5);
        // The period chosen in its range button: this year.
        const int loads = screen->loadCount();
        screen->setPeriod(DateRange::preset(QStringLiteral("This year")));
        waitUntil([&] { return screen->loadCount() > loads; }, kBoundMs);
        waitUntilRead(screen, kBoundMs, 5);
        waitUntilPoolIdle(kBoundMs, 5);
        std::printf("load average at start: %.2f\n", loadAverage());
        std::printf("%-6s %9s %10s %10s %10s %10s %8s\n", "round", "sales", "wall_ms", "stall_ms", "cpu_ms",
                    "ui_cpu_ms", "load");
        for (int round = 1; round <= 3; ++round) {
            const QString path = out.filePath(QStringLiteral("sales-%1.xlsx").arg(round));
            auto dialog = std::make_unique<ChosenFile>(path);
            ChosenFile* chosen = dialog.get();
            DeskSaveDialog::set(std::move(dialog));
            auto* button = screen->findChild<QPushButton*>(QStringLiteral("salesExport"));
            UiHeartbeat heart;
            QElapsedTimer wall;
            const double cpuBefore = UiHeartbeat::threadCpuMs();
            heart.start();
            wall.start();
            QTimer::singleShot(0, button, [button] { button->click(); });
            QApplication::processEvents();
            const bool done = waitUntil(
                [&] { return chosen->asked > 0 && !screen->exportRunning() && QFileInfo::exists(path); }, kBoundMs);
            heart.stop();
            const double wallMs = msSince(wall);
            const double uiCpu = UiHeartbeat::threadCpuMs() - cpuBefore;
            if (!done) {
                state.SkipWithError("the export never reached its file");
                ++goalsMissed();
                break;
            }
            std::printf("%-6d %9lld %10.1f %10.1f %10.1f %10.1f %8.2f\n", round,
                        static_cast<long long>(screen->data().count), wallMs, heart.wallStallMs(), heart.cpuStallMs(),
                        uiCpu, loadAverage());
            std::fflush(stdout);
            worst = std::max(worst, heart.wallStallMs());
            worstCpu = std::max(worstCpu, heart.cpuStallMs());
            if (heart.wallStallMs() > kGoalMs) ++over;
            state.counters["file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
        }
        DeskSaveDialog::set(nullptr);
        delete shell;
        setDeskToastHost(nullptr);
        QApplication::processEvents();
    }
    if (over > 0) ++goalsMissed();
    state.counters["over_50ms"] = over;
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    state.counters["load_avg"] = loadAverage();
    BenchPharmacy::label(state);
}
BENCHMARK(BM_SalesExportYear)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tillora::bench
