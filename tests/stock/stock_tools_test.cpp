// Packs, bulk pricing and batch holds against the real store.
#include "desk/kit/dialog.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "stock/expiry_tracker_data.h"
#include "stock/stock_card_data.h"
#include "stock/stock_tools_data.h"
#include "stock/stock_tools_screens.h"
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include "desk/formats.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks pack setup, bulk pricing, pack-to-unit conversion and batch holds by calling the data
// functions on a real database, then reading back the rows, the activity log and the returned
// counts. Each test builds its own products and passes the signed-in business and user along in
// one shared record, so a write and the check after it refer to the same business. The later tests
// drive the same functions through the pages, where reads finish on a worker and dialogs are
// answered by callbacks queued before the action that opens them. The last test saves pictures of
// the pages in the light and dark themes.
class StockToolsTest : public KitTest {
protected:
    // The base set-up has to come first because signing in and the user query both need its
    // database. The business id must be set before the next statement, which uses it to find the
    // user.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        by = {biz, asInt(db().scalar("SELECT id FROM users WHERE business_id = ?", {biz})), QStringLiteral("Otieno")};
    }
    // Counts by exact action text over the whole log, not per product or business, so a test that
    // repeats an action has to compare with an earlier count.
    int64_t audits(const char* action) {
        return db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {action});
    }
    int64_t biz = 0;
    AdjustBy by;
};


// Runs good and bad packs through one loop, then checks the order, values and log text of those
// that were stored.
TEST_F(StockToolsTest, packs_need_a_name_more_than_one_unit_and_a_price) {
    const int64_t id = addProduct("Amoxil", {{"A1", 5, "", 1, 2}});
    struct Case {
        const char* name;
        const char* units;
        const char* price;
        bool accepted;
    };
    // Three rows are accepted and six refused. A pack may hold a fraction of units (2.5), but
    // exactly 1 is refused, as are a zero or negative price, an empty name and text in place of a
    // number. 1e309 is beyond the range of a double, so it covers overflow.
    const Case cases[] = {
        {"Box", "100", "450", true},  {"  Strip ", "10", "45.5", true}, {"Half", "2.5", "9", true},
        {"Box", "1", "450", false},   {"Box", "100", "0", false},       {"", "100", "450", false},
        {"Box", "abc", "450", false}, {"Box", "100", "-3", false},      {"Box", "1e309", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.units + "/" + c.price);
        // Taken afresh for each case, so the check below measures this case alone whatever the
        // earlier ones stored.
        const int64_t before = db().count("SELECT COUNT(*) FROM product_packs");
        try {
            addPack(db(), by, id, QStringLiteral("Amoxil"), QString::fromUtf8(c.name), QString::fromUtf8(c.units),
                    QString::fromUtf8(c.price));
            // Reached only when nothing was thrown, so a bad pack that slips through fails here,
            // and a good one that is refused fails in the handler.
            EXPECT_TRUE(c.accepted);
        } catch (const FormatError& e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(e.message(), "Enter a pack name, more than 1 unit and a price.");
        }
        // Checked after both outcomes: a refusal that came only after the row was written would
        // still be caught here.
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM product_packs"), before + (c.accepted ? 1 : 0));
    }
    const auto packs = productPacks(db(), biz, id);
    // Stops the test on a wrong size, because the lines below index up to the third pack.
    ASSERT_EQ(packs.size(), 3u);
    // The packs went in as Box, Strip, Half and come back from 2.5 units up to 100, so the list
    // does not follow the order of entry.
    EXPECT_EQ(packs[0]["name"], "Half");
    EXPECT_EQ(packs[2]["name"], "Box");
    EXPECT_DOUBLE_EQ(asNum(packs[2]["units"]), 100);
    EXPECT_DOUBLE_EQ(asNum(packs[2]["sell_price"]), 450);
    // The oldest row belongs to the first accepted case, and it writes the units as 100 with no
    // decimals.
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Added pack' ORDER BY id LIMIT 1"),
              "Amoxil: Box of 100");
    deletePack(db(), biz, asInt(packs[0]["id"]));
    EXPECT_EQ(productPacks(db(), biz, id).size(), 2u);
}

