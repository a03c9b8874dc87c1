// The stock take and the stock card on the benchmark pharmacy: the card of
// the busiest medicine, all batches and its busiest batch (goal: under
// 100 ms; also as the page reads it, on a connection of its own), its A4
// PDF (goal: under 2 s, on a worker with progress), a stock-take search
// keystroke (goal: under 20 ms; also on a connection of its own, as the page
// searches), one count saved, and bulk pricing of every batch with a cost
// (goal: under 1 s, on a worker).
#include "bench_pharmacy.h"

#include "desk/worker.h"
#include "desk/session/session.h"
#include "stock/stock_card_data.h"
#include "stock/stock_take_data.h"
#include "stock/stock_tools_data.h"
#include "store/db.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// The medicine with the most sale lines, and its batch with the most.
struct Busiest {
    int64_t product = 0;
    QString batch;
    QString name;
};
Busiest busiest(Db& db) {
    static Busiest found;
    if (found.product) return found;
    const Json p = *db.queryOne("SELECT product_id, COUNT(*) AS n FROM sale_details GROUP BY product_id "
                                "ORDER BY n DESC LIMIT 1");
    found.product = asInt(p["product_id"]);
    found.name = qstr(db.text("SELECT productName FROM products WHERE id = ?", {found.product}));
    found.batch = qstr(db.text("SELECT IFNULL(batch_no, '') FROM sale_details WHERE product_id = ? GROUP BY "
                               "IFNULL(batch_no, '') ORDER BY COUNT(*) DESC LIMIT 1",
                               {found.product}));
    return found;
}

// The indexes of the corrections, taken away for the "before" figures and
// put back (as the next open would) for the "after" ones.
void correctionIndexes(Db& db, bool present) {
    if (present) {
        db.exec("CREATE INDEX IF NOT EXISTS idx_adjustments_business ON stock_adjustments(business_id, id)");
        db.exec("CREATE INDEX IF NOT EXISTS idx_adjustments_product ON stock_adjustments(product_id, business_id)");
    } else {
        db.exec("DROP INDEX IF EXISTS idx_adjustments_business");
        db.exec("DROP INDEX IF EXISTS idx_adjustments_product");
    }
}

// Arguments: one batch (1) or all (0); with the indexes (1) or without (0).
void BM_StockCard(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Busiest b = busiest(*session.db);
    correctionIndexes(*session.db, state.range(1) != 0);
    const QString batch = state.range(0) ? b.batch : QString();
    size_t rows = 0;
    for (auto _ : state) rows = stockMovements(*session.db, session.businessId, b.product, batch).size();
    correctionIndexes(*session.db, true);
    state.SetLabel(std::string(state.range(0) ? "one batch" : "all batches") +
                   (state.range(1) ? "" : ", without the correction indexes"));
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockCard)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The card as the page reads it: on a read-only connection of its own,
// opened for the read (all batches, or one).
void BM_StockCardFresh(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Busiest b = busiest(*session.db);
    const QString batch = state.range(0) ? b.batch : QString();
    const QString path = session.db->path();
    size_t rows = 0;
    for (auto _ : state) rows = stockMovements(*deskReadOnly(path), session.businessId, b.product, batch).size();
    state.SetLabel(std::string(state.range(0) ? "one batch" : "all batches") + ", connection of its own");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockCardFresh)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_StockCardPdf(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Busiest b = busiest(*session.db);
    const auto rows = stockMovements(*session.db, session.businessId, b.product);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state)
        pages = writeStockCardPdf(stockCardDoc(QStringLiteral("Bench Pharmacy"), b.name, {}, rows),
                                  dir.filePath("card.pdf"), [](int, int) { return true; });
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StockCardPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke of the stock-take search: the text so far, another name and
// a text nothing holds (which reads every batch).
void BM_StockTakeSearch(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    static const char* typed[] = {"", "p", "pa", "para", "amox", "zzzz"};
    const QString text = QString::fromLatin1(typed[state.range(0)]);
    size_t rows = 0;
    for (auto _ : state) rows = stockTakeRows(*session.db, session.businessId, text).size();
    state.SetLabel(text.isEmpty() ? "(empty)" : text.toStdString());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockTakeSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same keystrokes as the page makes them: on a read-only connection of
// its own, opened for the keystroke, so nothing is in SQLite's page cache.
void BM_StockTakeSearchFresh(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    static const char* typed[] = {"", "p", "pa", "para", "amox", "zzzz"};
    const QString text = QString::fromLatin1(typed[state.range(0)]);
    const QString path = session.db->path();
    size_t rows = 0;
    for (auto _ : state) rows = stockTakeRows(*deskReadOnly(path), session.businessId, text).size();
    state.SetLabel((text.isEmpty() ? std::string("(empty)") : text.toStdString()) + ", connection of its own");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StockTakeSearchFresh)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

// The history tab's read of the newest 100 corrections.
void BM_StockTakeHistory(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    correctionIndexes(*session.db, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(adjustmentHistory(*session.db, session.businessId));
    correctionIndexes(*session.db, true);
    state.SetLabel(state.range(0) ? "" : "without the correction indexes");
}
BENCHMARK(BM_StockTakeHistory)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// One count saved: the batch read and set, its correction and activity rows.
void BM_ApplyAdjustment(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    const int64_t stock = asInt(session.db->scalar("SELECT id FROM stocks WHERE business_id = ? AND productStock > 0 "
                                                   "ORDER BY id LIMIT 1",
                                                   {session.businessId}));
    const AdjustBy by{session.businessId, session.userId, session.userName};
    int n = 0;
    for (auto _ : state) applyAdjustment(*session.db, by, stock, QStringLiteral("Count correction"), 50 + (++n % 7));
}
BENCHMARK(BM_ApplyAdjustment)->Unit(benchmark::kMillisecond);

// Bulk pricing of every batch with a cost (the switch off).
void BM_BulkPrice(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    const AdjustBy by{session.businessId, session.userId, session.userName};
    int64_t updated = 0;
    for (auto _ : state) updated = applyBulkPrice(*session.db, by, 33, false, 5).updated;
    state.counters["batches"] = static_cast<double>(updated);
}
BENCHMARK(BM_BulkPrice)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tillora
