/*
 * Reads the dashboard's figures and lists from the database and turns them into texts and tiles.
 * loadDashboard() does all the querying and returns one DashboardData; the functions after it only
 * format what they are given, so they can be called again without a query. The figures go by short
 * keys such as "sales" or "owed": loadDashboard() writes them and dashboardTiles() and
 * dashboardDateLine() read them, so a key has to be spelled the same on both sides. Each query is
 * limited to one business, and days are compared as text, by their first ten characters.
 */
#include "office/dashboard_data.h"

#include "admin/desk_auto_backup.h"
#include "desk/formats.h"
#include "desk/kit/desk_theme.h"
#include "desk/tl_session.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tillora {

// A row that is no object, or lacks the key, gives an empty text, so callers can ask for a column
// without testing for it first.
QString dashboardText(const Json& row, const char* key) {
    return row.is_object() && row.contains(key) ? qstr(asText(row.at(key))) : QString();
}

namespace {

// A sale's day: the first 10 characters of saleDate, or of created_at when
// saleDate is empty or missing. `s` is the sales table in every query below.
const std::string kSaleDay =
    "substr(CASE WHEN s.saleDate IS NULL OR s.saleDate = '' THEN s.created_at ELSE s.saleDate END, 1, 10)";

// Products with a reorder level and their stock over batches still holding any.
const std::string kStockOfProducts =
    "SELECT p.id, p.productName, p.alert_qty, "
    "COALESCE((SELECT SUM(st.productStock) FROM stocks st WHERE st.product_id = p.id AND st.productStock > 0), 0) "
    "AS stock FROM products p WHERE p.business_id = ? AND p.alert_qty > 0";

// The first value of a one-row query as a number (0 for none).
double one(Db& db, const std::string& sql, const Args& args) { return asNum(db.scalar(sql, args)); }

// Keeps the names of days and months English whatever the computer is set to. It is made at the
// first call and shared after that.
const QLocale& english() {
    static const QLocale locale(QLocale::English);
    return locale;
}

} // namespace

// ---- loading ----

