#pragma once

// Small rules the document routes (sales, purchases, their returns and debt
// payments) share.
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/return_figures.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tillora::docs {

// SQL that moves a stored amount by a bound number of cents and keeps it on
// the cent, relative to the stored value (no read, add and write back).
inline std::string plusCents(const std::string& column) {
    return "(ROUND(" + column + "*100)+?)/100.0";
}
// A due below half a cent is settled.
inline constexpr const char* kOpen = ">=0.005";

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
