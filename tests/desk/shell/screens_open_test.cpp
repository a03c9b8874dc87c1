// Every screen of the module table opened in the main window, one after the
// other: the window never waits on a screen's read. The rule checked is
// structural (each screen's data read ran off the UI thread), since a timed
// check would be flaky on a loaded machine; the UI thread's longest stall
// while each screen opens is printed beside it. The figures that count are
// the benchmark's, on the large pharmacy.
#include "screen_wait.h"
#include "shell_fixture.h"
#include "ui_heartbeat.h"

#include "store/pharmacy_logic.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThreadPool>

#include <cstdio>

namespace tillora::test {

namespace {

class ScreensOpen : public ShellTest {};

TEST_F(ScreensOpen, every_screen_reads_off_the_ui_thread_and_its_stall_is_printed) {
    signIn();
    openShell();
    std::printf("%-18s %-10s %12s %12s\n", "module", "read on", "stall_ms", "stall_cpu_ms");
    QStringList onUi;
    for (const DeskModule& m : kDeskModules()) {
        if (!m.builder) continue;
        bench::UiHeartbeat heart;
        heart.start();
        DeskNav::instance().open(m.id);
        QApplication::processEvents();
        auto* screen = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
        if (!screen) {
            heart.stop();
            std::printf("%-18s %-10s %12.1f %12.1f\n", qUtf8Printable(m.id), "no read", heart.wallStallMs(),
                        heart.cpuStallMs());
            continue;
        }
        bench::waitUntilRead(screen, 30000, 10);
        heart.stop();
        const bool off = screen->readOffUiThread();
        std::printf("%-18s %-10s %12.1f %12.1f\n", qUtf8Printable(m.id), off ? "worker" : "UI thread",
                    heart.wallStallMs(), heart.cpuStallMs());
        if (!off) onUi << m.id;
    }
    EXPECT_TRUE(onUi.isEmpty()) << "read on the UI thread: " << onUi.join(", ").toStdString();
}

} // namespace
} // namespace tillora::test
