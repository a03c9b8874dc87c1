#pragma once

// The sales' day sums set against the sums the lines give now: the rows of
// each sums table that are apart from the lines' by more than half a cent
// (or by any count), with the table named. Empty when they agree.
#include "store/day_sums.h"
#include "store/db.h"
#include "store/helpers.h"

#include <string>
#include <vector>

namespace tillora::test {

inline std::vector<Json> daySumsApartFromLines(Db& db) {
    std::vector<Json> apart;
    for (const std::string& table : daySumsTables()) {
        std::string keys, figures, negated, differs;
        for (const Json& c : db.query("SELECT name, pk, type FROM pragma_table_info('" + table + "') ORDER BY cid")) {
            const std::string name = c["name"].get<std::string>();
            if (asInt(c["pk"]) > 0) {
                keys += (keys.empty() ? "" : ", ") + name;
                continue;
            }
            const bool count = c["type"] == Json("INTEGER"); // a number of sales or of lines
            figures += ", TOTAL(" + name + ") AS " + name;
            negated += ", -" + name;
            differs += std::string(differs.empty() ? "" : " OR ") + "ABS(TOTAL(" + name + ")) > " + (count ? "0" : "0.005");
        }
        for (Json& row : db.query("SELECT '" + table + "' AS tbl, " + keys + figures + " FROM (SELECT * FROM " +
                                  table + " UNION ALL SELECT " + keys + negated + " FROM (" + daySumsFromLines(table) +
                                  ")) GROUP BY " + keys + " HAVING " + differs))
            apart.push_back(std::move(row));
    }
    return apart;
}

} // namespace tillora::test
