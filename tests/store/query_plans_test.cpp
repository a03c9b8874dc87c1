// The hot reads keep a sound plan without the planner's statistics. A file
// restored from a backup, made by an older program or just grown from a few
// rows to a year of trade has none (or stale ones) until the next open
// gathers them, and a plan that only the statistics rescue walks every batch
// for each medicine or every sale for a page of ten. Without statistics
// SQLite's choice depends on the query and the indexes alone, never on the
// rows, so a small pharmacy shows the same plan as the large one: its rows
// only make each read run every statement it has.
//
// Each case runs a screen's read, a store route or a shared query on that
// pharmacy, collects every statement it ran (SQLite's trace) and asks
// EXPLAIN QUERY PLAN for each. It fails when a statement
//   - scans a table that grows (the trade, the catalogue, the customers)
//     without an index;
//   - walks such a table whole (a scan, or the business's index alone, which
//     on a one-pharmacy computer names every row) once for each row of an
//     outer loop or of a correlated subquery;
//   - reads every row of a trade table (sales, their lines, payments,
//     loyalty, the activity log...) rather than an index range or a
//     covering index, unless the case reads the whole table by design;
//   - or plans without an index the case names.
#include "desk/navigation/alerts.h"
#include "desk/settings.h"
#include "desk/session/session.h"
#include "office/audit_data.h"
#include "office/credit_data.h"
#include "office/dashboard/dashboard_data.h"
#include "office/day_end_data.h"
#include "office/expenses_data.h"
#include "office/mpesa_data.h"
#include "office/insights_data.h"
#include "office/parties_data.h"
#include "office/reports_data.h"
#include "office/sales_history_data.h"
#include "office/shift_data.h"
#include "pharmacy/runway_data.h"
#include "pharmacy/vat_data.h"
#include "purchasing/documents_data.h"
#include "purchasing/purchase_entry_data.h"
#include "purchasing/purchase_history_data.h"
#include "purchasing/statements_data.h"
#include "stock/expiry_tracker_data.h"
#include "stock/medicines_data.h"
#include "stock/reorder_list_data.h"
#include "stock/smart_reorder_data.h"
#include "stock/stock_card_data.h"
#include "stock/stock_take_data.h"
#include "stock/stock_tools_data.h"
#include "stock/supplier_prices_data.h"
#include "stock/supplier_return_data.h"
#include "store/api.h"
#include "store/offline_api.h"
#include "store/clock.h"
#include "store/offline_db.h"
#include "store/pharmacy_logic.h"
#include "store/stock_queries.h"
#include "support/shop_builders.h"
#include "support/test_support.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tillora {
namespace {

using test::DataFolderTest;

// Tables that grow with every day of trade: read by a range of an index or
// from a covering index, never row by row in whole.
const std::set<std::string> kTradeTables = {
    "sales",           "sale_details",      "sale_payment_types", "sale_returns",     "sale_return_details",
    "purchases",       "purchase_details",  "purchase_returns",   "due_collects",     "loyalty_ledger",
    "audit_log",       "stock_adjustments", "mpesa_messages",     "expenses",         "incomes",
    "documents",       "prescriptions",     "controlled_register", "day_closures",    "shifts"};
// Tables that grow with the catalogue and the customers: a screen that lists
// them may read them whole, but never once for each row of another.
const std::set<std::string> kCatalogueTables = {"products", "stocks", "parties", "product_packs", "batch_holds"};

// One step of a plan as EXPLAIN QUERY PLAN gives it.
struct PlanRow {
    int id = 0;
    int parent = 0;
    std::string detail;
};

std::vector<PlanRow> planOf(Db& db, const std::string& sql) {
    std::vector<PlanRow> rows;
    sqlite3_stmt* explain = nullptr;
    if (sqlite3_prepare_v2(db.raw(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(explain) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int(explain, 0), sqlite3_column_int(explain, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(explain, 3))});
    sqlite3_finalize(explain);
    return rows;
}

// Every statement `work` runs on the connection, each once, in the order of
// its first run (a trigger's statements are its table's write's).
std::vector<std::string> statementsOf(Db& db, const std::function<void()>& work) {
    std::vector<std::string> run;
    sqlite3_trace_v2(
        db.raw(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* stmt, void* text) {
            if (std::string(static_cast<const char*>(text)).rfind("--", 0) == 0) return 0;
            auto& list = *static_cast<std::vector<std::string>*>(seen);
            const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (std::find(list.begin(), list.end(), sql) == list.end()) list.push_back(sql);
            return 0;
        },
        &run);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
    return run;
}

// The tables each name of a statement's FROM, JOIN, UPDATE and INTO stands
// for: the table's own name and its alias. An alias used for two tables in
// one statement stands for both.
std::map<std::string, std::set<std::string>> namesOf(const std::string& sql) {
    static const QRegularExpression named(
        QStringLiteral("\\b(?:FROM|JOIN|UPDATE|INTO)\\s+([A-Za-z_]\\w*)(?:\\s+(?:AS\\s+)?([A-Za-z_]\\w*))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const std::set<std::string> keywords = {
        "where", "on",    "join",   "left",  "inner", "cross", "natural", "group", "order", "limit", "using",
        "indexed", "not", "union",  "set",   "values", "having", "window", "outer", "full", "right", "and",
        "or",    "except", "intersect", "select", "default", "as"};
    std::map<std::string, std::set<std::string>> out;
    auto it = named.globalMatch(QString::fromStdString(sql));
    while (it.hasNext()) {
        const auto m = it.next();
        const std::string table = m.captured(1).toLower().toStdString();
        out[table].insert(table);
        const std::string alias = m.captured(2).toLower().toStdString();
        if (!alias.empty() && !keywords.count(alias)) out[alias].insert(table);
    }
    return out;
}

// What a case reads whole by design, and the indexes it must use.
struct Expect {
    std::set<std::string> wholeTables; // tables it reads whole by design (never once per row of another)
    std::vector<std::string> indexes;  // names that must appear in its plans
};

std::string planText(const std::vector<PlanRow>& plan) {
    std::string text;
    for (const PlanRow& r : plan) text += "    " + r.detail + "\n";
    return text;
}

// What is wrong with the plan of one statement; nothing when it is sound.
std::vector<std::string> faultsOf(const std::string& sql, const std::vector<PlanRow>& plan,
                                  const std::set<std::string>& partialIndexes, const Expect& expect) {
    static const QRegularExpression loop(QStringLiteral("^(SCAN|SEARCH) (\\S+)(.*)$"));
    static const QRegularExpression usedIndex(QStringLiteral("INDEX (\\w+)"));
    std::vector<std::string> faults;
    const auto names = namesOf(sql);
    std::map<int, const PlanRow*> byId;
    for (const PlanRow& r : plan) byId[r.id] = &r;
    const auto isLoop = [](const PlanRow& r) {
        return r.detail.rfind("SCAN ", 0) == 0 || r.detail.rfind("SEARCH ", 0) == 0;
    };
    for (const PlanRow& row : plan) {
        const auto m = loop.match(QString::fromStdString(row.detail));
        if (!m.hasMatch()) continue;
        // A search without any index or key ("SEARCH s" of a MIN or MAX) steps
        // through the table as a scan does.
        const bool scan = m.captured(1) == QLatin1String("SCAN") || !m.captured(3).contains(QLatin1String("USING"));
        const std::string target = m.captured(2).toLower().toStdString();
        const std::string rest = m.captured(3).toStdString();
        if (rest.find("VIRTUAL TABLE") != std::string::npos || target == "constant") continue;
        std::set<std::string> tables;
        if (const auto found = names.find(target); found != names.end()) tables = found->second;
        if (kTradeTables.count(target) || kCatalogueTables.count(target)) tables.insert(target);
        std::string trade, grown;
        for (const std::string& t : tables) {
            if (kTradeTables.count(t)) trade = grown = t;
            else if (kCatalogueTables.count(t) && grown.empty()) grown = t;
        }
        if (grown.empty()) continue;

        const auto index = usedIndex.match(QString::fromStdString(rest));
        const std::string indexName = index.hasMatch() ? index.captured(1).toStdString() : std::string();
        const bool byIndex = !indexName.empty() || rest.find("PRIMARY KEY") != std::string::npos;
        const bool covering = rest.find("COVERING INDEX") != std::string::npos;
        static const QRegularExpression terms(QStringLiteral("\\(([^()]*)\\)"));
        const auto constraint = terms.match(QString::fromStdString(rest));
        const bool businessOnly = constraint.hasMatch() && constraint.captured(1) == QLatin1String("business_id=?");
        const bool whole = scan || (businessOnly && !partialIndexes.count(indexName));
        // An outer walk in the order asked for (no sort) that a LIMIT ends
        // reads only the rows it keeps and those it passes over.
        const std::string steps = planText(plan);
        const bool stops = sql.find(" LIMIT ") != std::string::npos &&
                           steps.find("TEMP B-TREE FOR ORDER BY") == std::string::npos &&
                           steps.find("TEMP B-TREE FOR GROUP BY") == std::string::npos &&
                           steps.find("TEMP B-TREE FOR DISTINCT") == std::string::npos;

        // Inside a loop: after another loop of its level, or in a
        // correlated subquery.
        bool inner = false;
        for (const PlanRow& other : plan)
            if (other.parent == row.parent && other.id < row.id && isLoop(other)) inner = true;
        for (auto up = byId.find(row.parent); !inner && up != byId.end(); up = byId.find(up->second->parent)) {
            if (up->second->detail.rfind("CORRELATED ", 0) == 0) inner = true;
            if (up->second->id == up->second->parent) break;
        }

        if (whole && inner)
            faults.push_back("walks the whole of " + grown + " once for each row of an outer loop: " + row.detail);
        else if (stops || expect.wholeTables.count(grown))
            continue;
        else if (whole && !byIndex)
            faults.push_back("reads every row of " + grown + " without an index: " + row.detail);
        else if (whole && !covering && !trade.empty())
            faults.push_back("reads every row of " + trade + " (the business's index names them all): " + row.detail);
    }
    return faults;
}

// The ids a case works with.
struct Shop {
    Db* db = nullptr;
    int64_t business = 0;
    int64_t cash = 0;
    int64_t amoxil = 0;     // the most sold medicine, with two batches
    int64_t amoxilBatch = 0;
    int64_t customer = 0;   // a customer with credit sales and points
    int64_t supplier = 0;
    std::string phone;
    std::string walkInDue;  // a walk-in sale's invoice with a balance
    QDate today;
    std::string day() const { return sstr(sqlDay(today)); }
    DateRange year() const { return DateRange{today.addDays(-364), today, QString()}; }
};

// A pharmacy with a little of everything the screens read: medicines with
// batches (in stock, expiring, expired, held, below their reorder level,
// sold in packs), customers with credit sales, loyalty points, a debt
// payment and a return, a supplier's delivery and order, expenses, money in,
// stock counts, M-Pesa messages and the activity each wrote.
Shop buildPharmacy(Db& db) {
    Shop s;
    s.db = &db;
    const test::Pharmacy ph = test::ownerWithPharmacy(db);
    s.business = ph.businessId;
    s.cash = ph.cash;
    s.today = Clock::now().date();
    LoyaltySettings{true, 100, 1}.save(db, s.business);
    const std::string soon = sstr(sqlDay(s.today.addDays(20)));
    const std::string later = sstr(sqlDay(s.today.addDays(400)));
    const std::string past = sstr(sqlDay(s.today.addDays(-10)));

    s.amoxil = test::addProduct("Amoxicillin 500mg Capsules", {{"AM1", 200, later, 8, 15}, {"AM2", 50, soon, 8, 15}}, 20);
    s.amoxilBatch = asInt(db.scalar("SELECT id FROM stocks WHERE product_id = ? AND batch_no = 'AM1'", {s.amoxil}));
    const int64_t panadol = test::addProduct("Panadol Extra", {{"PX1", 10, later, 5, 9}}, 60);
    const int64_t insulin = test::addProduct("Insulin Mixtard", {{"IN1", 6, past, 400, 650}, {"IN2", 9, later, 400, 650}});
    const int64_t cream = test::addProduct("Betamethasone Cream", {{"", 12, "", 90, 140}}, 2);
    test::addProduct("Metronidazole 400mg", {{"MT1", 300, later, 1, 3}});
    db.run("UPDATE products SET productCode = '6161000000017', meta = ? WHERE id = ?",
           {Json{{"generic_name", "Paracetamol"}}.dump(), panadol});
    db.run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES (?, ?, 'Box of 10', 10, 140)",
           {s.business, s.amoxil});

    s.phone = "0722333444";
    s.customer = test::addParty("Wanjiru Kamau", "Retailer", s.phone);
    const int64_t other = test::addParty("Otieno Barasa");
    s.supplier = test::addParty("Dawa Distributors", "Supplier");

    test::addPurchase(s.supplier, {{s.amoxil, "AM3", 100, 7}, {panadol, "PX2", 40, 4}}, s.cash, 500,
                      sstr(sqlDay(s.today.addDays(-30))) + "T10:00:00");
    // Sales of the last weeks: walk-ins paid and owing, a customer's credit.
    for (int d = 20; d >= 0; d -= 4) {
        const std::string at = sstr(sqlDay(s.today.addDays(-d))) + "T0" + std::to_string(8 + d % 2) + ":15:00";
        test::addSale({{s.amoxil, "AM1", 2, 15}, {cream, "", 1, 140}}, s.cash, 170, 0, at);
        test::addSale({{panadol, "PX1", 1, 9}}, s.cash, 9, other, at);
        test::addSale({{s.amoxil, "AM1", 4, 15}}, ph.mpesa, 20, s.customer, at);
    }
    const int64_t owing = test::addSale({{insulin, "IN2", 1, 650}}, s.cash, 600, 0, s.day() + "T09:00:00");
    s.walkInDue = asText(db.scalar("SELECT invoiceNumber FROM sales WHERE id = ?", {owing}));
    db.run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no, reason, held_at) "
           "VALUES (?, ?, 'Insulin Mixtard', 'IN2', 'Recall', ?)",
           {s.business, insulin, s.day()});

