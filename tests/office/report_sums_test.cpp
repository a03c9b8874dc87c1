// Reads made quicker give, on a random pharmacy, what they gave when they
// read every sale and line: the business insights from the sales' day sums
// (over each period, from a start inside the trade, and after the sales
// changed under the sums), and the returns report; the lists that grow with
// the trade (returns, debt collections) read page by page, with the totals
// of the whole period.
#include "office/insights_data.h"
#include "office/reports_data.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/stock_queries.h"
#include "support/random_pharmacy.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace tillora::test {
namespace {

// The insights' sales figures as they were read from the sales and their
// lines before the day sums kept them; the hours by the moment each sale was
// rung up (its sold_at, else its saleDate).
InsightsData insightsFromSales(Db& db, int64_t biz, int days, const QDateTime& now) {
    InsightsData d;
    const std::string start = sstr(sqlDay(now.addSecs(-static_cast<qint64>(days) * 24 * 3600))) + " 00:00:00";
    const Json period = *db.queryOne("SELECT COUNT(*) AS n, COALESCE(SUM(totalAmount), 0) AS total, "
                                     "COALESCE(SUM(lossProfit), 0) AS profit FROM sales WHERE business_id = ? "
                                     "AND saleDate >= ?",
                                     {biz, start});
    d.count = num(period["n"]);
    d.sales = num(period["total"]);
    d.profit = num(period["profit"]);
    std::map<int64_t, Json> sums;
    for (const Json& r : db.query("SELECT d.product_id AS id, TOTAL(d.quantities) AS q, TOTAL(d.quantities * d.price) "
                                  "AS v, TOTAL(d.lossProfit) AS m FROM sales s JOIN sale_details d ON d.sale_id = s.id "
                                  "WHERE s.business_id = ? AND s.saleDate >= ? GROUP BY d.product_id",
                                  {biz, start}))
        sums[asInt(r["id"])] = r;
    std::vector<Json> sold;
    for (const Json& p : db.query("SELECT id, productName FROM products WHERE business_id = ?", {biz}))
        if (const auto it = sums.find(asInt(p["id"])); it != sums.end())
            sold.push_back(Json{{"n", p["productName"]}, {"q", it->second["q"]}, {"v", it->second["v"]},
                                {"m", it->second["m"]}});
    std::stable_sort(sold.begin(), sold.end(), [](const Json& x, const Json& y) { return num(x["v"]) > num(y["v"]); });
    d.bestSellers = sold;
    std::stable_sort(sold.begin(), sold.end(), [](const Json& x, const Json& y) { return num(x["m"]) > num(y["m"]); });
    d.mostProfitable = sold;
    d.staff = db.query("SELECT u.name AS n, COUNT(*) AS c, SUM(s.totalAmount) AS v FROM sales s "
                       "JOIN users u ON u.id = s.user_id WHERE s.business_id = ? AND s.saleDate >= ? "
                       "GROUP BY s.user_id ORDER BY v DESC",
                       {biz, start});
    d.payments = db.query("SELECT pt.name AS n, SUM(x.amount) AS v FROM sales s JOIN sale_payment_types x "
                          "ON x.sale_id = s.id JOIN payment_types pt ON pt.id = x.payment_type_id "
                          "WHERE s.business_id = ? AND s.saleDate >= ? GROUP BY pt.name ORDER BY v DESC",
                          {biz, start});
    for (const Json& s : db.query("SELECT sold_at, saleDate, totalAmount FROM sales WHERE business_id = ? AND "
                                  "saleDate >= ?",
                                  {biz, start})) {
        const std::string at = textOf(saleMoment(s)).toStdString();
        if (at.size() >= 13) d.hours[static_cast<size_t>(std::stoi(at.substr(11, 2)))] += num(s["totalAmount"]);
    }
    return d;
}

void expectRows(const std::vector<Json>& got, const std::vector<Json>& want, const std::vector<std::string>& figures) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(got[i]["n"], want[i]["n"]);
        for (const std::string& f : figures) EXPECT_NEAR(num(got[i][f]), num(want[i][f]), 1e-6) << f;
    }
}

