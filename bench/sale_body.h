#pragma once

// The body the till posts for a sale paid in full by one payment type, so
// every benchmark that sells posts the same shape.

#include "store/clock.h"
#include "store/helpers.h"

#include <QDate>

namespace tillora::bench {

// One sale line: `quantity` units of a batch at its price and cost.
inline Json saleLine(const Json& productId, const Json& batchNo, double quantity, double price, double cost,
                     const Json& expiry) {
    return {{"product_id", productId},
            {"batch_no", batchNo},
            {"quantities", quantity},
            {"price", price},
            {"purchase_price", cost},
            {"discount", 0},
            {"discount_percent", 0},
            {"discount_type", "flat"},
            {"lossProfit", (price - cost) * quantity},
            {"expire_date", expiry}};
}

// The sale of `lines` worth `total`, dated now, paid in full with one payment.
inline Json paidSale(const Json& lines, double total, const Json& paymentTypeId) {
    return {{"products", lines},
            {"saleDate", sstr(Clock::now().toString(Qt::ISODate))},
            {"totalAmount", total},
            {"actual_total_amount", total},
            {"paidAmount", total},
            {"dueAmount", 0},
            {"discountAmount", 0},
            {"discount_type", "flat"},
            {"discount_percent", 0},
            {"change_amount", 0},
            {"tax_amount", 0},
            {"isPaid", true},
            {"payment_types", Json::array({{{"payment_type_id", paymentTypeId}, {"amount", total}}})}};
}

} // namespace tillora::bench
