// `bench_start`: the program's start in a fresh process, from main() until the
// sign-in screen shows, on the benchmark pharmacy.
//
// BM_StartToSignIn copies the pharmacy (TILLORA_BENCH_DB, or the small one
// made on the spot) into a data folder of its own where nobody is signed in,
// then starts this program again once as a warm-up (the copy's first open)
// and three times measured, each with the file's pages dropped from the
// system's cache first (cold, as after switching the computer on). Each child builds what runApp builds (the
// program's seams, the palette and theme, the main window with the root view
// and its 1.4 s splash) and runs the event loop with a 5 ms heartbeat from its
// first turn until the sign-in screen shows with the splash's cross-fade
// over; then the owner signs in (the password typed, "Sign in" clicked) until
// the dashboard shows its figures, with a heartbeat of its own; then it closes
// the database as the program does on exit. Per start: the
// UI thread's longest stall in wall time and in its own CPU time, the wall
// time and UI CPU time from main() to the sign-in screen, the UI CPU time
// spent before the first turn (the application, the theme, the window), the
// load average, and for the sign-in its longest stall in wall and CPU time
// and the time from the click to the dashboard's figures. Goal: no stall over 50 ms; the program exits with 1 when
// one passes it.
#include "bench_goal.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "admin/update_checker.h"
#include "app/install_program.h"
#include "app/tillora_desktop.h"
#include "app/window.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/fields.h"
#include "desk/screen.h"
#include "desk/screens/shell.h"
#include "desk/screens/sign_in.h"
#include "desk/state.h"
#include "platform/app_folders.h"
#include "platform/secrets.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

int& tillora::bench::goalsMissed() {
    static int missed = 0;
    return missed;
}

namespace tillora::bench {
namespace {

constexpr double kGoalMs = 50;
constexpr int kBoundMs = 120000;
// The child's data folder; set, this process is a start to measure.
constexpr const char* kChildRoot = "TILLORA_BENCH_START_ROOT";
constexpr const char* kResultTag = "start-result";

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// One start, as runApp makes it (without the single-instance lock and the
// platform's window hooks, which have nothing to do here): prints one result
// line and answers the exit code.
int runChild(int argc, char** argv, const QString& dataRoot) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Tillora Desktop POS"));
    QApplication::setApplicationVersion(QString::fromLatin1(UpdateChecker::kVersion));
    installProgram();
    // The benchmark's data folder instead of the platform's.
    AppFolders::setRoot(dataRoot);
    readDeskDark();
    applyDeskTheme(app);

    AppWindow window;
    window.place();
    setDeskToastHost(&window);
    UiHeartbeat heart;
    double cpuBeforeLoop = 0, firstTurnMs = 0;
    // Queued before the window shows, so it runs in the loop's first turn,
    // ahead of the root view's start-up.
    QTimer::singleShot(0, &app, [&] {
        firstTurnMs = msSince(sinceMain);
        heart.start();
    });
    window.show();
    cpuBeforeLoop = UiHeartbeat::threadCpuMs();
    TilloraDesktop* root = window.root();
    const bool shown = waitUntil(
        [root] { return root->ready() && dynamic_cast<DeskSignIn*>(root->screen()) && !root->fadingScreen(); },
        kBoundMs);
    QApplication::processEvents();
    heart.stop();
    const double wallMs = msSince(sinceMain);
    const double uiCpuMs = UiHeartbeat::threadCpuMs();
    const double startLoad = loadAverage();

    // Then the owner signs in, as a person would a moment later: the
    // password typed, "Sign in" clicked in a turn of the event loop, until
    // the dashboard shows its figures (its read from the still cold file).
    double signInStall = -1, signInCpuStall = -1, figuresMs = -1;
    if (auto* form = dynamic_cast<DeskSignIn*>(root->screen())) {
        form->setCreateMode(false);
        form->emailField()->setText(QStringLiteral("owner@bench.ke"));
        form->passwordField()->setText(QStringLiteral("bench-password"));
        QApplication::processEvents();
        UiHeartbeat signInHeart;
        QElapsedTimer sinceClick;
        signInHeart.start();
        sinceClick.start();
        QPushButton* button = form->submitButton();
        QTimer::singleShot(0, button, [button] { button->click(); });
        const auto dashboard = [root]() -> const DeskScreen* {
            DeskShell* shell = root->shell();
            if (!shell || !shell->booted() || shell->tabCount() == 0) return nullptr;
            if (shell->tabModule(shell->activeTab()) != QLatin1String("dashboard")) return nullptr;
            return dynamic_cast<const DeskScreen*>(shell->tabScreen(shell->activeTab()));
        };
        if (waitUntil(
                [&] {
                    const DeskScreen* screen = dashboard();
                    return screen && !screen->reading() && screen->status() == DeskScreen::Status::shown;
                },
                kBoundMs)) {
            figuresMs = msSince(sinceClick);
            QApplication::processEvents();
            signInHeart.stop();
            signInStall = signInHeart.wallStallMs();
            signInCpuStall = signInHeart.cpuStallMs();
        }
    }
    std::printf("%s %d %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", kResultTag, shown ? 1 : 0,
                heart.wallStallMs(), heart.cpuStallMs(), wallMs, uiCpuMs, cpuBeforeLoop, firstTurnMs, startLoad,
                signInStall, signInCpuStall, figuresMs);
    std::fflush(stdout);
    // The next start finds nobody signed in again.
    SignInToken::clear();
    setDeskToastHost(nullptr);
    window.hide();
    // As the program ends: the database closed cleanly, so the next start
    // opens it without the check that follows a kill.
    OfflineDb::close();
    return shown ? 0 : 1;
}

struct StartResult {
    bool shown = false;
    double stallMs = 0, stallCpuMs = 0, wallMs = 0, uiCpuMs = 0, cpuBeforeLoopMs = 0, firstTurnMs = 0, load = 0;
    // The sign-in that follows (negative: the dashboard never showed).
    double signInStallMs = -1, signInCpuMs = -1, figuresMs = -1;
};

// The database's pages out of the system's file cache (this file's only, the
// rest of the machine untouched): each start reads its file from the disk,
// as the first start after the computer is switched on does.
void dropFromCache(const QString& support) {
    for (const char* end : {"", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(QDir(support).filePath(QStringLiteral("tillora_offline.db")) +
                                                  QLatin1String(end));
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

std::optional<StartResult> startOnce(const QString& root) {
    dropFromCache(QDir(root).filePath(QStringLiteral("support")));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRoot), root);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(kBoundMs * 2)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(kResultTag)) continue;
        StartResult r;
        int shown = 0;
        if (std::sscanf(line.constData() + std::strlen(kResultTag), "%d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf",
                        &shown, &r.stallMs, &r.stallCpuMs, &r.wallMs, &r.uiCpuMs, &r.cpuBeforeLoopMs,
                        &r.firstTurnMs, &r.load, &r.signInStallMs, &r.signInCpuMs, &r.figuresMs) != 11)
            return std::nullopt;
        r.shown = shown == 1;
        return r;
    }
    return std::nullopt;
}

