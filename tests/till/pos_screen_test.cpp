// The till as a cashier uses it: scanning, paying, completing with F10, the
// rows a sale leaves, what happens when a step after the stored sale fails,
// the refusals that leave the cart as it was, and what the screen shows.
#include "pos_screen_fixture.h"
#include "desk/state.h"

namespace tillora::test {
namespace {

// ----- the cashier's sale --------------------------------------------------------

TEST_F(PosScreenTest, scans_two_medicines_pays_cash_and_mpesa_completes_with_f10_and_the_sale_is_stored_whole) {
    // Listening on port 0 lets the system pick a free port. The probe is closed again before the
    // customer display starts, because two listeners cannot share that port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    ASSERT_EQ(CustomerDisplay::instance().start(false, port), std::nullopt);
    DeviceSettings::instance().drawerPrinter = QStringLiteral("Till drawer");

    // Two batches of one medicine with different expiries: the 30 sold below are more than the 20
    // of the first, so the sale has to split over both.
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001", "POM");
    const int64_t early = batch(amoxil, 20, "2027-01-31", 100, 60, "AM1");
    const int64_t later = batch(amoxil, 50, "2027-06-30", 100, 60, "AM2");
    const int64_t pethidine = product("Pethidine 50mg", "6161000002", "DDA");
    const int64_t pt = batch(pethidine, 10, "2027-03-01", 300, 200, "PT1");
    // The register must already hold the 10 received. Without this entry it covers 0 of the
    // controlled medicine and the till refuses the sale before it asks for a prescription.
    appendControlledEntry(db(), biz,
                          Json{{"entry_date", "2026-12-01"}, {"drug_name", "Pethidine 50mg"}, {"direction", "Received"},
                               {"quantity", 10}, {"created_at", "2026-12-01 09:00:00"}});

    shown();
    ASSERT_TRUE(screen->ready());
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("posSearch")) << "the search box has the focus";
    EXPECT_FALSE(find<QPushButton>("posComplete")->isEnabled());

    scan("6161000001");
    scan("6161000002");
    ASSERT_EQ(screen->model().lines.size(), 2u);
    EXPECT_EQ(find<QLabel>("posCartTitle")->text(), "Sale · 2 items");
    EXPECT_TRUE(screen->hasUnsavedInput()) << "closing the tab asks first";
    EXPECT_EQ(CustomerDisplay::instance().current()["status"], "sale");

    // 30 at 100 plus 1 at 300 makes 3,300. The line stays one line in the cart although two
    // batches will supply it.
    typeOver(fields("posQty").front(), "30");
    EXPECT_EQ(find<QLabel>("posTotal")->text(), "KSh 3,300.00");
    // Cash first, then M-Pesa for what is left, then more cash: 500 change.
    typeOver(fields("posPayAmount").front(), "2500");
    // The chips share one object name, so the M-Pesa one is found by its text.
    QPushButton* chip = nullptr;
    for (QPushButton* c : screen->findChildren<QPushButton*>("posPayChip"))
        if (c->text() == "M-Pesa") chip = c;
    ASSERT_TRUE(chip);
    chip->click();
    ASSERT_EQ(fields("posPayAmount").size(), 2);
    // The new row is filled with what is still unpaid: 3,300 less the 2,500 in cash leaves 800.
    EXPECT_EQ(fields("posPayAmount")[1]->text(), "800");
    // Typed in small letters with a space at the end on purpose: the stored reference is expected
    // trimmed and in capitals.
    QTest::keyClicks(fields("posPayRef").front(), "qwe12rty ");
    // Raising the cash to 3,000 leaves the M-Pesa row at 800, so 3,800 is tendered for 3,300 and
    // 500 is change.
    typeOver(fields("posPayAmount").front(), "3000");
    EXPECT_EQ(find<QLabel>("posChange")->text(), "KSh 500.00");

