// Held sales on the till: holding and recalling carts through the buttons
// and keys, no cart ever lost, a recalled cart as it was held (its bill
// discount, level and line discounts) at the total the list showed, and
// stored lists that cannot be read (wholly or one entry) kept exactly as
// they are.
#include "desk/selling/promos.h"
#include "till/till_fixture.h"
#include "till/till_held.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives a till whose catalogue starts with two medicines and checks what holding and recalling do
// to three things: the cart on the screen, the text stored for the business in app_kv, and the
// toast shown. Carts mostly enter by scanning and leave by F8 or the hold button, and
// recallChoosing presses Ctrl+R and answers the list dialog. Tests of old, damaged or foreign
// entries skip the till and plant the stored text with setHeld. The order in the stored list
// matters throughout: a newly held cart goes to the end, and a recalled one leaves its place.
class HeldSalesTest : public TillTest {
protected:
    // The base fixture comes first because product() needs its database. The order of the two
    // products matters too: stored lists written by hand below name Amoxil as productId 1 and
    // Brufen as productId 2.
    void SetUp() override {
        TillTest::SetUp();
        product("Amoxil 500mg capsules", "6161000001", 100);
        product("Brufen 400mg", "6161000004", 250);
    }
    // The entries the list dialog shows; chooses `pick` (none: closes it).
    QStringList recallChoosing(std::optional<int> pick) {
        QStringList shownEntries;
        // The answer must be armed before Ctrl+R is pressed, since the entries are returned right
        // after the key click and have to be filled in by then. If no dialog opens, the result is
        // an empty list.
        answerNext([&, pick](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Held sales");
            auto* list = d.findChild<QListWidget*>("heldList");
            for (int i = 0; i < list->count(); ++i) shownEntries << list->item(i)->text();
            // Emitting the signal chooses the row without a mouse position, so a row far down a
            // long list need not be scrolled into view.
            if (pick) emit list->itemClicked(list->item(*pick));
        });
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
        return shownEntries;
    }
    // Names each held cart by its first line, in stored order, so one comparison checks both which
    // carts are held and where. Each entry needs at least one named line; an emptied list "[]"
    // gives an empty vector.
    std::vector<std::string> heldNames() const {
        std::vector<std::string> out;
        const Json list = Json::parse(heldText());
        for (const Json& e : list) out.push_back(e["lines"][0]["name"].get<std::string>());
        return out;
    }
    // Writes under the key of this business, past the till, so a test can plant text that holding
    // a cart would not produce. The replace lets a test plant again over an earlier value.
    void setHeld(const std::string& text) {
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {"desk_held_" + std::to_string(biz), text});
    }
    // Moves the focus back to the search field first, because a test may have left it in another
    // field such as the bill discount.
    void pressKey(Qt::Key key) {
        find<QLineEdit>("posSearch")->setFocus();
        QTest::keyClick(find<QLineEdit>("posSearch"), key);
    }
    // Completes the open sale with F10 and closes the sale-saved window.
    void sell() {
        answerNext([](QDialog& d) { d.findChild<QPushButton*>("savedNext")->click(); });
        pressKey(Qt::Key_F10);
    }
    // The id and name come from the kind, so two promotions of the same kind in one list would
    // share an id. The target is empty for a promotion on the whole catalogue.
    static Promo promo(const char* kind, std::optional<int64_t> target, double percent) {
        Promo p;
        p.id = QString::fromLatin1(kind);
        p.name = QStringLiteral("Promo ") + p.id;
        p.kind = QString::fromLatin1(kind);
        p.targetId = target;
        p.percent = percent;
        return p;
    }
};

