#pragma once

// The two halves of reading a price list: the cells of each row (the
// reading), then what the rows would do to the business's medicines and
// batches (the plan). Private to the reading.
#include "store/price_list_reading.h"

#include <QString>

#include <cstdint>

namespace tillora {

class Db;

// The columns of the price list, by position.
enum PriceListColumn {
    kListName, kListCategory, kListUnit, kListType, kListManufacturer, kListBoxSize, kListStock, kListCode,
    kListCost, kListSale, kListDealer, kListWholesale, kListTaxName, kListTaxRate, kListTaxType, kListAlert,
    kListExpiry, kListMfg, kListBatch, kListColumns
};

// The heading of a column, as the export writes it, for findings that name
// where they are.
QString priceListHeading(int column);

// A finding at a row and column: the cell's text, why, and the whole sentence.
PriceListNote priceListNote(int row, int column, const QString& value, const QString& why, const QString& message);

// Decides the medicine and the batch each line falls on (see PriceListLine)
// and adds what that finds: the faults of one code given to two medicines of
// different names (such a line falls on nothing), and the warnings a person
// confirms first. Reads the business's medicines and batches; writes nothing.
void planPriceList(Db& db, int64_t businessId, PriceListReading& reading);

} // namespace tillora