    // A debt payment against one of the customer's invoices, and a return.
    const Json open = *db.queryOne("SELECT id, invoiceNumber FROM sales WHERE party_id = ? AND dueAmount > 0 "
                                   "ORDER BY id LIMIT 1",
                                   {s.customer});
    Api::post("dues", Json{{"party_id", std::to_string(s.customer)}, {"payDueAmount", 10}, {"payment_type_id", s.cash},
                           {"invoiceNumber", open["invoiceNumber"]}, {"paymentDate", s.day() + "T10:00:00"}});
    const Json line = *db.queryOne("SELECT id, price FROM sale_details WHERE sale_id = ? ORDER BY id LIMIT 1", {open["id"]});
    Api::post("sales-return", Json{{"sale_id", std::to_string(asInt(open["id"]))}, {"sale_detail_id", {line["id"]}},
                                   {"return_qty", {1}}, {"return_amount", {line["price"]}}, {"lossProfit", {0}},
                                   {"return_date", s.day() + "T11:00:00"}});

    const int64_t rent = asInt(Api::post("expense-categories", Json{{"categoryName", "Rent"}})["data"]["id"]);
    Api::post("expenses", Json{{"amount", 500}, {"expense_category_id", rent}, {"expenseDate", s.day()}});
    const int64_t fees = asInt(Api::post("income-categories", Json{{"categoryName", "Consultation"}})["data"]["id"]);
    Api::post("incomes", Json{{"amount", 200}, {"income_category_id", fees}, {"incomeDate", s.day()}});

