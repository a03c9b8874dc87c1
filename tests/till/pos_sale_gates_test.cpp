// What stands between F10 and a stored sale besides the cart itself: a pack
// sold at its own price, a batch with no price, the customer's credit limit,
// the manager approvals and when they are recorded, the day's Z report, the
// shifts and the controlled-drug register.
#include "desk/kit/pin_dialog.h"
#include "desk/kit/swahili.h"
#include "desk/printing/sale_receipt.h"
#include "desk/selling/day_close.h"
#include "desk/session/manager_pin.h"
#include "pos_screen_fixture.h"

namespace tillora::test {
namespace {

class PosSaleGatesTest : public PosScreenTest {
protected:
    void SetUp() override {
        PosScreenTest::SetUp();
        ManagerPin::setPin(db(), state().session()->userId, "4321");
        DeskDialogs::set(std::make_unique<DeskPinDialogs>());
    }
    void TearDown() override {
        DeskState::instance().setLocale(QStringLiteral("en"));
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
        PosScreenTest::TearDown();
    }
    // The cashier of the staff screen: discounts only, up to 5 %.
    void asCashier() {
        const Json cashier = {{"desk", {{"role", "Cashier"}, {"actions", {"discount"}}, {"max_discount", 5}}}};
        signInAndStart(user(biz, "Wanjiru", "staff", cashier));
        DeskPerms::instance().load();
    }
    void pressF10() {
        find<QLineEdit>("posSearch")->setFocus();
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F10);
    }
    // The manager-PIN question answered with `pin`, or refused with none;
    // `asked` gets its text.
    void answerPin(const QString& pin, QString* asked = nullptr, std::function<void()> meanwhile = {}) {
        answerNext([=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Manager approval needed");
            if (asked) *asked = d.findChild<QLabel*>(DeskPinDialogs::kText)->text();
            if (meanwhile) meanwhile();
            if (pin.isEmpty()) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return;
            }
            QLineEdit* field = d.findChild<QLineEdit*>(DeskPinDialogs::kPinField);
            QTest::keyClicks(field, pin);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }
    void answerConfirm(QString* title, bool yes = true) {
        answerNext([=](QDialog& d) {
            if (title) *title = d.windowTitle();
            d.findChild<QPushButton*>(yes ? "confirm" : "cancel")->click();
        });
    }
    int64_t sales() const { return db().count("SELECT COUNT(*) FROM sales"); }
    int64_t approvals() const { return db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved'"); }
};

// The pack's price set in the medicine's packs is the saved price of the
// pack: a cashier without the price-change right sells it with no PIN.
TEST_F(PosSaleGatesTest, a_pack_sold_at_its_own_pack_price_asks_no_manager_pin) {
    const int64_t panadol = product("Paracetamol 500mg Tablets", "6161000001");
    batch(panadol, 100, "2028-01-31", 5, 2);
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES (?, ?, 'Strip', 10, 40)",
             {biz, panadol});
    asCashier();
    shown();
    answerNext([](QDialog& d) {
        QLineEdit* howMany = d.findChild<QLineEdit*>("howMany");
        ASSERT_TRUE(howMany);
        howMany->setText("2");
        emit howMany->textEdited("2");
        dynamic_cast<DeskFormDialog&>(d).saveButton()->click();
    });
    scan("6161000001");
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_DOUBLE_EQ(screen->model().lines[0].qty(), 20);
    QString saved;
    nextCustomer(&saved);
    pressF10();
    EXPECT_EQ(saved, "Sale S-00001 saved");
    EXPECT_EQ(db().scalar("SELECT totalAmount FROM sales"), 80.0);
    EXPECT_EQ(approvals(), 0);
}

// A batch without a selling price takes the price typed at the till: that is
// a price change, so a cashier needs a manager's PIN, and a refusal sells
// nothing and leaves the batch unpriced.
TEST_F(PosSaleGatesTest, a_batch_without_a_price_sells_only_with_the_price_change_right) {
    const int64_t cream = product("Zinc Oxide Cream 15g", "6161000002");
    const int64_t unpriced = batch(cream, 10, "2028-01-31", 0, 0);
    asCashier();
    for (const bool approved : {false, true}) {
        SCOPED_TRACE(approved ? "approved" : "refused");
        shown();
        answerNext([](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("number"))->setText(QStringLiteral("1"));
            d.accept();
        });
        scan("6161000002");
        ASSERT_EQ(screen->model().lines.size(), 1u);
        QString asked;
        answerPin(approved ? "4321" : "", &asked);
        if (approved) nextCustomer();
        pressF10();
        EXPECT_TRUE(asked.contains("No saved price: Zinc Oxide Cream 15g")) << asked.toStdString();
        EXPECT_EQ(sales(), approved ? 1 : 0);
        EXPECT_EQ(db().scalar("SELECT sales_price FROM stocks WHERE id=?", {unpriced}), approved ? 1.0 : 0.0);
        EXPECT_EQ(approvals(), approved ? 1 : 0);
        if (!approved) screen->model().lines.clear();
    }
}

// The store refuses a customer's balance above the limit whatever a manager
// says: the till refuses it first, with the store's words, and asks no PIN.
TEST_F(PosSaleGatesTest, a_credit_sale_the_store_will_refuse_is_refused_before_any_approval) {
    const int64_t panadol = product("Panadol Extra", "6161000003");
    batch(panadol, 50, "2028-01-31", 100);
    const int64_t mary = customer("Mary Achieng", "0712345678");
    db().run("UPDATE parties SET credit_limit=1000, due=950 WHERE id=?", {mary});
    asCashier();
    shown();
    scan("6161000003");
    for (const Json& c : screen->finder().customers)
        if (asInt(c["id"]) == mary) screen->chooseCustomer(c);
    screen->model().typePay(0, QStringLiteral("0"));
    pressF10(); // no dialog is expected: a PIN question would fail the test
    EXPECT_EQ(toastText(),
              "Mary Achieng would owe 1050.00, above the credit limit of 1000.00. Take more payment or raise the limit "
              "in Credit Control.");
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(approvals(), 0);
}

// An approval is on record only with the sale it approved: a sale that fails
// after the PIN leaves no "Manager approved" behind.
TEST_F(PosSaleGatesTest, an_approval_is_logged_only_together_with_its_sale) {
    const int64_t panadol = product("Panadol Extra", "6161000004");
    const int64_t stock = batch(panadol, 5, "2028-01-31", 100);
    asCashier();
    shown();
    scan("6161000004");
    screen->model().billDiscText = "22";
    screen->model().syncCash(QStringLiteral("2026-12-14"));
    // The shelf is emptied while the manager types the PIN.
    answerPin("4321", nullptr, [&] { db().run("UPDATE stocks SET productStock=0 WHERE id=?", {stock}); });
    pressF10();
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(approvals(), 0);

    db().run("UPDATE stocks SET productStock=5 WHERE id=?", {stock});
    answerPin("4321");
    nextCustomer();
    pressF10();
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(approvals(), 1);
}

// After the day's Z report a sale goes on the next day (the default), asked
// once; or, as the owner chose, reopens the day for Day End to be run again.
TEST_F(PosSaleGatesTest, a_sale_after_the_z_report_starts_the_next_day_or_reopens_the_day) {
    const int64_t panadol = product("Panadol Extra", "6161000005");
    batch(panadol, 50, "2028-01-31", 100);
    db().run("INSERT INTO day_closures (business_id, close_date, sales_total, created_at) VALUES (?, '2026-12-14', 0, "
             "'2026-12-14 09:30:00')",
             {biz});
    shown();
    for (int i = 0; i < 2; ++i) {
        scan("6161000005");
        QString title;
        if (i == 0) answerConfirm(&title);
        nextCustomer();
        pressF10();
        if (i == 0) {
            EXPECT_EQ(title, "Today's Z report has been run");
        }
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM sales WHERE saleDate LIKE '2026-12-15%'"), 2);
    // A refused question sells nothing.
    setAfterZReport(AfterZReport::reopen);
    shown();
    scan("6161000005");
    answerConfirm(nullptr, false);
    pressF10();
    EXPECT_EQ(sales(), 2);
    // Reopened: the sale is today's, the reopening on record, and the next
    // sale asks nothing.
    answerConfirm(nullptr);
    nextCustomer();
    pressF10();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM sales WHERE saleDate LIKE '2026-12-14%'"), 1);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action='Reopened the day'"), "2026-12-14");
    EXPECT_FALSE(standingClose(db(), biz, QStringLiteral("2026-12-14")));
    scan("6161000005");
    nextCustomer();
    pressF10();
    EXPECT_EQ(sales(), 4);
}

