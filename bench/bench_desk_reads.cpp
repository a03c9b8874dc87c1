// The reads that run on the UI thread after every committed write while
// their screen is shown: the dashboard's figures (goal: under 50 ms) and the
// alert list (goal: under 20 ms), on the benchmark pharmacy. A till sale
// raises the data tick, so each of these is time the window stands still.
// Also the lists a screen reads when it opens: credit control, loyalty, the
// medicine picker.
#include "bench_pharmacy.h"

#include "desk/navigation/alerts.h"
#include "desk/settings.h"
#include "desk/kit/pickers.h"
#include "desk/session/session.h"
#include "office/credit_data.h"
#include "office/dashboard/dashboard_data.h"
#include "office/shift_data.h"
#include "store/db.h"
#include "store/offline_db.h"
#include "store/pharmacy_logic.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

void BM_DashboardLoad(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    for (auto _ : state) benchmark::DoNotOptimize(loadDashboard(session));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DashboardLoad)->Unit(benchmark::kMillisecond);

void BM_AlertsLoad(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    // The desktop's own tables (the eTIMS queue, the fridge log), as the
    // program's start makes them.
    ensureDeskSchema(OfflineDb::open());
    for (auto _ : state) benchmark::DoNotOptimize(loadAlerts());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_AlertsLoad)->Unit(benchmark::kMillisecond);

// The open shift's takings as the shift screen reads them, on showing and
// again inside the closing transaction (goal: under 50 ms): a shift opened at
// the start of the last day of trade, and one left open for a week.
void BM_ShiftTakings(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const QString last = qstr(db.text("SELECT MAX(created_at) FROM sales WHERE business_id = ?", {session.businessId}));
    const QDate day = QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd")).addDays(-state.range(0) + 1);
    const QString opened = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    double expected = 0;
    for (auto _ : state) expected = readShiftTakings(db, session.businessId, opened).expected(0);
    state.counters["days"] = static_cast<double>(state.range(0));
    state.counters["expected"] = expected;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_ShiftTakings)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

// 50 pasted M-Pesa confirmations read, stored and matched (goal: under 1 s):
// those of the last day's M-Pesa sales, whose codes the sales' notes carry
// (range 1), and 50 that no sale names (range 0), which are looked for in
// every sale and then by amount. The stored rows are removed after each
// round, outside the timing.
void BM_MpesaImport50(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const bool known = state.range(0) == 1;
    const auto sales = db.query(
        "SELECT s.saleDate, json_extract(s.meta, '$.notes') AS code, sp.amount FROM sales s "
        "JOIN sale_payment_types sp ON sp.sale_id = s.id JOIN payment_types pt ON pt.id = sp.payment_type_id "
        "WHERE s.business_id = ? AND pt.name = 'M-Pesa' AND json_extract(s.meta, '$.notes') IS NOT NULL "
        "ORDER BY s.id DESC LIMIT 50",
        {session.businessId});
    QString text;
    int n = 0;
    for (const Json& sale : sales) {
        const QDateTime when = QDateTime::fromString(qstr(asText(sale["saleDate"])).left(19).replace(' ', 'T'), Qt::ISODate);
        const QString code = known ? qstr(asText(sale["code"])) : QStringLiteral("QZ%1").arg(++n, 8, 10, QLatin1Char('0'));
        text += QStringLiteral("%1 Confirmed. Ksh%2 received from JOHN DOE 0712345678 on %3 at %4. New M-PESA balance "
                               "is Ksh1,000.00.\n")
                    .arg(code, QString::number(asDouble(sale["amount"]), 'f', 2),
                         when.toString(QStringLiteral("d/M/yy")), when.toString(QStringLiteral("h:mm AP")));
    }
    int matched = 0;
    for (auto _ : state) {
        const auto messages = parseMpesaMessages(text);
        benchmark::DoNotOptimize(importMpesaMessages(db, session.businessId, messages));
        state.PauseTiming();
        matched = db.count("SELECT COUNT(*) FROM mpesa_messages WHERE matched_sale_id IS NOT NULL");
        db.run("DELETE FROM mpesa_messages");
        state.ResumeTiming();
    }
    state.counters["messages"] = static_cast<double>(sales.size());
    state.counters["matched"] = matched;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_MpesaImport50)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Credit control's list of customers by debt (goal: under 100 ms): without a
// search and searching part of a phone number.
void BM_CreditList(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const QString search = state.range(0) ? QStringLiteral("07") : QString();
    size_t rows = 0;
    for (auto _ : state) rows = loadCreditRows(*session.db, session.businessId, search).size();
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_CreditList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The loyalty list: every customer's balance of points, the largest first
// (97,010 loyalty rows on the large pharmacy).
void BM_LoyaltyList(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t rows = 0;
    for (auto _ : state) rows = loadLoyaltyRows(*session.db, session.businessId).size();
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_LoyaltyList)->Unit(benchmark::kMillisecond);

// The medicine picker of purchase orders, quotations and packs, by medicine
// and by batch: opened (the box empty) and a key typed ("a", "amox", a text
// found nowhere). It reads on a worker: goal under 20 ms a key.
void BM_MedicinePicker(benchmark::State& state, const char* text, bool batches) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t rows = 0;
    for (auto _ : state) rows = medicineRows(session, QString::fromLatin1(text), batches).size();
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK_CAPTURE(BM_MedicinePicker, opened, "", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, a, "a", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, amox, "amox", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, nowhere, "zzqx", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, batches_opened, "", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, batches_amox, "amox", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedicinePicker, batches_nowhere, "zzqx", true)->Unit(benchmark::kMillisecond);

// The pickers as a user types into them: words typed one key at a time, each
// key's read timed as the picker's worker runs it (on a read-only connection
// of its own): the medicine picker by medicine (range 0) and by batch (1),
// and the medicine field's suggestions (2). Reports the slowest key and the
// mean over every key (goal: each key under 20 ms).
void BM_PickerPerKey(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    TlSession session = TlSession::current();
    Db::Options options;
    options.create = false;
    options.readOnly = true;
    const auto worker = Db::open(session.db->path(), options);
    session.db = worker.get();
    const int mode = static_cast<int>(state.range(0));
    const char* words[] = {"amoxicillin", "paracetamol 500", "cold", "zzqx", "Cetirizine syrup", "B12"};
    double worst = 0, total = 0;
    int keys = 0;
    std::string worstText;
    for (auto _ : state) {
        for (const char* word : words) {
            const QString whole = QString::fromUtf8(word);
            for (qsizetype n = 1; n <= whole.size(); ++n) {
                const QString typed = whole.left(n);
                QElapsedTimer key;
                key.start();
                if (mode == 2) benchmark::DoNotOptimize(medicineFieldRows(session, typed));
                else benchmark::DoNotOptimize(medicineRows(session, typed, mode == 1));
                const double ms = static_cast<double>(key.nsecsElapsed()) / 1e6;
                total += ms;
                ++keys;
                if (ms > worst) {
                    worst = ms;
                    worstText = typed.toStdString();
                }
            }
        }
    }
    state.counters["keys"] = keys;
    state.counters["worst_key_ms"] = worst;
    state.counters["mean_key_ms"] = keys ? total / keys : 0;
    state.SetLabel(std::to_string(bench::BenchPharmacy::sales() / 1000) + "k sales; slowest key: \"" + worstText +
                   "\"");
}
BENCHMARK(BM_PickerPerKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
