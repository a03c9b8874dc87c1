#include "office/dashboard/dashboard_data.h"
#include "desk/state.h"
#include "desk/kit/swahili.h"

#include "desk/product/upkeep.h"
#include "desk/formats.h"
#include "desk/kit/theme.h"
#include "desk/session/session.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tillora {

QString dashboardText(const Json& row, const char* key) {
    return row.is_object() && row.contains(key) ? textOf(row.at(key)) : QString();
}

namespace {

// A sale's day is the first 10 characters of saleDate, or of created_at when
// saleDate is empty or missing. This runs after every committed write, so it
// reads the dated sales by a range of saleDate itself (which the indexes
// serve) instead of an expression of it, and the few undated ones apart.
// A text whose first ten characters lie between two days lies between the
// first day and the last day with its final character raised ("2026-03-1:"
// after "2026-03-19"), so the ranges below select exactly those sales.

// The sales of the business whose day lies from `from` to `to` (both
// included; `to` empty: no end), as a table of `columns` to select from.
struct SaleRange {
    std::string sql;
    Args args;
};
SaleRange salesOfDays(const std::string& columns, const Json& biz, const std::string& from, const std::string& to) {
    const std::string end = to.empty() ? std::string() : pastDay(to);
    const auto arm = [&](const std::string& dated, const std::string& dateColumn, SaleRange& r) {
        r.sql += "SELECT " + columns + " FROM sales WHERE business_id = ? AND " + dated + dateColumn + " >= ?";
        r.args.push_back(biz);
        r.args.push_back(from);
        if (!end.empty()) {
            r.sql += " AND " + dateColumn + " < ?";
            r.args.push_back(end);
        }
    };
    // The undated arms compare created_at with its index turned off ("+"):
    // the index of the period's sales then finds the few undated ones by
    // their empty or missing saleDate, instead of the index of the recorded
    // times naming every sale of the period to be looked up one by one.
    SaleRange r;
    r.sql = "(";
    arm("", "saleDate", r);
    r.sql += " UNION ALL ";
    arm("saleDate = '' AND ", "+created_at", r);
    r.sql += " UNION ALL ";
    arm("saleDate IS NULL AND ", "+created_at", r);
    r.sql += ")";
    return r;
}

double numberAt(const std::optional<Json>& row, const char* key) {
    return row ? asNum(row->value(key, Json())) : 0.0;
}

} // namespace

// ---- loading ----

DashboardData loadDashboard(const TlSession& session) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    DashboardData d = readDashboard(*session.db, session.businessId, Clock::now());
    readDashboardUpkeep(d);
    return d;
}

void readDashboardUpkeep(DashboardData& d) {
    d.lastBackup = DeskUpkeep::current().lastBackup();
    d.backupError = DeskUpkeep::current().lastBackupError();
}