// A sale after the Z report counts on the next day yet keeps the moment it
// was made: in its row, on its receipt and in its activity row.
TEST_F(PosSaleGatesTest, a_sale_after_the_z_report_keeps_the_time_it_was_made) {
    const int64_t panadol = product("Panadol Extra", "6161000008");
    batch(panadol, 50, "2028-01-31", 100);
    db().run("INSERT INTO day_closures (business_id, close_date, sales_total, created_at) VALUES (?, '2026-12-14', 0, "
             "'2026-12-14 09:30:00')",
             {biz});
    setNow(QStringLiteral("2026-12-14 21:47:05"));
    shown();
    scan("6161000008");
    answerConfirm(nullptr);
    nextCustomer();
    pressF10();
    ASSERT_EQ(sales(), 1);
    const Json row = *db().queryOne("SELECT id, saleDate, sold_at FROM sales");
    EXPECT_EQ(row["saleDate"], "2026-12-15 00:00:00");
    EXPECT_EQ(row["sold_at"], "2026-12-14 21:47:05");
    const QStringList receipt = layoutSaleReceipt(readSaleReceipt(asInt(row["id"])), QStringLiteral("80")).lines();
    EXPECT_TRUE(receipt.contains("Receipt: S-00001 | 14/12/2026 21:47")) << receipt.join('\n').toStdString();
    EXPECT_EQ(db().text("SELECT at FROM audit_log WHERE action = 'Added sale'"), "2026-12-14 21:47:05");
}

