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
    for (const DeskModule& m : deskModules()) {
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

// A screen closed while its read is still out (a slow disk, a busy machine)
// must take everything it made with it: the grid, the search box and the
// buttons it keeps outside the page until the list lands.
TEST_F(ScreensOpen, a_screen_closed_before_its_read_lands_leaves_no_widget_behind) {
    signIn();
    openShell();
    settle();
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    QStringList left;
    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        DeskNav::instance().open(m.id);
        // No event runs between the opening and the closing: the read is out.
        shell->closeTab(shell->activeTab());
        bench::waitUntilPoolIdle(30000, 10);
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && !w->parentWidget() && !w->isVisible()) {
                left << m.id + QStringLiteral(": ") + QString::fromLatin1(w->metaObject()->className()) +
                            QStringLiteral(" \"") + w->objectName() + QLatin1Char('"');
                before.insert(w);
            }
    }
    EXPECT_TRUE(left.isEmpty()) << "left behind:\n" << left.join('\n').toStdString();
}

} // namespace
} // namespace tillora::test
