// The till as a cashier uses it: scanning, paying, completing with F10, the
// rows a sale leaves, what happens when a step after the stored sale fails,
// and the money rules of completion as tables.
#include "desk/customer_display.h"
#include "desk/desk_invoices.h"
#include "desk/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/desk_dialog.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_grid.h"
#include "desk/kit/desk_segmented.h"
#include "desk/kit/desk_states.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/kit_fixture.h"
#include "till_fixture.h"
#include "desk/print_settings.h"
#include "platform/raw_print.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/registers.h"
#include "till/pos_screen.h"
#include "till/till_complete.h"
#include "till/till_guard.h"
#include "support/waits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The drawer's printer: keeps the bytes of every job.
class RecordingSpooler final : public RawSpooler {
public:
    static inline std::string bytes;
    bool open(const std::string&) override { return true; }
    bool startDocument(const std::string&) override { return true; }
    void startPage() override {}
    bool write(std::string_view data) override {
        bytes += std::string(data);
        return true;
    }
    void endPage() override {}
    void endDocument() override {}
    void close() override {}
};

// An eTIMS link whose queue is broken.
class BrokenInvoices final : public DeskInvoices {
public:
    bool queueSale(int64_t) const override { throw UserError(QStringLiteral("database is locked")); }
    std::optional<Json> receiptInfo(int64_t) const override { return std::nullopt; }
};

class PosScreenTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        RecordingSpooler::bytes.clear();
        RawPrint::setSpoolerForTests([] { return std::make_unique<RecordingSpooler>(); });
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
        DeskInvoices::install(nullptr);
        RawPrint::setSpoolerForTests({});
        TillTest::TearDown();
    }

    int64_t product(const std::string& name, const std::string& code, const std::string& schedule = "OTC") {
        const std::string meta = schedule == "OTC" ? "{}" : R"({"schedule":")" + schedule + "\"}";
        db().run("INSERT INTO products (business_id, productName, productCode, meta, tax_type) VALUES (?, ?, ?, ?, "
                 "'exclusive')",
                 {biz, name, code, meta});
        return db().lastInsertId();
    }
    int64_t batch(int64_t productId, double stock, const std::string& expiry, double price, double cost = 60,
                  const std::string& number = {}) {
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, "
                 "purchase_with_tax, wholesale_price, batch_no) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                 {biz, productId, stock, expiry.empty() ? Json() : Json(expiry), price, cost,
                  number.empty() ? Json() : Json(number)});
        return db().lastInsertId();
    }
    // Types over a field's text, as a cashier who tabbed into it does.
    static void typeOver(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void fillPrescription(QDialog& d, bool controlled) {
        auto set = [&](const char* name, const QString& text) {
            auto* f = d.findChild<DeskField*>(QLatin1String(name));
            ASSERT_TRUE(f) << name;
            f->setText(text);
        };
        set("rxPatient", "Achieng Otieno");
        set("rxPrescriber", "Kamau");
        set("rxRegNo", "A1234");
        if (controlled) set("rxIdNo", "23456789");
        dynamic_cast<DeskFormDialog&>(d).saveButton()->click();
    }
    void nextCustomer(QString* title = nullptr) {
        answerNext([title](QDialog& d) {
            EXPECT_EQ(d.objectName(), "saleSaved");
            if (title) *title = d.windowTitle();
            d.findChild<QPushButton*>("savedNext")->click();
        });
    }
};

// ----- the cashier's sale --------------------------------------------------------

