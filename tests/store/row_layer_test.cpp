/*
 * Checks the layer that turns request JSON into table rows and rows back into answers. Values are
 * cleaned against the table's columns, written with ins or upd, and read back with one, must or
 * page, all through the single OfflineApi instance. The fixture opens the database before each
 * test, and requests are built by hand, so no server takes part. The expected times rest on the
 * test clock, which stands at 2026-03-10 09:30:00 until a test moves it with setNow.
 */
#include "store/errors.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DataFolderTest;

class RowLayerTest : public DataFolderTest {
protected:
    void SetUp() override {
        // This override replaces the base class's SetUp, so without the call the base setup would
        // not run at all. It comes first, before the database is opened.
        DataFolderTest::SetUp();
        OfflineDb::open();
    }
    OfflineApi& api() { return OfflineApi::instance(); }
    // The segments become the end of the path in a page's links: the default gives /products,
    // whatever table the test then lists.
    static Req reqWith(std::map<std::string, std::string> query, std::vector<std::string> segments = {"products"}) {
        Req r;
        r.method = "GET";
        r.segments = std::move(segments);
        r.query = std::move(query);
        return r;
    }
};

TEST_F(RowLayerTest, cols_follow_the_table_in_order_and_unknown_tables_have_none) {
    const Columns& c = api().cols("units");
    // Stops the test when the count is off, so that the index below stays within the list.
    ASSERT_EQ(c.list.size(), 6u);
    EXPECT_EQ(c.list[1], (std::pair<std::string, std::string>{"unitName", "TEXT"}));
    EXPECT_EQ(c.types.at("business_id"), "INTEGER");
    // An unknown table is no error. It simply has no columns, and so clean has nothing it could
    // keep.
    EXPECT_TRUE(api().cols("no_such_table").list.empty());
    EXPECT_TRUE(api().clean("no_such_table", Json{{"a", 1}}).empty());
}

// The conversion follows the column's type, not the type of the value sent. Numeric columns trim
// and parse text, and keep it as it came when it is no number, as with 12a. Empty text or the word
// null becomes null there, and true and false become 1 and 0. Objects and arrays are stored as
// their JSON text, while text that already holds JSON is not encoded a second time.
TEST_F(RowLayerTest, clean_keeps_columns_and_converts_each_value) {
    struct Case {
        std::string table, key;
        Json in, want;
    };
    // Dates keep their first ten characters without being checked: "end of May 2027" becomes "end
    // of May", and "05/2027" is short enough to stay whole. Date-times get midnight when only a
    // day is given; otherwise the T turns into a space and the fraction is dropped.
    const std::vector<Case> cases = {
        {"products", "productName", "  Panadol  ", "  Panadol  "}, // TEXT is not trimmed
        {"products", "sales_price", " 12 ", 12},
        {"products", "sales_price", "12.5", 12.5},
        {"products", "sales_price", "12a", "12a"},
        {"products", "sales_price", "", nullptr},
        {"products", "sales_price", "null", nullptr},
        {"products", "category_id", true, 1},
        {"products", "category_id", "false", 0},
        {"products", "productCode", true, "1"},
        {"products", "productCode", 42, 42},
        {"products", "productCode", "null", nullptr},
        {"products", "meta", Json{{"generic", "Paracetamol"}}, "{\"generic\":\"Paracetamol\"}"},
        {"products", "meta", "{\"a\":1}", "{\"a\":1}"},
        {"products", "meta", nullptr, nullptr},
        {"stocks", "batch_no", Json::array({1, 2}), "[1,2]"},
        {"stocks", "expire_date", "2027-05-31T00:00:00", "2027-05-31"},
        {"stocks", "expire_date", "05/2027", "05/2027"},
        {"stocks", "expire_date", "end of May 2027", "end of May"},
        {"stocks", "expire_date", "", nullptr},
        {"sales", "saleDate", "2026-03-10", "2026-03-10 00:00:00"},
        {"sales", "saleDate", "2026-03-10T14:22:05.000", "2026-03-10 14:22:05"},
        {"sales", "saleDate", "yesterday", "yesterday"},
    };
    for (const auto& c : cases) {
        const Json out = api().clean(c.table, Json{{c.key, c.in}});
        // Must stop the test: out is const, and operator[] on a const Json may not be asked for a
        // key it lacks. It also keeps a dropped key apart from one kept as null.
        ASSERT_TRUE(out.contains(c.key)) << c.table << "." << c.key << " " << c.in.dump();
        EXPECT_EQ(out[c.key], c.want) << c.table << "." << c.key << " " << c.in.dump();
    }
}

