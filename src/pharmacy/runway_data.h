#pragma once

// What Stock Runway and Margin Check read and show, without widgets.
//
// The runway's period of N days is the N days that end today (today and the
// N - 1 before it), so 30 units sold "in 30 days" are 1 a day; the stock it
// lasts is the sellable stock (batches above 0, not expired, not on hold),
// since expired or held units cannot be sold to anyone.

#include "desk/kit/files.h"
#include "store/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

struct RunwayRow {
    QString name;
    double stock = 0;
    double perDay = 0;
    double daysLeft = 0;
};

// The first day of a period of `days` ending on `today`, "yyyy-MM-dd".
QString runwayStart(const QDate& today, int days);
// Every medicine of the business sold in the period, with the stock it has
// and how many days that lasts; fewest days first (then by name).
std::vector<RunwayRow> loadRunway(Db& db, int64_t businessId, const QDate& today, int days);
// The days-left colour band: "red" at 7 or fewer, "amber" to 21, else "green".
QString runwayBand(double daysLeft);
// The workbook: header and one row a medicine.
QStringList runwayHeader();
std::vector<ExportRow> runwayExport(const std::vector<RunwayRow>& rows);

struct MarginBatch {
    QString name;
    QString batch;
    Json cost;  // as stored
    Json price; // as stored
    double q = 0;
    double margin = 0; // (price - cost) / price * 100
};
// The highest threshold the Margin Check offers: batches at or above it are
// never listed, so they are not read.
constexpr double kMarginReadBelow = 35;
struct MarginData {
    std::vector<MarginBatch> candidates; // price and cost above 0, margin below 35, lowest first
    int64_t withoutPrice = 0;            // batches in stock whose price is 0 or less
};
MarginData loadMargins(Db& db, int64_t businessId);
// The candidates below the threshold, lowest margin first (no new read).
std::vector<MarginBatch> marginsBelow(const MarginData& data, double threshold);
QStringList marginHeader();
std::vector<ExportRow> marginExport(const std::vector<MarginBatch>& rows);

} // namespace tillora