// Follows two batches through a conversion by 10, one with stock and one empty, then tries the
// same conversion again. The final argument of addProduct is the alert quantity, read back further
// down.
TEST_F(StockToolsTest, stock_counted_in_packs_converts_once_with_a_correction_per_batch) {
    const int64_t id = addProduct("Brufen", {{"B1", 5, "", 500, 600}, {"B2", 0, "", 500, 600}}, 2);
    // Sets the two trade prices on both batches, so the test can show that they are divided along
    // with the cost and the sales price.
    db().run("UPDATE stocks SET wholesale_price = 550, dealer_price = 520 WHERE product_id = ?", {id});
    // Stricter than the units of a pack: 2.5 is refused here although a pack may hold it. 1000000
    // is refused too, so there is an upper limit as well as a lower one.
    for (const char* bad : {"1", "2.5", "1000000", "abc", "0", "-10"})
        EXPECT_THROW(conversionUnits(QString::fromUtf8(bad)), FormatError) << bad;
    EXPECT_EQ(conversionUnits(QStringLiteral("10")), 10);

    // The result counts batches, not units. B2 is included although it holds nothing, since its
    // prices must change as well.
    EXPECT_EQ(convertPackStock(db(), by, id, 10), 2);
    const Json b1 = *db().queryOne("SELECT * FROM stocks WHERE product_id = ? AND batch_no = 'B1'", {id});
    // Quantity is multiplied and money divided, so the value of the stock stays put: 5 at a cost
    // of 500 is 2500, and so is 50 at 50.
    EXPECT_DOUBLE_EQ(asNum(b1["productStock"]), 50);
    EXPECT_DOUBLE_EQ(asNum(b1["purchase_with_tax"]), 50);
    EXPECT_DOUBLE_EQ(asNum(b1["sales_price"]), 60);
    EXPECT_DOUBLE_EQ(asNum(b1["wholesale_price"]), 55);
    EXPECT_DOUBLE_EQ(asNum(b1["dealer_price"]), 52);
    // The alert level is a quantity too and moves with the stock, 2 x 10 = 20. Left at 2, it would
    // warn far too late.
    EXPECT_DOUBLE_EQ(db().number("SELECT alert_qty FROM products WHERE id = ?", {id}), 20);
    // Two rows for two batches: the empty B2 gets its correction as well, although its quantity
    // stays 0.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments WHERE product_id = ? AND reason = ?", {id, kConvertedReason}), 2);
    const Json row = *db().queryOne("SELECT * FROM stock_adjustments WHERE stock_id = ?", {b1["id"]});
    // The correction reads like a stock count: 5 in the system, 50 counted, a difference of 45.
    EXPECT_DOUBLE_EQ(asNum(row["system_qty"]), 5);
    EXPECT_DOUBLE_EQ(asNum(row["counted_qty"]), 50);
    EXPECT_DOUBLE_EQ(asNum(row["difference"]), 45);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Converted stock to single units'"), "Brufen x 10");
    // The card shows the conversion as a movement and still ends at the stock.
    const auto card = stockMovements(db(), biz, id);
    EXPECT_EQ(card.back()["type"], "Adjustment");
    // The balance is for the whole product. It equals the stock of B1 only because B2 holds none.
    EXPECT_DOUBLE_EQ(asNum(card.back()["balance"]), 50);

    // A second conversion is refused and changes nothing.
    EXPECT_TRUE(packStockConverted(db(), biz, id));
    // The refusal is a UserError, unlike the FormatError for bad input, because 10 is a valid
    // figure and it is the state of the product that forbids it.
    EXPECT_THROW(convertPackStock(db(), by, id, 10), UserError);
    // A second run would have left 500 here and a sales price of 6 on the next line.
    EXPECT_DOUBLE_EQ(db().number("SELECT productStock FROM stocks WHERE id = ?", {b1["id"]}), 50);
    EXPECT_DOUBLE_EQ(db().number("SELECT sales_price FROM stocks WHERE id = ?", {b1["id"]}), 60);
    EXPECT_EQ(audits("Converted stock to single units"), 1);
    EXPECT_EQ(integrity(db()), "ok");
}

