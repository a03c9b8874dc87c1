// Expired & Recalled Stock against the real store: which batches are listed,
// the credit typed for a return, how a credit settles what we owe, the one
// write that returns batches against a credit note or writes them off (each
// batch read inside it), and the page offscreen with pictures in both
// palettes.
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "stock/stock_card_data.h"
#include "stock/supplier_return_data.h"
#include "stock/supplier_return_screen.h"
#include "store/documents.h"
#include "store/helpers.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tillora::test {
namespace {

// creditValue takes the typed text and either returns the amount or throws a FormatError whose
// message is shown to the user, so the test has one table for each outcome.
TEST(CreditValueTest, figures_with_separators_are_read_and_anything_else_is_refused) {
    struct Case {
        const char* typed;
        double want;
    };
    // Commas and outer spaces are dropped, and a third decimal is rounded to the cent: 1200.505
    // gives 1200.51. 1000000000 is the limit itself and still passes, while one cent more is
    // refused in the table below. EXPECT_DOUBLE_EQ takes -0 and 0 as equal, so the "-0" case says
    // that it is accepted as nothing and says nothing about the sign of the result.
    for (const Case& c : {Case{"1,200", 1200}, Case{" 250 ", 250}, Case{"0", 0}, Case{"1200.505", 1200.51},
                          Case{"1000000000", 1000000000}, Case{"-0", 0}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(creditValue(QString::fromUtf8(c.typed)), c.want);
    }
    // Each of these was once taken as a credit of 0 (or as a negative credit
    // that raised what we owe).
    struct Refusal {
        const char* typed;
        const char* message;
    };
    // "1e12" would parse as a number in most readers, so its refusal as "not an amount" shows that
    // exponents are ruled out by form before the limit is looked at. The same value written out in
    // digits gets the limit message instead. An empty field has its own wording, because 0 must be
    // typed on purpose.
    const Refusal refused[] = {
        {"abc", "\"abc\" is not an amount. Enter the credit note value in figures, such as 1,200 or 1200.50."},
        {"12abc", "\"12abc\" is not an amount. Enter the credit note value in figures, such as 1,200 or 1200.50."},
        {"1e12", "\"1e12\" is not an amount. Enter the credit note value in figures, such as 1,200 or 1200.50."},
        {"", "Enter the credit note value: what the supplier credits, 0 for nothing."},
        {"-50", "The credit note value cannot be below 0: a credit lowers what you owe."},
        {"1000000000000", "Enter a credit note value of at most KSh 1,000,000,000.00."},
        {"1000000000.01", "Enter a credit note value of at most KSh 1,000,000,000.00."},
    };
    for (const Refusal& r : refused) {
        SCOPED_TRACE(r.typed);
        try {
            creditValue(QString::fromUtf8(r.typed));
            // Reached when creditValue returned instead of throwing. The failure is not fatal, so
            // the remaining texts are still tried, and the trace above names the one that slipped
            // through.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }
}

// splitCredit divides a credit into the part that lowers the balance and the part that does not.
// The two add up to the credit in each row, and newDue is due less applied: 500 owed and 200
// credited gives 200, 0 and 300.
TEST(CreditValueTest, a_credit_comes_off_the_balance_down_to_zero_and_the_rest_is_not_applied) {
    struct Case {
        double due, credit, applied, notApplied, newDue;
    };
    // In binary, 0.1 + 0.2 is a hair more than 0.3. Compared unrounded, that row would leave a
    // tiny surplus not applied, and EXPECT_DOUBLE_EQ against 0 would catch it. The row with -40
    // guards the other edge: taking the smaller of due and credit without a floor at 0 would apply
    // -40.
    const Case cases[] = {
        {100, 250, 100, 150, 0},     // more than we owe
        {500, 200, 200, 0, 300},     // less
        {100, 100, 100, 0, 0},       // exactly
        {0.3, 0.1 + 0.2, 0.3, 0, 0}, // to the cent, not the float
        {0, 50, 0, 50, 0},           // we owe nothing
        {-40, 100, 0, 100, -40},     // the supplier owes us: left as it is, never raised to 0
        {100, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.due) + " owed, " + std::to_string(c.credit) + " credited");
        const CreditSplit s = splitCredit(c.due, c.credit);
        EXPECT_DOUBLE_EQ(s.applied, c.applied);
        EXPECT_DOUBLE_EQ(s.notApplied, c.notApplied);
        EXPECT_DOUBLE_EQ(s.newDue, c.newDue);
    }
    // The warning takes the credit as typed text, since it follows the field while the user edits.
    // It names the surplus, 250 - 100 = 150, and is empty when the credit just meets the balance.
    EXPECT_EQ(creditWarning("Dawa", 100, "250"), "KSh 150.00 of this credit is more than you owe Dawa (KSh 100.00) "
                                                 "and will not come off the balance. It is noted on the credit note.");
    EXPECT_EQ(creditWarning("Dawa", 100, "100"), "");
    EXPECT_EQ(creditWarning("Dawa", 100, "abc"), "") << "the save refuses it; no warning on top";
}

// Each test starts with a signed-in business, a Cash payment type and two suppliers. The helpers
// read and write the tables directly, so what the screen or recordReturn did is checked against
// the store and not against the screen's own account of it.
class SupplierReturnTest : public KitTest {
protected:
    // The order matters: the base is set up first, and biz must be known before the user is looked
    // up, because that query filters on it. A test that calls recordReturn itself passes that user
    // along in by.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        by = {biz, asInt(db().scalar("SELECT id FROM users WHERE business_id = ?", {biz})), QStringLiteral("Otieno")};
        dawa = addParty("Dawa Distributors Ltd", "Supplier");
        harley = addParty("Harleys Kenya", "Supplier");
    }
    // A batch stored with NULL and one stored with an empty number both match the default
    // argument. The product is part of the key because the same batch number, such as A-OLD, is
    // used for several products.
    int64_t batchOf(int64_t product, const std::string& no = "") {
        return asInt(db().scalar("SELECT id FROM stocks WHERE product_id = ? AND IFNULL(batch_no, '') = ?", {product, no}));
    }
    double stockOf(int64_t stockId) { return asNum(db().scalar("SELECT productStock FROM stocks WHERE id = ?", {stockId})); }
    double dueOf(int64_t party) { return asNum(db().scalar("SELECT due FROM parties WHERE id = ?", {party})); }
    // Overwrites the balance, whatever purchases made of it before, so a test that needs a round
    // figure calls this after its purchases.
    void setDue(int64_t party, double due) { db().run("UPDATE parties SET due = ? WHERE id = ?", {due, party}); }
    // A hold is tied to product and batch number, not to a stock id. The number is passed as Json
    // so that a null can be stored for the batch that has none. Nothing here stops a second hold
    // on the same batch, and the list test relies on that.
    void hold(int64_t product, const Json& batchNo) {
        db().run("INSERT INTO batch_holds (business_id, product_id, batch_no, reason) VALUES (?, ?, ?, 'PPB recall')",
                 {biz, product, batchNo});
    }
    // Keeps the order of the rows, so comparing the result with a vector checks the sorting of the
    // list as well as its content.
    static std::vector<int64_t> idsOf(const std::vector<Json>& rows) {
        std::vector<int64_t> ids;
        for (const Json& r : rows) ids.push_back(asInt(r["id"]));
        return ids;
    }
    // Today is passed in as 2026-03-10, the same day the writes in these tests are stamped with,
    // so the expiry dates used below keep their meaning whenever the tests run.
    std::vector<Json> listed(bool expiring) { return returnCandidates(db(), biz, QDate(2026, 3, 10), expiring); }
    int64_t count(const std::string& sql, const Args& args = {}) { return db().count(sql, args); }
    // Joins action and detail of the newest row by id, so one comparison covers both. With an
    // empty log it returns an empty string, which makes the comparison fail with a readable
    // message.
    std::string lastAudit() {
        const auto r = db().queryOne("SELECT action || ' | ' || detail AS t FROM audit_log ORDER BY id DESC LIMIT 1");
        return r ? asText((*r)["t"]) : std::string();
    }

    // The screen is a child of the window, which owns it, so tests do not delete it. It is
    // returned after its first read has ended; rows() and the grid can be used straight away.
    SupplierReturnScreen* shown() {
        auto* screen = new SupplierReturnScreen(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        settle(screen);
        return screen;
    }
    // Call this after anything that starts a read. Events are run first so that a read still
    // waiting in the queue gets under way; otherwise reading() could be false already and the wait
    // would end at once. The second round delivers what the finished read has queued for the
    // widgets. A read that never ends fails the test after kHungMs.
    static void settle(SupplierReturnScreen* screen) {
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->reading(); }, kHungMs));
        QApplication::processEvents();
    }
    // The cast is to a reference, so a dialog of another type throws std::bad_cast here instead of
    // handing a null pointer to the test.
    static DeskFormDialog& form(QDialog& d) { return dynamic_cast<DeskFormDialog&>(d); }