TEST_F(HeldSalesTest, a_recalled_sale_keeps_its_bill_discount_and_is_stored_at_the_total_the_list_showed) {
    product("Augmentin 625mg", "6161000009", 785);
    shown();
    scan("6161000001");
    scan("6161000009");
    QLineEdit* discount = find<QLineEdit>("posBillDiscount");
    discount->setFocus();
    // The field already holds "0"; with its text selected, the typed 40 replaces it instead of
    // being added to it.
    discount->selectAll();
    QTest::keyClicks(discount, "40");
    // 100 + 785 = 885, less the bill discount of 40, makes 845.
    ASSERT_EQ(screen->model().total(), 845);
    pressKey(Qt::Key_F8);
    EXPECT_EQ(find<QLineEdit>("posBillDiscount")->text(), "0") << "the next customer starts without it";

    const QStringList entries = recallChoosing(0);
    EXPECT_EQ(entries, QStringList{"Walk-in · KSh 845.00\n2 items · 14 Dec 2026, 10:00 · Otieno"});
    EXPECT_EQ(screen->model().billDiscText, "40");
    EXPECT_EQ(find<QLineEdit>("posBillDiscount")->text(), "40");
    EXPECT_EQ(screen->model().total(), 845);
    sell();
    // The sale is read back from the database, so the discount must survive holding, recalling and
    // completing, not just reappear in the field.
    const Json stored = *db().queryOne("SELECT totalAmount, discountAmount FROM sales");
    EXPECT_EQ(asNum(stored["totalAmount"]), 845);
    EXPECT_EQ(asNum(stored["discountAmount"]), 40);
}

TEST_F(HeldSalesTest, a_recalled_sale_keeps_its_customer_level_percent_discount_and_line_discounts) {
    const int64_t amoxil = asInt(db().scalar("SELECT id FROM products WHERE productCode = '6161000001'"));
    const int64_t brufen = asInt(db().scalar("SELECT id FROM products WHERE productCode = '6161000004'"));
    // The category is set before the till opens, so that the cart is priced with the 20% promotion
    // from the first scan.
    db().run("UPDATE products SET category_id = 7 WHERE id = ?", {brufen});
    // Every medicine 10% off, Brufen's category 20%: a typed discount beats both.
    savePromos({promo("all", std::nullopt, 10), promo("category", 7, 20)});
    const int64_t wanjiku = customer("Wanjiku Kamau", "0712345678");
    shown();
    scan("6161000001");
    scan("6161000004");
    // The customer is chosen before the level is set by hand, because choosing one brings that
    // customer's own level with it. In the other order the level under test could be replaced.
    for (const Json& row : screen->finder().customers)
        if (asInt(row["id"]) == wanjiku) screen->chooseCustomer(row);
    // This reference is read again after the hold and the recall, so the checks below rely on the
    // till refilling the same sale object.
    TillSale& sale = screen->model();
    sale.applyLevel("Wholesaler", "2026-12-14");
    sale.lines[0].discText = "15";
    // The flag marks the 15 as typed by hand. It is what has to come back with the cart to keep
    // the 10% promotion from taking the line over.
    sale.lines[0].discEdited = true;
    sale.billPercent = true;
    sale.billDiscText = "5";
    sale.syncCash("2026-12-14");
    ASSERT_EQ(sale.lines[0].productId, amoxil);
    ASSERT_EQ(sale.lines[1].disc(), 50) << "the category's 20% of 250";
    const double total = sale.total();
    // The lines come to 85 and 200, together 285; 5% off the bill leaves 270.75. Both lines keep
    // their prices of 100 and 250 at the Wholesaler level.
    ASSERT_DOUBLE_EQ(total, (100 - 15 + 250 - 50) * 0.95);
    pressKey(Qt::Key_F8);

    const QStringList entries = recallChoosing(0);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith("Wanjiku Kamau · " + kes(total))) << entries[0].toStdString();
    ASSERT_EQ(sale.lines.size(), 2u);
    ASSERT_TRUE(sale.customer);
    EXPECT_EQ(asInt((*sale.customer)["id"]), wanjiku);
    EXPECT_EQ(sale.level, "Wholesaler") << "the level it was held at, not the customer's";
    EXPECT_TRUE(sale.billPercent);
    EXPECT_EQ(sale.billDiscText, "5");
    EXPECT_EQ(sale.lines[0].discText, "15") << "the typed discount, not the promotion's";
    EXPECT_TRUE(sale.lines[0].discEdited);
    EXPECT_EQ(sale.lines[1].disc(), 50) << "the category's promotion falls on it again";
    EXPECT_DOUBLE_EQ(sale.total(), total);
}

