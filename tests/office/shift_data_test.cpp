// The shift's figures and its two writes, without the screen: what counts in
// the drawer, what a typed float or count may be, one open shift, and a close
// that counts every sale up to its own moment.
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/kit_fixture.h"
#include "office/credit_data.h"
#include "office/day_end_data.h"
#include "office/mpesa_data.h"
#include "office/shift_data.h"
#include "platform/secrets.h"
#include "store/clock.h"
#include "store/errors.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

#include <functional>

namespace tillora::test {
namespace {

// Signs in once per test, then works through the office functions the screens call and reads the
// stored rows back by SQL. Tests move the shared Clock with at, write rows with the helpers below,
// and open and close shifts with openShift and closeShift.
class ShiftDataTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        session = *DeskState::instance().session();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        // Not "Cash": the store refuses the name twice, so it is written here.
        db().run("INSERT INTO payment_types (business_id, name) VALUES (?, 'cash')", {session.businessId});
        // Has to be read before addProduct, whose own inserts would move the last id. The tests
        // expect money of this lower-case type under other payments.
        card = db().lastInsertId();
        medicine = addProduct("Panadol", {{"B1", 1000, "2027-12-31", 5, 10}});
    }
    // The time stays set until the next at, so call it before the rows it should stamp. The text
    // has no zone and is read as local time.
    static void at(const char* time) { Clock::set(QDateTime::fromString(QString::fromUtf8(time), Qt::ISODate)); }
    // The two factors multiply back to the amount: 500 is passed as 50 and 10. saleDate is a fixed
    // default that does not follow at(), so the date on a sale and the moment it is recorded can
    // differ.
    int64_t sale(double amount, int64_t type, const std::string& saleDate = "2026-03-10T09:30:00") {
        return addSale({{medicine, "B1", amount / 10, 10}}, type, amount, 0, saleDate);
    }
    // The table name is joined into the SQL because a name cannot be a bound parameter; callers
    // pass literals. created_at comes from Clock, so the row falls where the last at() put it.
    void money(const char* table, double amount, int64_t type) {
        db().run(std::string("INSERT INTO ") + table +
                     " (business_id, amount, payment_type_id, created_at) VALUES (?, ?, ?, ?)",
                 {session.businessId, amount, type, sstr(Clock::now().toString("yyyy-MM-dd HH:mm:ss"))});
    }
    // A supplier payment differs from a customer's by its purchase_id alone: set for a supplier,
    // null for a customer.
    void debtPayment(double amount, int64_t type, bool supplier) {
        db().run("INSERT INTO due_collects (business_id, purchase_id, payDueAmount, payment_type_id, created_at) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {session.businessId, supplier ? Json(1) : Json(), amount, type,
                  sstr(Clock::now().toString("yyyy-MM-dd HH:mm:ss"))});
    }
    // count hands back the first integer of the query, which here is the shift's id and not a
    // number of rows. It relies on the business having at most one open shift.
    int64_t openShiftId() {
        return db().count("SELECT id FROM shifts WHERE business_id = ? AND closed_at IS NULL", {session.businessId});
    }
    // Counts over the whole log, whichever business wrote the row, so a test with two businesses
    // must take its count before the other one acts.
    int64_t audits(const char* action) {
        return db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {action});
    }

    // A copy of the signed-in session, so a test can change its business or go on using it after
    // the sign-in is cleared.
    TlSession session;
    int64_t cash = 0, mpesa = 0, card = 0, medicine = 0;
};