// Checks the price formula by itself, then the parsing of the markup typed by the user.
TEST_F(StockToolsTest, bulk_prices_round_to_cents_before_the_step) {
    struct Case {
        double cost, markup, step, price;
    };
    // The price is cost plus markup, rounded to cents and then up to the next multiple of the
    // step; step 0 leaves the cents. 40 at 33 percent is 53.20, giving 54, 55 or 60 for steps 1, 5
    // and 10. The order matters for 100 at 10 percent: in doubles 100 x 1.1 lands a hair above
    // 110, and without rounding to cents first a step of 10 would lift it to 120.
    const Case cases[] = {
        {37.5, 33, 1, 50}, {37.5, 33, 5, 50}, {37.5, 33, 10, 50}, {37.5, 33, 0, 49.88},
        {40, 33, 1, 54},   {40, 33, 5, 55},   {40, 33, 10, 60},   {100, 10, 10, 110},
        {100, 10, 1, 110}, {0.1, 200, 0, 0.3}, {12, 25, 5, 15},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(bulkPrice(c.cost, c.markup, c.step), c.price) << c.cost << " at " << c.markup << " step " << c.step;
    // Only a plain number above zero passes. The percent sign is refused rather than stripped, and
    // the last value shows that there is an upper limit.
    for (const char* bad : {"33%", "-5", "0", "abc", "", "1000000000"})
        EXPECT_THROW(markupOf(QString::fromUtf8(bad)), FormatError) << bad;
    EXPECT_DOUBLE_EQ(markupOf(QStringLiteral("33")), 33);
}

// The three products cover a batch with a cost but no price, one with both, and one with no cost
// to work from.
TEST_F(StockToolsTest, bulk_pricing_touches_only_batches_with_a_cost_and_reports_those_below_trade) {
    const int64_t a = addProduct("Unpriced", {{"U", 3, "", 40, 0}});
    const int64_t b = addProduct("Priced", {{"P", 3, "", 40, 10}});
    const int64_t c = addProduct("No cost", {{"N", 3, "", 0, 0}});
    db().run("UPDATE stocks SET wholesale_price = 58, dealer_price = 50 WHERE product_id = ?", {a});
    // With true only batches that have no sales price yet are counted, which is the first product
    // alone. With false the priced one joins it, and the batch without a cost is in neither count.
    EXPECT_EQ(bulkPriceCount(db(), biz, true), 1);
    EXPECT_EQ(bulkPriceCount(db(), biz, false), 2);
    const BulkPriceResult only = applyBulkPrice(db(), by, 33, true, 1);
    EXPECT_EQ(only.updated, 1);
    EXPECT_EQ(only.belowTrade, 1); // 54 is below the wholesale 58
    auto priceOf = [&](int64_t id) { return db().number("SELECT sales_price FROM stocks WHERE product_id = ?", {id}); };
    EXPECT_DOUBLE_EQ(priceOf(a), 54);
    // Already priced, so the first run leaves it at 10 even though that is below its cost of 40.
    EXPECT_DOUBLE_EQ(priceOf(b), 10);
    // The markup asked for is stored, not the one the rounded price works out to: 54 on a cost of
    // 40 is really 35 percent.
    EXPECT_DOUBLE_EQ(db().number("SELECT profit_percent FROM stocks WHERE product_id = ?", {a}), 33);
    // Now every batch with a cost is repriced: 40 plus 50 percent is 60, already a multiple of 10.
    // This also replaces the 54 set by the first run.
    const BulkPriceResult all = applyBulkPrice(db(), by, 50, false, 10);
    EXPECT_EQ(all.updated, 2);
    EXPECT_DOUBLE_EQ(priceOf(a), 60);
    EXPECT_DOUBLE_EQ(priceOf(b), 60);
    EXPECT_DOUBLE_EQ(priceOf(c), 0);
    // Both runs logged the same action, so the newest row is the one to read.
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Bulk price update' ORDER BY id DESC LIMIT 1"),
              "2 batches, 50.0% markup");
}