// Once the pharmacy works in shifts, a sale needs an open one and the
// refusal says where to open it.
TEST_F(PosSaleGatesTest, with_shifts_in_use_a_sale_needs_an_open_shift) {
    const int64_t panadol = product("Panadol Extra", "6161000006");
    batch(panadol, 50, "2028-01-31", 100);
    db().run("INSERT INTO shifts (business_id, opened_by, opened_at, closed_by, closed_at) VALUES (?, 'Otieno', "
             "'2026-12-13 08:00:00', 'Otieno', '2026-12-13 18:00:00')",
             {biz});
    shown();
    scan("6161000006");
    pressF10();
    EXPECT_EQ(sales(), 0);
    EXPECT_TRUE(toastRed());
    EXPECT_TRUE(toastText().contains("Shift Handover")) << toastText().toStdString();
    db().run("INSERT INTO shifts (business_id, opened_by, opened_at) VALUES (?, 'Otieno', '2026-12-14 08:00:00')", {biz});
    nextCustomer();
    pressF10();
    EXPECT_EQ(sales(), 1);
}

// A controlled medicine the register does not cover is refused with the
// screens where its receipt is recorded, in the till's language.
TEST_F(PosSaleGatesTest, the_register_refusal_names_where_a_receipt_goes_in_the_tills_language) {
    const int64_t diazepam = product("Diazepam 10mg Tablets", "6161000007", "DDA");
    batch(diazepam, 50, "2028-01-31", 10);
    DeskState::instance().setLocale(QStringLiteral("sw"));
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    shown();
    scan("6161000007");
    pressF10();
    EXPECT_EQ(sales(), 0);
    const QString swahili = tlTrFor(QStringLiteral("sw"), QString::fromUtf8(kRegisterShortText));
    ASSERT_NE(swahili, QString::fromUtf8(kRegisterShortText));
    EXPECT_EQ(toastText(), swahili.arg(QStringLiteral("0"), QStringLiteral("Diazepam 10mg Tablets")));
}

} // namespace
} // namespace tillora::test
