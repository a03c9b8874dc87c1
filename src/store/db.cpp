#include "store/db.h"

#include "store/disk_errors.h"
#include "store/wal_header_watch.h"

#include "store/errors.h"
#include "store/helpers.h"

#include <sqlite3.h>

#include <cmath>

namespace tillora {

namespace {

// The system's error behind a failure of SQLite's file layer: SQLite's own
// note of it, or (a failed commit leaves none there) the last one of the
// database file.
int systemErrnoOf(sqlite3* handle) {
    int e = sqlite3_system_errno(handle);
    if (e == 0 && sqlite3_file_control(handle, "main", SQLITE_FCNTL_LAST_ERRNO, &e) != SQLITE_OK) e = 0;
    return e;
}

} // namespace

Db::Db(sqlite3* h, const QString& path) : handle(h), filePath(path) {}

Db::~Db() {
    for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
    cache.clear();
    sqlite3_close_v2(handle);
}

std::unique_ptr<Db> Db::open(const QString& path, const Options& options) {
    sqlite3* h = nullptr;
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly) flags |= SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &h, flags, walHeaderWatchVfs());
    if (rc != SQLITE_OK) {
        const std::string msg = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        DiskErrors::noteDatabaseErrno(h ? systemErrnoOf(h) : 0);
        sqlite3_close_v2(h);
        throw DbError(rc, msg);
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, options.busyTimeoutMs);
    return std::unique_ptr<Db>(new Db(h, path));
}

void Db::fail(int rc, const std::string& sql) const {
    std::string msg = sqlite3_errmsg(handle);
    if (msg.empty() || rc == SQLITE_MISUSE) msg = sqlite3_errstr(rc);
    DiskErrors::noteDatabaseErrno(systemErrnoOf(handle));
    throw DbError(rc, msg);
}

sqlite3_stmt* Db::take(const std::string& sql) {
    // A statement in use is out of the cache, so a query run while another
    // with the same text is still stepping gets a fresh one.
    if (auto it = cache.find(sql); it != cache.end()) {
        sqlite3_stmt* stmt = it->second;
        cache.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(handle, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    return stmt;
}

void Db::give(const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto [it, inserted] = cache.emplace(sql, stmt);
    if (!inserted) sqlite3_finalize(stmt);
}

void Db::bind(sqlite3_stmt* stmt, const Args& args) {
    const int want = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(args.size()) != want)
        throw DbError(SQLITE_RANGE, "statement takes " + std::to_string(want) + " values, " +
                                        std::to_string(args.size()) + " given");
    for (int i = 0; i < want; ++i) {
        const Json& v = args[static_cast<size_t>(i)];
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: rc = sqlite3_bind_null(stmt, at); break;
        case Json::value_t::boolean: rc = sqlite3_bind_int(stmt, at, v.get<bool>() ? 1 : 0); break;
        case Json::value_t::number_integer: rc = sqlite3_bind_int64(stmt, at, v.get<int64_t>()); break;
        case Json::value_t::number_unsigned:
            rc = sqlite3_bind_int64(stmt, at, static_cast<sqlite3_int64>(v.get<uint64_t>()));
            break;
        case Json::value_t::number_float: rc = sqlite3_bind_double(stmt, at, v.get<double>()); break;
        case Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            rc = sqlite3_bind_text64(stmt, at, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case Json::value_t::binary: {
            const auto& b = v.get_binary();
            rc = sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: { // objects and lists are stored as their JSON text
            const std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
            rc = sqlite3_bind_text64(stmt, at, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK) fail(rc, {});
    }
}

namespace {

Json columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Json(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Json(std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Json(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
    default: return Json(nullptr);
    }
}

Json rowOf(sqlite3_stmt* stmt) {
    Json row = Json::object();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) row[sqlite3_column_name(stmt, i)] = columnValue(stmt, i);
    return row;
}

} // namespace

template <typename OnRow>
void Db::step(const std::string& sql, const Args& args, OnRow&& onRow) {
    sqlite3_stmt* stmt = take(sql);
    struct Back {
        Db& db;
        const std::string& sql;
        sqlite3_stmt* stmt;
        ~Back() { db.give(sql, stmt); }
    } back{*this, sql, stmt};
    bind(stmt, args);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (!onRow(stmt)) return;
            continue;
        }
        if (rc == SQLITE_DONE) return;
        fail(rc, sql);
    }
}

void Db::exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        DiskErrors::noteDatabaseErrno(systemErrnoOf(handle));
        throw DbError(rc, msg);
    }
}

int64_t Db::run(const std::string& sql, const Args& args) {
    step(sql, args, [](sqlite3_stmt*) { return true; });
    return sqlite3_changes64(handle);
}

std::vector<Json> Db::query(const std::string& sql, const Args& args) {
    std::vector<Json> rows;
    step(sql, args, [&](sqlite3_stmt* stmt) {
        rows.push_back(rowOf(stmt));
        return true;
    });
    return rows;
}

