// Customers, suppliers and debts as a person uses them: the payment dialog
// (all of a payment or none of it), the list with its panel and form, the
// debts with their ageing, the walk-in collections, and pictures of each.
#include "desk/navigation/nav.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "support/tab_order.h"
#include "desk/navigation/links.h"
#include "office/debts_screen.h"
#include "office/health_card.h"
#include "office/parties_dialogs.h"
#include "office/parties_screen.h"
#include "store/api.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PartiesScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // Not part of SetUp, because one test needs a business that has no payment method yet.
    void paymentType() { cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]); }
    int64_t insert(const std::string& sql, const Args& args = {}) {
        db().run(sql, args);
        return db().lastInsertId();
    }
    int64_t party(const std::string& name, const std::string& phone, const std::string& type = "Retailer") {
        return asInt(Api::form("parties", {{"name", name}, {"phone", phone}, {"type", type}})["data"]["id"]);
    }
    int64_t sale(int64_t partyId, const std::string& number, double total, double due, const std::string& date) {
        // A party id of 0 stores a null and so makes a walk-in receipt, which the debts screen
        // lists apart from the parties.
        const Json p = partyId ? Json(partyId) : Json();
        return insert("INSERT INTO sales (business_id, party_id, invoiceNumber, totalAmount, dueAmount, saleDate) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      {biz, p, number, total, due, date});
    }
    // A customer owing 3,000.00 on S-00001 (1,000.00) and S-00002 (2,000.00).
    int64_t owingCustomer() {
        const int64_t c = party("Wanjiru", "0712345678");
        sale(c, "S-00001", 1000, 1000, "2026-03-01 10:00:00");
        sale(c, "S-00002", 2000, 2000, "2026-03-02 10:00:00");
        // The sales are written straight to the table, so the balance is set by hand to match:
        // 1,000 + 2,000, with no opening balance.
        db().run("UPDATE parties SET due=3000 WHERE id=?", {c});
        return c;
    }
    // Read from the table at each call, so a check after a payment sees the new balance. The id
    // must exist, since the result is dereferenced untested.
    Json row(int64_t id) { return *db().queryOne("SELECT * FROM parties WHERE id=?", {id}); }
    // The shop's running balance, compared before and after a refused payment to show that no
    // money was booked.
    double cashPosition() { return asNum(db().scalar("SELECT remainingShopBalance FROM businesses WHERE id=?", {biz})); }
    // Takes any screen made without a parent and hands it to the window, which then owns it. It
    // returns after the first read has settled, so the grid and cards can be checked at once.
    template <typename S>
    S* shown(S* screen) {
        screen->setParent(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // `visible` counts the columns as shown, not those that are hidden. The texts come from top to
    // bottom, so a comparison covers the order of the rows too.
    static QStringList column(const DeskGrid& grid, int visible) {
        QStringList out;
        for (int i = 0; i < grid.rowCount(); ++i) out << grid.cellAt(i, visible).text;
        return out;
    }
    static QString subtitle(const QWidget& screen) {
        const auto* label = screen.findChild<QLabel*>("pageSubtitle");
        return label ? label->text() : QString();
    }
    // The next dialog gets `amount` typed in and saved; whether it closed.
    void payNext(const QString& amount, bool* closed, QString* error = nullptr,
                 const std::function<void()>& beforeSave = {}) {
        // Must be set up before the dialog opens, since the call that opens it returns only once
        // it is closed. The lambda copies the pointers, so `closed` and `error` have to live until
        // then.
        answerNext([=](QDialog& d) {
            auto& dialog = formOf(d);
            dialog.findChild<DeskField*>("payAmount")->setText(amount);
            // Runs while the dialog stands open with its figures loaded, which lets a test change
            // the data behind it just before Save.
            if (beforeSave) beforeSave();
            dialog.saveButton()->click();
            *closed = dialog.result() == QDialog::Accepted;
            // The message is looked up on the dialog, where a refusal is shown, and must be read
            // before Cancel takes the dialog away.
            if (error)
                if (DeskToast* t = DeskToast::current(&dialog)) *error = t->message();
            // A refused payment leaves the dialog open; without Cancel the test would wait for it
            // for ever. `closed` is noted first, so this does not alter it.
            if (!*closed) dialog.cancelButton()->click();
        });
    }

    int64_t biz = 0;
    int64_t cash = 0;
    // The links handed to the system's opener, in order.
    QStringList links() const {
        // The link is taken to be the last argument of each command. value() gives an empty text
        // for a command without arguments, where at() would be out of range.
        QStringList opened;
        for (const LaunchCommand& c : launched) opened << c.arguments.value(c.arguments.size() - 1);
        return opened;
    }
};

TEST_F(PartiesScreenTest, a_payment_is_spread_over_the_invoices_in_one_go) {
    paymentType();
    const int64_t c = owingCustomer();
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Payment from Wanjiru");
        // With no opening balance the sentence ends after the invoices, and the amount field
        // starts at the full balance.
        EXPECT_EQ(dialog.findChild<QLabel*>("payBalance")->text(), "Balance KSh 3,000.00 across 2 invoice(s).");
        EXPECT_EQ(dialog.findChild<DeskField*>("payAmount")->text(), "3000.00");
        EXPECT_EQ(dialog.findChild<QComboBox*>("payType")->currentText(), "Cash");
        EXPECT_EQ(dialog.saveButton()->text(), "Record payment");
        // 1,000 settles S-00001 and the remaining 500 goes on S-00002, which keeps 1,500 owing.
        dialog.findChild<DeskField*>("payAmount")->setText("1,500");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(recordPayment(window.get(), row(c)));
    const auto pieces = db().query("SELECT invoiceNumber, payDueAmount, paymentDate FROM due_collects ORDER BY id");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]["invoiceNumber"], "S-00001");
    EXPECT_EQ(pieces[0]["payDueAmount"], 1000.0);
    EXPECT_EQ(pieces[1]["invoiceNumber"], "S-00002");
    EXPECT_EQ(pieces[1]["payDueAmount"], 500.0);
    // Both pieces bear one time, so they can be told to belong to the same payment.
    EXPECT_EQ(pieces[0]["paymentDate"], pieces[1]["paymentDate"]);
    EXPECT_EQ(asNum(row(c)["due"]), 1500);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Payment recorded.");
}

