// Posting a sale and a customer return: what the till waits for when the
// cashier completes a sale or takes medicine back, on the benchmark
// pharmacy, next to the bare inserts and updates each implies (goal for the
// sale: under 5 ms and at most 3 times its bare SQL).
#include "bench_pharmacy.h"
#include "bench_support.h"
#include "sale_body.h"

#include "store/api.h"
#include "store/clock.h"
#include "store/helpers.h"

#include <QDate>

#include <cmath>
#include <string>
#include <vector>

namespace tillora {
namespace {

struct SaleBatch {
    Json productId, stockId, batchNo, expiry;
    double price = 0, cost = 0;
};

// Batches the till can sell from for a long while (not held, not near their
// expiry), one per medicine, topped up in the working copy so hundreds of
// sales never run them dry.
std::vector<SaleBatch> sellableBatches(Db& db, int count) {
    std::vector<SaleBatch> out;
    for (const Json& r : db.query(
             "SELECT s.id, s.product_id, s.batch_no, s.expire_date, s.sales_price, s.purchase_with_tax FROM stocks s "
             "WHERE s.business_id=1 AND s.batch_no IS NOT NULL AND s.productStock>0 AND s.sales_price>0 "
             "AND s.expire_date>=? AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id=s.product_id) "
             "AND s.id=(SELECT MIN(id) FROM stocks x WHERE x.product_id=s.product_id) "
             "ORDER BY s.id LIMIT ?",
             {sstr(QDate::fromString(qstr(today()), QStringLiteral("yyyy-MM-dd")).addDays(400).toString(
                  QStringLiteral("yyyy-MM-dd"))),
              count})) {
        db.run("UPDATE stocks SET productStock=productStock+1000000 WHERE id=?", {r["id"]});
        out.push_back({r["product_id"], r["id"], r["batch_no"], r["expire_date"], num(r["sales_price"]),
                       num(r["purchase_with_tax"])});
    }
    return out;
}

// A regular customer without a credit limit.
Json customer(Db& db) {
    return *db.queryOne("SELECT id, phone FROM parties WHERE business_id=1 AND type='Retailer' AND credit_limit<=0 "
                        "ORDER BY id LIMIT 1");
}

// A sale of five medicines, two of each, paid by M-Pesa, as the till posts it.
Json fiveLineSale(const std::vector<SaleBatch>& batches, int round, const Json& buyer) {
    Json lines = Json::array();
    double total = 0;
    for (int l = 0; l < 5; ++l) {
        const SaleBatch& b = batches[static_cast<size_t>(round * 5 + l) % batches.size()];
        lines.push_back(bench::saleLine(b.productId, b.batchNo, 2, b.price, b.cost, b.expiry));
        total += b.price * 2;
    }
    Json body = bench::paidSale(lines, total, 2);
    body["party_id"] = buyer["id"];
    body["notes"] = "TK4H7Q2M9X";
    body["customer_phone"] = buyer["phone"];
    return body;
}

// The rows a five-line sale writes, inserted and updated by hand in one
// transaction: the sale, its payment, the customer's balance and the shop's
// cash, each batch and line, the loyalty points and the activity log.
void bareSale(Db& db, const Json& body) {
    const std::string now = stamp();
    Db::Transaction tx(db);
    db.run("INSERT INTO sales (business_id, party_id, user_id, invoiceNumber, saleDate, totalAmount, "
           "actual_total_amount, paidAmount, dueAmount, discountAmount, discount_type, discount_percent, "
           "change_amount, tax_amount, lossProfit, isPaid, paymentType, payment_type_id, meta, created_at, updated_at) "
           "VALUES (1, ?, 1, 'X', ?, ?, ?, ?, 0, 0, 'flat', 0, 0, 0, 0, 1, 'M-Pesa', 2, ?, ?, ?)",
           {body["party_id"], now, body["totalAmount"], body["totalAmount"], body["paidAmount"],
            Json{{"notes", body["notes"]}, {"customer_phone", body["customer_phone"]}}.dump(), now, now});
    const int64_t sale = db.lastInsertId();
    db.run("UPDATE parties SET due=due+0 WHERE id=?", {body["party_id"]});
    db.run("UPDATE businesses SET remainingShopBalance=remainingShopBalance+? WHERE id=1", {body["paidAmount"]});
    db.run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount, ref_code, created_at, updated_at) "
           "VALUES (?, 2, ?, ?, ?, ?)",
           {sale, body["paidAmount"], "P-" + std::to_string(sale), now, now});
    for (const Json& l : body["products"]) {
        db.run("UPDATE stocks SET productStock=productStock-2 WHERE product_id=? AND batch_no=?",
               {l["product_id"], l["batch_no"]});
        db.run("INSERT INTO sale_details (sale_id, product_id, stock_id, price, discount, discount_percent, "
               "discount_type, purchase_price, lossProfit, batch_no, expire_date, quantities) "
               "VALUES (?, ?, 0, ?, 0, 0, 'flat', ?, ?, ?, ?, 2)",
               {sale, l["product_id"], l["price"], l["purchase_price"], l["lossProfit"], l["batch_no"], l["expire_date"]});
    }
    db.run("INSERT INTO loyalty_ledger (business_id, party_id, sale_id, points, kind, created_by, created_at) "
           "VALUES (1, ?, ?, ?, 'earn', 'Owner', ?)",
           {body["party_id"], sale, std::floor(num(body["paidAmount"]) / 100), now});
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (1, ?, 1, 'Owner', "
           "'Added sale', 'X')",
           {now});
    tx.commit();
}

void BM_PostFiveLineSale(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const auto batches = sellableBatches(db, 100);
    const Json buyer = customer(db);
    int round = 0;
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::post("sales", fiveLineSale(batches, round, buyer))); },
        [&] { bareSale(db, fiveLineSale(batches, round++, buyer)); });
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PostFiveLineSale)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(false);

