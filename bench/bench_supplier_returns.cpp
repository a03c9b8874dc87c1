// Expired & Recalled Stock on the benchmark pharmacy: the list of expired and
// held batches with and without the 90-day flag (goal: under 100 ms; also on
// a read-only connection of its own, as the page reads it on a worker), and
// one credit note for 200 batches returned to a supplier (goal: under
// 200 ms), committed with its activity row as the page's write does.
#include "bench_pharmacy.h"

#include "desk/worker.h"
#include "desk/session/session.h"
#include "stock/supplier_return_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/pharmacy_logic.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// Argument: the 90-day flag off (0) or on (1).
void BM_ReturnList(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    const QDate today = Clock::now().date();
    size_t rows = 0;
    for (auto _ : state) rows = returnCandidates(*session.db, session.businessId, today, state.range(0) != 0).size();
    state.SetLabel(state.range(0) ? "with expiring in 90 days" : "expired and held");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReturnList)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_ReturnListFresh(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    const QDate today = Clock::now().date();
    const QString path = session.db->path();
    size_t rows = 0;
    for (auto _ : state)
        rows = returnCandidates(*deskReadOnly(path), session.businessId, today, state.range(0) != 0).size();
    state.SetLabel(std::string(state.range(0) ? "with expiring in 90 days" : "expired and held") +
                   ", connection of its own");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReturnListFresh)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// 200 listed batches (with the flag) returned against one credit note, each
// iteration to the supplier owed most, on batches no earlier iteration took.
void BM_CreditNote200(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    const std::vector<Json> listed = returnCandidates(db, session.businessId, Clock::now().date(), true);
    const int64_t supplier = asInt(db.scalar("SELECT id FROM parties WHERE business_id = ? AND type = 'Supplier' "
                                             "ORDER BY due DESC LIMIT 1",
                                             {session.businessId}));
    const AdjustBy by{session.businessId, session.userId, session.userName};
    size_t next = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        if (next + 200 > listed.size()) {
            state.SkipWithError("the list has too few batches left");
            break;
        }
        ReturnRequest request;
        request.toSupplier = true;
        request.supplierId = supplier;
        request.credit = 1000;
        request.remarks = QStringLiteral("Bench credit note");
        for (size_t i = 0; i < 200; ++i) request.stockIds.push_back(asInt(listed[next + i]["id"]));
        next += 200;
        Db::Transaction tx(db);
        const ReturnOutcome out = recordReturn(db, by, request);
        auditRecord(db, returnAction(true), session.businessId, returnDetail(out, true), session.userId,
                    session.userName);
        tx.commit();
        lines = out.batches;
    }
    state.counters["batches"] = static_cast<double>(lines);
    state.counters["listed"] = static_cast<double>(listed.size());
}
BENCHMARK(BM_CreditNote200)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace tillora