// The second piece is refused (the invoice was settled elsewhere while the
// dialog stood open): nothing of the payment is booked, the dialog says why,
// and a second try does not pay the first invoice twice.
TEST_F(PartiesScreenTest, a_refused_piece_leaves_every_balance_untouched) {
    paymentType();
    const int64_t c = owingCustomer();
    const double cashBefore = cashPosition();
    // Starts as true, so the false checked below can only come from the dialog having been
    // answered and kept open.
    bool closed = true;
    QString error;
    // The dialog has 3,000 filled in against the old figures, planned as 1,000 and 2,000. By the
    // time of Save the second invoice takes just 100.
    payNext("3000", &closed, &error, [&] { db().run("UPDATE sales SET dueAmount=100 WHERE invoiceNumber='S-00002'"); });
    EXPECT_FALSE(recordPayment(window.get(), row(c)));
    EXPECT_FALSE(closed);
    EXPECT_EQ(error, "Invoice due is 100.00. You can not pay more then the invoice due amount.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM due_collects"), 0);
    // The first piece was good on its own; that its invoice still owes 1,000 shows the payment
    // stands or falls as a whole.
    EXPECT_EQ(db().scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00001'"), 1000.0);
    EXPECT_EQ(asNum(row(c)["due"]), 3000);
    EXPECT_EQ(cashPosition(), cashBefore);
}

TEST_F(PartiesScreenTest, the_payment_dialog_refuses_bad_amounts_and_a_business_without_payment_types) {
    const int64_t c = owingCustomer();
    // No payment method exists in any of these cases. The first three are refused for the amount
    // all the same, so the amount is checked first; 500 is a good amount and gets as far as the
    // missing method.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {{"3000.02", "That is more than the balance of KSh 3,000.00."},
                 {"-0", "Enter the amount."},
                 {"", "Enter the amount."},
                 {"500", "There is no payment method to record this payment in. Add one first."}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        bool closed = true;
        QString error;
        payNext(QString::fromUtf8(k.typed), &closed, &error);
        EXPECT_FALSE(recordPayment(window.get(), row(c)));
        EXPECT_FALSE(closed);
        EXPECT_EQ(error, k.message);
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM due_collects"), 0);
}

