// Dashboard figures and reports over a year of a large pharmacy: what a client
// waits for when it asks for the year's report or chart, through the whole
// request road (router, row layer, JSON both ways).
#include "bench_support.h"

#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/passwords.h"

#include <QDate>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace tillora {
namespace {

constexpr int kMedicines = 20000;
constexpr int kCustomers = 2000;
constexpr int kSuppliers = 100;
constexpr int kSales = 150000;
constexpr int kPurchases = 3000;
constexpr int kDebtPayments = 8000;
constexpr int kIncomes = 2000;
constexpr int kExpenses = 4000;
// Party ids: customers first, then suppliers.
constexpr int kFirstSupplier = kCustomers + 1;
// Payment type ids: 1 Cash, 2 M-Pesa, 3 Card, 4 Insurance.
constexpr int kCash = 1;
constexpr int kMpesa = 2;

const QDate kYearStart(2026, 1, 1);
const QDate kToday(2026, 12, 20);

std::string dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }
std::string stampOf(const QDate& d, int secondsIntoDay) {
    char t[16];
    std::snprintf(t, sizeof t, " %02d:%02d:%02d", secondsIntoDay / 3600, secondsIntoDay / 60 % 60, secondsIntoDay % 60);
    return dayText(d) + t;
}
// A prefix and a number, as names and codes of the made-up rows.
std::string tag(const char* prefix, int n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}
std::string numbered(const char* prefix, int n) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%05d", prefix, n);
    return t;
}

