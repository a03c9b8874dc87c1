#pragma once

#include "store/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QObject;

namespace tillora {

class Db;

// The manager-PIN approval that stands in for a missing right, and the stored
// PIN of each manager.
//
// A record lives in app_kv under "desk_pin_" + user id as
// "pbkdf2s:" iterations ":" pepper id ":" salt "$" key: PBKDF2-HMAC-SHA-256 of
// the installation pepper, "|" and the PIN, salted with 16 random bytes
// (URL-safe Base64). A PIN has at most a million values, so its hash is only
// as strong as the pepper is secret: the pepper is 32 random bytes made for
// this installation on first need, sealed by the secret layer and kept in the
// preferences, outside the database, so a copied database alone gives no PIN
// away. The pepper id (a short digest of the pepper) tells a record made with
// another installation's pepper from a wrong PIN.
//
// Records of the two older forms still match once and are then rewritten in
// the new form: "pbkdf2:" iterations ":" salt "$" key over the database's
// pepper setting "desk_pin_pepper" (app_kv, "kaviro~staff#" when unset), and
// salt "$" SHA-256 hex of that pepper + salt + "|" + PIN.
//
// When the pepper is gone (the database was moved to another computer or
// restored on a new one, or the secret layer's key was lost), records of the
// new form can no longer be checked: they match no PIN, hasPin says no, a try
// tells the staff to have the owner set the PINs again, and the owner's
// setPin makes a new pepper.
//
// Wrong PINs are counted per business; from the third one on, each further
// try waits longer (5 s doubling up to 5 minutes) before a PIN is checked again.
class ManagerPin {
public:
    // Asks for a manager's PIN; true only when one matched (the audit row
    // "Manager approved" names both people). UserError "Not signed in" without
    // a session.
    static bool approve(const QObject* context, const QString& label, const QString& detail = {});

    // While one of these lives, an approval is held back instead of written:
    // the action it approves writes it with its own record (the till's sale
    // in the sale's transaction), so an action that then fails leaves no
    // "Manager approved" behind. One at a time; the texts not taken are
    // dropped with it.
    class HoldApprovals {
    public:
        HoldApprovals();
        ~HoldApprovals();
        HoldApprovals(const HoldApprovals&) = delete;
        HoldApprovals& operator=(const HoldApprovals&) = delete;
        // The details of the approvals given since, each as its activity row
        // would read; taken once.
        QStringList take();
    };

    // One approval try with the typed PIN (blanks around it ignored): "" when
    // approved (the audit row written), else the words to show under the field.
    // Never raises.
    static QString attempt(const QString& label, const QString& detail, const QString& typed);

    // The user of the business who may approve and whose PIN this is (id,
    // name, role, visibility), the first in row order; none otherwise. Owners
    // may approve, and staff given "approve"; a user without a role is staff.
    static std::optional<Json> match(Db& db, int64_t businessId, const QString& pin);

    // Stores a new PIN (4 to 6 digits) for a user of the session's business,
    // with an audit row; UserError for another PIN or user, when the signed-in
    // user is not an owner, or when the PIN cannot be stored sealed.
    static void setPin(Db& db, int64_t userId, const QString& pin);
    // Whether the user has a record this installation can check.
    static bool hasPin(Db& db, int64_t userId);

    // The database's pepper setting, which only the older records use.
    static QString settingPepper(Db& db);
    // The first record form's hash.
    static QString legacyHash(const QString& pepper, const QString& salt, const QString& pin);
    // A record of the current form with the given installation pepper.
    static QString record(const QByteArray& pepper, const QString& pin);

    // The preference holding the sealed installation pepper.
    static constexpr const char* kPepperPref = "pin_pepper";
    static constexpr int kPepperBytes = 32;
    static constexpr int kIterations = 20000;
    static constexpr int kFreeTries = 3;
    static constexpr int kFirstWaitSeconds = 5;
    static constexpr int kLongestWaitSeconds = 300;

    // The seconds to wait before the next try after `failures` wrong PINs in a row.
    static int waitAfter(int failures);
    // The seconds still to wait before the signed-in business's next try is
    // checked (0 when a try may be made now, or without a session).
    static int secondsToWait();
};

} // namespace tillora
