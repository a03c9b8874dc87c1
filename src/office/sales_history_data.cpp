#include "office/sales_history_data.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QLocale>

namespace tillora {

namespace {

// The search as a LIKE pattern whose own %, _ and \ match as they are typed.
std::string containsPattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return "%" + escaped.toStdString() + "%";
}

// The WHERE clause and its arguments shared by the rows and the figures.
struct Where {
    std::string sql;
    Args args;
};

Where whereOf(int64_t businessId, const SalesQuery& q) {
    Where w;
    // A range on saleDate as stored ("yyyy-MM-dd HH:mm:ss"): from the first
    // day's start to before the day after the last.
    const std::string from = sqlDay(q.range.from).toStdString();
    const std::string until = sqlDay(q.range.to.addDays(1)).toStdString();
    if (q.partyId) {
        w.sql = "s.party_id = ? AND s.business_id = ?";
        w.args = {*q.partyId, businessId};
    } else {
        w.sql = "s.business_id = ?";
        w.args = {businessId};
    }
    w.sql += " AND s.saleDate >= ? AND s.saleDate < ?";
    w.args.push_back(from);
    w.args.push_back(until);
    if (q.filter == QLatin1String("Paid")) w.sql += " AND s.dueAmount <= 0";
    else if (q.filter == QLatin1String("On credit")) w.sql += " AND s.dueAmount > 0";
    const QString search = q.search.trimmed();
    if (!search.isEmpty()) {
        const std::string pattern = containsPattern(search);
        // The M-Pesa code in its payment's own field, and in the notes of
        // sales from before it had one.
        w.sql += " AND (s.invoiceNumber LIKE ? ESCAPE '\\' OR p.name LIKE ? ESCAPE '\\' OR p.phone LIKE ? ESCAPE '\\' "
                 "OR s.meta LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM sale_payment_types sp WHERE sp.sale_id = s.id "
                 "AND sp.mpesa_code LIKE ? ESCAPE '\\'))";
        for (int i = 0; i < 5; ++i) w.args.push_back(pattern);
    }
    return w;
}

} // namespace

SalesList loadSales(Db& db, int64_t businessId, const SalesQuery& query, int cap) {
    SalesList list;
    const Where w = whereOf(businessId, query);
    // The parties are joined only when the search needs them.
    const std::string from = query.search.trimmed().isEmpty()
                                 ? std::string(" FROM sales s WHERE ")
                                 : std::string(" FROM sales s LEFT JOIN parties p ON p.id = s.party_id WHERE ");
    if (const auto sums = db.queryOne("SELECT COUNT(*) AS n, TOTAL(s.totalAmount) AS total, TOTAL(s.dueAmount) AS due, "
                                      "TOTAL(s.lossProfit) AS profit" + from + w.sql,
                                      w.args)) {
        list.count = asInt(sums->value("n", Json()));
        list.total = roundTo(num(sums->value("total", Json())));
        list.due = roundTo(num(sums->value("due", Json())));
        list.profit = roundTo(num(sums->value("profit", Json())));
    }
    // The page's sales are picked first by id alone (from the index), so the
    // joins and counts run only for the rows shown, not for the whole period.
    Args args = w.args;
    std::string pick = "SELECT s.id" + from + w.sql + " ORDER BY s.id DESC";
    if (cap > 0) {
        pick += " LIMIT ?";
        args.push_back(static_cast<int64_t>(cap));
    }
    const std::string sql =
        "SELECT s.id, s.invoiceNumber, s.saleDate, s.sold_at, s.totalAmount, s.paidAmount, s.dueAmount, s.lossProfit, "
        "s.paymentType, s.meta, p.name AS customer, p.phone AS phone, u.name AS cashier, "
        "(SELECT COUNT(*) FROM sale_details d WHERE d.sale_id = s.id) AS items, "
        "(SELECT COUNT(*) FROM sale_returns r WHERE r.sale_id = s.id) AS returns, "
        // Every payment type that took money for the sale, in the order paid
        // ("Cash + M-Pesa"): paymentType holds only the first of a split.
        // An M-Pesa payment shows its code after its name ("M-Pesa QWE1234567").
        "(SELECT GROUP_CONCAT(name, ' + ') FROM (SELECT pt.name || COALESCE(' ' || GROUP_CONCAT(sp.mpesa_code, ', '), '') "
        "AS name FROM sale_payment_types sp "
        "JOIN payment_types pt ON pt.id = sp.payment_type_id WHERE sp.sale_id = s.id AND sp.amount > 0 "
        "GROUP BY pt.id ORDER BY MIN(sp.id))) AS paidBy "
        "FROM (" + pick + ") k JOIN sales s ON s.id = k.id LEFT JOIN parties p ON p.id = s.party_id "
        "LEFT JOIN users u ON u.id = s.user_id ORDER BY s.id DESC";
    list.rows = db.query(sql, args);
    return list;
}

QString salesSubtitle(const SalesList& list, const DateRange& range) {
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    QString head = tlCount(nullptr, static_cast<qint64>(list.count), QStringLiteral("sale"), QStringLiteral("sales"));
    if (list.capped())
        head = tlTrFor(DeskState::instance().locale(), TLT("%1 (first %2 shown)"))
                   .arg(head, c.toString(static_cast<qlonglong>(list.rows.size())));
    return head + QStringLiteral(" \u00B7 ") + range.text();
}

double averageSale(const SalesList& list) { return list.count > 0 ? roundTo(list.total / list.count) : 0; }

QString marginText(const SalesList& list) {
    if (!(list.total > 0)) return {};
    return tlTrFor(DeskState::instance().locale(), TLT("%1% margin"))
        .arg(QString::number(list.profit / list.total * 100, 'f', 1));
}

QString paidByOf(const Json& row) {
    const QString split = textOf(row.value("paidBy", Json()));
    return split.isEmpty() ? textOf(row.value("paymentType", Json())) : split;
}

QString paidByIn(const Json& row, const QString& language) {
    QStringList names = paidByOf(row).split(QStringLiteral(" + "));
    for (QString& name : names) name = tlTrFor(language, name);
    return names.join(QStringLiteral(" + "));
}

QString customerOf(const Json& row) {
    const Json name = row.value("customer", Json());
    return name.is_null() ? TLT("Walk-in") : textOf(name);
}

} // namespace tillora
