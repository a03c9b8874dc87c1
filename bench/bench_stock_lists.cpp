// Supplier Prices and the Reorder List on the benchmark pharmacy: each
// supplier's prices of the medicine bought most often (goal under 20 ms, read
// on the UI thread) and the medicines below their reorder level counted on
// sellable stock (goal under 100 ms), checked once against the sellable stock
// Smart Reorder counts for the same medicines; and the Reorder List's showing
// with the UI thread's longest stall (goal under 50 ms).
#include "bench_pharmacy.h"
#include "bench_show_page.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/session/session.h"
#include "stock/reorder_list_data.h"
#include "stock/reorder_list_screen.h"
#include "stock/smart_reorder_data.h"
#include "stock/supplier_prices_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

std::string benchDay() { return sstr(Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"))); }

void BM_SupplierPrices(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Json busiest = *session.db->queryOne(
        "SELECT pd.product_id, COUNT(*) n FROM purchase_details pd JOIN purchases p ON p.id = pd.purchase_id "
        "WHERE p.business_id = ? GROUP BY pd.product_id ORDER BY n DESC LIMIT 1",
        {session.businessId});
    const int64_t product = asInt(busiest["product_id"]);
    size_t rows = 0;
    for (auto _ : state) rows = supplierPrices(*session.db, session.businessId, product).size();
    state.counters["lines"] = num(busiest["n"]);
    state.counters["suppliers"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_SupplierPrices)->Unit(benchmark::kMillisecond);

void BM_ReorderList(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    std::vector<Json> rows;
    double callUs = 0, bareUs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = reorderList(*session.db, session.businessId, benchDay());
        callUs += t.nsecsElapsed() / 1000.0;
        // The bare SQL: only how many medicines are below their level.
        t.restart();
        benchmark::DoNotOptimize(session.db->count(
            "SELECT COUNT(*) FROM products p WHERE p.business_id = ? AND p.alert_qty > COALESCE((SELECT "
            "SUM(s.productStock) FROM stocks s WHERE s.product_id = p.id AND s.productStock > 0 AND (s.expire_date "
            "IS NULL OR s.expire_date = '' OR s.expire_date >= ?) AND NOT EXISTS (SELECT 1 FROM batch_holds h "
            "WHERE h.product_id = s.product_id AND COALESCE(h.batch_no, '') = COALESCE(s.batch_no, ''))), 0)",
            {session.businessId, benchDay()}));
        bareUs += t.nsecsElapsed() / 1000.0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["call_us"] = callUs / n;
    state.counters["bare_sql_us"] = bareUs / n;
    state.counters["ratio"] = bareUs > 0 ? callUs / bareUs : 0;
    // Outside the timing: every listed medicine's stock is the sellable stock
    // Smart Reorder counts for it.
    std::map<int64_t, double> smart;
    for (const Json& c : reorderCandidates(*session.db, session.businessId, ReorderSettings{}, Clock::now().date()))
        smart[asInt(c["id"])] = num(c["stock"]);
    int differ = 0;
    for (const Json& r : rows) {
        const auto at = smart.find(asInt(r["id"]));
        if (at == smart.end() || at->second != num(r["qty"])) ++differ;
    }
    state.counters["listed"] = static_cast<double>(rows.size());
    state.counters["medicines"] = static_cast<double>(
        session.db->count("SELECT COUNT(*) FROM products WHERE business_id = ?", {session.businessId}));
    state.counters["differs_from_smart_reorder"] = differ;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_ReorderList)->Unit(benchmark::kMillisecond);

// The Reorder List's showing as a tab shows it, in a 1440 x 900 window, from
// the show until its cards are painted (the read on a worker): `ui_stall_ms`
// the UI thread's longest stall in wall time, `ui_stall_cpu_ms` its own CPU
// time in its longest busy stretch. One showing first, untimed.
void BM_ReorderListShowing(benchmark::State& state) {
    bench::showPage<ReorderListScreen>(
        state, [](ReorderListScreen* s) { return s->reading() || s->status() != DeskScreen::Status::shown; },
        [](ReorderListScreen* s) { return s->rows().size(); });
}
BENCHMARK(BM_ReorderListShowing)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
} // namespace tillora