void expectSame(Db& db, int64_t biz, const QDateTime& now) {
    for (const int days : {7, 30, 90, 365}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString() + ", " + std::to_string(days) + " days");
        const InsightsData got = loadInsights(db, biz, days, now);
        const InsightsData want = insightsFromSales(db, biz, days, now);
        EXPECT_EQ(got.count, want.count);
        EXPECT_NEAR(got.sales, want.sales, 1e-6);
        EXPECT_NEAR(got.profit, want.profit, 1e-6);
        std::vector<double> values;
        for (const Json& r : want.bestSellers) values.push_back(num(r["v"]));
        const AbcCounts abc = abcCounts(values);
        EXPECT_EQ(got.a, abc.a);
        EXPECT_EQ(got.b, abc.b);
        EXPECT_EQ(got.c, abc.c);
        const auto first = [](std::vector<Json> rows, size_t n) {
            rows.resize(std::min(rows.size(), n));
            return rows;
        };
        expectRows(got.bestSellers, first(want.bestSellers, 10), {"q", "v", "m"});
        expectRows(got.mostProfitable, first(want.mostProfitable, 10), {"q", "v", "m"});
        expectRows(got.staff, want.staff, {"c", "v"});
        expectRows(got.payments, want.payments, {"v"});
        for (size_t h = 0; h < 24; ++h) EXPECT_NEAR(got.hours[h], want.hours[h], 1e-6) << "hour " << h;
    }
}

class InsightsSums : public DataFolderTest {};

TEST_F(InsightsSums, the_figures_from_the_day_sums_are_those_of_the_sales_and_their_lines) {
    Db& db = OfflineDb::open();
    const Pharmacy shop = ownerWithPharmacy(db);
    const RandomPharmacy p = fillRandomPharmacy(db, shop, 31337);
    // A sale stored with a date and no time on a period's first day lies
    // before the period's start; one after the day's Z report keeps its hour.
    db.run("UPDATE sales SET saleDate = '2026-01-16' WHERE id = ?", {p.sales[1]});
    ASSERT_GT(db.count("SELECT COUNT(*) FROM sales WHERE sold_at IS NULL"), 5);
    ASSERT_GT(db.count("SELECT COUNT(*) FROM sales WHERE substr(saleDate, 12, 2) = '00' AND "
                       "substr(sold_at, 12, 2) = '22'"),
              5);
    for (const QDateTime& now : {QDateTime(QDate(2026, 3, 30), QTime(12, 0)), QDateTime(QDate(2026, 2, 15), QTime(9, 0)),
                                 QDateTime(QDate(2026, 4, 16), QTime(18, 0))})
        expectSame(db, shop.businessId, now);

    db.run("UPDATE sale_details SET price = price * 1.5, lossProfit = lossProfit + 1 WHERE id % 4 = 0");
    db.run("UPDATE sales SET sold_at = substr(saleDate, 1, 11) || '03:15:00' WHERE id % 9 = 0");
    db.run("UPDATE sales SET user_id = NULL WHERE id % 11 = 0");
    Api::del("sales/" + QString::number(p.sales[7]));
    expectSame(db, shop.businessId, QDateTime(QDate(2026, 3, 30), QTime(12, 0)));
}

TEST_F(InsightsSums, the_returns_report_lists_what_it_listed_from_every_return_line) {
    Db& db = OfflineDb::open();
    const Pharmacy shop = ownerWithPharmacy(db);
    fillRandomPharmacy(db, shop, 7);
    ASSERT_GT(db.count("SELECT COUNT(*) FROM sale_returns"), 20);
    const Args args{shop.businessId, "2026-01-01", "2026-12-32"};
    const std::vector<Json> want = db.query(
        "SELECT 'c' || x.id AS id, 'Customer' AS kind, x.invoice_no AS no, x.return_date AS d, "
        "s.invoiceNumber AS ref, COALESCE(a.amount, 0) AS amount FROM sale_returns x JOIN sales s ON s.id = x.sale_id "
        "LEFT JOIN (SELECT sale_return_id, SUM(return_amount) AS amount FROM sale_return_details "
        "GROUP BY sale_return_id) a ON a.sale_return_id = x.id "
        "WHERE x.business_id = ? AND x.return_date >= ? AND x.return_date < ? ORDER BY d DESC, x.id",
        args);
    std::vector<Json> got =
        reportNamed(QStringLiteral("Returns"))->run(db, shop.businessId, {QDate(2026, 1, 1), QDate(2026, 12, 31), "Custom"}, true).rows;
    std::stable_sort(got.begin(), got.end(), [](const Json& x, const Json& y) {
        return x["d"] != y["d"] ? x["d"] > y["d"] : std::stoll(x["id"].get<std::string>().substr(1)) <
                                                         std::stoll(y["id"].get<std::string>().substr(1));
    });
    EXPECT_EQ(got, want);
}

