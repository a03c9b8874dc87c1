#pragma once

// The one formatter of money, of dates as the database stores them and of
// dates as people see them. Every screen, message, receipt and request body
// writes these through here, so one amount or one day reads the same
// everywhere. money(), kes(), receiptMoney() and moneyText() below are names
// of formatMoney with its options.
#include "store/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QLocale;

namespace tillora {

// How an amount is written. Always two decimals, rounded half away from zero
// to the cent by roundTo; no "-0.00"; a value that is no finite number is 0.
struct MoneyStyle {
    bool grouped = true;   // "," between every three digits (1,234.50); off for a field's text (1234.50)
    bool currency = false; // "KSh " in front (KSh 1,234.50)
    bool bareWhole = false; // a whole amount without its ".00" (a field's text: 1200, 1200.50)
};
QString formatMoney(double value, MoneyStyle form = {});

// Money as lists and screens show it, "#,##0.00" (1234.5 gives 1,234.50); a
// value is read as num() reads it (none or text that is no number gives 0.00).
QString money(const Json& value);
QString money(const QString& text);
inline QString money(const char* text) { return money(QString::fromUtf8(text)); }
// Money with its currency: "KSh 1,234.50", "KSh -1,500.00".
inline QString kes(double value) { return formatMoney(value, {.currency = true}); }
// Money as receipts print it: "#,##0.00", no currency.
inline QString receiptMoney(double amount) { return formatMoney(amount); }
// Money in a message, an activity row or a field: "1234.50", no grouping.
inline QString moneyText(double value) { return formatMoney(value, {.grouped = false}); }
// Money in a field a person edits: "1200" when whole, else "1200.50".
inline QString moneyField(double value) { return formatMoney(value, {.grouped = false, .bareWhole = true}); }

// The forms of a date and time as rows, request bodies, preferences and file
// names keep them; all in local time.
enum class StoredTime {
    seconds,      // "2026-03-05 14:30:00": every stamp of a row
    minutes,      // "2026-03-05 14:30": the last automatic backup
    iso,          // "2026-03-05T14:30:00.000": times sent in request bodies
    isoSeconds,   // "2026-03-05T14:30:00"
    fileName,     // "2026-03-05-1430": the stamp in a backup's name
    fileNameSeconds, // "2026-03-05-143000"
};

// A day as stored, "2026-03-05"; "" for an invalid date.
QString storedDay(const QDate& day);
// A stored day read back: exactly "yyyy-MM-dd" (callers cut a longer text
// first); an invalid date when it is not one.
QDate storedDayOf(const QString& text);
// A local date and time in a stored form; "" for an invalid one.
QString storedTime(const QDateTime& moment, StoredTime form = StoredTime::seconds);
// A text of exactly that form read back as a local time; invalid otherwise.
QDateTime storedTimeOf(const QString& text, StoredTime form = StoredTime::seconds);

// The forms in which dates are shown, month names in English whatever the
// interface language.
enum class ShownDate {
    day,          // "05 Mar 2026": lists, labels, messages
    dayTime,      // "05 Mar 2026, 14:30"
    shortDay,     // "5 Mar 2026": a period's ends
    shortDayTime, // "5 Mar 2026, 14:30": the last backup as its preference keeps it
    dayMonth,     // "5 Mar": a period's first day
    receiptTime,  // "05/03/2026 14:30": the sale time on a printed receipt
    weekday,      // "Thursday, 5 Mar 2026": the heading of a day
    weekdayLong,  // "Thursday, 5 March 2026": the heading of today
    month,        // "March 2026"
    clock,        // "Thu 5 Mar 2026 · 14:30": the window's clock
};
QString shownDate(const QDate& day, ShownDate form = ShownDate::day);
QString shownDate(const QDateTime& moment, ShownDate form = ShownDate::dayTime);
// The same forms with the names of a language (the headings follow the
// interface language).
QString shownDate(const QDate& day, ShownDate form, const QLocale& names);
QString shownDate(const QDateTime& moment, ShownDate form, const QLocale& names);

// Puts "," between every three digits of the whole part of a plain decimal
// text ("-1234567.50" gives "-1,234,567.50").
QString groupedDigits(const QString& plain);

} // namespace tillora
