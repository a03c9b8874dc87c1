// The day end and the shift handover count one drawer the same way: the same
// movements, run through both, give the same expected cash and the same over
// or short to the cent, shown and stored. Only cash counts: sales less their
// change, cash debt payments and income, less cash expenses and refunds;
// M-Pesa, card and credit never touch the drawer.
#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/selling/return_request.h"
#include "office/day_end_data.h"
#include "office/day_end_screen.h"
#include "office/drawer_cash.h"
#include "office/shift_data.h"
#include "office/shift_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tillora::test {
namespace {

// The ways a step can pay, and the keys of `types`. Credit has no value here: a sale is on credit
// when its rows add up to less than its lines.
enum class Pay { cash, mpesa, card };

// One movement of money during a day (and its shift).
struct Step {
    enum class Kind { sale, refund, debt, income, expense } kind;
    double amount = 0;                          // refund, debt, income or expense
    Pay pay = Pay::cash;                        // debt, income or expense
    std::vector<double> lines = {};             // a sale: one unit at each price
    std::vector<std::pair<Pay, double>> rows = {}; // a sale's payments as the till posts them
    // The change is posted beside the cash row and does not lower it again: a 1,000 note for goods
    // of 614 is a row of 614 with a change of 386.
    double change = 0;                          // a sale's change, taken off its cash row
};
// A sale; what the rows leave unpaid is owed by the customer.
Step sale(std::vector<double> lines, std::vector<std::pair<Pay, double>> rows, double change = 0) {
    return {Step::Kind::sale, 0, Pay::cash, std::move(lines), std::move(rows), change};
}
// One unit of the newest sale line priced `price` comes back.
Step refund(double price) { return {Step::Kind::refund, price}; }
// A customer's payment against the sale that owes the most.
Step debt(double amount, Pay pay) { return {Step::Kind::debt, amount, pay}; }
Step income(double amount, Pay pay) { return {Step::Kind::income, amount, pay}; }
Step expense(double amount, Pay pay) { return {Step::Kind::expense, amount, pay}; }

// One day's movements and the figures both closings must reach. The float and the count are kept
// as text because the closings take them as typed, with or without a thousands comma.
struct DrawerCase {
    const char* name;
    const char* floatText;
    std::vector<Step> steps;
    const char* counted;
    // Compared with ==, so the code under test must return exactly the double this literal gives,
    // not merely one close to it.
    double expected;
    // The count less the expected cash, so short is negative: 5,490 counted against 5,491.84
    // expected gives -1.84.
    double variance;
};

class DrawerCashTest : public KitTest {
protected:
    // Signs in before anything else, because the session is dereferenced on the next line, then
    // creates what the steps refer to by id: payment types, a customer and one category each for
    // income and expense.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        session = *DeskState::instance().session();
        types[Pay::cash] = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        types[Pay::mpesa] = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        types[Pay::card] = asInt(Api::post("payment-types", Json{{"name", "Card"}})["data"]["id"]);
        customer = addParty("Wanjiru Kamau", "Retailer", "0712345678");
        incomeCat = asInt(Api::post("income-categories", Json{{"categoryName", "Consultation"}})["data"]["id"]);
        expenseCat = asInt(Api::post("expense-categories", Json{{"categoryName", "Sundry"}})["data"]["id"]);
    }

    // Gives the product sold at a price and adds it on first use, so a price used again, such as
    // 137.37 in two cases, sells from the same product and batch. The price is matched as an exact
    // double, which holds because equal literals give equal keys.
    int64_t productAt(double price) {
        auto& id = products[price];
        // A price looked up for the first time has just been inserted with id 0, which marks it as
        // not yet added. The new key already counts in size(), so the first product is "Item 1".
        if (!id) id = addProduct("Item " + std::to_string(products.size()), {{"B", 1000, "2028-01-31", price / 2, price}});
        return id;
    }

