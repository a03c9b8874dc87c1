/*
 * Works out which day a business trades in once days have been closed. Reopening a day leaves its
 * day_closures row alone and only adds an audit entry, so standingClose compares the newest of
 * each, and firstOpenDay steps forward on its answer.
 */
#include "desk/selling/day_close.h"
#include "store/translatable.h"

#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "desk/settings.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"

#include <QDate>

namespace tillora {

namespace {

const QString kSection = QStringLiteral("day");
const char* const kKey = "after_z_report";
// Matched word for word in the audit log by standingClose; rewording it would make days reopened
// earlier count as closed again.
const QString kReopened = TLT("Reopened the day");

} // namespace

AfterZReport afterZReport() {
    const Json settings = DeskSettings::map(kSection);
    const Json v = settings.value(kKey, Json());
    // A missing, non-string or unknown value reads as nextDay.
    return v.is_string() && v.get<std::string>() == "reopen" ? AfterZReport::reopen : AfterZReport::nextDay;
}

void setAfterZReport(AfterZReport choice) {
    Json settings = DeskSettings::map(kSection);
    settings[kKey] = choice == AfterZReport::reopen ? "reopen" : "next";
    DeskSettings::set(kSection, settings);
}

std::optional<QString> standingClose(Db& db, int64_t businessId, const QString& day) {
    const Json closed = db.scalar("SELECT MAX(created_at) FROM day_closures WHERE business_id=? AND close_date=?",
                                  {businessId, sstr(day)});
    // MAX over no rows yields null: the day was never closed.
    if (closed.is_null()) return std::nullopt;
    const QString at = textOf(closed);
    const Json reopened = db.scalar("SELECT MAX(at) FROM audit_log WHERE business_id=? AND action=? AND detail=?",
                                    {businessId, sstr(kReopened), sstr(day)});
    // The latest event wins, a tie counting as reopened: closed 18:00, reopened 18:05, closed
    // 19:00 stands closed at 19:00.
    if (!reopened.is_null() && textOf(reopened) >= at) return std::nullopt;
    return at;
}

QString firstOpenDay(Db& db, int64_t businessId, const QString& day) {
    QDate d = storedDayOf(day);
    if (!d.isValid()) return day;
    // Days closed ahead are rare; a year of them is the end of the search.
    for (int i = 0; i < 366 && standingClose(db, businessId, storedDay(d)); ++i)
        d = d.addDays(1);
    // After 366 closed days in a row, the day returned is itself unchecked.
    return storedDay(d);
}

void reopenDay(const TlSession& session, const QString& day) { tlAudit(session, kReopened, day); }

bool shiftsInUse(Db& db, int64_t businessId) {
    return db.count("SELECT COUNT(*) FROM shifts WHERE business_id=?", {businessId}) > 0;
}

bool shiftOpen(Db& db, int64_t businessId) {
    return db.count("SELECT COUNT(*) FROM shifts WHERE business_id=? AND closed_at IS NULL", {businessId}) > 0;
}

} // namespace tillora