TEST_F(RowLayerTest, clean_drops_id_and_names_that_are_no_columns) {
    // A payload cannot choose or change a row's id, although rows are looked up by it. The other
    // two names match no column and vanish without an error.
    const Json out = api().clean("products", Json{{"id", 9}, {"productName", "Amoxil"}, {"hack\"; DROP", 1}, {"x", 2}});
    EXPECT_EQ(out, (Json{{"productName", "Amoxil"}}));
}

TEST_F(RowLayerTest, ins_stamps_times_and_upd_touches_only_what_it_is_given) {
    // The 1999 time has to lose against the clock: ins sets both times itself, whatever the
    // payload says.
    const int64_t id = api().ins("parties", Json{{"name", "Achieng"}, {"created_at", "1999-01-01 00:00:00"}});
    Json row = api().must("parties", id);
    EXPECT_EQ(row["created_at"], "2026-03-10 09:30:00");
    EXPECT_EQ(row["updated_at"], "2026-03-10 09:30:00");
    // Not sent above, so a new party gets this type by default.
    EXPECT_EQ(row["type"], "Retailer");

    // The clock moves on a day, so that a changed updated_at can be told from the one set by ins.
    setNow("2026-03-11 10:00:00");
    api().upd("parties", id, Json{{"phone", "0711000000"}, {"nonsense", 1}});
    row = api().must("parties", id);
    EXPECT_EQ(row["name"], "Achieng");
    EXPECT_EQ(row["phone"], "0711000000");
    EXPECT_EQ(row["created_at"], "2026-03-10 09:30:00");
    EXPECT_EQ(row["updated_at"], "2026-03-11 10:00:00");

    // A table without time columns and nothing to write: no statement, no error.
    const int64_t line = api().ins("sale_details", Json{{"quantities", 2}});
    EXPECT_NO_THROW(api().upd("sale_details", line, Json{{"nope", 1}}));
}

TEST_F(RowLayerTest, rows_come_back_as_the_routes_answer_them) {
    const int64_t sale = api().ins("sales", Json{{"isPaid", 1}, {"meta", Json{{"note", "x"}}}, {"sale_data", "not json"}});
    const Json s = api().must("sales", sale);
    // A Json boolean does not equal a Json number, so this fails if the stored 1 comes back
    // unconverted.
    EXPECT_EQ(s["isPaid"], true);
    EXPECT_EQ(s["meta"], (Json{{"note", "x"}}));
    // Text that does not parse as JSON is handed back as it is, where meta above is parsed into an
    // object again.
    EXPECT_EQ(s["sale_data"], "not json");

    const int64_t whole = api().ins("stocks", Json{{"productStock", 12.0}});
    const int64_t part = api().ins("stocks", Json{{"productStock", 12.5}});
    // Json compares 12 and 12.0 as equal, so the next check could not tell them apart; the type
    // has to be asked for.
    EXPECT_TRUE(api().must("stocks", whole)["productStock"].is_number_integer());
    EXPECT_EQ(api().must("stocks", whole)["productStock"], 12);
    EXPECT_EQ(api().must("stocks", part)["productStock"], 12.5);
    // Flags only where the table has them: a stock row's numbers stay numbers.
    EXPECT_EQ(api().must("units", api().ins("units", Json{{"status", 1}}))["status"], 1);
    EXPECT_EQ(api().must("taxes", api().ins("taxes", Json{{"status", 0}}))["status"], false);
}

TEST_F(RowLayerTest, one_and_must_for_missing_rows) {
    EXPECT_FALSE(api().one("units", nullptr));
    EXPECT_FALSE(api().one("units", 404));
    try {
        api().must("units", 404);
        // Reached only when must returns without throwing; FAIL then ends the test.
        FAIL();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.body(), (Json{{"message", "Record not found."}}));
    }
    const int64_t id = api().ins("units", Json{{"unitName", "Strip"}});
    EXPECT_EQ((*api().one("units", id, "unitName"))["unitName"], "Strip");
}