std::optional<Json> Db::queryOne(const std::string& sql, const Args& args) {
    std::optional<Json> row;
    step(sql, args, [&](sqlite3_stmt* stmt) {
        row = rowOf(stmt);
        return false;
    });
    return row;
}

Json Db::scalar(const std::string& sql, const Args& args) {
    Json value;
    step(sql, args, [&](sqlite3_stmt* stmt) {
        if (sqlite3_column_count(stmt) > 0) value = columnValue(stmt, 0);
        return false;
    });
    return value;
}

double Db::number(const std::string& sql, const Args& args) { return num(scalar(sql, args)); }

int64_t Db::count(const std::string& sql, const Args& args) { return wholeNumberOf(scalar(sql, args)); }

std::string Db::text(const std::string& sql, const Args& args) {
    const Json value = scalar(sql, args);
    return value.is_null() ? std::string() : asText(value);
}

int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(handle); }

bool Db::inTransaction() const { return sqlite3_get_autocommit(handle) == 0; }

int Db::userVersion() { return static_cast<int>(asInt(scalar("PRAGMA user_version"))); }

void Db::setUserVersion(int version) { exec("PRAGMA user_version=" + std::to_string(version)); }

void Db::keepStatistics() {
    // At most about this many entries of each index are read: enough for
    // the planner to tell a selective index from one that is not.
    exec("PRAGMA analysis_limit=400");
    // What another connection gathered (a large import on a worker) reaches
    // this connection's planner only when it loads the statistics again:
    // SQLite reads them when a connection loads the schema, so a long-lived
    // connection would go on planning the grown tables by the old ones.
    // ANALYZE of the schema table gathers nothing (system tables have none)
    // and then loads what is stored; with none stored there is nothing to load.
    if (count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'") > 0) exec("ANALYZE sqlite_master");
    // SQLite's own check of every table: what a long-lived connection is
    // advised to run once it opens.
    if (sqlite3_libversion_number() >= 3046000) {
        exec("PRAGMA optimize=0x10002");
        return;
    }
    // An older SQLite's optimize looks only at the tables this connection's
    // queries have used, which at open are none; the same rules by hand.
    // The size is the highest row id (one step down the table): rows are
    // seldom deleted, and a tenfold change is all that is asked of it.
    const bool gathered = count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'") > 0;
    for (const Json& row : query("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                                 "AND wr = 0 AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const std::string table = asText(row["name"]);
        // A partial index may hold no row at all, and then has no statistics
        // however often they are gathered.
        if (count("SELECT COUNT(*) FROM pragma_index_list(?) WHERE partial = 0", {table}) == 0) continue;
        std::string quoted = "\"";
        for (const char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        const Json last = scalar("SELECT MAX(rowid) FROM " + quoted);
        if (last.is_null()) continue; // empty: nothing to learn yet
        bool stale = !gathered;
        if (!stale) {
            const int64_t missing =
                count("SELECT COUNT(*) FROM pragma_index_list(?) i WHERE i.partial = 0 AND NOT EXISTS "
                      "(SELECT 1 FROM sqlite_stat1 s WHERE s.tbl = ? AND s.idx = i.name)",
                      {table, table});
            const int64_t recorded = count("SELECT MAX(CAST(stat AS INTEGER)) FROM sqlite_stat1 WHERE tbl = ?", {table});
            const int64_t rows = asInt(last);
            stale = missing > 0 || rows > recorded * 10 || rows * 10 < recorded;
        }
        if (stale) exec("ANALYZE " + quoted);
    }
}

// Transactions: the outermost takes the write lock at once (BEGIN IMMEDIATE),
// so a write never fails half-way for want of it; inner ones are savepoints.
Db::Transaction::Transaction(Db& d) : db(d), level(d.depth) {
    if (level == 0)
        db.exec("BEGIN IMMEDIATE");
    else
        db.exec("SAVEPOINT tl_sp" + std::to_string(level));
    ++db.depth;
}

Db::Transaction::~Transaction() {
    if (!open) return;
    try {
        rollback();
    } catch (...) {
        // The connection already dropped the transaction (SQLite does so on
        // some I/O errors); nothing is left to undo.
    }
}

void Db::Transaction::commit() {
    if (!open) return;
    if (level == 0)
        db.exec("COMMIT");
    else
        db.exec("RELEASE tl_sp" + std::to_string(level));
    open = false;
    db.depth = level;
}

void Db::Transaction::rollback() {
    if (!open) return;
    open = false;
    db.depth = level;
    if (!db.inTransaction()) return;
    if (level == 0) {
        db.exec("ROLLBACK");
    } else {
        const std::string sp = "tl_sp" + std::to_string(level);
        db.exec("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
}

double asDouble(const Json& v) { return num(v); }

int64_t asInt(const Json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
    const double d = asDouble(v);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
    return static_cast<int64_t>(d);
}

std::string asText(const Json& v) {
    if (v.is_null()) return {};
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<int64_t>(d));
        return Json(d).dump();
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QString textOf(const Json& row, const char* key) { return textOf(jsonMember(row, key)); }

QString textOf(const Json& value) { return QString::fromStdString(asText(value)); }

} // namespace tillora