// The first sale after the program starts: the store learns the tables'
// columns and the highest sale number once, then keeps them. The bare figure
// is a later sale's.
void BM_PostFirstSaleAfterStart(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const auto batches = sellableBatches(db, 100);
    const Json buyer = customer(db);
    int round = 0;
    OfflineApi::reset();
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::post("sales", fiveLineSale(batches, round++, buyer))); },
        [&] { benchmark::DoNotOptimize(Api::post("sales", fiveLineSale(batches, round++, buyer))); },
        [&] { OfflineApi::reset(); });
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PostFirstSaleAfterStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// Recent sales of two lines or more, none returned yet.
std::vector<int64_t> returnableSales(Db& db, int count) {
    std::vector<int64_t> out;
    for (const Json& r : db.query("SELECT s.id FROM sales s WHERE s.business_id=1 AND s.saleDate<? AND "
                                  "(SELECT COUNT(*) FROM sale_details d WHERE d.sale_id=s.id AND d.quantities>=1)>=2 "
                                  "AND NOT EXISTS (SELECT 1 FROM sale_returns r WHERE r.sale_id=s.id) "
                                  "ORDER BY s.id DESC LIMIT ?",
                                  {today(), count}))
        out.push_back(asInt(r["id"]));
    return out;
}

// The screen's return form: every line of the sale, one unit of the first
// one coming back.
Json oneUnitBack(Db& db, int64_t saleId) {
    const Json sale = *db.queryOne("SELECT * FROM sales WHERE id=?", {saleId});
    Json ids = Json::array(), qtys = Json::array(), amounts = Json::array(), profits = Json::array();
    double back = 0;
    bool first = true;
    for (const Json& l : db.query("SELECT * FROM sale_details WHERE sale_id=? ORDER BY id", {saleId})) {
        const double q = num(l["quantities"]);
        const double v = first ? 1 : 0;
        const double profit = roundTo(num(l["lossProfit"]) * (q - v) / q);
        ids.push_back(l["id"]);
        qtys.push_back(v);
        amounts.push_back(roundTo(num(l["price"]) * v));
        profits.push_back(profit);
        back += num(l["price"]) * v;
        first = false;
    }
    const double due = num(sale["dueAmount"]);
    const double paid = num(sale["paidAmount"]);
    return {{"sale_id", saleId},
            {"sale_detail_id", ids},
            {"return_qty", qtys},
            {"return_amount", amounts},
            {"lossProfit", profits},
            {"totalAmount", num(sale["totalAmount"]) - back},
            {"dueAmount", std::max(0.0, due - back)},
            {"paidAmount", back > due ? paid - std::min(back - due, paid) : paid},
            {"discountAmount", num(sale["discountAmount"])},
            {"return_date", stamp()}};
}

// The rows such a return writes, by hand: the return and its line, the
// customer's balance and the shop's cash, the sale with its copy as it stood,
// its lines, the batch and the activity log.
void bareReturn(Db& db, const Json& body) {
    const std::string now = stamp();
    const int64_t saleId = asInt(body["sale_id"]);
    Db::Transaction tx(db);
    const Json sale = *db.queryOne("SELECT * FROM sales WHERE id=?", {saleId});
    const auto lines = db.query("SELECT * FROM sale_details WHERE sale_id=?", {saleId});
    Json copy = sale;
    copy["details"] = Json(lines);
    double kept = 0;
    for (const Json& p : body["lossProfit"]) kept += num(p);
    db.run("INSERT INTO sale_returns (business_id, sale_id, invoice_no, return_date, created_at, updated_at) "
           "VALUES (1, ?, 'X', ?, ?, ?)",
           {saleId, now, now, now});
    const int64_t ret = db.lastInsertId();
    db.run("UPDATE parties SET due=MAX(0,due-0) WHERE id=?", {sale["party_id"]});
    db.run("UPDATE businesses SET remainingShopBalance=remainingShopBalance-? WHERE id=1", {body["return_amount"][0]});
    db.run("UPDATE sales SET sale_data=?, dueAmount=?, paidAmount=?, totalAmount=?, discountAmount=?, lossProfit=?, "
           "updated_at=? WHERE id=?",
           {copy.dump(), body["dueAmount"], body["paidAmount"], body["totalAmount"], body["discountAmount"],
            kept - num(body["discountAmount"]), now, saleId});
    for (size_t i = 0; i < lines.size(); ++i) {
        const double q = num(body["return_qty"][i]);
        db.run("UPDATE sale_details SET lossProfit=?, quantities=quantities-? WHERE id=?",
               {body["lossProfit"][i], q, lines[i]["id"]});
        if (q <= 0) continue;
        db.run("UPDATE stocks SET productStock=productStock+? WHERE id=?", {q, lines[i]["stock_id"]});
        db.run("INSERT INTO sale_return_details (business_id, sale_return_id, sale_detail_id, return_amount, "
               "return_qty) VALUES (1, ?, ?, ?, ?)",
               {ret, lines[i]["id"], body["return_amount"][i], q});
    }
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (1, ?, 1, 'Owner', "
           "'Added sale return', 'X')",
           {now});
    tx.commit();
}

// Each round returns from a sale of its own: the route's from one, the bare
// SQL's from the next.
void BM_PostSalesReturn(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    std::vector<Json> forms;
    for (int64_t id : returnableSales(db, 2 * static_cast<int>(state.max_iterations))) forms.push_back(oneUnitBack(db, id));
    size_t next = 0;
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::post("sales-return", forms[next % forms.size()])); },
        [&] {
            bareReturn(db, forms[(next + 1) % forms.size()]);
            next += 2;
        });
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PostSalesReturn)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace tillora
