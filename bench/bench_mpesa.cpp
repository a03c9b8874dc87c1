// Held sales and the M-Pesa prompt on the till, offscreen, on the benchmark
// pharmacy:
// - Ctrl+R with 50 held sales of 5 lines each, the last one chosen at once,
//   to the rebuilt cart (goal: under 50 ms);
// - a prompt followed to its end against a fake Daraja on 127.0.0.1 (on a
//   thread of its own) whose token, push and queries each answer after
//   300 ms: the UI thread's longest stall, seen by a 5 ms heartbeat timer
//   (goal: under 50 ms).
#include "bench_fake_server.h"
#include "bench_pharmacy.h"
#include "event_wait.h"

#include "admin/mpesa_daraja.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "support/fake_https_server.h"
#include "till/pos_screen.h"
#include "till/till_held.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tillora {
namespace {

void signedIn() {
    bench::BenchPharmacy::enter();
    DeskState::reset();
    DeskState::instance().start();
    DeskPerms::instance().load();
}

std::unique_ptr<PosScreen> showTill() {
    auto till = std::make_unique<PosScreen>();
    till->resize(1440 - 256, 900 - 122);
    till->show();
    // The till reads what it shows on a worker: ready once that has landed.
    bench::waitUntil([&] { return till->ready() && !till->reading(); }, 120000);
    QApplication::processEvents();
    return till;
}

// Five plain in-stock medicines added to the cart. A medicine sold in packs
// asks which pack: cancelled, so the line stays in single units.
void fill(PosScreen& till) {
    DeskModal::setDriver([](QDialog& d) { d.reject(); });
    size_t added = 0;
    for (const Json& r : till.finder().results) {
        if (!(asDouble(r.value("stock", Json())) > 5) || asText(r.value("meta", Json())).find("schedule") != std::string::npos)
            continue;
        till.finder().add(r);
        if (++added == 5) break;
    }
    DeskModal::setDriver({});
    till.changed();
}

void BM_PosRecallFromFifty(benchmark::State& state) {
    signedIn();
    auto till = showTill();
    const TlSession s = TlSession::current();
    fill(*till);
    std::vector<Json> held;
    for (int i = 0; i < 50; ++i) held.push_back(HeldSale::of(till->model(), QStringLiteral("Bench"), QDateTime::currentDateTime()));
    till->clear(true);
    DeskModal::setDriver([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("heldList"));
        emit list->itemClicked(list->item(list->count() - 1));
    });
    QWidget* box = till->findChild<QLineEdit*>(QStringLiteral("posSearch"));
    box->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        till->clear(true);
        TillHeld::saveHeld(*s.db, s.businessId, held);
        // The emptied cart painted before the clock runs.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        state.ResumeTiming();
        till->recall();
        QApplication::processEvents();
        if (till->model().lines.size() != 5) state.SkipWithError("the recalled cart is not whole");
    }
    DeskModal::setDriver({});
}
BENCHMARK(BM_PosRecallFromFifty)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PosPromptLongestStall(benchmark::State& state) {
    // The fake Daraja, every answer 300 ms late.
    bench::FakeServerThread daraja([](test::FakeHttpsServer& server) {
        auto late = [](const QByteArray& body) {
            test::FakeAnswer a = test::FakeAnswer::json(body);
            a.delayMs = 300;
            return a;
        };
        server.route("/oauth/v1/generate", [late](const test::FakeRequest&) { return late(R"({"access_token":"T"})"); });
        server.route("/mpesa/stkpush/v1/processrequest", [late](const test::FakeRequest&) {
            return late(R"({"ResponseCode":"0","CheckoutRequestID":"ws_CO_bench"})");
        });
        server.route("/mpesa/stkpushquery/v1/query", [late](const test::FakeRequest&) {
            return late(R"({"errorMessage":"The transaction is being processed"})");
        });
    });
    signedIn();
    NetClientForTests::trust(test::FakeHttpsServer::authority());
    Mpesa::Options o;
    o.base = daraja.base();
    Mpesa::setOptionsForTests(o);
    DeskMpesa::install(&Mpesa::instance());
    DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{100, 5});
    MpesaConfig::save(Json{{"enabled", true}, {"key", "K"}, {"secret", "S"}, {"shortcode", "174379"}, {"passkey", "P"}});
    auto till = showTill(); // the link is read as the till opens
    fill(*till);
    // Nothing in cash: the M-Pesa row takes the whole total.
    till->model().typePay(0, QStringLiteral("0"));
    const Json types = Api::get(QStringLiteral("payment-types"))["data"];
    for (const Json& t : types)
        if (asText(t["name"]).find("esa") != std::string::npos) till->addPay(t);
    DeskModal::setDriver([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("mpesaPhone"))->setText(QStringLiteral("0712345678"));
        d.accept();
    });
    std::vector<qint64> stalls;
    for (auto _ : state) {
        qint64 longest = 0;
        QToolButton* prompt = till->findChild<QToolButton*>(QStringLiteral("posStk"));
        if (!prompt) {
            state.SkipWithError("no M-Pesa payment type with a prompt");
            break;
        }
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
        });
        heartbeat.start(5);
        prompt->click();
        bool seen = false;
        // Until the waiting dialog came and went (five tries without an answer).
        bench::waitUntil(
            [&] {
                const bool open = till->findChild<QDialog*>(QStringLiteral("mpesaWaiting")) != nullptr;
                seen = seen || open;
                return seen && !open;
            },
            20000);
        heartbeat.stop();
        if (!seen) state.SkipWithError("the prompt never waited");
        stalls.push_back(longest);
    }
    // The first prompt of the process also loads the system's certificate
    // authorities; the later ones show the steady state.
    if (!stalls.empty()) {
        state.counters["first_prompt_stall_ms"] = static_cast<double>(stalls.front());
        state.counters["longest_stall_ms"] =
            static_cast<double>(stalls.size() > 1 ? *std::max_element(stalls.begin() + 1, stalls.end()) : stalls.front());
    }
    DeskModal::setDriver({});
    DeskMpesa::setScheduleForTests(std::nullopt);
    DeskMpesa::install(nullptr);
    Mpesa::setOptionsForTests(std::nullopt);
    till.reset();
}
BENCHMARK(BM_PosPromptLongestStall)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tillora
