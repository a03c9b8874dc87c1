// Store routes that look up one customer, invoice, medicine or batch, and the
// lists that page through every sale, on the benchmark pharmacy (goal: each
// under 20 ms): what a screen waits for when it opens the walk-in dues, pages
// the sales, takes a debt payment or deletes a medicine, a batch or a
// customer. The reading ones run on the untouched copy; the writing ones on
// the working copy, putting back between iterations what the call removed.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/api.h"
#include "store/helpers.h"

#include <string>

namespace tillora {
namespace {

// GETs of one address.
void BM_RouteRead(benchmark::State& state, const char* path) {
    bench::BenchPharmacy::enterUntouched();
    const QString p = QString::fromLatin1(path);
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(p));
    bench::BenchPharmacy::label(state);
}
BENCHMARK_CAPTURE(BM_RouteRead, invoice_wise_dues, "invoice-wise-dues?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, sales_list_first_page, "sales?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, sales_list_page_2000, "sales?page=2000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, purchase_list_first_page, "purchase?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, dues_list, "dues-list?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, debt_payments_list, "dues?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, expenses_list, "expenses?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, medicines_list, "products?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, stock_list, "stocks?page=1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, batches_list, "stocks-with-product?page=1&check_stock=true&check_expire=true")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, parties, "parties")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, customer_returns, "sales-return")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, supplier_returns, "purchases-return")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RouteRead, next_sale_number, "new-invoice?platform=sales")->Unit(benchmark::kMillisecond);

// A customer's unpaid invoices, as the debt payment screen lists them: the
// customer with the most sales.
void BM_CustomerUnpaidInvoices(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const Json party = db.scalar("SELECT party_id FROM sales WHERE business_id=1 AND party_id IS NOT NULL "
                                 "GROUP BY party_id ORDER BY COUNT(*) DESC LIMIT 1");
    const QString path = QStringLiteral("invoices?party_id=") + qstr(asText(party));
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(path));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_CustomerUnpaidInvoices)->Unit(benchmark::kMillisecond);

// A customer pays one cent off a credit sale, naming its invoice.
void BM_DebtPaymentOnInvoice(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const Json sale = *db.queryOne("SELECT party_id, invoiceNumber FROM sales WHERE business_id=1 AND party_id IS NOT "
                                   "NULL AND dueAmount>0 ORDER BY dueAmount DESC, id LIMIT 1");
    const Json body = {{"party_id", sale["party_id"]}, {"invoiceNumber", sale["invoiceNumber"]},
                       {"payDueAmount", 0.01},         {"payment_type_id", 1},
                       {"paymentType", "Cash"},        {"paymentDate", "2026-12-14"}};
    for (auto _ : state) benchmark::DoNotOptimize(Api::post("dues", body));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DebtPaymentOnInvoice)->Unit(benchmark::kMillisecond)->Iterations(200);

// One cent paid off a walk-in sale's balance: the newest such sale, which a
// walk from the oldest sale reaches last. The working copy's newest walk-in
// sale is given a balance first when no walk-in sale has one.
void BM_CollectWalkInDue(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const std::string newest = "SELECT invoiceNumber FROM sales WHERE business_id=1 AND party_id IS NULL AND "
                               "dueAmount>5 ORDER BY id DESC LIMIT 1";
    Json invoice = db.scalar(newest);
    if (invoice.is_null()) {
        db.run("UPDATE sales SET dueAmount=500 WHERE id=(SELECT MAX(id) FROM sales WHERE business_id=1 AND party_id "
               "IS NULL)");
        invoice = db.scalar(newest);
    }
    const Json body = {{"invoiceNumber", invoice}, {"payDueAmount", 0.01}, {"payment_type_id", 1},
                       {"paymentDate", "2026-12-14"}};
    for (auto _ : state) benchmark::DoNotOptimize(Api::post("collect-invoice-due", body));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_CollectWalkInDue)->Unit(benchmark::kMillisecond)->Iterations(200);

// Deleting a medicine or a batch that nothing names: the used-anywhere check
// reads through to the end. A fresh one is added before each iteration.
void BM_DeleteUnusedMedicine(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    for (auto _ : state) {
        state.PauseTiming();
        db.run("INSERT INTO products (business_id, productName) VALUES (1, 'Bench throwaway')");
        const int64_t id = db.lastInsertId();
        db.run("INSERT INTO stocks (business_id, product_id, productStock) VALUES (1, ?, 0)", {id});
        const QString path = QStringLiteral("products/%1").arg(id);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Api::del(path));
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DeleteUnusedMedicine)->Unit(benchmark::kMillisecond);

void BM_DeleteUnusedBatch(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const Json product = db.scalar("SELECT MIN(id) FROM products WHERE business_id=1");
    for (auto _ : state) {
        state.PauseTiming();
        db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (1, ?, 'BENCH', 0)",
               {product});
        const QString path = QStringLiteral("stocks/%1").arg(db.lastInsertId());
        state.ResumeTiming();
        benchmark::DoNotOptimize(Api::del(path));
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DeleteUnusedBatch)->Unit(benchmark::kMillisecond);

// Deleting a medicine and a batch that sales name: refused after the check.
// The newest sale line whose medicine or batch is still there (the bare SQL
// of the sale benchmark writes lines without a batch).
void BM_DeleteUsed(benchmark::State& state, const char* route, const char* column, const char* table) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const Json id = db.scalar(std::string("SELECT d.") + column + " FROM sale_details d JOIN " + table + " t ON t.id=d." +
                              column + " ORDER BY d.id DESC LIMIT 1");
    const QString path = QLatin1String(route) + QLatin1Char('/') + qstr(asText(id));
    for (auto _ : state) {
        try {
            Api::del(path);
            state.SkipWithError("the delete was not refused");
            break;
        } catch (const ApiException&) {
        }
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK_CAPTURE(BM_DeleteUsed, medicine, "products", "product_id", "products")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeleteUsed, batch, "stocks", "stock_id", "stocks")->Unit(benchmark::kMillisecond);

// A customer's balance edited (the route first checks that no invoice of
// theirs is open), on a customer with sales and no open invoice.
void BM_EditCustomerBalance(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const Json party = db.scalar(
        "SELECT id FROM parties WHERE business_id=1 AND type<>'Supplier' AND id IN (SELECT party_id FROM sales) AND id "
        "NOT IN (SELECT party_id FROM sales WHERE dueAmount>0 AND party_id IS NOT NULL) ORDER BY id LIMIT 1");
    const QString path = QStringLiteral("parties/") + qstr(asText(party));
    int round = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Api::put(path, Json{{"due", (++round % 2) * 0.5}}));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_EditCustomerBalance)->Unit(benchmark::kMillisecond);

// Deleting a customer without sales: the check reads through to the end. A
// fresh customer is added before each iteration.
void BM_DeleteCustomer(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    for (auto _ : state) {
        state.PauseTiming();
        db.run("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Bench throwaway', '0700000000', "
               "'Retailer')");
        const QString path = QStringLiteral("parties/%1").arg(db.lastInsertId());
        state.ResumeTiming();
        benchmark::DoNotOptimize(Api::del(path));
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DeleteCustomer)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
