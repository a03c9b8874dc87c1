/*
 * Turns stored and typed values into numbers, quantities and day texts, and builds named periods
 * of days. Showing is lenient: a date that cannot be read falls back to its own text. Reading
 * typed input is strict: readNumber gives none rather than a guess. The Json overloads for days go
 * through textOf to the text ones, so both follow the same path.
 */
#include "desk/formats.h"

#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tillora {

namespace {

QString upTo2(double value) {
    const double r = roundTo(value, 2);
    // Minus zero also equals 0.0, so -0.001 shows as "0" and not "-0". Two fixed decimals
    // guarantee a point, which stops the trimming below: 100 goes "100.00", "100.", "100".
    QString text = QString::number(r == 0.0 ? 0.0 : r, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return groupedDigits(text);
}

// The date and time a text stands for, when it reads as an ISO date.
std::optional<QDateTime> moment(const QString& text) {
    const auto norm = normDate(Json(text.toStdString()));
    if (!norm) return std::nullopt;
    const QDateTime dt = storedTimeOf(qstr(*norm));
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

} // namespace

double asNum(const Json& value) { return num(value); }

std::optional<double> readNumber(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression plain(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QString figures;
    if (plain.match(t).hasMatch()) {
        figures = t;
    } else {
        // Grouped: 1 to 3 digits, then groups of 3 after the separator.
        const QLocale locale;
        // Escaped because a separator may be a pattern sign: an unescaped "." would match any
        // character.
        const QString group = QRegularExpression::escape(locale.groupSeparator());
        const QString point = QRegularExpression::escape(locale.decimalPoint());
        const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(%1[0-9]{3})+(%2[0-9]+)?$").arg(group, point));
        // Without a group separator the pattern would accept bare digit runs, so such a language
        // has the plain form only.
        if (group.isEmpty() || !grouped.match(t).hasMatch()) return std::nullopt;
        figures = t;
        // Separators go first: where "." groups and "," is the point, "1.234,5" becomes "1234,5",
        // then "1234.5". The other order would delete the new point too and give 12345.
        figures.remove(locale.groupSeparator());
        figures.replace(locale.decimalPoint(), QStringLiteral("."));
    }
    bool ok = false;
    const double value = figures.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

double asNum(const QString& text) { return num(Json(text.toStdString())); }

QString qty(const Json& value) { return upTo2(asNum(value)); }
QString qty(const QString& text) { return upTo2(asNum(text)); }

QString sqlDay(const QDate& date) { return storedDay(date); }
QString sqlDay(const QDateTime& moment) { return sqlDay(moment.toLocalTime().date()); }

QString dayOf(const QString& text) {
    // A plain day (a batch's expiry, a report's row) is read straight: lists
    // show one per row, and reading any date and time costs several times more.
    if (text.size() == 10)
        if (const QDate plain = QDate::fromString(text, Qt::ISODate); plain.isValid())
            return shownDate(plain);
    // Ten characters that are no valid ISO day also land here, and come back whole if this fails
    // as well.
    if (const auto m = moment(text)) return shownDate(m->date());
    return text.size() > 10 ? text.left(10) : text;
}

QString dayOf(const Json& value) { return dayOf(textOf(value)); }

QString dayTimeOf(const QString& text) {
    if (const auto m = moment(text)) return shownDate(*m);
    return text;
}

QString dayTimeOf(const Json& value) { return dayTimeOf(textOf(value)); }

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; }

QString DateRange::text() const {
    if (sqlDay(from) == sqlDay(to)) return shownDate(from, ShownDate::shortDay);
    return shownDate(from, ShownDate::dayMonth) + QStringLiteral(" \u2013 ") + shownDate(to, ShownDate::shortDay);
}

const QStringList& DateRange::presetNames() {
    static const QStringList names = {TLT("Today"),        TLT("Yesterday"),
                                      TLT("Last 7 days"),  TLT("This month"),
                                      TLT("Last month"),   TLT("Last 30 days"),
                                      TLT("This year")};
    return names;
}

DateRange DateRange::preset(const QString& name) { return preset(name, Clock::now().date()); }

DateRange DateRange::preset(const QString& name, const QDate& today) {
    if (name == QLatin1String("Yesterday")) return {today.addDays(-1), today.addDays(-1), name};
    // Both ends count, so seven days reach back six: on 13 March the period starts on 7 March.
    if (name == QLatin1String("Last 7 days")) return {today.addDays(-6), today, name};
    if (name == QLatin1String("This month")) return {QDate(today.year(), today.month(), 1), today, name};
    if (name == QLatin1String("Last month")) {
        // Steps back from the first of the month, which every month has: 31 March 2026 gives 1
        // February, and adding 28 - 1 days ends on the 28th. In January this lands in December of
        // the year before.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1), name};
    }
    if (name == QLatin1String("Last 30 days")) return {today.addDays(-29), today, name};
    if (name == QLatin1String("This year")) return {QDate(today.year(), 1, 1), today, name};
    return {today, today, TLT("Today")};
}

} // namespace tillora