TEST_F(PartiesScreenTest, the_customer_list_panel_and_form) {
    paymentType();
    const int64_t c = owingCustomer();
    const int64_t settled = party("Baraka", "0722000000");
    // The real allergy brings her under the Allergies chip later on, and the limit of 2,000 is
    // below the 3,000 she owes.
    db().run("UPDATE parties SET allergies='Penicillin', credit_limit=2000 WHERE id=?", {c});
    auto* screen = shown(new PartiesScreen(false));
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(subtitle(*screen), QString::fromUtf8("2 customers \u00B7 owed to us KSh 3,000.00"));
    // Sorted by name, though Wanjiru was stored first; the row numbers used below rest on this.
    EXPECT_EQ(column(*screen->grid(), 0), (QStringList{"Baraka", "Wanjiru"}));
    // Row 1 is Wanjiru. A real allergy is set in bold so that it stands out in the list.
    const DeskCell allergy = screen->grid()->cellAt(1, 3);
    EXPECT_EQ(allergy.text, "Penicillin");
    EXPECT_TRUE(allergy.bold);

    screen->select(row(settled));
    EXPECT_FALSE(screen->findChild<QPushButton*>("partyPay")) << "nothing owed: no payment";
    EXPECT_FALSE(screen->findChild<QPushButton*>("partyRemind"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("partySales")) << "hidden until the sales history exists";
    EXPECT_TRUE(screen->findChild<CustomerHealthCard*>());

    // Row 1 again, the customer who owes; her panel has the buttons that were missing for Baraka.
    screen->select(screen->rows()[1]);
    QApplication::processEvents();
    EXPECT_EQ(screen->findChild<QLabel*>("partyLimit")->text(), "Credit limit KSh 2,000.00");
    screen->findChild<QPushButton*>("partyRemind")->click();
    ASSERT_EQ(links().size(), 1);
    // The number goes out in its international form, 254 in place of the leading 0 and without a
    // plus, and the blanks of the text are escaped.
    EXPECT_TRUE(links()[0].startsWith("https://wa.me/254712345678?text=Hello%20Wanjiru")) << links()[0].toStdString();
    // Paying from the panel reloads the list; the selection follows its row.
    bool closed = false;
    // Set up before the click, because the click does not return until the dialog has been
    // answered.
    payNext("1000", &closed);
    screen->findChild<QPushButton*>("partyPay")->click();
    settleScreen(screen);
    EXPECT_TRUE(closed);
    // 3,000 less the 1,000 paid. The selected row must be the one read anew, not the copy held
    // from before the payment.
    EXPECT_EQ(asNum(screen->selected()["due"]), 2000);
    EXPECT_EQ(screen->findChild<QWidget*>("partyOwes")->findChild<QLabel*>("figureValue")->text(), "KSh 2,000.00");

    // The chip that no longer matches closes the panel.
    screen->chips()->choose("Allergies");
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(column(*screen->grid(), 0), QStringList{"Wanjiru"});
    screen->select(row(c));
    // The word "none" counts as no allergy, so the customer drops out of the chip's list. The
    // change is made behind the screen's back, and touch() is what makes it read again.
    db().run("UPDATE parties SET allergies='none' WHERE id=?", {c});
    DeskState::instance().touch();
    settleScreen(screen);
    EXPECT_TRUE(screen->rows().empty());
    // With its row gone from the list the selection has to go too, or the panel would go on
    // showing a customer who is not listed.
    EXPECT_TRUE(screen->selected().is_null());

    // A new customer without a phone is refused; one with a phone is stored
    // with the opening balance as due and opening balance.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New customer");
        dialog.findChild<DeskField*>("party_name")->setText("Chebet");
        dialog.saveButton()->click();
        // The refusal keeps the dialog open with the name still in it, so the same dialog is
        // completed and saved below.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Name and phone are needed.");
        dialog.findChild<DeskField*>("party_phone")->setText("0733111222");
        // What a new customer owes from before goes into both columns: `due` is the balance, and
        // `opening_balance` is the part of it that has no invoice.
        dialog.findChild<DeskField*>("partyOpening")->setText("250");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->findChild<QPushButton*>("partiesNew")->click();
    settleScreen(screen);
    const auto chebet = db().queryOne("SELECT due, opening_balance FROM parties WHERE name='Chebet'");
    ASSERT_TRUE(chebet);
    EXPECT_EQ((*chebet)["due"], 250.0);
    EXPECT_EQ((*chebet)["opening_balance"], 250.0);

    // A customer with a sale cannot be deleted; the row and selection stay.
    screen->chips()->choose("All");
    settleScreen(screen);
    screen->select(row(c));
    // Answers yes to the question asked before a delete, so it is the stored sales that stop it
    // and not the user.
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); });
    screen->findChild<QPushButton*>("partyDelete")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "This party has sales or purchases and cannot be deleted.");
    EXPECT_FALSE(screen->selected().is_null());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM parties WHERE name='Wanjiru'"), 1);
}

