#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "office/day_end_data.h"

#include <QDate>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskPage;

// The day end ("dayend"): for one date, what the day took by payment type,
// sold on credit, debts collected, other income, expenses, cash refunds and
// gross profit; the opening float and the cash counted with the cash the
// drawer should hold and whether it is over or short; "Close the day" stores
// one closing per date (a second one replaces the first after asking); the
// Z report on an 80 mm roll; the last 30 closings. It does not follow the
// data tick: it reads when the date changes and after a closing.
//
// Parts by object name: "dayDate", "dayPrint", "daySales", "dayMpesa",
// "dayFigures" (lines "figureLine" with "label" and "amount"), "dayFloat",
// "dayExpected", "dayCounted", "dayVariance", "dayNotes", "dayClose",
// "dayClosings" (cards "dayClosing").
class DayEndScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DayEndScreen(QWidget* parent = nullptr);

    const DayFigures& figures() const { return loaded; }
    const QDate& day() const { return date; }
    void setDay(const QDate& day);
    DeskField* floatField() const { return floatCtl; }
    DeskField* countedField() const { return countedCtl; }
    DeskField* notesField() const { return notesCtl; }
    // The expected cash and the over/short of what is typed (0 for a field
    // that is empty or not a number).
    double expected() const;
    double variance() const;

    // The buttons' actions.
    void closeDay();
    void print();
    void pickDay();

protected:
    void load() override;
    void render() override;

private:
    QWidget* dateCard();
    QWidget* takings();
    // The day's sales of each till and of all, when more than one sold.
    QWidget* byTill();
    QWidget* cashUp();
    QWidget* closings();
    void showCashUp();

    std::optional<TlSession> session;
    QDate date;
    DayFigures loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    bool firstFloatShown = false; // the set-up's opening cash put in the float once
    DeskField* floatCtl = nullptr;
    DeskField* countedCtl = nullptr;
    DeskField* notesCtl = nullptr;
    QLabel* expectedValue = nullptr;
    QLabel* varianceLabel = nullptr;
    QLabel* varianceValue = nullptr;
    QWidget* varianceRow = nullptr;
};

} // namespace tillora
