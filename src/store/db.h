#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tillora {

// Values bound to the "?" of a statement, in order. Every value that reaches SQL
// goes through here; only names from our own code are ever joined into SQL text.
using Args = std::vector<Json>;

// One SQLite connection. Statements are prepared once and kept; rows come back
// as ordered JSON objects whose members follow the select list.
class Db {
public:
    struct Options {
        bool create = true;        // create the file when missing
        bool readOnly = false;
        int busyTimeoutMs = 5000;  // how long to wait for another connection's lock
    };

    // Opens the file; throws DbError with SQLite's message when it cannot.
    static std::unique_ptr<Db> open(const QString& path, const Options& options);
    static std::unique_ptr<Db> open(const QString& path) { return open(path, Options{}); }
    ~Db();

    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one or more statements that take no arguments.
    void exec(const std::string& sql);
    // Runs one statement; answers the number of rows it changed.
    int64_t run(const std::string& sql, const Args& args = {});
    // Every row of a query.
    std::vector<Json> query(const std::string& sql, const Args& args = {});
    // The first row, or none.
    std::optional<Json> queryOne(const std::string& sql, const Args& args = {});
    // The first column of the first row, or null.
    Json scalar(const std::string& sql, const Args& args = {});
    // The first column of the first row read as a number (num: none, or a
    // value that is no number, gives 0), cut to a whole one (a count), or as
    // text ("" for none). One set for every file, so none keeps its own.
    double number(const std::string& sql, const Args& args = {});
    int64_t count(const std::string& sql, const Args& args = {});
    std::string text(const std::string& sql, const Args& args = {});

    int64_t lastInsertId() const;
    bool inTransaction() const;
    int transactionDepth() const { return depth; }

    int userVersion();
    void setUserVersion(int version);

    // Keeps the query planner's statistics (sqlite_stat1) fit for the data:
    // gathers them for each table that holds rows and has none, and again
    // for a table whose size changed tenfold since. Each gathering reads a
    // sample of each index (analysis_limit), so it costs milliseconds even on
    // a large pharmacy. Run when the database opens and after a large import.
    void keepStatistics();

    const QString& path() const { return filePath; }
    sqlite3* raw() const { return handle; }

    // A transaction on this connection; a nested one is a savepoint of the outer.
    // Rolled back when it goes out of scope without commit().
    class Transaction {
    public:
        explicit Transaction(Db& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();
        void rollback();

    private:
        Db& db;
        int level;
        bool open = true;
    };

private:
    Db(sqlite3* handle, const QString& path);

    sqlite3_stmt* take(const std::string& sql);
    void give(const std::string& sql, sqlite3_stmt* stmt);
    void bind(sqlite3_stmt* stmt, const Args& args);
    [[noreturn]] void fail(int rc, const std::string& sql) const;
    template <typename OnRow>
    void step(const std::string& sql, const Args& args, OnRow&& onRow);

    sqlite3* handle;
    QString filePath;
    int depth = 0;
    std::unordered_map<std::string, sqlite3_stmt*> cache;
};

// A value read from a row, whatever SQLite gave back, as a number (num's one
// rule: 0 when it is none, not finite or not a number, a true or false
// included) or as text.
double asDouble(const Json& v);
int64_t asInt(const Json& v);
std::string asText(const Json& v);
// The member `key` of a row as text (asText): "" when it is absent or null,
// or when the row is no object (an answer of another shape never throws).
QString textOf(const Json& row, const char* key);
// A value as text (asText): "" when it is null.
QString textOf(const Json& value);

} // namespace tillora
