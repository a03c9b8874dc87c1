#pragma once

// Answer and ownership rules every route family shares.
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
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

// Refuses a body whose `key` names no row of `linkTable` that the business
// may use: its own or a shared one (no business). The id is taken as the
// row layer will store it in `docTable`, so the test and the stored row see
// the same value; a missing, empty or null id names nothing and passes.
inline void requireUsableLink(OfflineApi& api, const Req& req, const std::string& docTable, const std::string& key,
                              const std::string& linkTable, const QString& label) {
    if (!req.body.is_object() || !req.body.contains(key)) return;
    const Json stored = api.clean(docTable, Json{{key, req.body[key]}}).value(key, Json());
    if (stored.is_null()) return;
    if (api.count("SELECT COUNT(*) FROM \"" + linkTable + "\" WHERE id=? AND (business_id=? OR business_id IS NULL)",
                  {stored, req.businessId}) == 0)
        throw ApiError(422, QStringLiteral("The chosen %1 was not found.").arg(label));
}

// Refuses a number outside the shared limits of its kind with 422 and the
// forms' wording ("The sale price cannot be above 10,000,000."), before the
// route writes anything. `negatives`: a balance that may run either way.
inline void requireWithinLimits(NumberKind kind, double value, const QString& label, bool negatives = false) {
    if (const auto refusal = limitRefusal(kind, value, label, negatives)) throw ApiError(422, *refusal);
}

// The same for a body member when the body has it: a number, a numeric text,
// or (the variants of a medicine) a list or map of them, each held to the
// limits. Anything else reads as 0, as the routes read it.
inline void requireBodyWithinLimits(const Json& body, const std::string& key, NumberKind kind, const QString& label,
                                    bool negatives = false) {
    if (!body.is_object() || !body.contains(key)) return;
    const Json& v = body[key];
    if (v.is_array() || v.is_object()) {
        for (const Json& e : v) requireWithinLimits(kind, num(e), label, negatives);
        return;
    }
    requireWithinLimits(kind, num(v), label, negatives);
}

} // namespace tillora::routes