    // What the stock and purchasing screens write themselves.
    db.run("INSERT INTO stock_adjustments (business_id, stock_id, product_id, product_name, batch_no, system_qty, "
           "counted_qty, difference, unit_cost, reason, adjusted_by, adjust_date, created_at) "
           "VALUES (?, ?, ?, 'Amoxicillin 500mg Capsules', 'AM1', 180, 178, -2, 8, 'Count', 'Owner', ?, ?)",
           {s.business, s.amoxilBatch, s.amoxil, s.day(), s.day()});
    db.run("INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, total) "
           "VALUES (?, 'PO', 'PO-00001', ?, 'Dawa Distributors', ?, 'Open', ?, 700)",
           {s.business, s.supplier, s.day(),
            Json::array({{{"product_id", s.amoxil}, {"name", "Amoxicillin"}, {"qty", 100}, {"price", 7}}}).dump()});
    db.run("INSERT INTO mpesa_messages (business_id, code, amount, sender, phone, received, created_at) "
           "VALUES (?, 'QK12AB34CD', 20, 'WANJIRU KAMAU', ?, ?, ?)",
           {s.business, s.phone, s.day() + " 09:20:00", s.day() + " 09:20:00"});
    return s;
}

struct HotRead {
    const char* name;
    std::function<void(Shop&)> run;
    Expect expect = {};
};

