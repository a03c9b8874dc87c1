#include "store/day_sums.h"

#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/start_steps.h"

#include <QDate>

#include <functional>
#include <stdexcept>

namespace tillora {

namespace {

// A sums table: its key and its figures, each figure the SQL that adds up
// one sale's part of it (the sale as s; for the lines d and the sale's lines'
// value v.value; for the payments x).
struct SumsTable {
    std::string name;
    std::vector<std::pair<std::string, std::string>> key;     // column, expression
    std::vector<std::pair<std::string, std::string>> figures; // column, aggregate
    enum class From { sale, lines, payments } from;
    std::string where; // beside the sale's business and date
};

const std::string kDay = "substr(s.saleDate, 1, 10)";
// The month of a day that lies from "m-01" to before "m-32"; none for a day
// of another shape, which the daily table alone holds.
const std::string kMonth = "CASE WHEN substr(s.saleDate, 8, 1) = '-' AND substr(s.saleDate, 9, 2) >= '01' "
                           "AND substr(s.saleDate, 9, 2) < '32' THEN substr(s.saleDate, 1, 7) END";
// A line's value, and its share of the sale's total and of its bill discount:
// the same sums as the sales by medicine made from the lines.
const std::string kValue = "IFNULL(d.price * d.quantities - d.discount, 0)";
const std::string kShareOfTotal =
    "CASE WHEN v.value <> 0 THEN " + kValue + " * IFNULL(s.totalAmount, 0) / v.value ELSE 0 END";
const std::string kShareOfDiscount =
    "CASE WHEN v.value <> 0 THEN IFNULL(s.discountAmount, 0) * " + kValue + " / v.value ELSE 0 END";

std::vector<std::pair<std::string, std::string>> medicineFigures() {
    return {{"lines", "COUNT(*)"},
            {"q", "TOTAL(d.quantities)"},
            {"sales", "TOTAL(" + kShareOfTotal + ")"},
            {"cost", "TOTAL(d.purchase_price * d.quantities)"},
            {"profit", "TOTAL(IFNULL(d.lossProfit, 0) - " + kShareOfDiscount + ")"},
            // The lines as priced, before any discount, and their own profit:
            // what the insights rank medicines by.
            {"gross", "TOTAL(d.quantities * d.price)"},
            {"line_profit", "TOTAL(d.lossProfit)"}};
}

// What the sale's customer returns took back, by its return lines.
const std::string kReturned = "(SELECT TOTAL(rd.return_amount) FROM sale_returns r JOIN sale_return_details rd "
                              "ON rd.sale_return_id = r.id WHERE r.sale_id = s.id)";
// The sale's VAT after its returns: a return lowers the sale's total in place
// but leaves its tax_amount as sold, so the tax is scaled by the share of the
// sold value kept; a sale returned whole keeps none.
const std::string kVatKept = "CASE WHEN " + kReturned + " <= 0 THEN IFNULL(s.tax_amount, 0) WHEN IFNULL(s.totalAmount, 0) "
                             "<= 0 OR IFNULL(s.totalAmount, 0) + " + kReturned + " <= 0 THEN 0 ELSE IFNULL(s.tax_amount, "
                             "0) * (IFNULL(s.totalAmount, 0) / (IFNULL(s.totalAmount, 0) + " + kReturned + ")) END";
// The moment a sale was rung up: its sold_at, else (sales stored before it
// was kept) its saleDate.
const std::string kMoment = "COALESCE(NULLIF(s.sold_at, ''), s.saleDate)";

const std::vector<SumsTable>& sumsTables() {
    static const std::vector<SumsTable> tables = {
        {"sale_day_sums",
         {{"day", kDay},
          {"hour", "CASE WHEN length(s.saleDate) >= 13 THEN substr(s.saleDate, 12, 2) ELSE '' END"},
          {"user_id", "IFNULL(s.user_id, 0)"}},
         {{"sales", "COUNT(*)"},
          {"total", "TOTAL(s.totalAmount)"},
          {"profit", "TOTAL(s.lossProfit)"},
          {"credit", "TOTAL(s.dueAmount)"},
          // The cash handed back for the sale's returns.
          {"refunds", "TOTAL((SELECT TOTAL(r.refund) FROM sale_returns r WHERE r.sale_id = s.id))"}},
         SumsTable::From::sale,
         ""},
        {"sale_day_taxes",
         {{"day", kDay}},
         {{"sales", "COUNT(*)"}, {"total", "TOTAL(s.totalAmount)"}, {"vat", "TOTAL(" + kVatKept + ")"}},
         SumsTable::From::sale,
         ""},
        // By the hour the sale was rung up, not its business date's (a sale
        // after the day's Z report counts on the next day's start).
        {"sale_day_hours",
         {{"day", kDay},
          {"hour", "CASE WHEN length(" + kMoment + ") >= 13 THEN substr(" + kMoment + ", 12, 2) ELSE '' END"}},
         {{"sales", "COUNT(*)"}, {"total", "TOTAL(s.totalAmount)"}},
         SumsTable::From::sale,
         ""},
        {"sale_day_payments",
         {{"day", kDay}, {"payment_type_id", "x.payment_type_id"}},
         // Paid at the till; and paid later, as debt payments: the sales not
         // paid this way at the till too, and the amount.
         {{"sales", "SUM(x.till)"},
          {"amount", "TOTAL(x.amount)"},
          {"later_sales", "SUM(x.later)"},
          {"later_amount", "TOTAL(x.later_amount)"}},
         SumsTable::From::payments,
         " AND x.payment_type_id IS NOT NULL"},
        {"sale_day_medicines", {{"day", kDay}, {"product_id", "d.product_id"}}, medicineFigures(),
         SumsTable::From::lines, " AND d.product_id IS NOT NULL"},
        {"sale_month_medicines", {{"month", kMonth}, {"product_id", "d.product_id"}}, medicineFigures(),
         SumsTable::From::lines, " AND d.product_id IS NOT NULL AND " + kMonth + " IS NOT NULL"},
    };
    return tables;
}

const SumsTable& tableNamed(const std::string& name) {
    for (const SumsTable& t : sumsTables())
        if (t.name == name) return t;
    throw std::logic_error("no sums table " + name);
}

// The rows that the sales `ids` (an SQL list such as "NEW.id"; "" for every
// sale) give the table, each figure times `sign`.
std::string selectOf(const SumsTable& t, const std::string& ids, int sign) {
    std::string sql = "SELECT s.business_id AS business_id";
    for (const auto& [column, expr] : t.key) sql += ", " + expr + " AS " + column;
    for (const auto& [column, expr] : t.figures)
        sql += ", " + (sign < 0 ? "-(" + expr + ")" : expr) + " AS " + column;
    const std::string onSales = ids.empty() ? "" : " WHERE sale_id IN (" + ids + ")";
    switch (t.from) {
    case SumsTable::From::sale:
        sql += " FROM sales s";
        break;
    case SumsTable::From::payments: {
        // Each method's part of each sale: 1 for a sale paid that way.
        const std::string inSales = ids.empty() ? "" : " AND sale_id IN (" + ids + ")";
        sql += " FROM sales s JOIN (SELECT sale_id, payment_type_id, 1 AS till, TOTAL(amount) AS amount, 0 AS later, "
               "0 AS later_amount FROM sale_payment_types WHERE payment_type_id IS NOT NULL" + inSales +
               " GROUP BY sale_id, payment_type_id UNION ALL SELECT sale_id, payment_type_id, 0, 0, MAX(NOT EXISTS "
               "(SELECT 1 FROM sale_payment_types p WHERE p.sale_id = dc.sale_id AND p.payment_type_id = "
               "dc.payment_type_id)), TOTAL(payDueAmount) FROM due_collects dc WHERE payment_type_id IS NOT NULL "
               "AND sale_id IS NOT NULL" + inSales + " GROUP BY sale_id, payment_type_id) x ON x.sale_id = s.id";
        break;
    }
    case SumsTable::From::lines:
        sql += " FROM sales s JOIN (SELECT sale_id, TOTAL(price * quantities - discount) AS value FROM sale_details" +
               onSales + " GROUP BY sale_id) v ON v.sale_id = s.id JOIN sale_details d ON d.sale_id = s.id";
        break;
    }
    sql += " WHERE s.business_id IS NOT NULL AND s.saleDate IS NOT NULL" + t.where;
    if (!ids.empty()) sql += " AND s.id IN (" + ids + ")";
    sql += " GROUP BY 1";
    for (size_t i = 0; i < t.key.size(); ++i) sql += ", " + std::to_string(i + 2);
    return sql;
}

std::string columnsOf(const SumsTable& t) {
    std::string cols = "business_id";
    for (const auto& k : t.key) cols += ", " + k.first;
    for (const auto& f : t.figures) cols += ", " + f.first;
    return cols;
}

// Adds the sales `ids`' rows, times `sign`, to the table's.
std::string applyTo(const SumsTable& t, const std::string& ids, int sign) {
    std::string keys = "business_id";
    for (const auto& k : t.key) keys += ", " + k.first;
    std::string set;
    for (const auto& f : t.figures)
        set += (set.empty() ? "" : ", ") + f.first + " = " + f.first + " + excluded." + f.first;
    return "INSERT INTO " + t.name + " (" + columnsOf(t) + ") " + selectOf(t, ids, sign) + " ON CONFLICT (" + keys +
           ") DO UPDATE SET " + set + ";";
}

std::vector<SchemaStatement> tableStatements() {
    std::vector<SchemaStatement> out;
    for (const SumsTable& t : sumsTables()) {
        std::string cols = "business_id INTEGER NOT NULL";
        std::string keys = "business_id";
        for (const auto& k : t.key) {
            const bool text = k.first == "day" || k.first == "month" || k.first == "hour";
            cols += ", " + k.first + (text ? " TEXT NOT NULL" : " INTEGER NOT NULL");
            keys += ", " + k.first;
        }
        for (const auto& f : t.figures)
            // Counts are summed by COUNT or SUM, money by TOTAL.
            cols += ", " + f.first +
                    (f.second.rfind("COUNT(", 0) == 0 || f.second.rfind("SUM(", 0) == 0 ? " INTEGER" : " REAL") +
                    " NOT NULL DEFAULT 0";
        out.push_back({t.name, "CREATE TABLE IF NOT EXISTS " + t.name + " (" + cols + ", PRIMARY KEY (" + keys +
                                   ")) WITHOUT ROWID"});
    }
    // The sale whose lines are being written (withSaleLinesWritten): empty
    // but for the moment of that write.
    out.push_back({"sale_sums_pending", "CREATE TABLE IF NOT EXISTS sale_sums_pending (sale_id INTEGER PRIMARY KEY)"});
    return out;
}

// The line triggers stand aside while a sale's lines are written together.
const std::string kNotPending = " WHEN NOT EXISTS (SELECT 1 FROM sale_sums_pending)";

const std::vector<std::string>& lineTables() {
    static const std::vector<std::string> tables = {"sale_day_medicines", "sale_month_medicines"};
    return tables;
}

// One trigger: its name, when it fires, and each table it moves with the
// sales whose share it takes out (sign -1) or puts back (+1).
SchemaStatement trigger(const std::string& name, const std::string& when, const std::vector<std::string>& tables,
                        const std::string& ids, int sign) {
    std::string body;
    for (const std::string& t : tables) body += applyTo(tableNamed(t), ids, sign) + " ";
    return {name, "CREATE TRIGGER IF NOT EXISTS " + name + " " + when + " BEGIN " + body + "END"};
}

std::vector<SchemaStatement> triggerStatements() {
    const std::vector<std::string> head = {"sale_day_sums"};
    const std::vector<std::string>& lines = lineTables();
    const std::vector<std::string> pays = {"sale_day_payments"};
    const std::vector<std::string> taxes = {"sale_day_taxes"};
    const std::vector<std::string> hours = {"sale_day_hours"};
    std::vector<std::string> returned = head;
    returned.insert(returned.end(), taxes.begin(), taxes.end());
    std::vector<std::string> all = returned;
    all.insert(all.end(), hours.begin(), hours.end());
    all.insert(all.end(), pays.begin(), pays.end());
    all.insert(all.end(), lines.begin(), lines.end());
    // The columns of a sale each table's share depends on.
    const std::string headCols = "id, business_id, saleDate, user_id, totalAmount, lossProfit, dueAmount";
    const std::string lineCols = "id, business_id, saleDate, totalAmount, discountAmount";
    const std::string payCols = "id, business_id, saleDate";
    const std::string taxCols = "id, business_id, saleDate, totalAmount, tax_amount";
    const std::string hourCols = "id, business_id, saleDate, sold_at, totalAmount";
    // The sales of a return line's return.
    const auto ofReturn = [](const std::string& returnIds) {
        return "SELECT sale_id FROM sale_returns WHERE id IN (" + returnIds + ")";
    };
    return {
        trigger("sale_sums_sale_added", "AFTER INSERT ON sales", all, "NEW.id", 1),
        trigger("sale_sums_sale_deleted", "BEFORE DELETE ON sales", all, "OLD.id", -1),
        trigger("sale_sums_head_before", "BEFORE UPDATE OF " + headCols + " ON sales", head, "OLD.id", -1),
        trigger("sale_sums_head_after", "AFTER UPDATE OF " + headCols + " ON sales", head, "NEW.id", 1),
        trigger("sale_sums_spread_before", "BEFORE UPDATE OF " + lineCols + " ON sales" + kNotPending, lines, "OLD.id", -1),
        trigger("sale_sums_spread_after", "AFTER UPDATE OF " + lineCols + " ON sales" + kNotPending, lines, "NEW.id", 1),
        trigger("sale_sums_tax_before", "BEFORE UPDATE OF " + taxCols + " ON sales", taxes, "OLD.id", -1),
        trigger("sale_sums_tax_after", "AFTER UPDATE OF " + taxCols + " ON sales", taxes, "NEW.id", 1),
        trigger("sale_sums_hour_before", "BEFORE UPDATE OF " + hourCols + " ON sales", hours, "OLD.id", -1),
        trigger("sale_sums_hour_after", "AFTER UPDATE OF " + hourCols + " ON sales", hours, "NEW.id", 1),
        trigger("sale_sums_paid_before", "BEFORE UPDATE OF " + payCols + " ON sales", pays, "OLD.id", -1),
        trigger("sale_sums_paid_after", "AFTER UPDATE OF " + payCols + " ON sales", pays, "NEW.id", 1),
        // A line changes its sale's every line's share: the sale's whole
        // share goes before and comes back after.
        trigger("sale_sums_line_insert_before", "BEFORE INSERT ON sale_details" + kNotPending, lines, "NEW.sale_id", -1),
        trigger("sale_sums_line_insert_after", "AFTER INSERT ON sale_details" + kNotPending, lines, "NEW.sale_id", 1),
        trigger("sale_sums_line_update_before",
                "BEFORE UPDATE OF sale_id, product_id, quantities, price, discount, purchase_price, lossProfit "
                "ON sale_details" + kNotPending,
                lines, "OLD.sale_id, NEW.sale_id", -1),
        trigger("sale_sums_line_update_after",
                "AFTER UPDATE OF sale_id, product_id, quantities, price, discount, purchase_price, lossProfit "
                "ON sale_details" + kNotPending,
                lines, "OLD.sale_id, NEW.sale_id", 1),
        trigger("sale_sums_line_delete_before", "BEFORE DELETE ON sale_details" + kNotPending, lines, "OLD.sale_id", -1),
        trigger("sale_sums_line_delete_after", "AFTER DELETE ON sale_details" + kNotPending, lines, "OLD.sale_id", 1),
        trigger("sale_sums_payment_insert_before", "BEFORE INSERT ON sale_payment_types", pays, "NEW.sale_id", -1),
        trigger("sale_sums_payment_insert_after", "AFTER INSERT ON sale_payment_types", pays, "NEW.sale_id", 1),
        trigger("sale_sums_payment_update_before",
                "BEFORE UPDATE OF sale_id, payment_type_id, amount ON sale_payment_types", pays,
                "OLD.sale_id, NEW.sale_id", -1),
        trigger("sale_sums_payment_update_after",
                "AFTER UPDATE OF sale_id, payment_type_id, amount ON sale_payment_types", pays,
                "OLD.sale_id, NEW.sale_id", 1),
        trigger("sale_sums_payment_delete_before", "BEFORE DELETE ON sale_payment_types", pays, "OLD.sale_id", -1),
        trigger("sale_sums_payment_delete_after", "AFTER DELETE ON sale_payment_types", pays, "OLD.sale_id", 1),
        // A debt payment against a sale, and the cash a return handed back.
        trigger("sale_sums_debt_insert_before", "BEFORE INSERT ON due_collects", pays, "NEW.sale_id", -1),
        trigger("sale_sums_debt_insert_after", "AFTER INSERT ON due_collects", pays, "NEW.sale_id", 1),
        trigger("sale_sums_debt_update_before", "BEFORE UPDATE OF sale_id, payment_type_id, payDueAmount ON due_collects",
                pays, "OLD.sale_id, NEW.sale_id", -1),
        trigger("sale_sums_debt_update_after", "AFTER UPDATE OF sale_id, payment_type_id, payDueAmount ON due_collects",
                pays, "OLD.sale_id, NEW.sale_id", 1),
        trigger("sale_sums_debt_delete_before", "BEFORE DELETE ON due_collects", pays, "OLD.sale_id", -1),
        trigger("sale_sums_debt_delete_after", "AFTER DELETE ON due_collects", pays, "OLD.sale_id", 1),
        trigger("sale_sums_return_insert_before", "BEFORE INSERT ON sale_returns", returned, "NEW.sale_id", -1),
        trigger("sale_sums_return_insert_after", "AFTER INSERT ON sale_returns", returned, "NEW.sale_id", 1),
        trigger("sale_sums_return_update_before", "BEFORE UPDATE OF id, sale_id, refund ON sale_returns", returned,
                "OLD.sale_id, NEW.sale_id", -1),
        trigger("sale_sums_return_update_after", "AFTER UPDATE OF id, sale_id, refund ON sale_returns", returned,
                "OLD.sale_id, NEW.sale_id", 1),
        trigger("sale_sums_return_delete_before", "BEFORE DELETE ON sale_returns", returned, "OLD.sale_id", -1),
        trigger("sale_sums_return_delete_after", "AFTER DELETE ON sale_returns", returned, "OLD.sale_id", 1),
        // A return line changes what its sale kept of its VAT.
        trigger("sale_sums_return_line_insert_before", "BEFORE INSERT ON sale_return_details", taxes,
                ofReturn("NEW.sale_return_id"), -1),
        trigger("sale_sums_return_line_insert_after", "AFTER INSERT ON sale_return_details", taxes,
                ofReturn("NEW.sale_return_id"), 1),
        trigger("sale_sums_return_line_update_before",
                "BEFORE UPDATE OF sale_return_id, return_amount ON sale_return_details", taxes,
                ofReturn("OLD.sale_return_id, NEW.sale_return_id"), -1),
        trigger("sale_sums_return_line_update_after",
                "AFTER UPDATE OF sale_return_id, return_amount ON sale_return_details", taxes,
                ofReturn("OLD.sale_return_id, NEW.sale_return_id"), 1),
        trigger("sale_sums_return_line_delete_before", "BEFORE DELETE ON sale_return_details", taxes,
                ofReturn("OLD.sale_return_id"), -1),
        trigger("sale_sums_return_line_delete_after", "AFTER DELETE ON sale_return_details", taxes,
                ofReturn("OLD.sale_return_id"), 1),
    };
}

// Each medicine's months and days with a line, in medicine order: whether a
// medicine sold in a period is then one seek per medicine (the dead stock)
// instead of a read of every medicine's sums of the period. The count of
// lines is in the index too, so the seek reads the index alone: without it
// each seek also reads the sums row, to check the count the index's own
// condition already holds.
std::vector<SchemaStatement> soldIndexStatements() {
    std::vector<SchemaStatement> out;
    for (const auto& [table, key] : {std::pair<std::string, std::string>{"sale_month_medicines", "month"},
                                     {"sale_day_medicines", "day"}}) {
        // The index of an earlier shape, without the count.
        out.push_back({"idx_" + table + "_sold", "DROP INDEX IF EXISTS idx_" + table + "_sold"});
        const std::string name = "idx_" + table + "_sold_lines";
        out.push_back({name, "CREATE INDEX IF NOT EXISTS " + name + " ON " + table + "(business_id, product_id, " +
                                 key + ", lines) WHERE lines > 0"});
    }
    return out;
}

} // namespace

const std::vector<SchemaStatement>& daySumsStatements() {
    static const std::vector<SchemaStatement> statements = [] {
        std::vector<SchemaStatement> all = tableStatements();
        for (SchemaStatement& t : triggerStatements()) all.push_back(std::move(t));
        return all;
    }();
    return statements;
}

const std::vector<std::string>& daySumsTables() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SumsTable& t : sumsTables()) out.push_back(t.name);
        return out;
    }();
    return names;
}

