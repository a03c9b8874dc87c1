#pragma once

#include "office/drawer_cash.h"
#include "store/json.h"

#include <QDate>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tillora {

class Db;
struct TlSession;

// What one till sold on a day.
struct TillDayFigures {
    QString till; // as the sales name it; the main till's for those naming none
    int64_t saleCount = 0;
    double salesTotal = 0;
    double credit = 0; // left owed on the till's sales
    double cash = 0;   // its "Cash" payments
    double mpesa = 0;  // its M-Pesa payments
    double other = 0;  // the rest of its payments
};

// What one day took and paid out, for the cash-up (the Z report).
struct DayFigures {
    QString date; // "yyyy-MM-dd"
    // The day's sales by payment type name, in name order.
    std::vector<std::pair<QString, double>> tenders;
    int64_t saleCount = 0;
    double salesTotal = 0;
    double credit = 0; // left owed on the day's sales
    double profit = 0;
    double debtsCollected = 0; // customers' payments against sales, paid any way
    double expenses = 0;       // every expense of the day, paid any way
    double income = 0;         // every other income of the day, received any way
    DrawerCash drawer;         // the day's cash in and out of the drawer
    // The day's sales by the till they were rung up on, in till order; the
    // day is shown by till only when more than one sold.
    std::vector<TillDayFigures> tills;
    std::vector<Json> closings; // the last 30, newest date first
    // The float the first day starts with: the set-up's opening cash, while
    // the business has closed no day.
    std::optional<double> firstFloat;

    double cash() const;  // the "Cash" payments
    double mpesa() const; // every M-Pesa payment type
    double other() const; // the rest
    // What the drawer should hold, to the cent (see drawerExpected).
    double expected(double openingFloat) const;
};

// Reads the day's figures of the business: each a sum over an index range of
// the day's dates (from its start to before the next day's).
DayFigures loadDayFigures(Db& db, int64_t businessId, const QDate& day);

// An amount typed into the cash-up: empty counts as 0; text that is not an
// amount, or one below 0, is refused (UserError naming the field).
double typedAmount(const QString& text, const QString& field);

// Whether the business closed that date already.
bool dayClosed(Db& db, int64_t businessId, const QString& date);

// Closes the day: the figures read afresh and the row stored in one
// transaction. A date closed already is replaced only when `replace` says
// so (the person was asked), and the replacement writes an activity row; a
// closing made meanwhile elsewhere is refused, not overwritten. Refusals:
// "Enter the cash you counted in the drawer.", an amount that is not one.
// The stored row.
Json closeDay(const TlSession& session, const QDate& day, const QString& floatText, const QString& countedText,
              const QString& notes, bool replace);

} // namespace tillora

namespace tillora {

struct ReceiptDoc;

// The Z report of the figures on an 80 mm roll: the title, the date, the
// rows of takings and the cash-up, who closed it. The float and the count as
// typed amounts (0 when empty).
ReceiptDoc zReport(const DayFigures& f, double openingFloat, double counted, const QString& userName,
                   const QString& pharmacy);
// Its paper: 226.77 points wide (80 mm), 5 mm margins; the roll grows with
// its content when painted.
QPageLayout zReportPaper();

} // namespace tillora