TEST_F(PosScreenTest, scans_two_medicines_pays_cash_and_mpesa_completes_with_f10_and_the_sale_is_stored_whole) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    ASSERT_EQ(CustomerDisplay::instance().start(false, port), std::nullopt);
    DeviceSettings::instance().drawerPrinter = QStringLiteral("Till drawer");

    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001", "POM");
    const int64_t early = batch(amoxil, 20, "2027-01-31", 100, 60, "AM1");
    const int64_t later = batch(amoxil, 50, "2027-06-30", 100, 60, "AM2");
    const int64_t pethidine = product("Pethidine 50mg", "6161000002", "DDA");
    const int64_t pt = batch(pethidine, 10, "2027-03-01", 300, 200, "PT1");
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

    typeOver(fields("posQty").front(), "30");
    EXPECT_EQ(find<QLabel>("posTotal")->text(), "KSh 3,300.00");
    // Cash first, then M-Pesa for what is left, then more cash: 500 change.
    typeOver(fields("posPayAmount").front(), "2500");
    QPushButton* chip = nullptr;
    for (QPushButton* c : screen->findChildren<QPushButton*>("posPayChip"))
        if (c->text() == "M-Pesa") chip = c;
    ASSERT_TRUE(chip);
    chip->click();
    ASSERT_EQ(fields("posPayAmount").size(), 2);
    EXPECT_EQ(fields("posPayAmount")[1]->text(), "800");
    QTest::keyClicks(fields("posPayRef").front(), "qwe12rty ");
    typeOver(fields("posPayAmount").front(), "3000");
    EXPECT_EQ(find<QLabel>("posChange")->text(), "KSh 500.00");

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
    for (const Json& d : db().query("SELECT stock_id, quantities, price FROM sale_details WHERE sale_id=? ORDER BY id",
                                    {saleId}))
        lines.push_back(std::to_string(asInt(d["stock_id"])) + "x" + qty(d["quantities"]).toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{std::to_string(early) + "x20", std::to_string(later) + "x10",
                                               std::to_string(pt) + "x1"}));
    std::vector<std::string> pays;
    for (const Json& p : db().query("SELECT payment_type_id, amount FROM sale_payment_types WHERE sale_id=? ORDER BY id",
                                    {saleId}))
        pays.push_back(std::to_string(asInt(p["payment_type_id"])) + ":" + money(p["amount"]).toStdString());
    EXPECT_EQ(pays, (std::vector<std::string>{std::to_string(cash) + ":2,500.00", std::to_string(mpesa) + ":800.00"}))
        << "change comes off the cash row; the payments add up to what was paid";
    EXPECT_EQ(db().text("SELECT meta FROM sales WHERE id=?", {saleId}).find("Ref: QWE12RTY") != std::string::npos, true);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {early}), 0.0);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {later}), 40.0);
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE id=?", {pt}), 9.0);
    EXPECT_EQ(db().text("SELECT rx_no || '|' || patient_name || '|' || items FROM prescriptions"),
              "S-00001|Achieng Otieno|Amoxil 500mg capsules x 30\nPethidine 50mg x 1");
    EXPECT_EQ(db().scalar("SELECT balance FROM controlled_register ORDER BY id DESC LIMIT 1"), 9.0);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action='Recorded prescription'"),
              "S-00001: Achieng Otieno, Dr Kamau");
    EXPECT_EQ(RecordingSpooler::bytes, std::string("\x1b\x70\x00\x19\xfa", 5)) << "the drawer opened after cash";
    EXPECT_EQ(CustomerDisplay::instance().current()["status"], "done");
    EXPECT_EQ(asDouble(CustomerDisplay::instance().current()["change"]), 500);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");

    // Ready for the next customer, and the stored sale is gone from the cart.
    EXPECT_TRUE(screen->model().lines.empty());
    EXPECT_EQ(screen->model().pays.size(), 1u);
    EXPECT_EQ(screen->lastSaleId(), saleId);
    EXPECT_FALSE(screen->hasUnsavedInput());
    EXPECT_FALSE(find<QPushButton>("posComplete")->isEnabled());
    EXPECT_EQ(find<QLabel>("posCartTitle")->text(), "Sale · 0 items");
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("posSearch"));
}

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->finder().pausePending(); }, kHungMs));
    QTest::keyClick(box, Qt::Key_Down);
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
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    // Opening the till again while its tab is open focuses the search box.
    find<QLineEdit>("posCustomer")->setFocus();
    box->setText("amox");
    screen->reopened();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), "amox");
}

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
    EXPECT_EQ(db().scalar("SELECT productStock FROM stocks WHERE product_id=?", {panadol}), 99.0);
}

