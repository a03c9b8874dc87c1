// The stock take against the real store: the correction of one batch with its
// adjustment and activity rows in one write, read afresh inside the write (a
// sale between reading the list and saving the count is not overwritten),
// fractional quantities kept as they are, bad counts refused, and the page
// offscreen with pictures in both palettes.
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/session/manager_pin.h"
#include "stock/stock_card_data.h"
#include "stock/stock_take_data.h"
#include "stock/stock_take_screen.h"
#include "desk/formats.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "support/shop_builders.h"
#include "support/waits.h"
#include "support/tab_order.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tillora::test {
namespace {

// Every stock-take test starts from a signed-in business, a cash payment type for sales and a
// person to book adjustments under. The helpers read the tables with plain SQL, so a check sees
// what was really stored and not what the code under test reports.
class StockTakeTest : public KitTest {
protected:
    // The order matters: the base fixture comes first, signIn then yields the business id, and the
    // user query needs that id. The name Otieno is what the adjustment rows must later carry as
    // adjusted_by.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        by = {biz, asInt(db().scalar("SELECT id FROM users WHERE business_id = ?", {biz})), QStringLiteral("Otieno")};
    }
    // Looks up by product as well as by batch number, because a number alone is not unique: the
    // first test creates several products that all have a batch AMX-1.
    int64_t batchOf(int64_t product, const std::string& no = "") {
        return asInt(db().scalar("SELECT id FROM stocks WHERE product_id = ? AND IFNULL(batch_no, '') = ?", {product, no}));
    }
    double stockOf(int64_t stockId) { return asNum(db().scalar("SELECT productStock FROM stocks WHERE id = ?", {stockId})); }
    // The newest row is the one with the highest id. The result is dereferenced unchecked, so call
    // this only after an adjustment has been written.
    Json lastAdjustment() { return *db().queryOne("SELECT * FROM stock_adjustments ORDER BY id DESC LIMIT 1"); }
    // Joins action and detail into one text, so a single comparison covers both columns. With no
    // activity rows it gives an empty string and does not fail.
    std::string lastAudit() {
        const auto r = db().queryOne("SELECT action || ' | ' || detail AS t FROM audit_log ORDER BY id DESC LIMIT 1");
        return r ? asText((*r)["t"]) : std::string();
    }
    int64_t biz = 0;
    int64_t cash = 0;
    AdjustBy by;
};