    // Runs the steps of a day as the till and the back office record them,
    // dated on `day` and recorded at 09:00 of it.
    void run(const QDate& day, const std::vector<Step>& steps) {
        const std::string at = sqlDay(day).toStdString();
        // 09:00 falls between the 08:00 opening and the 18:00 closing the tests set, so what is
        // recorded here belongs to the open shift. The dates sent in the bodies are separate from
        // this clock.
        setNow(sqlDay(day) + QStringLiteral(" 09:00:00"));
        for (const Step& s : steps) {
            switch (s.kind) {
            // The totals are worked out from the step, so a case cannot contradict itself: a line
            // of 2,500.40 with a cash row of 1,000 posts paid 1,000 and due 1,500.40.
            case Step::Kind::sale: {
                Json lines = Json::array(), rows = Json::array();
                double total = 0, paid = 0;
                for (const double price : s.lines) {
                    lines.push_back({{"product_id", productAt(price)}, {"batch_no", "B"}, {"quantities", 1},
                                     {"price", price}, {"purchase_price", price / 2}, {"lossProfit", price / 2}});
                    total += price;
                }
                for (const auto& [pay, amount] : s.rows) {
                    rows.push_back({{"payment_type_id", types[pay]}, {"amount", amount}});
                    paid += amount;
                }
                // The payment rows travel as a JSON string inside the body, hence dump(), while
                // the products go as a real array.
                Json body = {{"products", lines},           {"saleDate", at + "T09:30:00"},
                             {"totalAmount", total},        {"paidAmount", paid},
                             {"dueAmount", total - paid},   {"change_amount", s.change},
                             {"discountAmount", 0},         {"payment_types", rows.dump()}};
                // Only a sale that leaves something owing names the customer. The half cent keeps
                // a rounding remainder from the sums above from counting as a debt.
                if (total - paid > 0.005) body["party_id"] = customer;
                Api::post("sales", body);
                break;
            }
            case Step::Kind::refund: {
                // All cases share one database, so the highest id matters: the second case sells
                // at 137.37 again and its refund must take that day's line, not the first case's.
                // The result is dereferenced, so a refund step has to follow a sale at its price.
                const Json line = *db().queryOne("SELECT id, sale_id FROM sale_details WHERE ABS(price - ?) < 0.001 "
                                                 "ORDER BY id DESC LIMIT 1",
                                                 {s.amount});
                const ReturnForm form = buildSaleReturn(db(), biz, asInt(line["sale_id"]),
                                                        {{asInt(line["id"]), QStringLiteral("1")}}, Clock::now());
                // A failed ASSERT leaves only this helper, not the test that called it, so a
                // caller that must not go on has to check HasFatalFailure() afterwards.
                ASSERT_DOUBLE_EQ(form.refund, s.amount);
                Api::form("sales-return", form.fields);
                break;
            }
            // The invoice is looked up when the step runs. In the second case the first debt
            // payment goes to the sale of 3,000, which owes more than the 1,500.40 left on the
            // other. Debts outlive their case, so a later payment can land on an earlier day's
            // sale.
            case Step::Kind::debt:
                Api::post("dues", Json{{"party_id", std::to_string(customer)},
                                       {"payDueAmount", s.amount},
                                       {"payment_type_id", types[s.pay]},
                                       {"paymentDate", at + "T12:00:00"},
                                       {"invoiceNumber", db().text("SELECT invoiceNumber FROM sales WHERE dueAmount > 0 "
                                                                   "ORDER BY dueAmount DESC, id DESC LIMIT 1")}});
                break;
            case Step::Kind::income:
            // Income and expense post the same values and differ only in the route and in the
            // names of the category and date fields.
            case Step::Kind::expense: {
                const bool in = s.kind == Step::Kind::income;
                Api::post(in ? "incomes" : "expenses",
                          Json{{"amount", s.amount},
                               {"payment_type_id", types[s.pay]},
                               {in ? "income_category_id" : "expense_category_id", in ? incomeCat : expenseCat},
                               {in ? "incomeDate" : "expenseDate", at + "T12:00:00"}});
                break;
            }
            }
        }
    }

    int64_t biz = 0, customer = 0, incomeCat = 0, expenseCat = 0;
    TlSession session;
    // Filled in SetUp for each Pay value. A value added to the enum needs an entry there too, or
    // operator[] would quietly give id 0.
    std::map<Pay, int64_t> types;
    std::map<double, int64_t> products;
};

// The user's drawer: a float of 1,000, a cash sale of 614 paid with a 1,000
// note, and 137.37 of it refunded in cash.
const DrawerCase kUsersDrawer = {"float, a cash sale with change, a cash refund",
                                 "1,000",
                                 {sale({137.37, 476.63}, {{Pay::cash, 614}}, 386), refund(137.37)},
                                 "1,476.63",
                                 1476.63,
                                 0};

