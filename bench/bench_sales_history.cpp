// The sales history and the day end on the benchmark pharmacy. Goals: the
// list of today under 30 ms, this month under 100 ms and this year (about
// 150,000 sales) under 500 ms to the first screenful, the figures of every
// matching sale included; a sale's panel (GET sales/<id>) under 20 ms; the
// day end's figures under 50 ms. The list also reloads on every committed
// write while shown.
#include "bench_pharmacy.h"

#include "desk/formats.h"
#include "desk/session/session.h"
#include "office/day_end_data.h"
#include "office/sales_history_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

const char* const kPeriods[] = {"Today", "This month", "This year"};

// The pharmacy's last day of trade: "today" of the history and the day end
// (the benchmark's own today has no sales yet at noon).
QDate lastTradeDay(Db& db, int64_t businessId) {
    const QString last = qstr(db.text("SELECT MAX(saleDate) FROM sales WHERE business_id = ?", {businessId}));
    return QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd"));
}

void BM_SalesHistory(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    SalesQuery query;
    query.range = DateRange::preset(QString::fromUtf8(kPeriods[state.range(0)]),
                                    lastTradeDay(*session.db, session.businessId));
    if (state.range(1)) query.search = QStringLiteral("07"); // part of a phone number
    SalesList list;
    for (auto _ : state) list = loadSales(*session.db, session.businessId, query);
    state.counters["matching"] = static_cast<double>(list.count);
    state.counters["shown"] = static_cast<double>(list.rows.size());
    state.SetLabel(kPeriods[state.range(0)]);
}
BENCHMARK(BM_SalesHistory)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({2, 1})
    ->ArgNames({"period", "search"})->Unit(benchmark::kMillisecond);

// Every sale of the year, as the export reads them.
void BM_SalesHistoryExportRead(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    SalesQuery query;
    query.range = DateRange::preset(QStringLiteral("This year"));
    size_t rows = 0;
    for (auto _ : state) rows = loadSales(*session.db, session.businessId, query, 0).rows.size();
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_SalesHistoryExportRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The panel of the newest sale and of one with returns.
void BM_SalePanel(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const Json id = state.range(0)
                        ? db.scalar("SELECT sale_id FROM sale_returns WHERE business_id = ? ORDER BY id DESC LIMIT 1",
                                    {session.businessId})
                        : db.scalar("SELECT MAX(id) FROM sales WHERE business_id = ?", {session.businessId});
    const QString path = QStringLiteral("sales/") + QString::number(asInt(id));
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(path));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_SalePanel)->Arg(0)->Arg(1)->ArgName("returned")->Unit(benchmark::kMillisecond);

// The day end's figures of the busiest recent day.
void BM_DayEndFigures(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const QDate day = lastTradeDay(*session.db, session.businessId);
    DayFigures f;
    for (auto _ : state) f = loadDayFigures(*session.db, session.businessId, day);
    state.counters["sales"] = static_cast<double>(f.saleCount);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DayEndFigures)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
