// The till's medicine search: it runs after every pause in typing, over the
// whole catalogue, while a customer waits (goal: under 2 ms median and 5 ms
// at the 99th percentile per keystroke). Each figure stands next to the plain
// SQL of the same search (every medicine read and matched with LIKE), which
// gives the same rows; "same" is 1 when it did.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/helpers.h"
#include "store/stock_queries.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tillora {
namespace {

using Steady = std::chrono::steady_clock;

// "#barcode" stands for the code of one of the made-up products, as a
// scanner types it.
std::string barcodeOf(Db& db) {
    return asText(db.scalar("SELECT productCode FROM products WHERE productCode LIKE '6161%' ORDER BY id LIMIT 1 "
                            "OFFSET (SELECT COUNT(*) / 2 FROM products WHERE productCode LIKE '6161%')"));
}

double percentile(std::vector<double> ns, double p) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const size_t i = std::min(ns.size() - 1, static_cast<size_t>(p * static_cast<double>(ns.size() - 1) + 0.5));
    return ns[i] / 1e6;
}

// Times `call` and `bare` alternately, one of each per iteration, and reports
// the median and 99th percentile of both in milliseconds.
template <typename Call, typename Bare>
void percentiles(benchmark::State& state, Call&& call, Bare&& bare) {
    std::vector<double> callNs, bareNs;
    for (auto _ : state) {
        const auto t0 = Steady::now();
        call();
        const auto t1 = Steady::now();
        state.PauseTiming();
        bare();
        const auto t2 = Steady::now();
        state.ResumeTiming();
        callNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        bareNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    state.counters["p50_ms"] = percentile(callNs, 0.5);
    state.counters["p99_ms"] = percentile(callNs, 0.99);
    state.counters["bare_p50_ms"] = percentile(bareNs, 0.5);
    state.counters["bare_p99_ms"] = percentile(bareNs, 0.99);
}

// One keystroke's search, indexed, against the plain scan.
void BM_TillSearch(benchmark::State& state, const std::string& asked) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const std::string typed = asked == "#barcode" ? barcodeOf(db) : asked;
    const std::string day = today();
    const auto rows = tillSearch(db, 1, typed, day);
    const bool same = rows == tillSearchPlain(db, 1, typed, day);
    percentiles(
        state, [&] { benchmark::DoNotOptimize(tillSearch(db, 1, typed, day)); },
        [&] { benchmark::DoNotOptimize(tillSearchPlain(db, 1, typed, day)); });
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["same"] = same ? 1 : 0;
    bench::BenchPharmacy::label(state);
}
// 1, 2, 3, 5 and 10 letters as a name is typed; a generic name; a scanned
// barcode; text that matches nothing; the empty box (the in-stock list).
#define TILL_QUERIES(BM)                                                                                     \
    BENCHMARK_CAPTURE(BM, empty, std::string())->Unit(benchmark::kMillisecond);                              \
    BENCHMARK_CAPTURE(BM, letters_1_a, std::string("a"))->Unit(benchmark::kMillisecond);                     \
    BENCHMARK_CAPTURE(BM, letters_1_z, std::string("z"))->Unit(benchmark::kMillisecond);                     \
    BENCHMARK_CAPTURE(BM, letters_2_pa, std::string("pa"))->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(BM, letters_2_me, std::string("me"))->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(BM, letters_3_amo, std::string("amo"))->Unit(benchmark::kMillisecond);                 \
    BENCHMARK_CAPTURE(BM, letters_5_amoxi, std::string("amoxi"))->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(BM, letters_10_amoxicilli, std::string("amoxicilli"))->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(BM, long_name, std::string("amoxicillin 500mg capsules"))->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM, generic, std::string("Metronidazole"))->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(BM, barcode, std::string("#barcode"))->Unit(benchmark::kMillisecond);                  \
    BENCHMARK_CAPTURE(BM, no_match, std::string("zzqx"))->Unit(benchmark::kMillisecond)
TILL_QUERIES(BM_TillSearch);
#undef TILL_QUERIES

// A scan: the one medicine whose code is exactly what the scanner typed,
// against the plain search the Enter key would otherwise run.
void BM_TillScanLookup(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const std::string code = barcodeOf(db);
    const std::string day = today();
    const bool found = tillCodeMatch(db, 1, code, day).has_value();
    percentiles(
        state, [&] { benchmark::DoNotOptimize(tillCodeMatch(db, 1, code, day)); },
        [&] { benchmark::DoNotOptimize(tillSearchPlain(db, 1, code, day)); });
    state.counters["found"] = found ? 1 : 0;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_TillScanLookup)->Unit(benchmark::kMicrosecond);

// The best sellers of the last 30 days (12 picks), against the same read
// without the stock of each pick.
void BM_TillBestSellers(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const std::string since = "2026-11-14";
    const std::string day = "2026-12-14";
    const auto rows = tillBestSellers(db, 1, since, day);
    percentiles(
        state, [&] { benchmark::DoNotOptimize(tillBestSellers(db, 1, since, day)); },
        [&] {
            benchmark::DoNotOptimize(db.query(
                "SELECT d.product_id, SUM(d.quantities) AS sold FROM sales sa JOIN sale_details d ON d.sale_id = sa.id "
                "WHERE sa.business_id = 1 AND sa.saleDate >= ? GROUP BY d.product_id ORDER BY sold DESC LIMIT 12",
                {since}));
        });
    state.counters["rows"] = static_cast<double>(rows.size());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_TillBestSellers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
