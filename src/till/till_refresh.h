#pragma once

// What a completed sale changes in what the till shows, read again on a
// worker and applied on the UI thread: the sold medicines' sellable stock
// (in the search rows, the best-seller chips and the cart), the customer's
// row (the balance the customer box and the owes pill show) and, when asked,
// the best sellers. The rest of what the till read (payment types,
// promotions, the other medicines and customers) a sale does not change.

#include "desk/selling/promos.h"
#include "store/db.h"
#include "store/json.h"
#include "till/till_money.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tillora {

class TillSearch;

// What the sales since the last read changed, gathered until a read answers.
struct TillChanges {
    std::set<int64_t> products;
    std::set<int64_t> parties;
    bool bestSellers = false;

    bool empty() const { return products.empty() && parties.empty() && !bestSellers; }
    // Forgets what `read` covered; what came after it stays.
    void covered(const TillChanges& read);
};

// The read of a TillChanges.
struct TillFresh {
    struct Stock {
        double stock = 0; // sellable units
        Json nearest;     // the earliest expiry among the sellable batches; null when none
    };
    std::map<int64_t, Stock> stock;
    // A customer's row as the till lists them; none when it is gone (deleted,
    // or no longer a customer).
    std::map<int64_t, std::optional<Json>> parties;
    std::optional<std::vector<Json>> bestSellers; // read only when asked
};

// Reads `changes` on `db` (a worker's own connection). `today` and `since`
// are "yyyy-MM-dd": the day the stock counts for and the first day of the
// best sellers' period.
TillFresh readTillChanges(Db& db, int64_t businessId, const TillChanges& changes, const std::string& today,
                          const std::string& since);

// Everything the till shows that is not the sale itself, read whole: when it
// opens and on a data tick that is not its own sale's. Read on a worker; the
// UI thread only puts it in place.
struct TillWhole {
    std::vector<Json> payTypes;  // {id, name} of the types in use, in id order
    std::vector<Json> customers; // as tillCustomers lists them
    std::vector<Promo> promos;   // the promotions saved under the given key
    std::optional<std::vector<Json>> bestSellers; // when asked
    std::optional<std::vector<Json>> inStock;     // the empty search's list, when asked
};

// Reads a TillWhole on `db` (a worker's own connection). `promosKey` is the
// settings key the promotions are saved under; `today` and `since` as for
// readTillChanges; `bestSellers` asks for them, `inStock` for the list an
// empty search box shows.
TillWhole readTillWhole(Db& db, int64_t businessId, const std::string& promosKey, const std::string& today,
                        const std::string& since, bool bestSellers, bool inStock);

// What applying a read touched, so the screen shows only that again.
struct TillApplied {
    bool results = false;
    bool quick = false;
    bool lines = false;
    bool customer = false; // the chosen customer's row
};

// Applies a read to the search rows (an empty box lists medicines in stock
// only, so a medicine sold out leaves it), the best sellers (a new list, or
// the stock of those listed; one sold out leaves them), the cart lines'
// stock, the customers and the chosen customer.
TillApplied applyTillFresh(TillSearch& search, TillSale& sale, const TillFresh& fresh);

} // namespace tillora
