#pragma once

// The till's checks around a sale that are no widgets: the allergy guard and
// the pending loyalty redemption.

#include "store/json.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class TillAsk;
class TillSale;

// Compares a medicine's names with the recorded allergies of the sale's
// customer and makes the pharmacist confirm or refuse. A confirmation holds
// for the rest of the sale.
class TillGuard {
public:
    // Forgets every confirmation (start, clear and completion of a sale).
    static void reset();
    // Whether the medicine may be sold. The customer is the chosen one, by id;
    // without one, the customer whose phone ends with the typed number's last
    // 9 digits, if any. A check that fails asks the pharmacist instead of
    // answering yes.
    static bool confirmMedicine(TillAsk& ask, const std::optional<Json>& customer, const QString& typedPhone,
                                int64_t productId);
    // Every medicine of the cart in order; no at the first refusal.
    static bool confirmCart(TillAsk& ask, const std::optional<Json>& customer, const QString& typedPhone,
                            const std::vector<int64_t>& productIds);
    // "<customer id>-<product id>" of each confirmed warning.
    static const QSet<QString>& acknowledged();

private:
    static QSet<QString>& confirmed();
};

// The loyalty points the customer spends on the open sale; at most one
// pending redemption in the process.
class TillRedemption {
public:
    static std::optional<int64_t> partyId;
    static double points; // whole points
    static double value;  // their worth in shillings

    static void set(int64_t party, double wholePoints, double worth);
    static void clear();
    // The points to book for a sale: never more than the discount actually
    // posted is worth; none for another customer or nothing to book.
    static std::optional<double> pointsFor(std::optional<int64_t> saleCustomer, double postedBillDiscount);
    // After the sale is posted: one "redeem" row for the sale's customer,
    // never more points than the discount actually posted is worth; nothing
    // for another customer. Clears the redemption after writing (or finding
    // nothing to write); a database error reaches the caller and leaves it set.
    static void commit(int64_t saleId, std::optional<int64_t> saleCustomer, double postedBillDiscount);
};

// The sale's customer changes (a customer chosen, Walk-in, removed): the
// pending redemption goes, and the lines take the customer's price type.
void changeCustomer(TillSale& sale, const std::optional<Json>& customer, const QString& day);

} // namespace tillora
