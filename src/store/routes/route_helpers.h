#pragma once

// Answer and ownership rules every route family shares.
#include "store/errors.h"
#include "store/offline_api.h"

#include <optional>
#include <string>

namespace tillora::routes {

inline Json fetched(Json data) { return Json{{"message", "Data fetched successfully."}, {"data", std::move(data)}}; }

// The row when the business may change it. A business reads the shared rows
// (no business) beside its own but never changes them: they refuse. A row of
// another business is not there for it at all.
inline std::optional<Json> ownRow(OfflineApi& api, const std::string& table, int64_t id, int64_t businessId) {
    auto row = api.one(table, id);
    if (!row) return std::nullopt;
    const Json owner = row->value("business_id", Json());
    if (owner.is_null())
        throw ApiError(406, QStringLiteral("This entry is shared by every pharmacy and cannot be changed."));
    if (asInt(owner) != businessId) return std::nullopt;
    return row;
}

} // namespace tillora::routes
