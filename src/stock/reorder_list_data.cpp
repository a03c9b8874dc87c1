/*
 * Puts the medicines below their reorder level in a fixed order and turns them into rows for a
 * workbook. The query picks the rows and reorderList only sorts them; reorderListExport keeps the
 * order it is given, and its four cells must stay in step with reorderListHeader.
 */
#include "stock/reorder_list_data.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// NaN and infinity become 0 too, since they are numbers to JSON's type test but no use in a cell.
Json numberOr0(const Json& v) {
    if (!v.is_number()) return Json(0);
    const double d = v.get<double>();
    return std::isfinite(d) ? Json(d) : Json(0);
}

} // namespace

std::vector<Json> reorderList(Db& db, int64_t businessId, const std::string& today) {
    // Stock counts only where it can be sold: an expired, held or negative
    // batch would hide a shortage.
    std::vector<Json> rows = belowReorderLevel(db, businessId, today);
    std::vector<QString> names;
    // Positions are sorted instead of rows, so names, converted once, stay matched to their rows.
    // Stocks 2, 0, 2 named Brufen, Zinc, amoxil give the order 1, 2, 0.
    std::vector<size_t> order(rows.size());
    names.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        order[i] = i;
        const Json& n = rows[i]["productName"];
        names.push_back(n.is_string() ? qstr(n.get<std::string>()) : QString());
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double qa = num(rows[a]["qty"]), qb = num(rows[b]["qty"]);
        if (qa != qb) return qa < qb;
        const int byName = QString::compare(names[a], names[b], Qt::CaseInsensitive);
        if (byName != 0) return byName < 0;
        // The id settles full ties, because std::sort does not keep equal elements in their old
        // order.
        return asInt(rows[a]["id"]) < asInt(rows[b]["id"]);
    });
    std::vector<Json> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

QStringList reorderListHeader() {
    return {TLT("Medicine"), TLT("Code"), TLT("On hand"),
            QStringLiteral("Reorder level")};
}

std::vector<std::vector<Json>> reorderListExport(const std::vector<Json>& rows) {
    std::vector<std::vector<Json>> out;
    out.reserve(rows.size());
    for (const Json& r : rows) {
        const Json name = r.value("productName", Json());
        const Json code = r.value("productCode", Json());
        out.push_back({name.is_null() ? Json("") : Json(asText(name)), code.is_null() ? Json("") : Json(asText(code)),
                       numberOr0(r.value("qty", Json())), numberOr0(r.value("alert_qty", Json()))});
    }
    return out;
}

} // namespace tillora
