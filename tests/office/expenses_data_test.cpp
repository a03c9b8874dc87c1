// Expenses and other income, the logic under the screen: which entries a
// period holds, the totals by category, the entry form's values and its
// refusals, and what reaches the store.
#include "desk/kit/kit_fixture.h"
#include "office/expenses_data.h"
#include "store/api.h"
#include "store/clock.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Expenses and income run through the same functions, and a MoneyMode supplies the routes and
// column names that differ. The helpers therefore take the mode, and a test picks `expenses` or
// `incomes`.
class ExpensesDataTest : public KitTest {
protected:
    // Leaves exactly one payment type and one expense category made here, which the form tests
    // rely on when they expect the first choice.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        rent = category(expenses, "Rent");
    }
    int64_t category(const MoneyMode& mode, const std::string& name) {
        return asInt(Api::post(mode.categoryRoute(), Json{{"categoryName", name}})["data"]["id"]);
    }
    // An entry through the store, as the form sends it.
    int64_t entry(const MoneyMode& mode, double amount, const std::string& date, int64_t categoryId,
                  const std::string& what = "x") {
        // The date is sent just as the test wrote it, so the tests also cover a bare day, a time
        // without seconds and a time with them.
        return asInt(Api::post(mode.route(), Json{{"amount", amount},
                                                  {mode.categoryColumn(), categoryId},
                                                  {mode.forColumn(), what},
                                                  {"payment_type_id", cash},
                                                  {mode.dateColumn(), date}})["data"]["id"]);
    }
    MoneyPeriod period(const MoneyMode& mode, const QDate& from, const QDate& to) {
        return loadMoneyPeriod(db(), biz, mode, DateRange{from, to, QStringLiteral("Custom")});
    }
    // Lists the entries by their text in the order the period holds them, so one comparison checks
    // both which entries are in and how they are sorted.
    static QStringList whats(const MoneyPeriod& p, const MoneyMode& mode) {
        QStringList out;
        for (const Json& e : p.entries) out << textOf(e.value(mode.forColumn(), Json()));
        return out;
    }

    // The flag is true for income; everything else about a mode follows from it.
    const MoneyMode expenses{false};
    const MoneyMode incomes{true};
    int64_t biz = 0;
    int64_t cash = 0;
    int64_t rent = 0;
};

