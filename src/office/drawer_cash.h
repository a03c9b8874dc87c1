#pragma once

// The cash a till drawer should hold, one sum for the day end and the shift
// handover alike: the opening float, plus what the drawer took in cash (sales
// less the change handed back, customers' debt payments, other income), less
// what it paid out in cash (expenses, refunds for returns). Money paid by
// M-Pesa, card, bank or left on credit never passes through the drawer and
// never counts here.

#include <QDate>
#include <QString>

#include <map>
#include <string>
#include <vector>

#include <cstdint>
#include <string>

namespace tillora {

class Db;

// The cash movements of a drawer over one period, each to the cent.
struct DrawerCash {
    double sales = 0;    // the "Cash" payments of sales: what was taken less the change given
    double debts = 0;    // customers' debt payments in cash (payments to suppliers are not the till's)
    double income = 0;   // other income received in cash
    double expenses = 0; // expenses paid in cash
    double refunds = 0;  // handed back from the drawer for customer returns

    double cashIn() const;  // sales + debts + income
    double cashOut() const; // expenses + refunds
};

// What the drawer should hold: the float plus the cash in, less the cash out,
// to the cent.
double drawerExpected(double openingFloat, const DrawerCash& cash);

// The opening cash given at the pharmacy's set-up: the drawer's float until
// the first shift is opened and until the first day is closed (0 when none
// was given).
double setupOpeningCash(Db& db, int64_t businessId);

// Counted less expected, to the cent (floating-point noise is never a short
// of 0.00, and never -0.00); positive over, negative short.
double drawerVariance(double counted, double expected);

// Which rows a drawer counts.
struct DrawerPeriod {
    // One business day: the rows dated on it, each by the date it carries
    // (sale date, payment date, expense or income date, return date).
    static DrawerPeriod day(const QDate& day);
    // A shift: every row recorded from `openedAt` ("yyyy-MM-dd HH:mm:ss")
    // on, by the time it was recorded, with no end, so a read at closing
    // counts what was rung up a moment before.
    static DrawerPeriod since(const QString& openedAt);

    // A shift whose opening noted the newest row of each table: the rows
    // after those, whatever time the clock gave them (a clock put right
    // during the shift would leave out every row after it by time).
    static DrawerPeriod afterRows(const QString& openedAt, const std::map<std::string, int64_t>& newestAtOpening);

    std::string from;  // "yyyy-MM-dd" of the day, or the opening time
    std::string until; // "yyyy-MM-dd" of the next day; empty for a shift
    std::map<std::string, int64_t> afterIds; // table: the newest id at the shift's opening
};

// The tables a drawer reads, by the name their rows are counted under.
const std::vector<std::string>& drawerTables();

// The drawer's cash movements of the business over the period.
DrawerCash readDrawerCash(Db& db, int64_t businessId, const DrawerPeriod& period);

} // namespace tillora