namespace {

// Today's sales, their count and profit, then how they were paid: "Cash"
// exactly; M-Pesa by "pesa" anywhere in the name, any letter case (LIKE
// ignores ASCII case).
void dashboardTodayFigures(Db& db, const Json& biz, const QDate& todayDate, QMap<QString, double>& f) {
    const std::string today = sstr(sqlDay(todayDate));
    const SaleRange todays = salesOfDays("id, totalAmount, lossProfit", biz, today, today);
    const auto day = db.queryOne("SELECT COALESCE(SUM(totalAmount), 0) AS sales, COUNT(*) AS n, "
                                 "COALESCE(SUM(lossProfit), 0) AS profit FROM " + todays.sql,
                                 todays.args);
    f["sales"] = numberAt(day, "sales");
    f["count"] = numberAt(day, "n");
    f["profit"] = numberAt(day, "profit");
    const auto paid = db.queryOne(
        "SELECT COALESCE(SUM(CASE WHEN pt.name = ? THEN sp.amount END), 0) AS cash, "
        "COALESCE(SUM(CASE WHEN pt.name LIKE ? THEN sp.amount END), 0) AS mpesa FROM " +
            todays.sql +
            " s JOIN sale_payment_types sp ON sp.sale_id = s.id JOIN payment_types pt ON pt.id = sp.payment_type_id",
        joinedArgs({"Cash", "%pesa%"}, todays.args));
    // Cash handed back for today's customer returns left the drawer: the
    // cash today is what it kept, as the day end counts it.
    const std::string tomorrow = sstr(sqlDay(todayDate.addDays(1)));
    const double refunds = db.number("SELECT TOTAL(refund) FROM sale_returns WHERE business_id = ? "
                                     "AND return_date >= ? AND return_date < ?",
                                     {biz, today, tomorrow});
    f["cash"] = roundTo(numberAt(paid, "cash") - refunds);
    f["mpesa"] = numberAt(paid, "mpesa");
}

// This month: every sale from its first day on, and the expenses.
void dashboardMonthFigures(Db& db, const Json& biz, const std::string& monthStart, QMap<QString, double>& f) {
    const SaleRange month = salesOfDays("totalAmount, lossProfit", biz, monthStart, {});
    const auto monthly = db.queryOne(
        "SELECT COALESCE(SUM(totalAmount), 0) AS total, COALESCE(SUM(lossProfit), 0) AS profit FROM " + month.sql,
        month.args);
    f["month"] = numberAt(monthly, "total");
    f["monthProfit"] = numberAt(monthly, "profit");
    f["expenses"] = asNum(db.scalar("SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE business_id = ? "
                                    "AND expenseDate >= ?",
                                    {biz, monthStart}));
}

// What is owed either way, and the stock: its value and its expired batches.
void dashboardBalanceFigures(Db& db, const Json& biz, const std::string& today, QMap<QString, double>& f) {
    // A party without a type is neither a customer nor a supplier.
    const auto dues = db.queryOne(
        "SELECT COALESCE(SUM(CASE WHEN type <> ? THEN due END), 0) AS owed, "
        "COALESCE(SUM(CASE WHEN type = ? THEN due END), 0) AS owe FROM parties WHERE business_id = ? "
        "AND type IS NOT NULL",
        {QT_TRID_NOOP("Supplier"), QT_TRID_NOOP("Supplier"), biz});
    f["owed"] = numberAt(dues, "owed");
    f["owe"] = numberAt(dues, "owe");
    // One pass over the batches in stock; compared by day, so a batch
    // expiring today is not yet expired.
    const auto stock = db.queryOne(
        "SELECT COALESCE(SUM(productStock * purchase_with_tax), 0) AS value, "
        "COUNT(CASE WHEN expire_date > '' AND expire_date < ? THEN 1 END) AS expired FROM stocks "
        "WHERE business_id = ? AND productStock > 0",
        {today, biz});
    f["stockValue"] = numberAt(stock, "value");
    f["expired"] = numberAt(stock, "expired");
}

// The series: 30 days ending today, days without sales as 0. Each sale's day
// is taken in its own arm: saleDate's (read from the index of the period's
// sales) or created_at's for the undated ones.
std::vector<DashboardDay> dashboardSalesSeries(Db& db, const Json& biz, const QDateTime& now) {
    const QDate todayDate = now.date();
    const std::string first = sstr(sqlDay(now.addSecs(-2505600).date()));
    QMap<QString, std::pair<double, double>> byDay;
    for (const Json& r : db.query(
             "SELECT d, COALESCE(SUM(totalAmount), 0) AS total, COALESCE(SUM(lossProfit), 0) AS profit FROM ("
             "SELECT substr(saleDate, 1, 10) AS d, totalAmount, lossProfit FROM sales "
             "WHERE business_id = ? AND saleDate >= ? UNION ALL "
             "SELECT substr(created_at, 1, 10), totalAmount, lossProfit FROM sales "
             "WHERE business_id = ? AND saleDate = '' AND +created_at >= ? UNION ALL "
             "SELECT substr(created_at, 1, 10), totalAmount, lossProfit FROM sales "
             "WHERE business_id = ? AND saleDate IS NULL AND +created_at >= ?) GROUP BY d",
             {biz, first, biz, first, biz, first})) {
        byDay.insert(dashboardText(r, "d"), {asNum(r.value("total", Json())), asNum(r.value("profit", Json()))});
    }
    std::vector<DashboardDay> series;
    series.reserve(30);
    for (int back = 29; back >= 0; --back) {
        const QString dayText = sqlDay(todayDate.addDays(-back));
        const auto sums = byDay.value(dayText, {0.0, 0.0});
        series.push_back({dayText, sums.first, sums.second});
    }
    return series;
}

} // namespace

