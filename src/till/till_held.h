#pragma once

// Held sales: carts parked by the till and brought back later, kept per
// business in app_kv as one JSON array, oldest first. Plain logic over the
// database, no widgets.

#include "store/json.h"
#include "till/till_money.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// What a held entry brings back to the till: its lines (with their typed
// discounts and categories, so promotions fall on them as before), its bill
// discount as typed and the price level it was held at.
struct HeldCart {
    std::vector<TillLine> lines;
    QString billDiscText = QStringLiteral("0");
    bool billPercent = false;
    std::optional<QString> level; // none: the customer's
};

// One held cart as stored: at, by, customer, label, level, billDisc,
// billPercent, total, lines.
struct HeldSale {
    // `redeemed` is the worth of the loyalty points taken off the bill: the
    // points are spent only by a completed sale, so their part of the bill
    // discount is not held (the cashier redeems them again after a recall).
    static Json of(const TillSale& sale, const QString& by, const QDateTime& at, double redeemed = 0);

    // "<label> · <total>" and "<n> items · <time> · <by>" for the list of
    // held sales; any stored value of the wrong type shows as its fallback.
    static QString title(const Json& entry, double total);
    static QString subtitle(const Json& entry);

    // The cart of an entry, all or nothing: UserError when the entry or one
    // of its lines cannot be read, so a bad entry is never half brought back.
    static HeldCart cart(const Json& entry);
    // The entry's customer id, when it has one.
    static std::optional<int64_t> customer(const Json& entry);
    // What the entry charges once brought back on `day` under `promos` (the
    // promotions fall on its lines again); the stored total when it cannot
    // be brought back.
    static double charge(const Json& entry, const std::vector<Promo>& promos, const QString& day);
};

class TillHeld {
public:
    // "desk_held_" and the business id.
    static QString heldKey(int64_t businessId);
    // The stored list: empty without a row; UserError when the stored text
    // is not a JSON array (the row is then left exactly as it is).
    static std::vector<Json> held(Db& db, int64_t businessId);
    // Replaces the stored list (inside the caller's transaction, if any).
    static void saveHeld(Db& db, int64_t businessId, const std::vector<Json>& list);

    // Appends the cart in one transaction. Refuses an unreadable stored list.
    static void hold(Db& db, int64_t businessId, const Json& entry);
    // Takes entry `index` out of the list, after appending `current` (the open
    // cart, when it has lines), in one transaction; the entry's cart is read
    // first, so an entry that cannot be brought back stays held. `expected`
    // is the entry as the cashier chose it: when the stored one differs the
    // list changed meanwhile and nothing is written.
    struct Recalled {
        Json entry;
        HeldCart cart;
    };
    static Recalled take(Db& db, int64_t businessId, size_t index, const Json& expected,
                         const std::optional<Json>& current);
};

} // namespace tillora