// Places and releases holds on two batches of one product, one of them without a batch number, and
// checks what each repeat or foreign request leaves behind.
TEST_F(StockToolsTest, holding_a_held_batch_writes_nothing_new) {
    const int64_t id = addProduct("Zinc", {{"Z1", 4, "", 1, 2}, {"", 2, "", 1, 2}});
    EXPECT_TRUE(placeHold(db(), by, id, QStringLiteral("Zinc"), QStringLiteral("Z1"), QStringLiteral(" PPB recall "),
                          QStringLiteral("PPB/2026/01")));
    // A different reason does not make it a new hold: product and batch decide, and the reason
    // first given stays in the log.
    EXPECT_FALSE(placeHold(db(), by, id, QStringLiteral("Zinc"), QStringLiteral("Z1"), QStringLiteral("Again"), {}));
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM batch_holds"), 1);
    EXPECT_EQ(audits("Batch placed on hold"), 1);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Batch placed on hold'"), "Zinc batch Z1: PPB recall");
    // A batch without a number; an empty number is the same batch.
    EXPECT_TRUE(placeHold(db(), by, id, QStringLiteral("Zinc"), std::nullopt, QStringLiteral("Quarantine"), {}));
    EXPECT_FALSE(placeHold(db(), by, id, QStringLiteral("Zinc"), QString(), QStringLiteral("Quarantine"), {}));
    const auto holds = batchHolds(db(), biz);
    ASSERT_EQ(holds.size(), 2u);
    // The hold without a number is listed first although it was placed second, and its number
    // reads back as null, not as empty text.
    EXPECT_TRUE(holds[0]["batch_no"].is_null());
    // Same user but another business id, so only the business check can make the release fail.
    AdjustBy stranger = by;
    stranger.businessId = biz + 7;
    EXPECT_FALSE(releaseHold(db(), stranger, asInt(holds[0]["id"])));
    EXPECT_TRUE(releaseHold(db(), by, asInt(holds[0]["id"])));
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Batch released from hold'"), "Zinc batch -");
    EXPECT_EQ(batchHolds(db(), biz).size(), 1u);
}

// Every stock change runs on the database writer: with the window's own
// connection refusing writes, each one commits whole with its activity row,
// and a refusal made inside the write reaches the caller as itself.
TEST_F(StockToolsTest, stock_changes_commit_on_the_database_writer_not_the_window_connection) {
    const int64_t id = addProduct("Amoxil", {{"A1", 5, "2026-04-01", 100, 200}});
    const int64_t batch = asInt(db().scalar("SELECT id FROM stocks WHERE product_id = ?", {id}));
    const TlSession session = *DeskState::instance().session();
    // Filled by the first case and read by the second. The lambdas capture it by reference, so the
    // delete sees the id of the pack just added.
    int64_t pack = 0;
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* activity; // nullptr: the change keeps no activity row
        const char* rows;     // a count the change makes 1
    };
    // The order is part of the test, as each case starts from what the last one left. The count
    // sets 4 in stock, the bulk price makes 100 into 150, the conversion by 10 gives 40 at 15, and
    // 20 percent off leaves 12. Moving or dropping a case changes the figures expected after it.
    const Case cases[] = {
        {"add pack",
         [&] { pack = addPack(db(), by, id, "Amoxil", "Box", "10", "1900"); },
         "Added pack", "SELECT COUNT(*) FROM product_packs"},
        {"delete pack", [&] { deletePack(db(), biz, pack); }, nullptr,
         "SELECT COUNT(*) = 0 FROM product_packs"},
        {"count", [&] { applyAdjustment(db(), by, batch, "Count correction", 4); }, "Stock adjusted",
         "SELECT COUNT(*) FROM stocks WHERE productStock = 4"},
        {"bulk price", [&] { applyBulkPrice(db(), by, 50, false, 0); }, "Bulk price update",
         "SELECT COUNT(*) FROM stocks WHERE sales_price = 150"},
        {"hold",
         [&] { EXPECT_TRUE(placeHold(db(), by, id, "Amoxil", QStringLiteral("A1"), "PPB recall", {})); },
         "Batch placed on hold", "SELECT COUNT(*) FROM batch_holds"},
        {"release",
         [&] { EXPECT_TRUE(releaseHold(db(), by, asInt(db().scalar("SELECT id FROM batch_holds")))); },
         "Batch released from hold", "SELECT COUNT(*) = 0 FROM batch_holds"},
        {"convert", [&] { EXPECT_EQ(convertPackStock(db(), by, id, 10), 1); }, "Converted stock to single units",
         "SELECT COUNT(*) FROM stocks WHERE productStock = 40 AND sales_price = 15"},
        {"mark down", [&] { EXPECT_TRUE(markDownBatch(session, batch, 20).changed); },
         "Marked down near-expiry batch", "SELECT COUNT(*) FROM stocks WHERE sales_price = 12"},
        {"hold for return",
         [&] { holdForReturn(session, *db().queryOne("SELECT product_id, batch_no, 'Amoxil' AS productName FROM stocks")); },
         "Batch placed on hold", "SELECT COUNT(*) FROM batch_holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = c.activity ? audits(c.activity) : 0;
        {
            WritesRefused refused(db());
            // Proves that the block is really in force. Without this check, a change made on the
            // window's connection could pass unnoticed.
            EXPECT_THROW(db().run("DELETE FROM audit_log"), DbError);
            try {
                c.change();
            } catch (const std::exception& e) {
                // Reported as a failure instead of ending the test, so the remaining cases still
                // run and the trace names the one that broke.
                ADD_FAILURE() << e.what();
            }
        }
        // For the two removals the query is itself a comparison, COUNT(*) = 0, which SQLite
        // answers with 1 once the table is empty. One check therefore serves additions and
        // removals.
        EXPECT_EQ(db().count(c.rows), 1);
        if (c.activity) EXPECT_EQ(audits(c.activity), before + 1);
    }
    {
        // Refused inside the write: the refusal itself, and nothing written.
        WritesRefused refused(db());
        // The type matters: a DbError here would mean the write was tried on the blocked
        // connection and never reached the rule against converting twice.
        EXPECT_THROW(convertPackStock(db(), by, id, 10), UserError);
    }
    EXPECT_EQ(audits("Converted stock to single units"), 1);
    EXPECT_EQ(integrity(db()), "ok");
}

