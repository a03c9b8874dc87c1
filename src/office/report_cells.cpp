/*
 * Turns one cell of a report row into its four forms: screen text, export value, print text and
 * sort key. Each public function reads the value under the column's key and switches on the
 * column's kind. The helpers derive the margin, the walk-in name and the payment direction, so the
 * forms agree on them. Printing starts from the export value, except for margins. Nothing here
 * keeps state or touches the database.
 */
#include "office/reports_data.h"

// How a report's cells read on screen, in the workbook and on paper, and how
// they sort.

#include "office/report_parts.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

using Kind = ReportColumn::Kind;

} // namespace

// A missing key or a row that is not an object counts as 0, so sums need no check first.
double reportNumber(const Json& row, const std::string& key) {
    if (!row.is_object()) return 0;
    const auto it = row.find(key);
    return it == row.end() ? 0.0 : asNum(*it);
}

namespace {

Json valueAt(const Json& row, const std::string& key) {
    if (!row.is_object()) return Json();
    const auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

QString textAt(const Json& row, const std::string& key) {
    const Json v = valueAt(row, key);
    return v.is_null() ? QString() : textOf(v);
}

// The margin's ratio: profit ÷ sales, none without sales.
std::optional<double> marginOf(const Json& row) {
    // Sales of 200 with a profit of 50 give 0.25, shown as 25%; zero or negative sales give no
    // ratio.
    const double sales = reportNumber(row, "sales");
    if (sales <= 0) return std::nullopt;
    return reportNumber(row, "profit") / sales;
}

QString partyName(const Json& row, const std::string& key) {
    const QString name = textAt(row, key);
    return name.isEmpty() ? TLT("Walk-in") : name;
}

// A type that is missing or not exactly "Supplier" reads as received, the same split
// debtCollections makes in its totals.
QString directionOf(const Json& row, const std::string& key) {
    return textAt(row, key) == QLatin1String("Supplier") ? QStringLiteral("Paid out") : QStringLiteral("Received");
}

} // namespace

QString reportCellText(const ReportColumn& column, const Json& row) {
    const Json v = valueAt(row, column.key);
    switch (column.kind) {
    case Kind::text:
    case Kind::line:
        return textAt(row, column.key);
    case Kind::date:
        return dayOf(v);
    case Kind::count:
    case Kind::bar:
        return v.is_null() && column.kind == Kind::count ? qty(Json(0)) : qty(v);
    case Kind::money:
    case Kind::lineMoney:
        return money(v);
    case Kind::margin: {
        const auto m = marginOf(row);
        return m ? QString::number(std::round(*m * 100), 'f', 0) + QLatin1Char('%') : reportparts::kDash;
    }
    case Kind::hour: {
        const QString h = textAt(row, column.key);
        // A stored hour of "09" reads "09:00 – 09:59".
        return h + QString::fromUtf8(":00 \u2013 ") + h + QStringLiteral(":59");
    }
    case Kind::party:
        return partyName(row, column.key);
    case Kind::direction:
        return directionOf(row, column.key);
    }
    return {};
}

// Numbers stay numbers here. A margin leaves as its ratio, 0.25 and not "25%", and a missing one
// as 0 where the screen shows a dash.
Json reportExportValue(const ReportColumn& column, const Json& row) {
    const Json v = valueAt(row, column.key);
    switch (column.kind) {
    case Kind::text:
        return v;
    case Kind::line:
        return v.is_null() ? Json() : Json(asText(v));
    case Kind::date:
        return v.is_null() ? Json() : Json(sstr(dayOf(v)));
    case Kind::count:
    case Kind::money:
    case Kind::bar:
    case Kind::lineMoney:
        return asNum(v);
    case Kind::margin:
        return marginOf(row).value_or(0.0);
    case Kind::hour:
        return sstr(textAt(row, column.key) + QStringLiteral(":00"));
    case Kind::party:
        return sstr(partyName(row, column.key));
    case Kind::direction:
        return sstr(directionOf(row, column.key));
    }
    return Json();
}

QString reportPrintText(const ReportColumn& column, const Json& row) {
    // The export value of a margin is a bare ratio, which the number branch below would format as
    // an amount of money.
    if (column.kind == Kind::margin) return reportCellText(column, row);
    const Json v = reportExportValue(column, row);
    if (v.is_null()) return {};
    if (v.is_number()) return money(v);
    return textOf(v);
}

Json reportSortKey(const ReportColumn& column, const Json& row) {
    const Json v = valueAt(row, column.key);
    switch (column.kind) {
    case Kind::text:
        return sstr(textAt(row, column.key).toLower());
    case Kind::date:
    case Kind::hour:
        return v.is_null() ? Json("") : Json(asText(v));
    case Kind::count:
    case Kind::money:
    case Kind::bar:
        return asNum(v);
    case Kind::margin:
        return marginOf(row).value_or(0.0);
    // The kinds left over are those ReportColumn::sortable() refuses, so they get no key.
    default:
        return Json();
    }
}

} // namespace tillora