QString path(const std::string& text) { return QString::fromStdString(text); }

// The hot reads: the till's search, the pickers, the reads every committed
// write sets off (alerts, dashboard), each screen's read, and the store
// routes the benchmarks time.
const std::vector<HotRead>& hotReads() {
    static const std::vector<HotRead> reads = {
        // The till.
        {"till search, empty box", [](Shop& s) { tillSearch(*s.db, s.business, "", s.day()); }},
        // Fewer than 80 names begin with it: the plain scan of the catalogue
        // (one or two letters are too short for the trigram table).
        {"till search, one letter", [](Shop& s) { tillSearch(*s.db, s.business, "a", s.day()); }, {{"products"}, {}}},
        {"till search, a name's start", [](Shop& s) { tillSearch(*s.db, s.business, "amox", s.day()); }},
        {"till search, inside names", [](Shop& s) { tillSearch(*s.db, s.business, "cillin", s.day()); }},
        {"till search, a code", [](Shop& s) { tillSearch(*s.db, s.business, "6161000000017", s.day()); }},
        {"till search, nothing", [](Shop& s) { tillSearch(*s.db, s.business, "zzqx", s.day()); }},
        {"till code look-up", [](Shop& s) { tillCodeMatch(*s.db, s.business, "6161000000017", s.day()); }},
        {"till best sellers", [](Shop& s) { tillBestSellers(*s.db, s.business, sstr(sqlDay(s.today.addDays(-30))), s.day()); }},
        {"till alternatives", [](Shop& s) { tillAlternatives(*s.db, s.business, s.amoxil, "Paracetamol", s.day()); }},
        {"till customers", [](Shop& s) { tillCustomers(*s.db, s.business); }},
        {"till batches of a medicine", [](Shop& s) { sellableBatches(*s.db, s.amoxil, s.day()); }},
        {"till packs of a medicine", [](Shop& s) { productPacks(*s.db, s.amoxil); }},
        {"loyalty balance of a customer", [](Shop& s) { loyaltyBalance(*s.db, s.customer); },
         {{}, {"idx_loyalty_balances"}}},
        // The medicine pickers of orders, quotations and packs.
        {"medicine picker, opened", [](Shop& s) { pickerMedicines(*s.db, s.business, "", false); },
         {{}, {"idx_products_listing"}}},
        {"medicine picker, typed", [](Shop& s) { pickerMedicines(*s.db, s.business, "am", false); }},
        {"batch picker, opened", [](Shop& s) { pickerMedicines(*s.db, s.business, "", true); },
         {{}, {"idx_products_listing"}}},
        {"batch picker, typed", [](Shop& s) { pickerMedicines(*s.db, s.business, "AM1", true); }},
        {"medicine field", [](Shop& s) { pickerMedicineNames(*s.db, s.business, "amox"); }},
        // A text few medicines hold: the first names, then the trigram table.
        {"medicine picker, a rare text", [](Shop& s) { pickerMedicines(*s.db, s.business, "zzqx", false); }},
        {"batch picker, a rare text", [](Shop& s) { pickerMedicines(*s.db, s.business, "zzqx", true); }},
        {"medicine field, a rare text", [](Shop& s) { pickerMedicineNames(*s.db, s.business, "zzqx"); }},
        // What every committed write refreshes.
        {"alerts", [](Shop& s) { readAlertCounts(*s.db, s.business, Clock::now()); }},
        {"low-stock count", [](Shop& s) { lowStockCount(*s.db, s.business); }, {{}, {"idx_products_reorder"}}},
        {"low stock and expiring lists", [](Shop& s) {
             lowStock(*s.db, s.business, 8);
             belowReorderLevel(*s.db, s.business, s.day());
             expiringBatches(*s.db, s.business, s.day(), 8);
         }},
        // Its figures grow with the month's sales and every batch in stock:
        // read from the covering indexes, never the rows.
        {"dashboard", [](Shop&) { loadDashboard(TlSession::current()); },
         {{}, {"idx_sales_period_sums", "idx_sale_lines_figures", "idx_sale_payments", "idx_stocks_in_stock",
               "idx_products_reorder"}}},
        // The screens' reads.
        {"loyalty points", [](Shop& s) { loadLoyaltyRows(*s.db, s.business); }, {{}, {"idx_loyalty_balances"}}},
        {"credit control", [](Shop& s) { loadCreditRows(*s.db, s.business, QString()); }},
        {"sales history, today", [](Shop& s) {
             loadSales(*s.db, s.business, SalesQuery{DateRange{s.today, s.today, QString()}, QString(), QStringLiteral("All"), {}});
         }},
        {"sales history, a year", [](Shop& s) {
             loadSales(*s.db, s.business, SalesQuery{s.year(), QString(), QStringLiteral("All"), {}});
         }},
        {"a customer's sales", [](Shop& s) {
             loadSales(*s.db, s.business, SalesQuery{s.year(), QString(), QStringLiteral("All"), s.customer});
         }},
        {"day end", [](Shop& s) { loadDayFigures(*s.db, s.business, s.today); }},
        {"shift", [](Shop& s) { loadShiftView(*s.db, s.business); }},
        {"customers list", [](Shop& s) { loadParties(*s.db, s.business, PartiesQuery{}); }},
        {"suppliers list", [](Shop& s) { loadParties(*s.db, s.business, PartiesQuery{true, QString(), QStringLiteral("All")}); }},
        {"debts ageing", [](Shop& s) {
             loadAgeing(*s.db, s.business, false, s.today);
             loadAgeing(*s.db, s.business, true, s.today);
             loadWalkIns(*s.db, s.business);
         }},
        {"payment dialog", [](Shop& s) {
             loadPaymentSetup(*s.db, s.business, *s.db->queryOne("SELECT * FROM parties WHERE id = ?", {s.customer}));
         }},
        {"medical history", [](Shop& s) { loadMedicalHistory(*s.db, s.business, s.customer, path(s.phone)); }},
        {"activity log", [](Shop& s) { auditEntries(*s.db, s.business, QString()); }},
        {"expenses of a month", [](Shop& s) {
             loadMoneyPeriod(*s.db, s.business, MoneyMode{}, DateRange{s.today.addDays(-30), s.today, QString()});
         }},
        {"M-Pesa messages", [](Shop& s) { loadMpesaView(*s.db, s.business, s.today); }},
        {"insights, 30 days", [](Shop& s) { loadInsights(*s.db, s.business, 30, Clock::now()); }},
        {"medicines page", [](Shop& s) { loadMedicineCatalogue(*s.db, s.business, s.today); }},
        {"expiry tracker", [](Shop& s) { loadExpiry(*s.db, s.business, expiryBands()[1].name, s.today); }},
        {"reorder list", [](Shop& s) { reorderList(*s.db, s.business, s.day()); }},
        // The cheapest supplier of each medicine is read from every purchase.
        {"smart reorder", [](Shop& s) { reorderSuggestions(*s.db, s.business, ReorderSettings{}, s.today); },
         {{"purchases"}, {}}},
        {"stock card", [](Shop& s) { stockMovements(*s.db, s.business, s.amoxil); }},
        {"stock take", [](Shop& s) {
             stockTakeRows(*s.db, s.business, QString());
             stockTakeRows(*s.db, s.business, QStringLiteral("amox"));
             adjustmentHistory(*s.db, s.business);
         }},
        {"packs and holds", [](Shop& s) {
             productPacks(*s.db, s.business, s.amoxil);
             batchHolds(*s.db, s.business);
         }, {{"batch_holds"}, {}}},
        {"supplier prices", [](Shop& s) { supplierPrices(*s.db, s.business, s.amoxil); }},
        // The held batches are found from the holds outward.
        {"expired and recalled stock", [](Shop& s) { returnCandidates(*s.db, s.business, s.today, true); },
         {{"batch_holds"}, {}}},
        {"purchase orders", [](Shop& s) { loadDocuments(*s.db, s.business, QStringLiteral("PO")); }},
        {"purchase entry search", [](Shop& s) { searchPurchaseMedicines(*s.db, s.business, QStringLiteral("amox")); }},
        {"purchase history, a year", [](Shop& s) { loadPurchaseHistory(*s.db, s.business, s.year(), QString()); }},
        {"statement of a customer", [](Shop& s) { loadStatement(*s.db, s.business, s.customer, path(s.day())); },
         {{}, {"idx_due_collects_statement"}}},
        {"stock runway", [](Shop& s) { loadRunway(*s.db, s.business, s.today, 30); }},
        {"margin check", [](Shop& s) { loadMargins(*s.db, s.business); }},
        {"VAT summary of a month", [](Shop& s) { loadVatMonth(*s.db, s.business, s.today.toString(QStringLiteral("yyyy-MM"))); }},
        // The Reports Centre over a year, each report a case of its own.
        // (Added below from the catalogue.)
        // The store routes the benchmarks time.
        {"route: invoice-wise dues", [](Shop&) { Api::get(QStringLiteral("invoice-wise-dues?page=1")); },
         {{}, {"idx_sales_walk_in_due"}}},
        {"route: sales list, page 1", [](Shop&) { Api::get(QStringLiteral("sales?page=1")); }},
        {"route: sales list, page 2000", [](Shop&) { Api::get(QStringLiteral("sales?page=2000")); }},
        {"route: purchases list", [](Shop&) { Api::get(QStringLiteral("purchase?page=1")); }},
        {"route: debts list", [](Shop&) { Api::get(QStringLiteral("dues-list?page=1")); }},
        {"route: debt payments list", [](Shop&) { Api::get(QStringLiteral("dues?page=1")); },
         {{}, {"idx_due_collects_business"}}},
        {"route: expenses list", [](Shop&) { Api::get(QStringLiteral("expenses?page=1")); }},
        {"route: medicines list", [](Shop&) { Api::get(QStringLiteral("products?page=1")); }},
        {"route: stock list", [](Shop&) { Api::get(QStringLiteral("stocks?page=1")); }},
        {"route: batches list", [](Shop&) {
             Api::get(QStringLiteral("stocks-with-product?page=1&check_stock=true&check_expire=true"));
         }},
        {"route: customers and suppliers", [](Shop&) { Api::get(QStringLiteral("parties")); }},
        // Both lists are answered whole.
        {"route: customer returns", [](Shop&) { Api::get(QStringLiteral("sales-return")); }, {{"sale_returns"}, {}}},
        {"route: supplier returns", [](Shop&) { Api::get(QStringLiteral("purchases-return")); }, {{"purchase_returns"}, {}}},
        {"route: next sale number", [](Shop&) { Api::get(QStringLiteral("new-invoice?platform=sales")); }},
        // Each line's batch found by its medicine and number at once.
        {"route: a sale posted", [](Shop& s) {
             test::addSale({{s.amoxil, "AM1", 1, 15}}, s.cash, 15, 0, s.day() + "T12:00:00");
         }, {{}, {"idx_stocks_batch"}}},
        {"route: a customer's unpaid invoices", [](Shop& s) {
             Api::get(QStringLiteral("invoices?party_id=%1").arg(s.customer));
         }},
        {"route: debt payment on an invoice", [](Shop& s) {
             const Json open = *s.db->queryOne("SELECT invoiceNumber FROM sales WHERE party_id = ? AND dueAmount > 0 "
                                               "ORDER BY id DESC LIMIT 1",
                                               {s.customer});
             Api::post("dues", Json{{"party_id", std::to_string(s.customer)}, {"invoiceNumber", open["invoiceNumber"]},
                                    {"payDueAmount", 0.01}, {"payment_type_id", s.cash}, {"paymentDate", s.day()}});
         }},
        {"route: walk-in balance paid", [](Shop& s) {
             Api::post("collect-invoice-due", Json{{"invoiceNumber", s.walkInDue}, {"payDueAmount", 0.01},
                                                   {"payment_type_id", s.cash}, {"paymentDate", s.day()}});
         }},
        {"route: delete an unused medicine and batch", [](Shop& s) {
             s.db->run("INSERT INTO products (business_id, productName) VALUES (?, 'Throwaway')", {s.business});
             const int64_t product = s.db->lastInsertId();
             s.db->run("INSERT INTO stocks (business_id, product_id, productStock) VALUES (?, ?, 0)", {s.business, product});
             const int64_t batch = s.db->lastInsertId();
             Api::del(QStringLiteral("stocks/%1").arg(batch));
             Api::del(QStringLiteral("products/%1").arg(product));
         }},
        {"route: delete a medicine and a batch that sales name", [](Shop& s) {
             for (const QString& p : {QStringLiteral("products/%1").arg(s.amoxil), QStringLiteral("stocks/%1").arg(s.amoxilBatch)})
                 try {
                     Api::del(p);
                     ADD_FAILURE() << "deleting " << p.toStdString() << " was not refused";
                 } catch (const ApiException&) {
                 }
         }},
        {"route: a customer's balance edited", [](Shop&) {
             const int64_t party = test::addParty("Chebet Langat");
             Api::put(QStringLiteral("parties/%1").arg(party), Json{{"due", 0.5}});
         }},
        {"route: delete a customer", [](Shop& s) {
             s.db->run("INSERT INTO parties (business_id, name, phone, type) VALUES (?, 'Throwaway', '0700000001', 'Retailer')",
                       {s.business});
             Api::del(QStringLiteral("parties/%1").arg(s.db->lastInsertId()));
         }},
    };
    return reads;
}