    int64_t biz = 0, cash = 0, dawa = 0, harley = 0;
    AdjustBy by;
};

// Expired means a date before today; the flag adds what expires within 90
// days. Held batches are listed whatever their date, undated ones first; a
// batch holding nothing never is. The supplier is the newest purchase's.
TEST_F(SupplierReturnTest, the_list_holds_expired_and_held_batches_in_stock_by_expiry) {
    // The dates sit on both sides of each limit. 2026-03-09 is expired, while 2026-03-10 is today
    // and needs the flag. Counted from 2026-03-10, 2026-06-07 is day 89 and listed with the flag;
    // 2026-06-08 is day 90 and already outside. A-ZERO is long expired but holds nothing.
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-09", 40, 100},
                                                     {"A-TODAY", 5, "2026-03-10", 40, 100},
                                                     {"A-SOON", 7, "2026-06-07", 40, 100},
                                                     {"A-LATE", 9, "2026-06-08", 40, 100},
                                                     {"A-ZERO", 0, "2026-01-01", 40, 100}});
    const int64_t pana = addProduct("Panadol", {{"P-HELD", 20, "2029-01-01", 2, 4}, {"", 6, "", 2, 4},
                                                {"P-EMPTY", 0, "", 2, 4}, {"P-FREE", 8, "2029-01-01", 2, 4}});
    // Two holds on one batch must give one row with held at 2, not the batch listed twice, as a
    // plain join on the holds would do.
    hold(pana, "P-HELD");
    hold(pana, "P-HELD");
    // In SQL NULL does not equal NULL, so matching a hold to the unnumbered batch needs more than
    // an equals sign on the batch number. This hold proves that it is matched.
    hold(pana, Json()); // the batch without number
    hold(pana, "P-EMPTY");
    // The purchases also put stock into the batch: 10 + 2 + 1 makes the 13 checked below. The
    // second one is entered later but dated a day earlier, so picking the supplier by date and
    // picking it by id give different answers.
    addPurchase(dawa, {{amox, "A-OLD", 2, 40}}, cash, 80, "2026-01-05T09:00:00");
    addPurchase(harley, {{amox, "A-OLD", 1, 40}}, cash, 40, "2026-01-04T09:00:00"); // older date, newer purchase
    const int64_t old = batchOf(amox, "A-OLD"), noNumber = batchOf(pana), held = batchOf(pana, "P-HELD");

    const std::vector<Json> off = listed(false);
    EXPECT_EQ(idsOf(off), (std::vector<int64_t>{noNumber, old, held}));
    EXPECT_EQ(idsOf(listed(true)), (std::vector<int64_t>{noNumber, old, batchOf(amox, "A-TODAY"),
                                                         batchOf(amox, "A-SOON"), held}));
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(off[0]["held"], 1);
    // No purchase made this batch, so the supplier stays null and the batch is still listed; a
    // lookup that dropped rows without a purchase would lose it.
    EXPECT_TRUE(off[0]["supplier_id"].is_null());
    EXPECT_EQ(off[1]["held"], 0);
    EXPECT_EQ(off[1]["supplier_id"], harley) << "the highest purchase id, not the latest date";
    EXPECT_EQ(off[1]["supplier"], "Harleys Kenya");
    EXPECT_DOUBLE_EQ(asNum(off[1]["productStock"]), 13);
    EXPECT_EQ(off[2]["held"], 2);
    EXPECT_DOUBLE_EQ(asNum(off[2]["cost"]), 2);
    EXPECT_EQ(off[2]["productName"], "Panadol");

    // The newest purchase of a batch is one step down the batch index.
    std::string plan;
    // SQLite reports TEMP B-TREE in the plan when it has to sort for ORDER BY. Its absence,
    // together with the index name, means the index already delivers purchase_id in order and
    // LIMIT 1 can stop at the first match. The plan is that of the statement spelled out here, so
    // rewording the lookup elsewhere calls for the same change here.
    for (const Json& r : db().query("EXPLAIN QUERY PLAN SELECT pu.party_id FROM purchase_details pd JOIN purchases pu "
                                    "ON pu.id = pd.purchase_id WHERE pd.stock_id = ? AND pu.business_id = ? "
                                    "ORDER BY pd.purchase_id DESC LIMIT 1",
                                    {old, biz}))
        plan += asText(r["detail"]) + "\n";
    EXPECT_NE(plan.find("idx_purchase_details_batch"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// The quantity returned is the batch's when the write runs: a sale made after
// the list was read is not recorded again as a loss, and the credit note's
// line and the value follow it.
TEST_F(SupplierReturnTest, a_partly_sold_batch_is_returned_with_what_it_holds_now) {
    // Expiring within 90 days, so the till may still sell it.
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-04-01", 40, 100}});
    // This row is a snapshot taken before the sale. The expiry of 2026-04-01 is 22 days ahead,
    // hence the flag.
    const Json row = listed(true).at(0);
    EXPECT_DOUBLE_EQ(asNum(row["productStock"]), 10);
    addSale({{amox, "A-OLD", 4, 100}}, cash, 400); // sold on another tab meanwhile
    setDue(dawa, 1000);
    // The request carries batch ids and no quantities, which leaves recordReturn to read what each
    // batch holds. Here that is 10 - 4 = 6, worth 6 x 40 = 240.
    ReturnRequest request;
    request.toSupplier = true;
    request.stockIds = {asInt(row["id"])};
    request.supplierId = dawa;
    request.credit = 240;
    ReturnOutcome out;
    {
        // recordReturn works inside a transaction opened by its caller and does not commit it. The
        // caller must commit, or the adjustments, the credit note and the new balance are dropped
        // together when tx goes out of scope.
        Db::Transaction tx(db());
        out = recordReturn(db(), by, request);
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(out.units, 6);
    EXPECT_DOUBLE_EQ(out.valueAtCost, 240);
    const Json adj = *db().queryOne("SELECT * FROM stock_adjustments");
    // A return is stored as a stock count that found nothing: system_qty is what the batch held at
    // the write, counted_qty is 0, and the difference is counted less system, 0 - 6 = -6.
    EXPECT_DOUBLE_EQ(asNum(adj["system_qty"]), 6);
    EXPECT_DOUBLE_EQ(asNum(adj["counted_qty"]), 0);
    EXPECT_DOUBLE_EQ(asNum(adj["difference"]), -6);
    EXPECT_EQ(adj["adjust_date"], "2026-03-10 09:30:00");
    EXPECT_EQ(docLinesOf(db().scalar("SELECT lines FROM documents")),
              (std::vector<DocLine>{{amox, "Amoxil 500mg batch A-OLD", 6, 40}}));
    EXPECT_DOUBLE_EQ(stockOf(asInt(row["id"])), 0);
    // The stock card ends at 0: opening 10, sold 4, returned 6.
    EXPECT_DOUBLE_EQ(asNum(stockMovements(db(), biz, amox).back()["balance"]), 0);
    // The balance falls by the credit, 1000 - 240, not by the value at cost; in this test the two
    // happen to be the same figure.
    EXPECT_DOUBLE_EQ(dueOf(dawa), 760);
}

// A batch that holds nothing any more (sold out since the list was read) is
// not returned at 0 nor skipped in silence: the whole write is refused,
// naming it, and nothing of it is kept.
TEST_F(SupplierReturnTest, a_batch_sold_out_since_the_list_was_read_refuses_the_whole_write) {
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 3, "2026-04-01", 40, 100}});
    const int64_t pana = addProduct("Panadol", {{"", 5, "2026-02-01", 2, 4}});
    const std::vector<Json> rows = listed(true);
    // Both must be in the request for the test to mean anything. Panadol expired on 2026-02-01 and
    // so comes before the sold-out Amoxil; whatever is written for it ahead of the refusal has to
    // be undone.
    ASSERT_EQ(rows.size(), 2u);
    addSale({{amox, "A-OLD", 3, 100}}, cash, 300);
    setDue(dawa, 500);
    for (const bool toSupplier : {true, false}) {
        SCOPED_TRACE(toSupplier ? "return" : "write-off");
        ReturnRequest request;
        request.toSupplier = toSupplier;
        request.stockIds = idsOf(rows);
        request.supplierId = dawa;
        request.credit = 100;
        try {
            // The transaction is opened inside the try block, so the exception destroys it,
            // uncommitted, before the handler runs. The counts after the handler therefore see the
            // store as the rollback left it.
            Db::Transaction tx(db());
            recordReturn(db(), by, request);
            tx.commit();
            ADD_FAILURE() << "written";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), "Amoxil 500mg batch A-OLD holds nothing now: it was sold or counted since the list "
                                   "was read. Close this window and choose from the list again.");
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
        // Panadol still holds its 5 and the balance is still 500, which also means that the
        // write-off pass starts from the same state as the return pass.
        EXPECT_DOUBLE_EQ(stockOf(batchOf(pana)), 5);
        EXPECT_DOUBLE_EQ(dueOf(dawa), 500);
    }
}