void BM_StartToSignIn(benchmark::State& state) {
    // The pharmacy file as made, copied where the child's program looks for
    // its database; no sign-in token in its preferences.
    const char* named = std::getenv("TILLORA_BENCH_DB");
    const QString source = named && *named && QFileInfo::exists(QString::fromLocal8Bit(named))
                               ? QFileInfo(QString::fromLocal8Bit(named)).absoluteFilePath()
                               : BenchPharmacy::sourceFile();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("start"));
    const QString support = QDir(root).filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    if (!QFile::copy(source, QDir(support).filePath(QStringLiteral("tillora_offline.db")))) {
        state.SkipWithError("cannot copy the benchmark pharmacy");
        ++goalsMissed();
        return;
    }
    double worst = 0, worstCpu = 0;
    int over = 0;
    std::vector<double> stalls, stallCpus, walls, uiCpus, signInStalls, signInCpus;
    int signInOver = 0;
    for (auto _ : state) {
        std::printf("%-7s %9s %9s %9s %9s %12s %12s %7s | %15s %13s %10s\n", "start", "stall_ms", "cpu_ms",
                    "wall_ms", "ui_cpu_ms", "cpu_pre_ms", "1st_turn_ms", "load", "sign_in_stall", "sign_in_cpu",
                    "figures_ms");
        // Start 0 is the copy's first open (the warm-up), 1 to 3 are measured.
        for (int round = 0; round <= 3; ++round) {
            const auto r = startOnce(root);
            if (!r || !r->shown) {
                state.SkipWithError("the sign-in screen never showed");
                ++goalsMissed();
                return;
            }
            std::printf("%-7s %9.1f %9.1f %9.1f %9.1f %12.1f %12.1f %7.2f | %15.1f %13.1f %10.1f\n",
                        round == 0 ? "warm-up" : std::to_string(round).c_str(), r->stallMs, r->stallCpuMs, r->wallMs,
                        r->uiCpuMs, r->cpuBeforeLoopMs, r->firstTurnMs, r->load, r->signInStallMs, r->signInCpuMs,
                        r->figuresMs);
            std::fflush(stdout);
            if (round == 0) continue;
            stalls.push_back(r->stallMs);
            stallCpus.push_back(r->stallCpuMs);
            walls.push_back(r->wallMs);
            uiCpus.push_back(r->uiCpuMs);
            worst = std::max(worst, r->stallMs);
            worstCpu = std::max(worstCpu, r->stallCpuMs);
            if (r->stallMs > kGoalMs) ++over;
            signInStalls.push_back(r->signInStallMs);
            signInCpus.push_back(r->signInCpuMs);
            if (r->signInStallMs < 0) {
                state.SkipWithError("the dashboard never showed its figures after the sign-in");
                ++goalsMissed();
                return;
            }
            if (r->signInStallMs > kGoalMs) ++signInOver;
        }
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    if (over > 0 || signInOver > 0) ++goalsMissed();
    state.counters["over_50ms"] = over;
    state.counters["sign_in_over_50ms"] = signInOver;
    state.counters["median_sign_in_stall_ms"] = median(signInStalls);
    state.counters["median_sign_in_cpu_ms"] = median(signInCpus);
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["median_stall_cpu_ms"] = median(stallCpus);
    state.counters["median_wall_ms"] = median(walls);
    state.counters["median_ui_cpu_ms"] = median(uiCpus);
    state.counters["load_avg"] = loadAverage();
    state.SetLabel(QFileInfo(source).fileName().toStdString());
}
BENCHMARK(BM_StartToSignIn)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tillora::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString childRoot = qEnvironmentVariable(tillora::bench::kChildRoot);
    if (!childRoot.isEmpty()) return tillora::bench::runChild(argc, argv, childRoot);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return tillora::bench::goalsMissed() > 0 ? 1 : 0;
}
