// After F10 the till shows what the sale changed (the medicines' stock in the
// results, the chips and the cart, the customer's balance) from one read on
// a worker, without reading the rest of the till again; the best sellers
// follow at most once a minute.
#include "till_fixture.h"

#include "desk/state.h"
#include "desk/kit/grid.h"
#include "support/waits.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PosRefreshTest : public TillTest {
protected:
    // Units of a medicine sold on an earlier day of the last 30.
    void soldBefore(int64_t productId, double units) {
        db().run("INSERT INTO sales (business_id, saleDate, invoiceNumber) VALUES (?, '2026-12-10 09:00:00', ?)",
                 {biz, "S-9" + std::to_string(productId)});
        db().run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?, ?, ?)",
                 {db().lastInsertId(), productId, units});
    }
    QStringList chips() const {
        QStringList out;
        for (QPushButton* chip : screen->findChildren<QPushButton*>(QStringLiteral("posQuickChip"))) out << chip->text();
        return out;
    }
    // The stock a list shows for a medicine; -1 when it does not list it.
    static double stockIn(const std::vector<Json>& rows, int64_t id) {
        for (const Json& r : rows)
            if (asInt(r["id"]) == id) return num(r["stock"]);
        return -1;
    }
    void choose(int64_t party) {
        for (const Json& c : screen->finder().customers)
            if (asInt(c["id"]) == party) return screen->chooseCustomer(c);
        ADD_FAILURE() << "no customer " << party;
    }
    std::optional<Json> listed(int64_t party) const {
        for (const Json& c : screen->finder().customers)
            if (asInt(c["id"]) == party) return c;
        return std::nullopt;
    }
    void completeSale() {
        answerNext([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "saleSaved");
            d.findChild<QPushButton*>("savedNext")->click();
        });
        screen->complete();
        ASSERT_TRUE(screen->model().lines.empty()) << toastText().toStdString();
    }
    void settled() { ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->refreshing(); }, kHungMs)); }
};

// A best-seller button adds its medicine with one click: a controlled (DDA)
// medicine, however well it sells, is never one; a prescription-only one is.
TEST_F(PosRefreshTest, a_controlled_medicine_is_never_a_best_seller_button) {
    const int64_t pethidine = product("Pethidine 50mg", "D1", 30);
    const int64_t amoxil = product("Amoxil 500", "A1", 20);
    const int64_t panadol = product("Panadol 500", "P1", 10);
    db().run("UPDATE products SET meta = '{\"schedule\":\"DDA\"}' WHERE id = ?", {pethidine});
    db().run("UPDATE products SET meta = '{\"schedule\":\"POM\"}' WHERE id = ?", {amoxil});
    soldBefore(pethidine, 20);
    soldBefore(amoxil, 8);
    soldBefore(panadol, 4);
    shown();
    ASSERT_TRUE(screen->ready());
    EXPECT_EQ(chips(), (QStringList{"Amoxil 500", "Panadol 500"}));
}