TEST_F(HeldSalesTest, the_list_shows_what_a_recall_will_charge_today) {
    // Held by an earlier version, which kept the total after a bill discount
    // of 40 but not the discount itself; and a cart held before today's
    // promotion, which now falls on it.
    setHeld(R"([{"label":"Old","total":210,"lines":[{"productId":2,"name":"Brufen 400mg","qty":1,"price":250}]},)"
            R"({"label":"Promo","total":100,"lines":[{"productId":1,"name":"Amoxil 500mg capsules","qty":1,"price":100}]}])");
    savePromos({promo("product", asInt(db().scalar("SELECT id FROM products WHERE productCode = '6161000001'")), 10)});
    shown();
    const QStringList entries = recallChoosing(0);
    ASSERT_EQ(entries.size(), 2);
    // The stored 210 is not shown: without a stored discount the cart comes back at 1 x 250, and
    // the list has to say so beforehand. Only the start is compared, as these entries carry no
    // time or cashier.
    EXPECT_TRUE(entries[0].startsWith("Old · KSh 250.00\n")) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].startsWith("Promo · KSh 90.00\n")) << entries[1].toStdString();
    EXPECT_EQ(screen->model().total(), 250);
    // The first recall took "Old" out of the list, so "Promo" has moved up to row 0. Its 100 less
    // today's 10% is 90, in the list and in the cart alike.
    EXPECT_TRUE(recallChoosing(0)[0].startsWith("Promo · KSh 90.00\n"));
    EXPECT_EQ(screen->model().total(), 90);
}

TEST_F(HeldSalesTest, points_redeemed_on_a_held_cart_are_not_held_with_it) {
    const int64_t wanjiku = customer("Wanjiku Kamau", "0712345678");
    shown();
    scan("6161000004");
    for (const Json& row : screen->finder().customers)
        if (asInt(row["id"]) == wanjiku) screen->chooseCustomer(row);
    // 30 typed, 20 paid with points that only a completed sale spends.
    screen->model().billDiscText = "50";
    TillRedemption::set(wanjiku, 20, 20);
    pressKey(Qt::Key_F8);
    // The redemption is shared state outside the cart. Holding has to clear it, or the points
    // would carry over to the next customer.
    EXPECT_EQ(TillRedemption::value, 0);
    const Json held = Json::parse(heldText())[0];
    // The 20 paid with points is taken off the 50 before storing, which leaves the typed 30, and
    // the total is 250 - 30 = 220.
    EXPECT_EQ(held["billDisc"], "30");
    EXPECT_EQ(held["total"], 220);
    recallChoosing(0);
    EXPECT_EQ(screen->model().billDiscText, "30");
    EXPECT_EQ(screen->model().total(), 220);
}

TEST_F(HeldSalesTest, held_carts_come_back_whole_and_an_open_cart_is_held_before_a_recall) {
    const int64_t wanjiku = customer("Wanjiku Kamau", "0712345678", "Wholesaler");
    shown();
    scan("6161000001");
    for (const Json& row : screen->finder().customers)
        if (asInt(row["id"]) == wanjiku) screen->chooseCustomer(row);
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    EXPECT_TRUE(screen->model().lines.empty());
    EXPECT_FALSE(screen->model().customer);
    EXPECT_EQ(toastText(), "Sale held. Press Ctrl+R to bring it back.");
    const Json first = Json::parse(heldText())[0];
    std::vector<std::string> keys;
    // Comparing the keys as a vector checks their order as well as their names. The expected order
    // is not alphabetical, so it holds only while Json keeps keys in the order they were added.
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"at", "by", "customer", "label", "level", "billDisc", "billPercent",
                                              "total", "lines"}));
    EXPECT_EQ(first["at"], "2026-12-14T10:00:00.000");
    EXPECT_EQ(first["by"], "Otieno");
    EXPECT_EQ(first["label"], "Wanjiku Kamau");

    scan("6161000004");
    // The second cart is held with the button instead of F8; both ways must add to the same list,
    // at its end.
    find<QPushButton>("posHold")->click();
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules", "Brufen 400mg"}));

    // The cart is empty at this point, so this recall only takes an entry out and puts nothing
    // back in its place.
    const QStringList entries = recallChoosing(0);
    EXPECT_EQ(entries, (QStringList{"Wanjiku Kamau · KSh 100.00\n1 item · 14 Dec 2026, 10:00 · Otieno",
                                    "Walk-in · KSh 250.00\n1 item · 14 Dec 2026, 10:00 · Otieno"}));
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].name, "Amoxil 500mg capsules");
    ASSERT_TRUE(screen->model().customer);
    EXPECT_EQ(asInt((*screen->model().customer)["id"]), wanjiku);
    EXPECT_EQ(screen->model().level, "Wholesaler");
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Brufen 400mg"})) << "the list keeps the second";

    // Recalling with a cart open: it goes to the end, the chosen one comes back.
    recallChoosing(0);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    // The cart just put away had a customer. A walk-in sale recalled over it must not inherit that
    // customer.
    EXPECT_FALSE(screen->model().customer);
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules"}));

    // Closing the list changes nothing.
    recallChoosing(std::nullopt);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules"}));
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

