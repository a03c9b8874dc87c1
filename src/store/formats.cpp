/*
 * Turns amounts and dates into text, and stored dates back into values. Amounts pass through
 * formatMoney, which rounds first, then writes the digits, groups them and adds the currency. Each
 * date form is mapped to one Qt pattern, and the stored forms use the same pattern for writing and
 * reading.
 */
#include "store/formats.h"

#include "store/helpers.h"

#include <QLocale>

#include <cmath>

namespace tillora {

namespace {

const QString kStoredDay = QStringLiteral("yyyy-MM-dd");

// storedTimeOf reads with these same patterns, so changing one makes texts already stored in that
// form unreadable.
QString storedPattern(StoredTime form) {
    switch (form) {
    case StoredTime::seconds: return kStoredDay + QStringLiteral(" HH:mm:ss");
    case StoredTime::minutes: return kStoredDay + QStringLiteral(" HH:mm");
    case StoredTime::iso: return kStoredDay + QStringLiteral("THH:mm:ss.zzz");
    case StoredTime::isoSeconds: return kStoredDay + QStringLiteral("THH:mm:ss");
    case StoredTime::fileName: return kStoredDay + QStringLiteral("-HHmm");
    case StoredTime::fileNameSeconds: return kStoredDay + QStringLiteral("-HHmmss");
    }
    // Reached only by a value outside the enum, which is then written as `seconds`.
    return kStoredDay + QStringLiteral(" HH:mm:ss");
}

QString shownPattern(ShownDate form) {
    switch (form) {
    case ShownDate::day: return QStringLiteral("dd MMM yyyy");
    case ShownDate::dayTime: return QStringLiteral("dd MMM yyyy, HH:mm");
    case ShownDate::shortDay: return QStringLiteral("d MMM yyyy");
    case ShownDate::shortDayTime: return QStringLiteral("d MMM yyyy, HH:mm");
    case ShownDate::dayMonth: return QStringLiteral("d MMM");
    case ShownDate::receiptTime: return QStringLiteral("dd/MM/yyyy HH:mm");
    case ShownDate::weekday: return QStringLiteral("dddd, d MMM yyyy");
    case ShownDate::weekdayLong: return QStringLiteral("dddd, d MMMM yyyy");
    case ShownDate::month: return QStringLiteral("MMMM yyyy");
    case ShownDate::clock: return QStringLiteral("ddd d MMM yyyy \u00b7 HH:mm");
    }
    return QStringLiteral("dd MMM yyyy");
}

} // namespace

QString formatMoney(double value, MoneyStyle form) {
    const double r = roundTo(std::isfinite(value) ? value : 0.0, 2);
    // The test looks at the rounded amount, so with bareWhole 1199.999 gives "1200" and 1200.5
    // gives "1200.50". The limit keeps the cast within int64_t.
    QString text = form.bareWhole && r == std::trunc(r) && std::fabs(r) < 1e15
                       ? QString::number(static_cast<int64_t>(r))
                       : QString::number(r == 0.0 ? 0.0 : r, 'f', 2);
    // Grouping comes before the currency, because groupedDigits counts everything ahead of the
    // point, bar a leading minus, as digits.
    if (form.grouped) text = groupedDigits(text);
    return form.currency ? QStringLiteral("KSh ") + text : text;
}

QString money(const Json& value) { return formatMoney(num(value)); }
// Wrapped as a JSON text so that num() reads it by the same rules as any other value.
QString money(const QString& text) { return formatMoney(num(Json(text.toStdString()))); }

QString storedDay(const QDate& day) { return day.toString(kStoredDay); }

QDate storedDayOf(const QString& text) { return QDate::fromString(text, kStoredDay); }

QString storedTime(const QDateTime& moment, StoredTime form) { return moment.toString(storedPattern(form)); }

QDateTime storedTimeOf(const QString& text, StoredTime form) { return QDateTime::fromString(text, storedPattern(form)); }

// The C locale gives English month and day names whatever the system's language.
QString shownDate(const QDate& day, ShownDate form) { return shownDate(day, form, QLocale::c()); }

QString shownDate(const QDateTime& moment, ShownDate form) { return shownDate(moment, form, QLocale::c()); }

QString shownDate(const QDate& day, ShownDate form, const QLocale& names) {
    return names.toString(day, shownPattern(form));
}

QString shownDate(const QDateTime& moment, ShownDate form, const QLocale& names) {
    return names.toString(moment, shownPattern(form));
}

// Puts "," between every three digits of the whole part of a plain decimal
// text ("-1234567.50" gives "-1,234,567.50").
QString groupedDigits(const QString& plain) {
    // The minus is set aside so that it is not counted as a digit; otherwise "-123" would become
    // "-,123".
    const bool negative = plain.startsWith(QLatin1Char('-'));
    QString digits = negative ? plain.mid(1) : plain;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString rest = point < 0 ? QString() : digits.mid(point);
    // Working from the right leaves the positions still to come unchanged: "1234567" gets a comma
    // at 4, then at 1, giving "1,234,567". With three digits or fewer the loop does not run.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

} // namespace tillora