// The stock figures and the dead stock of the insights, read in one pass over
// the batches in stock, are those the stock's own statements give: medicines
// of one value and units ordered by name, stock without a cost or an expiry,
// a batch of a medicine since deleted and one of no medicine.
TEST_F(InsightsSums, the_stock_figures_and_the_dead_stock_are_those_the_batches_give) {
    Db& db = OfflineDb::open();
    const Pharmacy shop = ownerWithPharmacy(db);
    const RandomPharmacy p = fillRandomPharmacy(db, shop, 99);
    std::mt19937 rng(5);
    const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
    const char* names[] = {"Zyrtec", "Amoxil", "Brufen", "amoxil", "Calpol", "Dawa"};
    for (int i = 0; i < 40; ++i) {
        const int64_t med = addProduct(std::string(names[i % 6]) + (i % 4 == 0 ? "" : " " + std::to_string(i)),
                                       {{"N1", static_cast<double>(1 + upTo(3)), i % 7 == 0 ? "" : (i % 5 == 0 ? "2027-0" : "2026-0") +
                                             std::to_string(1 + upTo(8)) + "-1" + std::to_string(upTo(9)),
                                         static_cast<double>(upTo(3) * 5), 10}});
        if (i % 3 == 0)
            db.run("INSERT INTO stocks (business_id, product_id, productStock, batch_no, purchase_with_tax, sales_price, "
                   "expire_date) VALUES (?, ?, ?, 'N2', ?, 12, ?)",
                   {shop.businessId, med, 2, i % 9 == 0 ? Json() : Json(5), i % 2 ? "2026-05-01" : "2026-04-01"});
        if (i % 5 == 0) // sold once, in January
            addSale({{med, "N1", 1, 10}}, shop.cash, 10, 0, "2026-01-10T10:00:00");
    }
    // A medicine since deleted, and a batch of none.
    db.run("INSERT INTO stocks (business_id, product_id, productStock, batch_no, purchase_with_tax, sales_price, "
           "expire_date) VALUES (?, 987654, 5, 'X', 900, 10, '2026-04-02'), (?, NULL, 3, 'Y', 7, 9, '2026-04-03')",
           {shop.businessId, shop.businessId});
    db.run("UPDATE stocks SET productStock = 0 WHERE product_id = ?", {p.products[2]});
    const QDateTime now(QDate(2026, 3, 30), QTime(12, 0));
    for (const int days : {7, 30, 90, 365}) {
        SCOPED_TRACE(std::to_string(days) + " days");
        const InsightsData got = loadInsights(db, shop.businessId, days, now);
        const std::string start = sstr(sqlDay(now.addSecs(-static_cast<qint64>(days) * 24 * 3600))) + " 00:00:00";
        const std::string in90 = pastDay(sstr(sqlDay(now.addSecs(90LL * 24 * 3600))));
        const Json stock = *db.queryOne(
            "SELECT COALESCE(SUM(productStock * purchase_with_tax), 0) AS cost, COALESCE(SUM(productStock * "
            "sales_price), 0) AS retail, COALESCE(SUM(CASE WHEN expire_date > '' AND expire_date < ? THEN "
            "productStock * purchase_with_tax END), 0) AS expiring FROM stocks WHERE business_id = ? AND "
            "productStock > 0",
            {in90, shop.businessId});
        EXPECT_DOUBLE_EQ(got.stockCost, num(stock["cost"]));
        EXPECT_DOUBLE_EQ(got.stockRetail, num(stock["retail"]));
        EXPECT_DOUBLE_EQ(got.expiring, num(stock["expiring"]));
        const std::vector<Json> want = deadStockRows(db, shop.businessId, start, "9999", false, 15);
        EXPECT_EQ(got.deadStock.size(), std::min<size_t>(15, want.size()));
        EXPECT_EQ(Json(got.deadStock), Json(want));
    }
}