DashboardData readDashboard(Db& db, int64_t businessId, const QDateTime& now) {
    const Json biz = businessId;
    const QDate todayDate = now.date();
    const std::string today = sstr(sqlDay(todayDate));
    const std::string monthStart = sstr(sqlDay(QDate(todayDate.year(), todayDate.month(), 1)));

    DashboardData d;
    auto& f = d.figures;
    dashboardTodayFigures(db, biz, todayDate, f);
    dashboardMonthFigures(db, biz, monthStart, f);
    dashboardBalanceFigures(db, biz, today, f);

    // 1. The series of the last 30 days.
    d.series = dashboardSalesSeries(db, biz, now);

    // 2. Low stock: the tile counts them all, the list shows the first 8.
    LowStock low = lowStock(db, businessId, 8);
    d.lowStock = std::move(low.rows);
    f["lowStock"] = static_cast<double>(low.total);

    // 3. Expiring within 90 days, expired batches included.
    d.expiring = expiringBatches(db, businessId, sstr(sqlDay(now.addSecs(7776000))), 8);

    // 4. Refills due within 3 days (late ones included).
    d.refills = db.query(
        "SELECT patient_name, phone, medicine, next_due FROM refills WHERE business_id = ? AND status = ? "
        "AND next_due > '' AND next_due < ? ORDER BY next_due LIMIT 6",
        {biz, QT_TRID_NOOP("Active"), pastDay(sstr(sqlDay(now.addSecs(259200))))});

    // 5. The 8 newest sales with their customer (none for a walk-in sale).
    d.recent = db.query(
        "SELECT s.id, s.invoiceNumber, s.saleDate, s.totalAmount, s.dueAmount, p.name AS customer FROM sales s "
        "LEFT JOIN parties p ON p.id = s.party_id AND p.business_id = s.business_id "
        "WHERE s.business_id = ? ORDER BY s.id DESC LIMIT 8",
        {biz});

    // 6. This month's best sellers by amount: the lines summed by medicine
    // first, the names looked up for the 8 kept only.
    const SaleRange monthIds = salesOfDays("id", biz, monthStart, {});
    d.bestSellers = db.query(
        "SELECT t.product_id, p.productName, t.q, t.amount FROM (SELECT sd.product_id, SUM(sd.quantities) AS q, "
        "SUM(sd.price * sd.quantities - COALESCE(sd.discount, 0)) AS amount FROM " +
            monthIds.sql +
            " s JOIN sale_details sd ON sd.sale_id = s.id GROUP BY sd.product_id ORDER BY amount DESC LIMIT 8) t "
            "LEFT JOIN products p ON p.id = t.product_id ORDER BY t.amount DESC",
        monthIds.args);
    return d;
}

// ---- texts of the page ----

QString dashboardGreeting(const QTime& time, const QString& userName) {
    const int hour = time.hour();
    const QString part = tlTrFor(DeskState::instance().locale(), hour < 12   ? TLT("Good morning")
                                                                 : hour < 17 ? TLT("Good afternoon")
                                                                             : TLT("Good evening"));
    const QString name = userName.trimmed();
    const qsizetype blank = name.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return part + QStringLiteral(", ") + (blank < 0 ? name : name.left(blank));
}