TEST_F(RowLayerTest, counts_and_sums) {
    for (double p : {10.0, 2.5}) api().ins("stocks", Json{{"business_id", 1}, {"sales_price", p}});
    EXPECT_EQ(api().count("SELECT COUNT(*) FROM stocks WHERE business_id=?", {1}), 2);
    EXPECT_DOUBLE_EQ(api().sum("SELECT SUM(sales_price) FROM stocks WHERE business_id=?", {1}), 12.5);
    // SUM over no rows is NULL in SQL, and sum has to turn that into zero.
    EXPECT_DOUBLE_EQ(api().sum("SELECT SUM(sales_price) FROM stocks WHERE business_id=?", {2}), 0.0);
}

// Twenty-five rows make three pages, the last with rows 21 to 25. A page that is missing, no
// number or below 1 counts as page 1. A page past the end is not pulled back: page 4 comes back
// empty, with null for from and to, no next link, and a previous link to page 3.
TEST_F(RowLayerTest, pages_of_ten_with_their_links) {
    for (int i = 1; i <= 25; ++i) api().ins("units", Json{{"business_id", 1}, {"unitName", "u" + std::to_string(i)}});
    // Everything after FROM, filter included; its placeholder is filled from the argument list
    // passed to page.
    const std::string from = "units WHERE business_id=?";
    const std::string path = "https://tillora.invalid/api/v1/products";
    struct Case {
        std::string page;
        int64_t current, size;
        Json from, to, next, prev;
    };
    const std::vector<Case> cases = {
        {"", 1, 10, 1, 10, path + "?page=2", nullptr},
        {"1", 1, 10, 1, 10, path + "?page=2", nullptr},
        {"x", 1, 10, 1, 10, path + "?page=2", nullptr},
        {"0", 1, 10, 1, 10, path + "?page=2", nullptr},
        {"3", 3, 5, 21, 25, nullptr, path + "?page=2"},
        {"4", 4, 0, nullptr, nullptr, nullptr, path + "?page=3"},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> q;
        // An empty string in the table stands for a request with no page parameter at all, not for
        // an empty one.
        if (!c.page.empty()) q["page"] = c.page;
        const Json env = api().page(reqWith(q), "units", from, {1}, "id");
        SCOPED_TRACE("page=" + c.page);
        EXPECT_EQ(env["current_page"], c.current);
        EXPECT_EQ(env["data"].size(), static_cast<size_t>(c.size));
        EXPECT_EQ(env["from"], c.from);
        EXPECT_EQ(env["to"], c.to);
        EXPECT_EQ(env["next_page_url"], c.next);
        EXPECT_EQ(env["prev_page_url"], c.prev);
        EXPECT_EQ(env["last_page"], 3);
        EXPECT_EQ(env["last_page_url"], path + "?page=3");
        EXPECT_EQ(env["first_page_url"], path + "?page=1");
        EXPECT_EQ(env["per_page"], 10);
        EXPECT_EQ(env["total"], 25);
        EXPECT_EQ(env["links"], Json::array());
        EXPECT_EQ(env["path"], path);
    }
    std::vector<std::string> keys;
    const Json first = api().page(reqWith({}), "units", from, {1}, "id");
    for (const auto& [k, v] : first.items()) keys.push_back(k);
    // Compares the complete list of keys, so a field added to the envelope fails here just as a
    // lost one does. The names stand in alphabetical order, which is how items() walks a sorted
    // Json object.
    EXPECT_EQ(keys, (std::vector<std::string>{"current_page", "data", "first_page_url", "from", "last_page",
                                              "last_page_url", "links", "next_page_url", "path", "per_page",
                                              "prev_page_url", "to", "total"}));
}