// The credit note is numbered as every document is: one past the highest
// number or id of the table, so it never repeats a number already given.
TEST_F(SupplierReturnTest, the_credit_note_number_never_repeats_one_in_use) {
    addProduct("Amoxil 500mg", {{"A-OLD", 3, "2026-03-01", 40, 100}});
    // A quote, not a credit note, holds number 5 while its row id is 1. The next number has to
    // come from the whole table and across document types, so the credit note becomes 6.
    db().run("INSERT INTO documents (business_id, doc_type, doc_no, status, lines) VALUES (?, 'QT', 'QT-00005', "
             "'Draft', '[]')",
             {biz});
    ReturnRequest request;
    request.toSupplier = true;
    request.stockIds = idsOf(listed(false));
    request.supplierId = dawa;
    Db::Transaction tx(db());
    EXPECT_EQ(recordReturn(db(), by, request).docNo, "CN-00006") << "not CN-00002, the highest id plus one";
    tx.commit();
}

// Three ticked batches of two suppliers returned to one of them: one credit
// note with three lines, three adjustments naming it, one activity row, and
// only that supplier's balance lower, by the credit.
TEST_F(SupplierReturnTest, three_ticked_batches_of_two_suppliers_make_one_credit_note) {
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100}});
    const int64_t pana = addProduct("Panadol Extra", {{"", 6, "2026-02-01", 2.5, 4}});
    // Z-1 is far from expiry and gets on the list through its hold alone. Z-2 is expired but will
    // be left unticked, to show that a listed batch is not touched by the write unless it is
    // chosen.
    const int64_t zinc = addProduct("Zinc 20mg", {{"Z-1", 4, "2029-01-01", 12, 20}, {"Z-2", 9, "2026-01-01", 12, 20}});
    hold(zinc, "Z-1");
    // Both purchases are entered with nothing paid, so they raise the balances. They also raise
    // the stock: A-OLD goes from 10 to 12 and Z-1 from 4 to 5, the quantities that appear on the
    // credit note.
    addPurchase(harley, {{amox, "A-OLD", 2, 40}}, cash, 0); // harley is owed 80
    addPurchase(dawa, {{zinc, "Z-1", 1, 12}}, cash, 0);     // dawa 12
    setDue(dawa, 5000);
    const double harleyDue = dueOf(harley);
    SupplierReturnScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 4u);
    const int64_t a = batchOf(amox, "A-OLD"), p = batchOf(pana), z = batchOf(zinc, "Z-1");
    // Ticked from the grid's own boxes.
    for (int i = 0; i < screen->grid()->rowCount(); ++i) {
        // Rows are told apart by batch id, not by position, so the test does not depend on the
        // grid's sort order. Column 0 is the tick box.
        if (asInt(screen->grid()->shownRow(i)["id"]) != batchOf(zinc, "Z-2")) {
            EXPECT_TRUE(screen->grid()->toggleCheck(i, 0));
        }
    }
    EXPECT_EQ(screen->ticked(), (std::set<int64_t>{a, p, z}));
    auto* selected = screen->findChild<QLabel*>("returnSelected");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text(), "Selected value at cost: KSh 555.00"); // 12 x 40 + 6 x 2.5 + 5 x 12
    auto* button = screen->findChild<QPushButton*>("returnToSupplier");
    EXPECT_EQ(button->text(), "Return to supplier (3)");

    // The answer is set up before the button is clicked, because the dialog opens within that
    // click and the checks have to run while it is open.
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Return 3 batch(es) to supplier");
        EXPECT_EQ(form(d).saveButton()->text(), "Record return");
        EXPECT_EQ(d.findChild<QLabel*>("returnSummary")->text(), "23 units, worth KSh 555.00 at cost.");
        auto* supplier = d.findChild<QComboBox*>("returnSupplier");
        // Panadol is ticked too, but no purchase made it, so it offers no supplier; Harleys comes
        // from the purchase of A-OLD.
        EXPECT_EQ(supplier->currentText(), "Harleys Kenya  (we owe 80.00)") << "the first batch's supplier";
        // The entry is found by the party id in its data, since its text contains the balance and
        // changes with it. The id is wrapped as qlonglong so that the value searched for has a
        // fixed type.
        supplier->setCurrentIndex(supplier->findData(QVariant::fromValue<qlonglong>(dawa)));
        EXPECT_EQ(d.findChild<DeskField*>("returnCredit")->text(), "555.00");
        // The credit is set apart from the 555.00 filled in at cost, so the checks below can tell
        // them apart: the note's total and the balance follow 500, while the activity row keeps
        // 555.00.
        d.findChild<DeskField*>("returnCredit")->setText("500");
        d.findChild<DeskField*>("returnRemarks")->setText("  Dawa CN 4471  ");
        EXPECT_EQ(d.findChild<ElidedLabel*>("returnCreditWarning")->isHidden(), true);
        form(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    button->click();
    // The write makes the screen read its list again, so the checks on rows() and ticked() must
    // wait for that read.
    settle(screen);

    const Json cn = *db().queryOne("SELECT * FROM documents");
    EXPECT_EQ(cn["doc_type"], "CN");
    EXPECT_EQ(cn["doc_no"], "CN-00001");
    EXPECT_EQ(cn["party_id"], dawa);
    EXPECT_EQ(cn["party_name"], "Dawa Distributors Ltd");
    EXPECT_EQ(cn["status"], "Credited");
    EXPECT_EQ(cn["doc_date"], "2026-03-10");
    EXPECT_EQ(cn["notes"], "Dawa CN 4471");
    EXPECT_DOUBLE_EQ(asNum(cn["total"]), 500);
    EXPECT_EQ(cn["created_by"], "Otieno");
    EXPECT_TRUE(cn["updated_at"].is_null());
    EXPECT_EQ(docLinesOf(cn["lines"]), (std::vector<DocLine>{{pana, "Panadol Extra batch -", 6, 2.5},
                                                             {amox, "Amoxil 500mg batch A-OLD", 12, 40},
                                                             {zinc, "Zinc 20mg batch Z-1", 5, 12}}))
        << "list order: by expiry";
    // The one condition covers the credit note number in the reason, the trimmed remarks and the
    // count down to 0. A row with any of them wrong is not counted, and the total falls short of
    // 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments WHERE reason = 'Returned to supplier (CN-00001): Dawa CN 4471' "
                    "AND counted_qty = 0 AND difference = -system_qty"),
              3);
    EXPECT_DOUBLE_EQ(dueOf(dawa), 4500);
    EXPECT_DOUBLE_EQ(dueOf(harley), harleyDue) << "the batches' other supplier is untouched";
    for (const int64_t id : {a, p, z}) EXPECT_DOUBLE_EQ(stockOf(id), 0);
    EXPECT_EQ(lastAudit(), "Returned expired stock to supplier | 3 batches, KSh 555.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'Returned expired stock to supplier'"), 1);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Return recorded and supplier balance reduced.");
    EXPECT_TRUE(screen->ticked().empty());
    EXPECT_EQ(idsOf(screen->rows()), (std::vector<int64_t>{batchOf(zinc, "Z-2")})) << "returned batches leave the list";
    EXPECT_EQ(integrity(db()), "ok");
}

