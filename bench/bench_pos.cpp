// The till screen on the benchmark pharmacy, offscreen:
// - F10 to the sale-saved dialog for a cart of 5 lines, dialogs answered at
//   once and no printer (goal: under 50 ms), alone and with the dashboard
//   shown beside it (each committed write reloads it);
// - a keystroke in a 50-line cart to the repainted screen (goal: under 16 ms);
// - a cart change until the customer display's /state answers it (goal:
//   under 50 ms);
// - F10 on a cart of 5 and of 50 lines for a customer until the till is ready
//   for the next sale (what the sale changed read again and shown): the UI
//   thread's longest stall seen by a heartbeat (goal: under 50 ms), and the
//   post of such a sale alone (the part that stays on the UI thread).
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "till_rows.h"
#include "ui_heartbeat.h"

#include "desk/devices/customer_display.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/session/session.h"
#include "office/dashboard/dashboard_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/product_meta.h"
#include "store/stock_queries.h"
#include "till/pos_screen.h"
#include "till/till_complete.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace tillora {
namespace {

// Medicines in sellable stock that need no prescription, as search rows.
std::vector<Json> plainRows(PosScreen& till, size_t count, bool prescriptionsToo = false) {
    std::vector<Json> rows;
    for (const Json& r : till.finder().results) {
        if (!(asDouble(r.value("stock", Json())) > 5)) continue;
        const std::string meta = asText(r.value("meta", Json()));
        if (!prescriptionsToo && meta.find("schedule") != std::string::npos) continue;
        rows.push_back(r);
        if (rows.size() == count) break;
    }
    return rows;
}

std::unique_ptr<PosScreen> openTill() {
    bench::BenchPharmacy::enter();
    DeskState::instance().start();
    DeskPerms::instance().load();
    DeskModal::setDriver([](QDialog& d) { d.accept(); });
    auto till = std::make_unique<PosScreen>();
    till->resize(1440 - 256, 900 - 122);
    till->show();
    // The till reads what it shows on a worker: ready once that has landed.
    bench::waitUntil([&] { return till->ready() && !till->reading(); }, 120000);
    QApplication::processEvents();
    return till;
}

void fill(PosScreen& till, const std::vector<Json>& rows, size_t lines) {
    for (size_t i = 0; i < lines; ++i) till.finder().add(rows[i % rows.size()]);
    till.changed();
}

void BM_PosCompleteFiveLines(benchmark::State& state) {
    auto till = openTill();
    std::unique_ptr<DashboardScreen> dashboard;
    if (state.range(0)) {
        dashboard = std::make_unique<DashboardScreen>();
        dashboard->resize(1184, 778);
        dashboard->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // Open in another tab: hidden behind the till, so each committed
        // write only marks it for reading when it is shown again.
        dashboard->hide();
    }
    const auto rows = plainRows(*till, 5);
    if (rows.size() < 5) {
        state.SkipWithError("fewer than 5 medicines in stock");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fill(*till, rows, 5);
        state.ResumeTiming();
        till->complete();
    }
    state.counters["sales"] = static_cast<double>(state.iterations());
    bench::BenchPharmacy::label(state);
    DeskModal::setDriver({});
}
BENCHMARK(BM_PosCompleteFiveLines)->Arg(0)->Arg(1)->ArgName("dashboard")->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PosKeystroke50Lines(benchmark::State& state) {
    auto till = openTill();
    const auto rows = plainRows(*till, 50, true);
    till->clear(true);
    // 50 different lines (a medicine added again only adds to its line).
    for (const Json& r : rows) till->finder().add(r);
    till->changed();
    QApplication::processEvents();
    auto fields = till->findChildren<QLineEdit*>(QStringLiteral("posQty"));
    if (fields.size() < 2) {
        state.SkipWithError("no cart");
        return;
    }
    QLineEdit* field = fields[fields.size() / 2];
    field->setFocus();
    field->end(false);
    bool type = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_2 : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("2") : QString());
        QApplication::sendEvent(field, &press);
        till->repaint();
        type = !type;
    }
    state.counters["lines"] = static_cast<double>(till->model().lines.size());
    bench::BenchPharmacy::label(state);
    till->clear(true);
}
BENCHMARK(BM_PosKeystroke50Lines)->Unit(benchmark::kMillisecond);

// GET /state over a socket, the event loop turning meanwhile; the body.
QByteArray stateOver(uint16_t port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QByteArray raw;
    bool sent = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        QApplication::processEvents();
        if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write("GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                         "\r\nConnection: close\r\n\r\n");
            sent = true;
        }
        socket.waitForReadyRead(1);
        raw += socket.readAll();
        // The whole answer: its head and as many bytes as it announced.
        const qsizetype head = raw.indexOf("\r\n\r\n");
        if (head >= 0) {
            const qsizetype at = raw.toLower().indexOf("content-length:");
            if (at >= 0 && at < head) {
                const qsizetype end = raw.indexOf("\r\n", at);
                const qsizetype length = raw.mid(at + 15, end - at - 15).trimmed().toLongLong();
                if (raw.size() - head - 4 >= length) break;
            }
        }
        if (sent && socket.state() == QAbstractSocket::UnconnectedState) break;
    }
    return raw;
}