// The pharmacy, made once with plain SQL in one transaction from a fixed seed.
void buildPharmacy(Db& db) {
    std::mt19937 rng(20260101);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    const int days = static_cast<int>(kYearStart.daysTo(kToday)) + 1;
    const auto dateOf = [&](int i, int n) { return kYearStart.addDays(static_cast<qint64>(i) * days / n); };

    Db::Transaction tx(db);
    db.run("INSERT INTO businesses (companyName, remainingShopBalance) VALUES ('Bench Chemist', 0)");
    db.run("INSERT INTO users (business_id, email, name) VALUES (1, 'owner@bench.ke', 'Owner')");
    db.run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("bench-token")});
    for (const char* name : {"Cash", "M-Pesa", "Card", "Insurance"})
        db.run("INSERT INTO payment_types (business_id, name) VALUES (1, ?)", {name});
    for (const char* name : {"Consultation", "Nebulization", "Blood Pressure Check", "Blood Sugar Test"})
        db.run("INSERT INTO income_categories (business_id, categoryName) VALUES (1, ?)", {name});
    for (const char* name : {"Rent", "Salaries", "Electricity", "Licences", "Transport", "Airtime"})
        db.run("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, ?)", {name});

    for (int c = 1; c <= kCustomers; ++c)
        db.run("INSERT INTO parties (business_id, name, phone, type, created_at) VALUES (1, ?, ?, ?, ?)",
               {tag("Customer ", c), tag("07", 10000000 + c * 37), c % 10 ? "Retailer" : "Wholesaler",
                stampOf(QDate(2025, 1, 1).addDays(c * 700 / kCustomers), 36000)});
    for (int s = 1; s <= kSuppliers; ++s)
        db.run("INSERT INTO parties (business_id, name, phone, type, created_at) VALUES (1, ?, ?, 'Supplier', ?)",
               {tag("Supplier ", s), tag("0733", 100000 + s), stampOf(QDate(2025, 3, 1), 36000)});

    // Medicines with one or two batches; a few batches have no expiry date.
    std::vector<int> batchOf(kMedicines + 1);
    for (int p = 1; p <= kMedicines; ++p) {
        db.run("INSERT INTO products (business_id, productName, productCode) VALUES (1, ?, ?)",
               {tag("Medicine ", p), tag("TL", p)});
        for (int b = chance(50) ? 2 : 1; b > 0; --b) {
            const Json expiry = chance(5) ? Json() : Json(dayText(QDate(2025, 6, 1).addDays(pick(0, 1500))));
            db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, sales_price, expire_date) "
                   "VALUES (1, ?, ?, ?, ?, ?)",
                   {p, tag("B", p) + tag("-", b), pick(0, 400), pick(20, 2000), expiry});
            batchOf[p] = static_cast<int>(db.lastInsertId());
        }
    }

    // A year of sales, oldest first, about three lines each; most paid at
    // once, some on credit, a few split between cash and M-Pesa.
    std::vector<int> saleLines;
    for (int i = 0; i < kSales; ++i) {
        const QDate day = dateOf(i, kSales);
        const std::string when = stampOf(day, 8 * 3600 + (i % 400) * 120);
        const Json party = chance(60) ? Json() : Json(pick(1, kCustomers));
        const int lines = pick(1, 6) == 6 ? pick(4, 8) : pick(1, 4);
        double total = 0, profit = 0;
        struct Line {
            int product;
            double qty, price, cost;
        };
        std::vector<Line> ls;
        for (int l = 0; l < lines; ++l) {
            const double price = pick(20, 1500);
            const double cost = price * (chance(5) ? 1.1 : 0.7);
            ls.push_back({pick(1, kMedicines), static_cast<double>(pick(1, 3)), price, cost});
            total += ls.back().qty * price;
            profit += ls.back().qty * (price - cost);
        }
        const double paid = chance(10) ? std::floor(total / 2) : total;
        const bool split = chance(5);
        const int type = split ? kCash : (chance(70) ? kCash : kMpesa);
        db.run("INSERT INTO sales (business_id, party_id, user_id, invoiceNumber, saleDate, totalAmount, paidAmount, "
               "dueAmount, lossProfit, isPaid, paymentType, payment_type_id, meta, created_at, updated_at) "
               "VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, '{\"source\":\"till\"}', ?, ?)",
               {party, numbered("S-", i + 1), when, total, paid, total - paid, profit, paid >= total ? 1 : 0,
                type == kCash ? "Cash" : "M-Pesa", type, when, when});
        const int64_t sale = db.lastInsertId();
        for (const Line& l : ls)
            db.run("INSERT INTO sale_details (sale_id, product_id, stock_id, price, purchase_price, lossProfit, "
                   "quantities, batch_no) VALUES (?, ?, ?, ?, ?, ?, ?, 'B')",
                   {sale, l.product, batchOf[l.product], l.price, l.cost, l.qty * (l.price - l.cost), l.qty});
        if (split) {
            db.run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
                   {sale, kCash, std::floor(paid / 2)});
            db.run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
                   {sale, kMpesa, paid - std::floor(paid / 2)});
        } else {
            db.run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
                   {sale, type, paid});
        }
        saleLines.push_back(lines);
        if (chance(2)) {
            db.run("INSERT INTO sale_returns (business_id, sale_id, invoice_no, return_date, created_at) "
                   "VALUES (1, ?, ?, ?, ?)",
                   {sale, numbered("SR-", i + 1), stampOf(day, 21 * 3600), when});
            const int64_t ret = db.lastInsertId();
            for (int l = pick(1, 2); l > 0; --l)
                db.run("INSERT INTO sale_return_details (business_id, sale_return_id, sale_detail_id, return_amount, "
                       "return_qty) VALUES (1, ?, 0, ?, 1)",
                       {ret, pick(20, 1500)});
        }
    }

    for (int i = 0; i < kPurchases; ++i) {
        const QDate day = dateOf(i, kPurchases);
        const std::string when = stampOf(day, 10 * 3600);
        const double total = pick(5000, 200000);
        const double paid = chance(30) ? std::floor(total / 3) : total;
        db.run("INSERT INTO purchases (business_id, party_id, user_id, invoiceNumber, purchaseDate, totalAmount, "
               "paidAmount, dueAmount, isPaid, paymentType, payment_type_id, note, created_at, updated_at) "
               "VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?, 'Cash', 1, 'monthly order', ?, ?)",
               {kFirstSupplier + pick(0, kSuppliers - 1), numbered("P-", i + 1), when, total, paid, total - paid,
                paid >= total ? 1 : 0, when, when});
        const int64_t purchase = db.lastInsertId();
        for (int l = 0; l < 8; ++l) {
            const int p = pick(1, kMedicines);
            db.run("INSERT INTO purchase_details (purchase_id, product_id, stock_id, purchase_with_tax, quantities, "
                   "batch_no) VALUES (?, ?, ?, ?, ?, 'B')",
                   {purchase, p, batchOf[p], pick(10, 1000), pick(10, 200)});
        }
        db.run("INSERT INTO purchase_payment_types (purchase_id, payment_type_id, amount) VALUES (?, 1, ?)",
               {purchase, paid});
        if (chance(10)) {
            db.run("INSERT INTO purchase_returns (business_id, purchase_id, invoice_no, return_date, created_at) "
                   "VALUES (1, ?, ?, ?, ?)",
                   {purchase, numbered("PR-", i + 1), stampOf(day.addDays(2), 11 * 3600), when});
            const int64_t ret = db.lastInsertId();
            for (int l = pick(1, 2); l > 0; --l)
                db.run("INSERT INTO purchase_return_details (business_id, purchase_return_id, purchase_detail_id, "
                       "return_amount, return_qty) VALUES (1, ?, 0, ?, ?)",
                       {ret, pick(100, 5000), pick(1, 20)});
        }
    }

    for (int i = 0; i < kDebtPayments; ++i) {
        const bool fromCustomer = chance(80);
        const double owed = pick(100, 20000);
        const double pays = std::floor(owed * pick(10, 100) / 100);
        db.run("INSERT INTO due_collects (business_id, party_id, user_id, invoiceNumber, totalDue, dueAmountAfterPay, "
               "payDueAmount, paymentType, payment_type_id, paymentDate, created_at) "
               "VALUES (1, ?, 1, ?, ?, ?, ?, 'Cash', 1, ?, ?)",
               {fromCustomer ? pick(1, kCustomers) : kFirstSupplier + pick(0, kSuppliers - 1), numbered("D-", i + 1),
                owed, owed - pays, pays, stampOf(dateOf(i, kDebtPayments), 15 * 3600),
                stampOf(dateOf(i, kDebtPayments), 15 * 3600)});
    }
    for (int i = 0; i < kIncomes; ++i)
        db.run("INSERT INTO incomes (business_id, amount, income_category_id, user_id, incomeFor, paymentType, "
               "payment_type_id, referenceNo, note, incomeDate) VALUES (1, ?, ?, 1, 'Service', 'Cash', 1, ?, '', ?)",
               {pick(100, 3000), pick(1, 4), tag("IN", i), stampOf(dateOf(i, kIncomes), 12 * 3600)});
    for (int i = 0; i < kExpenses; ++i)
        db.run("INSERT INTO expenses (business_id, amount, expense_category_id, user_id, expanseFor, paymentType, "
               "payment_type_id, referenceNo, note, expenseDate) VALUES (1, ?, ?, 1, 'Running costs', 'Cash', 1, ?, "
               "'', ?)",
               {pick(100, 50000), pick(1, 6), tag("EX", i), stampOf(dateOf(i, kExpenses), 13 * 3600)});
    tx.commit();
}

