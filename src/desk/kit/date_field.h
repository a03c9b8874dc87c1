#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tillora {

// A day picker: a calendar between two days, starting on a given one; a
// click on a day closes it with that day.
class DeskDayPicker : public QDialog {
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

// A labelled date that is picked, not typed: a read-only line holding
// "yyyy-MM-dd" (or nothing) with a calendar button. The picker runs from
// 1 January 2015 to 1 January 2100 (or the days set by setPickerDays) and
// starts on the field's date when it reads as one, else on today (or the
// day set); cancelling leaves the field as it was.
class DeskDateField : public QWidget {
    Q_OBJECT
public:
    DeskDateField(const QString& label, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return line; }
    // Opens the picker, as the calendar button does.
    void pick();
    // The days the picker offers, and the day it starts on while the field
    // is empty. An invalid day keeps the default.
    void setPickerDays(const QDate& first, const QDate& last, const QDate& startWhenEmpty);

signals:
    void textChanged(const QString& text);

private:
    QLineEdit* line;
    QToolButton* button;
    QDate firstDay{2015, 1, 1};
    QDate lastDay{2100, 1, 1};
    QDate emptyStart;
};

} // namespace tillora
