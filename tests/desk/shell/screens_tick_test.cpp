// Every screen of the module table shown in the main window while a sale, a
// purchase and a customer's debt payment are posted through the store (as the
// till and the screens post them) and the data tick their writes raise: each
// screen's reread then runs off the UI thread, and a screen that shows
// nothing of the database (fixed texts, forms, this computer's settings) is
// not read again at all. The rule checked is
// structural, since a timed check would be flaky on a loaded machine; the UI
// thread's longest stall from each write until the screen shows its reread
// is printed beside it. The figures that count are the benchmark's
// (bench_screens_open), on the large pharmacy.
#include "screen_writes.h"
#include "desk/worker.h"
#include "shell_fixture.h"
#include "ui_heartbeat.h"

#include "support/shop_builders.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace tillora::test {
namespace {

class ScreensTick : public ShellTest {};

// Until the screen has loaded again after `loadsBefore` loads and shows what
// it read (a list it reads by itself after the page shows included), bounded
// so that a screen that never answers fails rather than hangs.
void waitUntilReread(DeskScreen* screen, int loadsBefore) {
    QElapsedTimer waited;
    waited.start();
    auto busy = [screen, loadsBefore] {
        return screen->loadCount() <= loadsBefore || screen->reading() ||
               screen->status() == DeskScreen::Status::unread || screen->status() == DeskScreen::Status::loading;
    };
    while (busy() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(screen->loadCount(), loadsBefore) << "the data tick did not reload the shown screen";
    while (!screen->readOffUiThread() && deskWorkerPool()->activeThreadCount() > 0 &&
           waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

TEST_F(ScreensTick, every_shown_screen_rereads_off_the_ui_thread_after_a_sale_a_purchase_and_a_payment) {
    signIn();
    // What the writes need: a medicine in stock, a supplier, a customer who
    // owes (a sale on credit) and a payment method, made through the store.
    const int64_t cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    const int64_t amoxil = addProduct("Amoxil 500mg", {{"AMX-1", 500, "2031-06-30", 8, 12}});
    addParty("Dawa Distributors", "Supplier");
    const int64_t wanjiru = addParty("Wanjiru Kamau");
    addSale({{amoxil, "AMX-1", 20, 12}}, cash, 0, wanjiru);
    const TlSession session = TlSession::current();
    bench::ScreenWrites writes(*session.db, session.businessId);
    using Kind = bench::ScreenWrites::Kind;

    openShell();
    std::printf("%-18s %-9s %-10s %12s %12s\n", "module", "write", "reread on", "stall_ms", "stall_cpu_ms");
    QStringList onUi;
    int checked = 0, ignored = 0;
    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        DeskNav::instance().open(m.id);
        QApplication::processEvents();
        auto* screen = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
        if (!screen) continue;
        waitUntilReread(screen, 0);
        for (const Kind kind : {Kind::sale, Kind::purchase, Kind::payment}) {
            SCOPED_TRACE(qUtf8Printable(m.id + QLatin1Char(' ') + QString::fromLatin1(bench::ScreenWrites::name(kind))));
            bench::UiHeartbeat heart;
            heart.start();
            const int loads = screen->loadCount();
            // The write runs in a turn of the event loop, as the key or click
            // that starts it does.
            QTimer::singleShot(0, [&writes, kind] { writes.write(kind); });
            QApplication::processEvents();
            if (!screen->followsData()) {
                // Shows nothing of the database: the tick leaves it as it is.
                QApplication::processEvents();
                heart.stop();
                EXPECT_EQ(screen->loadCount(), loads) << "the data tick reloaded a screen that shows no data";
                EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
                std::printf("%-18s %-9s %-10s %12.1f %12.1f\n", qUtf8Printable(m.id), bench::ScreenWrites::name(kind),
                            "not read", heart.wallStallMs(), heart.cpuStallMs());
                ++ignored;
                continue;
            }
            waitUntilReread(screen, loads);
            heart.stop();
            const bool off = screen->readOffUiThread();
            std::printf("%-18s %-9s %-10s %12.1f %12.1f\n", qUtf8Printable(m.id), bench::ScreenWrites::name(kind),
                        off ? "worker" : "UI thread", heart.wallStallMs(), heart.cpuStallMs());
            if (!off)
                onUi << m.id + QLatin1Char(' ') + QString::fromLatin1(bench::ScreenWrites::name(kind));
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(ignored, 0);
    EXPECT_TRUE(onUi.isEmpty()) << "reread on the UI thread after a write: " << onUi.join(", ").toStdString();
    EXPECT_EQ(session.db->text("PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace tillora::test