    // Both answers are queued before F10 and used in the order the dialogs open: the prescription
    // form first, then the saved-sale dialog. Swapped, each would meet the wrong dialog and fail
    // its check.
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Controlled medicine: prescription and DDA details");
        fillPrescription(d, true);
    });
    QString title;
    nextCustomer(&title);
    find<QLineEdit>("posSearch")->setFocus();
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F10);
    EXPECT_EQ(title, "Sale S-00001 saved");

    const Json sale = *db().queryOne("SELECT * FROM sales WHERE invoiceNumber='S-00001'");
    EXPECT_EQ(asDouble(sale["totalAmount"]), 3300);
    EXPECT_EQ(asDouble(sale["paidAmount"]), 3300);
    EXPECT_EQ(asDouble(sale["dueAmount"]), 0);
    const int64_t saleId = asInt(sale["id"]);
    std::vector<std::string> lines;
    // Read in id order, the details show that the batch expiring in January is used up (20) before
    // the June batch gives the other 10.
    for (const Json& d : db().query("SELECT stock_id, quantities, price FROM sale_details WHERE sale_id=? ORDER BY id",
                                    {saleId}))
        lines.push_back(std::to_string(asInt(d["stock_id"])) + "x" + qty(d["quantities"]).toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{std::to_string(early) + "x20", std::to_string(later) + "x10",
                                               std::to_string(pt) + "x1"}));
    std::vector<std::string> pays;
    for (const Json& p : db().query("SELECT payment_type_id, amount FROM sale_payment_types WHERE sale_id=? ORDER BY id",
                                    {saleId}))
        pays.push_back(std::to_string(asInt(p["payment_type_id"])) + ":" + money(p["amount"]).toStdString());
    // The cash row is stored as 2,500, which is 3,000 tendered less 500 change; with 800 from
    // M-Pesa it equals the paid amount of 3,300.
    EXPECT_EQ(pays, (std::vector<std::string>{std::to_string(cash) + ":2,500.00", std::to_string(mpesa) + ":800.00"}))
        << "change comes off the cash row; the payments add up to what was paid";
    EXPECT_EQ(db().text("SELECT meta FROM sales WHERE id=?", {saleId}).find("Ref: QWE12RTY") != std::string::npos, true);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {early}), 0.0);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {later}), 40.0);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {pt}), 9.0);
    // One prescription covers the whole sale and carries its invoice number. The 30 capsules
    // appear as one item although they came from two batches.
    EXPECT_EQ(db().text("SELECT rx_no || '|' || patient_name || '|' || items FROM prescriptions"),
              "S-00001|Achieng Otieno|Amoxil 500mg capsules x 30\nPethidine 50mg x 1");
    // The newest register row holds the running balance: 10 received less 1 sold is 9, the same as
    // the batch's remaining stock.
    EXPECT_EQ(db().scalar("SELECT balance FROM controlled_register ORDER BY id DESC LIMIT 1"), 9.0);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action='Recorded prescription'"),
              "S-00001: Achieng Otieno, Dr Kamau");
    // The length 5 is given because the sequence contains a zero byte, at which a string built
    // from the bare literal would end.
    EXPECT_EQ(RecordingSpooler::bytes, std::string("\x1b\x70\x00\x19\xfa", 5)) << "the drawer opened after cash";
    EXPECT_EQ(CustomerDisplay::instance().current()["status"], "done");
    EXPECT_EQ(asDouble(CustomerDisplay::instance().current()["change"]), 500);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");

    // Ready for the next customer, and the stored sale is gone from the cart.
    EXPECT_TRUE(screen->model().lines.empty());
    // An empty sale still has one payment row, so the count goes back to 1 and not to 0.
    EXPECT_EQ(screen->model().pays.size(), 1u);
    EXPECT_EQ(screen->lastSaleId(), saleId);
    EXPECT_FALSE(screen->hasUnsavedInput());
    EXPECT_FALSE(find<QPushButton>("posComplete")->isEnabled());
    EXPECT_EQ(find<QLabel>("posCartTitle")->text(), "Sale · 0 items");
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("posSearch"));
}

