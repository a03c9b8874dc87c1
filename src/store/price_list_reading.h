#pragma once

// The price-list workbook as the store reads it: every row checked before
// anything is written, so one reading tells every fault of the file (row,
// column, value and why) and what an import would do that a person should
// confirm first (a medicine merged under another code, a batch already
// expired).
#include "store/json.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tillora {

class Db;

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
};

struct PriceListReading {
    std::vector<PriceListLine> lines;
    std::vector<PriceListNote> faults;   // the file cannot be imported while there is one
    std::vector<PriceListNote> warnings; // to be confirmed before it is imported
};

// The business's medicines by exact code and by name without regard to case;
// the first (lowest id) wins, as a search in the table would find it. Rows of
// a file move names and codes as they are applied.
class PriceListCatalogue {
public:
    PriceListCatalogue(Db& db, int64_t businessId);

    std::optional<int64_t> find(const std::string& code, const QString& name) const;
    // A medicine added, or renamed and given a code by a row.
    void put(int64_t id, const QString& name, const std::string& code);
    std::string codeOf(int64_t id) const;
    QString nameOf(int64_t id) const;

private:
    struct Names {
        QString name;
        std::string code;
    };
    std::unordered_map<int64_t, Names> current;
    std::unordered_map<std::string, std::set<int64_t>> byCode;
    std::unordered_map<QString, std::set<int64_t>> byName;
};

// Reads the first sheet of the workbook and checks every row; writes nothing.
// Warnings are read against the business's medicines as they stand, with the
// file's own earlier rows applied. A file that is no readable workbook
// raises XlsxError.
PriceListReading readPriceListFile(Db& db, int64_t businessId, const QByteArray& workbook);

// The refusal of a file with faults: the fault's own sentence when there is
// one, else how many there are and each one's sentence on a line of its own.
QString priceListFaultsMessage(const std::vector<PriceListNote>& faults);

} // namespace tillora
