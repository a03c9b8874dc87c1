// The till's payments and number fields by keyboard: a payment added takes
// the figures typed next, the cash row follows the other rows, the change
// stays true, and a quantity or amount that is no number is never sold.
#include "pos_screen_fixture.h"

namespace tillora::test {
namespace {

// ----- payments and number fields by keyboard ----------------------------------

// "+ M-Pesa" clicked: the new row's amount has the focus with its text
// selected, so the figures typed next are that payment, never a quantity.
// Typing it sets the cash row to what is left, and the sale is stored with
// no change paid out of nothing.
TEST_F(PosScreenTest, a_payment_added_takes_the_figures_typed_next_and_the_cash_row_follows) {
    const int64_t ors = product("ORS sachets", "6161000010");
    batch(ors, 50, "2027-01-31", 45);
    shown();
    QApplication::setActiveWindow(window.get());
    scan("6161000010");
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(fields("posPayAmount").front()->text(), "45") << "the cash row follows the total";
    QPushButton* chip = nullptr;
    for (QPushButton* c : screen->findChildren<QPushButton*>("posPayChip"))
        if (c->text() == "M-Pesa") chip = c;
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton); // takes the focus, as a click does
    ASSERT_EQ(fields("posPayAmount").size(), 2);
    QLineEdit* mpesaAmount = fields("posPayAmount")[1];
    EXPECT_EQ(QApplication::focusWidget(), mpesaAmount);
    EXPECT_EQ(mpesaAmount->selectedText(), mpesaAmount->text());
    QTest::keyClicks(QApplication::focusWidget(), "45");
    EXPECT_EQ(mpesaAmount->text(), "45");
    EXPECT_EQ(screen->model().lines[0].qtyText, "1") << "the quantity is untouched";
    EXPECT_EQ(fields("posPayAmount").front()->text(), "0") << "cash: what the M-Pesa row leaves";
    EXPECT_FALSE(find<QWidget>("posChange")->isVisibleTo(screen)) << "no change";
    EXPECT_DOUBLE_EQ(screen->model().change(), 0);

    nextCustomer();
    QTest::keyClick(mpesaAmount, Qt::Key_F10);
    const Json sale = *db().queryOne("SELECT * FROM sales WHERE invoiceNumber='S-00001'");
    EXPECT_EQ(asDouble(sale["change_amount"]), 0);
    EXPECT_EQ(asDouble(sale["paidAmount"]), 45);
    EXPECT_EQ(asDouble(sale["dueAmount"]), 0);
    std::vector<std::string> pays;
    for (const Json& p : db().query("SELECT payment_type_id, amount FROM sale_payment_types WHERE sale_id=? ORDER BY id",
                                    {asInt(sale["id"])}))
        pays.push_back(std::to_string(asInt(p["payment_type_id"])) + ":" + money(p["amount"]).toStdString());
    EXPECT_EQ(pays, (std::vector<std::string>{std::to_string(mpesa) + ":45.00"}));
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

// Removing a payment row gives its amount back to the cash row.
TEST_F(PosScreenTest, removing_a_payment_row_puts_its_amount_back_on_the_cash_row) {
    const int64_t ors = product("ORS sachets", "6161000010");
    batch(ors, 50, "2027-01-31", 45);
    shown();
    scan("6161000010");
    screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
    typeOver(fields("posPayAmount")[1], "20");
    EXPECT_EQ(fields("posPayAmount").front()->text(), "25");
    screen->findChild<QToolButton*>("posPayRemove")->click();
    ASSERT_EQ(fields("posPayAmount").size(), 1);
    EXPECT_EQ(fields("posPayAmount").front()->text(), "45");
}

// Every way the payments change leaves the cash row following what the other
// rows leave, and the change at cash tendered less what cash must cover:
// the same on the screen, on the customer display and in the stored sale.
// Money paid over the total another way, or cash that pays none of the sale,
// is refused rather than handed out as change.
TEST_F(PosScreenTest, every_payment_path_keeps_the_cash_row_and_the_change_true) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    ASSERT_EQ(CustomerDisplay::instance().start(false, port), std::nullopt);
    const int64_t ors = product("ORS sachets", "6161000010");
    const int64_t stock = batch(ors, 500, "2027-01-31", 45);
    db().run("UPDATE stocks SET wholesale_price=40 WHERE id=?", {stock});
    const int64_t trader = customer("Otieno Traders", "0722000111");
    db().run("UPDATE parties SET type='Wholesaler' WHERE id=?", {trader});
    shown();
    QApplication::setActiveWindow(window.get());