TEST_F(PosRefreshTest, f10_shows_the_sold_stock_and_the_balance_without_reading_the_till_again) {
    const int64_t panadol = product("Panadol 500", "P1", 10, 50);
    const int64_t brufen = product("Brufen 400", "B1", 20, 3);
    const int64_t cetrizine = product("Cetrizine 10", "C1", 15, 40);
    const int64_t amoxil = product("Amoxil 500", "A1", 20, 30);
    soldBefore(cetrizine, 12);
    soldBefore(amoxil, 8);
    soldBefore(brufen, 6);
    soldBefore(panadol, 4);
    const int64_t achieng = customer("Achieng Otieno", "0712345678");
    db().run("UPDATE parties SET credit_limit=10000 WHERE id=?", {achieng});
    shown();
    ASSERT_TRUE(screen->ready());
    EXPECT_EQ(chips(), (QStringList{"Cetrizine 10", "Amoxil 500", "Brufen 400", "Panadol 500"}));
    const int whole = screen->wholeLoads();
    const int bestReads = screen->bestSellerReads();
    const int loads = screen->loadCount();

    // Ten Panadol and the last three Brufen, 50 paid, 110 on Achieng's account.
    scan("P1");
    scan("B1");
    screen->model().lines[0].qtyText = "10";
    screen->model().lines[1].qtyText = "3";
    screen->model().syncCash(QStringLiteral("2026-12-14"));
    choose(achieng);
    screen->model().typePay(0, "50");
    screen->changed();
    completeSale();
    // The same customer comes back before the read has answered.
    choose(achieng);
    settled();

    EXPECT_EQ(screen->wholeLoads(), whole) << "nothing but what the sale changed was read";
    EXPECT_EQ(screen->loadCount(), loads + 1) << "the sale's data tick came and read nothing itself";
    EXPECT_DOUBLE_EQ(stockIn(screen->finder().results, panadol), 40);
    EXPECT_DOUBLE_EQ(stockIn(screen->finder().results, brufen), -1) << "sold out: not in the in-stock list";
    EXPECT_DOUBLE_EQ(stockIn(screen->findChild<DeskGrid*>("posResults")->rows(), panadol), 40) << "shown";
    // Within the minute the chips keep their order; the one sold out goes.
    EXPECT_EQ(chips(), (QStringList{"Cetrizine 10", "Amoxil 500", "Panadol 500"}));
    EXPECT_DOUBLE_EQ(stockIn(screen->finder().quick, panadol), 40);
    EXPECT_EQ(screen->bestSellerReads(), bestReads);
    EXPECT_TRUE(screen->bestSellersDue());
    ASSERT_TRUE(listed(achieng));
    EXPECT_DOUBLE_EQ(num((*listed(achieng))["due"]), 110);
    ASSERT_TRUE(screen->model().customer);
    EXPECT_DOUBLE_EQ(num(screen->model().customer->value("due", Json())), 110);
    EXPECT_EQ(find<QLabel>("posOwes")->text(), "Owes KSh 110.00");

    // The pause over, the best sellers are read: Panadol's 14 come first.
    screen->setBestSellerPause(0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->bestSellerReads() == bestReads + 1 && !screen->refreshing(); }, kHungMs));
    EXPECT_EQ(chips(), (QStringList{"Panadol 500", "Cetrizine 10", "Amoxil 500"}));
    EXPECT_FALSE(screen->bestSellersDue());

    // A sale after the pause reads them with its own read.
    screen->chooseCustomer(std::nullopt);
    scan("C1");
    screen->model().lines[0].qtyText = "30";
    screen->model().syncCash(QStringLiteral("2026-12-14"));
    screen->changed();
    completeSale();
    scan("C1");
    settled();
    EXPECT_EQ(screen->bestSellerReads(), bestReads + 2);
    EXPECT_EQ(chips(), (QStringList{"Cetrizine 10", "Panadol 500", "Amoxil 500"}));
    EXPECT_DOUBLE_EQ(stockIn(screen->finder().quick, cetrizine), 10);
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_DOUBLE_EQ(screen->model().lines[0].stock, 10);
    EXPECT_EQ(screen->wholeLoads(), whole);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 4 + 2);

    // Another screen's write still reads the whole till; the best sellers,
    // read a moment ago, wait for the end of their pause.
    screen->setBestSellerPause(60 * 1000);
    DeskState::instance().touch();
    EXPECT_EQ(screen->wholeLoads(), whole + 1);
    settleScreen(screen);
    EXPECT_EQ(screen->bestSellerReads(), bestReads + 2);
    EXPECT_TRUE(screen->bestSellersDue());
    EXPECT_EQ(chips(), (QStringList{"Cetrizine 10", "Panadol 500", "Amoxil 500"})) << "the chips stay";
    screen->setBestSellerPause(0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->bestSellerReads() == bestReads + 3 && !screen->refreshing(); }, kHungMs));
    screen->clear(true);
}

// A write elsewhere (its data tick) reads the till again on a worker while
// the cashier types a quantity: the cart, the field being typed in, its text
// and the focus stay; what was read (a new customer) is there once it lands.
TEST_F(PosRefreshTest, a_data_tick_reads_the_till_on_a_worker_and_leaves_the_typing_alone) {
    product("Panadol 500", "P1", 10, 50);
    shown();
    ASSERT_TRUE(screen->readOffUiThread()) << "the till's first read ran on a worker";
    scan("P1");
    QPointer<QLineEdit> qty = fields("posQty").front();
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, "12");
    ASSERT_EQ(QApplication::focusWidget(), qty.data());
    const int whole = screen->wholeLoads();
    const int64_t wanjiru = customer("Wanjiru Kamau", "0722000111");

    DeskState::instance().touch(); // another screen's write
    EXPECT_TRUE(screen->reading()) << "read on a worker, the till in use meanwhile";
    settleScreen(screen);
    EXPECT_EQ(screen->wholeLoads(), whole + 1);
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_TRUE(qty) << "the row was not built again";
    EXPECT_EQ(QApplication::focusWidget(), qty.data());
    EXPECT_EQ(qty->text(), "12");
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].qty(), 12);
    bool listed = false;
    for (const Json& c : screen->finder().customers) listed = listed || asInt(c["id"]) == wanjiru;
    EXPECT_TRUE(listed);
}

} // namespace
} // namespace tillora::test
