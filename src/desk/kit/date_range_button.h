#pragma once

#include "desk/formats.h"
#include "desk/kit/sheet.h"

#include <QToolButton>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QMenu;
class QPushButton;

namespace tillora {

// The custom range calendar: the first click picks the first day, the second
// the last (in either order); a third starts again. Days from 1 January 2015
// to 366 days from today. Enter on the calendar picks the day it shows,
// Enter elsewhere saves, Esc cancels.
class RangeCalendar : public DeskSheet {
    Q_OBJECT
public:
    RangeCalendar(const DateRange& start, QWidget* parent = nullptr);

    // A click on a day, as the calendar reports it.
    void pick(const QDate& day);
    // The range picked so far (both ends once two days were picked).
    QDate from() const { return first; }
    QDate to() const { return last; }
    QCalendarWidget* calendar() const { return cal; }
    QPushButton* saveButton() const { return save; }

    static QDate firstDay();
    static QDate lastDay();

private:
    void showRange();

    QCalendarWidget* cal;
    QLabel* caption;
    QPushButton* save;
    QDate first;
    QDate last;
    bool choosingEnd = false;
};

// The period chooser: a calendar icon, "<label>: <range>" (just the range for
// a custom one) and a drop-down arrow. Its menu holds the presets and
// "Custom range…". The screen keeps the range and hands the new one back
// through setRange.
class DateRangeButton : public QToolButton {
    Q_OBJECT
public:
    DateRangeButton(const DateRange& range, std::function<void(const DateRange&)> onChanged,
                    QWidget* parent = nullptr);

    void setRange(const DateRange& range);
    const DateRange& range() const { return current; }
    // The caption for a range: "This month: 1 Mar – 13 Mar 2026", or the
    // range alone when it is "Custom".
    static QString caption(const DateRange& range);
    // Picks a menu entry by its text, as a click on it does.
    void choose(const QString& entry);
    QMenu* periodMenu() const { return list; }

protected:
    // A change of language shows the caption and the menu anew.
    void changeEvent(QEvent* event) override;

private:
    void showCaption();
    // The palette's colours.
    void restyle();

    DateRange current;
    std::function<void(const DateRange&)> changed;
    QMenu* list;
};

} // namespace tillora