// Each case runs one day through both closings: open a shift, record the steps, read both sets of
// figures, close the shift, then close the day with the same float and count. The doubles are
// compared exactly on purpose, so a result left unrounded fails.
TEST_F(DrawerCashTest, day_end_and_shift_handover_expect_the_same_cash_and_variance_to_the_cent) {
    // The last case shows why rounding matters: 0.10 + 0.20 + 0.10 should be 0.40, and a count of
    // 0.41 should be over by 0.01, yet in plain doubles 0.41 - 0.40 comes out slightly below 0.01.
    const std::vector<DrawerCase> cases = {
        kUsersDrawer,
        {"every kind of movement, only the cash counted",
         "2500",
         {sale({137.37, 476.63}, {{Pay::cash, 614}}, 386),           // cash with change
          sale({850.50}, {{Pay::mpesa, 850.50}}),                     // M-Pesa
          sale({1200.75}, {{Pay::cash, 200.75}, {Pay::mpesa, 1000}}), // split
          sale({3000}, {}),                                           // on credit, nothing paid
          sale({2500.40}, {{Pay::cash, 1000}}),                       // on credit, part paid in cash
          refund(137.37),
          debt(1234.56, Pay::cash),
          debt(500, Pay::mpesa),
          income(300.10, Pay::cash),
          income(450, Pay::mpesa),
          expense(220.20, Pay::cash),
          expense(5000, Pay::mpesa),
          expense(75, Pay::card)},
         "5,490",
         // 2,500 + 614 + 200.75 + 1,000 + 1,234.56 + 300.10 - 220.20 - 137.37
         5491.84,
         -1.84},
        {"M-Pesa, card and credit leave the float alone",
         "500",
         {sale({99.99}, {{Pay::mpesa, 99.99}}), sale({45.50}, {{Pay::card, 45.50}}), sale({700}, {}),
          debt(300, Pay::mpesa), income(1000, Pay::mpesa), expense(2000, Pay::mpesa), expense(10, Pay::card)},
         "500",
         500,
         0},
        {"cents that binary fractions do not hold",
         "0.10",
         {sale({0.20}, {{Pay::cash, 0.20}}), income(0.10, Pay::cash)},
         "0.41",
         0.40,
         0.01},
    };
    // Every case gets a day of its own, which keeps its movements out of the other cases' day
    // figures and lets each day be closed once.
    QDate day(2026, 3, 1);
    for (const DrawerCase& c : cases) {
        SCOPED_TRACE(c.name);
        setNow(sqlDay(day) + QStringLiteral(" 08:00:00"));
        const int64_t shift = openShift(session, QString::fromUtf8(c.floatText));
        run(day, c.steps);
        // Stops the test when a refund assertion failed inside run(), since the figures of a half
        // recorded day would only add misleading failures.
        if (HasFatalFailure()) return;
        setNow(sqlDay(day) + QStringLiteral(" 18:00:00"));

        // What each screen works out before closing.
        const double openingFloat = typedAmount(QString::fromUtf8(c.floatText), QStringLiteral("float"));
        // Both figures are read while the shift is still open, and neither includes the float,
        // which is passed to expected() below.
        const DayFigures f = loadDayFigures(db(), biz, day);
        const ShiftView v = loadShiftView(db(), biz);
        EXPECT_EQ(f.expected(openingFloat), c.expected);
        EXPECT_EQ(v.takings.expected(openingFloat), c.expected);
        EXPECT_EQ(f.drawer.sales, f.cash()) << "the cash sales shown are the cash the drawer kept";
        EXPECT_EQ(v.takings.drawer.sales, v.takings.cash());

        // What each stores when closed with the same count.
        const ClosedShift closed = closeShift(session, shift, QString::fromUtf8(c.counted), {});
        EXPECT_EQ(closed.expected, c.expected);
        EXPECT_EQ(closed.variance, c.variance);
        // Reads the row back so that the stored figures are checked as well as those closeShift
        // returned.
        const Json stored = *db().queryOne("SELECT opening_float, cash_in, cash_out, expected_cash, variance "
                                           "FROM shifts WHERE id = ?",
                                           {shift});
        EXPECT_EQ(asNum(stored["expected_cash"]), c.expected);
        EXPECT_EQ(asNum(stored["variance"]), c.variance);
        // This sum is done here in doubles and not rounded, so it may miss the expected cash by a
        // tiny binary remainder; hence a tolerance where the checks above are exact.
        EXPECT_NEAR(asNum(stored["opening_float"]) + asNum(stored["cash_in"]) - asNum(stored["cash_out"]), c.expected,
                    0.001)
            << "the stored cash in and out add up to the expected cash";
        const Json row = closeDay(session, day, QString::fromUtf8(c.floatText), QString::fromUtf8(c.counted), {}, false);
        EXPECT_EQ(asNum(row["expected_cash"]), c.expected);
        EXPECT_EQ(asNum(row["variance"]), c.variance);
        // -0.0 equals 0, so the comparison above cannot tell them apart; only the sign bit shows a
        // zero that would print with a minus.
        if (c.variance == 0) EXPECT_FALSE(std::signbit(asNum(row["variance"]))) << "never -0.00";
        day = day.addDays(1);
    }
    EXPECT_EQ(integrity(db()), "ok");
}

