// The clock checked against the data: a year behind the newest sale, shift
// or day end, or a year ahead of the last opening, is doubted once; a clock
// that agrees, a small step back or a shop shut for a long weekend is not.
#include "store/clock.h"
#include "store/clock_check.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Every test starts with one business in the database and an empty history for it, so a doubt can
// only come from rows or earlier checks the test itself made.
class ClockCheckTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        db->run("INSERT INTO businesses (companyName, business_category_id) VALUES ('Afya', 1)");
        biz = db->lastInsertId();
    }
    // Sets the clock, then runs the check at that moment. The check remembers things between
    // calls, so the order of calls within a test is part of what is tested.
    std::optional<ClockDoubt> checkAt(const char* now) {
        setNow(QString::fromLatin1(now));
        return ClockCheck::check(*db, biz);
    }
    Db* db = nullptr;
    int64_t biz = 0;
};

TEST_F(ClockCheckTest, a_clock_behind_the_newest_row_of_each_kind_is_doubted_once) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"sale", "INSERT INTO sales (business_id, created_at) VALUES (?, '2026-12-14 10:00:00')"},
        {"shift", "INSERT INTO shifts (business_id, opened_at, closed_at) VALUES (?, '2026-12-13 08:00:00', "
                  "'2026-12-14 10:00:00')"},
        {"day end", "INSERT INTO day_closures (business_id, close_date, created_at) VALUES (?, '2026-12-14', "
                    "'2026-12-14 10:00:00')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the rows of the case before, so that the newest row can only be of the kind this
        // case inserts.
        for (const char* table : {"sales", "shifts", "day_closures"}) db->run(std::string("DELETE FROM ") + table);
        // Forgets what earlier checks stored; otherwise a doubt already raised for the previous
        // case could keep this one quiet.
        db->run("DELETE FROM app_kv WHERE k LIKE 'clock_%'");
        db->run(c.sql, {biz});
        EXPECT_FALSE(checkAt("2026-12-14 10:05:00")) << "after it";
        EXPECT_FALSE(checkAt("2026-12-14 09:55:00")) << "a few minutes back";
        const auto doubt = checkAt("2025-12-14 10:00:00");
        ASSERT_TRUE(doubt) << "a year behind";
        EXPECT_EQ(doubt->kind, ClockDoubt::Kind::behind);
        EXPECT_EQ(doubt->what, c.what);
        // For the shift this is the closing time on the 14th, not the opening on the 13th.
        EXPECT_EQ(doubt->known, QDateTime::fromString("2026-12-14 10:00:00", "yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(ClockCheck::words(*doubt),
                  QString("The computer's clock says 14 Dec 2025, 10:00, earlier than the last %1 recorded (14 Dec 2026, "
                          "10:00). Sales made now would be dated before it. Set the computer's date and time right "
                          "before selling.")
                      .arg(c.what));
        // Still a year behind, ten minutes on, but the newest row is the same one, so no second
        // doubt.
        EXPECT_FALSE(checkAt("2025-12-14 10:10:00")) << "said once for that row";
    }
}

TEST_F(ClockCheckTest, a_clock_far_ahead_of_the_last_opening_is_doubted_once_and_a_long_weekend_is_not) {
    EXPECT_FALSE(checkAt("2026-12-11 18:00:00")) << "the first opening has nothing to compare";
    // About three and a half days after the check before it. This time becomes the last opening
    // that the next doubt is measured from: 15 Dec 2026 to 15 Dec 2027 is 365 days.
    EXPECT_FALSE(checkAt("2026-12-15 08:00:00")) << "shut over a long weekend";
    const auto doubt = checkAt("2027-12-15 08:00:00");
    ASSERT_TRUE(doubt) << "a year ahead";
    EXPECT_EQ(doubt->kind, ClockDoubt::Kind::ahead);
    EXPECT_EQ(ClockCheck::words(*doubt),
              "The computer's clock says 15 Dec 2027, 08:00, 365 days after the till was last opened (15 Dec 2026, "
              "08:00). If that is not right, set the computer's date and time right before selling.");
    EXPECT_FALSE(checkAt("2027-12-15 09:00:00")) << "said once";
    // Put right: now behind nothing stored (no sale was made meanwhile).
    EXPECT_FALSE(checkAt("2026-12-15 09:00:00"));
}

} // namespace
} // namespace tillora::test
