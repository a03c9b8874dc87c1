#pragma once

#include "desk/formats.h"
#include "store/json.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// The money that moves outside sales and purchases, in one of two modes:
// expenses (rent, salaries, costs) or other income (services and the like).
// Names and texts that differ between the modes come from here.
struct MoneyMode {
    bool income = false;

    std::string table() const { return income ? "incomes" : "expenses"; }
    std::string categoryTable() const { return income ? "income_categories" : "expense_categories"; }
    std::string categoryColumn() const { return income ? "income_category_id" : "expense_category_id"; }
    std::string forColumn() const { return income ? "incomeFor" : "expanseFor"; }
    std::string dateColumn() const { return income ? "incomeDate" : "expenseDate"; }
    QString route() const { return income ? QStringLiteral("incomes") : QStringLiteral("expenses"); }
    QString categoryRoute() const {
        return income ? QStringLiteral("income-categories") : QStringLiteral("expense-categories");
    }
    QString title() const { return income ? TLT("Other Income") : TLT("Expenses"); }
    QString exportTitle() const { return income ? TLT("Income") : TLT("Expenses"); }
    QString recordLabel() const { return income ? TLT("Record income") : TLT("Record expense"); }
    QString forHeader() const { return income ? TLT("Received for") : TLT("Paid for"); }
    QString forField() const {
        return income ? TLT("Received for") : TLT("Paid for, e.g. Rent November");
    }
};

// The entries of a period and their totals by category.
struct MoneyPeriod {
    // Every column of the entry, plus category, user and paidBy; the latest
    // date first, the higher id first on the same date.
    std::vector<Json> entries;
    // category ("Other" for entries without one) and total; largest first.
    std::vector<Json> totals;
    double sum = 0; // of the entries' amounts
};

// Reads the period's entries of the business. An entry belongs to the
// period when the first 10 characters of its date lie from the first day to
// the last, both included.
MoneyPeriod loadMoneyPeriod(Db& db, int64_t businessId, const MoneyMode& mode, const DateRange& period);

// "14 entries · KSh 52,300.00 · 1 Dec – 13 Dec 2026".
QString moneySubtitle(const MoneyPeriod& data, const DateRange& period);
// A category's share of the period, 0 to 1 (0 when the period's sum is 0).
double categoryShare(double total, double sum);

// The drop-downs of the entry form: the mode's categories (id, categoryName;
// the business's own and the shared ones, by name) and the payment types
// (id, name; own and shared, by id).
struct MoneyChoices {
    std::vector<Json> categories;
    std::vector<Json> paymentTypes;
};
MoneyChoices loadMoneyChoices(Db& db, int64_t businessId, const MoneyMode& mode);

// What the entry form holds.
struct MoneyForm {
    QString amount;
    QString what;
    Json categoryId;    // null: none
    Json paymentTypeId; // null: none
    QString reference;
    QString note;
    QDateTime date;
};
// The starting values: the entry's (an object), or empty for a new entry
// (null), with the first category and payment type chosen when the entry has
// none, and the entry's date or else `now`.
MoneyForm startingForm(const Json& entry, const MoneyChoices& choices, const MoneyMode& mode, const QDateTime& now);
// The body the store's route takes. UserError "Enter the amount." when
// the amount is empty, 0 or less; and one naming the text when it is not a
// number ("1.2.3", "12abc"); the locale's thousands separators ("1,200")
// are read.
Json moneyBody(const MoneyForm& form, const MoneyMode& mode);
// Records a new entry (entry null) or changes the entry, through the store;
// the store's refusal raises as ApiException. Raises the data tick after.
void saveMoneyEntry(const MoneyMode& mode, const Json& entry, const MoneyForm& form);
// Adds a category through the store ({"categoryName": trimmed name}).
void addMoneyCategory(const MoneyMode& mode, const QString& name);
// Deletes the entry through the store, then raises the data tick.
void deleteMoneyEntry(const MoneyMode& mode, const Json& entry);
// The question before "Delete latest": what for, " · ", the amount, " on ",
// the day.
QString deleteLatestText(const Json& entry, const MoneyMode& mode);

// An amount typed in the form: plain figures ("1200.50") or written with the
// program language's thousands separators ("1,200"); none when empty or not
// wholly a number.
std::optional<double> typedAmount(const QString& text);

} // namespace tillora
