/*
 * Checks the dashboard's figures by writing rows straight into the database and reading them back
 * through the API, as a screen would. Most tests fix the clock first, because the week, month or
 * year reported is the one that holds the current moment. Rows are put just inside and just
 * outside a period, and some under a second business, with amounts chosen so that a row counted
 * wrongly changes the result. The last tests cover the shape of an answer with nothing to report
 * and the refusal of an unknown duration.
 */
#include "store/api.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

namespace tillora {
namespace {

// One signed-in business (id 1) and a neighbour (id 2) whose rows must never
// show in the figures.
class DashboardTest : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        // The owner's business has to go in before the neighbour, as the helpers below take 1 as
        // the default business and tests pass 2 for the neighbour.
        test::ownerWithBusiness(*db);
        db->run("INSERT INTO businesses (companyName) VALUES ('Neighbour Chemist')");
    }
    // The date is stored as the text given, so a test can place a sale on the exact first or last
    // second of a period. A negative lossProfit is a loss, a positive one a profit.
    void sale(const std::string& date, double total, double lossProfit = 0, int business = 1) {
        db->run("INSERT INTO sales (business_id, saleDate, totalAmount, lossProfit) VALUES (?, ?, ?, ?)",
                {business, date, total, lossProfit});
    }
    void purchase(const std::string& date, double total, int business = 1) {
        db->run("INSERT INTO purchases (business_id, purchaseDate, totalAmount) VALUES (?, ?, ?)",
                {business, date, total});
    }
    // Sets created_at explicitly, since the customer and supplier counts depend on when a party
    // was added.
    void party(const std::string& type, const std::string& createdAt, int business = 1) {
        db->run("INSERT INTO parties (business_id, name, type, created_at) VALUES (?, 'P', ?, ?)",
                {business, type, createdAt});
    }
    // Asks through the API and keeps only the "data" part; the message beside it is checked in the
    // test for an empty business.
    static Json figures(const std::string& duration) {
        return Api::get(QString::fromStdString("dashboard?duration=" + duration))["data"];
    }
    static std::vector<std::string> labels(const Json& list) {
        std::vector<std::string> out;
        for (const Json& e : list) out.push_back(e["date"].get<std::string>());
        return out;
    }
    // Keeps the order of the series, so a comparison checks which day or month an amount fell in
    // as well as its size.
    static std::vector<double> amounts(const Json& list) {
        std::vector<double> out;
        for (const Json& e : list) out.push_back(e["amount"].get<double>());
        return out;
    }
    static std::string day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

    Db* db = nullptr;
};