// Answers every request on the program's own connection, where the test
// traces the statements: the writer's connection plans them alike (the same
// file, schema and statistics), but its statements are out of the trace's sight.
class SameConnectionClient : public HttpClient {
public:
    HttpResponse send(const HttpRequest& request) override { return OfflineApi::instance().dispatch(request); }
};

class QueryPlansTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        Api::setClient(std::make_unique<SameConnectionClient>());
        ensureDeskSchema(*db);
        shop = buildPharmacy(*db);
        // Planned as a file without statistics is (a new file may hold those
        // of the small tables its first open wrote to).
        db->exec("DROP TABLE IF EXISTS sqlite_stat1");
        for (const Json& r : db->query("SELECT l.name FROM sqlite_master t, pragma_index_list(t.name) l "
                                       "WHERE t.type = 'table' AND l.partial = 1"))
            partialIndexes.insert(asText(r["name"]));
    }

    // The faults of every statement a case runs, and of the indexes it must use.
    std::vector<std::string> check(const HotRead& read) {
        std::vector<std::string> out;
        std::vector<std::string> statements;
        try {
            statements = statementsOf(*db, [&] { read.run(shop); });
        } catch (const std::exception& e) {
            return {std::string("failed to run: ") + e.what()};
        }
        if (statements.empty()) return {"ran no statement"};
        std::set<std::string> used;
        for (const std::string& sql : statements) {
            const auto plan = planOf(*db, sql);
            for (const PlanRow& r : plan) {
                static const QRegularExpression index(QStringLiteral("INDEX (\\w+)"));
                const auto m = index.match(QString::fromStdString(r.detail));
                if (m.hasMatch()) used.insert(m.captured(1).toStdString());
            }
            for (const std::string& f : faultsOf(sql, plan, partialIndexes, read.expect))
                out.push_back(f + "\n  in: " + sql + "\n  plan:\n" + planText(plan));
        }
        for (const std::string& wanted : read.expect.indexes)
            if (!used.count(wanted)) out.push_back("never uses " + wanted);
        return out;
    }

    void TearDown() override {
        Api::setClient(std::make_unique<OfflineHttpClient>());
        DataFolderTest::TearDown();
    }

    Db* db = nullptr;
    Shop shop;
    std::set<std::string> partialIndexes;
};

