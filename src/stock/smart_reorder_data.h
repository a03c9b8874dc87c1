#pragma once

#include "store/json.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace tillora {

class Db;

// The quantity to order so the stock lasts the lead time and the days of
// cover at the rate the period sold, and at least twice the reorder level
// when the stock is at or below it; a whole number, never negative. Worked
// out in thousandths of a unit with whole numbers, so 9 sold in 7 days over
// 21 days gives exactly 27.
double suggestedOrder(int cover, int lead, int period, double reorderLevel, double sold, double stock);

// The settings section "reorder": supplier lead time, days of stock to keep
// and the sales period, in days.
struct ReorderSettings {
    int lead = 7;
    int cover = 14;
    int period = 30;
    Json toJson() const;
    static ReorderSettings from(const Json& section);
};

// The day choices of the three settings.
const std::vector<int>& reorderDayChoices();

// The first day of a sales period of `period` days that ends today.
QDate reorderPeriodStart(const QDate& today, int period);

// Each medicine of the business with a reorder level or a sale in the
// period, in id order, with id, productName, alert_qty, stock (sellable
// batches only: in stock, not expired, not held), sold, supplier_id and
// supplier (both from its cheapest purchase line with a supplier on record,
// the newer purchase winning a tie), and cost (its lowest purchase cost above
// 0, else its highest batch cost, else 0). Read in one snapshot, a few plain
// passes added up by medicine.
std::vector<Json> reorderCandidates(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today);

// The candidates that need ordering, with need, days (none when nothing
// sold) and value, shortest-lasting first, those that did not sell last.
std::vector<Json> reorderSuggestions(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today);

// Writes one open purchase order per supplier of the ticked rows (in list
// order; medicines without a supplier on one order of their own) in one
// transaction with its activity row. A row's quantity is its edited one, else
// its need; a row ordered at 0 or less is left out. Answers the orders made,
// "PO-00012 (Dawa Ltd)" or "PO-00013 (no supplier yet)"; none when nothing
// was to be ordered.
std::vector<QString> createReorderOrders(const std::vector<Json>& rows, const std::set<int64_t>& ticked,
                                         const std::map<int64_t, double>& edited);

} // namespace tillora
