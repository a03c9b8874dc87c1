#pragma once

// The sale a till was completing when the program stopped. Before a sale is
// posted the till leaves a mark beside the database (who sells, for how
// much, the newest sale stored before it); the mark goes once the sale-saved
// window has been painted on the screen. A mark found at the next start therefore means the cashier
// never saw whether the sale was stored: the sale that matches it is named
// (so nobody rings it up again), or none matches and the cart was not saved.

#include "store/json.h"

#include <QString>

#include <optional>

namespace tillora {

class Db;

namespace TillLastSale {

// What the mark holds.
struct Mark {
    int64_t businessId = 0;
    int64_t userId = 0;
    int64_t newestBefore = 0; // the newest sale id of the business before the post
    double total = 0;
    QString saleDate; // the sale date posted
};

// The mark's file in the data folder.
QString path();

// Writes the mark for a sale about to be posted, synced to the disk. False
// (logged) when it could not be written: the sale goes on all the same, its
// own write says whether the disk takes it.
bool mark(Db& db, int64_t businessId, int64_t userId, double total, const QString& saleDate);
// Removes the mark: the cashier has seen how the completion ended.
void clear();
// The mark left behind, none when there is none or it cannot be read.
std::optional<Mark> pending();

// What a mark left by a stopped till says for this business: none without a
// mark of it; else the stored sale it matches (id, invoiceNumber,
// totalAmount, saleDate, sold_at), or a null Json when no sale was stored.
std::optional<Json> interrupted(Db& db, int64_t businessId);

} // namespace TillLastSale

} // namespace tillora