// Goes through a sale with key presses, so it depends on where the focus is after each step. The
// last part leaves the search box on purpose to show that reopened() brings the focus back.
TEST_F(PosScreenTest, the_keyboard_alone_finds_adds_and_completes_and_a_reopened_till_focuses_its_search) {
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001");
    batch(amoxil, 20, "2027-01-31", 100);
    const int64_t brufen = product("Brufen 400mg", "6161000004");
    batch(brufen, 20, "2027-01-31", 50);
    shown();
    QLineEdit* box = find<QLineEdit>("posSearch");
    ASSERT_EQ(QApplication::focusWidget(), box);
    // Type, wait for the pause, arrow down into the results, Enter adds.
    QTest::keyClicks(box, "bru");
    // The search waits for a pause in typing. An arrow key sent sooner could reach the results
    // before they hold the medicine, and the time limit keeps a search that never runs from
    // hanging the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->finder().pausePending(); }, kHungMs));
    QTest::keyClick(box, Qt::Key_Down);
    // The focus belongs to the table view inside the grid, not to the grid widget, so the two are
    // compared as plain widgets.
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(find<DeskGrid>("posResults")->view()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    EXPECT_EQ(QApplication::focusWidget(), box) << "back in the search box for the next scan";
    // Esc empties the box; Ctrl+Enter completes; Enter in the saved dialog
    // takes the next customer.
    QTest::keyClicks(box, "zzz");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sale S-00001 saved");
        QTest::keyClick(d.findChild<QPushButton*>("savedNext"), Qt::Key_Return);
        // Checked inside the answer, while the dialog still exists: Enter on the button must have
        // accepted it.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    // Opening the till again while its tab is open focuses the search box.
    find<QLineEdit>("posCustomer")->setFocus();
    // The text left in the box is expected to be selected after reopening, so that the next typing
    // or scan replaces it.
    box->setText("amox");
    screen->reopened();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), "amox");
}

// The link throws when asked to queue a sale. The sale must stay stored and the cart must still be
// emptied, because a cart left full would let the cashier sell the same goods twice.
TEST_F(PosScreenTest, a_failing_step_after_the_stored_sale_is_a_toast_and_the_cart_is_cleared_all_the_same) {
    const BrokenInvoices broken;
    DeskInvoices::install(&broken);
    const int64_t panadol = product("Panadol 500mg", "6161000003");
    batch(panadol, 100, "", 50);
    shown();
    scan("6161000003");
    nextCustomer();
    screen->complete();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_TRUE(screen->model().lines.empty()) << "the stored sale left the cart";
    // A second F10 finds nothing to sell.
    screen->complete();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    // Stock fell from 100 to 99, once only, which shows that the second call took nothing from the
    // batch.
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE product_id=?", {panadol}), 99.0);
}

