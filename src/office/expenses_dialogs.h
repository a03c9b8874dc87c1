#pragma once

#include "office/expenses_data.h"

#include <QDate>
#include "desk/kit/sheet.h"

class QCalendarWidget;
class QComboBox;
class QPushButton;

namespace tillora {

class DeskField;

// The day picker of the entry form: a calendar from 1 January 2015 to today,
// starting on the form's day; a click on a day closes it with that day.
class MoneyDayPicker : public DeskSheet {
    Q_OBJECT
public:
    MoneyDayPicker(const QDate& start, const QDate& today, QWidget* parent = nullptr);
    QDate picked() const { return day; }
    QCalendarWidget* calendar() const { return cal; }
    // A click on a day, as the calendar reports it.
    void pick(const QDate& chosen);

private:
    QCalendarWidget* cal;
    QDate day;
};

// The body of the entry form, with its fields by name for the save step and
// for tests: "moneyAmount", "moneyFor", "moneyCategory", "moneyPaidBy",
// "moneyReference", "moneyDate", "moneyNote".
class MoneyEntryBody : public QWidget {
    Q_OBJECT
public:
    MoneyEntryBody(const MoneyMode& mode, const MoneyChoices& choices, const MoneyForm& start, QWidget* parent = nullptr);
    // What the fields hold now.
    MoneyForm form() const;
    // Replaces the date with the day at midnight.
    void setDay(const QDate& day);

private:
    MoneyMode mode;
    MoneyChoices choices;
    QDateTime date;
    DeskField* amount;
    DeskField* what;
    QComboBox* category;
    QComboBox* paidBy;
    DeskField* reference;
    QPushButton* dateButton;
    DeskField* note;
};

// The entry form, empty for a new entry (null) or with the entry's stored
// values; true when saved (the store took it and the data tick was raised).
// Its "New category" button opens the category dialog; when that closes,
// saved or not, the form closes too and opens afresh for the same entry, so
// its list holds the new category (what was typed is not kept).
bool editMoneyEntry(QWidget* context, const MoneyMode& mode, const Json& entry);

// The category dialog: one field "Category name"; true when the store took it.
bool newMoneyCategory(QWidget* context, const MoneyMode& mode);

} // namespace tillora
