// Purchase orders on the benchmark pharmacy: Smart Reorder's suggestions over
// 30, 60 and 90 days (goal under 300 ms; a few plain passes added up by
// medicine, checked against the medicine-by-medicine reads they replace),
// 1,000 ticked rows made into orders (goal under 300 ms) and "Add low stock"
// (goal under 100 ms).
#include "bench_pharmacy.h"

#include "desk/state.h"
#include "desk/session/session.h"
#include "purchasing/documents_data.h"
#include "stock/smart_reorder_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"

#include <benchmark/benchmark.h>

#include <map>

namespace tillora {
namespace {

// The candidates read one medicine at a time, with correlated sub-queries.
// Each medicine's sale lines are read through their medicine (CROSS JOIN
// keeps them the outer loop): left to itself the planner walks every sale of
// the period once per medicine, which takes minutes from 60 days on. Even so
// this reference takes seconds, so it runs once, outside the timed loop.
// The batches' cost is read by medicine for the same reason (by business it
// walks every batch once per medicine without a purchase).
std::vector<Json> perMedicine(Db& db, int64_t business, const ReorderSettings& s, const QDate& today) {
    const std::string start = sstr(reorderPeriodStart(today, s.period).toString(QStringLiteral("yyyy-MM-dd")));
    const std::string day = sstr(today.toString(QStringLiteral("yyyy-MM-dd")));
    return db.query(
        "SELECT p.id, p.productName, p.alert_qty, "
        "(SELECT TOTAL(st.productStock) FROM stocks st WHERE st.product_id=p.id AND st.business_id=?2 "
        "  AND st.productStock>0 AND (st.expire_date IS NULL OR st.expire_date='' OR SUBSTR(st.expire_date,1,10)>=?3) "
        "  AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id=st.product_id "
        "  AND COALESCE(h.batch_no,'')=COALESCE(st.batch_no,''))) stock, "
        "(SELECT TOTAL(d.quantities) FROM sale_details d INDEXED BY idx_sale_details_product "
        "  CROSS JOIN sales s ON s.id=d.sale_id WHERE d.product_id=p.id AND s.business_id=?2 "
        "  AND s.saleDate>=?1) sold, "
        "(SELECT pu.party_id FROM purchase_details pd JOIN purchases pu ON pu.id=pd.purchase_id "
        "  JOIN parties pa ON pa.id=pu.party_id WHERE pd.product_id=p.id AND pu.business_id=?2 "
        "  ORDER BY pd.purchase_with_tax, pu.id DESC, pd.id DESC LIMIT 1) supplier_id, "
        "(SELECT pa.name FROM purchase_details pd JOIN purchases pu ON pu.id=pd.purchase_id "
        "  JOIN parties pa ON pa.id=pu.party_id WHERE pd.product_id=p.id AND pu.business_id=?2 "
        "  ORDER BY pd.purchase_with_tax, pu.id DESC, pd.id DESC LIMIT 1) supplier, "
        "COALESCE((SELECT MIN(pd.purchase_with_tax) FROM purchase_details pd JOIN purchases pu ON pu.id=pd.purchase_id "
        "  WHERE pd.product_id=p.id AND pu.business_id=?2 AND pd.purchase_with_tax>0), "
        "  (SELECT MAX(purchase_with_tax) FROM stocks INDEXED BY idx_stocks_product "
        "  WHERE product_id=p.id AND business_id=?2), 0) cost "
        "FROM products p WHERE p.business_id=?2 AND (p.alert_qty>0 OR p.id IN (SELECT d.product_id FROM "
        "sale_details d JOIN sales s ON s.id=d.sale_id WHERE s.business_id=?2 AND s.saleDate>=?1)) ORDER BY p.id",
        {start, business, day});
}

void BM_SmartReorder(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    ReorderSettings s;
    s.period = static_cast<int>(state.range(0));
    const QDate today = Clock::now().date();
    const auto grouped = reorderCandidates(*session.db, session.businessId, s, today);
    // The library calls this function several times per period (to settle
    // the iterations, for each repetition); the reference is compared once.
    static std::map<int, bool> sameFor;
    if (!sameFor.count(s.period)) sameFor[s.period] = grouped == perMedicine(*session.db, session.businessId, s, today);
    const bool same = sameFor[s.period];
    if (!same) state.SkipWithError("the candidates differ from the per-medicine reads");
    size_t rows = 0;
    for (auto _ : state) rows = reorderSuggestions(*session.db, session.businessId, s, today).size();
    state.counters["days"] = static_cast<double>(s.period);
    state.counters["candidates"] = static_cast<double>(grouped.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["same_as_per_medicine"] = same ? 1 : 0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_SmartReorder)->Arg(30)->Arg(60)->Arg(90)->Unit(benchmark::kMillisecond);

// 1,000 ticked suggestions made into one order per supplier, each run in its
// own transaction with its activity row, as the button does.
void BM_CreateOrders(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    // The orders are written as the signed-in desk writes them: without
    // its session the write refuses with "Not signed in".
    DeskState::instance().start();
    const TlSession session = TlSession::current();
    ReorderSettings s;
    s.period = 90;
    std::vector<Json> rows = reorderSuggestions(*session.db, session.businessId, s, Clock::now().date());
    // Fewer than 1,000 need ordering: the rest are made up from the catalogue.
    for (const Json& p : session.db->query("SELECT id, productName FROM products WHERE business_id=? LIMIT 1000",
                                           {session.businessId})) {
        if (rows.size() >= 1000) break;
        rows.push_back(Json{{"id", p["id"]}, {"productName", p["productName"]}, {"supplier_id", Json()},
                            {"need", 12}, {"cost", 3.5}});
    }
    rows.resize(std::min<size_t>(rows.size(), 1000));
    std::set<int64_t> ticked;
    for (const Json& r : rows) ticked.insert(asInt(r["id"]));
    size_t orders = 0;
    for (auto _ : state) {
        try {
            orders = createReorderOrders(rows, ticked, {}).size();
        } catch (const UserError& e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
    }
    state.counters["ticked"] = static_cast<double>(ticked.size());
    state.counters["orders"] = static_cast<double>(orders);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_CreateOrders)->Unit(benchmark::kMillisecond);

void BM_AddLowStock(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t lines = 0;
    for (auto _ : state) lines = lowStockLines(*session.db, session.businessId, {}).size();
    state.counters["lines"] = static_cast<double>(lines);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_AddLowStock)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