// The returns and the debt payments as those reports read them whole before
// they listed a first page, with the totals they added up from those rows.
struct WholeList {
    std::vector<Json> rows;
    std::vector<std::pair<QString, QString>> totals;
};
WholeList returnsWhole(Db& db, const Args& a) {
    WholeList w;
    w.rows = db.query(
        "SELECT 'c' || x.id AS id, 'Customer' AS kind, x.invoice_no AS no, x.return_date AS d, s.invoiceNumber AS ref, "
        "COALESCE((SELECT SUM(a.return_amount) FROM sale_return_details a WHERE a.sale_return_id = x.id), 0) AS amount "
        "FROM sale_returns x JOIN sales s ON s.id = x.sale_id WHERE x.business_id = ? AND x.return_date >= ? AND "
        "x.return_date < ? UNION ALL SELECT 'p' || x.id, 'To supplier', x.invoice_no, x.return_date, pu.invoiceNumber, "
        "COALESCE((SELECT SUM(a.return_amount) FROM purchase_return_details a WHERE a.purchase_return_id = x.id), 0) "
        "FROM purchase_returns x JOIN purchases pu ON pu.id = x.purchase_id WHERE x.business_id = ? AND "
        "x.return_date >= ? AND x.return_date < ? ORDER BY d DESC",
        joinedArgs(a, a));
    double customer = 0, supplier = 0;
    for (const Json& row : w.rows) (row["kind"] == "Customer" ? customer : supplier) += reportNumber(row, "amount");
    w.totals = {{"Customer returns", kes(customer)}, {"To suppliers", kes(supplier)}};
    return w;
}
WholeList debtsWhole(Db& db, const Args& a) {
    WholeList w;
    w.rows = db.query("SELECT dc.id, dc.paymentDate AS d, pa.name AS name, pa.type AS type, dc.invoiceNumber AS inv, "
                      "pt.name AS method, dc.payDueAmount AS amount, u.name AS who FROM due_collects dc "
                      "LEFT JOIN parties pa ON pa.id = dc.party_id LEFT JOIN payment_types pt ON pt.id = "
                      "dc.payment_type_id LEFT JOIN users u ON u.id = dc.user_id WHERE dc.business_id = ? "
                      "AND dc.paymentDate >= ? AND dc.paymentDate < ? ORDER BY dc.paymentDate DESC, dc.id DESC",
                      a);
    double received = 0, all = 0;
    for (const Json& row : w.rows) {
        all += reportNumber(row, "amount");
        if (row["type"] != Json("Supplier")) received += reportNumber(row, "amount");
    }
    w.totals = {{"Received", kes(received)}, {"Paid to suppliers", kes(all - received)}};
    return w;
}

// The rows in one order whatever order equal dates came in.
std::vector<Json> byId(std::vector<Json> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Json& x, const Json& y) { return x["id"].dump() < y["id"].dump(); });
    return rows;
}

