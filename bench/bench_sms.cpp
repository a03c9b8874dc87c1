// The SMS link on the UI thread: 200 messages sent one after the other to a
// fake gateway on 127.0.0.1 (on a thread of its own), each logged, with the
// UI thread's longest stall seen by a 5 ms heartbeat timer, in wall time and
// in the UI thread's own CPU time (goal under 50 ms), and the time per
// message.
#include "bench_fake_server.h"
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "admin/sms.h"
#include "desk/state.h"
#include "desk/kit/theme.h"
#include "store/db.h"
#include "store/offline_db.h"
#include "support/fake_https_server.h"

#include <QApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace tillora {
namespace {


void BM_Sms200(benchmark::State& state) {
    bench::FakeServerThread gateway([](test::FakeHttpsServer& server) {
        server.route("/version1/messaging", [](const test::FakeRequest&) {
            return test::FakeAnswer::json(
                R"({"SMSMessageData":{"Message":"Sent to 1/1","Recipients":[{"status":"Success"}]}})", 201);
        });
    });
    bench::BenchPharmacy::enter();
    DeskState::reset();
    DeskState::instance().start();
    NetClientForTests::trust(test::FakeHttpsServer::authority());
    SmsConfig::save(Json{{"enabled", true}, {"username", "sandbox"}, {"apiKey", "BENCH-KEY"},
                         {"sandboxUrl", sstr(gateway.base())}});
    QObject context;
    double worstGap = 0, worstCpu = 0;
    int accepted = 0;
    for (auto _ : state) {
        bench::UiHeartbeat heart;
        int sent = 0;
        bool running = true;
        std::function<void()> next = [&] {
            if (sent == 200) {
                running = false;
                return;
            }
            Sms::send(&context, QStringLiteral("0712%1").arg(100000 + sent), QStringLiteral("Hello, your refill is due."),
                      QStringLiteral("Bench"), [&](const QString& status) {
                          ++sent;
                          accepted += Sms::accepted(status) ? 1 : 0;
                          next();
                      });
        };
        heart.start();
        next();
        const bool ended = bench::waitUntil([&] { return !running; }, 600000);
        heart.stop();
        if (!ended) state.SkipWithError("the messages were not all answered within 10 minutes");
        worstGap = std::max(worstGap, heart.wallStallMs());
        worstCpu = std::max(worstCpu, heart.cpuStallMs());
    }
    state.counters["messages"] = 200;
    state.counters["accepted"] = accepted;
    state.counters["worst_stall_ms"] = worstGap;
    state.counters["worst_stall_cpu_ms"] = worstCpu;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_Sms200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
