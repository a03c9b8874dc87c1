// Purchase History against the real store: the period's list and search,
// one purchase in the panel, returns to the supplier with the supplier's
// balance and the shop's cash after, refused quantities, deletes, pictures.
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "purchasing/purchase_history_screen.h"
#include "store/api.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Each test starts from one supplier, one medicine and one partly paid purchase. The figures
// expected further down all follow from those: 1,000 in total, 600 paid, 400 owed.
class PurchaseHistoryTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        // The batch starts with no stock, so the units counted later come from purchases alone.
        amoxil = addProduct("Amoxil 500mg", {{"A1", 0, "2028-01-31", 100, 150}});
        dawa = addParty("Dawa Ltd", "Supplier", "0711000111");
        // 10 at 100: 1,000, 600 paid, 400 owed.
        purchase = addPurchase(dawa, {{amoxil, "A1", 10, 100}}, cash, 600, "2026-03-05T09:00:00");
        // The reference is written straight into the note column, where the search for INV-42 has
        // to find it.
        db().run("UPDATE purchases SET note='Supplier invoice INV-42' WHERE id=?", {purchase});
    }
    // The list is read on a worker, so the rows can be relied on only after settleScreen. The
    // window is the parent, but the tests delete the screen themselves when they are done with it.
    PurchaseHistoryScreen* shown() {
        auto* screen = new PurchaseHistoryScreen(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Cash and the supplier's balance are read from the database, not from labels, so a stale
    // screen cannot hide a wrong booking.
    double shopCash() { return db().number("SELECT remainingShopBalance FROM businesses WHERE id=?", {biz}); }
    double due() { return db().number("SELECT due FROM parties WHERE id=?", {dawa}); }
    // Opens the purchase and returns `qty` of its line through the dialog;
    // the toast's text when the dialog refused.
    QString giveBack(PurchaseHistoryScreen& s, const QString& qty) {
        s.open(Json{{"id", purchase}});
        QString refused;
        // The answer is set up before the click because the dialog opens and closes inside it. By
        // the time click() returns, the captured refused text has been filled in.
        answerNext([&](QDialog& d) {
            auto& dialog = formOf(d);
            EXPECT_EQ(dialog.windowTitle(), "Return to supplier · P-00001");
            dialog.findChild<DeskField*>("returnQty")->setText(qty);
            dialog.saveButton()->click();
            // A refused save leaves the dialog open. The toast belongs to that dialog, so its text
            // is taken first, and then Cancel closes it so that the click can return.
            if (dialog.result() != QDialog::Accepted) {
                if (DeskToast* t = DeskToast::current(&dialog)) refused = t->message();
                dialog.cancelButton()->click();
            }
        });
        s.findChild<QPushButton*>("panelReturn")->click();
        // Empty means the return was accepted.
        return refused;
    }

    int64_t biz = 0, cash = 0, amoxil = 0, dawa = 0, purchase = 0;
};

TEST_F(PurchaseHistoryTest, lists_the_period_and_finds_by_the_suppliers_reference) {
    addPurchase(dawa, {{amoxil, "A1", 1, 100}}, cash, 100, "2026-02-20T09:00:00"); // last month
    PurchaseHistoryScreen* screen = shown();
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_EQ(screen->rows().size(), 1u);
    // The February purchase of 100 is in neither the count nor the sums, so the subtitle follows
    // the period like the rows do.
    EXPECT_EQ(screen->findChild<QLabel*>("pageSubtitle")->text(),
              QString::fromUtf8("1 invoice · KSh 1,000.00 · still owed KSh 400.00"));
    // Blanks alone do not filter. The others match the note, the supplier's name in any case, and
    // the purchase number.
    for (const char* q : {"   ", "INV-42", "dawa", "P-00001"}) {
        SCOPED_TRACE(q);
        screen->setQuery(q);
        settleScreen(screen); // each search is read on a worker
        EXPECT_EQ(screen->rows().size(), 1u);
    }
    screen->setQuery("nothing like it");
    settleScreen(screen);
    EXPECT_TRUE(screen->rows().empty());
    // The search is cleared before the period widens, as it would go on filtering the longer list.
    // The year then holds the February and the March purchase.
    screen->setQuery("");
    screen->setPeriod(DateRange::preset("This year"));
    settleScreen(screen);
    EXPECT_EQ(screen->rows().size(), 2u);
    delete screen;
}

TEST_F(PurchaseHistoryTest, returning_500_of_1000_with_400_owed_clears_the_debt_and_brings_100_back) {
    PurchaseHistoryScreen* screen = shown();
    // Taken after the set-up, so the 600 already paid is no longer part of the difference.
    const double cashBefore = shopCash();
    EXPECT_EQ(giveBack(*screen, "5"), "");
    // Five units are worth 500. The first 400 settles the debt and the other 100 comes back as
    // cash, which lowers the paid amount from 600 to 500 and the total from 1000 to 500.
    EXPECT_EQ(db().number("SELECT dueAmount FROM purchases WHERE id=?", {purchase}), 0);
    EXPECT_EQ(db().number("SELECT paidAmount FROM purchases WHERE id=?", {purchase}), 500);
    EXPECT_EQ(db().number("SELECT totalAmount FROM purchases WHERE id=?", {purchase}), 500);
    EXPECT_EQ(due(), 0);
    EXPECT_NEAR(shopCash(), cashBefore + 100, 1e-9);
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=?", {amoxil}), 5);
    // The panel has to redraw itself after the return; the label is asserted first because the
    // next line dereferences it.
    ASSERT_TRUE(screen->findChild<QLabel*>("panelReturns"));
    EXPECT_EQ(screen->findChild<QLabel*>("panelReturns")->text(), "1 return(s) recorded");
    // A second return is limited by what the first left.
    EXPECT_EQ(giveBack(*screen, "6"), "You can return at most 5 of Amoxil 500mg.");
    // SQLite's own check of the database structure, which answers with the single word ok when it
    // finds nothing wrong.
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
    delete screen;
}

TEST_F(PurchaseHistoryTest, returning_300_leaves_100_owed) {
    PurchaseHistoryScreen* screen = shown();
    EXPECT_EQ(giveBack(*screen, "3"), "");
    // 300 is less than the 400 owed, so all of it comes off the debt: 100 stays due, the paid 600
    // is untouched and the total falls to 700.
    EXPECT_EQ(db().number("SELECT dueAmount FROM purchases WHERE id=?", {purchase}), 100);
    EXPECT_EQ(db().number("SELECT paidAmount FROM purchases WHERE id=?", {purchase}), 600);
    EXPECT_EQ(db().number("SELECT totalAmount FROM purchases WHERE id=?", {purchase}), 700);
    EXPECT_EQ(due(), 100);
    delete screen;
}

TEST_F(PurchaseHistoryTest, bad_return_quantities_are_refused_and_change_nothing) {
    PurchaseHistoryScreen* screen = shown();
    // A quantity below zero gets the same message as one that is too large, while 0 and an empty
    // box are asked for a quantity. Text that is no number is quoted back.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"-1", "You can return at most 10 of Amoxil 500mg."},
        {"11", "You can return at most 10 of Amoxil 500mg."},
        {"0", "Enter a quantity to return."},
        {"", "Enter a quantity to return."},
        {"1.2.3", "\"1.2.3\" is not a number. Enter the quantity of Amoxil 500mg to return."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(giveBack(*screen, c.typed), QString::fromUtf8(c.message));
    }
    // All ten can still go back, so none of the refused attempts used up part of the line. The
    // single row counted next confirms that they recorded nothing either.
    EXPECT_EQ(giveBack(*screen, "10"), "") << "all that is left is accepted";
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchase_returns"), 1);
    delete screen;
}

TEST_F(PurchaseHistoryTest, a_delete_is_refused_once_some_is_sold_and_undoes_everything_otherwise) {
    PurchaseHistoryScreen* screen = shown();
    // Read before the sale, so the final figure has to include the sale's 150.
    const double cashBefore = shopCash();
    addSale({{amoxil, "A1", 1, 150}}, cash, 150);
    screen->open(Json{{"id", purchase}});
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Delete P-00001?");
        d.findChild<QPushButton*>("confirm")->click();
    });
    screen->findChild<QPushButton*>("panelDelete")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Some of this purchase has already been sold, so it cannot be deleted.");
    EXPECT_TRUE(screen->detail()) << "the panel stays";
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1);
    // 10 bought less 1 sold: the refused delete took nothing out of stock.
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=?", {amoxil}), 9);

    // The sale given back: nothing of the purchase is sold now.
    db().run("UPDATE stocks SET productStock = productStock + 1 WHERE product_id=?", {amoxil});
    // This delete needs its own answer set up. The panel is still open from the refused attempt,
    // so the purchase is not opened again.
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); });
    screen->findChild<QPushButton*>("panelDelete")->click();
    EXPECT_FALSE(screen->detail());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 0);
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=?", {amoxil}), 0);
    EXPECT_EQ(due(), 0);
    // Only the stock was put back by hand, so the 150 from the sale stays in the till, and the
    // delete adds the 600 that had been paid to the supplier.
    EXPECT_NEAR(shopCash(), cashBefore + 150 + 600, 1e-9);
    settleScreen(screen); // the data tick's reload
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
    delete screen;
}

