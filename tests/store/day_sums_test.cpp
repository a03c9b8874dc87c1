// The sales' day sums: a file from before them gets them built from its lines
// by the migration, and kept from then on; a period is read as its whole
// months and the days around and between them, no day twice or left out.
#include "store/day_sums.h"
#include "store/day_sums_check.h"
#include "store/sales_fixture.h"
#include "store/start_steps.h"

namespace tillora::test {
namespace {

class DaySumsTest : public ShopTest {
protected:
    int64_t post(const std::string& day, const Json& lines, double total, double paid, int64_t method,
                 const Json& party = nullptr) {
        Json body = sale(lines, total, paid, party);
        body["saleDate"] = day;
        body["payment_types"] = Json::array({{{"payment_type_id", method}, {"amount", paid}}});
        return asInt(Api::post("sales", body)["data"]["id"]);
    }
    int64_t rowsOf(const char* table) { return db->count(std::string("SELECT COUNT(*) FROM ") + table); }
};

TEST_F(DaySumsTest, the_migration_builds_the_sums_of_a_file_without_them_and_they_are_kept_after) {
    post("2026-01-31T18:05:00", Json::array({line(paracetamol, "A1", 2, 10, 4), line(amoxil, nullptr, 1, 35, 10)}), 52, 52, cash);
    post("2026-02-01T08:10:00", Json::array({line(paracetamol, "B2", 3, 10, 6)}), 30, 10, mpesa, customer);
    const int64_t edited = post("2026-02-14T12:00:00", Json::array({line(amoxil, nullptr, 2, 35, 20)}), 70, 70, cash);
    Json again = sale(Json::array({line(amoxil, nullptr, 1, 35, 10), line(paracetamol, "B2", 1, 10, 2)}), 44, 44);
    again["saleDate"] = "2026-02-15T09:00:00";
    Api::put("sales/" + QString::number(edited), again);
    // A sale an older program wrote with a day of another shape.
    db->run("UPDATE sales SET saleDate = '2026-02-30 10:00' WHERE id = ?", {edited});
    ASSERT_TRUE(daySumsApartFromLines(*db).empty());

    // The file as an older program left it: no sums, no triggers.
    for (const SchemaStatement& st : daySumsStatements())
        db->exec((st.sql.find("CREATE TRIGGER") == 0 ? "DROP TRIGGER " : "DROP TABLE ") + st.name);
    StartSteps::clear();
    OfflineDb::migrate(*db);
    // The build is a step the splash names, with how far it went.
    EXPECT_EQ(StartSteps::now().step, StartStep::buildingSums);
    EXPECT_EQ(StartSteps::now().done, 1.0);
    for (const char* table : {"sale_day_sums", "sale_day_payments", "sale_day_medicines", "sale_month_medicines"})
        EXPECT_GT(rowsOf(table), 0) << table;
    EXPECT_EQ(daySumsApartFromLines(*db), std::vector<Json>{});

    // Opened again, nothing is built twice (nor named); and the triggers keep them.
    StartSteps::clear();
    OfflineDb::migrate(*db);
    EXPECT_EQ(StartSteps::now().step, StartStep::none);
    post("2026-02-01T19:30:00", Json::array({line(paracetamol, "B2", 1, 12.5, 2)}), 12.5, 12.5, cash);
    Api::del("sales/" + QString::number(edited));
    EXPECT_EQ(daySumsApartFromLines(*db), std::vector<Json>{});
}

// A file whose sums were kept by triggers of an earlier shape (the line
// triggers without their pause while a sale's lines are written together,
// and no mark table) gets them as they stand now at its next open.
TEST_F(DaySumsTest, triggers_of_an_earlier_shape_are_made_again_at_open) {
    for (const SchemaStatement& st : daySumsStatements())
        if (st.sql.find("CREATE TRIGGER") == 0) db->exec("DROP TRIGGER " + st.name);
    db->exec("DROP TABLE sale_sums_pending");
    db->exec("CREATE TRIGGER sale_sums_line_insert_after AFTER INSERT ON sale_details BEGIN SELECT 1; END");
    OfflineDb::migrate(*db);
    const auto stored = [&](const std::string& name) {
        return asText(db->scalar("SELECT sql FROM sqlite_master WHERE name = ?", {name}));
    };
    EXPECT_NE(stored("sale_sums_line_insert_after").find("WHEN NOT EXISTS"), std::string::npos);
    EXPECT_FALSE(stored("sale_sums_pending").empty());
    post("2026-03-02T10:00:00",
         Json::array({line(paracetamol, "A1", 2, 10, 4), line(amoxil, nullptr, 1, 35, 10), line(paracetamol, "B2", 1, 10, 0)}),
         52, 52, cash);
    EXPECT_EQ(daySumsApartFromLines(*db), std::vector<Json>{});
    EXPECT_EQ(rowsOf("sale_sums_pending"), 0);
}

// A file whose sums lack a table or a figure added since (kept by triggers
// of that time) gets them made again and filled at its next open, the others
// left as they are; the splash names the step.
TEST_F(DaySumsTest, a_sums_table_of_an_earlier_shape_is_made_again_and_filled_at_open) {
    const int64_t sold = post("2026-03-02T10:00:00", Json::array({line(paracetamol, "A1", 2, 10, 4), line(amoxil, nullptr, 1, 35, 10)}),
                              55, 55, cash);
    db->run("UPDATE sales SET tax_amount = 7.59 WHERE id = ?", {sold});
    const Json first = *db->queryOne("SELECT id FROM sale_details WHERE sale_id = ? ORDER BY id", {sold});
    Api::post("sales-return", Json{{"sale_id", sold}, {"sale_detail_id", {first["id"]}}, {"return_qty", {1}},
                                   {"return_amount", {10}}, {"return_date", "2026-03-03"}});
    post("2026-03-05T21:00:00", Json::array({line(amoxil, nullptr, 3, 35, 30)}), 105, 105, cash);
    dropDaySumsTriggers(*db);
    db->exec("ALTER TABLE sale_day_medicines DROP COLUMN line_profit");
    db->exec("DROP TABLE sale_day_taxes");
    StartSteps::clear();
    OfflineDb::migrate(*db);
    EXPECT_EQ(StartSteps::now().step, StartStep::buildingSums);
    EXPECT_EQ(StartSteps::now().done, 1.0);
    EXPECT_EQ(rowsOf("sale_day_taxes"), 2);
    EXPECT_NEAR(num(db->scalar("SELECT TOTAL(vat) FROM sale_day_taxes")), 7.59 * 45 / 55, 1e-9);
    EXPECT_EQ(daySumsApartFromLines(*db), std::vector<Json>{});
    post("2026-03-06T09:00:00", Json::array({line(paracetamol, "A1", 1, 10, 2)}), 10, 10, cash);
    EXPECT_EQ(daySumsApartFromLines(*db), std::vector<Json>{});
}

// A file whose sums are current but made before an index of them: the index
// is made at the open, a long sort on years of trade that the splash names.
TEST_F(DaySumsTest, an_index_of_the_sums_made_at_open_is_a_step_the_splash_names) {
    post("2026-03-02T10:00:00", Json::array({line(paracetamol, "A1", 2, 10, 4)}), 20, 20, cash);
    db->exec("DROP INDEX idx_sale_day_medicines_sold_lines");
    StartSteps::clear();
    OfflineDb::migrate(*db);
    EXPECT_EQ(StartSteps::now().step, StartStep::buildingSums);
    EXPECT_EQ(num(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_sale_day_medicines_sold_lines'")), 1);
    // Opened again with every index there: no step is named.
    StartSteps::clear();
    OfflineDb::migrate(*db);
    EXPECT_EQ(StartSteps::now().step, StartStep::none);
}

TEST(DaySumSpans, a_period_is_its_whole_months_and_the_days_around_and_between_them) {
    using Days = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* from;
        const char* end; // past the last day, as the reports compare it
        std::vector<std::string> months;
        Days days;
    } cases[] = {
        {"2026-01-01", "2026-01-32", {"2026-01"}, {}},
        // A month of 30 days ends at "-31": its days are read one by one.
        {"2026-11-01", "2026-11-31", {}, {{"2026-11-01", "2026-11-31"}}},
        {"2026-01-15", "2026-04-32", {"2026-02", "2026-03", "2026-04"},
         {{"2026-01-15", "2026-02-01"}, {"2026-02-32", "2026-03-01"}, {"2026-03-32", "2026-04-01"}}},
        {"2025-12-01", "2026-12-14", {"2025-12", "2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06",
                                       "2026-07", "2026-08", "2026-09", "2026-10", "2026-11"},
         {{"2025-12-32", "2026-01-01"}, {"2026-01-32", "2026-02-01"}, {"2026-02-32", "2026-03-01"},
          {"2026-03-32", "2026-04-01"}, {"2026-04-32", "2026-05-01"}, {"2026-05-32", "2026-06-01"},
          {"2026-06-32", "2026-07-01"}, {"2026-07-32", "2026-08-01"}, {"2026-08-32", "2026-09-01"},
          {"2026-09-32", "2026-10-01"}, {"2026-10-32", "2026-11-01"}, {"2026-11-32", "2026-12-14"}}},
        {"2026-03-05", "2026-03-06", {}, {{"2026-03-05", "2026-03-06"}}},
        {"", "", {}, {}},
        {"not a day", "zz", {}, {{"not a day", "zz"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.end);
        const SumSpans spans = sumSpans(c.from, c.end);
        EXPECT_EQ(spans.months, c.months);
        EXPECT_EQ(spans.days, c.days);
    }
}

} // namespace
} // namespace tillora::test