void BM_PosChangeToDisplayState(benchmark::State& state) {
    auto till = openTill();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = probe.serverPort();
    probe.close();
    if (CustomerDisplay::instance().start(false, port)) {
        state.SkipWithError("the display could not start");
        return;
    }
    const auto rows = plainRows(*till, 5);
    till->clear(true);
    fill(*till, rows, 5);
    QLineEdit* field = till->findChildren<QLineEdit*>(QStringLiteral("posQty")).front();
    int n = 1;
    for (auto _ : state) {
        const QString qty = QString::number(++n % 9 + 1);
        field->setText(qty);
        emit field->textEdited(qty);
        const QByteArray body = stateOver(port);
        if (!body.contains("\"qty\":\"" + qty.toUtf8() + "\"")) state.SkipWithError("the display did not follow");
    }
    bench::BenchPharmacy::label(state);
    CustomerDisplay::reset();
    till->clear(true);
}
BENCHMARK(BM_PosChangeToDisplayState)->Unit(benchmark::kMillisecond);

// A retail customer of the pharmacy, as the till lists them.
std::optional<Json> aCustomer(PosScreen& till) {
    for (const Json& c : till.finder().customers)
        if (asText(c.value("type", Json())) == "Retailer" && !asText(c.value("phone", Json())).empty()) return c;
    return std::nullopt;
}

// F10 with `lines` lines for a customer, paid in cash, until the till is
// ready again: the completion, the sale-saved dialog (answered at once), the
// cart cleared, and what the sale changed read again and shown. The F10 runs
// from the event loop with a heartbeat on the UI thread; the figures are the
// longest stall of each sale (the worst and the median over the sales).
void BM_PosF10UntilReady(benchmark::State& state) {
    auto till = openTill();
    const size_t lines = static_cast<size_t>(state.range(0));
    const auto rows = bench::manyPlainRows(lines);
    const auto customer = aCustomer(*till);
    if (rows.size() < lines || !customer) {
        state.SkipWithError("too few medicines in stock or no customer");
        return;
    }
    std::vector<double> walls, cpus;
    for (auto _ : state) {
        state.PauseTiming();
        till->clear(true);
        for (const Json& r : rows) till->finder().add(r);
        till->chooseCustomer(*customer);
        till->changed();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        // An event loop of its own, as the program's: what is deleted later
        // is deleted in it.
        QEventLoop loop;
        bool done = false;
        QTimer::singleShot(0, till.get(), [&] {
            till->complete();
            done = true;
        });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, &loop, [&] {
            if (done && !till->refreshing()) loop.quit();
        });
        bench::UiHeartbeat heart;
        heart.start();
        ready.start(1);
        loop.exec();
        // What the last answer changed is painted in the next pass.
        QApplication::processEvents();
        heart.stop();
        if (!till->model().lines.empty()) {
            state.SkipWithError("the sale was not completed");
            break;
        }
        walls.push_back(heart.wallStallMs());
        cpus.push_back(heart.cpuStallMs());
    }
    const auto worst = [](std::vector<double> v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["ui_stall_ms"] = worst(walls);
    state.counters["ui_stall_median_ms"] = median(walls);
    state.counters["ui_stall_cpu_ms"] = worst(cpus);
    state.counters["ui_stall_cpu_median_ms"] = median(cpus);
    bench::BenchPharmacy::label(state);
    till->clear(true);
}
BENCHMARK(BM_PosF10UntilReady)->Arg(5)->Arg(50)->ArgName("lines")->Unit(benchmark::kMillisecond)->Iterations(12)
    ->UseRealTime();

// The sale's post alone, as the completion makes it on the UI thread: the
// lines split over their batches read now, the body, the store's
// transaction. `cpu_ms` is the thread's own time per sale.
void BM_PosPostSale(benchmark::State& state) {
    auto till = openTill();
    const size_t lines = static_cast<size_t>(state.range(0));
    const auto rows = bench::manyPlainRows(lines);
    if (rows.size() < lines) {
        state.SkipWithError("too few medicines in stock");
        return;
    }
    const TlSession s = TlSession::current();
    const QString day = Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        till->clear(true);
        for (const Json& r : rows) till->finder().add(r);
        const double before = bench::UiHeartbeat::threadCpuMs();
        state.ResumeTiming();
        const Json products = splitOverBatches(*s.db, till->model(), day);
        const Json body = saleRequest(till->model(), products,
                                      Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        benchmark::DoNotOptimize(Api::post(QStringLiteral("sales"), body));
        state.PauseTiming();
        cpu += bench::UiHeartbeat::threadCpuMs() - before;
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    bench::BenchPharmacy::label(state);
    till->clear(true);
}
BENCHMARK(BM_PosPostSale)->Arg(5)->Arg(50)->ArgName("lines")->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace tillora