TEST_F(QueryPlansTest, every_hot_read_keeps_to_its_indexes_without_statistics) {
    ASSERT_EQ(db->count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0)
        << "the pharmacy must be planned without statistics";
    for (const HotRead& read : hotReads()) {
        SCOPED_TRACE(read.name);
        for (const std::string& fault : check(read)) ADD_FAILURE() << read.name << ": " << fault;
    }
}

TEST_F(QueryPlansTest, every_report_over_a_year_keeps_to_its_indexes_without_statistics) {
    // What a report reads whole or must read from its covering indexes.
    const std::map<QString, Expect> expected = {
        // Each debt payment and return is read once and its sale looked up;
        // the sales themselves are read from their day sums.
        {QStringLiteral("Sales by payment method"), {{"due_collects", "sale_returns"}, {}}},
        {QStringLiteral("Debt collections"), {{}, {"idx_due_collects_period"}}},
        // The batches in stock, by medicine, from the index alone.
        {QStringLiteral("Stock valuation"), {{}, {"idx_stocks_medicine_figures"}}},
        // ... and each medicine looked up in its own months and days of sales.
        {QStringLiteral("Dead stock"), {{}, {"idx_stocks_medicine_figures", "idx_sale_month_medicines_sold_lines",
                                             "idx_sale_day_medicines_sold_lines"}}},
    };
    for (const ReportEntry& entry : reportCatalogue()) {
        const std::string name = "report " + entry.title.toStdString();
        SCOPED_TRACE(name);
        const auto found = expected.find(entry.title);
        const HotRead read{name.c_str(), [&](Shop& s) { entry.run(*s.db, s.business, s.year(), true); },
                           found == expected.end() ? Expect{} : found->second};
        for (const std::string& fault : check(read)) ADD_FAILURE() << name << ": " << fault;
    }
}

