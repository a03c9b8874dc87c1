#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <optional>

class QObject;

namespace tillora {

class Db;

// The manager-PIN approval that stands in for a missing right, and the stored
// PIN of each manager.
//
// A record lives in app_kv under "desk_pin_" + user id as
// "pbkdf2:" iterations ":" salt "$" key: PBKDF2-HMAC-SHA-256 of the pepper,
// "|" and the PIN, salted with 16 random bytes (URL-safe Base64). The pepper is
// the setting "desk_pin_pepper" (app_kv), "kaviro~staff#" when unset. Records
// of the older form, salt "$" SHA-256 hex of pepper + salt + "|" + PIN, still
// match and are rewritten in the new form on their first match.
//
// Wrong PINs are counted per business; from the third one on, each further
// try waits longer (5 s doubling up to 5 minutes) before a PIN is checked again.
class ManagerPin {
public:
    // Asks for a manager's PIN; true only when one matched (the audit row
    // "Manager approved" names both people). UserError "Not signed in" without
    // a session.
    static bool approve(const QObject* context, const QString& label, const QString& detail = {});

    // One approval try with the typed PIN (blanks around it ignored): "" when
    // approved (the audit row written), else the words to show under the field.
    // Never raises.
    static QString attempt(const QString& label, const QString& detail, const QString& typed);

    // The user of the business who may approve and whose PIN this is (id,
    // name, role, visibility), the first in row order; none otherwise. Owners
    // may approve, and staff given "approve"; a user without a role is staff.
    static std::optional<Json> match(Db& db, int64_t businessId, const QString& pin);

    // Stores a new PIN (4 to 6 digits) for a user of the session's business,
    // with an audit row; UserError for another PIN or user, or when the
    // signed-in user is not an owner.
    static void setPin(Db& db, int64_t userId, const QString& pin);
    static bool hasPin(Db& db, int64_t userId);

    // The pepper setting and the two record forms.
    static QString pepper(Db& db);
    static QString legacyHash(const QString& pepper, const QString& salt, const QString& pin);
    static QString record(const QString& pepper, const QString& pin);

    static constexpr int kIterations = 20000;
    static constexpr int kFreeTries = 3;
    static constexpr int kFirstWaitSeconds = 5;
    static constexpr int kLongestWaitSeconds = 300;

    // The seconds to wait before the next try after `failures` wrong PINs in a row.
    static int waitAfter(int failures);
};

} // namespace tillora
