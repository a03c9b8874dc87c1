#pragma once

#include "store/json.h"

#include <QString>

class QWidget;

namespace tillora {

// The editor of a purchase order ("PO") or quotation ("QT"): the supplier
// (or who a quotation is for), status, notes and the lines; "Add medicine",
// and on orders "Add low stock". `doc` is the stored row, or null for a new
// document. A document whose stored lines cannot be read opens read-only
// with a message, so saving can never overwrite them. True once saved.
//
// Parts by object name: "docParty", "docTo", "docStatus", "docNotes",
// "docAdd", "docAddLow", "docLines", "docUnreadable".
bool editDocument(QWidget* context, const QString& docType, const Json& doc);

// Receiving a purchase order: per line the quantity delivered, unit cost,
// selling price, batch and expiry; what was paid now and how. "Add to stock"
// posts the purchase, which marks the order "Received" in the same step;
// when lines came short it asks first and can open a new order for the rest.
// True once received.
//
// Parts by object name: "recvLine" (one per order line, holding "recvQty",
// "recvCost", "recvSell", "recvBatch", "recvExpiry"), "recvTotal",
// "recvPaid", "recvPayType", "recvOrderRest".
bool receiveOrder(QWidget* context, const Json& doc);

} // namespace tillora
