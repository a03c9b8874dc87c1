// Posting a supplier's delivery: eight medicines, each a new batch, on the
// benchmark pharmacy, next to the bare inserts and updates it implies.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/api.h"
#include "store/clock.h"
#include "store/helpers.h"

#include <string>
#include <vector>

namespace tillora {
namespace {

// Times a purchase of eight lines sent through Api::post against hand-written SQL for the rows it
// implies. The medicines are picked once, before the comparison starts; delivery then turns a
// round number into a request body, and both sides build theirs from the same items and supplier,
// differing in the batch tag. The round counter is shared by the two lambdas and moves on only in
// the bare one. Both sides write, so the tables grow as the run goes on.
constexpr int kLines = 8;

struct Bought {
    Json productId;
    double cost;
};

// Takes the first medicines by id, so a rerun on the same data picks the same ones. The inner join
// leaves out a medicine without stock rows, and fewer than count may come back. delivery takes a
// remainder by the list's size, so the list must not be empty.
std::vector<Bought> medicines(Db& db, int count) {
    std::vector<Bought> out;
    for (const Json& r : db.query("SELECT p.id, MAX(s.purchase_with_tax) cost FROM products p JOIN stocks s ON "
                                  "s.product_id=p.id WHERE p.business_id=1 GROUP BY p.id ORDER BY p.id LIMIT ?",
                                  {count}))
        out.push_back({r["id"], std::max(1.0, num(r["cost"]))});
    // The cost is the dearest batch's, raised to at least 1, so that no line, price or total comes
    // out at zero.
    return out;
}

// A delivery as the purchase screen posts it: new batches with their prices
// and dates, a third paid by bank transfer and the rest owed.
Json delivery(const std::vector<Bought>& items, int round, const Json& supplier, const char* tag) {
    Json lines = Json::array();
    double total = 0;
    for (int l = 0; l < kLines; ++l) {
        // Walks the list eight at a time and wraps: with 400 medicines round 0 takes 0 to 7, round
        // 49 takes 392 to 399 and round 50 starts again at 0.
        const Bought& b = items[static_cast<size_t>(round * kLines + l) % items.size()];
        // The factor goes with the profit_percent of 35 below: a cost of 100 sells at 135,
        // wholesale at 124.2 and to dealers at 118.8.
        const double price = roundTo(b.cost * 1.35);
        lines.push_back({{"product_id", b.productId},
                         {"batch_no", std::string(tag) + std::to_string(round) + "-" + std::to_string(l)},
                         {"quantities", 100},
                         {"purchase_without_tax", b.cost},
                         {"purchase_with_tax", b.cost},
                         {"profit_percent", 35},
                         {"sales_price", price},
                         {"wholesale_price", roundTo(price * 0.92)},
                         {"dealer_price", roundTo(price * 0.88)},
                         {"mfg_date", "2026-09-01"},
                         {"expire_date", "2028-09-30"}});
        // The 100 is the line's quantity above; change both together or the total no longer fits
        // the lines.
        total += b.cost * 100;
    }
    // Rounded down to whole units, with the rest owed: a total of 8000 gives 2666 paid and 5334
    // due.
    const double paid = std::floor(total / 3);
    return {{"products", lines},
            {"party_id", supplier},
            {"purchaseDate", sstr(Clock::now().toString(Qt::ISODate))},
            {"totalAmount", total},
            {"paidAmount", paid},
            {"dueAmount", total - paid},
            {"discountAmount", 0},
            {"note", "Delivery note 4471"},
            {"payment_types", Json::array({{{"payment_type_id", 4}, {"amount", paid}}})}};
}

// The rows a delivery writes, by hand: the purchase and its payment, the
// supplier's balance and the shop's cash, a batch and a line per medicine,
// the activity log.
void barePurchase(Db& db, const Json& body) {
    const std::string now = stamp();
    // Opened before the first write, so the purchase, its balances, batches and log row go in
    // under a single commit.
    Db::Transaction tx(db);
    db.run("INSERT INTO purchases (business_id, party_id, user_id, invoiceNumber, purchaseDate, totalAmount, "
           "paidAmount, dueAmount, discountAmount, isPaid, note, paymentType, payment_type_id, created_at, updated_at) "
           "VALUES (1, ?, 1, 'X', ?, ?, ?, ?, 0, 0, ?, 'Bank Transfer', 4, ?, ?)",
           {body["party_id"], now, body["totalAmount"], body["paidAmount"], body["dueAmount"], body["note"], now, now});
    // Kept now, because the payment and batch inserts below each move the last id on.
    const int64_t purchase = db.lastInsertId();
    db.run("UPDATE parties SET due=due+? WHERE id=?", {body["dueAmount"], body["party_id"]});
    db.run("UPDATE businesses SET remainingShopBalance=remainingShopBalance-? WHERE id=1", {body["paidAmount"]});
    db.run("INSERT INTO purchase_payment_types (purchase_id, payment_type_id, amount, ref_code, created_at, "
           "updated_at) VALUES (?, 4, ?, ?, ?, ?)",
           {purchase, body["paidAmount"], "P-" + std::to_string(purchase), now, now});
    for (const Json& l : body["products"]) {
        db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_without_tax, "
               "purchase_with_tax, profit_percent, sales_price, wholesale_price, dealer_price, mfg_date, expire_date, "
               "created_at, updated_at) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {l["product_id"], l["batch_no"], l["quantities"], l["purchase_without_tax"], l["purchase_with_tax"],
                l["profit_percent"], l["sales_price"], l["wholesale_price"], l["dealer_price"], l["mfg_date"],
                l["expire_date"], now, now});
        // The batch goes in before its purchase line, because the line stores the batch's id.
        const int64_t stock = db.lastInsertId();
        db.run("INSERT INTO purchase_details (purchase_id, product_id, stock_id, purchase_without_tax, "
               "purchase_with_tax, profit_percent, mfg_date, sales_price, wholesale_price, dealer_price, quantities, "
               "batch_no, expire_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {purchase, l["product_id"], stock, l["purchase_without_tax"], l["purchase_with_tax"],
                l["profit_percent"], l["mfg_date"], l["sales_price"], l["wholesale_price"], l["dealer_price"],
                l["quantities"], l["batch_no"], l["expire_date"]});
    }
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (1, ?, 1, 'Owner', "
           "'Added purchase', 'X')",
           {now});
    tx.commit();
}

void BM_PostPurchase(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    Db& db = OfflineDb::open();
    const auto items = medicines(db, 400);
    const Json supplier = db.scalar("SELECT id FROM parties WHERE business_id=1 AND type='Supplier' ORDER BY id LIMIT 1");
    int round = 0;
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::post("purchase", delivery(items, round, supplier, "BN"))); },
        [&] { barePurchase(db, delivery(items, round++, supplier, "BX")); });
    bench::BenchPharmacy::label(state);
}
// The count is fixed because every iteration adds rows. If the round moves on once per iteration,
// 200 rounds of 8 lines go through the 400 medicines four times.
BENCHMARK(BM_PostPurchase)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace tillora
