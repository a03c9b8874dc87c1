#include "office/drawer_cash.h"

#include "desk/formats.h"
#include "desk/selling/payment_kinds.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"

namespace tillora {

namespace {

// The period's condition on the rows of the table aliased `alias`: by the
// date the row carries for a day, by the time it was recorded for a shift.
// Each a range the indexes on those columns serve.
std::string within(const DrawerPeriod& p, const std::string& alias, const std::string& dayColumn,
                   const std::string& table) {
    if (p.until.empty() && p.afterIds.count(table)) return alias + ".id > ?";
    if (p.until.empty()) return alias + ".created_at >= ?";
    return alias + "." + dayColumn + " >= ? AND " + alias + "." + dayColumn + " < ?";
}

Args argsOf(const DrawerPeriod& p, int64_t businessId, const std::string& table) {
    if (p.until.empty() && p.afterIds.count(table)) return {businessId, p.afterIds.at(table)};
    Args args = {businessId, p.from};
    if (!p.until.empty()) args.push_back(p.until);
    return args;
}

// The sum of the amounts whose payment type is drawer money, from rows of
// (name, amount) grouped by the payment type's name: one rule for what is
// cash ("Cash", as the till names it), whatever the row.
double cashOf(const std::vector<Json>& byType) {
    double sum = 0;
    for (const Json& row : byType) {
        const Json name = row.value("name", Json());
        if (!name.is_null() && isCashPayment(textOf(name))) sum += num(row.value("amount", Json()));
    }
    return roundTo(sum);
}

} // namespace

double DrawerCash::cashIn() const { return roundTo(sales + debts + income); }
double DrawerCash::cashOut() const { return roundTo(expenses + refunds); }

double drawerExpected(double openingFloat, const DrawerCash& cash) {
    // Only cash: an expense or income paid by M-Pesa, card or bank never
    // leaves or enters the drawer, so counting it would show a cashier short
    // or over by money that was never there.
    return roundTo(openingFloat + cash.cashIn() - cash.cashOut());
}

double setupOpeningCash(Db& db, int64_t businessId) {
    return roundTo(db.number("SELECT shopOpeningBalance FROM businesses WHERE id = ?", {businessId}));
}

double drawerVariance(double counted, double expected) {
    const double v = roundTo(counted - expected);
    return v == 0 ? 0.0 : v; // never -0.00
}

DrawerPeriod DrawerPeriod::day(const QDate& day) {
    return DrawerPeriod{sqlDay(day).toStdString(), sqlDay(day.addDays(1)).toStdString()};
}

DrawerPeriod DrawerPeriod::since(const QString& openedAt) { return DrawerPeriod{openedAt.toStdString(), {}, {}}; }

DrawerPeriod DrawerPeriod::afterRows(const QString& openedAt, const std::map<std::string, int64_t>& newestAtOpening) {
    return DrawerPeriod{openedAt.toStdString(), {}, newestAtOpening};
}

const std::vector<std::string>& drawerTables() {
    static const std::vector<std::string> tables = {"sales", "due_collects", "incomes", "expenses", "sale_returns"};
    return tables;
}

DrawerCash readDrawerCash(Db& db, int64_t businessId, const DrawerPeriod& period) {
    DrawerCash c;
    // The till posts a sale's cash row with the change it handed back taken
    // off, so the rows hold the cash the drawer kept.
    c.sales = cashOf(db.query("SELECT pt.name AS name, TOTAL(sp.amount) AS amount FROM sales s "
                              "JOIN sale_payment_types sp ON sp.sale_id = s.id "
                              "JOIN payment_types pt ON pt.id = sp.payment_type_id "
                              "WHERE s.business_id = ? AND " + within(period, "s", "saleDate", "sales") + " GROUP BY pt.name",
                              argsOf(period, businessId, "sales")));
    // Customers' payments: neither one against a purchase nor one to a
    // supplier's opening balance (no invoice, but paid out, not taken in).
    c.debts = cashOf(db.query("SELECT pt.name AS name, TOTAL(d.payDueAmount) AS amount FROM due_collects d "
                              "JOIN payment_types pt ON pt.id = d.payment_type_id "
                              "LEFT JOIN parties p ON p.id = d.party_id "
                              "WHERE d.business_id = ? AND " + within(period, "d", "paymentDate", "due_collects") +
                                  " AND d.purchase_id IS NULL AND COALESCE(p.type, '') <> 'Supplier' GROUP BY pt.name",
                              argsOf(period, businessId, "due_collects")));
    c.income = cashOf(db.query("SELECT pt.name AS name, TOTAL(x.amount) AS amount FROM incomes x "
                               "JOIN payment_types pt ON pt.id = x.payment_type_id "
                               "WHERE x.business_id = ? AND " + within(period, "x", "incomeDate", "incomes") + " GROUP BY pt.name",
                               argsOf(period, businessId, "incomes")));
    c.expenses = cashOf(db.query("SELECT pt.name AS name, TOTAL(x.amount) AS amount FROM expenses x "
                                 "JOIN payment_types pt ON pt.id = x.payment_type_id "
                                 "WHERE x.business_id = ? AND " + within(period, "x", "expenseDate", "expenses") +
                                     " GROUP BY pt.name",
                                 argsOf(period, businessId, "expenses")));
    // The store keeps on each customer return what it handed back from the
    // drawer (what the return was worth above the sale's unpaid part).
    c.refunds = roundTo(db.number(
        "SELECT TOTAL(r.refund) FROM sale_returns r WHERE r.business_id = ? AND " + within(period, "r", "return_date", "sale_returns"),
        argsOf(period, businessId, "sale_returns")));
    return c;
}

} // namespace tillora