// Takes the same drawer through the two real screens, typing the count as a user would, and checks
// the texts on show before closing and the stored rows after it.
TEST_F(DrawerCashTest, both_screens_show_and_store_the_users_drawer_as_it_is) {
    const QDate day(2026, 3, 10);
    setNow(QStringLiteral("2026-03-10 08:00:00"));
    openShift(session, "1,000");
    run(day, kUsersDrawer.steps);
    setNow(QStringLiteral("2026-03-10 18:00:00"));

    auto* shiftScreen = new ShiftScreen(window.get());
    window->show();
    shiftScreen->show();
    QApplication::processEvents();
    settleScreen(shiftScreen);
    // Finds a line by its "label" property and returns its "amount". A line that is absent gives
    // "(none)", so the check fails with a readable text.
    const auto line = [&](const char* label) {
        for (QWidget* w : shiftScreen->findChildren<QWidget*>("shiftLine"))
            if (w->property("label").toString() == QString::fromUtf8(label)) return w->property("amount").toString();
        return QStringLiteral("(none)");
    };
    EXPECT_EQ(line("Cash sales"), "KSh 614.00");
    EXPECT_EQ(line("Cash refunds"), "KSh 137.37");
    EXPECT_EQ(line("Expected in drawer"), "KSh 1,476.63");
    shiftScreen->findChild<DeskField*>("shiftCounted")->setText("1,476.63");
    QApplication::processEvents();
    // Several labels may carry this name, so the visible one is taken. It exists to be read only
    // once the count has been typed and the events processed.
    QLabel* badge = nullptr;
    for (QLabel* b : shiftScreen->findChildren<QLabel*>("shiftBadge"))
        if (b->isVisible()) badge = b;
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "Over KSh 0.00");
    shiftScreen->findChild<QPushButton*>("shiftClose")->click();
    EXPECT_EQ(db().number("SELECT expected_cash FROM shifts"), 1476.63);
    EXPECT_EQ(db().number("SELECT variance FROM shifts"), 0);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Closed shift'"), "variance 0.00");
    // The window is the parent and would keep the screen alive, so it is deleted here, before the
    // day end screen is built in the same window.
    delete shiftScreen;

    auto* dayScreen = new DayEndScreen(window.get());
    dayScreen->show();
    QApplication::processEvents();
    settleScreen(dayScreen);
    dayScreen->floatField()->setText(QStringLiteral("1,000"));
    dayScreen->countedField()->setText(QStringLiteral("1,476.63"));
    EXPECT_EQ(dayScreen->findChild<QLabel*>("dayExpected")->text(), "KSh 1,476.63");
    QStringList texts;
    // Here the word and the amount are separate labels, collected in child order, while the shift
    // badge holds both in one text.
    for (const QLabel* l : dayScreen->findChild<QWidget*>("dayVariance")->findChildren<QLabel*>()) texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Over", "KSh 0.00"}));
    dayScreen->closeDay();
    EXPECT_EQ(db().number("SELECT expected_cash FROM day_closures"), 1476.63);
    EXPECT_EQ(db().number("SELECT variance FROM day_closures"), 0);
    delete dayScreen;
}

TEST_F(DrawerCashTest, a_payment_to_a_supplier_without_an_invoice_is_not_cash_taken_in) {
    // A supplier's opening balance paid in cash: no invoice, so neither a sale
    // nor a purchase is named, but the money went out, not in.
    const int64_t supplier = addParty("Dawa Ltd", "Supplier", "0722000111");
    Api::put("parties/" + QString::number(supplier),
             Json{{"name", "Dawa Ltd"}, {"phone", "0722000111"}, {"type", "Supplier"}, {"due", "800"}});
    setNow(QStringLiteral("2026-03-10 08:00:00"));
    openShift(session, "100");
    setNow(QStringLiteral("2026-03-10 09:00:00"));
    Api::post("dues", Json{{"party_id", std::to_string(supplier)}, {"payDueAmount", 300},
                           {"payment_type_id", types[Pay::cash]}, {"paymentDate", "2026-03-10T09:00:00"}});
    // Proves the setup first: without a stored payment that names neither a sale nor a purchase,
    // the zeros below would show nothing.
    ASSERT_EQ(db().count("SELECT COUNT(*) FROM due_collects WHERE purchase_id IS NULL AND sale_id IS NULL"), 1);
    // The period is cut in two ways, by calendar day as the day end does and from the moment the
    // shift opened, and the payment must stay out of the debts in both.
    EXPECT_EQ(readDrawerCash(db(), biz, DrawerPeriod::day(QDate(2026, 3, 10))).debts, 0);
    EXPECT_EQ(readDrawerCash(db(), biz, DrawerPeriod::since("2026-03-10 08:00:00")).debts, 0);
    EXPECT_EQ(loadShiftView(db(), biz).takings.expected(100), 100);
}

} // namespace
} // namespace tillora::test