TEST_F(StockTakeTest, a_count_sets_the_batch_and_records_the_difference_in_one_write) {
    // The difference is counted minus on record, so a loss is negative: 48 - 50 = -2, and 3 - 2.5
    // = 0.5.
    struct Case {
        double onRecord, counted, difference;
        const char* reason;
        const char* audit;
    };
    // Two cases count exactly what is on record. They must still leave an adjustment row and an
    // activity row with a difference of 0, since a confirmed count is worth recording too.
    const Case cases[] = {
        {50, 48, -2, "Count correction", "Stock adjusted | Amoxil 500mg: 50 to 48 (Count correction)"},
        {50, 50, 0, "Count correction", "Stock adjusted | Amoxil 500mg: 50 to 50 (Count correction)"},
        {2.5, 2.5, 0, "Damaged", "Stock adjusted | Amoxil 500mg: 2.5 to 2.5 (Damaged)"},
        {2.5, 3, 0.5, "Theft or loss", "Stock adjusted | Amoxil 500mg: 2.5 to 3 (Theft or loss)"},
        {10, 0, -10, "Expired", "Stock adjusted | Amoxil 500mg: 10 to 0 (Expired)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audit);
        // Each pass adds a new product with the same name and batch number. Finding the batch by
        // product id keeps the passes apart, and the newest adjustment is then the one this pass
        // wrote.
        const int64_t product = addProduct("Amoxil 500mg", {{"AMX-1", c.onRecord, "2027-01-31", 12.5, 20}});
        const int64_t stock = batchOf(product, "AMX-1");
        const AdjustResult r = applyAdjustment(db(), by, stock, QString::fromUtf8(c.reason), c.counted);
        EXPECT_DOUBLE_EQ(r.difference, c.difference);
        EXPECT_DOUBLE_EQ(stockOf(stock), c.counted);
        const Json row = lastAdjustment();
        EXPECT_EQ(asInt(row["stock_id"]), stock);
        EXPECT_EQ(asInt(row["product_id"]), product);
        EXPECT_EQ(row["product_name"], "Amoxil 500mg");
        EXPECT_EQ(row["batch_no"], "AMX-1");
        // The row keeps both quantities and not just the difference, so it can be read later
        // without knowing what the stock was at the time.
        EXPECT_DOUBLE_EQ(asNum(row["system_qty"]), c.onRecord);
        EXPECT_DOUBLE_EQ(asNum(row["counted_qty"]), c.counted);
        EXPECT_DOUBLE_EQ(asNum(row["difference"]), c.difference);
        EXPECT_DOUBLE_EQ(asNum(row["unit_cost"]), 12.5);
        EXPECT_EQ(row["reason"], c.reason);
        EXPECT_EQ(row["adjusted_by"], "Otieno");
        // Exact date and time can be compared only because the store's clock stands still during
        // the test; a running clock would break these two checks.
        EXPECT_EQ(row["adjust_date"], "2026-03-10");
        EXPECT_EQ(row["created_at"], "2026-03-10 09:30:00");
        EXPECT_EQ(lastAudit(), c.audit);
    }
    EXPECT_EQ(integrity(db()), "ok");
}

// A cost stored below 0 (imported before the limits held) is no cost to value
// a movement at: a loss of 5 at -80 would be booked as a gain of 400.
TEST_F(StockTakeTest, a_negative_stored_cost_never_turns_a_loss_into_a_gain) {
    struct Case {
        double cost, counted;
        const char* reason;
    };
    // The last cost, -0.01, lies just below 0, which shows that the rule starts right at 0 and
    // does not apply only to large negative values.
    const Case cases[] = {{-80, 5, "Theft or loss"}, {-80, 0, "Expired"}, {-0.01, 3, "Damaged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const int64_t product = addProduct("Amoxil", {{"A1", 10, "", 1, 20}});
        const int64_t stock = batchOf(product, "A1");
        // The batch is created with a cost of 1 and then changed by SQL, which puts the bad value
        // in place directly. Both purchase columns are set, so the negative cost is met whichever
        // of them the adjustment reads.
        db().run("UPDATE stocks SET purchase_with_tax = ?, purchase_without_tax = ? WHERE id = ?", {c.cost, c.cost, stock});
        const AdjustResult r = applyAdjustment(db(), by, stock, QString::fromUtf8(c.reason), c.counted);
        EXPECT_DOUBLE_EQ(stockOf(stock), c.counted) << "the count itself is recorded";
        const Json row = lastAdjustment();
        EXPECT_LT(asNum(row["difference"]), 0);
        // The signs carry the meaning: difference times cost must not be above 0 for a loss. With
        // 10 on record and 5 counted, -5 times a cost of 0 gives 0, which passes, while -5 times
        // -80 would give 400.
        EXPECT_LE(asNum(row["difference"]) * asNum(row["unit_cost"]), 0) << "a loss is never valued as a gain";
        EXPECT_DOUBLE_EQ(asNum(row["unit_cost"]), 0);
        // The returned result must agree with the stored row, so a caller showing the cost does
        // not see the negative value either.
        EXPECT_DOUBLE_EQ(r.unitCost, 0);
    }
}

TEST_F(StockTakeTest, a_sale_between_reading_the_list_and_saving_the_count_is_not_overwritten) {
    const int64_t product = addProduct("Panadol", {{"P1", 50, "", 4, 10}});
    // This row is a snapshot: it goes on saying 50 after the sale below, just as an open page
    // would.
    const Json listed = stockTakeRows(db(), biz, QStringLiteral("Panadol")).at(0);
    EXPECT_DOUBLE_EQ(asNum(listed["productStock"]), 50);
    // Another tab sells 2 while the count dialog is open.
    addSale({{product, "P1", 2, 10}}, cash, 20);
    // Asserted because the test proves nothing unless the stock really moved away from the 50 in
    // the snapshot.
    ASSERT_DOUBLE_EQ(stockOf(asInt(listed["id"])), 48);
    // The shelf holds 48: nothing was lost.
    const AdjustResult r = applyAdjustment(db(), by, asInt(listed["id"]), QStringLiteral("Count correction"), 48);
    // Had the adjustment trusted the snapshot, it would have recorded 50 on record and a
    // difference of 48 - 50 = -2, a loss that never happened. Reading 48 inside the write gives 0.
    EXPECT_DOUBLE_EQ(r.systemQty, 48);
    EXPECT_DOUBLE_EQ(r.difference, 0);
    const Json row = lastAdjustment();
    EXPECT_DOUBLE_EQ(asNum(row["system_qty"]), 48);
    EXPECT_DOUBLE_EQ(asNum(row["difference"]), 0);
    // The card still ends at the stock on hand and shows no loss.
    const auto card = stockMovements(db(), biz, product);
    // The last movement's running balance must equal the stock on hand, so the sale and the
    // adjustment may not both take off the same 2.
    EXPECT_DOUBLE_EQ(asNum(card.back()["balance"]), 48);
}

TEST_F(StockTakeTest, bad_counts_are_refused_with_a_message_and_change_nothing) {
    const int64_t product = addProduct("Brufen", {{"B1", 7, "", 5, 10}});
    const int64_t stock = batchOf(product, "B1");
    // The texts fail in different ways: no number at all, below 0, beyond what a double can hold
    // (1e309), two decimal points, and a number followed by letters, which a parser that stops
    // early would read as 12.
    for (const char* typed : {"abc", "-1", "1e309", "", "1.2.3", "12abc"}) {
        SCOPED_TRACE(typed);
        try {
            countedQuantity(QString::fromUtf8(typed));
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next text. An exception of another type is not caught here and fails the
            // test.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Enter the quantity counted: a number of 0 or more."));
        }
    }
    EXPECT_DOUBLE_EQ(countedQuantity(QStringLiteral("2.5")), 2.5);
    // Commas are accepted as thousands separators, so 1,200 reads as 1200. The next check shows
    // that a well-formed number can still be refused for its size.
    EXPECT_DOUBLE_EQ(countedQuantity(QStringLiteral("1,200")), 1200);
    EXPECT_THROW(countedQuantity(QStringLiteral("10,000,001")), FormatError);
    // The write checks the quantity itself and does not rely on countedQuantity having run first.
    // NaN needs its own case because every ordered comparison with it is false, so a bare test for
    // below 0 would let it through.
    for (const double bad : {-1.0, 1e15, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(applyAdjustment(db(), by, stock, QStringLiteral("Count correction"), bad), FormatError);
    // Checked once after all the refusals: the batch still holds its 7, and neither an adjustment
    // nor an activity row was left by any of them.
    EXPECT_DOUBLE_EQ(stockOf(stock), 7);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Stock adjusted'"), 0);
}

TEST_F(StockTakeTest, another_business_batch_or_a_failed_write_leaves_nothing_behind) {
    const int64_t product = addProduct("Zinc", {{"Z1", 9, "", 1, 2}});
    const int64_t stock = batchOf(product, "Z1");
    // Only the business id differs from the valid caller, so the refusal must come from the batch
    // belonging to someone else.
    AdjustBy stranger = by;
    stranger.businessId = biz + 100;
    EXPECT_THROW(applyAdjustment(db(), stranger, stock, QStringLiteral("Count correction"), 1), UserError);
    // The activity row fails: the batch and the adjustment roll back with it.
    db().exec("CREATE TRIGGER fail_audit BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Any exception type will do here; what matters is that the failure reaches the caller and the
    // state checked below is unchanged.
    EXPECT_ANY_THROW(applyAdjustment(db(), by, stock, QStringLiteral("Count correction"), 3));
    db().exec("DROP TRIGGER fail_audit");
    EXPECT_DOUBLE_EQ(stockOf(stock), 9);
    // Covers both attempts, the stranger's and the one stopped by the trigger.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_EQ(integrity(db()), "ok");
}

TEST_F(StockTakeTest, the_list_finds_name_code_or_batch_and_caps_at_forty) {
    addProduct("Amoxil 250", {{"AMX-77", 5, "", 1, 2}});
    addProduct("Cetrizine", {{"CT-9", 5, "", 1, 2}});
    // The text matches in the middle of AMX-77 and ignores case; CT-9 does not contain it, so one
    // batch is left.
    EXPECT_EQ(stockTakeRows(db(), biz, QStringLiteral("x-7")).size(), 1u);
    // Spaces around the text are dropped before the search; otherwise this one would find nothing.
    EXPECT_EQ(stockTakeRows(db(), biz, QStringLiteral("  cetri ")).at(0)["productName"], "Cetrizine");
    // Makes the names Vitamin 100 to Vitamin 144. Three digits throughout keep text order and
    // number order the same, so the expected first and last rows are easy to work out.
    for (int i = 0; i < 45; ++i) addProduct("Vitamin " + std::to_string(100 + i), {{"V", 1, "", 1, 2}});
    const auto rows = stockTakeRows(db(), biz, QStringLiteral("vitamin"));
    // Forty of the 45 remain, and they are 100 to 139: the list is sorted by name before it is
    // cut. The size is asserted because front and back need a list that is not empty.
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.front()["productName"], "Vitamin 100");
    EXPECT_EQ(rows.back()["productName"], "Vitamin 139");
}

// Texts of 3 characters or more are looked up through the medicines' trigram
// table; the list must be the one the plain walk gives, so every case runs
// with the table and again without it.
TEST_F(StockTakeTest, a_longer_text_finds_the_same_batches_with_or_without_the_trigram_table) {
    addProduct("Amoxil 250", {{"AMX-77", 5, "", 1, 2}, {"AMX-78", 5, "", 1, 2}});
    const int64_t cetrizine = addProduct("Cetrizine", {{"CT-9", 5, "", 1, 2}});
    // Gives the product a code that resembles neither its name nor its batch, so a hit on x-50 can
    // come only from the code.
    db().run("UPDATE products SET productCode = 'KX-500' WHERE id = ?", {cetrizine});
    addProduct("Mama's \"Cough\" syrup", {{"", 5, "", 1, 2}});
    addProduct("\xc3\x89mulsion", {{"E1", 5, "", 1, 2}});
    // The same name in another pharmacy is never listed.
    db().run("INSERT INTO businesses (companyName, business_category_id, tax_name) VALUES ('Other', 1, 'KRA PIN')");
    // Must be read before the next insert, which replaces the last id. The stock insert below
    // relies on the same rule: its product id is the last one inserted at that moment.
    const int64_t other = db().lastInsertId();
    db().run("INSERT INTO products (business_id, productName, productCode) VALUES (?, 'Cetrizine', 'KX-501')", {other});
    db().run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (?, ?, 'CT-9', 1)",
             {other, db().lastInsertId()});

    struct Case {
        const char* typed;
        std::vector<std::string> found; // "name batch", in list order
    };
    // The two-character text x- is too short for a trigram and finds a batch number and a product
    // code in one list. In cet_i the underscore stands for the r of Cetrizine, and in am%77 the
    // percent sign spans the x- of AMX-77. The accented capital is typed as stored, since SQLite's
    // LIKE by default folds case for ASCII letters only.
    const std::vector<Case> cases = {
        {"amx-77", {"Amoxil 250 AMX-77"}},                            // a batch, either case
        {"AMOXIL", {"Amoxil 250 AMX-77", "Amoxil 250 AMX-78"}},     // a name: all its batches
        {"CETRI", {"Cetrizine CT-9"}},
        {"x-50", {"Cetrizine CT-9"}},                                  // a code
        {"\"cough\"", {"Mama's \"Cough\" syrup "}},                   // quotes kept as typed
        {"a's \"", {"Mama's \"Cough\" syrup "}},
        {"\xc3\x89mu", {"\xc3\x89mulsion E1"}},
        {"ULSION", {"\xc3\x89mulsion E1"}},
        {"cet_i", {"Cetrizine CT-9"}},                                 // LIKE's wildcards still work
        {"am%77", {"Amoxil 250 AMX-77"}},
        {"zzzz", {}},
        {"x-", {"Amoxil 250 AMX-77", "Amoxil 250 AMX-78", "Cetrizine CT-9"}},
    };
    // The pass with the table has to come first, because the drop is not undone.
    for (const bool trigrams : {true, false}) {
        if (!trigrams) db().exec("DROP TABLE product_search");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (trigrams ? "" : " without the trigram table"));
            std::vector<std::string> found;
            for (const Json& r : stockTakeRows(db(), biz, QString::fromUtf8(c.typed)))
                found.push_back(asText(r["productName"]) + " " + (r["batch_no"].is_null() ? "" : asText(r["batch_no"])));
            // Compares whole lists, so the order of the rows must match as well, not just which
            // batches are found.
            EXPECT_EQ(found, c.found);
        }
    }
}

TEST_F(StockTakeTest, quantities_show_as_they_are) {
    EXPECT_EQ(plainQty(2.5), "2.5");
    EXPECT_EQ(plainQty(48), "48");
    EXPECT_EQ(plainQty(0.125), "0.125");
    // Negative zero must not show a minus sign.
    EXPECT_EQ(plainQty(-0.0), "0");
    // Seven digits guard against a default format with six significant digits, which would turn
    // this into 1.23457e+06.
    EXPECT_EQ(plainQty(1234567), "1234567");
}


// Adds the page itself to the store fixture. A test shows the page, lets its background read
// finish through settle, and only then looks at its rows.
class StockTakeScreenTest : public StockTakeTest {
protected:
    // Returns a page whose first read has finished. It gets the body size, not the window size:
    // 1180x720 becomes 1180 - 256 = 924 by 720 - 56 - 40 - 26 = 598. The window is its parent and
    // so owns it.
    StockTakeScreen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new StockTakeScreen(window.get());
        screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
        window->show();
        screen->show();
        QApplication::processEvents();
        settle(screen); // the first read answers from its worker
        return screen;
    }
    // Call it after anything that starts a read. It keeps the event loop turning, since the
    // worker's answer is delivered there, and gives up after kHungMs. The assertion leaves only
    // this function, so the calling test continues after a failure.
    static void settle(StockTakeScreen* screen) {
        QElapsedTimer waited;
        waited.start();
        while (screen->searching() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(screen->searching());
        QApplication::processEvents();
    }
    // Casting to a reference throws std::bad_cast if the dialog is of another kind, so a wrong
    // dialog cannot go unnoticed.
    static DeskFormDialog& form(QDialog& d) { return dynamic_cast<DeskFormDialog&>(d); }
};

TEST_F(StockTakeScreenTest, the_dialog_prefills_as_it_is_and_a_till_sale_while_it_is_open_is_kept) {
    const int64_t product = addProduct("Panadol Extra", {{"PX-1", 50.5, "2027-06-30", 4, 10}});
    StockTakeScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->grid()->cellAt(0, 1).text, "50.5");
    // The handler has to be queued before count is called, because the dialog opens and is
    // answered inside that call.
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("takeOnRecord")->text(), "On record: 50.5  |  Batch PX-1");
        auto* counted = d.findChild<DeskField*>("takeCounted");
        EXPECT_EQ(counted->text(), "50.5");
        // Not a number, then below 0: said so, and the dialog stays open.
        for (const char* bad : {"abc", "-1"}) {
            counted->setText(QString::fromUtf8(bad));
            form(d).startSave();
            EXPECT_NE(d.result(), QDialog::Accepted) << bad;
            ASSERT_TRUE(DeskToast::current(&d));
            EXPECT_EQ(DeskToast::current(&d)->message(), "Enter the quantity counted: a number of 0 or more.");
        }
        // The till sells 2 while the dialog is open; the shelf then holds 48.5.
        addSale({{product, "PX-1", 2, 10}}, cash, 20);
        // 50.5 less the 2 just sold is 48.5, while the dialog was filled in with 50.5 before the
        // sale.
        counted->setText(QStringLiteral("48.5"));
        d.findChild<QComboBox*>("takeReason")->setCurrentIndex(2);
        form(d).startSave();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    screen->count(screen->rows().front());
    const Json row = lastAdjustment();
    // The dialog's own prefilled quantity plays no part in the record: 48.5 was read at the save,
    // so the difference is 0 and not -2.
    EXPECT_DOUBLE_EQ(asNum(row["system_qty"]), 48.5);
    EXPECT_DOUBLE_EQ(asNum(row["difference"]), 0);
    EXPECT_EQ(row["reason"], "Damaged");
    EXPECT_EQ(lastAudit(), "Stock adjusted | Panadol Extra: 48.5 to 48.5 (Damaged)");
    // Three saves were tried in the dialog, and only the last one wrote a row.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 1);
    // The save makes the page read again; the history can be checked only once that read is in.
    settle(screen);
    EXPECT_EQ(screen->history().size(), 1u);
    EXPECT_EQ(screen->historyGrid()->cellAt(0, 1).text, "0");
    EXPECT_EQ(integrity(db()), "ok");
}

