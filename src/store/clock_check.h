#pragma once

// The computer's clock checked against what the data already holds: a clock
// earlier than the newest sale, shift or day end recorded would date new
// sales before them (and leave them out of a shift or day that counts by
// time); a clock far ahead of the till's last opening would date them in
// the future. Each doubt is raised once: the data notes what was reported.

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tillora {

class Db;

struct ClockDoubt {
    enum class Kind { behind, ahead };
    Kind kind = Kind::behind;
    QDateTime now;   // what the clock says
    QDateTime known; // the newest time recorded (behind) or the last opening (ahead)
    QString what;    // behind: "sale", "shift" or "day end"
};

namespace ClockCheck {

// An opening this long after the last one is doubted. A week: a pharmacy is
// rarely shut longer (a long weekend or a public holiday stays well inside),
// while the clocks that go wrong (a flat clock battery, a year or month typed
// wrong) are off by months or years; a false alarm costs one dismissal.
inline constexpr int kAheadDays = 7;
// Small steps back (the clock set right by a minute or two) are no doubt.
inline constexpr int kBehindSlackSecs = 10 * 60;

// Checks the clock (Clock::now) for the business and notes this opening. None
// when the clock agrees with the data or the doubt was raised before.
std::optional<ClockDoubt> check(Db& db, int64_t businessId);

// The doubt in words for people, one sentence and its advice; `translate` (when
// given) translates the template and the kind of row before they are filled.
QString words(const ClockDoubt& doubt, const std::function<QString(const QString&)>& translate = {});

} // namespace ClockCheck

} // namespace tillora
