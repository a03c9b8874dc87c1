#pragma once

// What the report builders share: column shapes, sums and the period's
// bounds as SQL compares them. Only the report files include it.

#include "office/reports_data.h"
#include "store/day_sums.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/stock_queries.h"

#include <QLocale>

#include <string>
#include <vector>

namespace tillora::reportparts {

using Kind = ReportColumn::Kind;
using Tone = ReportColumn::Tone;

inline const QString kDash = QString::fromUtf8("\u2014");
inline const QString kNextDays = QStringLiteral("Next 90 days");

inline ReportColumn col(const QString& label, const std::string& key, Kind kind, int flex = 0, Tone tone = Tone::plain) {
    if (flex <= 0) flex = (kind == Kind::count) ? 1 : 2;
    return {label, key, kind, flex, tone};
}
inline ReportColumn text(const QString& label, const std::string& key, int flex) { return col(label, key, Kind::text, flex); }
inline ReportColumn date(const QString& label, const std::string& key) { return col(label, key, Kind::date, 2); }
inline ReportColumn count(const QString& label, const std::string& key) { return col(label, key, Kind::count, 1); }
inline ReportColumn moneyCol(const QString& label, const std::string& key, Tone tone = Tone::plain) {
    return col(label, key, Kind::money, 2, tone);
}

inline double sumOf(const std::vector<Json>& rows, const std::string& key) {
    double total = 0;
    for (const Json& r : rows) total += reportNumber(r, key);
    return total;
}

inline QString wholeNumber(size_t n) { return QLocale(QLocale::English).toString(static_cast<qulonglong>(n)); }

// The period's bounds as SQL compares them: a stored date or time whose first
// ten characters lie between the two days lies from `from` to pastDay(`to`).
struct Bounds {
    Json biz;
    std::string from;
    std::string end;
    Args args() const { return {biz, from, end}; }
};
inline Bounds boundsOf(int64_t businessId, const DateRange& period) {
    QDate a = period.from;
    QDate b = period.to;
    if (a.isValid() && b.isValid() && b < a) std::swap(a, b);
    return {businessId, sstr(sqlDay(a)), pastDay(sstr(sqlDay(b)))};
}

// The period's sales, with the alias s.
inline const std::string kPeriodSales = "s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ?";
// The period's rows of a day-sums table, with the alias s: a sale lies in
// the period exactly when its day does.
inline const std::string kPeriodDays = "s.business_id = ? AND s.day >= ? AND s.day < ?";

// The SQL of the period's medicine sums, `columns` of the monthly rows of its
// whole months and of the daily rows of its other days (a medicine may have
// several rows); its arguments are added to `args`.
inline std::string medicineSumsOf(int64_t businessId, const std::string& from, const std::string& end,
                                  const std::string& columns, Args& args) {
    const SumSpans spans = sumSpans(from, end);
    std::string sql;
    if (!spans.months.empty()) {
        sql = "SELECT " + columns + " FROM sale_month_medicines WHERE business_id = ? AND month IN (";
        args.push_back(businessId);
        for (size_t i = 0; i < spans.months.size(); ++i) {
            sql += i ? ", ?" : "?";
            args.push_back(spans.months[i]);
        }
        sql += ")";
    }
    for (const auto& [a, b] : spans.days) {
        sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + columns +
               " FROM sale_day_medicines WHERE business_id = ? AND day >= ? AND day < ?";
        for (const Json& v : Args{businessId, a, b}) args.push_back(v);
    }
    if (sql.empty()) sql = "SELECT " + columns + " FROM sale_day_medicines WHERE 0";
    return sql;
}

// An SQL condition that holds when the medicine `idColumn` has a line in the
// period [from, end): one seek per whole-month span and per span of days,
// through each medicine's own months and days, in the index alone; its
// arguments are added to `args`.
inline std::string medicineSoldIn(int64_t businessId, const std::string& from, const std::string& end,
                                  const std::string& idColumn, Args& args) {
    const SumSpans spans = sumSpans(from, end);
    std::string sql;
    if (!spans.months.empty()) {
        sql = "EXISTS (SELECT 1 FROM sale_month_medicines INDEXED BY idx_sale_month_medicines_sold_lines WHERE "
              "business_id = ? AND product_id = " + idColumn + " AND month >= ? AND month <= ? AND lines > 0)";
        for (const Json& v : Args{businessId, spans.months.front(), spans.months.back()}) args.push_back(v);
    }
    for (const auto& [a, b] : spans.days) {
        sql += std::string(sql.empty() ? "" : " OR ") +
               "EXISTS (SELECT 1 FROM sale_day_medicines INDEXED BY idx_sale_day_medicines_sold_lines WHERE "
               "business_id = ? AND product_id = " + idColumn + " AND day >= ? AND day < ? AND lines > 0)";
        for (const Json& v : Args{businessId, a, b}) args.push_back(v);
    }
    return sql.empty() ? "0" : "(" + sql + ")";
}

// Sales by medicine and by category: the period's lines with each sale's
// bill discount spread over them.
ReportResult salesByMedicine(Db& db, int64_t biz, const DateRange& period, bool seeProfit);
ReportResult salesByCategory(Db& db, int64_t biz, const DateRange& period, bool seeProfit);

} // namespace tillora::reportparts