TEST_F(InsightsSums, returns_and_debt_collections_read_in_pages_give_the_whole_list_and_its_totals) {
    Db& db = OfflineDb::open();
    const Pharmacy shop = ownerWithPharmacy(db);
    const RandomPharmacy p = fillRandomPharmacy(db, shop, 4242);
    // Beside the customers' returns and debt payments: a supplier paid and
    // returned to, a payment without a party, a return whose sale is gone,
    // and several on one day and time.
    const int64_t supplier = addParty("Kenya Medical Supplies", "Supplier");
    const int64_t bought = addPurchase(supplier, {{p.products[0], "P9", 40, 20}}, shop.cash, 300, "2026-02-03T10:00:00");
    for (int i = 0; i < 12; ++i) {
        const std::string when = "2026-0" + std::to_string(1 + i % 3) + "-1" + std::to_string(i % 4) + " 10:00:00";
        db.run("INSERT INTO due_collects (business_id, party_id, invoiceNumber, payDueAmount, payment_type_id, "
               "paymentDate) VALUES (?, ?, 'P-1', ?, ?, ?)",
               {shop.businessId, i % 3 == 0 ? Json() : Json(supplier), 10.1 * (i + 1), shop.cash, when});
        db.run("INSERT INTO purchase_returns (business_id, purchase_id, invoice_no, return_date) VALUES (?, ?, ?, ?)",
               {shop.businessId, i % 5 == 0 ? int64_t{99999} : bought, "PR-" + std::to_string(i), when});
        db.run("INSERT INTO purchase_return_details (business_id, purchase_return_id, return_amount) VALUES (?, ?, ?)",
               {shop.businessId, db.lastInsertId(), 3.3 * (i + 1)});
    }
    ASSERT_GT(db.count("SELECT COUNT(*) FROM sale_returns"), 20);
    ASSERT_GT(db.count("SELECT COUNT(*) FROM due_collects"), 20);

    struct Case {
        QString title;
        WholeList (*whole)(Db&, const Args&);
    };
    for (const Case& c : {Case{"Returns", returnsWhole}, Case{"Debt collections", debtsWhole}})
        for (const DateRange& period : {DateRange{QDate(2026, 1, 1), QDate(2026, 12, 31), "Custom"},
                                        DateRange{QDate(2026, 2, 10), QDate(2026, 3, 11), "Custom"}}) {
            SCOPED_TRACE(c.title.toStdString() + " from " + period.from.toString(Qt::ISODate).toStdString());
            const WholeList want = c.whole(db, {shop.businessId, sstr(sqlDay(period.from)),
                                                pastDay(sstr(sqlDay(period.to)))});
            const ReportResult got = reportNamed(c.title)->run(db, shop.businessId, period, true);
            EXPECT_EQ(got.totals, want.totals);
            EXPECT_EQ(got.listed, want.rows.size());
            ASSERT_TRUE(got.rowsFrom);
            // Read seven at a time, the pages join into the whole list, in
            // order of date, newest first.
            std::vector<Json> paged;
            for (size_t at = 0; at < want.rows.size() + 7; at += 7) {
                const std::vector<Json> page = got.rowsFrom(db, at, 7);
                EXPECT_LE(page.size(), 7u);
                paged.insert(paged.end(), page.begin(), page.end());
            }
            EXPECT_EQ(byId(paged), byId(want.rows));
            for (size_t i = 1; i < paged.size(); ++i) EXPECT_GE(paged[i - 1]["d"], paged[i]["d"]) << i;
            EXPECT_EQ(got.rowsFrom(db, 0, 0), paged);
            EXPECT_EQ(reportAllRows(db, got), paged);
        }
}

// The first page of debt collections is read in the index's order, not
// sorted after reading the whole period; whether a return's sale is still
// there is read from the narrow index of sale ids alone, and whether a
// medicine sold in a period from the index of its days and months alone.
TEST_F(InsightsSums, the_long_lists_read_their_indexes_alone) {
    Db& db = OfflineDb::open();
    struct Case {
        std::string sql;
        Args args;
        std::string index;
    };
    const Case cases[] = {
        {"SELECT dc.id FROM due_collects dc LEFT JOIN parties pa ON pa.id = dc.party_id WHERE dc.business_id = ? AND "
         "dc.paymentDate >= ? AND dc.paymentDate < ? ORDER BY dc.paymentDate DESC, dc.id DESC LIMIT ? OFFSET ?",
         {1, "2026-01-01", "2026-02-01", 2000, 0},
         "USING INDEX idx_due_collects_period"},
        {"SELECT COUNT(*) FROM sale_returns x WHERE x.business_id = ? AND x.return_date >= ? AND x.return_date < ? "
         "AND EXISTS (SELECT 1 FROM sales s INDEXED BY idx_sales_id WHERE s.id = x.sale_id)",
         {1, "2026-01-01", "2026-02-01"},
         "USING COVERING INDEX idx_sales_id"},
        // Whether a medicine in stock sold in a period (the dead stock).
        {"SELECT EXISTS (SELECT 1 FROM sale_day_medicines INDEXED BY idx_sale_day_medicines_sold_lines WHERE "
         "business_id = ? AND product_id = ? AND day >= ? AND day < ? AND lines > 0)",
         {1, 7, "2026-01-01", "2026-02-01"},
         "USING COVERING INDEX idx_sale_day_medicines_sold_lines"},
        {"SELECT EXISTS (SELECT 1 FROM sale_month_medicines INDEXED BY idx_sale_month_medicines_sold_lines WHERE "
         "business_id = ? AND product_id = ? AND month >= ? AND month <= ? AND lines > 0)",
         {1, 7, "2026-01", "2026-11"},
         "USING COVERING INDEX idx_sale_month_medicines_sold_lines"},
    };
    for (const Case& c : cases) {
        std::string plan;
        for (const Json& r : db.query("EXPLAIN QUERY PLAN " + c.sql, c.args)) plan += r["detail"].get<std::string>() + "\n";
        EXPECT_NE(plan.find(c.index), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

} // namespace
} // namespace tillora::test
