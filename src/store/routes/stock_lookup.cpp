// How the document routes reach a medicine's batches.
#include "store/helpers.h"
#include "store/offline_api.h"

#include <cmath>

namespace tillora {

// A null batch number and the text "null" both ask for the batch without a number, stored as NULL
// or ''. Among duplicates the lowest id wins, and the row is returned without going through
// hydrate.
std::optional<Json> OfflineApi::stockFor(const Json& productId, const Json& batchNo, bool fallback) {
    const std::string batch = batchNo.is_null() ? std::string() : asText(batchNo);
    std::optional<Json> row;
    if (batch.empty() || batch == "null")
        row = x().queryOne("SELECT * FROM stocks WHERE product_id=? AND (batch_no IS NULL OR batch_no='') "
                           "ORDER BY id LIMIT 1",
                           {productId});
    else
        row = x().queryOne("SELECT * FROM stocks WHERE product_id=? AND batch_no=? ORDER BY id LIMIT 1",
                           {productId, batch});
    // With fallback set, a missing batch gives the medicine's lowest-id row instead, whatever its
    // batch number.
    if (!row && fallback) row = x().queryOne("SELECT * FROM stocks WHERE product_id=? ORDER BY id LIMIT 1", {productId});
    return row;
}

void OfflineApi::attachProductStock(Json& product) {
    // Batches at or below zero are left out, so stocks of 10 and -3 sum to 10.
    const double sum = num(x().scalar("SELECT SUM(productStock) FROM stocks WHERE product_id=? AND productStock>0",
                                      {product.value("id", Json())}));
    // A whole sum goes out as an integer, 12.0 as 12, while 12.5 stays a double. Below 9e15 a
    // double holds whole numbers exactly, so the cast loses nothing.
    if (std::isfinite(sum) && sum == std::floor(sum) && std::fabs(sum) < 9e15)
        product["stocks_sum_product_stock"] = static_cast<int64_t>(sum);
    else
        product["stocks_sum_product_stock"] = sum;
}

} // namespace tillora