TEST_F(RowLayerTest, an_empty_list_is_one_empty_page_and_each_sees_every_row) {
    const Json env = api().page(reqWith({}), "units", "units WHERE business_id=?", {7}, "id");
    // Even with no rows the last page is 1, not 0, so the link to the last page still names a page
    // that can be asked for.
    EXPECT_EQ(env["last_page"], 1);
    EXPECT_EQ(env["total"], 0);
    EXPECT_TRUE(env["from"].is_null());
    EXPECT_TRUE(env["next_page_url"].is_null());

    api().ins("units", Json{{"business_id", 7}, {"unitName", "Vial"}});
    // The callback gets each row by reference and may change it before it goes into data. The row
    // holds just the two columns asked for plus what the callback adds.
    const Json withExtra = api().page(reqWith({}, {"units", "x"}), "units", "units WHERE business_id=?", {7}, "id",
                                      "id, unitName", [](Json& row) { row["extra"] = true; });
    EXPECT_EQ(withExtra["data"][0], (Json{{"id", 1}, {"unitName", "Vial"}, {"extra", true}}));
    EXPECT_EQ(withExtra["path"], "https://tillora.invalid/api/v1/units/x");
}

TEST_F(RowLayerTest, date_ranges_cover_whole_days) {
    struct Case {
        std::map<std::string, std::string> q;
        Args want;
    };
    // An end that is missing, empty or the word null counts as not given. With both missing
    // nothing is added; with one, a far-off date stands in for the other. A time within the day is
    // ignored: 10:00 on 1 March still starts at midnight.
    const std::vector<Case> cases = {
        {{}, {}},
        {{{"from_date", "null"}, {"to_date", ""}}, {}},
        {{{"to_date", "2026-03-10"}}, {"2000-01-01 00:00:00", "2026-03-10 23:59:59"}},
        {{{"from_date", "2026-03-01T10:00:00"}}, {"2026-03-01 00:00:00", "2999-12-31 23:59:59"}},
        {{{"from_date", "2026-03-01"}, {"to_date", "2026-03-31"}}, {"2026-03-01 00:00:00", "2026-03-31 23:59:59"}},
    };
    for (const auto& c : cases) {
        std::string where = "business_id=?";
        // Starts with an argument already in place, because placeholders are filled by position:
        // range has to append its two values after those of the conditions before it.
        Args args{1};
        api().range(reqWith(c.q), "saleDate", where, args);
        Args want{1};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(args, want);
        EXPECT_EQ(where, c.want.empty() ? "business_id=?" : "business_id=? AND saleDate BETWEEN ? AND ?");
    }
    // One copy of the pattern for each placeholder, here three.
    EXPECT_EQ(OfflineApi::likeArgs("pan", 3), (Args{"%pan%", "%pan%", "%pan%"}));
}

TEST_F(RowLayerTest, uploads_land_in_the_uploads_folder_with_a_safe_extension) {
    struct Case {
        std::string filename, ending;
    };
    // Only the last extension survives, in lower case, and only when it is short and plain:
    // report.tar.gz keeps .gz, while one with spaces or one too long is dropped. Folder parts in
    // the name sent have no say in where the file lands.
    const std::vector<Case> cases = {
        {"Logo.PNG", ".png"},
        {"scan.jpeg", ".jpeg"},
        {"noextension", ""},
        {"../../evil.sh/..", ""},
        {"report.tar.gz", ".gz"},
        {"x.p h p", ""},
        {"x.averyveryverylongext", ""},
    };
    for (const auto& c : cases) {
        const std::string rel = api().saveUpload(Upload{c.filename, QByteArray("bytes")});
        const QString q = QString::fromStdString(rel);
        EXPECT_TRUE(q.startsWith("uploads/")) << rel;
        // "uploads/" is eight characters long, so mid(8) is the bare file name; a slash in it
        // would mean a deeper folder.
        EXPECT_FALSE(q.mid(8).contains('/')) << rel;
        // Any text ends with the empty string, so where no extension is expected the check is that
        // the name has no dot.
        EXPECT_TRUE(q.endsWith(QString::fromStdString(c.ending)) && (c.ending.empty() ? !q.mid(8).contains('.') : true))
            << c.filename << " -> " << rel;
        // The returned path is relative and has to be resolved against the data folder before the
        // file can be opened.
        QFile f(QDir(OfflineDb::dataDir()).filePath(q));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel;
        EXPECT_EQ(f.readAll(), QByteArray("bytes"));
    }
}

} // namespace
} // namespace tillora
