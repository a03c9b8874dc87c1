#pragma once

#include "store/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>

namespace tillora {

class EtimsConfig;

// The tax type of a product's VAT rate: "B" for 16 % (15.9 to 16.1), "E" for
// 8 % (7.9 to 8.1), "A" for every other rate; the bounds are included.
QString etimsTaxType(double rate);
// The invoice number the service takes: the digits of the sale's invoice
// number read as a whole number ("S-00012" gives 12); the sale's id when it
// holds no digits or too many for a number.
int64_t etimsInvoiceNumber(const QString& invoice, int64_t saleId);
// The payment code: "05" when the first payment type's name holds "pesa",
// "06" when it holds "card", else "02" when the sale leaves an amount due,
// else "01".
QString etimsPaymentCode(const Json& sale);
// The time the invoice carries: the moment the sale was made (its sold_at,
// for older sales or one unreadable its saleDate) read as a local time, or
// else its created_at, or else `fallback` (never the time of sending, so that
// every retry of one sale sends the same request).
QDateTime etimsSaleTime(const Json& sale, const QDateTime& fallback);

// The request of one sale to the service's saveTrnsSalesOsdc: the sale as the
// store's "sales/{id}" answers it, the settings, the business row, the name
// of the user who sends it, and the VAT rate of each product by id (0 for a
// product not in it). Prices include VAT.
Json buildEtimsSale(const Json& sale, const EtimsConfig& config, const Json& business, const QString& userName,
                    const std::map<int64_t, double>& rates, const QDateTime& fallbackTime = QDateTime());

} // namespace tillora
