#pragma once

// The pharmacy rules shared by the till, the store, the stock screens, the
// registers, the money screens and the online services. Nothing here shows
// anything; each function takes the database (or an open transaction) and
// plain values and answers plain values. Database failures reach the caller
// unchanged.

#include "store/db.h"
#include "store/till_identity.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tillora {

// Writes one row of the activity log and answers its id. Runs on the executor
// it is given (the handle, or an open transaction, which a failure undoes).
// The row names the till it came from: this computer's unless told (a
// request's till; none leaves it empty, the main till).
int64_t auditRecord(Db& db, const QString& action, int64_t businessId, const QString& detail, int64_t userId,
                    const QString& userName, const std::optional<QString>& till = TillIdentity::name());

// Local time now, "yyyy-MM-dd HH:mm:ss": the stamp of every row these rules write.
QString tlNow();

// The recorded allergy entries (split at , ; / line breaks and the word "and")
// that the medicine text hits, each trimmed and as typed, once, in recorded
// order. An entry naming a drug class, or one of its members, hits every member
// of that class. "none", "nil", "nka" and entries under 3 characters never hit.
// A null or empty allergies text gives an empty list.
QStringList allergyHits(const QString& allergies, const QString& medicineText);

// (product name, generic name from the product's meta), each empty when
// missing; both empty for an unknown product.
std::pair<QString, QString> medicineNames(Db& db, int64_t productId);

// One M-Pesa "received" confirmation read from pasted SMS text.
struct MpesaMessage {
    QString code;     // 10 capitals and digits
    double amount = 0; // shillings; 0 when the amount did not read
    QString sender;   // payer's name, phone taken out
    QString phone;    // as written, possibly masked with asterisks; may be empty
    QString received; // "yyyy-MM-dd HH:mm:ss" as the message states, else the time of reading
};

// Every "received" confirmation in the text, in the order they stand. Never fails.
std::vector<MpesaMessage> parseMpesaMessages(const QString& text);

// Stores the messages new to the business (same business and code are skipped),
// matches each new one to a sale (by its code in the sale's notes, else by a
// single M-Pesa payment of the same amount on the same day not matched yet) and
// answers how many were newly stored. All or nothing: one transaction.
// UserError, nothing stored, when an amount lies outside the shared limits
// of an amount.
int importMpesaMessages(Db& db, int64_t businessId, const std::vector<MpesaMessage>& messages);

// Finds (by phone) or creates (with a name and a phone) the customer of a
// register entry, then fills the customer's empty columns from `fields`. Only
// the columns "id_no", "address" and "member_no" are ever written; other names
// are ignored. Answers (customer id or none, whether a customer was created).
std::pair<std::optional<int64_t>, bool> linkPatientToCustomer(Db& db, int64_t businessId,
                                                              const QMap<QString, QString>& fields,
                                                              const QString& patientName,
                                                              std::optional<int64_t> customerId,
                                                              const QString& patientPhone);

// Age in whole years today as decimal text; empty when the text is not an
// ISO 8601 date (or date and time) or the date lies in the future.
QString ageFromBirthDate(const QString& birthDate);

// Puts a product's batch on hold unless it is held already (no batch number
// and an empty one count as the same batch). Writes no audit row.
void placeBatchHold(Db& db, const std::optional<QString>& batchNo, int64_t businessId, const QString& heldBy,
                    int64_t productId, const QString& productName, const QString& reason,
                    const QString& reference = QString());

// A customer's loyalty points: the sum of the ledger, 0 without rows.
double loyaltyBalance(Db& db, int64_t partyId);

// The business's loyalty rule, one app_kv row under "loyalty_" + business id.
struct LoyaltySettings {
    bool enabled = false; // whether sales earn points
    double spend = 100;   // shillings paid per point earned
    double value = 1;     // shillings a point is worth when redeemed

    // The stored rule, or the defaults without a row. A damaged row (not a JSON
    // object) reads as the defaults, and a member that is missing or not a
    // number takes its default, so a bad row never stops a sale; the loyalty
    // screen's next save replaces it.
    static LoyaltySettings load(Db& db, int64_t businessId);
    // Writes the rule, replacing any earlier one.
    void save(Db& db, int64_t businessId) const;
};

} // namespace tillora
