#pragma once

#include "desk/formats.h"
#include "store/json.h"
#include "store/translatable.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// Which sales the history lists.
struct SalesQuery {
    DateRange range;                // the days listed, both ends included
    QString search;                 // trimmed; matched anywhere in the number, name, phone or notes
    QString filter = TLT("All"); // "All", "Paid" or "On credit"
    std::optional<int64_t> partyId; // one customer's sales only
};

// The sales of a period: the newest first, at most `cap` of them, and the
// figures of every matching sale.
struct SalesList {
    // id, invoiceNumber, saleDate, sold_at, totalAmount, paidAmount, dueAmount,
    // lossProfit, paymentType, meta, customer, phone, cashier, items, returns,
    // paidBy (the sale's payment types joined by " + ", null without any).
    std::vector<Json> rows;
    int64_t count = 0; // every matching sale
    double total = 0;  // their totalAmount
    double due = 0;    // their dueAmount
    double profit = 0; // their lossProfit
    bool capped() const { return static_cast<int64_t>(rows.size()) < count; }
};

// How many sales the list shows at most; the export takes them all.
inline constexpr int kSalesListCap = 1000;

// Reads the sales of the business. A sale belongs to the period when its
// saleDate lies from the first day's start to the end of the last day (an
// index range, never a function of the column); "Paid" keeps those with
// nothing owed, "On credit" those with something owed; the search's own %
// and _ match as typed. `cap` 0 reads every matching sale (the export).
SalesList loadSales(Db& db, int64_t businessId, const SalesQuery& query, int cap = kSalesListCap);

// "<n> sales · <period>", with "first 1,000 of 150,000" when capped.
QString salesSubtitle(const SalesList& list, const DateRange& range);
// The average sale, 0 without sales.
double averageSale(const SalesList& list);
// "<m>% margin" with one decimal; "" when there were no sales.
QString marginText(const SalesList& list);

// How a sale was paid: each of its payment types in the order paid, joined
// by " + " ("Cash + M-Pesa"); the stored paymentType when it has none.
QString paidByOf(const Json& row);
// The same as a window in `language` shows it: each payment type's name in
// that language ("Taslimu + M-Pesa"), a name the translation lacks as stored.
QString paidByIn(const Json& row, const QString& language);

// The customer's name for a sale ("Walk-in" for none).
QString customerOf(const Json& row);

} // namespace tillora