// Runs the same sale twice against a register that refuses the prescription. The first run lifts
// the refusal and retries, the second gives up; the rows counted at the end show that redemption,
// prescription and log entry are written together or not at all.
TEST_F(PosScreenTest, the_rows_after_the_sale_are_written_as_one_and_a_failure_offers_retry) {
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001", "POM");
    batch(amoxil, 20, "2027-01-31", 100);
    const int64_t achieng = customer("Achieng Otieno", "0712345678");
    // 50 points are enough for both rounds: each asks for 20, and only the first round ends up
    // taking them.
    db().run("INSERT INTO loyalty_ledger (business_id, party_id, points, kind, created_at) VALUES (?, ?, 50, 'earn', "
             "'2026-12-01 09:00:00')",
             {biz, achieng});
    // The register refuses while the flag row stands (a trigger of the file,
    // not of one connection: the rows are written by the database writer).
    db().run("CREATE TRIGGER refuse_rx BEFORE INSERT ON prescriptions WHEN EXISTS (SELECT 1 FROM app_kv WHERE "
             "k='refuse_rx') BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    // While this row exists, an insert into prescriptions aborts. Tests switch the failure on and
    // off through the row and leave the trigger in place.
    db().run("INSERT INTO app_kv (k, v) VALUES ('refuse_rx', '1')");

    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        shown();
        scan("6161000001");
        for (const Json& c : screen->finder().customers)
            if (asInt(c["id"]) == achieng) screen->chooseCustomer(c);
        TillRedemption::set(achieng, 20, 20);
        // The discount is written into the model and not typed into its field, so the cash row is
        // brought in line by the syncCash call that follows. One pack at 100 less 20 leaves 80 to
        // pay.
        screen->model().billDiscText = "20";
        screen->model().syncCash(QStringLiteral("2026-12-14"));
        // Three answers are queued for one complete(): the prescription form, the question after
        // the failed rows, and the saved-sale dialog, which comes up whether the retry worked or
        // was given up.
        answerNext([&](QDialog& d) { fillPrescription(d, false); });
        answerNext([&](QDialog& d) {
            EXPECT_TRUE(d.findChild<QPushButton*>("confirm")->text() == "Retry");
            if (retry) {
                // The flag has to go before the click, since the click starts the second attempt
                // and that would fail again.
                db().run("DELETE FROM app_kv WHERE k='refuse_rx'");
                d.findChild<QPushButton*>("confirm")->click();
            } else {
                d.findChild<QPushButton*>("cancel")->click();
            }
        });
        nextCustomer();
        screen->complete();
        EXPECT_TRUE(screen->model().lines.empty());
        // Sets the refusal for the next round. The row is gone after a retry but still there after
        // giving up, and REPLACE copes with both.
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('refuse_rx', '1')");
    }
    // The first sale has all three rows; the second none of them.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 2);
    const Json first = db().scalar("SELECT id FROM sales WHERE invoiceNumber='S-00001'");
    const Json second = db().scalar("SELECT id FROM sales WHERE invoiceNumber='S-00002'");
    // Redeemed points are stored as a negative number, so the ledger adds up: 50 earned and -20
    // redeemed leave 30.
    EXPECT_EQ(db().scalar("SELECT points FROM loyalty_ledger WHERE kind='redeem' AND sale_id=?", {first}), -20.0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM prescriptions WHERE notes='Sale S-00001'"), 1);
    // Counted over both sales: the failed first attempt left no extra entry behind, and the sale
    // that gave up has none.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM audit_log WHERE action='Recorded prescription'"), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM loyalty_ledger WHERE kind='redeem' AND sale_id=?", {second}), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM prescriptions WHERE notes='Sale S-00002'"), 0);
    EXPECT_TRUE(toastText().contains("S-00002")) << toastText().toStdString();
}

// Each case spoils one thing in a sale that would otherwise go through, then expects its message,
// the same single line in the cart and no stored sale. The blocks after the loop do the same for
// refusals that depend on the database and not on what was typed.
TEST_F(PosScreenTest, refusals_leave_the_cart_as_it_was_and_post_nothing) {
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001");
    batch(amoxil, 20, "2027-01-31", 100);
    const int64_t pethidine = product("Pethidine 50mg", "6161000002", "DDA");
    batch(pethidine, 10, "2027-03-01", 300);
    struct Case {
        const char* what;
        std::function<void(TillSale&)> change;
        // Left empty when the till is expected to ask a question instead of showing a toast.
        QString toast;
    };
    // The cart holds one pack at 100, which gives the figures: a discount of 150 or 101 is above
    // it, 150 by M-Pesa with no cash leaves 50 of change, and a tendered 1,000,000,000,000 leaves
    // 999,999,999,900.
    const std::vector<Case> cases = {
        {"quantity 0", [](TillSale& s) { s.lines[0].qtyText = "0"; }, "Check the quantity and price on every line."},
        {"quantity as text", [](TillSale& s) { s.lines[0].qtyText = "two"; },
         "Check the quantity and price on every line."},
        {"line discount over the line", [](TillSale& s) { s.lines[0].discText = "150"; s.lines[0].discEdited = true; },
         "Amoxil 500mg capsules: the discount of KSh 150.00 is more than the line's amount of KSh 100.00."},
        {"bill discount over the bill", [](TillSale& s) { s.billDiscText = "101"; },
         "The bill discount of KSh 101.00 is more than the bill of KSh 100.00."},
        {"bill discount over 100%", [](TillSale& s) { s.billPercent = true; s.billDiscText = "120"; },
         "The bill discount cannot be more than 100%."},
        {"unpaid without a customer", [](TillSale& s) { s.typePay(0, "40"); },
         "This sale is not fully paid. Choose a customer to put the balance on their account."},
        {"change without cash", [](TillSale& s) { s.typePay(0, "0"); s.addPay(2, "M-Pesa", 150); },
         "Change of KSh 50.00 can only be given from cash. Lower the other payments to the amount due."},
        {"a tendered amount of 10^12 asks first",
         [](TillSale& s) { s.typePay(0, "1000000000000"); }, QString()},
    };
    shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty cart, so that the change made by the case before cannot
        // cause this refusal.
        screen->clear(true);
        scan("6161000001");
        c.change(screen->model());
        if (c.toast.isEmpty())
            answerNext([](QDialog& d) {
                // The question's text is searched for among all labels of the dialog, so the test
                // does not depend on which label holds it.
                QStringList texts;
                for (const QLabel* l : d.findChildren<QLabel*>()) texts << l->text();
                EXPECT_TRUE(texts.contains("Give KSh 999,999,999,900.00 change?")) << texts.join(" | ").toStdString();
                // Saying no must count as a refusal too: the checks after complete() expect the
                // line still in the cart and nothing stored.
                d.findChild<QPushButton*>("cancel")->click();
            });
        screen->complete();
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toastText(), c.toast);
        }
        EXPECT_EQ(screen->model().lines.size(), 1u);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
    }
    // A controlled medicine the register does not cover is refused before
    // anything is asked or posted.
    screen->clear(true);
    // The shelf has 10 but no register entry was made, so the register covers 0. No dialog answer
    // is queued, because the prescription form must not open.
    scan("6161000002");
    screen->complete();
    EXPECT_EQ(toastText(), "Only 0 of Pethidine 50mg is on the register. Record the receipt first: buy it in through "
                           "New Purchase (F6) or Receive Order, or add a \"Received\" entry in Controlled Drugs (DDA).");
    // A batch sold out by another tab between add and complete.
    screen->clear(true);
    scan("6161000001");
    // The line was added while 20 were in stock. The message with 0 shows that complete() looks at
    // the stock again and does not rely on what the scan found.
    db().run("UPDATE stocks SET productStock=0 WHERE product_id=?", {amoxil});
    screen->complete();
    EXPECT_EQ(toastText(), "Amoxil 500mg capsules: only 0 left in sellable stock.");
    // A customer deleted while the sale is open: the store refuses it.
    db().run("UPDATE stocks SET productStock=20 WHERE product_id=?", {amoxil});
    const int64_t gone = customer("Baraka", "0722000000");
    screen->clear(true);
    scan("6161000001");
    // This customer was added after the screen was shown, so the list is read again before he can
    // be found in it.
    screen->finder().loadCustomers();
    for (const Json& c : screen->finder().customers)
        if (asInt(c["id"]) == gone) screen->chooseCustomer(c);
    // Deleted after being chosen: the screen still holds his row, and the refusal can come only
    // when the sale is completed.
    db().run("DELETE FROM parties WHERE id=?", {gone});
    screen->complete();
    EXPECT_EQ(toastText(), "The customer of this sale was not found.");
    EXPECT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
    // The till must not stay busy after a refusal, or the cashier could not correct the sale and
    // try again.
    EXPECT_FALSE(screen->busy());
}

