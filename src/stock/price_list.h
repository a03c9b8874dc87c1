#pragma once

// The price-list workbook: one row per batch in a fixed 19-column layout,
// written by the export and read back by position by the store's bulk
// upload; and the import that hands a chosen workbook to that upload.
#include "desk/kit/files.h"
#include "store/price_list_reading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// "Tillora_Price_List.xlsx".
QString priceListFileName();

// The 19 headings, in order.
const QStringList& priceListHeader();

// One row per batch of every medicine of the business (a medicine without a
// batch has none), by medicine name without regard to case, then by batch id:
// empty values as empty cells, numbers as numbers, the rest as text.
std::vector<ExportRow> priceListRows(Db& db, int64_t businessId);

// Writes the workbook (replacing a file there). Runs on any thread.
void writePriceList(Db& db, int64_t businessId, const QString& path);

// The page's counts: medicines, and medicines with a batch priced 0 or less.
struct PriceListCounts {
    int64_t products = 0;
    int64_t unpriced = 0;
};
PriceListCounts loadPriceListCounts(Db& db, int64_t businessId);

// What the store answered an import.
struct ImportAnswer {
    int status = 0;
    QString message;
    // The medicines the import added and updated, as the answer counts them.
    int64_t added = 0;
    int64_t updated = 0;
};

// Reads and checks the whole workbook before anything is sent: its faults
// and the warnings to confirm (the rows themselves are not kept). Writes
// nothing. A file that is no workbook raises UserError.
PriceListReading checkPriceList(Db& db, int64_t businessId, const QByteArray& workbook);

// The findings as a CSV file (UTF-8, a heading row "Row,Column,Value,Why"),
// replacing a file there. UserError when it cannot be written.
void writePriceListNotes(const QString& path, const std::vector<PriceListNote>& notes);

// Sends the workbook to the store's "bulk-uploads" as a multipart POST with
// the sign-in token, on `db` (a worker's own connection) rather than the UI
// thread's. `token` is the Authorization header's value.
ImportAnswer uploadPriceList(Db& db, const QByteArray& workbook, const QString& fileName, const QString& token);

} // namespace tillora
