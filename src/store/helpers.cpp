/*
 * Brings loosely typed values (JSON numbers, dates, phone numbers) to the forms the store works
 * with. num() is the base for numbers and turns what it cannot read into 0. Dates go through
 * normDate, which rewrites ISO texts as local stored times and keeps other text as it is; dayOnly
 * cuts its result to the day. The phone functions compare and write numbers by their last nine
 * digits.
 */
#include "store/helpers.h"

#include "store/clock.h"
#include "store/formats.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tillora {

double num(const Json& value) {
    if (value.is_null()) return 0.0;
    if (value.is_number()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? d : 0.0;
    }
    const QString text = value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
    bool ok = false;
    // The whole text must be a plain number: " 12.5 " gives 12.5, but "1,234.50" gives 0 because
    // of its comma.
    const double d = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

int64_t wholeNumberOf(const Json& value) {
    const double d = num(value);
    // The limit lies just under 2^63, beyond which the cast would be undefined; such values give
    // 0. Within it the fraction is dropped toward zero, so -2.9 gives -2.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    return static_cast<int64_t>(d);
}

double roundTo(double value, int decimals) {
    if (!std::isfinite(value)) return 0.0;
    const double factor = std::pow(10.0, decimals);
    const double scaled = value * factor;
    // A binary double such as 1.005 sits a hair below its decimal; the nudge,
    // far below a cent, lets it round the way people read it. It is capped,
    // so that on large amounts (10^12 shillings) it never adds a whole unit.
    const double nudged = scaled + std::copysign(std::min(std::fabs(scaled) * 1e-12, 1e-3), scaled);
    const double r = std::round(nudged) / factor;
    return r == 0.0 ? 0.0 : r; // no "-0.00"
}

namespace {

// ISO 8601 as the phone app's clients wrote it: a date, optionally "T" or a
// blank and a time with optional seconds and fraction, optionally a zone.
const QRegularExpression& isoPattern() {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    return re;
}

std::optional<QDateTime> parseIso(const QString& text) {
    const auto m = isoPattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QDate date(year, month, day);
    // QDate refuses days that do not exist, such as 30 February; the time limits also refuse hour
    // 24 and second 60.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const QTime time(hour, minute, second);
    const QString zone = m.captured(8);
    // Without a zone the time is taken as local already.
    if (zone.isEmpty()) return QDateTime(date, time);
    // A time with a zone is brought to local time: every stored time is local.
    int offset = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        // The minutes of a zone are optional: "+03", "+0300" and "+03:00" all give 10800 seconds.
        const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

} // namespace

// A bare day gets a midnight time: "2026-03-05" gives "2026-03-05 00:00:00", and so does the
// number 20260305. Null, blank text and the word "null" give none.
std::optional<std::string> normDate(const Json& value) {
    if (value.is_null()) return std::nullopt;
    QString text;
    if (value.is_string())
        text = qstr(value.get<std::string>());
    else if (value.is_number_integer())
        text = QString::number(value.get<int64_t>());
    else
        text = qstr(value.dump());
    text = text.trimmed();
    if (text.isEmpty() || text == QLatin1String("null")) return std::nullopt;
    if (auto dt = parseIso(text))
        return sstr(storedTime(*dt));
    return sstr(text);
}

std::optional<std::string> dayOnly(const Json& value) {
    auto d = normDate(value);
    if (!d) return d;
    // The cut comes after the change to local time, so 22:30Z on 5 March gives 6 March where local
    // time is three hours ahead. Text that is no ISO date is cut to ten characters too.
    if (QString::fromStdString(*d).size() >= 10) return sstr(qstr(*d).left(10));
    return d;
}

std::string today() { return sstr(storedDay(Clock::now().date())); }

// Prefers a non-empty `sold_at` and falls back to `saleDate`; the value is returned as found, null
// when both are missing.
Json saleMoment(const Json& sale) {
    if (!sale.is_object()) return Json();
    const Json at = sale.value("sold_at", Json());
    if (at.is_string() && !at.get<std::string>().empty()) return at;
    return sale.value("saleDate", Json());
}

std::string stamp() { return sstr(storedTime(Clock::now())); }

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

QString quotedPath(const QString& path) { return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path)); }

QString phoneKey(const QString& phone) {
    QString digits;
    digits.reserve(phone.size());
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    // "+254 712 345 678" and "0712 345 678" both give 712345678, so the two spellings match. Fewer
    // than ten digits are kept whole.
    return digits.size() >= 10 ? digits.right(9) : digits;
}

QString phoneInternational(const QString& phone) {
    const QString key = phoneKey(phone);
    // Only a nine-digit key gets the country code; a shorter one is returned as bare digits.
    return key.size() == 9 ? QStringLiteral("254") + key : key;
}

} // namespace tillora
