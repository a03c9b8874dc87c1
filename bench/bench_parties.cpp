// The reads of the customers and suppliers list, the debts screen, the
// payment dialog and the medical history, on the benchmark pharmacy. The
// lists and the ageing also run on every committed write while shown.
// Goals: the customers list under 200 ms, the ageing under 100 ms, the
// payment dialog's read under 20 ms, a medical history under 50 ms.
#include "bench_pharmacy.h"

#include "desk/session/session.h"
#include "office/parties_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/routes/document_helpers.h"

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// The customer with the most unpaid invoices, and the one with the most sales.
Json mostOwing(Db& db, int64_t businessId) {
    return *db.queryOne("SELECT p.* FROM parties p JOIN sales s ON s.party_id = p.id AND s.dueAmount > 0 "
                        "WHERE p.business_id = ? GROUP BY p.id ORDER BY COUNT(*) DESC LIMIT 1",
                        {businessId});
}
Json busiest(Db& db, int64_t businessId) {
    return *db.queryOne("SELECT p.* FROM parties p WHERE p.business_id = ? AND p.type <> 'Supplier' ORDER BY "
                        "(SELECT COUNT(*) FROM sales s WHERE s.party_id = p.id) DESC LIMIT 1",
                        {businessId});
}

void BM_CustomersList(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    PartiesQuery query;
    query.suppliers = state.range(0) == 1;
    for (auto _ : state) benchmark::DoNotOptimize(loadParties(*session.db, session.businessId, query));
    state.counters["rows"] = static_cast<double>(loadParties(*session.db, session.businessId, query).size());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_CustomersList)->Arg(0)->Arg(1)->ArgName("suppliers")->Unit(benchmark::kMillisecond);

void BM_DebtsAgeing(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const bool suppliers = state.range(0) == 1;
    const QDate today = Clock::now().date();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadAgeing(*session.db, session.businessId, suppliers, today));
        if (!suppliers) benchmark::DoNotOptimize(loadWalkIns(*session.db, session.businessId));
    }
    // Every row's buckets and opening balance make up its due (to the cent).
    const auto rows = loadAgeing(*session.db, session.businessId, suppliers, today);
    int off = 0;
    for (const Json& r : rows) {
        int64_t sum = 0;
        for (const char* k : {"d30", "d60", "d90", "d90plus", "opening_balance"}) sum += docs::cents(num(r[k]));
        if (sum != docs::cents(num(r["due"]))) ++off;
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["rows_not_adding_up"] = off;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DebtsAgeing)->Arg(0)->Arg(1)->ArgName("suppliers")->Unit(benchmark::kMillisecond);

void BM_PaymentDialogRead(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Json party = mostOwing(*session.db, session.businessId);
    for (auto _ : state) benchmark::DoNotOptimize(loadPaymentSetup(*session.db, session.businessId, party));
    state.counters["invoices"] =
        static_cast<double>(loadPaymentSetup(*session.db, session.businessId, party).invoices.size());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PaymentDialogRead)->Unit(benchmark::kMillisecond);

void BM_MedicalHistory(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const Json party = busiest(*session.db, session.businessId);
    const int64_t id = asInt(party["id"]);
    const QString phone = qstr(asText(party.value("phone", Json())));
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadHealthRow(*session.db, session.businessId, id));
        benchmark::DoNotOptimize(loadMedicalHistory(*session.db, session.businessId, id, phone));
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_MedicalHistory)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
