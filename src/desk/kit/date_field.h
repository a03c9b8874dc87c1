#pragma once

#include "desk/kit/typed_day.h"

#include <QDate>
#include "desk/kit/sheet.h"
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tillora {

// A day picker: a calendar between two days, starting on a given one; a
// click on a day closes it with that day.
class DeskDayPicker : public DeskSheet {
    Q_OBJECT
public:
    DeskDayPicker(const QDate& start, const QDate& first, const QDate& last, QWidget* parent = nullptr);
    QDate picked() const { return day; }
    QCalendarWidget* calendar() const { return cal; }
    void pick(const QDate& chosen);

private:
    QCalendarWidget* cal;
    QDate day;
};

// A labelled date, typed or picked: a line taking "dd/mm/yyyy" or
// "yyyy-mm-dd" with a calendar button (Alt+Down or F4 in the line opens it
// too). The picker runs from 1 January 2015 to 1 January 2100 (or the days
// set by setPickerDays) and starts on the field's date when it reads as one,
// else on today (or the day set); its arrows move the day and Enter chooses
// it; cancelling leaves the field as it was.
class DeskDateField : public QWidget {
    Q_OBJECT
public:
    DeskDateField(const QString& label, QWidget* parent = nullptr);

    // The day as "yyyy-MM-dd" when what is in the line reads as one, else
    // the line's text as typed (empty, or something that is no day).
    QString text() const;
    // Whether the line holds a day (or, with `emptyIsFine`, nothing).
    bool holdsDay(bool emptyIsFine = true) const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return line; }
    // Opens the picker, as the calendar button does.
    void pick();
    // The days the picker offers, and the day it starts on while the field
    // is empty. An invalid day keeps the default.
    void setPickerDays(const QDate& first, const QDate& last, const QDate& startWhenEmpty);

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* line;
    QToolButton* button;
    QDate firstDay{2015, 1, 1};
    QDate lastDay{2100, 1, 1};
    QDate emptyStart;
};

} // namespace tillora