// Adds what the page tests need: a page shown at a realistic size with its first read finished,
// and a way to answer a confirmation.
class StockToolsScreenTest : public StockToolsTest {
protected:
    template <typename Screen>
    Screen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new Screen(window.get());
        // Takes the surrounding window off the given size, so 1180x720 leaves a page of 924x598.
        // The page is a child of the window, which deletes it at the end unless the test does so
        // sooner.
        screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen); // the first read answers from its worker
        return screen;
    }
    // Clicks the button instead of accepting the dialog directly, so the button's own connection
    // is tested too.
    static void confirm(QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); }
};

// Takes the three pages in turn over one product, checking the message shown for bad input and the
// rows left in the database.
TEST_F(StockToolsScreenTest, the_pages_refuse_bad_input_with_a_message_and_release_a_hold_after_asking) {
    const int64_t id = addProduct("Zinc", {{"Z1", 4, "", 10, 0}});
    placeHold(db(), by, id, QStringLiteral("Zinc"), QStringLiteral("Z1"), QStringLiteral("PPB recall"), {});

    auto* bulk = shown<BulkPriceScreen>();
    bulk->findChild<DeskField*>("bulkMarkup")->setText(QStringLiteral("-5"));
    bulk->findChild<QPushButton*>("bulkApply")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Enter a markup above zero.");
    bulk->findChild<DeskField*>("bulkMarkup")->setText(QStringLiteral("10"));
    // The answer is queued before the action, because the dialog opens while events are being
    // processed and the test has no later chance to reach it.
    answerNext([](QDialog& d) { confirm(d); });
    bulk->apply();
    EXPECT_TRUE(bulk->working()) << "the batches are counted on a worker before the question";
    // The worker's result and the question both arrive through the event loop, so it has to keep
    // turning here. The time limit turns a hang into failed checks below.
    QElapsedTimer waited;
    waited.start();
    while (bulk->working() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Cost 10 with 10 percent added is 11.
    EXPECT_DOUBLE_EQ(db().number("SELECT sales_price FROM stocks WHERE product_id = ?", {id}), 11);
    EXPECT_EQ(toast()->message(), "1 batch updated");

    auto* packs = shown<PackSetupScreen>();
    packs->choose(Json{{"id", id}, {"productName", "Zinc"}});
    settleScreen(packs);
    EXPECT_TRUE(packs->readOffUiThread());
    packs->findChild<DeskField*>("packsName")->setText(QStringLiteral("Box"));
    packs->findChild<DeskField*>("packsUnits")->setText(QStringLiteral("1"));
    packs->findChild<DeskField*>("packsPrice")->setText(QStringLiteral("40"));
    packs->add();
    EXPECT_EQ(toast()->message(), "Enter a pack name, more than 1 unit and a price.");
    EXPECT_TRUE(packs->packs().empty());
    // Only the units are corrected. The add succeeds because the refused attempt left the name and
    // the price in their fields.
    packs->findChild<DeskField*>("packsUnits")->setText(QStringLiteral("10"));
    packs->add();
    settleScreen(packs);
    EXPECT_EQ(packs->packs().size(), 1u);
    // A conversion by 2.5 is refused before anything is asked further.
    answerNext([](QDialog& d) {
        d.findChild<QLineEdit*>("number")->setText(QStringLiteral("2.5"));
        d.accept();
    });
    packs->convert();
    EXPECT_TRUE(toast()->message().startsWith("Enter the units in each pack")) << toast()->message().toStdString();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);

    auto* holds = shown<BatchHoldScreen>();
    ASSERT_EQ(holds->holds().size(), 1u);
    EXPECT_TRUE(holds->readOffUiThread());
    answerNext([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>("message")->text().startsWith("Zinc can be sold again."));
        confirm(d);
    });
    holds->release(holds->holds().front());
    QApplication::processEvents();
    settleScreen(holds);
    EXPECT_TRUE(holds->holds().empty());
    EXPECT_EQ(audits("Batch released from hold"), 1);
}