// The entries sit on the edges: midnight opening 1 December and 23:59:59 on the 31st are in, while
// the evening before and the midnight after are out. An end taken as the start of its day would
// lose the 300.
TEST_F(ExpensesDataTest, a_period_holds_the_entries_whose_day_lies_in_it_both_ends_included) {
    entry(expenses, 100, "2026-11-30T18:00", rent, "late November");
    entry(expenses, 200, "2026-12-01T00:00", rent, "first of December");
    entry(expenses, 300, "2026-12-31T23:59:59", rent, "last of December");
    entry(expenses, 400, "2027-01-01T00:00", rent, "January");
    struct Case {
        QDate from, to;
        QStringList want; // latest first
    };
    // The third range is a single day, whose two ends are the same date, and the last holds no
    // entries and must give an empty list, not an error.
    const Case cases[] = {
        {{2026, 12, 1}, {2026, 12, 31}, {"last of December", "first of December"}},
        {{2026, 11, 1}, {2026, 11, 30}, {"late November"}},
        {{2026, 12, 31}, {2026, 12, 31}, {"last of December"}},
        {{2026, 10, 1}, {2026, 10, 31}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        const MoneyPeriod p = period(expenses, c.from, c.to);
        EXPECT_EQ(whats(p, expenses), c.want);
    }
    // Only the two December entries count, 200 + 300 = 500, though four are stored.
    const MoneyPeriod december = period(expenses, {2026, 12, 1}, {2026, 12, 31});
    EXPECT_DOUBLE_EQ(december.sum, 500);
    EXPECT_EQ(moneySubtitle(december, DateRange{{2026, 12, 1}, {2026, 12, 31}, "Custom"}),
              QString::fromUtf8("2 entries \u00B7 KSh 500.00 \u00B7 1 Dec \u2013 31 Dec 2026"));
    // The joined names come along.
    EXPECT_EQ(december.entries[0]["category"], "Rent");
    EXPECT_EQ(december.entries[0]["paidBy"], "Cash");
    EXPECT_EQ(december.entries[0]["user"], "Otieno");
}

// The two entries whose category is deleted, 70 and 30, are added together as one "Other" of 100.
TEST_F(ExpensesDataTest, totals_by_category_largest_first_and_without_a_category_under_other) {
    const int64_t salaries = category(expenses, "Salaries");
    const int64_t gone = category(expenses, "Gone");
    entry(expenses, 50, "2026-03-02", rent);
    entry(expenses, 900, "2026-03-03", salaries);
    entry(expenses, 70, "2026-03-04", gone);
    entry(expenses, 30, "2026-03-05", gone);
    // A category removed later leaves its entries without one.
    db().run("DELETE FROM expense_categories WHERE id = ?", {gone});
    const MoneyPeriod p = period(expenses, {2026, 3, 1}, {2026, 3, 31});
    ASSERT_EQ(p.totals.size(), 3u);
    EXPECT_EQ(p.totals[0], (Json{{"category", "Salaries"}, {"total", 900.0}}));
    // "Other" takes its place by amount like any category, between 900 and 50, and is not pushed
    // to the end.
    EXPECT_EQ(p.totals[1], (Json{{"category", "Other"}, {"total", 100.0}}));
    EXPECT_EQ(p.totals[2], (Json{{"category", "Rent"}, {"total", 50.0}}));
    EXPECT_EQ(p.entries.size(), 4u) << "an entry without a category still shows";
}

// An expense is stored at the same moment as the income, so only the choice of tables can keep it
// out of the result.
TEST_F(ExpensesDataTest, income_reads_its_own_tables) {
    const int64_t consult = category(incomes, "Consultation");
    entry(incomes, 250, "2026-03-09T10:00", consult, "BP check");
    entry(expenses, 999, "2026-03-09T10:00", rent, "not income");
    const MoneyPeriod p = period(incomes, {2026, 3, 1}, {2026, 3, 31});
    EXPECT_EQ(whats(p, incomes), QStringList{"BP check"});
    EXPECT_EQ(p.totals[0]["category"], "Consultation");
}

// A sum of 0 gives a share of 0 instead of a division by zero, even with a total of 10, and a
// negative total gives 0 as well: -5 of 100 is not -0.05.
TEST_F(ExpensesDataTest, category_share_is_empty_when_the_period_adds_up_to_0) {
    const struct {
        double total, sum, share;
    } cases[] = {{50, 200, 0.25}, {0, 0, 0}, {10, 0, 0}, {200, 200, 1}, {-5, 100, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(categoryShare(c.total, c.sum), c.share) << c.total << "/" << c.sum;
}

TEST_F(ExpensesDataTest, the_amount_must_be_a_number_above_0_and_is_never_stored_as_0) {
    const MoneyChoices choices = loadMoneyChoices(db(), biz, expenses);
    // One form serves all the cases and only its amount changes. Its other values are valid first
    // choices, so a refusal can come from the amount alone.
    MoneyForm form = startingForm(Json(), choices, expenses, Clock::now());
    // Outer spaces are dropped, and a comma is accepted only where it groups thousands: "1,200" is
    // 1200 but "1,2" is refused. Empty, zero and negative amounts share one message, unreadable
    // text is quoted back, and the limit itself is still allowed.
    const struct {
        const char* typed;
        std::optional<double> amount; // none: refused with `message`
        const char* message;
    } cases[] = {
        {"1200", 1200, ""},
        {" 350.50 ", 350.5, ""},
        {"1,200", 1200, ""},
        {"12,345.60", 12345.6, ""},
        {"", std::nullopt, "Enter the amount."},
        {"0", std::nullopt, "Enter the amount."},
        {"-50", std::nullopt, "Enter the amount."},
        {"1.2.3", std::nullopt, "\"1.2.3\" is not an amount. Enter the amount in figures, such as 1,200 or 1200.50."},
        {"12abc", std::nullopt, "\"12abc\" is not an amount. Enter the amount in figures, such as 1,200 or 1200.50."},
        {"1,2", std::nullopt, "\"1,2\" is not an amount. Enter the amount in figures, such as 1,200 or 1200.50."},
        {"1000000000", 1000000000, ""},
        {"1000000000.01", std::nullopt, "The amount cannot be above 1,000,000,000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form.amount = QString::fromUtf8(c.typed);
        if (c.amount) {
            EXPECT_DOUBLE_EQ(moneyBody(form, expenses)["amount"].get<double>(), *c.amount);
            continue;
        }
        // Caught by hand because the message has to be compared too, which EXPECT_THROW does not
        // offer.
        try {
            moneyBody(form, expenses);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // Saving must refuse the same form before it reaches the table, so the rows are counted on
        // both sides of the attempt.
        const auto before = db().count("SELECT COUNT(*) FROM expenses");
        EXPECT_THROW(saveMoneyEntry(expenses, Json(), form), UserError);
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses"), before) << "nothing written";
    }
}

TEST_F(ExpensesDataTest, the_form_starts_from_the_entry_or_the_first_choices_and_now) {
    // Added after "Rent" yet sorted before it, so the check on the order below cannot pass by
    // order of creation.
    const int64_t transport = category(expenses, "Airtime");
    const MoneyChoices choices = loadMoneyChoices(db(), biz, expenses);
    ASSERT_EQ(choices.categories.size(), 2u);
    EXPECT_EQ(choices.categories[0]["categoryName"], "Airtime") << "by name";

    // An empty Json stands for a new entry; a stored row in its place makes the form an edit.
    const MoneyForm fresh = startingForm(Json(), choices, expenses, Clock::now());
    EXPECT_EQ(fresh.amount, "");
    EXPECT_EQ(fresh.categoryId, transport);
    EXPECT_EQ(fresh.paymentTypeId, cash);
    // Holds only while the clock stands still between the two calls.
    EXPECT_EQ(fresh.date, Clock::now());

    const Json stored = {{"id", 4},           {"amount", 75.5},          {"expense_category_id", rent},
                         {"expanseFor", "Bus"}, {"referenceNo", "QX1"},  {"note", "n"},
                         {"payment_type_id", Json()}, {"expenseDate", "2026-03-01 14:05:00"}};
    const MoneyForm edit = startingForm(stored, choices, expenses, Clock::now());
    EXPECT_EQ(edit.amount, "75.5");
    EXPECT_EQ(edit.what, "Bus");
    EXPECT_EQ(edit.categoryId, rent);
    EXPECT_EQ(edit.paymentTypeId, cash) << "none stored: the first";
    EXPECT_EQ(edit.date, QDateTime(QDate(2026, 3, 1), QTime(14, 5)));
    // A stored date that cannot be read falls back to the time passed in, so the form still opens
    // with a usable date.
    Json unreadable = stored;
    unreadable["expenseDate"] = "someday";
    EXPECT_EQ(startingForm(unreadable, choices, expenses, Clock::now()).date, Clock::now());

    // The way back from form to store: the date read with a space between day and time is sent
    // with a T, and its seconds are kept.
    const Json body = moneyBody(edit, expenses);
    EXPECT_EQ(body["expenseDate"], "2026-03-01T14:05:00");
    EXPECT_EQ(body["expanseFor"], "Bus");
}

// Follows one entry from the typed form to its row and its deletion, with a refused save in
// between.
TEST_F(ExpensesDataTest, save_and_delete_go_through_the_store_and_raise_the_data_tick) {
    const MoneyChoices choices = loadMoneyChoices(db(), biz, expenses);
    MoneyForm form = startingForm(Json(), choices, expenses, Clock::now());
    // Typed with a comma, and the text below with stray spaces, to show that 1500 and the trimmed
    // text are what gets stored.
    form.amount = "1,500";
    form.what = "  Rent March ";
    const int tick = DeskState::instance().dataTick();
    saveMoneyEntry(expenses, Json(), form);
    // Exactly one step for one save, so the tick is read just before it.
    EXPECT_EQ(DeskState::instance().dataTick(), tick + 1);
    const Json row = *db().queryOne("SELECT * FROM expenses");
    EXPECT_EQ(row["amount"], 1500.0);
    EXPECT_EQ(row["expanseFor"], "Rent March");
    EXPECT_EQ(row["user_id"], DeskState::instance().session()->userId);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Added expense'"), 1);

    // A refusal of the store comes back as it is, and nothing is written.
    form.categoryId = Json();
    try {
        saveMoneyEntry(expenses, Json(), form);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "Select a category.");
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses"), 1);

    // The text is made from the row read back after saving, and its date is the fixture's current
    // day, which the form started with.
    EXPECT_EQ(deleteLatestText(row, expenses), "Rent March \u00B7 KSh 1,500.00 on 10 Mar 2026");
    deleteMoneyEntry(expenses, row);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses"), 0);
    EXPECT_EQ(integrity(db()), "ok");
}

} // namespace
} // namespace tillora::test