// Staff without the stock-take right are asked for a manager's PIN before
// the count dialog opens: no PIN or a wrong one opens nothing and writes
// nothing; the manager's PIN opens it, and the count is saved under the staff
// member's name beside the approval's activity row.
TEST_F(StockTakeScreenTest, staff_need_a_manager_pin_before_a_count) {
    const int64_t product = addProduct("Amoxil 500mg", {{"AMX-1", 50, "2027-01-31", 12.5, 20}});
    const int64_t stock = batchOf(product, "AMX-1");
    // The PIN belongs to the user from SetUp and is stored before the sign-in changes to the staff
    // member.
    ManagerPin::setPin(db(), by.userId, "4321");
    signInAndStart(user(biz, "Wanjiru", "staff"));
    // Rights are loaded again after the sign-in, so the checks below apply to the staff member and
    // not to the user from before.
    DeskPerms::instance().load();
    ASSERT_FALSE(DeskPerms::instance().can("adjust_stock"));
    StockTakeScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 1u);

    struct Case {
        const char* who;
        std::vector<QString> pins;
        bool approved;
    };
    // The approved case must stay last: it changes the stock from 50 to 47 and adds rows, while
    // the refused cases expect 50 and no rows.
    const Case cases[] = {
        {"no PIN given", {}, false},
        {"a wrong PIN", {QStringLiteral("1111")}, false},
        {"the manager's PIN", {QStringLiteral("4321")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Cleared on each pass, so the counts of questions and errors below belong to this case
        // alone.
        dialogs->asked.clear();
        dialogs->errors.clear();
        dialogs->answers.push_back(c.pins);
        bool opened = false;
        // Only an approval may open the count dialog; one shown without it
        // fails the test as unexpected.
        if (c.approved)
            answerNext([&](QDialog& d) {
                opened = true;
                d.findChild<DeskField*>("takeCounted")->setText(QStringLiteral("47"));
                form(d).startSave();
                EXPECT_EQ(d.result(), QDialog::Accepted);
            });
        screen->count(screen->rows().front());
        ASSERT_EQ(dialogs->asked.size(), 1u) << "the PIN is asked once, before the dialog";
        // One error for each wrong PIN: 0 - 0 = 0 with none given, 1 - 0 = 1 for the wrong one, 1
        // - 1 = 0 for the right one. An approved case needs at least one PIN, or the unsigned
        // subtraction would wrap round.
        EXPECT_EQ(dialogs->errors.size(), c.pins.size() - (c.approved ? 1 : 0));
        EXPECT_EQ(opened, c.approved);
        EXPECT_DOUBLE_EQ(stockOf(stock), c.approved ? 47 : 50);
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), c.approved ? 1 : 0);
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Stock adjusted'"), c.approved ? 1 : 0);
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved'"), c.approved ? 1 : 0);
    }
    const Json row = lastAdjustment();
    EXPECT_DOUBLE_EQ(asNum(row["difference"]), -3);
    EXPECT_EQ(row["adjusted_by"], "Wanjiru");
    // The newest activity row is the adjustment, so the approval row counted above was written
    // before it.
    EXPECT_EQ(lastAudit(), "Stock adjusted | Amoxil 500mg: 50 to 47 (Count correction)");
}