// 100 owed and 250 credited: the dialog warns before the save, the balance
// ends at 0 and the 150 not applied is kept on the credit note and in the
// activity row.
TEST_F(SupplierReturnTest, a_credit_above_what_we_owe_is_warned_and_its_surplus_recorded) {
    // Made without a purchase, so the dialog has no supplier to suggest, and 10 x 40 puts 400.00
    // in the credit field to begin with.
    addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100}});
    setDue(dawa, 100);
    SupplierReturnScreen* screen = shown();
    screen->setTicked(asInt(screen->rows().at(0)["id"]), true);
    answerNext([&](QDialog& d) {
        auto* supplier = d.findChild<QComboBox*>("returnSupplier");
        EXPECT_EQ(supplier->currentIndex(), -1) << "no purchase made the batch: no supplier chosen";
        supplier->setCurrentIndex(supplier->findData(QVariant::fromValue<qlonglong>(dawa)));
        auto* warning = d.findChild<ElidedLabel*>("returnCreditWarning");
        EXPECT_FALSE(warning->isHidden()) << "400 at cost is more than the 100 owed";
        // Remarks typed while the warning comes and goes stay, and stay put.
        auto* remarks = d.findChild<DeskField*>("returnRemarks");
        remarks->setText("Dawa CN 4471");
        QApplication::processEvents();
        // The position is taken after the events have run, so it is that of the finished layout
        // with the warning showing. The same point is expected with the warning hidden and shown
        // again, so the warning must keep its space.
        const QPoint remarksAt = remarks->mapTo(&d, QPoint(0, 0));
        d.findChild<DeskField*>("returnCredit")->setText("50");
        QApplication::processEvents();
        EXPECT_TRUE(warning->isHidden()) << "50 is less than the 100 owed";
        EXPECT_EQ(remarks->mapTo(&d, QPoint(0, 0)), remarksAt);
        d.findChild<DeskField*>("returnCredit")->setText("250");
        QApplication::processEvents();
        EXPECT_FALSE(warning->isHidden());
        EXPECT_EQ(remarks->mapTo(&d, QPoint(0, 0)), remarksAt);
        EXPECT_EQ(remarks->text(), "Dawa CN 4471");
        // Emptied so that the notes on the credit note hold the sentence about the surplus and
        // nothing else.
        remarks->setText("");
        EXPECT_EQ(warning->text(), "KSh 150.00 of this credit is more than you owe Dawa Distributors Ltd (KSh 100.00) "
                                   "and will not come off the balance. It is noted on the credit note.");
        form(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    screen->process(true);
    EXPECT_DOUBLE_EQ(dueOf(dawa), 0);
    const Json cn = *db().queryOne("SELECT * FROM documents");
    // The credit note keeps the full 250 the supplier granted. The split into 100 applied and 150
    // not applied shows in the balance, the notes and the activity row.
    EXPECT_DOUBLE_EQ(asNum(cn["total"]), 250);
    EXPECT_EQ(cn["notes"], "KSh 150.00 of this credit was not applied: it is more than was owed.");
    EXPECT_EQ(lastAudit(), "Returned expired stock to supplier | 1 batch, KSh 400.00; KSh 150.00 of credit note "
                           "CN-00001 not applied (more than was owed)");
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Return recorded and supplier balance reduced. KSh 150.00 was more than you owed; it "
                                  "is noted on CN-00001.");
}

// What the return dialog refuses keeps it open with what was typed and
// writes nothing; "1,200" is 1,200.
TEST_F(SupplierReturnTest, the_return_dialog_refuses_bad_credits_and_a_missing_supplier) {
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100}});
    setDue(dawa, 5000);
    SupplierReturnScreen* screen = shown();
    screen->setTicked(batchOf(amox, "A-OLD"), true);
    struct Case {
        const char* credit;
        bool chooseSupplier;
        const char* message;
    };
    // The first case has a valid credit and no supplier; the others choose a supplier and fail on
    // the credit, so each message has one cause.
    const Case cases[] = {
        {"500", false, "Choose the supplier."},
        // The field drops letters as they are typed or pasted: nothing is left.
        {"abc", true, "\"abc\" is not an amount. Enter the credit note value in figures, such as 1,200 or 1200.50."},
        {"-50", true, "The credit note value cannot be below 0: a credit lowers what you owe."},
        {"1000000000000", true, "Enter a credit note value of at most KSh 1,000,000,000.00."},
        {"", true, "Enter the credit note value: what the supplier credits, 0 for nothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        answerNext([&](QDialog& d) {
            auto* supplier = d.findChild<QComboBox*>("returnSupplier");
            if (c.chooseSupplier) supplier->setCurrentIndex(supplier->findData(QVariant::fromValue<qlonglong>(dawa)));
            // Set as a paste would, past the typing filter.
            d.findChild<DeskField*>("returnCredit")->setText(QString::fromUtf8(c.credit));
            // Read back from the field instead of taken from the case, so the later check compares
            // the field with itself before the save, whatever the field made of the text.
            const QString typed = d.findChild<DeskField*>("returnCredit")->text();
            form(d).saveButton()->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            // The message is looked up on the dialog, not on the screen behind it, where a modal
            // dialog could cover it.
            DeskToast* shownToast = DeskToast::current(&d);
            ASSERT_TRUE(shownToast);
            EXPECT_TRUE(shownToast->isError());
            EXPECT_EQ(shownToast->message(), QString::fromUtf8(c.message));
            EXPECT_EQ(d.findChild<DeskField*>("returnCredit")->text(), typed) << "kept";
            // The refused save left the dialog open, so it has to be closed here for process() to
            // return.
            form(d).cancelButton()->click();
        });
        screen->process(true);
        EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
        EXPECT_DOUBLE_EQ(dueOf(dawa), 5000);
        // Cancelling keeps the tick, and the next case relies on it: the batch is ticked once,
        // before the loop.
        EXPECT_EQ(screen->ticked().size(), 1u);
    }
    answerNext([&](QDialog& d) {
        auto* supplier = d.findChild<QComboBox*>("returnSupplier");
        supplier->setCurrentIndex(supplier->findData(QVariant::fromValue<qlonglong>(dawa)));
        // 1,200 is three times the 400 the batch cost. It is accepted, since a credit is held
        // against the balance and the upper limit and not against the value at cost: 5000 - 1200 =
        // 3800.
        d.findChild<DeskField*>("returnCredit")->setText("1,200");
        form(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    screen->process(true);
    EXPECT_DOUBLE_EQ(asNum(db().scalar("SELECT total FROM documents")), 1200);
    EXPECT_DOUBLE_EQ(dueOf(dawa), 3800);
}

// A write-off: the disposal method as the reason, with the remarks after
// ": " when there are any; no credit note and no balance touched.
TEST_F(SupplierReturnTest, a_write_off_names_its_disposal_and_touches_no_balance) {
    struct Case {
        int method;
        const char* remarks;
        const char* reason;
    };
    // The number is the position in the list of disposal methods. Remarks of spaces alone count as
    // none, so the reason ends without a colon.
    const Case cases[] = {
        {3, "Police OB 12/03/2026", "Lost or stolen: Police OB 12/03/2026"},
        {3, "   ", "Lost or stolen"},
        {0, "", "Destroyed under pharmacist supervision"},
    };
    setDue(dawa, 700);
    SupplierReturnScreen* screen = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new product under the same name and batch number for each case; the one before is at 0
        // and has left the list. The reload is needed because the product is added without the
        // screen's doing.
        const int64_t product = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100}});
        screen->reload();
        settle(screen);
        screen->setTicked(batchOf(product, "A-OLD"), true);
        answerNext([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Write off 1 batch(es)");
            EXPECT_FALSE(d.findChild<QComboBox*>("returnSupplier"));
            auto* method = d.findChild<QComboBox*>("returnMethod");
            EXPECT_EQ(method->currentText(), "Destroyed under pharmacist supervision");
            method->setCurrentIndex(c.method);
            d.findChild<DeskField*>("returnRemarks")->setText(QString::fromUtf8(c.remarks));
            form(d).saveButton()->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        screen->process(false);
        // The adjustments pile up over the cases, so the newest is taken by id.
        const Json adj = *db().queryOne("SELECT * FROM stock_adjustments ORDER BY id DESC LIMIT 1");
        EXPECT_EQ(adj["reason"], c.reason);
        EXPECT_DOUBLE_EQ(asNum(adj["difference"]), -10);
        EXPECT_DOUBLE_EQ(stockOf(batchOf(product, "A-OLD")), 0);
        EXPECT_EQ(lastAudit(), "Wrote off stock | 1 batch, KSh 400.00");
        ASSERT_TRUE(toast());
        EXPECT_EQ(toast()->message(), "Write-off recorded. It appears in Stock Losses and on the stock card.");
    }
    // Checked once after the loop, so it covers the three write-offs together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
    EXPECT_DOUBLE_EQ(dueOf(dawa), 700);
}