    const auto chip = [&] {
        for (QPushButton* c : screen->findChildren<QPushButton*>("posPayChip"))
            if (c->text() == "M-Pesa") return c->click();
        ADD_FAILURE() << "no M-Pesa chip";
    };
    const auto typeCash = [&](const char* text) { typeOver(fields("posPayAmount").front(), text); };
    const auto typeMpesa = [&](const char* text) { typeOver(fields("posPayAmount")[1], text); };
    const auto removeMpesa = [&] { screen->findChild<QToolButton*>("posPayRemove")->click(); };
    const auto exact = [&] { screen->keypadPress(QStringLiteral("Exact")); };
    const auto trade = [&] {
        for (const Json& c : screen->finder().customers)
            if (asInt(c["id"]) == trader) screen->chooseCustomer(c);
    };
    struct Step {
        std::function<void()> act;
        const char* cash; // the cash row then
        double change;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* stored;  // "change|payments" of the stored sale; "" when refused
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"M-Pesa typed for the whole total", {{chip, "45", 0}, {[&] { typeMpesa("45"); }, "0", 0}}, "0|M-Pesa 45", {}},
        {"a chip after cash typed short",
         {{[&] { typeCash("20"); }, "20", 0}, {chip, "20", 0}},
         "0|Cash 20,M-Pesa 25", {}},
        {"a row removed", {{chip, "45", 0}, {[&] { typeMpesa("20"); }, "25", 0}, {removeMpesa, "45", 0}}, "0|Cash 45", {}},
        {"Exact with an M-Pesa row",
         {{chip, "45", 0}, {[&] { typeMpesa("20"); }, "25", 0}, {exact, "25", 0}},
         "0|Cash 25,M-Pesa 20", {}},
        {"a wholesale customer lowers the total", {{chip, "45", 0}, {[&] { typeMpesa("20"); }, "25", 0}, {trade, "20", 0}},
         "0|Cash 20,M-Pesa 20", {}},
        {"a wholesale customer after the cash was handed", {{[&] { typeCash("45"); }, "45", 0}, {trade, "45", 5}},
         "5|Cash 40", {}},
        {"M-Pesa typed over the total", {{chip, "45", 0}, {[&] { typeMpesa("60"); }, "0", 0}}, "",
         "Change of KSh 15.00 can only be given from cash. Lower the other payments to the amount due."},
        {"cash typed, then M-Pesa pays it all",
         {{[&] { typeCash("50"); }, "50", 5}, {chip, "50", 5}, {[&] { typeMpesa("45"); }, "50", 50}}, "",
         "The other payments cover the whole sale: give back the cash of KSh 50.00 and set the cash to 0."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        screen->clear(true);
        scan("6161000010");
        ASSERT_EQ(screen->model().lines.size(), 1u);
        for (size_t i = 0; i < k.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            k.steps[i].act();
            EXPECT_EQ(fields("posPayAmount").front()->text(), k.steps[i].cash);
            EXPECT_DOUBLE_EQ(screen->model().change(), k.steps[i].change);
            EXPECT_EQ(find<QWidget>("posChange")->isVisibleTo(screen), k.steps[i].change > 0);
            if (k.steps[i].change > 0) EXPECT_EQ(find<QLabel>("posChange")->text(), kes(k.steps[i].change));
            EXPECT_DOUBLE_EQ(asDouble(CustomerDisplay::instance().current()["change"]), k.steps[i].change);
        }
        const Json before = db().scalar("SELECT COUNT(*) FROM sales");
        if (k.refusal.isEmpty()) nextCustomer();
        screen->complete();
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(toastText(), k.refusal);
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), before);
            continue;
        }
        const Json sale = *db().queryOne("SELECT id, change_amount FROM sales ORDER BY id DESC LIMIT 1");
        QStringList pays;
        for (const Json& p : db().query("SELECT pt.name, x.amount FROM sale_payment_types x JOIN payment_types pt ON "
                                        "pt.id=x.payment_type_id WHERE x.sale_id=? ORDER BY x.id",
                                        {sale["id"]}))
            pays << textOf(p["name"]) + " " + qty(p["amount"]);
        EXPECT_EQ(qty(sale["change_amount"]) + "|" + pays.join(","), k.stored);
    }
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

