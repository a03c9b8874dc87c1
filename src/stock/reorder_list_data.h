#pragma once

#include "store/json.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace tillora {

class Db;

// The medicines of a business whose sellable stock (batches in stock, not
// expired on `today`, not held: the same count as the till and Smart Reorder
// use) is below their reorder level. A medicine without a level above 0 is
// never listed. Each row: id, productName, productCode, alert_qty and qty (0
// when nothing is sellable); lowest stock first, then by name without regard
// to case, then by id. Every such medicine, no cap.
std::vector<Json> reorderList(Db& db, int64_t businessId, const std::string& today);

// The workbook of the list: the header "Medicine", "Code", "On hand",
// "Reorder level" and one row per medicine in the list's order (the name and
// code as texts, an empty text for no code; the stock and level as numbers,
// 0 when not a number).
QStringList reorderListHeader();
std::vector<std::vector<Json>> reorderListExport(const std::vector<Json>& rows);

} // namespace tillora