TEST_F(HeldSalesTest, a_recalled_sale_whose_customer_is_gone_comes_back_as_walk_in_with_its_prices) {
    shown();
    // Planted after the till has opened: the stored list is read when Ctrl+R is pressed, not kept
    // from the opening.
    setHeld(R"([{"at":"2026-12-13T09:30:00.125","by":"Achieng","customer":999,"label":"Old customer","total":180,)"
            R"("lines":[{"productId":1,"name":"Amoxil 500mg capsules","qty":2,"price":90,"retail":100,"level":"Wholesaler"}]}])");
    recallChoosing(0);
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_FALSE(screen->model().customer);
    // Customer 999 does not exist, so the cart falls back to a walk-in at the Retailer level. The
    // line still costs the stored 90 rather than the retail 100, hence 2 x 90 = 180.
    EXPECT_EQ(screen->model().level, "Retailer");
    EXPECT_EQ(screen->model().lines[0].price(), 90) << "the stored price stays";
    EXPECT_EQ(screen->model().total(), 180);
    // Recalling the last entry leaves an empty array in the store, not a missing value.
    EXPECT_EQ(heldText(), "[]");
}

TEST_F(HeldSalesTest, an_entry_that_cannot_be_read_stays_held_and_the_open_cart_stays_open) {
    const std::string stored =
        R"([{"label":"Bad","total":"12.5","lines":[{"productId":"seven","name":"X"}]},)"
        R"({"label":"Good","lines":[{"productId":2,"name":"Brufen 400mg","qty":1,"price":250}]}])";
    setHeld(stored);
    shown();
    scan("6161000001");
    recallChoosing(0);
    EXPECT_EQ(toastText(), "This held sale cannot be brought back: an item in it cannot be read. It stays held.");
    EXPECT_TRUE(toastRed());
    // The text is compared as it stands, so even writing the same entries back in another layout
    // would fail here.
    EXPECT_EQ(heldText(), stored) << "nothing was removed or rewritten";
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].name, "Amoxil 500mg capsules") << "the open cart was not held or cleared";

    // The readable entry can still be recalled from behind the bad one. "Bad" keeps the first
    // place and the open Amoxil cart is added after it, which makes two again.
    recallChoosing(1);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    const Json left = Json::parse(heldText());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["label"], "Bad");
    EXPECT_EQ(left[1]["lines"][0]["name"], "Amoxil 500mg capsules");
}

TEST_F(HeldSalesTest, an_unreadable_held_list_is_reported_and_never_overwritten) {
    // One text that is not JSON at all, and two that are valid JSON but not an array: an object
    // and a number.
    for (const std::string& stored : {std::string("{not json"), std::string(R"({"at":"x"})"), std::string("42")}) {
        SCOPED_TRACE(stored);
        setHeld(stored);
        shown();
        scan("6161000001");
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
        EXPECT_TRUE(toastRed());
        EXPECT_TRUE(toastText().startsWith("The held sales could not be read, so they were left as they are."))
            << toastText().toStdString();
        EXPECT_EQ(screen->model().lines.size(), 1u) << "the cart stays when it cannot be held";
        // No dialog answer is armed here, because Ctrl+R is expected to report the unreadable list
        // in a toast instead of opening it.
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(toastRed());
        EXPECT_EQ(heldText(), stored);
    }
}

