#pragma once

// The day's close (its Z report) and the till's shifts as a sale meets them:
// a closed day keeps the total its Z report stored, so a later sale either
// reopens the day (the owner runs Day End again) or goes on the next day, as
// the owner chose in Pharmacy Settings; once the pharmacy works in shifts, a
// sale falls inside an open one.

#include <QString>

#include <cstdint>
#include <optional>

namespace tillora {

class Db;
struct TlSession;

// What a sale after the day's Z report does, chosen in Pharmacy Settings
// (desk setting "day", key "after_z_report": "next" or "reopen"). The next
// day is the default: the closed day's stored total then stays true without
// a second close.
enum class AfterZReport { nextDay, reopen };
AfterZReport afterZReport();
void setAfterZReport(AfterZReport choice);

// The time ("yyyy-MM-dd HH:mm:ss") the day `day` ("yyyy-MM-dd") was closed,
// while that close stands: none when the day has no closing, or was reopened
// (the activity row "Reopened the day" naming it) after its latest closing.
std::optional<QString> standingClose(Db& db, int64_t businessId, const QString& day);
// The first day from `day` on whose close does not stand.
QString firstOpenDay(Db& db, int64_t businessId, const QString& day);
// Reopens a closed day: the activity row "Reopened the day" with the day.
void reopenDay(const TlSession& session, const QString& day);

// Shifts are in use once a shift was ever opened: the pharmacy counts its
// drawer by shift from then on, so every sale belongs to one.
bool shiftsInUse(Db& db, int64_t businessId);
bool shiftOpen(Db& db, int64_t businessId);

} // namespace tillora
