#pragma once

// The price-list workbook as the store reads it: every row checked before
// anything is written, so one reading tells every fault of the file (row,
// column, value and why) and what an import would do that a person should
// confirm first (a medicine renamed or merged under another code, a new batch
// beside stock already on the shelf, a sale price below cost, a batch already
// expired). The reading also decides which stored medicine and batch each row
// falls on, so the import writes exactly what the check told.
#include "store/json.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// The longest text a cell of the list may hold (a name, a code, a batch
// number, a category...): far above any medicine name or code, and short
// enough that a pasted paragraph never becomes a medicine the till, the
// labels and the lists must show.
inline constexpr int kMaxPriceListText = 255;

// The faults a refusal's message lists one by one; it counts the rest.
inline constexpr int kPriceListFaultsTold = 20;

// One finding of the reading: the sheet's row (as a spreadsheet program
// numbers it), the column's heading, the cell's text, why, and the whole
// sentence ("Row 4: the Sale Price \"1.2.3\" is not a number.").
struct PriceListNote {
    int row = 0;
    QString column;
    QString value;
    QString why;
    QString message;
};

// One row of the sheet that names a medicine, read and checked.
struct PriceListLine {
    int sheetRow = 0;
    QString name;
    std::string code;
    std::array<QString, 5> links; // category, unit, medicine type, manufacturer, box size
    std::optional<double> stock;
    double cost = 0, sale = 0, dealer = 0, wholesale = 0, rate = 0, withTax = 0;
    QString taxName;
    std::string taxType;
    std::optional<double> alert;
    Json expiry, mfg; // "yyyy-MM-dd" or null
    QString batchNo;
    // What the row falls on: a stored medicine's or batch's id, or a number
    // below 0 for one the file adds (the same number on every row of it).
    int64_t medicine = 0;
    int64_t batch = 0;
};

struct PriceListReading {
    std::vector<PriceListLine> lines;
    std::vector<PriceListNote> faults;   // the file cannot be imported while there is one
    std::vector<PriceListNote> warnings; // to be confirmed before it is imported
};

// Reads the first sheet of the workbook and checks every row; writes nothing.
// Rows without any value are skipped. Faults: a row without a name, a text
// longer than kMaxPriceListText, a number cell that is no number or outside
// the shared limits, a date that is none or made after it expires, one code
// given to two medicines of different names. Warnings and each row's medicine
// and batch are read against the business's medicines as they stand, with the
// file's own earlier rows applied. A file that is no readable workbook raises
// XlsxError.
PriceListReading readPriceListFile(Db& db, int64_t businessId, const QByteArray& workbook);

// The refusal of a file with faults: the fault's own sentence when there is
// one, else how many there are and the first kPriceListFaultsTold sentences
// on a line each, with how many more there are.
QString priceListFaultsMessage(const std::vector<PriceListNote>& faults);

} // namespace tillora