TEST_F(HeldSalesTest, entries_of_wrong_types_show_their_fallbacks_and_five_hundred_are_all_listed) {
    Json list = Json::array();
    // A number serves as the label, a total kept as text is read as 12.50, a time that cannot be
    // parsed is shown as it is, and a null cashier is blank. With lines that are not an array
    // there is nothing to price, so the stored total is shown.
    list.push_back(Json{{"label", 5}, {"total", "12.5"}, {"at", "yesterday"}, {"by", Json()}, {"lines", "none"}});
    list.push_back(Json("not an object"));
    // The two empty objects still count as 2 items, while a total that is an array shows as 0.00.
    list.push_back(Json{{"total", Json::array()}, {"lines", Json::array({Json::object(), Json::object()})}});
    for (int i = 0; i < 497; ++i)
        list.push_back(Json{{"label", "Customer " + std::to_string(i)}, {"total", i}, {"at", "2026-12-14T08:00:00.000"},
                            {"by", "Achieng"},
                            {"lines", Json::array({Json{{"productId", 1}, {"name", "Amoxil"}, {"qty", 1}, {"price", i}}})}});
    setHeld(list.dump());
    shown();
    const QStringList entries = recallChoosing(1);
    ASSERT_EQ(entries.size(), 500);
    EXPECT_EQ(entries[0], "5 · KSh 12.50\n0 items · yesterday · ");
    EXPECT_EQ(entries[1], "Walk-in · KSh 0.00\n0 items ·  · ");
    EXPECT_EQ(entries[2], "Walk-in · KSh 0.00\n2 items ·  · ");
    // Three odd entries come before the numbered ones, so "Customer 496" stands at index 3 + 496 =
    // 499.
    EXPECT_EQ(entries[499], "Customer 496 · KSh 496.00\n1 item · 14 Dec 2026, 08:00 · Achieng");
    EXPECT_TRUE(toastRed()) << "an entry that is not an object cannot be brought back";
    EXPECT_EQ(Json::parse(heldText()).size(), 500u);
}

// The list of held sales answers the keyboard as every dialog does: Enter
// brings back the sale the list highlights as it opens (the first), Esc
// closes it and nothing is written.
TEST_F(HeldSalesTest, enter_recalls_the_first_listed_sale_and_esc_writes_nothing) {
    shown();
    scan("6161000001");
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    scan("6161000004");
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    const std::string before = heldText();
    // Shows the dialog and lets its events run before the key is sent, so that the key reaches the
    // widget which has the focus on opening. Without a focused widget the dialog itself gets the
    // key.
    const auto pressing = [this](Qt::Key key) {
        answerNext([key](QDialog& d) {
            d.show();
            QApplication::processEvents();
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, key);
        });
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
    };

    // Esc goes first, while both carts are held, so the Enter that follows works on the same
    // unchanged list.
    pressing(Qt::Key_Escape);
    EXPECT_TRUE(screen->model().lines.empty());
    EXPECT_EQ(heldText(), before) << "Esc wrote to the held list";

    pressing(Qt::Key_Return);
    ASSERT_EQ(screen->model().lines.size(), 1u) << "Enter brought nothing back";
    EXPECT_EQ(screen->model().lines[0].name, "Amoxil 500mg capsules");
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Brufen 400mg"}));
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

TEST_F(HeldSalesTest, nothing_held_and_an_empty_cart_do_nothing) {
    shown();
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    // Holding an empty cart writes nothing, not even an empty array.
    EXPECT_EQ(heldText(), "");
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(toastText(), "No held sales.");
    EXPECT_FALSE(toastRed());
}

} // namespace
} // namespace tillora::test
