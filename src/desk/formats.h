#pragma once

#include "store/formats.h"
#include "store/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tillora {

// A number from any value: a number as it is; anything else read from its
// text, blanks around it ignored (numeric text, "1e3"); 0 when that is no
// finite number (none, "abc", "1,200").
double asNum(const Json& value);
double asNum(const QString& text);
inline double asNum(const char* text) { return asNum(QString::fromUtf8(text)); }

// A number a person typed: plain figures with an optional leading minus and
// at most one point ("1200.50", "-3", ".5"), or written with the program
// language's thousands separators in their places ("1,200", "12,345.50");
// none when empty or not wholly one number ("1.2.3", "12abc", "1,2", "1e3"),
// so nothing typed is ever read as 0 in silence.
std::optional<double> readNumber(const QString& text);

// money(), kes() and receiptMoney(): the one money formatter, store/formats.h.
// Quantities as "#,##0.##": at most two decimals, no trailing zeros (2.5, 12, 1,234.57).
QString qty(const Json& value);
QString qty(const QString& text);
inline QString qty(const char* text) { return qty(QString::fromUtf8(text)); }

// A date as "yyyy-MM-dd" (local).
QString sqlDay(const QDate& date);
QString sqlDay(const QDateTime& moment);
// A stored date or time as the day "dd MMM yyyy" (05 Mar 2026); other text as
// it is, cut to 10 characters; none gives "". Month names are English always.
QString dayOf(const Json& value);
QString dayOf(const QString& text);
inline QString dayOf(const char* text) { return dayOf(QString::fromUtf8(text)); }
// A stored time as "dd MMM yyyy, HH:mm" (a date alone shows 00:00); other text
// unchanged; none gives "".
QString dayTimeOf(const Json& value);
QString dayTimeOf(const QString& text);
inline QString dayTimeOf(const char* text) { return dayTimeOf(QString::fromUtf8(text)); }
// A text as shown in a list: "-" when it is empty.
QString orDash(const QString& text);

// A period of whole local days, both ends included.
struct DateRange {
    QDate from;
    QDate to;
    QString label;

    QString fromSql() const { return sqlDay(from); }
    QString toSql() const { return sqlDay(to); }
    // "5 Mar 2026" for one day, else "1 Mar – 13 Mar 2026" (the first day
    // never shows its year).
    QString text() const;

    // "Today", "Yesterday", "Last 7 days", "This month", "Last month",
    // "Last 30 days", "This year" from today's date (the program's clock);
    // any other name gives today labelled "Today".
    static DateRange preset(const QString& name);
    static DateRange preset(const QString& name, const QDate& today);
    // The preset names in menu order.
    static const QStringList& presetNames();
};

} // namespace tillora
