#pragma once

#include "desk/formats.h"
#include "store/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// The purchases of the business dated within the period, newest first,
// whose invoice number, supplier or note (the supplier's own reference)
// holds `query` (blanks around ignored; nothing lists the whole period).
// Each row: id, invoiceNumber, purchaseDate, totalAmount, paidAmount,
// dueAmount, paymentType, note, supplier (the party's name) and items (its
// line count).
std::vector<Json> loadPurchaseHistory(Db& db, int64_t businessId, const DateRange& period, const QString& query);

// "3 invoices · KSh 1,500.00 · still owed KSh 400.00".
QString purchaseHistorySubtitle(const std::vector<Json>& rows);

} // namespace tillora
