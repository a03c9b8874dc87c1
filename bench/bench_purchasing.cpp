// Buying in on the benchmark pharmacy. Goals: a keystroke of the purchase
// entry's medicine search under 20 ms; a 40-line purchase posted under
// 10 ms; the purchase history of one and of two years under 100 ms to the
// first screenful (the list reads every matching row); the statement of the
// busiest customer and of the busiest supplier under 100 ms.
#include "bench_pharmacy.h"

#include "desk/formats.h"
#include "desk/session/session.h"
#include "purchasing/purchase_entry_data.h"
#include "purchasing/purchase_history_data.h"
#include "purchasing/statements_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

const char* const kSearches[] = {"am", "para", "amoxicillin 500", "zz"};

void BM_PurchaseMedicineSearch(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const QString text = QString::fromUtf8(kSearches[state.range(0)]);
    size_t found = 0;
    for (auto _ : state) found = searchPurchaseMedicines(*session.db, session.businessId, text).size();
    state.counters["rows"] = static_cast<double>(found);
    state.SetLabel(kSearches[state.range(0)]);
}
BENCHMARK(BM_PurchaseMedicineSearch)->DenseRange(0, 3)->ArgName("text")->Unit(benchmark::kMillisecond);

// A 40-line supplier invoice as the entry page builds and posts it.
void BM_PostFortyLinePurchase(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    PurchaseForm form;
    form.supplier = db.queryOne("SELECT id,name,phone,due FROM parties WHERE business_id=? AND type='Supplier' LIMIT 1",
                                {session.businessId});
    form.supplierText = qstr(asText((*form.supplier)["name"]));
    form.date = Clock::now();
    form.paid = QStringLiteral("1000");
    int i = 0;
    for (const Json& row : db.query("SELECT id, productName FROM products WHERE business_id=? ORDER BY id LIMIT 40",
                                    {session.businessId})) {
        PLine l = lineFromSearchRow(row);
        l.batch = QStringLiteral("BENCH-%1").arg(i++);
        l.expiry = QStringLiteral("2029-06-30");
        l.qty = QStringLiteral("20");
        l.bonus = QStringLiteral("2");
        l.cost = QStringLiteral("45.5");
        l.sell = QStringLiteral("60");
        form.lines.push_back(l);
    }
    for (auto _ : state) benchmark::DoNotOptimize(Api::post(QStringLiteral("purchase"), purchaseRequest(form, Clock::now())));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PostFortyLinePurchase)->Unit(benchmark::kMillisecond)->Iterations(100);

// The purchase history of the last year and of the last two.
void BM_PurchaseHistory(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const QDate last = QDate::fromString(
        qstr(db.text("SELECT MAX(purchaseDate) FROM purchases WHERE business_id=?", {session.businessId})).left(10),
        QStringLiteral("yyyy-MM-dd"));
    DateRange range{last.addYears(-static_cast<int>(state.range(0))).addDays(1), last, QString()};
    size_t rows = 0;
    for (auto _ : state) rows = loadPurchaseHistory(db, session.businessId, range, state.range(1) ? "dawa" : "").size();
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PurchaseHistory)->Args({1, 0})->Args({2, 0})->Args({2, 1})->ArgNames({"years", "search"})
    ->Unit(benchmark::kMillisecond);

// The statement of the party with the most documents of its kind.
void BM_Statement(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const bool supplier = state.range(0) != 0;
    const int64_t party = asInt(db.scalar(
        supplier ? "SELECT party_id FROM purchases WHERE business_id=? AND party_id IS NOT NULL GROUP BY party_id "
                   "ORDER BY COUNT(*) DESC LIMIT 1"
                 : "SELECT party_id FROM sales WHERE business_id=? AND party_id IS NOT NULL GROUP BY party_id "
                   "ORDER BY COUNT(*) DESC LIMIT 1",
        {session.businessId}));
    Statement st;
    for (auto _ : state) st = loadStatement(db, session.businessId, party, sqlDay(Clock::now().date()));
    state.counters["lines"] = static_cast<double>(st.rows.size());
    state.SetLabel(supplier ? "supplier" : "customer");
}
BENCHMARK(BM_Statement)->Arg(0)->Arg(1)->ArgName("supplier")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