// On a Swahili desk the questions of the pack conversion and of a release
// read in Swahili with the medicine's name and figures, and so does the note
// that a batch went on hold.
TEST_F(StockToolsScreenTest, the_conversion_and_hold_questions_read_in_swahili) {
    const int64_t id = addProduct("Zinc", {{"Z1", 4, "", 10, 0}});
    placeHold(db(), by, id, QStringLiteral("Zinc"), QStringLiteral("Z1"), QStringLiteral("PPB recall"), {});
    DeskState::instance().setLocale("sw");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));

    auto* packs = shown<PackSetupScreen>();
    packs->choose(Json{{"id", id}, {"productName", "Zinc"}});
    settleScreen(packs);
    // Two answers are queued and used in order: the first fills in the units, the second meets the
    // confirmation and declines it. That is why no correction is written below.
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("promptTitle")->text(), "Vipande katika kila pakiti uliyohesabu");
        EXPECT_EQ(d.findChild<QLineEdit*>("number")->placeholderText(), "mfano 100");
        d.findChild<QLineEdit*>("number")->setText(QStringLiteral("10"));
        d.accept();
    });
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("promptTitle")->text(), "Badilisha bidhaa?");
        EXPECT_EQ(d.findChild<QLabel*>("message")->text(),
                  "Zinc: idadi zitazidishwa kwa 10 na bei zitagawanywa kwa 10. Fanya hivi mara moja tu.");
        EXPECT_EQ(d.findChild<QPushButton*>("confirm")->text(), "Badilisha");
        d.reject();
    });
    packs->convert();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);

    auto* holds = shown<BatchHoldScreen>();
    ASSERT_EQ(holds->holds().size(), 1u);
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("promptTitle")->text(), "Achilia batch hii?");
        EXPECT_EQ(d.findChild<QLabel*>("message")->text(), "Zinc inaweza kuuzwa tena.");
        // Declined, as only the wording is under test here.
        d.reject();
    });
    holds->release(holds->holds().front());
    EXPECT_EQ(tlTrFor("sw", "Batch placed on hold"), "Batch imezuiwa");
}

