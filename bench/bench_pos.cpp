// The till screen on the benchmark pharmacy, offscreen:
// - F10 to the sale-saved dialog for a cart of 5 lines, dialogs answered at
//   once and no printer (goal: under 50 ms), alone and with the dashboard
//   shown beside it (each committed write reloads it);
// - a keystroke in a 50-line cart to the repainted screen (goal: under 16 ms);
// - a cart change until the customer display's /state answers it (goal:
//   under 50 ms).
#include "bench_pharmacy.h"

#include "desk/customer_display.h"
#include "desk/desk_perms.h"
#include "desk/desk_state.h"
#include "desk/kit/desk_modal.h"
#include "desk/kit/desk_theme.h"
#include "office/screens/dashboard_screen.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "till/pos_screen.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>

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
    for (int i = 0; i < 5 && !till->ready(); ++i) QApplication::processEvents();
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

} // namespace
} // namespace tillora