// Without a session the first read fails and the screen shows its failure. Signing in alone does
// not repair it: permissions are loaded for the new user and reload() runs the read again.
TEST_F(PosScreenTest, a_failed_read_of_the_payment_types_shows_its_message_with_retry) {
    state().signOut();
    shown();
    EXPECT_EQ(screen->status(), DeskScreen::Status::failed);
    EXPECT_FALSE(screen->failure().isEmpty());
    const int64_t again = user(biz, "Otieno2", "shop-owner");
    signInAndStart(again);
    DeskPerms::instance().load();
    screen->reload();
    // The reload has to settle before its status is read, otherwise the check could see a state in
    // between.
    settleScreen(screen);
    EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(screen->ready());
}

TEST_F(PosScreenTest, buttons_titles_and_rows_follow_the_cart) {
    // The prices add up to 850, the amount that the cash figures further down are measured
    // against.
    const int64_t a = product("Amoxil 500mg capsules", "6161000001");
    batch(a, 20, "2027-01-31", 100);
    const int64_t b = product("Brufen 400mg", "6161000004");
    batch(b, 20, "2027-01-31", 750);
    shown();
    EXPECT_FALSE(find<QPushButton>("posClear")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("posHold")->isEnabled()) << "an empty cart cannot be held";
    EXPECT_TRUE(find<QPushButton>("posRecall")->isEnabled());
    // No drawer printer is named in this test, so the button that opens the drawer stays hidden.
    EXPECT_FALSE(find<QPushButton>("posDrawer")->isVisible());
    scan("6161000001");
    EXPECT_EQ(find<QLabel>("posCartTitle")->text(), "Sale · 1 item");
    EXPECT_TRUE(find<QPushButton>("posClear")->isEnabled());
    EXPECT_FALSE(find<QWidget>("posChange")->isVisible());
    scan("6161000004");
    EXPECT_EQ(find<QLabel>("posCartTitle")->text(), "Sale · 2 items");
    // "Change" and the amount still due come and go as the cash is typed;
    // the button under them stays where it is.
    QApplication::processEvents();
    auto* complete = find<QPushButton>("posComplete");
    // Measured relative to the screen, after pending layout work has run, so that later positions
    // can be compared with it.
    const QPoint completeAt = complete->mapTo(screen, QPoint(0, 0));
    // Against a bill of 850 these leave 750 due, 150 change, 850 due, nothing, and 150 change
    // again. The row under the payments therefore appears, changes and disappears, and the last
    // figure is the one checked after the loop.
    for (const char* cash : {"100", "1000", "0", "850", "1000"}) {
        typeOver(fields("posPayAmount").front(), cash);
        QApplication::processEvents();
        EXPECT_EQ(complete->mapTo(screen, QPoint(0, 0)), completeAt) << cash;
    }
    EXPECT_EQ(find<QLabel>("posChange")->text(), "KSh 150.00");
    // A used payment type shows no chip; removing its row brings it back.
    const auto chipsShown = [&] {
        // Chips of used types are hidden and not deleted, so only the visible ones are counted.
        int n = 0;
        for (const QPushButton* c : screen->findChildren<QPushButton*>("posPayChip")) n += c->isVisible() ? 1 : 0;
        return n;
    };
    // Cash already has its row in a new sale, which leaves M-Pesa as the one chip on offer.
    EXPECT_EQ(chipsShown(), 1);
    screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
    EXPECT_EQ(chipsShown(), 0);
    screen->findChild<QToolButton*>("posPayRemove")->click();
    EXPECT_EQ(chipsShown(), 1);
    // Clear asks first.
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Clear this sale?");
        d.findChild<QPushButton*>("confirm")->click();
    });
    find<QPushButton>("posClear")->click();
    EXPECT_TRUE(screen->model().lines.empty());
}

