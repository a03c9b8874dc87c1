// The till's medicine search: it runs after every pause in typing, over the
// whole catalogue, so it has to answer well inside a keystroke (goal: under
// 5 ms). The till reads the database directly, so the search is measured as
// the till runs it; beside it, the scan of the catalogue's names, codes and
// details that every "contains" search pays whatever else it does.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/helpers.h"
#include "store/stock_queries.h"

#include <string>

namespace tillora {
namespace {

// The products of the business, each with its sellable stock (batches above
// 0, not expired, not held), its earliest expiry among those batches and its
// tax rate, one row per product; products without batches stay (outer join).
const std::string kProductRow =
    "SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
    "COALESCE(t.rate, 0) AS taxRate, COALESCE(SUM(s.productStock), 0) AS stock, "
    "MIN(NULLIF(s.expire_date, '')) AS nearest "
    "FROM products p "
    "LEFT JOIN stocks s ON s.product_id = p.id AND s.productStock > 0 "
    "AND (s.expire_date IS NULL OR s.expire_date = '' OR s.expire_date >= ?) "
    "AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id = s.product_id "
    "AND COALESCE(h.batch_no, '') = COALESCE(s.batch_no, '')) "
    "LEFT JOIN taxes t ON t.id = p.tax_id "
    "WHERE p.business_id = ? ";

// A typed query: name contains it, code begins with it, or the details
// (generic name, shelf) contain it. The exact code first, then names that
// begin with the query, then what is in stock, then by name.
const std::string kTillSearch =
    kProductRow +
    "AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?) "
    "GROUP BY p.id "
    "ORDER BY (p.productCode = ?) DESC, (p.productName LIKE ?) DESC, (stock > 0) DESC, p.productName COLLATE NOCASE "
    "LIMIT 80";

// An empty box: what is in stock, by name.
const std::string kTillInStock =
    kProductRow + "GROUP BY p.id HAVING stock > 0 ORDER BY p.productName COLLATE NOCASE LIMIT 80";

std::vector<Json> searchAsWritten(Db& db, const std::string& typed) {
    const std::string q = sstr(qstr(typed).trimmed());
    const std::string day = today();
    if (q.empty()) return db.query(kTillInStock, {day, 1});
    return db.query(kTillSearch, {day, 1, "%" + q + "%", q + "%", "%" + q + "%", q, q + "%"});
}

// The tuned form the program runs (store/stock_queries): a typed query scans
// the products table itself; the empty box walks the medicines in name order
// and stops at the 80th in stock.
std::vector<Json> tunedSearch(Db& db, const std::string& typed) { return tillSearch(db, 1, typed, today()); }

// Every product whose texts match, and nothing more.
int64_t catalogueScan(Db& db, const std::string& q) {
    return asInt(db.scalar("SELECT COUNT(*) FROM products p WHERE p.business_id = ? AND "
                           "(p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?)",
                           {1, "%" + q + "%", q + "%", "%" + q + "%"}));
}

// "#barcode" stands for the code of one of the made-up products, as a
// scanner types it.
std::string barcodeOf(Db& db) {
    return asText(db.scalar("SELECT productCode FROM products WHERE productCode LIKE '6161%' ORDER BY id LIMIT 1 "
                            "OFFSET (SELECT COUNT(*) / 2 FROM products WHERE productCode LIKE '6161%')"));
}

void BM_TillSearch(benchmark::State& state, const std::string& asked) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const std::string typed = asked == "#barcode" ? barcodeOf(db) : asked;
    const auto rows = searchAsWritten(db, typed);
    int64_t matches = 0;
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(searchAsWritten(db, typed)); },
        [&] { matches = typed.empty() ? 0 : catalogueScan(db, typed); });
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["matches"] = static_cast<double>(matches);
    bench::BenchPharmacy::label(state);
}
// Short queries match thousands of medicines; long ones a few; a scanned
// barcode one; the empty box lists what is in stock.
#define TILL_QUERIES(BM)                                                                                         \
    BENCHMARK_CAPTURE(BM, empty, std::string())->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_CAPTURE(BM, short_pa, std::string("pa"))->Unit(benchmark::kMillisecond);                           \
    BENCHMARK_CAPTURE(BM, short_amo, std::string("amo"))->Unit(benchmark::kMillisecond);                         \
    BENCHMARK_CAPTURE(BM, long_name, std::string("amoxicillin 500mg capsules"))->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(BM, long_generic, std::string("Metronidazole"))->Unit(benchmark::kMillisecond);            \
    BENCHMARK_CAPTURE(BM, barcode, std::string("#barcode"))->Unit(benchmark::kMillisecond);                      \
    BENCHMARK_CAPTURE(BM, no_match, std::string("zzqx"))->Unit(benchmark::kMillisecond)
TILL_QUERIES(BM_TillSearch);

// The tuned forms, next to the search as written above (the bare figure);
// "same" is 1 when both give the same rows in the same order.
void BM_TillSearchTuned(benchmark::State& state, const std::string& asked) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const std::string typed = asked == "#barcode" ? barcodeOf(db) : asked;
    const auto rows = tunedSearch(db, typed);
    const bool same = rows == searchAsWritten(db, typed);
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(tunedSearch(db, typed)); },
        [&] { benchmark::DoNotOptimize(searchAsWritten(db, typed)); });
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["same"] = same ? 1 : 0;
    bench::BenchPharmacy::label(state);
}
TILL_QUERIES(BM_TillSearchTuned);
#undef TILL_QUERIES

} // namespace
} // namespace tillora