TEST_F(PosScreenTest, the_rows_after_the_sale_are_written_as_one_and_a_failure_offers_retry) {
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001", "POM");
    batch(amoxil, 20, "2027-01-31", 100);
    const int64_t achieng = customer("Achieng Otieno", "0712345678");
    db().run("INSERT INTO loyalty_ledger (business_id, party_id, points, kind, created_at) VALUES (?, ?, 50, 'earn', "
             "'2026-12-01 09:00:00')",
             {biz, achieng});
    // The register refuses while the flag row stands.
    db().run("CREATE TEMP TRIGGER refuse_rx BEFORE INSERT ON prescriptions WHEN EXISTS (SELECT 1 FROM app_kv WHERE "
             "k='refuse_rx') BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    db().run("INSERT INTO app_kv (k, v) VALUES ('refuse_rx', '1')");

    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        shown();
        scan("6161000001");
        for (const Json& c : screen->finder().customers)
            if (asInt(c["id"]) == achieng) screen->chooseCustomer(c);
        TillRedemption::set(achieng, 20, 20);
        screen->model().billDiscText = "20";
        screen->model().syncCash(QStringLiteral("2026-12-14"));
        answerNext([&](QDialog& d) { fillPrescription(d, false); });
        answerNext([&](QDialog& d) {
            EXPECT_TRUE(d.findChild<QPushButton*>("confirm")->text() == "Retry");
            if (retry) {
                db().run("DELETE FROM app_kv WHERE k='refuse_rx'");
                d.findChild<QPushButton*>("confirm")->click();
            } else {
                d.findChild<QPushButton*>("cancel")->click();
            }
        });
        nextCustomer();
        screen->complete();
        EXPECT_TRUE(screen->model().lines.empty());
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('refuse_rx', '1')");
    }
    // The first sale has all three rows; the second none of them.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 2);
    const Json first = db().scalar("SELECT id FROM sales WHERE invoiceNumber='S-00001'");
    const Json second = db().scalar("SELECT id FROM sales WHERE invoiceNumber='S-00002'");
    EXPECT_EQ(db().scalar("SELECT points FROM loyalty_ledger WHERE kind='redeem' AND sale_id=?", {first}), -20.0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM prescriptions WHERE notes='Sale S-00001'"), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM audit_log WHERE action='Recorded prescription'"), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM loyalty_ledger WHERE kind='redeem' AND sale_id=?", {second}), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM prescriptions WHERE notes='Sale S-00002'"), 0);
    EXPECT_TRUE(toastText().contains("S-00002")) << toastText().toStdString();
}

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
            pays << qstr(asText(p["name"])) + " " + qty(p["amount"]);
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

