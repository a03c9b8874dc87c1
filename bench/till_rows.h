#pragma once

// Medicines the till sells with no dialog between the scan and the line.
#include "desk/session/session.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/product_meta.h"
#include "store/stock_queries.h"

#include <set>
#include <string>
#include <vector>

namespace tillora::bench {

// `count` medicines in sellable stock that need no prescription and have no
// packs (no dialog between the add and the line), as search rows.
inline std::vector<Json> manyPlainRows(size_t count) {
    const TlSession s = TlSession::current();
    const std::string today = sstr(Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    std::vector<Json> rows;
    std::set<int64_t> seen;
    for (char letter = 'a'; letter <= 'z' && rows.size() < count; ++letter)
        for (Json& r : tillSearch(*s.db, s.businessId, std::string(1, letter), today)) {
            const int64_t id = asInt(r.value("id", Json()));
            if (!(asDouble(r.value("stock", Json())) > 20) || seen.count(id)) continue;
            if (asText(r.value("meta", Json())).find("schedule") != std::string::npos) continue;
            if (!productPacks(*s.db, id).empty()) continue;
            seen.insert(id);
            r["generic"] = genericOf(r.value("meta", Json())).toStdString();
            rows.push_back(std::move(r));
            if (rows.size() == count) break;
        }
    return rows;
}

} // namespace tillora::bench
