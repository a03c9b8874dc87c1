#include "office/audit_data.h"

#include "desk/kit/desk_theme.h"
#include "store/db.h"

#include <iterator>

namespace tillora {

namespace {

// The search as a condition: the text found inside any of the four columns,
// compared in lower case (SQLite lowers A-Z only, as LIKE ignores their case).
// instr() takes the text as it is, so "%" and "_" match only themselves, and
// no pattern length limit applies to a long search.
struct Where {
    std::string sql;
    Args args;
};
Where whereOf(int64_t businessId, const QString& search) {
    Where w{"business_id = ?", {businessId}};
    const QString text = search.trimmed();
    if (text.isEmpty()) return w;
    w.sql += " AND (";
    const char* columns[] = {"user_name", "action", "detail", "at"};
    for (size_t i = 0; i < std::size(columns); ++i) {
        if (i) w.sql += " OR ";
        w.sql += std::string("instr(lower(COALESCE(") + columns[i] + ", '')), lower(?)) > 0";
        w.args.push_back(sstr(text));
    }
    w.sql += ")";
    return w;
}

} // namespace

std::vector<Json> auditEntries(Db& db, int64_t businessId, const QString& search, std::optional<int> limit) {
    Where w = whereOf(businessId, search);
    std::string sql = "SELECT id, at, user_name, action, detail FROM audit_log WHERE " + w.sql + " ORDER BY id DESC";
    if (limit) {
        sql += " LIMIT ?";
        w.args.push_back(*limit);
    }
    return db.query(sql, w.args);
}

QColor auditColour(const QString& action) {
    if (action.startsWith(QLatin1String("Deleted"))) return hue::red;
    if (action.contains(QLatin1String("overridden"))) return hue::red;
    if (action.startsWith(QLatin1String("Changed"))) return hue::amber;
    return hue::brandBlue;
}

QStringList auditExportHeader() {
    return {QStringLiteral("Time"), QStringLiteral("Staff"), QStringLiteral("Action"), QStringLiteral("Detail")};
}

std::vector<std::vector<Json>> auditExportRows(const std::vector<Json>& entries) {
    std::vector<std::vector<Json>> rows;
    rows.reserve(entries.size());
    for (const Json& e : entries)
        rows.push_back({e.value("at", Json()), e.value("user_name", Json()), e.value("action", Json()),
                        e.value("detail", Json())});
    return rows;
}

} // namespace tillora