// From the keyboard alone: Down and Enter open a batch, the count dialog
// reads top to bottom, and after the save (the page reads again and is
// rebuilt) the list keeps its row and the focus, so Down and Enter open the
// next batch. The dialog runs as a window of its own that nobody hands the
// keyboard back from (an X server with no window manager).
TEST_F(StockTakeScreenTest, after_a_save_arrows_and_enter_open_the_next_batch) {
    addProduct("Amoxil", {{"AMX-1", 10, "", 1, 2}});
    addProduct("Brufen", {{"BRF-1", 20, "", 1, 2}});
    addProduct("Cetrizine", {{"CTZ-1", 30, "", 1, 2}});
    StockTakeScreen* screen = shown();
    window->activateWindow();
    // Qt gives keyboard focus only within the active window, so the window is made active before
    // the list takes the focus.
    QApplication::setActiveWindow(window.get());
    settle(screen);
    ASSERT_EQ(screen->rows().size(), 3u);
    QWidget* list = screen->grid()->view();
    list->setFocus();
    press(list, Qt::Key_Down);
    ASSERT_EQ(screen->grid()->selectedIndex(), 0);

    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Amoxil");
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        EXPECT_TRUE(tabOrderFollowsTheEye(&d, d.findChild<DeskField*>("takeCounted")->lineEdit(), 4));
        d.findChild<DeskField*>("takeCounted")->setText(QStringLiteral("8"));
        form(d).startSave();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        d.hide();
        // Leaves no window active on purpose. The check after the save then shows that the page
        // took the keyboard back by itself.
        QApplication::setActiveWindow(nullptr);
    });
    press(list, Qt::Key_Return);
    settle(screen);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(asNum(screen->rows()[0]["productStock"]), 8);
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    ASSERT_EQ(QApplication::focusWidget(), list) << "the list keeps the keyboard";
    EXPECT_EQ(screen->grid()->selectedIndex(), 0) << "and its row";

    // Down moves on from the row that was kept: 0 becomes 1, which is Brufen. Had the selection
    // been lost in the rebuild, the first row would open again.
    press(list, Qt::Key_Down);
    EXPECT_EQ(screen->grid()->selectedIndex(), 1);
    bool opened = false;
    answerNext([&opened](QDialog& d) {
        opened = true;
        EXPECT_EQ(d.windowTitle(), "Brufen");
        d.reject();
    });
    // Key_Enter is the keypad key, while the first batch was opened with Key_Return; both must
    // work. The key goes to whatever has the focus, as a real key press would.
    press(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_TRUE(opened);
    // If no dialog opened, the handler is still waiting and holds a reference to the local flag,
    // so it is dropped before the test ends.
    if (!opened) drivers.clear();
}