TEST_F(ShiftDataTest, the_drawer_counts_cash_only_and_only_what_was_recorded_since_opening) {
    at("2026-03-10T07:00:00");
    // This sale carries the default date of 09:30, later than the opening at 08:00, yet it must
    // stay out: what matters is when it was recorded, not its date.
    sale(900, cash); // before the shift
    at("2026-03-10T08:00:00");
    openShift(session, "1,000");
    at("2026-03-10T09:00:00");
    sale(500, cash);
    sale(300, mpesa, "2026-03-01T10:00:00"); // dated earlier, recorded during the shift
    sale(70, card);
    debtPayment(200, cash, false);
    debtPayment(150, cash, true); // paid to a supplier
    debtPayment(100, mpesa, false);
    money("incomes", 50, cash);
    money("incomes", 80, mpesa);
    money("expenses", 40, cash);
    money("expenses", 60, mpesa);

    // Sales are 500 + 300 + 70 = 870. Cash in is the 500 sale, the customer's 200 and the 50
    // income, 750 in all; cash out is the 40 expense. The supplier's 150 is in neither figure.
    // Expected is 1000 + 750 - 40 = 1710.
    const ShiftView v = loadShiftView(db(), session.businessId);
    ASSERT_TRUE(v.open);
    EXPECT_EQ(asNum(v.open->value("opening_float", Json())), 1000);
    EXPECT_DOUBLE_EQ(v.takings.sales, 870);
    EXPECT_DOUBLE_EQ(v.takings.cash(), 500);
    EXPECT_DOUBLE_EQ(v.takings.mpesa(), 300);
    EXPECT_DOUBLE_EQ(v.takings.other(), 70) << "a type named \"cash\" is not the drawer's";
    EXPECT_DOUBLE_EQ(v.takings.drawer.cashIn(), 750);
    EXPECT_DOUBLE_EQ(v.takings.drawer.cashOut(), 40);
    EXPECT_DOUBLE_EQ(v.takings.expected(1000), 1710);

    // 1700 counted against 1710 expected leaves -10: a shortfall is negative. The spaces around
    // the note are gone from the stored row.
    const ClosedShift c = closeShift(session, openShiftId(), "1700", "  short by ten  ");
    // No WHERE is needed while this test has a single shift. Comparing the row as one object shows
    // every stored figure at once when one of them differs.
    const Json row = *db().queryOne("SELECT closed_by, sales_total, cash_sales, mpesa_sales, other_sales, cash_in, "
                                    "cash_out, expected_cash, counted_cash, variance, notes FROM shifts");
    EXPECT_EQ(row, Json({{"closed_by", "Otieno"},
                         {"sales_total", 870.0},
                         {"cash_sales", 500.0},
                         {"mpesa_sales", 300.0},
                         {"other_sales", 70.0},
                         {"cash_in", 750.0},
                         {"cash_out", 40.0},
                         {"expected_cash", 1710.0},
                         {"counted_cash", 1700.0},
                         {"variance", -10.0},
                         {"notes", "short by ten"}}));
    EXPECT_EQ(c.variance, -10);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Closed shift'"), "variance -10.00");
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Opened shift'"), "float 1,000");
}

