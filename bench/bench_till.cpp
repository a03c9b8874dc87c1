// The till's own work between a keystroke and the screen: adding a medicine
// to the cart (goal: under 2 ms without dialogs) and the totals of a 50-line
// cart with promotions (goal: under 1 ms; the screen reads them at every
// rebuild), on the benchmark pharmacy.
#include "bench_pharmacy.h"

#include "desk/session/session.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/stock_queries.h"
#include "till/till_search.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// Answers no question; the till stays shown.
class NoQuestions final : public TillAsk {
public:
    bool shown() const override { return true; }
    bool confirmAllergy(const QString&, const QStringList&, const QString&, const QString&) override { return true; }
    bool confirmUnchecked(const QString&, const QString&) override { return true; }
    std::optional<double> askPrice(const QString&, const QString&) override { return std::nullopt; }
    std::optional<PackChoice> choosePack(const TillLine&, const std::vector<Json>&) override { return std::nullopt; }
    std::optional<Json> chooseAlternative(const QString&, const QString&, const std::vector<Json>&) override {
        return std::nullopt;
    }
    void toast(const QString&, bool) override {}
};

// In-stock search rows, each with its generic name.
std::vector<Json> inStockRows(Db& db) {
    auto rows = tillSearch(db, 1, "", today());
    for (Json& r : rows) r["generic"] = genericOf(r["meta"]).toStdString();
    return rows;
}

// One new line for a chosen customer: the merge check, the allergy check of
// the customer by id, the sellable batches, the line, promotions and the cash
// row, the packs look-up.
void BM_TillAddLine(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const auto rows = inStockRows(db);
    const auto customer = db.queryOne("SELECT id, name, phone, type FROM parties WHERE business_id = 1 AND "
                                      "type <> 'Supplier' ORDER BY id LIMIT 1");
    TillSale sale;
    sale.customer = customer;
    sale.resetPays();
    NoQuestions ask;
    TillSearch search(sale, ask);
    size_t i = 0;
    for (auto _ : state) {
        if (sale.lines.size() >= 20) {
            state.PauseTiming();
            sale.lines.clear();
            state.ResumeTiming();
        }
        search.add(rows[i++ % rows.size()]);
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_TillAddLine)->Unit(benchmark::kMicrosecond);

// The eight totals and the cash row of a 50-line cart under 5 promotions.
void BM_TillTotals50(benchmark::State& state) {
    TillSale sale;
    for (int i = 0; i < 5; ++i) {
        Promo p;
        p.id = QString::number(i);
        p.kind = i == 0 ? QStringLiteral("all") : QStringLiteral("product");
        p.targetId = i * 7;
        p.percent = 5 + i;
        p.minQty = i;
        sale.promos.push_back(p);
    }
    for (int i = 0; i < 50; ++i) {
        TillLineFields s;
        s.productId = i;
        s.name = QStringLiteral("Medicine %1").arg(i);
        s.retail = s.price = 10 + i * 1.25;
        s.qty = 1 + i % 4;
        s.taxRate = i % 3 == 0 ? 16 : 0;
        s.categoryId = i % 5;
        sale.lines.emplace_back(s);
    }
    sale.resetPays();
    sale.addPay(2, QStringLiteral("M-Pesa"), 100);
    sale.billDiscText = QStringLiteral("5");
    sale.billPercent = true;
    const QString day = QStringLiteral("2026-12-14");
    for (auto _ : state) {
        sale.syncCash(day);
        benchmark::DoNotOptimize(sale.gross() + sale.lineDisc() + sale.tax() + sale.billDisc() + sale.total() +
                                 sale.tendered() + sale.change() + sale.due());
    }
}
BENCHMARK(BM_TillTotals50)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tillora