// Packs typed by keyboard alone: the name, Tab, the units, Tab, the price
// and Enter add the pack, and the keyboard is back in the name, empty, for
// the next one; Enter on a pack that is refused says why and adds nothing.
TEST_F(StockToolsScreenTest, enter_in_the_pack_price_adds_the_pack_and_the_name_takes_the_next_one) {
    const int64_t id = addProduct("Zinc", {{"Z1", 40, "", 10, 0}});
    auto* packs = shown<PackSetupScreen>();
    packs->choose(Json{{"id", id}, {"productName", "Zinc"}});
    settleScreen(packs);
    // Qt reports a focus widget only for an active window, and the helpers below send their keys
    // to whichever widget has the focus. That way the page's real Tab order is tested, not fields
    // picked by name.
    QApplication::setActiveWindow(window.get());
    const auto typeInto = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    // Sets the focus for the first round only. After a pack is accepted the page itself must bring
    // it back, which the check at the top of the loop relies on.
    packs->findChild<DeskField*>("packsName")->lineEdit()->setFocus(Qt::OtherFocusReason);
    struct Pack {
        const char* name;
        const char* units;
        const char* price;
        // Packs listed once the round is over; 0 also marks the round that must be refused.
        size_t packsAfter;
    };
    for (const Pack& p : {Pack{"Strip", "1", "40", 0}, Pack{"Strip", "10", "35", 1}, Pack{"Box", "100", "300", 2}}) {
        SCOPED_TRACE(p.name + std::string(" of ") + p.units);
        auto* name = packs->findChild<DeskField*>("packsName");
        ASSERT_EQ(QApplication::focusWidget(), name->lineEdit());
        // After the refused round the field still holds Strip, and typing over the selection
        // replaces it instead of making StripStrip.
        name->lineEdit()->selectAll();
        typeInto(p.name);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), packs->findChild<DeskField*>("packsUnits")->lineEdit());
        typeInto(p.units);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), packs->findChild<DeskField*>("packsPrice")->lineEdit());
        typeInto(p.price);
        key(Qt::Key_Return);
        settleScreen(packs);
        EXPECT_EQ(packs->packs().size(), p.packsAfter);
        if (p.packsAfter == 0) {
            ASSERT_TRUE(toast());
            EXPECT_EQ(toast()->message(), "Enter a pack name, more than 1 unit and a price.");
            // The refused pack stays typed: back to its name to put it right.
            packs->findChild<DeskField*>("packsUnits")->setText({});
            // Units and price are emptied by hand so that the next round types into blank fields,
            // as it would after an accepted pack.
            packs->findChild<DeskField*>("packsPrice")->setText({});
            packs->findChild<DeskField*>("packsName")->lineEdit()->setFocus(Qt::OtherFocusReason);
        } else {
            EXPECT_TRUE(packs->findChild<DeskField*>("packsName")->text().isEmpty());
        }
    }
    // Three rounds leave two rows, so the refused pack did not reach the table either.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM product_packs WHERE product_id = ?", {id}), 2);
}

// Pictures of the three pages in both palettes at the body sizes of windows
// of 1180x720 and 1440x900, with long names, in screenshots/.
TEST_F(StockToolsScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longName =
        "Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister pack of fourteen, hospital supply";
    const int64_t id = addProduct(longName, {{"LOT-2026-00000000001-XYZ", 120, "2027-03-11", 61.5, 95}});
    // The units match the name: twelve boxes of fourteen make 168.
    addPack(db(), by, id, qstr(longName), QStringLiteral("Hospital carton of twelve boxes of fourteen tablets"),
            QStringLiteral("168"), QStringLiteral("14500"));
    addPack(db(), by, id, qstr(longName), QStringLiteral("Strip"), QStringLiteral("7"), QStringLiteral("650"));
    placeHold(db(), by, id, qstr(longName), QStringLiteral("LOT-2026-00000000001-XYZ"),
              QStringLiteral("PPB recall: dissolution results out of limits in stability testing"),
              QStringLiteral("PPB/PMS/RECALL/2026/0042"));
    // Resolved from the folder of the test program, so the pictures land in the same place
    // whatever directory the tests are started from.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // Saving a picture does not create folders, so without this each save would fail on a fresh
    // build.
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            // Gives names such as packs-dark-1440x900.png, one for each page, theme and size, so
            // no picture overwrites another.
            const QString tail = QStringLiteral("%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            auto* packs = shown<PackSetupScreen>(size);
            packs->choose(Json{{"id", id}, {"productName", longName}});
            QApplication::processEvents();
            settleScreen(packs);
            EXPECT_TRUE(packs->grab().save(QDir(dir).filePath("packs-" + tail + ".png")));
            // Removed at once so that pages do not pile up in the shared window. Deleting a child
            // also takes it off its parent's list, so the window will not delete it again.
            delete packs;
            auto* bulk = shown<BulkPriceScreen>(size);
            EXPECT_TRUE(bulk->grab().save(QDir(dir).filePath("bulkprice-" + tail + ".png")));
            delete bulk;
            auto* holds = shown<BatchHoldScreen>(size);
            EXPECT_TRUE(holds->grab().save(QDir(dir).filePath("recall-" + tail + ".png")));
            delete holds;
        }
    }
    // The desk state and the application are shared by the whole process, so the light theme is
    // put back for the tests that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