// The dashboard reloads after every committed write. Its sums of a day, a
// month and 30 days read the period's sales from the covering index; the
// arms for sales without a saleDate (a handful, from older files) find them
// by that empty day, never by walking every sale recorded in the period and
// looking each one up.
TEST_F(QueryPlansTest, the_dashboard_never_looks_up_each_sale_of_the_period) {
    const std::vector<std::string> statements = statementsOf(*db, [] { loadDashboard(TlSession::current()); });
    ASSERT_FALSE(statements.empty());
    for (const std::string& sql : statements) {
        if (sql.find("FROM sales") == std::string::npos) continue;
        const auto plan = planOf(*db, sql);
        for (const PlanRow& r : plan) {
            const bool recorded = r.detail.find("idx_sales_recorded") != std::string::npos;
            const bool bySaleOnly = r.detail.find("SEARCH sales USING INDEX idx_sales_business") != std::string::npos &&
                                    sql.find("LIMIT") == std::string::npos;
            EXPECT_FALSE(recorded || bySaleOnly) << sql << "\n" << planText(plan);
        }
    }
}

// The check itself finds the plans that made screens wait: a join that
// walked every batch of the business for each medicine (the picker), a page
// of walk-in dues read off every sale because its condition no longer named
// the partial index's word for word, and lookups kept off their index (a
// LIMIT that ends the outer walk does not end the inner ones).
TEST_F(QueryPlansTest, the_check_finds_the_plans_that_made_screens_wait) {
    const struct {
        const char* what;
        std::string sql;
        const char* fault;
    } cases[] = {
        {"the picker's join",
         "SELECT p.id, p.productName, p.meta, COALESCE(SUM(s.productStock), 0) AS qty FROM products p "
         "LEFT JOIN stocks s ON s.product_id = p.id AND s.business_id = p.business_id WHERE p.business_id = ? "
         "AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?) GROUP BY p.id "
         "ORDER BY p.productName COLLATE NOCASE LIMIT 40",
         "walks the whole of stocks once for each row"},
        {"the walk-in dues page's count",
         "SELECT COUNT(*) FROM sales WHERE business_id=? AND party_id IS NULL AND dueAmount>=0.005",
         "reads every row of sales"},
        {"the batches counted for each of a page of medicines",
         "SELECT p.id, (SELECT COUNT(*) FROM stocks s WHERE +s.product_id = p.id) FROM products p "
         "WHERE p.business_id = ? ORDER BY p.productName COLLATE NOCASE LIMIT 40",
         "walks the whole of stocks once for each row"},
        {"a sale of each customer",
         "SELECT p.id, (SELECT MAX(s.id) FROM sales s WHERE +s.party_id = p.id) FROM parties p WHERE p.business_id = ?",
         "walks the whole of sales once for each row"},
    };
    for (const auto& c : cases) {
        const auto plan = planOf(*db, c.sql);
        const auto faults = faultsOf(c.sql, plan, partialIndexes, {});
        ASSERT_FALSE(faults.empty()) << c.what << " passed:\n" << planText(plan);
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.what << ": " << faults.front();
    }
}

} // namespace
} // namespace tillora