void dropDaySumsTriggers(Db& db) {
    for (const SchemaStatement& st : triggerStatements()) db.exec("DROP TRIGGER IF EXISTS " + st.name);
}

std::string daySumsFromLines(const std::string& table) { return selectOf(tableNamed(table), "", 1); }

void withSaleLinesWritten(Db& db, int64_t saleId, const std::function<void()>& write) {
    const std::string id = std::to_string(saleId);
    for (const std::string& t : lineTables()) db.exec(applyTo(tableNamed(t), id, -1));
    db.run("INSERT INTO sale_sums_pending (sale_id) VALUES (?)", {saleId});
    try {
        write();
    } catch (...) {
        db.run("DELETE FROM sale_sums_pending");
        throw;
    }
    db.run("DELETE FROM sale_sums_pending");
    for (const std::string& t : lineTables()) db.exec(applyTo(tableNamed(t), id, 1));
}

namespace {

// Whether the table is there with every column of its shape now, in order.
bool shapedAsNow(Db& db, const SumsTable& t) {
    std::string have;
    for (const Json& c : db.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {t.name}))
        have += (have.empty() ? "" : ", ") + c["name"].get<std::string>();
    return have == columnsOf(t);
}

// Each trigger as it stands now; one of an earlier shape is made again.
void keepTriggersCurrent(Db& db) {
    for (const SchemaStatement& st : triggerStatements()) {
        const Json stored = db.scalar("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {st.name});
        // SQLite keeps the statement without its "IF NOT EXISTS".
        static const std::string ifNew = "IF NOT EXISTS ";
        std::string kept = st.sql;
        if (const size_t at = kept.find(ifNew); at != std::string::npos) kept.erase(at, ifNew.size());
        if (stored.is_string() && stored.get<std::string>() == kept) continue;
        db.exec("DROP TRIGGER IF EXISTS " + st.name);
        db.exec(st.sql);
    }
}

// Fills a table just made from the lines already there.
void fill(Db& db, const SumsTable& t) {
    if (t.name != "sale_month_medicines") {
        db.exec("INSERT INTO " + t.name + " (" + columnsOf(t) + ") " + daySumsFromLines(t.name));
        return;
    }
    // The months add up the days already summed (a day's month is a part of
    // it), which is quicker than spreading the lines a second time.
    std::string sums, month = kMonth;
    for (size_t at = 0; (at = month.find("s.saleDate", at)) != std::string::npos;) month.replace(at, 10, "day");
    for (const auto& f : t.figures)
        sums += std::string(f.second.rfind("TOTAL(", 0) == 0 ? ", TOTAL(" : ", SUM(") + f.first + ")";
    db.exec("INSERT INTO " + t.name + " (" + columnsOf(t) + ") SELECT business_id, " + month + ", product_id" + sums +
            " FROM sale_day_medicines WHERE " + month + " IS NOT NULL GROUP BY 1, 2, 3");
}

} // namespace