DashboardData loadDashboard(const TlSession& session) {
    // Checked before anything else, as each step below needs the connection. The session keeps it;
    // here it is only used.
    if (!session.db) throw UserError(QStringLiteral("Not signed in"));
    Db& db = *session.db;
    const Json biz = session.businessId;
    // The one moment all the parts below count from, so that none of them slips into another day.
    // The limits are given in seconds: 2,505,600 are 29 days, 7,776,000 are 90 and 259,200 are 3.
    const QDateTime now = Clock::now();
    const QDate todayDate = now.date();
    const std::string today = sstr(sqlDay(todayDate));
    const std::string monthStart = sstr(sqlDay(QDate(todayDate.year(), todayDate.month(), 1)));

    DashboardData d;
    auto& f = d.figures;
    const std::string todays = " FROM sales s WHERE s.business_id = ? AND " + kSaleDay + " = ?";
    // The three queries share their ending and therefore the order of their values, business first
    // and then day. A sum over no rows is NULL in SQL; COALESCE makes it 0.
    f["sales"] = one(db, "SELECT COALESCE(SUM(s.totalAmount), 0)" + todays, {biz, today});
    f["count"] = one(db, "SELECT COUNT(*)" + todays, {biz, today});
    f["profit"] = one(db, "SELECT COALESCE(SUM(s.lossProfit), 0)" + todays, {biz, today});
    // Counts the parts of a payment, not whole sales: a sale of 1,000 paid with 600 in cash and
    // 400 by M-Pesa adds 600 to one figure and 400 to the other. Other payment types are in
    // neither, so the two need not add up to today's sales. The text ends in "AND", so each use
    // has to add its own condition and a third value.
    const std::string splits =
        "SELECT COALESCE(SUM(sp.amount), 0) FROM sale_payment_types sp JOIN sales s ON s.id = sp.sale_id "
        "JOIN payment_types pt ON pt.id = sp.payment_type_id WHERE s.business_id = ? AND " +
        kSaleDay + " = ? AND ";
    // "Cash" exactly; M-Pesa by "pesa" anywhere in the name, any letter case (LIKE ignores ASCII case).
    f["cash"] = one(db, splits + "pt.name = ?", {biz, today, "Cash"});
    f["mpesa"] = one(db, splits + "pt.name LIKE ?", {biz, today, "%pesa%"});
    // The same ending with a lower limit only: everything from the first day of this month on.
    const std::string monthly = " FROM sales s WHERE s.business_id = ? AND " + kSaleDay + " >= ?";
    f["month"] = one(db, "SELECT COALESCE(SUM(s.totalAmount), 0)" + monthly, {biz, monthStart});
    f["monthProfit"] = one(db, "SELECT COALESCE(SUM(s.lossProfit), 0)" + monthly, {biz, monthStart});
    f["expenses"] = one(db,
                        "SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE business_id = ? "
                        "AND substr(expenseDate, 1, 10) >= ?",
                        {biz, monthStart});
    // A party without a type is neither a customer nor a supplier.
    f["owed"] = one(db,
                    "SELECT COALESCE(SUM(due), 0) FROM parties WHERE business_id = ? AND type IS NOT NULL "
                    "AND type <> ?",
                    {biz, "Supplier"});
    // The counterpart of the sum above: the same column, but for suppliers only. What customers
    // owe and what is owed to suppliers are kept apart and not set off against each other.
    f["owe"] = one(db, "SELECT COALESCE(SUM(due), 0) FROM parties WHERE business_id = ? AND type = ?",
                   {biz, "Supplier"});
    // Worked out batch by batch at each batch's own cost with tax: 10 pieces at 25 and 4 at 30
    // give 370. Batches at or below zero are left out, so a negative stock cannot lower the value.
    f["stockValue"] = one(db,
                          "SELECT COALESCE(SUM(productStock * purchase_with_tax), 0) FROM stocks "
                          "WHERE business_id = ? AND productStock > 0",
                          {biz});
    // Compared by day, so a batch expiring today is not yet expired.
    f["expired"] = one(db,
                       "SELECT COUNT(*) FROM stocks WHERE business_id = ? AND productStock > 0 "
                       "AND COALESCE(expire_date, '') <> '' AND substr(expire_date, 1, 10) < ?",
                       {biz, today});

    // 1. The series: 30 days ending today, days without sales as 0.
    const QDate first = now.addSecs(-2505600).date();
    // Holds only the days that had sales, with total and profit as a pair; the loop below fills in
    // the rest.
    QMap<QString, std::pair<double, double>> byDay;
    for (const Json& r : db.query("SELECT " + kSaleDay +
                                      " AS d, COALESCE(SUM(s.totalAmount), 0) AS total, "
                                      "COALESCE(SUM(s.lossProfit), 0) AS profit FROM sales s "
                                      "WHERE s.business_id = ? AND " +
                                      kSaleDay + " >= ? GROUP BY d",
                                  {biz, sstr(sqlDay(first))})) {
        byDay.insert(dashboardText(r, "d"), {asNum(r.value("total", Json())), asNum(r.value("profit", Json()))});
    }
    d.series.reserve(30);
    // Runs from 29 days back to today, which makes 30 entries with the oldest first. The entries
    // come from the calendar and not from the query, so a day without sales keeps its place with
    // two zeros.
    for (int back = 29; back >= 0; --back) {
        const QString day = sqlDay(todayDate.addDays(-back));
        const auto sums = byDay.value(day, {0.0, 0.0});
        d.series.push_back({day, sums.first, sums.second});
    }

    // 2. Low stock: the tile counts them all, the list shows the first 8.
    const std::string low = "SELECT * FROM (" + kStockOfProducts + ") WHERE stock <= alert_qty";
    // A product exactly at its level counts as low: with a level of 10 and batches of 4 and 6 it
    // is in. One without any batch has a stock of 0 and is in as well, because only levels above 0
    // are looked at.
    f["lowStock"] = one(db, "SELECT COUNT(*) FROM (" + low + ")", {biz});
    // The emptiest products come first, and the name settles ties, so the 8 shown do not change
    // places from one reload to the next.
    d.lowStock = db.query(low + " ORDER BY stock ASC, productName LIMIT 8", {biz});

    // 3. Expiring within 90 days, expired batches included.
    d.expiring = db.query(
        "SELECT p.productName, st.batch_no, st.expire_date, st.productStock FROM stocks st "
        "JOIN products p ON p.id = st.product_id WHERE st.business_id = ? AND st.productStock > 0 "
        "AND COALESCE(st.expire_date, '') <> '' AND substr(st.expire_date, 1, 10) <= ? "
        "ORDER BY st.expire_date LIMIT 8",
        {biz, sstr(sqlDay(now.addSecs(7776000)))});

    // 4. Refills due within 3 days (late ones included).
    d.refills = db.query(
        "SELECT patient_name, phone, medicine, next_due FROM refills WHERE business_id = ? AND status = ? "
        "AND COALESCE(next_due, '') <> '' AND substr(next_due, 1, 10) <= ? ORDER BY next_due LIMIT 6",
        {biz, "Active", sstr(sqlDay(now.addSecs(259200)))});

    // 5. The 8 newest sales with their customer (none for a walk-in sale).
    d.recent = db.query(
        "SELECT s.id, s.invoiceNumber, s.saleDate, s.totalAmount, s.dueAmount, p.name AS customer FROM sales s "
        "LEFT JOIN parties p ON p.id = s.party_id AND p.business_id = s.business_id "
        "WHERE s.business_id = ? ORDER BY s.id DESC LIMIT 8",
        {biz});

    // 6. This month's best sellers by amount.
    d.bestSellers = db.query(
        "SELECT sd.product_id, p.productName, SUM(sd.quantities) AS q, "
        "SUM(sd.price * sd.quantities - COALESCE(sd.discount, 0)) AS amount FROM sale_details sd "
        "JOIN sales s ON s.id = sd.sale_id LEFT JOIN products p ON p.id = sd.product_id "
        "WHERE s.business_id = ? AND " +
            kSaleDay + " >= ? GROUP BY sd.product_id ORDER BY amount DESC LIMIT 8",
        {biz, monthStart});

    // 7. The last backup.
    d.lastBackup = DeskAutoBackup::lastRun();
    return d;
}