TEST_F(ShiftDataTest, a_shift_counts_every_row_recorded_while_it_was_open_whatever_the_clock_said) {
    struct Case {
        const char* name;
        const char* openedAt;
        const char* rungAt;
    };
    // In both cases the rows are rung at an earlier clock time than the opening, so picking rows
    // with created_at after opened_at would find none of them. The second round also meets the
    // first round's debt, income and expense rows, stamped 09:00 on the day it opens at 08:00;
    // they must not be counted again.
    const Case cases[] = {
        {"opened with the clock a year ahead, then put right", "2027-03-10T08:00:00", "2026-03-10T09:00:00"},
        {"opened right, then the clock a year behind", "2026-03-10T08:00:00", "2025-03-10T09:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at("2026-03-10T07:00:00");
        sale(900, cash); // before the shift
        money("incomes", 30, cash);
        at(c.openedAt);
        openShift(session, "1,000");
        at(c.rungAt);
        sale(500, cash);
        debtPayment(200, cash, false);
        money("incomes", 50, cash);
        money("expenses", 40, cash);
        const ShiftView v = loadShiftView(db(), session.businessId);
        EXPECT_DOUBLE_EQ(v.takings.sales, 500);
        EXPECT_DOUBLE_EQ(v.takings.cash(), 500);
        EXPECT_DOUBLE_EQ(v.takings.drawer.cashIn(), 750);
        EXPECT_DOUBLE_EQ(v.takings.drawer.cashOut(), 40);
        // The count is 1000 + 750 - 40, typed with its comma. Closing also lets the next round
        // open a shift, since both rounds share one database.
        const ClosedShift closed = closeShift(session, openShiftId(), "1,710", "");
        EXPECT_EQ(closed.expected, 1710);
        EXPECT_EQ(closed.variance, 0);
    }
}

TEST_F(ShiftDataTest, closing_reads_the_takings_again_in_its_own_transaction) {
    at("2026-03-10T08:00:00");
    openShift(session, "200");
    const ShiftView before = loadShiftView(db(), session.businessId); // what a screen showed
    at("2026-03-10T08:30:00");
    sale(450, cash); // rung up while that screen stood open
    // The old view supplies just the id. Its takings were read before the 450 sale, so 200 + 450 =
    // 650 can come only from a fresh reading made while closing.
    const ClosedShift c = closeShift(session, asInt(before.open->value("id", Json())), "650", "");
    EXPECT_EQ(c.expected, 650);
    EXPECT_EQ(db().number("SELECT expected_cash FROM shifts"), 650);
    EXPECT_EQ(db().number("SELECT variance FROM shifts"), 0);
}

TEST_F(ShiftDataTest, a_float_or_count_that_is_not_an_amount_is_refused_and_nothing_is_written) {
    // Empty and blank text are refused too, not taken as 0, and so is text that merely starts with
    // a number, such as 12abc.
    for (const char* typed : {"abc", "-5", "", "  ", "1.2.3", "12abc"}) {
        SCOPED_TRACE(typed);
        EXPECT_THROW(openShift(session, QString::fromUtf8(typed)), UserError);
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts"), 0);
    EXPECT_EQ(audits("Opened shift"), 0);

    // That this opens shows the refused attempts left no open shift behind, which would have
    // blocked it.
    openShift(session, "1,000");
    EXPECT_EQ(db().number("SELECT opening_float FROM shifts"), 1000);
    const int64_t id = openShiftId();
    // The same shift is tried each time, so a refused count must leave it open and unlogged for
    // the next try.
    for (const char* typed : {"abc", "-5", "", "1.2.3"}) {
        SCOPED_TRACE(typed);
        EXPECT_THROW(closeShift(session, id, QString::fromUtf8(typed), "note"), UserError);
    }
    EXPECT_EQ(openShiftId(), id) << "still open";
    EXPECT_EQ(audits("Closed shift"), 0);
}

TEST_F(ShiftDataTest, one_open_shift_and_a_shift_closes_once) {
    openShift(session, "100");
    EXPECT_THROW(openShift(session, "200"), UserError);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts"), 1);
    EXPECT_EQ(audits("Opened shift"), 1);

    // Two tabs showed the same open shift; the second close finds it closed.
    const int64_t id = openShiftId();
    closeShift(session, id, "100", "first");
    EXPECT_THROW(closeShift(session, id, "90", "second"), UserError);
    EXPECT_EQ(db().text("SELECT notes FROM shifts WHERE id = ?", {id}), "first");
    EXPECT_EQ(db().number("SELECT counted_cash FROM shifts WHERE id = ?", {id}), 100);
    EXPECT_EQ(audits("Closed shift"), 1);

    // Another business's shift is neither seen nor closed.
    TlSession other = session;
    // The copy differs from this session in its business alone, so the refusals below turn on the
    // business and not on the user.
    other.businessId = session.businessId + 100;
    const int64_t theirs = openShift(other, "10");
    // Knowing the id is not enough: the shift must also belong to the session's business.
    EXPECT_THROW(closeShift(session, theirs, "1", ""), UserError);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE id = ? AND closed_at IS NULL", {theirs}), 1);
    openShift(session, "5"); // this business has none open now
    // One open shift for each of the two businesses: the limit of one is per business, not for the
    // whole table.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 2);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

TEST_F(ShiftDataTest, figures_are_stored_to_the_cent_and_a_shilling_short_is_the_line) {
    at("2026-03-10T08:00:00");
    openShift(session, "0.1");
    money("incomes", 0.2, cash); // 0.1 + 0.2 is not 0.3 in binary
    // In doubles 0.1 + 0.2 gives 0.30000000000000004. The checks below compare exactly, so they
    // hold only if the figures are rounded to the cent before they are stored.
    closeShift(session, openShiftId(), "0.3", "");
    EXPECT_EQ(db().number("SELECT expected_cash FROM shifts"), 0.3);
    EXPECT_EQ(db().number("SELECT variance FROM shifts"), 0.0);

    struct Case {
        double variance;
        bool large;
    };
    // The sign does not matter, and a whole shilling already counts as large. -0.995 is large
    // though its size is below 1, as rounding to the cent first would give (-1.00), while 0.99
    // stays small.
    for (const Case& c : {Case{0, false}, Case{-0.99, false}, Case{-1.00, true}, Case{0.99, false}, Case{1.0, true},
                          Case{-0.995, true}, Case{-250, true}}) {
        SCOPED_TRACE(c.variance);
        EXPECT_EQ(varianceIsLarge(c.variance), c.large);
    }
}

} // namespace
} // namespace tillora::test

namespace tillora::test {
namespace {

TEST_F(ShiftDataTest, a_shift_is_not_opened_or_closed_once_the_sign_in_is_gone) {
    openShift(session, "1,000");
    const int64_t id = openShiftId();
    const int64_t opened = audits("Opened shift");
    // A restore removed the sign-in; the session is still in this program's memory.
    SignInToken::clear();
    // Written as try and catch because the message matters as well as the type: a refusal for
    // another reason would also be a UserError.
    try {
        closeShift(session, id, "1000", "");
        ADD_FAILURE() << "closed without a sign-in";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "Unauthenticated.");
    }
    // Closed by hand so that the one-open-shift rule cannot be what refuses the next opening; the
    // missing sign-in is then the reason left.
    db().run("UPDATE shifts SET closed_at = '2026-03-10 08:30:00' WHERE id = ?", {id});
    EXPECT_THROW(openShift(session, "500"), UserError);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM shifts"), 1);
    EXPECT_EQ(audits("Opened shift"), opened);
    EXPECT_EQ(audits("Closed shift"), 0);
}

// The money pages' changes run on the database writer: with the window's own
// connection refusing writes, each commits whole with its activity row, and a
// refusal made inside the write reaches the caller as itself.
TEST_F(ShiftDataTest, money_changes_commit_on_the_database_writer_not_the_window_connection) {
    const int64_t customer = addParty("Wanjiku");
    // Rung before the shift opens, so the shift closes level at its 1,000 float, while the day's
    // close still counts it: 1000 + 500 meets the 1500 given there.
    sale(500, cash); // the day's, before the shift
    // Filled by the first case and read by the second and by the last block through the reference
    // captures, so the cases must run in the order listed.
    int64_t shift = 0;
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* activity; // nullptr: the change keeps no activity row
        const char* rows;     // a count the change makes 1
    };
    const Case cases[] = {
        {"open shift", [&] { shift = openShift(session, "1,000"); }, "Opened shift",
         "SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL AND opening_float = 1000"},
        {"close shift", [&] { EXPECT_DOUBLE_EQ(closeShift(session, shift, "1,000", "").variance, 0); },
         "Closed shift", "SELECT COUNT(*) FROM shifts WHERE counted_cash = 1000 AND closed_at IS NOT NULL"},
        {"close day",
         [&] { EXPECT_EQ(asNum(closeDay(session, kToday, "1000", "1500", "", false)["variance"]), 0); }, nullptr,
         "SELECT COUNT(*) FROM day_closures WHERE close_date = '2026-03-10' AND cash_sales = 500"},
        {"credit limit", [&] { setCreditLimit(session, customer, 2500); }, "Changed credit limit",
         "SELECT COUNT(*) FROM parties WHERE credit_limit = 2500"},
        {"loyalty", [&] { saveLoyalty(session, true, 100, 1); }, "Changed loyalty settings",
         "SELECT COUNT(*) FROM app_kv WHERE k LIKE 'loyalty%' AND v LIKE '%\"enabled\":true%'"},
        {"m-pesa paste",
         [&] {
             EXPECT_EQ(readMpesaPaste(db(), session.businessId,
                                      "QK00000001 Confirmed. Ksh250.00 received from JOHN DOE 0712345678 on "
                                      "10/3/26 at 9:15 AM. New M-PESA balance is Ksh5.00.")
                           .added,
                       1);
         },
         nullptr, "SELECT COUNT(*) FROM mpesa_messages WHERE amount = 250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = c.activity ? audits(c.activity) : 0;
        {
            WritesRefused refused(db());
            // Proves the guard works: if this connection could still write, the changes below
            // would pass without showing which connection they used.
            EXPECT_THROW(db().run("DELETE FROM audit_log"), DbError);
            try {
                c.change();
            } catch (const std::exception& e) {
                // Reported here so that one failing change does not stop the cases after it.
                ADD_FAILURE() << e.what();
            }
        }
        // Read through the window's connection once the guard is gone. The row was written
        // elsewhere, so it is visible here only because it was committed.
        EXPECT_EQ(db().count(c.rows), 1);
        if (c.activity) EXPECT_EQ(audits(c.activity), before + 1);
    }
    {
        // Refused inside the write: the refusal itself, and nothing written.
        WritesRefused refused(db());
        try {
            closeShift(session, shift, "1,000", "");
            ADD_FAILURE() << "closed twice";
        } catch (const UserError& e) {
            // The exact text shows that the refusal crossed from the writer unchanged and was not
            // turned into a general database error.
            EXPECT_EQ(e.message(), "This shift has been closed already.");
        }
    }
    EXPECT_EQ(audits("Closed shift"), 1);
    EXPECT_EQ(integrity(db()), "ok");
}

} // namespace
} // namespace tillora::test
