#pragma once

// A row in every list the screens show, for the walks that read every screen
// in Swahili and measure its layout: a list with a row shows its columns,
// cells and row buttons, which an empty one hides.
#include "store/db.h"

#include <string>

namespace tillora::test {

// What the lists are made from: a pharmacy that already holds these.
struct SampleParts {
    int64_t businessId = 0;
    int64_t customer = 0;
    int64_t supplier = 0;
    int64_t medicine = 0;
    std::string batchNo;
    int64_t sale = 0; // a sale of the medicine to the customer, paid in part
    int64_t cash = 0;  // the cash payment method
};

// Adds, through the store's routes where a route takes them: a return of
// part of the sale, an expense with its category, a closed shift, an open
// purchase order and a quotation, a refill due, a fridge reading out of
// range, a clinic check, an adverse reaction report and a held batch. The
// sales, purchases, customers, suppliers and medicines are the pharmacy's
// own; the activity log fills itself as the routes write.
void fillEveryList(Db& db, const SampleParts& parts);

} // namespace tillora::test
