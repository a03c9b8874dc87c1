/*
 * Reads, prepares and stores dated money entries, with the table, column and route names taken
 * from a MoneyMode so that the same code serves each mode. Reading runs SQL on the given database,
 * while saving and deleting go through the Api routes and then touch DeskState. An edit passes
 * from a stored row through startingForm to a MoneyForm, and back through moneyBody, which checks
 * the amount before anything is sent.
 */
#include "office/expenses_data.h"
#include "desk/kit/swahili.h"
#include "store/formats.h"

#include "desk/state.h"
#include "store/api.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/stock_queries.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <algorithm>
#include <cmath>

namespace tillora {

MoneyPeriod loadMoneyPeriod(Db& db, int64_t businessId, const MoneyMode& mode, const DateRange& period) {
    const std::string date = "x." + mode.dateColumn();
    // The day is the first 10 characters of the date: a range of the text
    // itself from the first day up to (not including) the text just above
    // the last day selects exactly those days.
    const std::string from = sstr(period.fromSql());
    const std::string until = pastDay(sstr(period.toSql()));
    // Both queries share this condition and its arguments, so the totals by category cover exactly
    // the entries listed.
    const std::string where = " WHERE x.business_id = ? AND " + date + " >= ? AND " + date + " < ?";
    const Args args = {businessId, from, until};
    MoneyPeriod out;
    // The left joins keep an entry whose category, user or payment type is not found; its name is
    // then null. Entries with the same date come newest id first.
    out.entries = db.query("SELECT x.*, c.categoryName AS category, u.name AS user, pt.name AS paidBy FROM " +
                               mode.table() + " x LEFT JOIN " + mode.categoryTable() + " c ON c.id = x." +
                               mode.categoryColumn() +
                               " LEFT JOIN users u ON u.id = x.user_id "
                               "LEFT JOIN payment_types pt ON pt.id = x.payment_type_id" +
                               where + " ORDER BY " + date + " DESC, x.id DESC",
                           args);
    // Entries without a category are added up under "Other" instead of dropping out of the totals.
    out.totals = db.query("SELECT COALESCE(c.categoryName, 'Other') AS category, SUM(x.amount) AS total FROM " +
                              mode.table() + " x LEFT JOIN " + mode.categoryTable() + " c ON c.id = x." +
                              mode.categoryColumn() + where + " GROUP BY category ORDER BY total DESC",
                          args);
    for (const Json& e : out.entries) out.sum += num(e.value("amount", Json()));
    return out;
}

QString moneySubtitle(const MoneyPeriod& data, const DateRange& period) {
    return tlCount(nullptr, static_cast<qint64>(data.entries.size()), QStringLiteral("entry"), QStringLiteral("entries")) +
           QStringLiteral(" \u00B7 ") + kes(data.sum) +
           QStringLiteral(" \u00B7 ") + period.text();
}

// A fraction from 0 to 1: 250 of 1000 gives 0.25. A sum of zero gives 0 rather than a division by
// zero, and the clamp holds a negative total at 0 and one larger than the sum at 1.
double categoryShare(double total, double sum) {
    if (sum == 0 || !std::isfinite(sum) || !std::isfinite(total)) return 0;
    return std::clamp(total / sum, 0.0, 1.0);
}

// Rows with no business belong to every business and are offered beside its own. The order counts,
// because startingForm takes the first of each list as the default.
MoneyChoices loadMoneyChoices(Db& db, int64_t businessId, const MoneyMode& mode) {
    MoneyChoices c;
    c.categories = db.query("SELECT id, categoryName FROM " + mode.categoryTable() +
                                " WHERE business_id = ? OR business_id IS NULL ORDER BY categoryName",
                            {businessId});
    c.paymentTypes = db.query(
        "SELECT id, name FROM payment_types WHERE business_id = ? OR business_id IS NULL ORDER BY id", {businessId});
    return c;
}

// An entry that is not a JSON object means a new one: empty texts, the first category and payment
// type, and the time now.
MoneyForm startingForm(const Json& entry, const MoneyChoices& choices, const MoneyMode& mode, const QDateTime& now) {
    MoneyForm f;
    const bool existing = entry.is_object();
    const auto first = [](const std::vector<Json>& rows) { return rows.empty() ? Json() : rows.front().value("id", Json()); };
    if (existing) {
        const Json amount = entry.value("amount", Json());
        f.amount = amount.is_null() ? QString() : textOf(amount);
        f.what = textOf(entry, mode.forColumn().c_str());
        f.reference = textOf(entry, "referenceNo");
        f.note = textOf(entry, "note");
    }
    const Json category = existing ? entry.value(mode.categoryColumn(), Json()) : Json();
    // A stored entry without a category also gets the first choice; with no choices at all the id
    // stays null.
    f.categoryId = category.is_null() ? first(choices.categories) : category;
    const Json type = existing ? entry.value("payment_type_id", Json()) : Json();
    f.paymentTypeId = type.is_null() ? first(choices.paymentTypes) : type;
    f.date = now;
    if (existing) {
        const QString stored = textOf(entry, mode.dateColumn().c_str()).trimmed();
        // The stored date is tried as ISO text, then by storedTimeOf, and last by its first ten
        // characters alone, so "2024-03-05 xx" still gives midnight of 5 March. If none can be
        // read, the form keeps the time now.
        QDateTime read = QDateTime::fromString(stored, Qt::ISODate);
        if (!read.isValid()) read = storedTimeOf(stored);
        if (!read.isValid()) {
            const QDate day = QDate::fromString(stored.left(10), Qt::ISODate);
            if (day.isValid()) read = QDateTime(day, QTime(0, 0));
        }
        if (read.isValid()) f.date = read;
    }
    return f;
}

std::optional<double> typedAmount(const QString& text) { return readNumber(text); }

Json moneyBody(const MoneyForm& form, const MoneyMode& mode) {
    const QString typed = form.amount.trimmed();
    const std::optional<double> amount = typedAmount(typed);
    // Text that is not a number is quoted back to the user, so "abc" gets this message, while an
    // empty field or "0" falls to the next check and is asked for an amount.
    if (!typed.isEmpty() && !amount)
        throw UserError(tlCaption(nullptr, TLT("\"%1\" is not an amount. Enter the amount in figures, such as 1,200 or 1200.50."))
                              .arg(typed));
    if (!amount || *amount <= 0) throw UserError(TLT("Enter the amount."));
    // Checked last, when the amount is known to be a positive number.
    if (const auto refusal = limitRefusal(NumberKind::Amount, *amount, QStringLiteral("amount")))
        throw UserError(*refusal);
    return Json{{"amount", *amount},
                {mode.categoryColumn(), form.categoryId},
                {mode.forColumn(), sstr(form.what.trimmed())},
                {"referenceNo", sstr(form.reference.trimmed())},
                {"note", sstr(form.note.trimmed())},
                {"payment_type_id", form.paymentTypeId},
                {mode.dateColumn(), sstr(storedTime(form.date, StoredTime::isoSeconds))}};
}

void saveMoneyEntry(const MoneyMode& mode, const Json& entry, const MoneyForm& form) {
    // Built before either request, so a refused amount throws with nothing sent and nothing
    // touched.
    const Json body = moneyBody(form, mode);
    if (entry.is_object())
        Api::put(mode.route() + QLatin1Char('/') + QString::number(asInt(entry.value("id", Json()))), body);
    else
        Api::post(mode.route(), body);
    DeskState::instance().touch();
}

void addMoneyCategory(const MoneyMode& mode, const QString& name) {
    Api::post(mode.categoryRoute(), Json{{"categoryName", sstr(name.trimmed())}});
}

// The row is found by its id alone, and DeskState is touched only after the request has returned.
void deleteMoneyEntry(const MoneyMode& mode, const Json& entry) {
    Api::del(mode.route() + QLatin1Char('/') + QString::number(asInt(entry.value("id", Json()))));
    DeskState::instance().touch();
}

// Names the entry by what it was for, its amount and its day, without the time, all taken from the
// row itself.
QString deleteLatestText(const Json& entry, const MoneyMode& mode) {
    return textOf(entry, mode.forColumn().c_str()) + QStringLiteral(" \u00B7 ") +
           kes(num(entry.value("amount", Json()))) + QStringLiteral(" on ") +
           dayOf(entry.value(mode.dateColumn(), Json()));
}

} // namespace tillora