// The pharmacy lives in its own folder for the whole run; a benchmark of
// another file may point the program elsewhere in between, so each of these
// points it back before it starts.
class Pharmacy {
public:
    static void ready() {
        static Pharmacy shop;
        shop.enter();
    }

private:
    Pharmacy() {
        enter();
        QElapsedTimer t;
        t.start();
        buildPharmacy(OfflineDb::open());
        std::fprintf(stderr, "report pharmacy built in %.1f s\n", static_cast<double>(t.elapsed()) / 1000.0);
    }
    ~Pharmacy() {
        if (!OfflineDb::dataDir().startsWith(dir.path())) return;
        OfflineDb::close();
        OfflineApi::reset();
        Prefs::reset();
        AppFolders::setRoot({});
    }
    void enter() {
        Clock::set(QDateTime(kToday, QTime(12, 0)));
        if (OfflineDb::handle() && OfflineDb::dataDir().startsWith(dir.path())) return;
        OfflineDb::close();
        OfflineApi::reset();
        Prefs::reset();
        AppFolders::setRoot(dir.path());
        OfflineDb::open();
        Prefs::instance().setString("token", "bench-token");
    }
    QTemporaryDir dir;
};

void BM_Dashboard(benchmark::State& state, const char* duration) {
    Pharmacy::ready();
    const QString path = QStringLiteral("dashboard?duration=") + QLatin1String(duration);
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(path));
    Clock::reset();
}
BENCHMARK_CAPTURE(BM_Dashboard, weekly, "weekly")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, monthly, "monthly")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, yearly, "yearly")->Unit(benchmark::kMillisecond);

void BM_Report(benchmark::State& state, const char* path) {
    Pharmacy::ready();
    const QString p = QString::fromLatin1(path);
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(p));
    Clock::reset();
}
#define YEAR "from_date=2026-01-01&to_date=2026-12-31"
BENCHMARK_CAPTURE(BM_Report, sales, "sales-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_one_week, "sales-report?from_date=2026-12-12&to_date=2026-12-18")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_no_range, "sales-report")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_by_phone, "sales-report?" YEAR "&search=0710000370")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_mpesa_unpaid, "sales-report?" YEAR "&payment_type_id=2&payment_status=unpaid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_last_page, "sales-report?" YEAR "&page=15000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, purchase, "purchase-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, due_collects, "due-collects-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, loss_profit, "loss-profit-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, loss_profit_one_week, "loss-profit-report?from_date=2026-12-12&to_date=2026-12-18")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, income, "income-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, expense, "expense-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_return, "sales-return-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, purchase_return, "purchase-return-report?" YEAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, summary, "summary?date=2026-12-19")->Unit(benchmark::kMillisecond);
#undef YEAR

} // namespace
} // namespace tillora