// The quantity field keeps every key typed. A text that is no number shows
// its message once and is never applied: the line keeps the quantity it had
// and F10 is refused naming the field, so what is sold is what was typed.
TEST_F(PosScreenTest, a_quantity_typed_is_sold_as_typed_or_the_sale_is_refused) {
    const int64_t ors = product("ORS sachets", "6161000010");
    batch(ors, 5000, "2027-01-31", 45);
    shown();
    QApplication::setActiveWindow(window.get());
    struct Case {
        const char* typed;   // key by key over the line's quantity of 3
        const char* applied; // the line's quantity text then
        const char* message; // shown as it is typed and at F10; "" for none
        double sold;         // the stored quantity; 0: no sale
    };
    const Case cases[] = {
        {"-1", "3", "Quantity cannot be below 0.", 0},
        {"1e9", "1", "Quantity takes a number: \"1e9\" is not one.", 0},
        {"abc", "3", "Quantity takes a number: \"abc\" is not one.", 0},
        {"2", "2", "", 2},
        {"1,000", "1,000", "", 1000},
        {"1.5", "1.5", "", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        screen->clear(true);
        scan("6161000010");
        ASSERT_EQ(screen->model().lines.size(), 1u);
        screen->model().lines[0].qtyText = "3";
        screen->changed();
        if (DeskToast* t = toast()) t->dismiss();
        QApplication::processEvents();
        const Json salesBefore = db().scalar("SELECT COUNT(*) FROM sales");

        QLineEdit* qtyField = fields("posQty").front();
        typeOver(qtyField, QString::fromUtf8(c.typed));
        EXPECT_EQ(qtyField->text(), QString::fromUtf8(c.typed)) << "no key is dropped";
        EXPECT_EQ(screen->model().lines[0].qtyText, QString::fromUtf8(c.applied));
        EXPECT_EQ(qtyField->property("deskError").toBool(), *c.message != 0) << "the error look";
        if (*c.message) {
            EXPECT_TRUE(toastRed()) << "told as it was typed";
            if (DeskToast* t = toast()) t->dismiss();
            QApplication::processEvents();
        } else {
            EXPECT_EQ(toastText(), "");
        }

        if (c.sold > 0) nextCustomer();
        QTest::keyClick(qtyField, Qt::Key_F10);
        if (c.sold == 0) {
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), salesBefore) << "nothing sold";
            EXPECT_EQ(toastText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(toastRed());
            EXPECT_EQ(QApplication::focusWidget(), qtyField) << "the focus goes to the wrong field";
            EXPECT_EQ(qtyField->text(), QString::fromUtf8(c.typed)) << "still the person's text";
        } else {
            EXPECT_EQ(asDouble(db().scalar("SELECT COUNT(*) FROM sales")), asDouble(salesBefore) + 1);
            EXPECT_EQ(asDouble(db().scalar("SELECT quantities FROM sale_details ORDER BY id DESC LIMIT 1")), c.sold);
        }
    }
}

// Leaving a till number field that holds no number (another field, Enter)
// puts back the value the sale holds, with the message; the Complete button
// does not take the focus, so it refuses a wrong payment by name instead.
TEST_F(PosScreenTest, leaving_a_wrong_number_puts_back_the_value_and_complete_refuses_it) {
    const int64_t ors = product("ORS sachets", "6161000010");
    batch(ors, 50, "2027-01-31", 45);
    shown();
    QApplication::setActiveWindow(window.get());
    scan("6161000010");
    QLineEdit* qtyField = fields("posQty").front();
    typeOver(qtyField, "2");
    typeOver(qtyField, "2x");
    EXPECT_EQ(toastText(), "Quantity takes a number: \"2x\" is not one.");
    if (DeskToast* t = toast()) t->dismiss();
    QApplication::processEvents();
    find<QLineEdit>("posSearch")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(qtyField->text(), "2") << "the line's quantity put back";
    EXPECT_FALSE(qtyField->property("deskError").toBool());
    EXPECT_EQ(toastText(), "Quantity takes a number: \"2x\" is not one.");
    EXPECT_EQ(screen->model().lines[0].qtyText, "2");

    QLineEdit* disc = fields("posDisc").front();
    typeOver(disc, "x5");
    QTest::keyClick(disc, Qt::Key_Return);
    EXPECT_EQ(disc->text(), "0");
    EXPECT_EQ(toastText(), "Discount takes a number: \"x5\" is not one.");

    QLineEdit* cash = fields("posPayAmount").front();
    EXPECT_EQ(cash->text(), "90");
    typeOver(cash, "O9");
    if (DeskToast* t = toast()) t->dismiss();
    QApplication::processEvents();
    QPushButton* complete = find<QPushButton>("posComplete");
    QTest::mouseClick(complete, Qt::LeftButton);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(toastText(), "Cash amount takes a number: \"O9\" is not one.");
    EXPECT_EQ(QApplication::focusWidget(), cash);
    EXPECT_EQ(cash->text(), "O9");
    EXPECT_EQ(screen->model().pays[0].amountText, "90") << "never applied";
}

// Tab goes through the cart's lines, then the bill discount and the
// payments, as the pane reads from top to bottom.
TEST_F(PosScreenTest, tab_goes_through_the_cart_lines_before_the_totals) {
    const int64_t a = product("Amoxil 500mg capsules", "6161000001");
    batch(a, 20, "2027-01-31", 100);
    const int64_t b = product("Brufen 400mg", "6161000004");
    batch(b, 20, "2027-01-31", 50);
    shown();
    QApplication::setActiveWindow(window.get());
    scan("6161000001");
    scan("6161000004");
    screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}}); // rows made after the cart's
    QWidget* at = fields("posQty").front();
    at->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QStringList stops{at->objectName()};
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        EXPECT_TRUE(at->isVisible());
        stops << at->objectName();
    }
    EXPECT_EQ(stops, QStringList({"posQty", "posLineLevel", "posPrice", "posDisc", "posQty", "posLineLevel",
                                  "posPrice", "posDisc", "posBillDiscount"}));
}

} // namespace
} // namespace tillora::test