void ensureDaySums(Db& db) {
    // A table the file lacks, or keeps in an earlier shape (without a figure
    // added since), is built from the lines; the others stay as they are.
    std::vector<const SumsTable*> stale;
    for (const SumsTable& t : sumsTables())
        if (!shapedAsNow(db, t)) stale.push_back(&t);
    if (stale.empty()) {
        for (const SchemaStatement& st : tableStatements()) db.exec(st.sql);
        // An index added since the file was made is a sort of a whole sums
        // table (seconds on ten years of trade): the splash names the step.
        const std::vector<SchemaStatement> indexes = soldIndexStatements();
        double made = 0;
        for (const SchemaStatement& st : indexes) {
            const bool building = st.sql.rfind("CREATE", 0) == 0 &&
                                  asInt(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                                                  {st.name})) == 0;
            if (building) StartSteps::set(StartStep::buildingSums, made / static_cast<double>(indexes.size()));
            db.exec(st.sql);
            ++made;
            if (building) StartSteps::set(StartStep::buildingSums, made / static_cast<double>(indexes.size()));
        }
        keepTriggersCurrent(db);
        return;
    }
    // Made, filled from the lines and kept from then on, all in one step; a
    // file it fails on stays as it was.
    Db::Transaction tx(db);
    // A long step on a large file: the splash names it, moved on per table.
    const double parts = static_cast<double>(stale.size()) + 1;
    double part = 0;
    StartSteps::set(StartStep::buildingSums);
    for (const SumsTable* t : stale) db.exec("DROP TABLE IF EXISTS " + t->name);
    for (const SchemaStatement& st : tableStatements()) db.exec(st.sql);
    // In the tables' order: the months after the days they add up.
    for (const SumsTable* t : stale) {
        fill(db, *t);
        StartSteps::set(StartStep::buildingSums, ++part / parts);
    }
    // The indexes after the rows: one sort each instead of a seek per row.
    for (const SchemaStatement& st : soldIndexStatements()) db.exec(st.sql);
    keepTriggersCurrent(db);
    tx.commit();
    StartSteps::set(StartStep::buildingSums, 1);
    // The build wrote every sums page to the WAL, which SQLite keeps at its
    // largest size until the file closes; every later commit would read it
    // whole (the commit hook checks its frames). Copied into the database and
    // emptied now, it starts small again. Inside an outer transaction (a new
    // file being made) there is next to nothing to copy.
    if (!db.inTransaction()) db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

SumSpans sumSpans(const std::string& from, const std::string& end) {
    SumSpans spans;
    const QDate first = storedDayOf(QString::fromStdString(from));
    std::string at = from; // the next day not yet given to a span
    if (first.isValid() && end > from) {
        QDate m(first.year(), first.month(), 1);
        if (first.day() != 1) m = m.addMonths(1);
        // A month is whole when the period holds every day that may be
        // written in it, "m-01" to before "m-32".
        for (; m.isValid(); m = m.addMonths(1)) {
            const std::string month = m.toString(QStringLiteral("yyyy-MM")).toStdString();
            if (month + "-32" > end) break;
            if (month + "-01" > at) spans.days.emplace_back(at, month + "-01");
            spans.months.push_back(month);
            at = month + "-32";
        }
    }
    if (end > at) spans.days.emplace_back(at, end);
    return spans;
}

} // namespace tillora
