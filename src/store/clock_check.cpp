/*
 * Compares the clock with times already in the database and turns a mismatch into a sentence for
 * people. check() first looks for a clock running behind the newest recorded row, then for one far
 * ahead of the last opening, so it returns at most one doubt. It also writes to app_kv, which is
 * what keeps a doubt from coming back at the next start.
 */
#include "store/clock_check.h"

#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/translatable.h"

namespace tillora {

namespace {

const std::string kLastStart = "clock_last_start";

std::string acceptedKey(int64_t businessId) { return "clock_behind_reported_" + std::to_string(businessId); }

QDateTime stampOf(const Json& v) {
    if (v.is_null()) return {};
    // Cuts fractions and any zone suffix: "2024-05-01T10:20:30.123" becomes "2024-05-01 10:20:30".
    const QString text = textOf(v).left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    return storedTimeOf(text);
}

QString shown(const QDateTime& t) { return shownDate(t); }

} // namespace

std::optional<ClockDoubt> ClockCheck::check(Db& db, int64_t businessId) {
    const QDateTime now = Clock::now();
    std::optional<ClockDoubt> doubt;

    // The newest row of each kind by the order it was written (its id): a
    // read of the index's last entry, however large the pharmacy.
    struct Newest {
        const char* what;
        std::string sql;
    };
    // SQLite's two-argument MAX is null if either side is, so COALESCE lets a shift still open
    // count by its opening time.
    const Newest newest[] = {
        {"sale", "SELECT created_at FROM sales WHERE business_id = ? ORDER BY id DESC LIMIT 1"},
        {"shift", "SELECT MAX(opened_at, COALESCE(closed_at, '')) FROM shifts WHERE business_id = ? ORDER BY id DESC LIMIT 1"},
        {"day end", "SELECT created_at FROM day_closures WHERE business_id = ? ORDER BY id DESC LIMIT 1"},
    };
    QDateTime latest;
    QString latestWhat;
    for (const Newest& n : newest) {
        const QDateTime t = stampOf(db.scalar(n.sql, {businessId}));
        if (t.isValid() && (!latest.isValid() || t > latest)) {
            latest = t;
            latestWhat = QString::fromLatin1(n.what);
        }
    }
    const std::string latestText = latest.isValid() ? sstr(storedTime(latest)) : "";
    // Exactly 600 seconds behind passes, 601 is doubted. The key holds the time reported, so a
    // different latest time raises the doubt again.
    if (latest.isValid() && now.secsTo(latest) > kBehindSlackSecs &&
        db.text("SELECT v FROM app_kv WHERE k = ?", {acceptedKey(businessId)}) != latestText) {
        doubt = ClockDoubt{ClockDoubt::Kind::behind, now, latest, latestWhat};
        db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {acceptedKey(businessId), latestText});
    }

    const QDateTime lastStart = stampOf(db.scalar("SELECT v FROM app_kv WHERE k = ?", {kLastStart}));
    // daysTo counts calendar dates: last opened on 1 March, the 8th passes and the 9th is doubted.
    // Storing the new opening below is what silences the next check.
    if (!doubt && lastStart.isValid() && lastStart.daysTo(now) > kAheadDays)
        doubt = ClockDoubt{ClockDoubt::Kind::ahead, now, lastStart, {}};
    // The latest opening is kept: a clock that ran back for a while does not
    // make the next right one look far ahead.
    if (!lastStart.isValid() || now > lastStart)
        db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
               {kLastStart, sstr(storedTime(now))});
    return doubt;
}

QString ClockCheck::words(const ClockDoubt& d, const std::function<QString(const QString&)>& translate) {
    // The template is translated with its %1 markers still in place, so they must survive
    // translation.
    const auto t = [&](const QString& text) { return translate ? translate(text) : text; };
    if (d.kind == ClockDoubt::Kind::behind)
        return t(TLT("The computer's clock says %1, earlier than the last %2 recorded (%3). Sales made now "
                                "would be dated before it. Set the computer's date and time right before selling."))
            .arg(shown(d.now), t(d.what), shown(d.known));
    return t(TLT("The computer's clock says %1, %2 days after the till was last opened (%3). If that is not "
                            "right, set the computer's date and time right before selling."))
        .arg(shown(d.now))
        .arg(d.known.daysTo(d.now))
        .arg(shown(d.known));
}

} // namespace tillora