TEST_F(PartiesScreenTest, supplier_mode_shows_no_customer_parts) {
    const int64_t s = party("Dawa Ltd", "0733000000", "Supplier");
    insert("INSERT INTO purchases (business_id, party_id, invoiceNumber, totalAmount, dueAmount, purchaseDate) "
           "VALUES (?, ?, 'P-00001', 800, 800, '2026-03-01')",
           {biz, s});
    // Set by hand to agree with the purchase of 800, which was written straight to the table.
    db().run("UPDATE parties SET due=800 WHERE id=?", {s});
    auto* screen = shown(new PartiesScreen(true));
    EXPECT_EQ(subtitle(*screen), QString::fromUtf8("1 supplier \u00B7 we owe KSh 800.00"));
    // Allergies and credit limits concern customers, so just two chips are left, and the grid
    // shows fewer columns.
    EXPECT_EQ(screen->chips()->labels(), (QStringList{"All", "Owing"}));
    EXPECT_EQ(screen->grid()->visibleCount(), 5);
    screen->select(screen->rows()[0]);
    EXPECT_EQ(screen->findChild<QPushButton*>("partyPay")->text(), "Pay supplier");
    EXPECT_FALSE(screen->findChild<QPushButton*>("partyRemind"));
    // The health parts hold medical details of customers and are not built at all for a supplier,
    // rather than built and hidden.
    EXPECT_FALSE(screen->findChild<CustomerHealthCard*>());
    EXPECT_FALSE(screen->findChild<CustomerMedicalHistory*>());
}

TEST_F(PartiesScreenTest, debts_are_aged_and_collected) {
    paymentType();
    const int64_t c = owingCustomer(); // dated 1 and 2 March, today is 10 March
    // 129 days before 10 March, so it falls in the oldest bucket, while the other two, 9 and 8
    // days old, share the newest.
    sale(c, "S-00003", 700, 700, "2025-11-01 10:00:00");
    db().run("UPDATE parties SET due=3700 WHERE id=?", {c});
    const int64_t s = party("Dawa Ltd", "0733000000", "Supplier");
    // Owes 40 with no purchase behind it, so in supplier mode the sum can stand just in the
    // opening balance column.
    db().run("UPDATE parties SET due=40, opening_balance=40 WHERE id=?", {s});
    auto* screen = shown(new DebtsScreen());
    EXPECT_TRUE(screen->walkInGrid()->isHidden()) << "no unpaid walk-in receipt";
    // The supplier has a debt too, but the screen opens on the customers.
    ASSERT_EQ(screen->parties().size(), 1u);
    EXPECT_EQ(column(*screen->grid(), 2), QStringList{"3,000.00"});
    EXPECT_EQ(column(*screen->grid(), 5), QStringList{"700.00"});
    EXPECT_EQ(screen->findChild<Kpi*>("debtsOver90")->valueLabel()->text(), "KSh 700.00");

    bool closed = false;
    payNext("3700", &closed);
    // Row 0, visible column 8, its first button: this one takes a payment, as if clicked in the
    // grid.
    ASSERT_TRUE(screen->grid()->pressButton(0, 8, 0));
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(screen->parties().empty()) << "paid up: reloaded without them";
    // One piece for each invoice: 1,000, 2,000 and 700 make the 3,700.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM due_collects"), 3);

    // Written straight to the table, so the open screen learns of it through touch() below.
    sale(0, "S-00009", 100.46, 100.46, "2026-03-09 11:00:00");
    DeskState::instance().touch();
    settleScreen(screen);
    EXPECT_FALSE(screen->walkInGrid()->isHidden());
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Collect on S-00009");
        EXPECT_EQ(dialog.findChild<DeskField*>("collectAmount")->text(), "100.46");
        // Half a cent or more rounds up, so 100.456 is collected as 100.46 and settles the receipt
        // in full. Cut to 100.45 it would leave a cent on the list.
        dialog.findChild<DeskField*>("collectAmount")->setText("100.456");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->collect(screen->walkIns()[0]);
    settleScreen(screen);
    EXPECT_TRUE(screen->walkIns().empty()) << "nothing left owing for ever";

    // Segment 1 is the suppliers' side; switching starts a new read, so the screen has to settle
    // before its rows are checked.
    screen->findChild<DeskSegmented*>("debtsView")->setCurrent(1);
    settleScreen(screen);
    EXPECT_TRUE(screen->suppliers());
    ASSERT_EQ(screen->parties().size(), 1u);
    EXPECT_EQ(column(*screen->grid(), 6), QStringList{"40.00"});
    // The cell that holds two kinds of action for a customer has just the payment here.
    EXPECT_EQ(screen->grid()->cellAt(0, 8).buttons.size(), 1u) << "no reminder to a supplier";
}