TEST_F(PosScreenTest, refusals_leave_the_cart_as_it_was_and_post_nothing) {
    const int64_t amoxil = product("Amoxil 500mg capsules", "6161000001");
    batch(amoxil, 20, "2027-01-31", 100);
    const int64_t pethidine = product("Pethidine 50mg", "6161000002", "DDA");
    batch(pethidine, 10, "2027-03-01", 300);
    struct Case {
        const char* what;
        std::function<void(TillSale&)> change;
        QString toast;
    };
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
        screen->clear(true);
        scan("6161000001");
        c.change(screen->model());
        if (c.toast.isEmpty())
            answerNext([](QDialog& d) {
                QStringList texts;
                for (const QLabel* l : d.findChildren<QLabel*>()) texts << l->text();
                EXPECT_TRUE(texts.contains("Give KSh 999,999,999,900.00 change?")) << texts.join(" | ").toStdString();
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
    scan("6161000002");
    screen->complete();
    EXPECT_EQ(toastText(), "Only 0 of Pethidine 50mg is on the register. Record the receipt first.");
    // A batch sold out by another tab between add and complete.
    screen->clear(true);
    scan("6161000001");
    db().run("UPDATE stocks SET productStock=0 WHERE product_id=?", {amoxil});
    screen->complete();
    EXPECT_EQ(toastText(), "Amoxil 500mg capsules: only 0 left in sellable stock.");
    // A customer deleted while the sale is open: the store refuses it.
    db().run("UPDATE stocks SET productStock=20 WHERE product_id=?", {amoxil});
    const int64_t gone = customer("Baraka", "0722000000");
    screen->clear(true);
    scan("6161000001");
    screen->finder().loadCustomers();
    for (const Json& c : screen->finder().customers)
        if (asInt(c["id"]) == gone) screen->chooseCustomer(c);
    db().run("DELETE FROM parties WHERE id=?", {gone});
    screen->complete();
    EXPECT_EQ(toastText(), "The customer of this sale was not found.");
    EXPECT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_FALSE(screen->busy());
}

TEST_F(PosScreenTest, a_failed_read_of_the_payment_types_shows_its_message_with_retry) {
    state().signOut();
    shown();
    EXPECT_EQ(screen->status(), DeskScreen::Status::failed);
    EXPECT_FALSE(screen->failure().isEmpty());
    const int64_t again = user(biz, "Otieno2", "shop-owner");
    signInAndStart(again);
    DeskPerms::instance().load();
    screen->reload();
    settleScreen(screen);
    EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(screen->ready());
}

TEST_F(PosScreenTest, buttons_titles_and_rows_follow_the_cart) {
    const int64_t a = product("Amoxil 500mg capsules", "6161000001");
    batch(a, 20, "2027-01-31", 100);
    const int64_t b = product("Brufen 400mg", "6161000004");
    batch(b, 20, "2027-01-31", 750);
    shown();
    EXPECT_FALSE(find<QPushButton>("posClear")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("posHold")->isEnabled()) << "an empty cart cannot be held";
    EXPECT_TRUE(find<QPushButton>("posRecall")->isEnabled());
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
    const QPoint completeAt = complete->mapTo(screen, QPoint(0, 0));
    for (const char* cash : {"100", "1000", "0", "850", "1000"}) {
        typeOver(fields("posPayAmount").front(), cash);
        QApplication::processEvents();
        EXPECT_EQ(complete->mapTo(screen, QPoint(0, 0)), completeAt) << cash;
    }
    EXPECT_EQ(find<QLabel>("posChange")->text(), "KSh 150.00");
    // A used payment type has no chip; removing its row brings it back.
    EXPECT_EQ(screen->findChildren<QPushButton*>("posPayChip").size(), 1);
    screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
    EXPECT_EQ(screen->findChildren<QPushButton*>("posPayChip").size(), 0);
    screen->findChild<QToolButton*>("posPayRemove")->click();
    EXPECT_EQ(screen->findChildren<QPushButton*>("posPayChip").size(), 1);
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
    const int before = checks;
    typeOver(fields("posQty").front(), "3");
    EXPECT_EQ(checks, before) << "a quantity typed checks nothing again";
    screen->removeLine(1);
    EXPECT_FALSE(find<QFrame>("posAlerts")->isVisible());
    setInteractionCheck({});
}

TEST_F(PosScreenTest, a_new_customer_is_chosen_with_the_price_level_picked) {
    const int64_t a = product("Amoxil 500mg capsules", "6161000001");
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
        level->setCurrentIndex(1);
        form.saveButton()->click();
    });
    screen->newCustomer();
    ASSERT_TRUE(screen->model().customer.has_value());
    EXPECT_EQ(asText((*screen->model().customer)["name"]), "Mama Mboga Traders");
    EXPECT_EQ(screen->model().level, "Wholesaler");
    EXPECT_EQ(screen->model().lines[0].price(), 80);
    bool listed = false;
    for (const Json& c : screen->finder().customers) listed = listed || asText(c["name"]) == "Mama Mboga Traders";
    EXPECT_TRUE(listed) << "the till's customer list holds the new one";
}

// ----- pictures ----------------------------------------------------------------

TEST_F(PosScreenTest, screenshots_in_both_palettes_and_touch_mode_with_long_names) {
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
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool touch : {false, true})
        for (const bool dark : {false, true}) {
            DeskState::instance().setDark(dark);
            applyDeskTheme(*qApp);
            DeviceSettings::instance().touch = touch;
            DeviceSettings::instance().drawerPrinter = QStringLiteral("Till drawer");
            for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
                shown(QSize(window.width() - 256, window.height() - 56 - 40 - 26));
                scan("6161000001");
                scan("6161000002");
                scan("6161000005");
                for (const Json& row : screen->finder().customers)
                    if (asInt(row["id"]) == who) screen->chooseCustomer(row);
                screen->model().lines[0].discText = "100";
                screen->model().lines[0].discEdited = true;
                screen->addPay(Json{{"id", mpesa}, {"name", "M-Pesa"}});
                screen->model().typePay(1, "500");
                screen->changed();
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
                const QString name = QStringLiteral("till-%1%2-%3x%4")
                                         .arg(dark ? "dark" : "light", touch ? "-touch" : "")
                                         .arg(window.width())
                                         .arg(window.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
                screen->clear(true);
            }
        }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