TEST_F(StockTakeScreenTest, a_search_reads_on_a_worker_and_the_tabs_switch_lists) {
    addProduct("Amoxil", {{"AMX-1", 5, "", 1, 2}});
    addProduct("Brufen", {{"BRF-9", 5, "", 1, 2}});
    StockTakeScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_TRUE(screen->readOffUiThread());
    screen->setSearch(QStringLiteral("brf"));
    // Still searching straight after the call, because the answer cannot be taken in until settle
    // runs the event loop.
    EXPECT_TRUE(screen->searching());
    settle(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows()[0]["productName"], "Brufen");
    screen->setTab(1);
    // The tabs share one page, so showing the history must also hide the batch list.
    EXPECT_TRUE(screen->historyGrid()->isVisible());
    EXPECT_FALSE(screen->grid()->isVisible());
}

// Pictures in both palettes at the body sizes of windows of 1180x720 and
// 1440x900, with long names, in screenshots/.
TEST_F(StockTakeScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longName =
        "Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister pack of fourteen, hospital supply";
    const int64_t id = addProduct(longName, {{"LOT-2026-00000000001-XYZ", 1234.5, "2027-03-11", 61.5, 95}});
    // The quantities run from 0 to 27.5 in steps of 2.5, so the pictures show whole and fractional
    // numbers side by side.
    for (int i = 0; i < 12; ++i)
        addProduct("Medicine number " + std::to_string(i) + " with a long name that keeps going and going",
                   {{"L" + std::to_string(i), double(i) * 2.5, i % 3 ? "2027-01-01" : "", 5, 10}});
    // The two adjustments give the history one loss and one gain: 1200 - 1234.5 = -34.5, then 1210
    // - 1200 = 10.
    applyAdjustment(db(), by, batchOf(id, "LOT-2026-00000000001-XYZ"), QStringLiteral("Returned to supplier"), 1200);
    applyAdjustment(db(), by, batchOf(id, "LOT-2026-00000000001-XYZ"), QStringLiteral("Count correction"), 1210);
    // Taken from the program's own folder, so the pictures land in the same place whatever
    // directory the tests are started from.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set and the theme applied before the page is built, so each page is
        // created under the colours it is pictured in.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            StockTakeScreen* screen = shown(size);
            const QString name =
                QStringLiteral("stocktake-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            screen->setTab(1);
            QApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + "-history.png")));
            // The count dialog is pictured at one window size only, which gives five pictures for
            // each palette: two for each size and one of the dialog.
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-count.png")));
                });
                // The first row is the long name, since Amoxicillin sorts before Medicine, so the
                // dialog is pictured with the text hardest to fit.
                screen->count(screen->rows().front());
            }
            // Removed at once, so the next page is not shown in the same window together with this
            // one.
            delete screen;
        }
    }
    // DeskState and the application theme outlive the test, so the light palette is put back for
    // the tests that run after it.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