// A reload puts the new figures into the page shown, cards and list alike,
// without making the page anew; a change of theme makes it anew, with the
// same figures.
TEST_F(PartiesScreenTest, a_reload_puts_the_new_debts_into_the_page_shown) {
    const int64_t c = owingCustomer();
    auto* screen = shown(new DebtsScreen());
    // Kept to compare the card itself later: the same pointer after the reload shows that it was
    // refilled and not replaced.
    Kpi* total = screen->findChild<Kpi*>("debtsTotal");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->valueLabel()->text(), "KSh 3,000.00");
    EXPECT_EQ(total->findChild<ElidedLabel*>("kpiSub")->text(), "1 account");

    const int64_t other = party("Kamau", "0722000000");
    sale(other, "S-00010", 250, 250, "2025-11-01 10:00:00");
    // Each stored debt needs its party's due set as well: the total goes by the balance, while the
    // buckets go by the dates of the invoices.
    db().run("UPDATE parties SET due=250 WHERE id=?", {other});
    sale(c, "S-00011", 500, 500, "2026-03-09 10:00:00");
    db().run("UPDATE parties SET due=3500 WHERE id=?", {c});
    DeskState::instance().touch();
    settleScreen(screen);
    // Exactly one such card, so no second page was laid behind or over the first.
    ASSERT_EQ(screen->findChildren<Kpi*>("debtsTotal").size(), 1);
    EXPECT_EQ(screen->findChild<Kpi*>("debtsTotal"), total) << "the figures went into the page shown";
    // 3,500 and 250. The recent invoices of 1,000, 2,000 and 500 fill the newest bucket, and the
    // 250 from November is over 90 days old.
    EXPECT_EQ(total->valueLabel()->text(), "KSh 3,750.00");
    EXPECT_EQ(total->findChild<ElidedLabel*>("kpiSub")->text(), "2 accounts");
    EXPECT_EQ(screen->findChild<Kpi*>("debts30")->valueLabel()->text(), "KSh 3,500.00");
    EXPECT_EQ(screen->findChild<Kpi*>("debtsOver90")->valueLabel()->text(), "KSh 250.00");
    EXPECT_EQ(screen->grid()->rowCount(), 2);

    // From here on `total` must not be used: the page is made anew and the old card goes with the
    // old page.
    DeskState::instance().setDark(true);
    // Widgets given up with deleteLater() stay children of the screen until this event is
    // delivered, and an ordinary run of the event loop's pending events does not deliver it.
    // Without this line the search below could find the old card next to the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<Kpi*> cards = screen->findChildren<Kpi*>("debtsTotal");
    ASSERT_EQ(cards.size(), 1);
    // Nothing was settled after the change of theme, so the new page has to be filled from the
    // figures already read.
    EXPECT_EQ(cards[0]->valueLabel()->text(), "KSh 3,750.00");
    EXPECT_EQ(cards[0]->findChild<ElidedLabel*>("kpiSub")->text(), "2 accounts");
    EXPECT_EQ(screen->findChild<Kpi*>("debtsOver90")->valueLabel()->text(), "KSh 250.00");
    EXPECT_EQ(screen->grid()->rowCount(), 2);
}

