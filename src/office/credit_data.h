#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace tillora {

class Db;
struct TlSession;

// Credit control's list: the business's customers (every party but
// suppliers) whose name or phone holds the search text, largest debt first,
// then by name; at most 300 (id, name, phone, due, credit_limit).
inline constexpr int kCreditListCap = 300;
std::vector<Json> loadCreditRows(Db& db, int64_t businessId, const QString& search);
// The sum of what the listed customers owe (one in credit lowers it).
double owedTotal(const std::vector<Json>& rows);

// Whether the card's line shows red: a limit above 0 that the debt has reached.
bool atCreditLimit(double due, double limit);
// The card's line: "Owes KSh 5,000.00  |  Limit KSh 5,000.00" or "... |  No limit".
QString creditLine(const QObject* context, double due, double limit);

// Stores a customer's credit limit (0: no limit) with its activity row
// ("Changed credit limit", the name, ": " and the limit with two decimals) in
// one transaction, then raises the data tick. Only a customer of the session's
// business changes. UserError for a limit below 0 or not a finite number, or
// a customer that is no longer there.
void setCreditLimit(const TlSession& session, int64_t partyId, double limit);

// "Habari <name>. Your balance at <pharmacy> is KSh <due>. Kindly clear it at
// your earliest convenience. Asante." in every language.
QString reminderText(const QString& name, const QString& pharmacy, double due);

// The loyalty screen's list: customers of the business whose points do not
// add up to 0 (id, name, phone, points), most points first; at most 300.
inline constexpr int kLoyaltyListCap = 300;
std::vector<Json> loadLoyaltyRows(Db& db, int64_t businessId);

// Stores the loyalty rule with its activity row ("Changed loyalty settings",
// "on, <spend> per point" or "off") in one transaction and raises the data
// tick. UserError "Enter amounts above zero." unless both amounts are above
// 0 (and finite): nothing changes then.
void saveLoyalty(const TlSession& session, bool enabled, double spend, double value);

} // namespace tillora
