#pragma once

#include "store/json.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace tillora {

// The medicine editor: a new medicine (no id) or the medicine of that id.
// Asks for the right "edit_medicines" first; a save raises the data tick.
//
// Fields by object name: "medName", "medGeneric", "medCode", "medAlert",
// "medShelf", "medSchedule", "medCategory", "medUnit", "medForm",
// "medManufacturer", "medTax", "medTaxType"; prices "medRetail",
// "medWholesale", "medDealer", "medCost"; a new medicine's opening stock
// "medQuantity", "medBatch", "medExpiry"; the note "medPricesDiffer".
void editMedicine(QWidget* context, std::optional<int64_t> id = std::nullopt);

// The batch editor of one stock row (its number, expiry and four prices) of
// the medicine named; asks for "price_change" first. True when saved.
//
// Fields by object name: "batchNumber", "batchExpiry", "batchCost",
// "batchRetail", "batchWholesale", "batchDealer".
bool editBatch(QWidget* context, const Json& batch, const QString& productName);

} // namespace tillora