// ---- texts of the page ----

QString dashboardGreeting(const QTime& time, const QString& userName) {
    // Hours 0 to 11 are morning, 12 to 16 afternoon and 17 to 23 evening, so just after midnight
    // it already says good morning.
    const int hour = time.hour();
    const QString part = hour < 12   ? QStringLiteral("Good morning")
                         : hour < 17 ? QStringLiteral("Good afternoon")
                                     : QStringLiteral("Good evening");
    // Only the first word of the name is used. Trimming comes first: a leading space would
    // otherwise be found at position 0 and leave an empty name. Without any space the search gives
    // -1 and the whole name is taken.
    const QString name = userName.trimmed();
    const qsizetype blank = name.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return part + QStringLiteral(", ") + (blank < 0 ? name : name.left(blank));
}

QString dashboardDateLine(const QDate& today, const DashboardData& data) {
    // The figures are kept as floating-point numbers, so the count is rounded to a whole number
    // before it is written.
    return english().toString(today, QStringLiteral("dddd, d MMMM yyyy")) + QStringLiteral("  \u00B7  ") +
           QString::number(static_cast<qint64>(std::llround(data.figure(QStringLiteral("count"))))) +
           QStringLiteral(" sales today, ") + kes(data.figure(QStringLiteral("sales")));
}

std::optional<QString> backupReminderTitle(const std::optional<QString>& lastBackup, const QDate& today) {
    // No value at all means there never was a backup, which has its own title. A last run whose
    // text starts with today's day needs no reminder, and nullopt says so; anything older, even
    // yesterday's, gives a title with the stored text as it is.
    if (!lastBackup) return QStringLiteral("No backup yet on this computer");
    if (lastBackup->startsWith(sqlDay(today))) return std::nullopt;
    return QStringLiteral("Last backup: ") + *lastBackup;
}

// Gives eight tiles in a fixed order, with or without the right to profit: that right changes what
// the third and the seventh show, not how many there are. An empty second text means a tile with
// one line, and an empty module id means one that opens nothing.
std::vector<DashboardTile> dashboardTiles(const DashboardData& data, bool seeProfit) {
    const auto fig = [&](const char* key) { return data.figure(QLatin1String(key)); };
    const auto whole = [](double v) { return QString::number(static_cast<qint64>(std::llround(v))); };
    std::vector<DashboardTile> tiles;
    tiles.push_back({QStringLiteral("Today's sales"), kes(fig("sales")), whole(fig("count")) + QStringLiteral(" receipts"),
                     hue::brandBlue, DeskIcon::money, QStringLiteral("sales")});
    // Two figures share this one value, so it is put together here and has no second line.
    tiles.push_back({QStringLiteral("Cash \u00B7 M-Pesa today"),
                     money(Json(fig("cash"))) + QStringLiteral(" \u00B7 ") + money(Json(fig("mpesa"))), {}, hue::teal,
                     DeskIcon::wallet, QStringLiteral("dayend")});
    // Without the right, the month's sales stand in the place of today's profit, so no profit
    // figure reaches the page through the tiles.
    if (seeProfit) {
        tiles.push_back({QStringLiteral("Today's profit"), kes(fig("profit")),
                         QStringLiteral("This month ") + kes(fig("monthProfit")), hue::green, DeskIcon::trendUp,
                         QStringLiteral("reports")});
    } else {
        tiles.push_back({QStringLiteral("This month"), kes(fig("month")), {}, hue::green, DeskIcon::chart, {}});
    }
    tiles.push_back({QStringLiteral("Customers owe"), kes(fig("owed")),
                     QStringLiteral("We owe suppliers ") + kes(fig("owe")), hue::red, DeskIcon::ledger,
                     QStringLiteral("debts")});
    tiles.push_back({QStringLiteral("Sales this month"), kes(fig("month")), {}, hue::brandBlue, DeskIcon::receipt,
                     QStringLiteral("reports")});
    tiles.push_back({QStringLiteral("Expenses this month"), kes(fig("expenses")), {}, hue::amber, DeskIcon::coins,
                     QStringLiteral("expenses")});
    // The stock's value at cost is treated like profit: without the right, the number of products
    // low on stock takes its place.
    if (seeProfit) {
        tiles.push_back({QStringLiteral("Stock value (cost)"), kes(fig("stockValue")), {}, kDashboardPurple, DeskIcon::box,
                         QStringLiteral("medicines")});
    } else {
        tiles.push_back({QStringLiteral("Low stock"), whole(fig("lowStock")), {}, kDashboardPurple, DeskIcon::warning, {}});
    }
    // The colour hangs on the count: 0 gives green and 1 or more gives red. The label and second
    // line stay the same in both cases.
    const double expired = fig("expired");
    tiles.push_back({QStringLiteral("Expired batches in stock"), whole(expired),
                     QStringLiteral("Remove them from the shelf"), expired > 0 ? hue::red : hue::green, DeskIcon::hourglass,
                     QStringLiteral("expiry")});
    return tiles;
}

} // namespace tillora
