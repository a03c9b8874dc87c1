#pragma once

// A large pharmacy with two years of history, made for the benchmarks: the
// rows the routes would have written (sales, returns, purchases, debt
// payments, money, holds), written through the store's row layer in
// day-by-day transactions. The same seed always gives the same file.
#include "store/db.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tillora::bench {

// How big a pharmacy to make.
struct PharmacyShape {
    const char* name;
    int medicines;      // at least the catalogue a new business is seeded with
    int batches;        // opening batches plus the new batches purchases bring, about
    int customers;
    int suppliers;
    int sales;          // over the whole history
    int purchases;
    int holds;          // batches on hold at the end
    int counts;         // stock-take corrections in the last two months
    int packs;          // medicines sold in packs as well
    int documents;      // purchase orders and quotations of the last months
    int years = 2;      // of history, ending the day before the benchmarks run
};

// "small" (a few seconds to build), "large" (20,000 medicines, 300,000
// sales), "x3" (the large one's catalogue with three times its sales,
// purchases, batches and customers) or "decade" (the same catalogue over ten
// years with 3,000,000 sales, the rest scaled as in x3); none for any other
// name.
std::optional<PharmacyShape> shapeNamed(const std::string& name);

// The sign-in token the benchmarks use (stored as its digest).
inline constexpr const char* kBenchToken = "bench-token";
// The day the benchmarks run on: the history ends the day before.
QDate benchToday();
// The first day of a history of `years` years.
QDate historyStart(int years = 2);

struct BuildCounts {
    int64_t medicines = 0, batches = 0, customers = 0, suppliers = 0, sales = 0, saleLines = 0, salePayments = 0,
            saleReturns = 0, purchases = 0, purchaseLines = 0, purchaseReturns = 0, debtPayments = 0, incomes = 0,
            expenses = 0, holds = 0, adjustments = 0, packs = 0,
            documents = 0;
};

// Fills the open, empty database of OfflineDb (its data folder already set)
// with the pharmacy. `progress` hears a line now and then.
BuildCounts buildPharmacy(const PharmacyShape& shape, uint32_t seed,
                          const std::function<void(const std::string&)>& progress = {});

} // namespace tillora::bench
