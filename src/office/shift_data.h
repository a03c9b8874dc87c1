#pragma once

#include "office/drawer_cash.h"
#include "store/json.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tillora {

class Db;
struct TlSession;

// What the open shift has taken since it opened (everything recorded from its
// opening time on, by the time it was recorded).
struct ShiftTakings {
    std::map<QString, double> byType; // sale payments by payment type name
    double sales = 0;                  // all sales
    DrawerCash drawer;                 // the cash in and out of the drawer

    // Payments of the type "Cash" / of an M-Pesa type; the rest.
    double cash() const;
    double mpesa() const;
    double other() const;
    // What should be in the drawer, to the cent (see drawerExpected).
    double expected(double openingFloat) const;
};

// The takings of shift `shiftId`: the rows recorded after its opening,
// counted by the newest row of each table its opening noted, whatever the
// clock said meanwhile; a shift opened before such notes were kept counts by
// time, from `openedAt` ("yyyy-MM-dd HH:mm:ss") on.
ShiftTakings readShiftTakings(Db& db, int64_t businessId, const QString& openedAt, int64_t shiftId = 0);

// What the shift screen shows: the open shift (none when no shift is open),
// the newest 30 closed shifts, the open shift's takings, and before the
// first shift the float it starts with.
struct ShiftView {
    std::optional<Json> open;
    std::vector<Json> history;
    ShiftTakings takings;
    // The float the first shift starts with: the set-up's opening cash,
    // while the business has never opened a shift.
    std::optional<double> firstFloat;
};
ShiftView loadShiftView(Db& db, int64_t businessId);

// An amount typed for the float or the count: plain figures or written with
// thousands separators ("1,000"). UserError naming the field when the text is
// empty, not a number or below zero.
double typedCash(const QString& text, const QString& field);

// Opens a shift for the session's business with the float typed, with its
// activity row ("Opened shift", "float " and the text as typed), in one
// transaction. UserError when the float is refused or a shift is open
// already. Answers the new shift's id.
int64_t openShift(const TlSession& session, const QString& floatText);

// The figures stored when a shift closed.
struct ClosedShift {
    ShiftTakings takings;
    double expected = 0;
    double counted = 0;
    double variance = 0;
};

// Closes shift `shiftId` with the cash counted: in one transaction reads the
// takings again (so every sale up to this moment counts), stores the figures
// rounded to cents and writes the activity row ("Closed shift", "variance "
// and the variance with two decimals). UserError when the count is refused or
// the shift is no longer open (another tab closed it); nothing is written then.
ClosedShift closeShift(const TlSession& session, int64_t shiftId, const QString& countedText, const QString& notes);

// Whether a variance shows red: a shilling or more either way.
bool varianceIsLarge(double variance);
// Whether the drawer is off by a cent or more, either way: shown red, the
// same on Shift Handover and Day End, so a shortfall never reads as fine.
bool drawerIsOff(double variance);

} // namespace tillora