// Pictures of each screen in both palettes, at the body sizes of a window of
// 1180x720 and 1440x900, with long names, left in the build folder
// (screenshots/) to be looked at.
TEST_F(PartiesScreenTest, screenshots_in_both_palettes_with_long_names) {
    paymentType();
    // Every third name is long enough to test how the list and the panel shorten it; the others
    // show the usual look beside it.
    for (int i = 0; i < 12; ++i) {
        const int64_t p = party(i % 3 ? "Customer " + std::to_string(i)
                                      : "Wanjiru Njeri Kamau-Otieno of the Kiambu Road Estate " + std::to_string(i),
                                "07120000" + std::to_string(10 + i));
        // The months run from January to March, so the debts are about 64, 33 and 5 days old and
        // fill three buckets. The due is 400 times the index, so customer 0 has a paid invoice.
        sale(p, "S-1" + std::to_string(i), 1234.5 * (i + 1), 400.0 * i, "2026-0" + std::to_string(1 + i % 3) + "-05");
        // 400 times the index plus 50 of opening balance, so invoices and opening balance add up
        // to the due, as the ageing table expects.
        db().run("UPDATE parties SET due=?, opening_balance=?, allergies=?, credit_limit=5000, dob='1980-02-02', "
                 "conditions='Diabetes type 2, hypertension and asthma since childhood' WHERE id=?",
                 {400.0 * i + 50, 50, i % 2 ? "Penicillin, sulfa drugs and aspirin" : "None", p});
        insert("INSERT INTO health_checks (business_id, check_date, service, reading, party_id) VALUES (?, '2026-03-01', "
               "'Blood pressure', '130/85', ?)",
               {biz, p});
    }
    // One part-paid receipt without a party, so that the walk-in list, hidden when empty, is in
    // the picture of the debts.
    sale(0, "S-00777", 880, 300, "2026-03-09 11:00:00");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set before the screens are made, so they are built in it from the start.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            // The part of the window a screen gets: 924 by 598 in the small window and 1184 by 778
            // in the large one.
            const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
            const QString tail = QStringLiteral("-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            auto* customers = shown(new PartiesScreen(false));
            customers->resize(body);
            // Opens the side panel, so the picture shows the list at its narrowest with the panel
            // beside it.
            customers->select(customers->rows()[0]);
            QApplication::processEvents();
            EXPECT_TRUE(customers->grab().save(QDir(dir).filePath("customers" + tail + ".png")));
            // The dialogs are pictured once in each palette, at the smaller window size.
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    // Fits the dialog to its contents first, so the picture does not cut off
                    // fields or show empty space.
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath("customer-form" + tail + ".png")));
                });
                customers->edit(customers->rows()[0]);
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath("payment" + tail + ".png")));
                });
                // By name the first row is "Customer 1", who owes 450: 400 on an invoice and 50 of
                // opening balance, so the dialog has both in its balance line.
                customers->pay(customers->rows()[0]);
            }
            // Removed before the debts screen is made, so the two never lie over each other in the
            // shared window.
            delete customers;
            auto* debts = shown(new DebtsScreen());
            debts->resize(body);
            QApplication::processEvents();
            EXPECT_TRUE(debts->grab().save(QDir(dir).filePath("debts" + tail + ".png")));
            delete debts;
        }
    }
    // The palette is kept in a shared instance, so the light one is put back for the tests that
    // follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

// The party form, for customers and for suppliers, reads from the keyboard
// as it reads on screen.
TEST_F(PartiesScreenTest, the_party_form_tab_order_follows_the_eye) {
    for (const bool suppliers : {false, true}) {
        SCOPED_TRACE(suppliers ? "supplier" : "customer");
        // Set up anew in each round, since one answer serves one dialog.
        answerNext([](QDialog& d) {
            // Starts from the name field's inner line edit, which is the widget that takes the
            // keyboard focus, and not from the field around it.
            EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, d.findChild<DeskField*>("party_name")->lineEdit(), 5));
            // Closes the form without saving, so the call that opened it returns and no party is
            // stored.
            d.reject();
        });
        // A null row asks for the form of a new party.
        editParty(window.get(), suppliers, Json());
    }
}

} // namespace
} // namespace tillora::test
