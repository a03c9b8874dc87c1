// The eTIMS link on the UI thread, on the benchmark pharmacy:
// - draining 10,000 queued invoices against a fake KRA on 127.0.0.1 (the
//   server on a thread of its own): the UI thread's own CPU time per invoice
//   (goal under 2 ms) and its longest stall, seen by a 10 ms heartbeat timer
//   (goal under 50 ms);
// - the alert's count of unsent rows over a queue of 300,000 (goal under
//   5 ms), with few of them waiting and with all of them waiting;
// - the queue page over that queue: its reads alone and the whole reload of
//   the screen with its 2,000 rows (goal under 100 ms).
#include "bench_fake_server.h"
#include "bench_pharmacy.h"
#include "event_wait.h"

#include "admin/etims.h"
#include "admin/etims_data.h"
#include "admin/etims_screen.h"
#include "desk/state.h"
#include "desk/kit/theme.h"
#include "store/offline_db.h"
#include "support/fake_https_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace tillora {
namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}


void signedInWithLink(const QString& base) {
    bench::BenchPharmacy::enter();
    DeskState::reset();
    DeskState::instance().start();
    NetClientForTests::trust(test::FakeHttpsServer::authority());
    EtimsConfig::save(Json{{"enabled", true}, {"tin", "P051234567X"}, {"serial", "SN-1"},
                           {"url", sstr(base) + "/etims-api"}, {"cmcKey", "BENCH-KEY"}});
}

void BM_EtimsDrain10k(benchmark::State& state) {
    bench::FakeServerThread kra([](test::FakeHttpsServer& server) {
        server.route("/etims-api/saveTrnsSalesOsdc", [](const test::FakeRequest&) {
            return test::FakeAnswer::json(
                R"({"resultCd":"000","resultMsg":"It is succeeded","data":{"rcptNo":1,"rcptSign":"S","intrlData":"I","sdcId":"KRACU","vsdcRcptPbctDate":"20261214120000"}})");
        });
    });
    signedInWithLink(kra.base());
    Db& db = OfflineDb::open();
    const int64_t business = DeskState::instance().session()->businessId;
    // TILLORA_ETIMS_INVOICES shortens the run while tuning.
    const int kInvoices = qEnvironmentVariableIntValue("TILLORA_ETIMS_INVOICES") > 0
                              ? qEnvironmentVariableIntValue("TILLORA_ETIMS_INVOICES")
                              : 10000;
    for (auto _ : state) {
        state.PauseTiming();
        Etims::resetForTests();
        db.exec("DELETE FROM etims_queue");
        {
            Db::Transaction tx(db);
            db.run("INSERT INTO etims_queue (business_id, sale_id, invoice, created_at) "
                   "SELECT business_id, id, invoiceNumber, '2026-12-14 11:00:00' FROM sales WHERE business_id = ? "
                   "ORDER BY id DESC LIMIT ?",
                   {business, kInvoices});
            tx.commit();
        }
        const int64_t queued = db.count("SELECT COUNT(*) FROM etims_queue");
        state.ResumeTiming();

        // The heartbeat: the longest gap between its ticks beyond its 10 ms.
        QElapsedTimer beat;
        double worstGap = 0;
        QTimer heart;
        heart.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, static_cast<double>(beat.nsecsElapsed()) / 1e6 - 10.0);
            beat.restart();
        });
        int sent = 0;
        bool running = true;
        std::function<void()> nextRun = [&] {
            Etims::instance().sendPending(
                [&](int n) {
                    sent += n;
                    if (n == 0)
                        running = false;
                    else
                        QTimer::singleShot(0, nextRun);
                },
                [&](const QString& why) {
                    state.SkipWithError(qPrintable(why));
                    running = false;
                });
        };
        const double cpu0 = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        beat.start();
        heart.start(10);
        nextRun();
        // Asleep between events (event_wait.h), so the UI thread's CPU time
        // is the link's work and not a spinning wait.
        if (!bench::waitUntil([&] { return !running; }, 1800000))
            state.SkipWithError("the queue was not drained within 30 minutes");
        heart.stop();
        const double cpu = threadCpuMs() - cpu0;
        state.counters["invoices"] = static_cast<double>(sent);
        state.counters["queued"] = static_cast<double>(queued);
        state.counters["ui_cpu_ms_per_invoice"] = cpu / std::max(1, sent);
        state.counters["max_stall_ms"] = std::max(0.0, worstGap);
        state.counters["wall_s"] = static_cast<double>(wall.elapsed()) / 1000.0;
        // What the per-request clients leave behind: open files and threads.
        QCoreApplication::processEvents();
        state.counters["fds_after"] = static_cast<double>(QDir(QStringLiteral("/proc/self/fd")).count());
        state.counters["threads_after"] = static_cast<double>(QDir(QStringLiteral("/proc/self/task")).count());
    }
    Etims::resetForTests();
    NetClientForTests::reset();
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_EtimsDrain10k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A queue of 300,000 rows of which `waiting` are not sent.
void fillQueue(int64_t waiting) {
    bench::BenchPharmacy::enter();
    DeskState::reset();
    DeskState::instance().start();
    Db& db = OfflineDb::open();
    const int64_t business = DeskState::instance().session()->businessId;
    db.exec("DELETE FROM etims_queue");
    Db::Transaction tx(db);
    constexpr int64_t kRows = 300000;
    for (int64_t i = 1; i <= kRows; ++i) {
        const bool sent = i <= kRows - waiting;
        db.run("INSERT INTO etims_queue (business_id, sale_id, invoice, status, attempts, receipt_no, signature, "
               "created_at, sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, '2026-12-14 11:00:00', ?)",
               {business, 1000000 + i, "S-" + std::to_string(i), sent ? "Sent" : (i % 3 ? "Pending" : "Failed"),
                sent ? 0 : i % 4, sent ? Json(std::to_string(i)) : Json(), sent ? Json("SIGNATURE-TEXT") : Json(),
                sent ? Json("2026-12-14 11:01:00") : Json()});
    }
    tx.commit();
}

// The alert's statement, as desk_alerts runs it.
void BM_EtimsAlertCount(benchmark::State& state) {
    fillQueue(state.range(0));
    Db& db = OfflineDb::open();
    const int64_t business = DeskState::instance().session()->businessId;
    int64_t n = 0;
    for (auto _ : state)
        n = db.count("SELECT COUNT(*) FROM etims_queue INDEXED BY etims_queue_waiting "
                     "WHERE business_id = ? AND status IS NOT 'Sent'",
                     {business});
    state.counters["waiting"] = static_cast<double>(n);
}
BENCHMARK(BM_EtimsAlertCount)->Arg(3000)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_EtimsQueuePage(benchmark::State& state) {
    fillQueue(3000);
    const bool whole = state.range(0) == 1;
    std::unique_ptr<EtimsScreen> screen;
    if (whole) {
        screen = std::make_unique<EtimsScreen>();
        screen->resize(1184, 598);
        screen->show();
        QCoreApplication::processEvents();
    }
    Db& db = OfflineDb::open();
    const int64_t business = DeskState::instance().session()->businessId;
    for (auto _ : state) {
        if (whole) {
            // The reads run on a worker: the reload ends when they have landed and shown.
            screen->reload();
            bench::waitUntil([&] { return !screen->reading(); }, 120000);
            QCoreApplication::processEvents();
        } else {
            benchmark::DoNotOptimize(loadEtimsQueue(db, business, EtimsConfig::load()));
        }
    }
    state.SetLabel(whole ? "screen reload, 2,000 rows" : "reads");
}
BENCHMARK(BM_EtimsQueuePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