TEST_F(PosScreenTest, interaction_alerts_follow_the_medicines_of_the_cart_not_every_keystroke) {
    int checks = 0;
    // Replaces the real check by one that counts its calls and reports an alert as soon as two
    // medicines are in the cart.
    setInteractionCheck([&](const std::vector<std::pair<QString, QString>>& entries) {
        ++checks;
        std::vector<CartAlert> out;
        if (entries.size() >= 2) out.push_back({"Major", entries[0].first, entries[1].first, "Bleeding risk.", "Avoid."});
        return out;
    });
    const int64_t a = product("Warfarin 5mg", "6161000010");
    batch(a, 20, "2027-01-31", 10);
    const int64_t b = product("Aspirin 300mg", "6161000011");
    batch(b, 20, "2027-01-31", 5);
    shown();
    scan("6161000010");
    EXPECT_FALSE(find<QFrame>("posAlerts")->isVisible());
    scan("6161000011");
    ASSERT_TRUE(find<QFrame>("posAlerts")->isVisible());
    // Taken after both scans, because the test does not fix how many checks a scan makes, only
    // that typing a quantity adds none.
    const int before = checks;
    typeOver(fields("posQty").front(), "3");
    EXPECT_EQ(checks, before) << "a quantity typed checks nothing again";
    // Index 1 is the aspirin. With one medicine left the check returns nothing and the alert has
    // to go.
    screen->removeLine(1);
    EXPECT_FALSE(find<QFrame>("posAlerts")->isVisible());
    // The check refers to the local counter, so it is taken out before the test ends and the
    // counter with it.
    setInteractionCheck({});
}

