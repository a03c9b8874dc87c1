/*
 * Reads what the till shows from the database into plain structs, and puts such a read into the
 * live search and sale. The two read functions use only the connection and values they are given,
 * which lets them run on a worker; applyTillFresh reads nothing and changes the search rows, best
 * sellers, cart lines and customers in place. An id present in a TillFresh was read, even when its
 * stock is 0 or its row is none, while an absent id leaves what is shown as it is.
 */
#include "till/till_refresh.h"

#include "store/helpers.h"
#include "store/stock_queries.h"
#include "till/till_money.h"
#include "till/till_search.h"

#include <algorithm>

namespace tillora {

namespace {

bool isSupplier(const Json& row) { return asText(row.value("type", Json())) == "Supplier"; }

int64_t idOf(const Json& row) { return asInt(row.value("id", Json())); }

// The order of the till's customer list: by name ignoring the case of A-Z
// (SQLite's NOCASE), then by id.
bool customerBefore(const Json& a, const Json& b) {
    // Copies, because lowering changes the text in place. Letters outside A-Z keep their case, so
    // "É" and "é" stay different names.
    std::string x = asText(a.value("name", Json()));
    std::string y = asText(b.value("name", Json()));
    const auto lower = [](std::string& s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    };
    lower(x);
    lower(y);
    if (x != y) return x < y;
    return idOf(a) < idOf(b);
}

// The best sellers the till offers as one-click buttons. A controlled (DDA)
// medicine is never one: it is sold from the search, a deliberate choice,
// and its register details are asked at completion.
std::vector<Json> bestSellerButtons(std::vector<Json> rows) {
    std::erase_if(rows, [](const Json& row) { return scheduleOf(row.value("meta", Json())) == QLatin1String("DDA"); });
    return withGenerics(std::move(rows));
}

} // namespace

// `read` must be another object than this one: erasing from the set being walked would break the
// loop.
void TillChanges::covered(const TillChanges& read) {
    for (const int64_t id : read.products) products.erase(id);
    for (const int64_t id : read.parties) parties.erase(id);
    if (read.bestSellers) bestSellers = false;
}

TillFresh readTillChanges(Db& db, int64_t businessId, const TillChanges& changes, const std::string& today,
                          const std::string& since) {
    TillFresh fresh;
    for (const int64_t id : changes.products) {
        // The same batches the search and the completion count: sellable on
        // `today`, none held.
        TillFresh::Stock s;
        std::string nearest;
        for (const Json& batch : sellableBatches(db, id, today)) {
            s.stock += num(batch.value("productStock", Json()));
            const std::string expiry = asText(batch.value("expire_date", Json()));
            // Compared as text, which finds the earliest day as long as the stored dates are
            // written year first. A batch without an expiry adds its stock but no date.
            if (!expiry.empty() && (nearest.empty() || expiry < nearest)) nearest = expiry;
        }
        if (!nearest.empty()) s.nearest = nearest;
        // Stored even when no batch is left, as stock 0 with a null expiry: applyTillFresh needs
        // the entry to take a sold-out medicine off the lists.
        fresh.stock[id] = s;
    }
    for (const int64_t id : changes.parties) {
        auto row = db.queryOne("SELECT id, name, phone, type, due, credit_limit, allergies FROM parties "
                               "WHERE id = ? AND business_id = ?",
                               {id, businessId});
        if (row && isSupplier(*row)) row.reset();
        // None is stored as well, for a row not found or a supplier's: it tells applyTillFresh to
        // drop the customer, where a missing key would leave them listed.
        fresh.parties[id] = std::move(row);
    }
    if (changes.bestSellers) {
        fresh.bestSellers = bestSellerButtons(tillBestSellers(db, businessId, since, today));
    }
    return fresh;
}

namespace {

// A payment type the till offers: any but one switched off (a status of 0,
// as a number or the text "0").
bool payTypeInUse(const Json& row) {
    // No status counts as in use, and so does a text such as "active", whatever number it reads
    // as; only a 0 or the text "0" switches a type off.
    const Json status = row.value("status", Json());
    return status.is_null() || asDouble(status) != 0 || (status.is_string() && asText(status) != "0");
}

} // namespace

TillWhole readTillWhole(Db& db, int64_t businessId, const std::string& promosKey, const std::string& today,
                        const std::string& since, bool bestSellers, bool inStock) {
    TillWhole whole;
    for (const Json& row : db.query("SELECT id, name, status FROM payment_types WHERE business_id = ? OR business_id "
                                    "IS NULL ORDER BY id ASC",
                                    {businessId}))
        if (payTypeInUse(row)) whole.payTypes.push_back(Json{{"id", row.value("id", Json())}, {"name", row.value("name", Json())}});
    whole.customers = tillCustomers(db, businessId);
    if (const auto stored = db.queryOne("SELECT v FROM app_kv WHERE k = ?", {promosKey})) {
        const Json& v = (*stored)["v"];
        // Parsed without exceptions: damaged text gives a value that is not an array, so the till
        // opens with no promotions instead of failing.
        const Json list = v.is_string() ? Json::parse(v.get<std::string>(), nullptr, false) : Json();
        if (list.is_array())
            for (const Json& element : list)
                if (element.is_object()) whole.promos.push_back(Promo::fromJson(element));
    }
    // Left unset when not asked for, which is not the same as an empty list.
    if (bestSellers) whole.bestSellers = bestSellerButtons(tillBestSellers(db, businessId, since, today));
    if (inStock) whole.inStock = withGenerics(tillSearch(db, businessId, std::string(), today));
    return whole;
}

TillApplied applyTillFresh(TillSearch& search, TillSale& sale, const TillFresh& fresh) {
    TillApplied applied;
    const bool inStockList = search.boxText.trimmed().isEmpty();
    for (auto it = search.results.begin(); it != search.results.end();) {
        const auto found = fresh.stock.find(idOf(*it));
        if (found == fresh.stock.end()) {
            ++it;
            continue;
        }
        applied.results = true;
        // Only the in-stock list loses the row. Under a typed search it stays with stock 0, and
        // choosing it then leads to the alternatives.
        if (inStockList && !(found->second.stock > 0)) {
            it = search.results.erase(it);
            continue;
        }
        (*it)["stock"] = found->second.stock;
        (*it)["nearest"] = found->second.nearest;
        ++it;
    }

    if (fresh.bestSellers) {
        search.quick = *fresh.bestSellers;
        applied.quick = true;
    } else {
        // Without a new list only the chips already there change: a medicine back in stock does
        // not return here.
        for (auto it = search.quick.begin(); it != search.quick.end();) {
            const auto found = fresh.stock.find(idOf(*it));
            if (found == fresh.stock.end()) {
                ++it;
                continue;
            }
            applied.quick = true;
            // Best sellers with no sellable stock are not offered.
            if (!(found->second.stock > 0)) {
                it = search.quick.erase(it);
                continue;
            }
            (*it)["stock"] = found->second.stock;
            ++it;
        }
    }

    for (TillLine& line : sale.lines) {
        const auto found = fresh.stock.find(line.productId);
        if (found == fresh.stock.end()) continue;
        // Only the stock shown on the line changes; its quantity and price stay as the cashier
        // left them, even at stock 0. A unit line and a pack line of one medicine both get the
        // same figure.
        line.stock = found->second.stock;
        applied.lines = true;
    }

    for (const auto& [id, row] : fresh.parties) {
        auto at = std::find_if(search.customers.begin(), search.customers.end(),
                               [id = id](const Json& c) { return idOf(c) == id; });
        // Taken out first and put back by its new name, so a renamed customer moves to the right
        // place. The search for that place needs the list already sorted as customerBefore sorts
        // it.
        if (at != search.customers.end()) search.customers.erase(at);
        if (row)
            search.customers.insert(
                std::lower_bound(search.customers.begin(), search.customers.end(), *row, customerBefore), *row);
        // Copied key by key, so anything else held on the chosen customer survives. When the row
        // is none, the chosen customer stays on the sale unchanged.
        if (row && sale.customer && idOf(*sale.customer) == id) {
            // The customer chosen for the next sale meanwhile: their balance
            // as it stands now (the owes pill, the credit checks).
            for (const auto& [key, value] : row->items()) (*sale.customer)[key] = value;
            applied.customer = true;
        }
    }
    return applied;
}

} // namespace tillora