TEST_F(DashboardTest, the_week_runs_saturday_to_friday_and_buckets_each_day_under_its_own_date) {
    struct Case {
        const char* now;
        const char* saturday;
    };
    const Case cases[] = {
        {"2026-12-16 10:00:00", "2026-12-12"}, // a Wednesday
        {"2026-12-12 00:00:00", "2026-12-12"}, // a Saturday starts its own week
        {"2026-12-13 18:00:00", "2026-12-12"}, // a Sunday
        {"2026-12-18 23:59:59", "2026-12-12"}, // a Friday ends the week that began six days before
        {"2024-12-31 12:00:00", "2024-12-28"}, // across the year end
        {"2025-01-03 08:00:00", "2024-12-28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        // Several cases share the same week, so rows left from one would be added to the next.
        db->run("DELETE FROM sales");
        db->run("DELETE FROM purchases");
        setNow(c.now);
        const QDate first = QDate::fromString(c.saturday, QStringLiteral("yyyy-MM-dd"));
        // The day before the week, its seven days and the day after, with
        // amounts 1 to 9; the edges sit on the very first and last second.
        for (int k = 0; k < 9; ++k) {
            // k = 0 is the Friday before, 1 to 7 are Saturday to Friday, and 8 is the Saturday
            // after.
            const QDate d = first.addDays(k - 1);
            // The Friday before and the week's own Friday get the last second of the day, the
            // others the first, so both borders are tested from each side.
            const std::string time = k == 0 || k == 7 ? " 23:59:59" : " 00:00:00";
            sale(day(d) + time, k + 1);
            purchase(day(d) + time, 10 * (k + 1));
        }
        // The neighbour's sale falls on the Tuesday; if it leaked in, that day would show 105
        // instead of 5.
        sale(day(first.addDays(3)) + " 12:00:00", 100, 0, 2);

        const Json f = figures("weekly");
        EXPECT_EQ(labels(f["sales"]), (std::vector<std::string>{"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}));
        EXPECT_EQ(amounts(f["sales"]), (std::vector<double>{2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(amounts(f["purchases"]), (std::vector<double>{20, 30, 40, 50, 60, 70, 80}));
        // 2 + 3 + ... + 8 = 35; the 1 and the 9 belong to the weeks on either side.
        EXPECT_EQ(f["total_sales"], 35.0);
        EXPECT_EQ(f["total_purchase"], 350.0);
    }
}

TEST_F(DashboardTest, the_month_has_one_entry_per_day_of_that_month) {
    struct Case {
        const char* now;
        int days;
    };
    const Case cases[] = {
        {"2026-02-10 09:00:00", 28},
        {"2024-02-29 09:00:00", 29}, // leap year
        {"2026-04-01 09:00:00", 30},
        {"2026-12-31 23:00:00", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        db->run("DELETE FROM sales");
        setNow(c.now);
        const QDate now = QDate::fromString(QString::fromLatin1(c.now).left(10), QStringLiteral("yyyy-MM-dd"));
        const QDate first(now.year(), now.month(), 1);
        const QDate last(now.year(), now.month(), c.days);
        sale(day(first) + " 00:00:00", 5);
        sale(day(last) + " 23:59:59", 7);
        // Large beside the 5 and 7 inside the month, so one stray row from next door would be
        // plain in the total of 12.
        sale(day(first.addDays(-1)) + " 23:59:59", 1000); // last month
        sale(day(last.addDays(1)) + " 00:00:00", 1000);   // next month

        const Json f = figures("monthly");
        // Stops the test here if the length is wrong, because the entries are read by index below.
        ASSERT_EQ(f["sales"].size(), static_cast<size_t>(c.days));
        const auto l = labels(f["sales"]);
        EXPECT_EQ(l.front(), "01");
        // Index 8 is the ninth day, and days below ten keep their leading zero.
        EXPECT_EQ(l[8], "09");
        EXPECT_EQ(l.back(), std::to_string(c.days));
        const auto a = amounts(f["sales"]);
        EXPECT_EQ(a.front(), 5);
        EXPECT_EQ(a.back(), 7);
        EXPECT_EQ(f["total_sales"], 12.0);
        EXPECT_EQ(f["loss"].size(), static_cast<size_t>(c.days));
    }
}

TEST_F(DashboardTest, the_year_adds_up_each_month_under_english_names) {
    // The labels stay English whatever language the computer runs in.
    const QLocale before;
    // German would shorten some months differently, such as Mai, Okt and Dez, so a label taken
    // from the default locale would fail the comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale belongs to the whole process, so the destructor puts it back however the
    // test ends, and later tests don't run in German.
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    setNow("2026-06-15 12:00:00");
    sale("2026-01-01 00:00:00", 1);
    sale("2026-03-02 10:00:00", 20);
    sale("2026-03-31 23:59:59", 30);
    sale("2026-12-31 23:59:59", 400);
    sale("2025-12-31 23:59:59", 5000); // last year
    sale("2027-01-01 00:00:00", 5000); // next year
    purchase("2026-07-04 10:00:00", 60);

    const Json f = figures("yearly");
    EXPECT_EQ(labels(f["sales"]), (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                                                             "Sep", "Oct", "Nov", "Dec"}));
    // March holds both of its sales, 20 + 30 = 50, and months without any stay in the series as 0.
    EXPECT_EQ(amounts(f["sales"]), (std::vector<double>{1, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 400}));
    EXPECT_EQ(amounts(f["purchases"]), (std::vector<double>{0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f["total_sales"], 451.0);
    EXPECT_EQ(f["total_purchase"], 60.0);
}

TEST_F(DashboardTest, sales_split_into_profit_and_loss_where_nothing_made_counts_as_loss) {
    setNow("2026-03-10 09:30:00"); // a Tuesday: the week began Saturday 7 March
    sale("2026-03-07 10:00:00", 500, 80);
    sale("2026-03-07 11:00:00", 300, -50);
    sale("2026-03-07 12:00:00", 200, 0);
    sale("2026-03-09 12:00:00", 100, 0); // a day with only a sale that made nothing
    sale("2026-03-10 08:00:00", 400, 30);
    sale("2026-03-10 08:00:00", 400, -20, 2);
    sale("2026-03-06 23:59:59", 400, -70); // Friday of the week before

    const Json f = figures("weekly");
    // Profit and loss are split sale by sale, not netted per day: Saturday shows 80 here and -50
    // below, rather than 30 in one of them. Tuesday is the fourth entry.
    EXPECT_EQ(amounts(f["profit"]), (std::vector<double>{80, 0, 0, 30, 0, 0, 0}));
    EXPECT_EQ(amounts(f["loss"]), (std::vector<double>{-50, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f["total_profit"], 110.0);
    // The loss keeps its minus sign. Sales that made nothing add 0 to it, and the -70 of the
    // Friday before is left out.
    EXPECT_EQ(f["total_loss"], -50.0);
    // 500 + 300 + 200 + 100 + 400: sales count in full whether they made a profit, a loss or
    // nothing.
    EXPECT_EQ(f["total_sales"], 1500.0);
    EXPECT_LE(f["total_loss"].get<double>(), 0.0);
}

TEST_F(DashboardTest, counts_parties_added_in_the_period_and_all_stock) {
    setNow("2026-03-10 09:30:00");
    party("Retailer", "2026-03-01 00:00:00");
    party("Wholesaler", "2026-03-09 10:00:00");
    party("Dealer", "2026-03-31 23:59:59");
    party("Supplier", "2026-03-05 10:00:00");
    party("Retailer", "2026-02-28 23:59:59"); // added last month
    party("Supplier", "2026-04-01 00:00:00"); // next month
    party("Walk-in", "2026-03-05 10:00:00");  // no type the figures count
    party("Retailer", "2026-03-05 10:00:00", 2);
    party("Supplier", "2026-03-05 10:00:00", 2);
    // Stock counts whatever the period; expired is before today, and a batch
    // without an expiry date never is.
    for (const auto& [stock, expiry, business] : std::vector<std::tuple<double, Json, int>>{
             {10.5, "2026-03-09", 1}, {4.25, "2026-03-10", 1}, {3, nullptr, 1}, {2, "", 1}, {100, "2020-01-01", 2}})
        db->run("INSERT INTO stocks (business_id, productStock, expire_date) VALUES (?, ?, ?)", {business, stock, expiry});

    const Json f = figures("monthly");
    // Retailer, Wholesaler and Dealer all count as customers, and the first and last second of
    // March are both inside the month.
    EXPECT_EQ(f["total_customers"], 3);
    EXPECT_EQ(f["total_suppliers"], 1);
    // The business's own batches add up to 10.5 + 4.25 + 3 + 2 = 19.75, given as 19: the fraction
    // is dropped, not rounded.
    EXPECT_EQ(f["total_medicine"], 19);
    // Only the batch dated 9 March has expired, 10.5 given as 10; the one dated today, 10 March,
    // still counts as good.
    EXPECT_EQ(f["expired_medicine"], 10);
    // The week runs from 7 to 13 March, which leaves only the Wholesaler added on the 9th.
    EXPECT_EQ(figures("weekly")["total_customers"], 1);
}

TEST_F(DashboardTest, a_business_without_activity_gets_zeros_in_the_documented_order) {
    sale("2026-03-10 08:00:00", 400, 30, 2);
    for (const char* duration : {"weekly", "monthly", "yearly"}) {
        SCOPED_TRACE(duration);
        const Json answer = Api::get(QString::fromLatin1("dashboard?duration=") + duration);
        EXPECT_EQ(answer["message"], "Data fetched successfully.");
        const Json& f = answer["data"];
        std::vector<std::string> keys;
        for (const auto& [k, v] : f.items()) keys.push_back(k);
        // The keys are compared as a list, so a change in their order fails as surely as a missing
        // key.
        EXPECT_EQ(keys, (std::vector<std::string>{"total_customers", "total_suppliers", "total_medicine",
                                                   "expired_medicine", "total_loss", "total_profit", "total_sales",
                                                   "total_purchase", "sales", "purchases", "loss", "profit"}));
        for (const char* k : {"total_customers", "total_suppliers", "total_medicine", "expired_medicine", "total_loss",
                              "total_profit", "total_sales", "total_purchase"})
            EXPECT_EQ(f[k], 0) << k;
        for (const char* series : {"sales", "purchases", "loss", "profit"}) {
            // Without this an empty series would pass, as the loop below would have nothing to
            // check.
            ASSERT_FALSE(f[series].empty());
            for (const Json& e : f[series]) {
                // Checked apart from the value, because an integer 0 compares equal to 0.0 and
                // would slip through.
                EXPECT_TRUE(e["amount"].is_number_float());
                EXPECT_EQ(e["amount"], 0.0) << series;
            }
        }
    }
}

TEST_F(DashboardTest, an_unknown_duration_is_refused_with_an_error_body) {
    // No duration, an empty one, a wrong capital, an unknown word and a trailing space: the match
    // is exact, with no default to fall back on.
    for (const char* query : {"dashboard", "dashboard?duration=", "dashboard?duration=Weekly",
                              "dashboard?duration=daily", "dashboard?duration=weekly%20"}) {
        SCOPED_TRACE(query);
        HttpRequest r;
        r.url = Api::u(QString::fromLatin1(query));
        r.headers = Api::headers();
        // Sent to the dispatcher directly, so that the status and the raw body can both be
        // examined.
        const HttpResponse answer = OfflineApi::instance().dispatch(r);
        EXPECT_EQ(answer.status, 400);
        // Parsing with exceptions off turns a body that is not JSON into a failed comparison
        // instead of a throw.
        EXPECT_EQ(Json::parse(answer.body.toStdString(), nullptr, false), (Json{{"error", "Invalid duration"}}));
    }
}

} // namespace
} // namespace tillora
