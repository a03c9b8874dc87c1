#pragma once

// Small rules the document routes (sales, purchases, their returns and debt
// payments) share.
#include "store/helpers.h"
#include "store/offline_api.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tillora::docs {

// Stock is counted in units that may be fractions; a hair of floating-point
// noise must not turn "exactly enough" into "short".
inline constexpr double kQtyEpsilon = 1e-9;

// Amounts compared to the cent. An amount past what a count of cents can
// hold stays the largest (or smallest) count: llround would answer an
// arbitrary value for it, and a payment of 1e300 would then pass for less
// than the balance it pays.
inline int64_t cents(double v) {
    const double c = v * 100.0;
    if (c >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (c <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return std::llround(c);
}

// A quantity as the refusals show it: up to two decimals, no trailing zeros.
inline QString qtyText(double v) { return QString::number(roundTo(v, 2), 'g', 15); }

// Whether a document date reads as a date: a date the store cannot read would
// fall out of every report and day end.
inline bool readableDate(const std::string& text) {
    static const QRegularExpression stampForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const auto normalised = normDate(Json(text));
    return normalised && stampForm.match(qstr(*normalised)).hasMatch();
}

// The batch a document line moved stock in or out of: the row it was written
// with, else (that row is gone) the product's batch of that number or its first.
inline std::optional<Json> batchOfLine(OfflineApi& api, const Json& line) {
    auto row = api.x().queryOne("SELECT * FROM stocks WHERE id=? AND product_id=?",
                                {line.value("stock_id", Json()), line.value("product_id", Json())});
    if (row) return row;
    return api.stockFor(line.value("product_id", Json()), line.value("batch_no", Json()), true);
}

} // namespace tillora::docs
