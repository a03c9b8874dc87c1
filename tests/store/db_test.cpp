#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tillora {
namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Db::open(dir.filePath("t.db"));
        db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, b TEXT, a REAL, c INTEGER)");
    }
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
};

TEST_F(DbTest, rows_keep_select_order_and_value_kinds) {
    db->run("INSERT INTO t (b, a, c) VALUES (?, ?, ?)", {"x", 1.5, 7});
    db->run("INSERT INTO t (b, a, c) VALUES (?, ?, ?)", {nullptr, 2, true});
    const auto rows = db->query("SELECT c, b, a, id FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : rows[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"c", "b", "a", "id"}));
    EXPECT_TRUE(rows[0]["c"].is_number_integer());
    EXPECT_TRUE(rows[0]["a"].is_number_float());
    EXPECT_EQ(rows[0]["b"], "x");
    EXPECT_TRUE(rows[1]["b"].is_null());
    EXPECT_EQ(rows[1]["c"], 1);                 // a boolean is stored as 1
    EXPECT_TRUE(rows[1]["a"].is_number_float()); // REAL affinity
}

TEST_F(DbTest, objects_and_lists_bind_as_json_text) {
    db->run("INSERT INTO t (b) VALUES (?)", {Json{{"k", 1}}});
    EXPECT_EQ(db->scalar("SELECT b FROM t"), "{\"k\":1}");
}

TEST_F(DbTest, a_wrong_number_of_values_is_refused) {
    EXPECT_THROW(db->run("INSERT INTO t (b) VALUES (?)", {}), DbError);
    EXPECT_THROW(db->run("INSERT INTO t (b) VALUES (?)", {"a", "b"}), DbError);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t"), 0);
}

TEST_F(DbTest, nested_transaction_is_a_savepoint_of_the_outer) {
    {
        Db::Transaction outer(*db);
        db->run("INSERT INTO t (b) VALUES ('kept')");
        {
            Db::Transaction inner(*db);
            db->run("INSERT INTO t (b) VALUES ('undone')");
            EXPECT_EQ(db->transactionDepth(), 2);
        } // no commit: only the inner work is undone
        {
            Db::Transaction inner(*db);
            db->run("INSERT INTO t (b) VALUES ('inner kept')");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_FALSE(db->inTransaction());
    const auto rows = db->query("SELECT b FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["b"], "kept");
    EXPECT_EQ(rows[1]["b"], "inner kept");
}

TEST_F(DbTest, an_exception_rolls_the_whole_transaction_back) {
    try {
        Db::Transaction tx(*db);
        db->run("INSERT INTO t (b) VALUES ('a')");
        db->run("INSERT INTO nowhere VALUES (1)");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t"), 0);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DbTest, a_statement_can_run_while_the_same_one_is_in_use) {
    // The statement cache must not hand one prepared statement to two callers.
    db->run("INSERT INTO t (b) VALUES ('a')");
    db->run("INSERT INTO t (b) VALUES ('b')");
    const std::string sql = "SELECT b FROM t WHERE id=?";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db->scalar(sql, {1}), "a");
        EXPECT_EQ(db->scalar(sql, {2}), "b");
    }
    EXPECT_TRUE(db->scalar(sql, {3}).is_null());
}

TEST_F(DbTest, scalar_helpers_read_the_first_value_as_a_number_a_count_or_text) {
    db->exec("CREATE TABLE v (id INTEGER PRIMARY KEY, x)");
    db->run("INSERT INTO v (x) VALUES (?), (?), (?), (?)", {Json(2.75), Json("4"), Json("abc"), Json()});
    EXPECT_DOUBLE_EQ(db->number("SELECT x FROM v WHERE id = 1"), 2.75);
    EXPECT_DOUBLE_EQ(db->number("SELECT x FROM v WHERE id = 2"), 4.0);
    EXPECT_DOUBLE_EQ(db->number("SELECT x FROM v WHERE id = 3"), 0.0) << "no number is 0";
    EXPECT_DOUBLE_EQ(db->number("SELECT x FROM v WHERE id = 9"), 0.0) << "no row is 0";
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM v"), 4);
    EXPECT_EQ(db->count("SELECT x FROM v WHERE id = 1"), 2) << "cut toward zero";
    EXPECT_EQ(db->text("SELECT x FROM v WHERE id = 3"), "abc");
    EXPECT_EQ(db->text("SELECT x FROM v WHERE id = 4"), "");
    EXPECT_EQ(db->text("SELECT x FROM v WHERE id = 1"), "2.75");
}

// The tables keepStatistics gathers statistics for, one ANALYZE each.
std::vector<std::string> analysed(Db& db) {
    std::vector<std::string> run;
    sqlite3_trace_v2(
        db.raw(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void*, void* text) {
            const std::string sql = static_cast<const char*>(text);
            // The schema table's gathers nothing: it loads what is stored.
            if (sql.rfind("ANALYZE ", 0) == 0 && sql != "ANALYZE sqlite_master")
                static_cast<std::vector<std::string>*>(seen)->push_back(sql.substr(8));
            return 0;
        },
        &run);
    db.keepStatistics();
    sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
    return run;
}

// Statistics come for a table once it holds rows, again after it grew or
// shrank tenfold, and not on every open: a table whose only other index is
// partial and empty (which never gets a statistics row) is not gathered again
// for it, and an empty table waits until it has rows.
TEST_F(DbTest, statistics_are_gathered_once_a_table_has_rows_and_again_after_it_grew_tenfold) {
    if (sqlite3_libversion_number() >= 3046000) GTEST_SKIP() << "SQLite's own PRAGMA optimize decides";
    db->exec("CREATE INDEX t_b ON t(b); CREATE INDEX t_owed ON t(c) WHERE c > 1000; "
             "CREATE TABLE e (id INTEGER PRIMARY KEY, v); CREATE INDEX e_v ON e(v); "
             "CREATE TABLE plain (id INTEGER PRIMARY KEY, v)");
    EXPECT_EQ(analysed(*db), std::vector<std::string>{}) << "nothing holds rows yet";

    for (int i = 0; i < 30; ++i) db->run("INSERT INTO t (b, c) VALUES (?, ?)", {"x" + std::to_string(i % 3), i});
    db->run("INSERT INTO plain (v) VALUES (1)");
    EXPECT_EQ(analysed(*db), std::vector<std::string>{"\"t\""});
    EXPECT_EQ(db->text("SELECT stat FROM sqlite_stat1 WHERE idx = 't_b'"), "30 10");
    EXPECT_EQ(analysed(*db), std::vector<std::string>{}) << "nothing changed";

    for (int i = 0; i < 270; ++i) db->run("INSERT INTO t (b, c) VALUES ('y', ?)", {i});
    EXPECT_EQ(analysed(*db), std::vector<std::string>{}) << "ten times as many rows is not yet more than tenfold";
    db->run("INSERT INTO t (b, c) VALUES ('y', 0)");
    db->run("INSERT INTO e (v) VALUES (1)");
    EXPECT_EQ(analysed(*db), (std::vector<std::string>{"\"e\"", "\"t\""}));
    EXPECT_EQ(db->text("SELECT stat FROM sqlite_stat1 WHERE idx = 't_b'"), "301 76");
}

// What the planner chooses on a connection for a query, as EXPLAIN QUERY PLAN says it.
std::string planOf(Db& db, const std::string& sql) {
    std::string plan;
    for (const Json& row : db.query("EXPLAIN QUERY PLAN " + sql)) plan += asText(row["detail"]) + ";";
    return plan;
}

// A worker's connection that grows a table and gathers its statistics leaves
// the program's own connection planning by the old ones (a table of one row:
// read whole) until it keeps its statistics again.
TEST_F(DbTest, statistics_another_connection_gathered_reach_this_one_when_it_keeps_them) {
    db->exec("CREATE TABLE s (id INTEGER PRIMARY KEY, x, y); CREATE INDEX s_x ON s(x); CREATE INDEX s_y ON s(y)");
    db->run("INSERT INTO s (x, y) VALUES (1, 1)");
    db->exec("ANALYZE");
    const std::string sql = "SELECT id FROM s WHERE x = 5 AND y = 1";
    {
        const auto worker = Db::open(dir.filePath("t.db"));
        Db::Transaction tx(*worker);
        for (int i = 0; i < 5000; ++i) worker->run("INSERT INTO s (x, y) VALUES (?, 1)", {i});
        tx.commit();
        worker->exec("ANALYZE");
        EXPECT_EQ(planOf(*worker, sql), "SEARCH s USING INDEX s_x (x=?);");
    }
    EXPECT_EQ(planOf(*db, sql), "SCAN s;") << "still the statistics of one row";
    db->keepStatistics();
    EXPECT_EQ(planOf(*db, sql), "SEARCH s USING INDEX s_x (x=?);");
}

TEST(DbValues, conversions_from_any_stored_value) {
    EXPECT_EQ(asInt(Json(" 12 ")), 12);
    EXPECT_EQ(asInt(Json(nullptr)), 0);
    // One number rule for the row values and the store's own helper: a
    // number, or a text that reads whole as one; anything else is 0.
    const struct {
        Json value;
        double number;
    } cases[] = {{Json("12a"), 0.0}, {Json(true), 0.0},  {Json(false), 0.0},   {Json(" 2.5 "), 2.5},
                 {Json(7), 7.0},     {Json("1e3"), 1000}, {Json("1,200"), 0.0}, {Json(nullptr), 0.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(asDouble(c.value), c.number) << c.value.dump();
        EXPECT_DOUBLE_EQ(num(c.value), c.number) << c.value.dump();
    }
    EXPECT_EQ(asText(Json(12.0)), "12");
    EXPECT_EQ(asText(Json(12.5)), "12.5");
    EXPECT_EQ(asText(Json(nullptr)), "");
    // A row's member as text, whatever shape the row came in: never a throw.
    const Json row = {{"name", "Amoxil"}, {"qty", 3.0}, {"note", nullptr}};
    EXPECT_EQ(textOf(row, "name"), "Amoxil");
    EXPECT_EQ(textOf(row, "qty"), "3");
    EXPECT_EQ(textOf(row, "note"), "");
    EXPECT_EQ(textOf(row, "absent"), "");
    EXPECT_EQ(textOf(Json(nullptr), "name"), "");
    EXPECT_EQ(textOf(Json::array({1, 2}), "name"), "");
    EXPECT_EQ(textOf(Json("text"), "name"), "");
}

} // namespace
} // namespace tillora