// Turning the flag off drops a batch that expires within 90 days from the
// list and from the ticks; the buttons follow the ticks.
TEST_F(SupplierReturnTest, the_flag_reads_the_list_again_and_unticks_what_left_it) {
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100},
                                                     {"A-SOON", 7, "2026-04-01", 40, 100}});
    SupplierReturnScreen* screen = shown();
    EXPECT_EQ(screen->rows().size(), 1u);
    EXPECT_FALSE(screen->findChild<QPushButton*>("returnToSupplier")->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton*>("returnWriteOff")->isEnabled());
    EXPECT_EQ(screen->findChild<QLabel*>("returnSelected")->text(), "");
    screen->findChild<QPushButton*>("returnExpiring")->click();
    settle(screen);
    EXPECT_TRUE(screen->expiring());
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_EQ(screen->grid()->cellAt(1, 4).text, "Expired") << "listed for its date soon: amber, as the expired";
    QApplication::processEvents();
    // The first tick fills in the selected value, a label that was empty until then. The position
    // is taken before it to show that the label does not need new room above the rows.
    const QPoint rowsAt = screen->grid()->view()->viewport()->mapTo(screen, QPoint(0, 0));
    screen->setTicked(batchOf(amox, "A-SOON"), true);
    QApplication::processEvents();
    EXPECT_EQ(screen->grid()->view()->viewport()->mapTo(screen, QPoint(0, 0)), rowsAt)
        << "the first tick does not push the rows down under the pointer";
    screen->setTicked(batchOf(amox, "A-OLD"), true);
    EXPECT_TRUE(screen->findChild<QPushButton*>("returnWriteOff")->isEnabled());
    // A-SOON is ticked at this point and leaves the list with this click. If its tick outlived it,
    // the button would say 2 and the value would be 400 + 7 x 40 = 680.
    screen->findChild<QPushButton*>("returnExpiring")->click();
    settle(screen);
    EXPECT_FALSE(screen->expiring());
    EXPECT_EQ(screen->ticked(), (std::set<int64_t>{batchOf(amox, "A-OLD")}));
    EXPECT_EQ(screen->findChild<QPushButton*>("returnToSupplier")->text(), "Return to supplier (1)");
    EXPECT_EQ(screen->findChild<QLabel*>("returnSelected")->text(), "Selected value at cost: KSh 400.00");
}

