#pragma once

// The stock card of a medicine, without widgets: every purchase, sale,
// customer return, return to a supplier and stock correction that touched it,
// oldest first, with the quantity in or out and the running balance, opened
// by an implied "Opening stock" row that makes the last balance the stock on
// hand; the batch numbers it can be narrowed to; its A4 document.
#include "desk/kit/table_doc.h"
#include "store/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// The movement rows (date, type, ref, party, batch, in, out, balance) of the
// business's medicine, all batches or only `batch` ("" for all): the opening
// row first when there is one, then the movements by day, then time of
// creation, then kind (purchase, sale, customer return, return to supplier,
// correction), then row id, so a correction dated by its day alone keeps its
// place among that day's sales. A quantity that is not a number counts as 0.
std::vector<Json> stockMovements(Db& db, int64_t businessId, int64_t productId, const QString& batch = {});

// The distinct batch numbers of the medicine's batches, ascending, without the empty one.
QStringList stockCardBatches(Db& db, int64_t businessId, int64_t productId);

// The card's printed document: the pharmacy's name and "Stock card: <name>"
// (with " (batch <no>)") on every page, then one row per movement.
DeskTableDoc stockCardDoc(const QString& pharmacy, const QString& medicine, const QString& batch,
                          const std::vector<Json>& rows);

// A4 portrait with margins of 20 mm.
QPageLayout stockCardPage();

// Writes the card as an A4 portrait PDF at `path`; the page count. Any thread.
// UserError when it cannot be written (nothing is left at `path` then).
int writeStockCardPdf(const DeskTableDoc& doc, const QString& path, const DeskDocProgress& progress = {});

} // namespace tillora