TEST_F(PurchaseHistoryTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longSupplier = addParty("Kenya Pharmaceutical Distributors and Wholesalers Limited", "Supplier", "0799000999");
    const int64_t longMed = addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets", {{"LONGBATCH-2026-0001", 0, "2027-01-01", 250, 400}});
    // Suppliers alternate between the short and the long name. The amount paid runs from 0 of
    // 3,000 to 3,900 of 6,250, so each of these purchases still owes something. The modulo keeps
    // the day between 1 and 9, which the fixed 0 before it needs.
    for (int i = 0; i < 14; ++i)
        addPurchase(i % 2 ? longSupplier : dawa, {{longMed, "LONGBATCH-2026-0001", 10.0 + i, 250}, {amoxil, "A1", 5, 100}},
                    cash, 300.0 * i, "2026-03-0" + std::to_string(1 + i % 9) + "T10:00:00");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // Saving a picture does not create missing folders, so the folder has to exist first.
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            PurchaseHistoryScreen* screen = shown();
            // The screen is drawn smaller than the size in the file name: 1180 x 720 becomes 924 x
            // 598, and 1440 x 900 becomes 1184 x 778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->open(screen->rows().at(1));
            QApplication::processEvents();
            const QString name = QStringLiteral("purchase-history-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // DeskState is shared by the whole process, so the light palette is put back for the tests
    // that run after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