// A tick shows in its box at once and leaves the list as the user sorted it;
// a reread (a write's data tick) keeps the sort and the ticks of the batches
// still listed.
TEST_F(SupplierReturnTest, a_tick_shows_in_its_box_and_keeps_the_sort_through_a_reread) {
    // By expiry the order is A-1, Z-1, A-2, so Z-1 starts in the middle. Finding it in the first
    // row can therefore only come from the sort by medicine.
    addProduct("Amoxil 500mg", {{"A-1", 10, "2026-01-01", 40, 100}, {"A-2", 4, "2026-02-01", 40, 100}});
    const int64_t zinc = addProduct("Zinc 20mg", {{"Z-1", 6, "2026-01-15", 10, 30}});
    SupplierReturnScreen* screen = shown();
    DeskGrid* grid = screen->grid();
    ASSERT_EQ(grid->rowCount(), 3);
    grid->clickHeader(1);
    grid->clickHeader(1); // by medicine, Z to A
    ASSERT_EQ(asInt(grid->shownRow(0)["id"]), batchOf(zinc, "Z-1"));
    // Reads the boxes in the order shown. A cell with no box counts as not ticked.
    const auto boxes = [grid] {
        std::vector<bool> on;
        for (int i = 0; i < grid->rowCount(); ++i) on.push_back(grid->cellAt(i, 0).checked.value_or(false));
        return on;
    };
    EXPECT_EQ(boxes(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(grid->toggleCheck(0, 0));
    EXPECT_EQ(boxes(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(grid->sortColumn(), 1);
    EXPECT_FALSE(grid->ascending());
    EXPECT_EQ(asInt(grid->shownRow(0)["id"]), batchOf(zinc, "Z-1")) << "the tick does not sort the list again";

    // The list is replaced by a fresh read, so the tick must be carried over by batch id and the
    // sort applied again to the new rows.
    screen->reload();
    settle(screen);
    EXPECT_EQ(screen->rows().size(), 3u);
    EXPECT_EQ(grid->sortColumn(), 1);
    EXPECT_FALSE(grid->ascending());
    EXPECT_EQ(asInt(grid->shownRow(0)["id"]), batchOf(zinc, "Z-1"));
    EXPECT_EQ(boxes(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(screen->ticked(), (std::set<int64_t>{batchOf(zinc, "Z-1")}));
    EXPECT_EQ(screen->findChild<QPushButton*>("returnToSupplier")->text(), "Return to supplier (1)");
}

// Staff without the right are asked for a manager's PIN: without it no
// dialog opens and nothing is written.
TEST_F(SupplierReturnTest, without_the_right_and_without_approval_nothing_opens) {
    const int64_t amox = addProduct("Amoxil 500mg", {{"A-OLD", 10, "2026-03-01", 40, 100}});
    // The permissions are loaded again after the change of user, so that can() answers for the
    // staff member. The assertion after it guards the premise: with the right granted, no approval
    // would be asked and the test would prove nothing.
    signInAndStart(user(biz, "Wanjiru", "staff"));
    DeskPerms::instance().load();
    ASSERT_FALSE(DeskPerms::instance().can("adjust_stock"));
    SupplierReturnScreen* screen = shown();
    screen->setTicked(batchOf(amox, "A-OLD"), true);
    for (const bool toSupplier : {true, false}) {
        dialogs->asked.clear();
        // An empty answer stands for a PIN prompt that was given up. One is queued for each pass,
        // and asked is cleared so that the size checked below counts this pass alone.
        dialogs->answers.push_back(std::vector<QString>{});
        screen->process(toSupplier); // a dialog shown now fails the test as unexpected
        EXPECT_EQ(dialogs->asked.size(), 1u);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_DOUBLE_EQ(stockOf(batchOf(amox, "A-OLD")), 10);
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names and the dialog, left in the build folder
// (screenshots/).
TEST_F(SupplierReturnTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t meds = addParty("Mission for Essential Drugs and Supplies Kenya Limited, Nairobi branch", "Supplier");
    setDue(meds, 1234567.5);
    // Every fourth batch has no date and gets on the list through its hold. The others expire on
    // the 15th of January, February or March: number 1 on 2026-02-15 is expired, while number 2 on
    // 2026-03-15 is five days ahead and stays off the list while the flag is off.
    for (int i = 0; i < 14; ++i) {
        const std::string n = std::to_string(i);
        const int64_t p = addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets no. " + n,
                                     {{"LOT-2026-000" + n + "-KEMSA", 500.0 + i, i % 4 ? "2026-0" + std::to_string(1 + i % 3) + "-15" : "",
                                       1234.5, 1999}});
        if (i % 4 == 0) hold(p, "LOT-2026-000" + n + "-KEMSA");
        addPurchase(i % 2 ? meds : dawa, {{p, "LOT-2026-000" + n + "-KEMSA", 10, 1234.5}}, cash, 0, "2026-01-01T09:00:00");
    }
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set and applied to the application before the screen is built, so the
        // widgets are created under the theme they are pictured in.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto* screen = new SupplierReturnScreen(window.get());
            window->show();
            screen->show();
            // What is taken off is the part of the window outside the body: 1180x720 leaves
            // 924x598 for the screen.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            settle(screen);
            // Row 0 stays unticked, so the picture shows both states of the box.
            for (int i = 1; i < 4; ++i) screen->setTicked(asInt(screen->rows().at(i)["id"]), true);
            QApplication::processEvents();
            const QString name = QStringLiteral("suppreturn-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    auto* supplier = d.findChild<QComboBox*>("returnSupplier");
                    supplier->setCurrentIndex(supplier->findData(QVariant::fromValue<qlonglong>(meds)));
                    // Well above what is owed to this supplier and still under the limit for a
                    // credit, so the picture contains the warning at its longest, with the long
                    // supplier name in it. The dialog is then cancelled, which leaves the batches
                    // in stock for the next picture.
                    d.findChild<DeskField*>("returnCredit")->setText("99999999");
                    QApplication::processEvents();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-dialog.png")));
                    form(d).cancelButton()->click();
                });
                screen->process(true);
            }
            // The window would otherwise keep each screen until the end of the test, and the next
            // one would be shown among the old ones.
            delete screen;
        }
    }
    // The palette lives in a single shared state and in the application, which outlast this test,
    // so light is put back for the tests that run after it.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
