#pragma once

#include "desk/formats.h"
#include "desk/kit/icons.h"
#include "store/json.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

class Db;

// The Reports Centre's catalogue: fourteen fixed reports, each reading the
// database of one business over a period by SQL and giving rows, the columns
// that show them and the totals above them. Nothing here writes, and nothing
// here needs the UI thread: the screen runs a report on a worker with a
// read-only connection of its own.
//
// A sale belongs to a period by its saleDate (the migration gives an undated
// sale the time it was recorded); every other record by the first ten
// characters of its own date column. Both ends of a period are included.

// How a column shows, sorts, exports and prints its value.
struct ReportColumn {
    enum class Kind {
        text,      // the value as text; sorts by its lower case
        date,      // the day "dd MMM yyyy"; sorts by the stored text
        count,     // "#,##0.##"
        money,     // "#,##0.00"
        margin,    // profit ÷ sales as "23%" ("—" without sales); exports a percentage cell
        hour,      // "09:00 – 09:59"; exports "09:00"
        bar,       // a bar filled to the row's "share", then the count
        line,      // a line of Profit & Loss (bold rows extra-bold); no sort
        lineMoney, // its amount; no sort
        party,     // the name, "Walk-in" without one; no sort
        direction, // "Paid out" to a supplier, else "Received"; no sort
    };
    enum class Tone { plain, red, amber };

    QString label;
    std::string key;
    Kind kind = Kind::text;
    int flex = 1;
    Tone tone = Tone::plain;

    bool numeric() const;
    bool sortable() const;
};

// The outcome of one run.
struct ReportResult {
    std::vector<ReportColumn> columns;
    std::vector<Json> rows;
    // Label and display text, in display order.
    std::vector<std::pair<QString, QString>> totals;
    // A sentence under the tiles when the rows leave out part of the
    // period's sales (medicines since deleted); "" otherwise.
    QString note;
    // A list that grows with the trade (returns, debt payments) holds its
    // first kReportPageRows rows, its totals those of the whole period:
    // `listed` counts every row of the period and `rowsFrom` reads them on
    // from an offset, `count` at most (0: all the rest). Empty for a report
    // whose rows are all here.
    size_t listed = 0;
    std::function<std::vector<Json>(Db& db, size_t offset, size_t count)> rowsFrom;
    // Whether rows of the period are left to read.
    bool partial() const { return rowsFrom && rows.size() < listed; }
};

// The rows a list that grows with the trade reads at a time.
inline constexpr size_t kReportPageRows = 2000;

// Every row of a result: its own, then those left to read (the workbook and
// the print cover them all).
std::vector<Json> reportAllRows(Db& db, const ReportResult& result);

struct ReportEntry {
    QString title;
    QString subtitle;
    DeskIcon icon = DeskIcon::chart;
    bool profitOnly = false;
    bool ranged = true;
    // Reads the report; `seeProfit` adds the profit and cost columns where
    // the report has them. Raises what the database raises.
    std::function<ReportResult(Db& db, int64_t businessId, const DateRange& period, bool seeProfit)> run;
};

// The medicines in stock that no sale in [from, end) took: id, name, q (the
// units in stock), cost (their value at cost), exp (the next expiry); the
// most money tied up first. `costedOnly` leaves out stock without a cost;
// `limit` 0 reads them all. The dead-stock report and the insights read it.
std::vector<Json> deadStockRows(Db& db, int64_t businessId, const std::string& from, const std::string& end,
                                bool costedOnly, int limit);

// The fourteen reports in menu order.
const std::vector<ReportEntry>& reportCatalogue();
// Those a user sees: without "view_profit" the five profit reports are left out.
std::vector<const ReportEntry*> reportList(bool seeProfit);
// The catalogue's entry of that title, or none.
const ReportEntry* reportNamed(const QString& title);

// The period a run is given: the chosen one (its ends in order), except for
// the "Expiry report" over the preset "This month", which looks from today
// to 90 days ahead, labelled "Next 90 days".
DateRange reportPeriod(const ReportEntry& entry, const DateRange& chosen, const QDate& today);
// The period as the export title and the PDF header name it: the range text,
// or for "Next 90 days" that label and the range ("Next 90 days, 10 Mar –
// 8 Jun 2026"). "" for an entry that is not ranged.
QString reportPeriodText(const ReportEntry& entry, const DateRange& period);
// The export title: the title, one blank and the period text.
QString reportExportTitle(const ReportEntry& entry, const DateRange& period);

// A row's value at a key as a number (0 when missing or not a number).
double reportNumber(const Json& row, const std::string& key);
// The text a cell shows on the screen.
QString reportCellText(const ReportColumn& column, const Json& row);
// What the workbook holds: text, a number, or for a margin the ratio (the
// screen writes it as a percentage cell); null for nothing.
Json reportExportValue(const ReportColumn& column, const Json& row);
// What the PDF prints: numbers as "#,##0.00", a margin as the screen shows
// it, texts as they are, nothing as "".
QString reportPrintText(const ReportColumn& column, const Json& row);
// The sort key of a sortable column (null for the others).
Json reportSortKey(const ReportColumn& column, const Json& row);

} // namespace tillora