QString dashboardDateLine(const QDate& today, const DashboardData& data) {
    const QString sales = tlCount(nullptr, static_cast<qint64>(std::llround(data.figure(QStringLiteral("count")))),
                                  QStringLiteral("sale"), QStringLiteral("sales"));
    return shownDate(today, ShownDate::weekdayLong, tlDateLocale(DeskState::instance().locale())) +
           QStringLiteral("  \u00B7  ") +
           tlTrFor(DeskState::instance().locale(), TLT("%1 today, %2"))
               .arg(sales, kes(data.figure(QStringLiteral("sales"))));
}

std::optional<QString> backupFailureLine(const std::optional<QString>& error) {
    if (!error || error->trimmed().isEmpty()) return std::nullopt;
    return tlFill(TLT("The last automatic backup failed: %1"), {error->trimmed()});
}

std::optional<QString> backupReminderTitle(const std::optional<QString>& lastBackup, const QDate& today) {
    if (!lastBackup) return TLT("No backup yet on this computer");
    if (backupDatedAhead(*lastBackup, today))
        return tlTrFor(DeskState::instance().locale(),
                       TLT("Last backup dated %1, after today: check the computer's clock and make a backup"))
            .arg(*lastBackup);
    if (lastBackup->startsWith(sqlDay(today))) return std::nullopt;
    return tlTrFor(DeskState::instance().locale(), TLT("Last backup: %1")).arg(*lastBackup);
}

std::vector<DashboardTile> dashboardTiles(const DashboardData& data, bool seeProfit) {
    const auto fig = [&](const char* key) { return data.figure(QLatin1String(key)); };
    const auto whole = [](double v) { return QString::number(static_cast<qint64>(std::llround(v))); };
    std::vector<DashboardTile> tiles;
    tiles.push_back({TLT("Today's sales"), kes(fig("sales")),
                     tlCountFor(DeskState::instance().locale(), std::llround(fig("count")), QStringLiteral("receipt"),
                                QStringLiteral("receipts")),
                     hue::brandBlue, DeskIcon::money, QStringLiteral("sales")});
    tiles.push_back({TLT("Cash \u00B7 M-Pesa today"),
                     money(Json(fig("cash"))) + QStringLiteral(" \u00B7 ") + money(Json(fig("mpesa"))), {}, hue::teal,
                     DeskIcon::wallet, QStringLiteral("dayend")});
    if (seeProfit) {
        tiles.push_back({TLT("Today's profit"), kes(fig("profit")),
                         tlTrFor(DeskState::instance().locale(), TLT("This month %1")).arg(kes(fig("monthProfit"))), hue::green, DeskIcon::trendUp,
                         QStringLiteral("reports")});
    } else {
        tiles.push_back({TLT("This month"), kes(fig("month")), {}, hue::green, DeskIcon::chart, {}});
    }
    tiles.push_back({TLT("Customers owe"), kes(fig("owed")),
                     tlTrFor(DeskState::instance().locale(), TLT("We owe suppliers %1")).arg(kes(fig("owe"))), hue::red, DeskIcon::ledger,
                     QStringLiteral("debts")});
    tiles.push_back({TLT("Sales this month"), kes(fig("month")), {}, hue::brandBlue, DeskIcon::receipt,
                     QStringLiteral("reports")});
    tiles.push_back({TLT("Expenses this month"), kes(fig("expenses")), {}, hue::amber, DeskIcon::coins,
                     QStringLiteral("expenses")});
    if (seeProfit) {
        tiles.push_back({TLT("Stock value (cost)"), kes(fig("stockValue")), {}, kDashboardPurple, DeskIcon::box,
                         QStringLiteral("medicines")});
    } else {
        tiles.push_back({TLT("Low stock"), whole(fig("lowStock")), {}, kDashboardPurple, DeskIcon::warning, {}});
    }
    const double expired = fig("expired");
    tiles.push_back({TLT("Expired batches in stock"), whole(expired),
                     TLT("Remove them from the shelf"), expired > 0 ? hue::red : hue::green, DeskIcon::hourglass,
                     QStringLiteral("expiry")});
    return tiles;
}

} // namespace tillora
