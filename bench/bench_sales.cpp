// Posting a sale: what the till waits for when the cashier completes a sale,
// next to the bare inserts and updates the sale implies, on a pharmacy that
// already holds many sales.
#include "bench_support.h"

#include "store/api.h"
#include "store/passwords.h"

#include <random>

namespace tillora {
namespace {

constexpr int kProducts = 2000;
constexpr int kHistory = 20000;

// A pharmacy with medicines, batches and a sales history, made with plain SQL.
void buildPharmacy(Db& db) {
    Db::Transaction tx(db);
    db.run("INSERT INTO businesses (companyName, remainingShopBalance) VALUES ('Bench Chemist', 0)");
    db.run("INSERT INTO users (business_id, email, name) VALUES (1, 'owner@bench.ke', 'Owner')");
    db.run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("bench-token")});
    db.run("INSERT INTO payment_types (business_id, name) VALUES (1, 'Cash')");
    db.run("INSERT INTO parties (business_id, name, phone) VALUES (1, 'Wanjiru', '0712345678')");
    for (int p = 1; p <= kProducts; ++p) {
        db.run("INSERT INTO products (business_id, productName, productCode) VALUES (1, ?, ?)",
               {"Medicine " + std::to_string(p), "TL" + std::to_string(p)});
        db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, sales_price, expire_date) "
               "VALUES (1, ?, ?, 1000000, 50, '2030-01-01')",
               {p, "B" + std::to_string(p)});
    }
    std::mt19937 rng(7);
    for (int s = 1; s <= kHistory; ++s) {
        db.run("INSERT INTO sales (business_id, invoiceNumber, saleDate, totalAmount, paidAmount) VALUES (1, ?, "
               "'2025-06-01 10:00:00', 250, 250)",
               {"S-" + std::to_string(100000 + s)});
        const int64_t sale = db.lastInsertId();
        for (int l = 0; l < 3; ++l)
            db.run("INSERT INTO sale_details (sale_id, product_id, stock_id, quantities, price) VALUES (?, ?, ?, 1, 50)",
                   {sale, static_cast<int>(rng() % kProducts) + 1, static_cast<int>(rng() % kProducts) + 1});
    }
    tx.commit();
    Prefs::instance().setString("token", "bench-token");
}

Json fiveLineSale(int round) {
    Json lines = Json::array();
    for (int l = 0; l < 5; ++l) {
        const int p = (round * 5 + l) % kProducts + 1;
        lines.push_back({{"product_id", p}, {"batch_no", "B" + std::to_string(p)}, {"quantities", 2}, {"price", 50},
                         {"purchase_price", 30}, {"lossProfit", 40}});
    }
    return {{"products", lines},     {"saleDate", "2026-03-10T10:00:00"}, {"totalAmount", 500}, {"paidAmount", 500},
            {"dueAmount", 0},        {"party_id", 1},                     {"discountAmount", 0},
            {"payment_types", Json::array({{{"payment_type_id", 1}, {"amount", 500}}})}};
}

// The rows a five-line sale writes, inserted and updated by hand.
void bareSale(Db& db, int round) {
    Db::Transaction tx(db);
    db.run("INSERT INTO sales (business_id, party_id, user_id, invoiceNumber, saleDate, totalAmount, paidAmount, "
           "dueAmount, lossProfit, isPaid, created_at, updated_at) VALUES (1, 1, 1, ?, '2026-03-10 10:00:00', 500, 500, "
           "0, 200, 1, '2026-03-10 10:00:00', '2026-03-10 10:00:00')",
           {"X-" + std::to_string(round)});
    const int64_t sale = db.lastInsertId();
    db.run("UPDATE parties SET due=due+0 WHERE id=1");
    db.run("UPDATE businesses SET remainingShopBalance=remainingShopBalance+500 WHERE id=1");
    db.run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount, ref_code) VALUES (?, 1, 500, 'P-1')", {sale});
    for (int l = 0; l < 5; ++l) {
        const int p = (round * 5 + l) % kProducts + 1;
        db.run("UPDATE stocks SET productStock=productStock-2 WHERE id=?", {p});
        db.run("INSERT INTO sale_details (sale_id, product_id, stock_id, price, quantities, lossProfit) VALUES (?, ?, ?, "
               "50, 2, 40)",
               {sale, p, p});
    }
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (1, '', 1, 'Owner', "
           "'Added sale', '')");
    tx.commit();
}

void BM_PostFiveLineSale(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    buildPharmacy(db);
    int round = 0;
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::post("sales", fiveLineSale(round))); },
        [&] { bareSale(db, round++); });
}
BENCHMARK(BM_PostFiveLineSale)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(false);

} // namespace
} // namespace tillora
