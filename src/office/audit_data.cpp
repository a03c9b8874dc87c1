#include "office/audit_data.h"

#include "desk/kit/swahili.h"
#include "desk/kit/theme.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>

namespace tillora {

namespace {

// The search text as SQL compares it: SQLite's lower() lowers A-Z only.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// SQL's test of one entry: whether any of its four columns (user_name,
// action, detail, at) holds the lowered search text, A-Z compared in either
// case, every other byte as it is; the same answer as instr() over lower()
// of each column, without making four lowered copies of every entry. The
// text is compared byte for byte, so "%" and "_" match only themselves and
// no pattern length limit applies to a long search.
void entryHolds(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* wanted = static_cast<const std::string*>(sqlite3_user_data(ctx));
    thread_local std::string lowered;
    for (int i = 0; i < argc; ++i) {
        const unsigned char* text = sqlite3_value_text(argv[i]);
        if (!text) continue;
        const size_t size = static_cast<size_t>(sqlite3_value_bytes(argv[i]));
        if (size < wanted->size()) continue;
        lowered.assign(reinterpret_cast<const char*>(text), size);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (std::string_view(lowered).find(*wanted) != std::string_view::npos) return sqlite3_result_int(ctx, 1);
    }
    sqlite3_result_int(ctx, 0);
}

} // namespace

std::vector<Json> auditEntries(Db& db, int64_t businessId, const QString& search, std::optional<int> limit) {
    const std::string text = lowerAscii(sstr(search.trimmed()));
    std::string sql = "SELECT id, at, user_name, action, detail FROM audit_log WHERE business_id = ?";
    Args args{businessId};
    if (!text.empty()) sql += " AND tillora_entry_holds(user_name, action, detail, at)";
    sql += " ORDER BY id DESC";
    if (limit) {
        sql += " LIMIT ?";
        args.push_back(*limit);
    }
    if (text.empty()) return db.query(sql, args);
    // The function lives while this read runs, on this connection only.
    const char* name = "tillora_entry_holds";
    const int rc = sqlite3_create_function_v2(db.raw(), name, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              const_cast<std::string*>(&text), &entryHolds, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DbError(rc, "Could not prepare the activity log search");
    struct Unregister {
        sqlite3* handle;
        const char* name;
        ~Unregister() { sqlite3_create_function_v2(handle, name, 4, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{db.raw(), name};
    return db.query(sql, args);
}

QColor auditColour(const QString& action) {
    if (action.startsWith(QLatin1String("Deleted"))) return hue::red;
    if (action.contains(QLatin1String("overridden"))) return hue::red;
    if (action.startsWith(QLatin1String("Changed"))) return hue::amber;
    return hue::brandBlue;
}

QString auditShownAction(const QObject* context, const QString& action) {
    const QString whole = tlTr(context, action);
    if (whole != action) return whole;
    // Entries made of a verb and the noun of the record (the store's own) or
    // the register's title, each the English of its pattern up to the
    // figure; the longer beginnings first.
    static const char* const patterns[] = {QT_TRID_NOOP("Added to %1"), QT_TRID_NOOP("Changed in %1"),
                                           QT_TRID_NOOP("Added %1"), QT_TRID_NOOP("Changed %1"),
                                           QT_TRID_NOOP("Deleted %1")};
    for (const char* pattern : patterns) {
        const QString english = QString::fromUtf8(pattern);
        const QString verb = english.left(english.indexOf(QLatin1String("%1")));
        if (!action.startsWith(verb)) continue;
        const QString noun = action.mid(verb.size());
        const QString shownNoun = tlTr(context, noun);
        if (shownNoun == noun) return action;
        return tlFillOnly(tlTr(context, english), {shownNoun});
    }
    return action;
}

QStringList auditExportHeader() {
    return {TLT("Time"), TLT("Staff"), TLT("Action"), TLT("Detail")};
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