// The alert's words follow the till's language, also when it changes with
// the alert on show; the medicines keep their names.
TEST_F(PosScreenTest, an_interaction_alert_reads_in_the_tills_language) {
    // The check returns English texts only. The Swahili wording expected below must therefore come
    // from the screen when it shows the alert.
    setInteractionCheck([](const std::vector<std::pair<QString, QString>>& entries) {
        std::vector<CartAlert> out;
        if (entries.size() >= 2)
            out.push_back({"Major", entries[0].first, entries[1].first, "Higher risk of serious bleeding.",
                           "Avoid if possible. Refer to the prescriber."});
        return out;
    });
    batch(product("Warfarin 5mg", "6161000010"), 20, "2027-01-31", 10);
    batch(product("Aspirin 300mg", "6161000011"), 20, "2027-01-31", 5);
    DeskState::instance().setLocale("sw");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    shown();
    scan("6161000010");
    scan("6161000011");
    // Collects the alert lines as shown now. Events are processed first so that a language change
    // has reached the labels; hidden labels are skipped, and the " + " between the two names picks
    // the alert's own line.
    const auto alert = [this] {
        QApplication::processEvents();
        QStringList texts;
        for (QLabel* l : find<QFrame>("posAlerts")->findChildren<QLabel*>())
            if (l->isVisibleTo(find<QFrame>("posAlerts")) && l->text().contains(QLatin1String(" + "))) texts << l->text();
        return texts;
    };
    // Swahili comes first because the alert was raised in it; English then tests the change with
    // the alert on show. Ending on English also leaves the locale there when the test is over.
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"sw", "Hatari kubwa: Warfarin 5mg + Aspirin 300mg. Hatari kubwa zaidi ya kutokwa na damu nyingi. Epuka "
               "ikiwezekana. Mpeleke kwa aliyeandika agizo."},
        {"en", "Major: Warfarin 5mg + Aspirin 300mg. Higher risk of serious bleeding. Avoid if possible. Refer to the "
               "prescriber."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const bool swahili = QLatin1String(c.language) == QLatin1String("sw");
        DeskState::instance().setLocale(c.language);
        // The language is set in two places, the desk state and the window's locale, and both are
        // changed together each time.
        window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
        EXPECT_EQ(alert(), QStringList{QString::fromUtf8(c.text)});
    }
    setInteractionCheck({});
}

TEST_F(PosScreenTest, a_new_customer_is_chosen_with_the_price_level_picked) {
    const int64_t a = product("Amoxil 500mg capsules", "6161000001");
    // Inserted by hand because batch() stores a wholesale price of 0, while this test needs 80
    // beside the retail price of 100.
    db().run("INSERT INTO stocks (business_id, product_id, productStock, sales_price, wholesale_price, "
             "purchase_with_tax) VALUES (?, ?, 20, 100, 80, 60)",
             {biz, a});
    shown();
    scan("6161000001");
    answerNext([](QDialog& d) {
        auto& form = dynamic_cast<DeskFormDialog&>(d);
        EXPECT_EQ(d.windowTitle(), "New customer");
        form.saveButton()->click(); // empty: refused, stays open
        EXPECT_EQ(d.result(), 0);
        d.findChild<DeskField*>("newCustomerName")->setText("Mama Mboga Traders");
        d.findChild<DeskField*>("newCustomerPhone")->setText("0733111222");
        auto* level = d.findChild<QComboBox*>("newCustomerLevel");
        // Entry 1 of the list is the wholesale level, as the check of the model's level confirms.
        level->setCurrentIndex(1);
        form.saveButton()->click();
    });
    screen->newCustomer();
    ASSERT_TRUE(screen->model().customer.has_value());
    EXPECT_EQ(asText((*screen->model().customer)["name"]), "Mama Mboga Traders");
    EXPECT_EQ(screen->model().level, "Wholesaler");
    // The line was scanned at 100 before the customer existed. Choosing the customer prices it
    // again at the wholesale 80.
    EXPECT_EQ(screen->model().lines[0].price(), 80);
    bool listed = false;
    for (const Json& c : screen->finder().customers) listed = listed || asText(c["name"]) == "Mama Mboga Traders";
    EXPECT_TRUE(listed) << "the till's customer list holds the new one";
}

// The list under the search: each medicine's next expiry read as a day, red
// within 90 days and amber within 180 (the till opens on 14 December 2026).
TEST_F(PosScreenTest, the_in_stock_list_shows_each_medicines_next_expiry_as_a_day_coloured_by_how_near_it_is) {
    struct Case {
        std::string name, expiry;
        QString shown;
        // No value stands for the normal text colour, and such a cell is expected not to be bold
        // either.
        std::optional<QColor> color;
    };
    // Counted from 14 December 2026, the expiries are 30, 120, 413 and 49 days away, so the first
    // and last fall within 90 days, the second within 180 and the third beyond both.
    const std::vector<Case> cases{
        {"Amoxil 500mg capsules", "2027-01-13", "13 Jan 2027", QColor(hue::red)},
        {"Brufen 400mg", "2027-04-13", "13 Apr 2027", QColor(hue::amber)},
        {"Cetrizine 10mg", "2028-01-31", "31 Jan 2028", std::nullopt},
        // An expiry stored with a time of day reads as its day all the same.
        {"Diclofenac 50mg", "2027-02-01 00:00:00", "01 Feb 2027", QColor(hue::red)},
    };
    int code = 0;
    for (const Case& c : cases) {
        const int64_t id = product(c.name, "61610009" + std::to_string(++code));
        batch(id, 10, c.expiry, 100);
        batch(id, 5, "2029-06-30", 100); // a later batch: the nearest one shows
    }
    shown();
    auto* list = find<DeskGrid>("posResults");
    // The expiry is taken to be the last visible column; the label check stops the test if the
    // columns are ever arranged differently.
    const DeskCol& expiry = list->visibleColumn(list->visibleCount() - 1);
    ASSERT_EQ(expiry.label, "Next expiry");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are matched by name, so the order of the list does not matter here.
        const Json* row = nullptr;
        for (const Json& r : list->rows())
            if (asText(r["productName"]) == c.name) row = &r;
        ASSERT_TRUE(row);
        const DeskCell cell = expiry.cell(*row);
        EXPECT_EQ(cell.text, c.shown);
        EXPECT_EQ(cell.color, c.color);
        EXPECT_EQ(cell.bold, c.color.has_value());
    }
}

// ----- pictures ----------------------------------------------------------------

TEST_F(PosScreenTest, screenshots_in_both_palettes_and_touch_mode_with_long_names) {
    // Long names, a price with cents, a nearly empty batch and a customer who owes money fill the
    // screen with the content most likely to break its layout.
    const int64_t a = product("Amoxicillin and clavulanic acid 625mg film-coated tablets (Augmentin Duo)", "6161000001",
                              "POM");
    batch(a, 140, "2027-01-31", 1250.5);
    const int64_t b = product("Paracetamol 500mg caplets, 100 pack", "6161000002");
    batch(b, 3, "2027-02-10", 12);
    const int64_t c = product("Pethidine hydrochloride 50mg/ml injection", "6161000005", "DDA");
    batch(c, 10, "2027-09-30", 300);
    for (int i = 0; i < 12; ++i) batch(product("Medicine with a long name number " + std::to_string(i), "99" + std::to_string(i)), 5 + i, "2028-01-01", 80);
    const int64_t who = customer("Wanjiku Kamau-Njoroge of Kilimani Estate", "0712345678");
    db().run("UPDATE parties SET due=1500 WHERE id=?", {who});
    Api::post("payment-types", Json{{"name", "Equity Bank cheque account"}});
    // The pictures go into a folder beside the one the test program runs from, wherever the tests
    // are started.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool touch : {false, true})
        for (const bool dark : {false, true}) {
            // Palette, touch mode and drawer printer are set before shown() is called, so each
            // picture starts from its own settings.
            DeskState::instance().setDark(dark);
            applyDeskTheme(*qApp);
            DeviceSettings::instance().touch = touch;
            DeviceSettings::instance().drawerPrinter = QStringLiteral("Till drawer");
            for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
                // The screen gets less than the window it is named after: 1180 by 720 leaves 924
                // by 598, and 1440 by 900 leaves 1184 by 778.
                shown(QSize(window.width() - 256, window.height() - 56 - 40 - 26));
                scan("6161000001");
                scan("6161000002");
                scan("6161000005");
                for (const Json& row : screen->finder().customers)
                    if (asInt(row["id"]) == who) screen->chooseCustomer(row);
                // The discount is written straight into the model, so the flag that marks it as
                // typed has to be set as well.
                screen->model().lines[0].discText = "100";
                screen->model().lines[0].discEdited = true;
                screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
                // Row 0 is the cash row, so the M-Pesa row just added is number 1.
                screen->model().typePay(1, "500");
                // The model was changed behind the widgets' back; this brings the screen up to
                // date before the picture is taken.
                screen->changed();
                // Handling one event can post others, such as a new layout, so a few rounds are
                // run before the grab.
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
                const QString name = QStringLiteral("till-%1%2-%3x%4")
                                         .arg(dark ? "dark" : "light", touch ? "-touch" : "")
                                         .arg(window.width())
                                         .arg(window.height());
                // Only the saving is checked, not the look: two modes, two palettes and two sizes
                // give eight files to be looked at by eye.
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
                screen->clear(true);
            }
        }
    // The palette applies to the whole application, so it is set back to light for the tests that
    // follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
