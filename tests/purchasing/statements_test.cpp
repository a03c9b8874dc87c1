// Party statements against the real store: a customer and a supplier with
// an opening balance, invoices, returns and debt payments, whose lines end
// at the balance now; the page; the workbook read back by the project's
// reader and by openpyxl.
#include "desk/kit/grid.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/selling/return_request.h"
#include "purchasing/statements_data.h"
#include "purchasing/statements_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks that a party's statement, built from its opening balance, invoices, payments and returns,
// runs down to the due stored on the party. A test records documents through the API, most often
// reads the lines back with loadStatement, and compares their last balance with the store's own
// figure. Later tests drive StatementScreen the same way, letting it settle after each read before
// looking at its widgets. Payments, sales and purchases lean on the business, payment type and
// product that SetUp leaves in the fields, so those must exist first.
class StatementsTest : public KitTest {
protected:
    // The base set-up and the sign-in come before the posts, which record into the signed-in
    // business. Batch A1 starts with 100 units, bought at 40 and sold at 100.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500mg", {{"A1", 100, "2028-01-31", 40, 100}});
    }
    // The opening balance goes in as the party's `due`, so a later read of that column gives it
    // plus whatever the documents have changed since.
    int64_t partyWithOpening(const std::string& name, const std::string& type, double opening,
                             const std::string& phone) {
        return asInt(Api::post("parties", Json{{"name", name}, {"type", type}, {"phone", phone}, {"due", opening}})
                         ["data"]["id"]);
    }
    // A null `invoice` leaves the invoice number out of the form, and the payment then counts
    // against the opening balance; a number ties it to that invoice.
    void pay(int64_t party, double amount, const Json& invoice, const std::string& day) {
        Json form = {{"party_id", std::to_string(party)}, {"payDueAmount", amount}, {"payment_type_id", cash},
                     {"paymentDate", day}};
        if (!invoice.is_null()) form["invoiceNumber"] = invoice;
        Api::post("dues", form);
    }
    // No lines reads as 0, because back() needs at least one row.
    static double lastBalance(const Statement& st) { return st.rows.empty() ? 0 : st.rows.back().balance; }
    static QStringList references(const Statement& st) {
        QStringList out;
        for (const auto& e : st.rows) out << e.reference;
        return out;
    }

    int64_t biz = 0, cash = 0, amoxil = 0;
};

TEST_F(StatementsTest, a_customers_lines_end_at_the_balance_now_with_opening_returns_and_payments) {
    const int64_t mary = partyWithOpening("Mary's Shop", "Retailer", 500, "0712000001");
    // 10 at 100, 400 paid: 600 owed on the invoice.
    const int64_t sale = addSale({{amoxil, "A1", 10, 100}}, cash, 400, mary, "2026-03-02T09:00:00");
    // The invoice number is given when the sale is posted, so it is read from the store rather
    // than assumed.
    const QString saleNo = qstr(db().text("SELECT invoiceNumber FROM sales WHERE id=?", {sale}));
    const int64_t line = asInt(db().scalar("SELECT id FROM sale_details WHERE sale_id=?", {sale}));
    const ReturnForm back = buildSaleReturn(db(), biz, sale, {{line, "3"}}, Clock::now()); // worth 300
    Api::form("sales-return", back.fields);
    // The return above is posted before these payments but built with the clock's present time, so
    // the statement is expected to list it after the lines of 6 and 7 March: date decides the
    // order, not posting.
    pay(mary, 200, Json(sstr(saleNo)), "2026-03-06 10:00:00");
    pay(mary, 100, Json(), "2026-03-07 10:00:00"); // against the opening balance
    const double due = db().number("SELECT due FROM parties WHERE id=?", {mary});
    // The stored due is pinned to 500 first, so the statement is held against a known figure. Line
    // by line its balance runs 500, 1100, 900, 800, 500.
    ASSERT_NEAR(due, 500 + 600 - 300 - 200 - 100, 1e-9);

    const Statement st = loadStatement(db(), biz, mary, "2026-03-10");
    ASSERT_EQ(st.rows.size(), 5u) << references(st).join(", ").toStdString();
    EXPECT_EQ(st.rows[0].reference, "Opening balance");
    EXPECT_EQ(st.rows[0].invoiced, 500) << "as it was, before the payment against it";
    EXPECT_EQ(st.rows[1].reference, saleNo);
    EXPECT_EQ(st.rows[1].date, "2026-03-02");
    EXPECT_EQ(st.rows[1].invoiced, 1000) << "the invoice as sold; the return is its own line";
    // What was paid at the sale, not 600: the later 200 is a line of its own and would count twice
    // if it were added here.
    EXPECT_EQ(st.rows[1].paid, 400);
    EXPECT_EQ(st.rows[2].reference, saleNo) << "the payment against the invoice";
    EXPECT_EQ(st.rows[3].reference, "Payment");
    EXPECT_EQ(st.rows[4].returned, 300);
    EXPECT_TRUE(st.rows[4].reference.startsWith("SR-"));
    EXPECT_NEAR(lastBalance(st), due, 1e-9);
    EXPECT_NEAR(st.due, due, 1e-9);
    // An "Other changes" line makes up any gap between documents and due, so a lost line could
    // still end at the right balance. Its absence shows that the documents alone explain the 500.
    for (const auto& e : st.rows) EXPECT_NE(e.reference, "Other changes");
}

TEST_F(StatementsTest, a_suppliers_return_of_500_on_1000_with_400_owed_clears_the_debt_and_refunds_100) {
    const int64_t dawa = partyWithOpening("Dawa Ltd", "Supplier", 0, "0711000111");
    // Read before the purchase, because the 600 paid for it leaves the shop balance at once.
    const double cashBefore = db().number("SELECT remainingShopBalance FROM businesses WHERE id=?", {biz});
    const int64_t purchase = addPurchase(dawa, {{amoxil, "A1", 10, 100}}, cash, 600, "2026-03-03T09:00:00");
    const int64_t line = asInt(db().scalar("SELECT id FROM purchase_details WHERE purchase_id=?", {purchase}));
    const ReturnForm back = buildPurchaseReturn(db(), biz, purchase, {{line, "5"}}, Clock::now());
    // Five of the ten units are worth 500: the first 400 clears the debt and the other 100 comes
    // back as cash. Paid falls from 600 to 500, and the total from 1000 to 500.
    EXPECT_NEAR(back.newDue, 0, 1e-9);
    EXPECT_NEAR(back.newPaid, 500, 1e-9);
    EXPECT_NEAR(back.newTotal, 500, 1e-9);
    Api::form("purchases-return", back.fields);
    EXPECT_NEAR(db().number("SELECT due FROM parties WHERE id=?", {dawa}), 0, 1e-9);
    EXPECT_NEAR(db().number("SELECT remainingShopBalance FROM businesses WHERE id=?", {biz}), cashBefore - 600 + 100,
                1e-9);
    const Statement st = loadStatement(db(), biz, dawa, "2026-03-10");
    // An opening balance of 0 gives no line, so just the purchase and its return remain: 1000 -
    // 500 - 500 = 0.
    ASSERT_EQ(st.rows.size(), 2u);
    EXPECT_EQ(st.rows[0].invoiced, 1000);
    EXPECT_EQ(st.rows[0].paid, 500) << "the 100 refunded is no longer paid";
    EXPECT_EQ(st.rows[1].returned, 500);
    EXPECT_NEAR(lastBalance(st), 0, 1e-9);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

// A discounted purchase sent back whole is worth its discounted total: the
// stored total ends at 0, never below, and the screen's form figures match
// what the store records.
TEST_F(StatementsTest, a_discounted_purchase_returned_whole_ends_at_a_total_of_0) {
    const int64_t dawa = partyWithOpening("Dawa Ltd", "Supplier", 0, "0711000111");
    // The total is already net of the discount: 10 x 100 - 100 = 900, paid in full, so nothing is
    // owed before the return.
    Json body = {{"party_id", dawa},
                 {"purchaseDate", "2026-03-03T09:00:00"},
                 {"totalAmount", 900},
                 {"discountAmount", 100},
                 {"paidAmount", 900},
                 {"dueAmount", 0},
                 {"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", 10},
                                            {"purchase_with_tax", 100}, {"sales_price", 150}}})},
                 {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 900}}})}};
    const int64_t purchase = asInt(Api::post("purchase", body)["data"]["id"]);
    const int64_t line = asInt(db().scalar("SELECT id FROM purchase_details WHERE purchase_id=?", {purchase}));
    const ReturnForm back = buildPurchaseReturn(db(), biz, purchase, {{line, "10"}}, Clock::now());
    Api::form("purchases-return", back.fields);
    // Valued at the undiscounted 1000, the return would take the total to -100.
    EXPECT_NEAR(db().number("SELECT totalAmount FROM purchases WHERE id=?", {purchase}), 0, 1e-9);
    EXPECT_NEAR(back.newTotal, 0, 1e-9);
    // The sum names no purchase; it equals this return's value because the test makes a single
    // return.
    EXPECT_NEAR(back.value, db().number("SELECT SUM(return_amount) FROM purchase_return_details"), 1e-9);
    const Statement st = loadStatement(db(), biz, dawa, "2026-03-10");
    EXPECT_NEAR(lastBalance(st), st.due, 1e-9);
}

TEST_F(StatementsTest, a_balance_changed_outside_the_documents_shows_as_other_changes) {
    const int64_t kamau = partyWithOpening("Kamau", "Retailer", 0, "0712000002");
    // Written straight to the table, with no document behind it: the documents add up to 0 while
    // the due is 250, and that gap becomes the one line, dated the day passed to loadStatement.
    db().run("UPDATE parties SET due = 250 WHERE id=?", {kamau});
    const Statement st = loadStatement(db(), biz, kamau, "2026-03-10");
    ASSERT_EQ(st.rows.size(), 1u);
    EXPECT_EQ(st.rows[0].reference, "Other changes");
    EXPECT_EQ(st.rows[0].date, "2026-03-10");
    EXPECT_NEAR(lastBalance(st), 250, 1e-9);
    // A party of another business reads as nothing.
    EXPECT_TRUE(loadStatement(db(), biz + 1000, kamau, "2026-03-10").rows.empty());
}

TEST_F(StatementsTest, the_page_reads_the_balance_again_and_exports_a_workbook_both_readers_read) {
    const int64_t odd = partyWithOpening("Mary's Shop /\\:*? Ltd", "Retailer", 120, "0712000003");
    addSale({{amoxil, "A1", 2, 100}}, cash, 200, odd, "2026-03-04T10:15:00");
    auto* screen = new StatementScreen(window.get());
    screen->resize(1180, 720);
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    // Nobody is chosen yet, so there is no statement to export.
    EXPECT_FALSE(screen->findChild<QToolButton*>("statementExport")->isEnabled());
    // The balance moves after the page loaded its parties.
    pay(odd, 20, Json(), "2026-03-05 08:00:00");
    // 120 opening, a sale of 200 paid in full, then 20 paid: a fresh read gives 100, while a
    // balance kept from the first load would still say 120.
    screen->open(odd);
    settleScreen(screen);
    EXPECT_EQ(screen->findChild<QLabel*>("statementBalance")->text(), "KSh 100.00");
    EXPECT_TRUE(screen->findChild<QToolButton*>("statementExport")->isEnabled());
    EXPECT_EQ(screen->grid()->rowCount(), 3);

    const QString path = QDir(root()).filePath("statement.xlsx");
    // The answer is queued before the click, since click() runs the export's handler before it
    // returns.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->findChild<QToolButton*>("statementExport")->click();
    QApplication::processEvents();
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    // The apostrophe turns into one underscore, and so does the whole run of spaces and signs
    // before "Ltd"; characters such as / or : cannot stand in a file name on Windows.
    EXPECT_TRUE(saveDialog->asked[0].proposed.endsWith("Statement_Mary_s_Shop_Ltd.xlsx"))
        << saveDialog->asked[0].proposed.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XlsxReader reader(file.readAll());
    const auto rows = reader.rows(0);
    // A header, three lines and the closing balance make five rows; the asserted minimum also
    // keeps the indexing below in range.
    ASSERT_GE(rows.size(), 5u);
    QStringList header;
    for (const XlsxCell& c : rows[0]) header << c.text;
    EXPECT_EQ(header, (QStringList{"Date", "Reference", "Invoiced", "Paid", "Returned", "Balance"}));
    EXPECT_EQ(rows[1][1].text, "Opening balance");
    EXPECT_EQ(rows.back()[0].text, "Balance now");
    EXPECT_EQ(rows.back()[5].number, 100);
    EXPECT_EQ(rows[rows.size() - 2][5].number, 100) << "the last line's balance is the balance now";

    QProcess p;
    p.start(python(), {"-c",
                       "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                       "rows=list(ws.iter_rows(values_only=True))\nprint(len(rows));print(rows[-1]);print(rows[2][2])",
                       path});
    // Also false when Python cannot be started, so a missing interpreter stops the test here.
    ASSERT_TRUE(p.waitForFinished(kHungMs));
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(out.size(), 3) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], "5");
    // A bare 100 means the cell holds a number, as text would print in quotes; None marks the
    // cells left empty.
    EXPECT_EQ(out[1], "('Balance now', None, None, None, None, 100)");
    // rows[2][2] is the Invoiced cell of the sale: header, opening balance, then 2 x 100.
    EXPECT_EQ(out[2], "200");
    delete screen;
}

// A reread fills the page shown instead of making it anew: the drop-down
// takes in a party added meanwhile (sorted before the open one) and still
// names the open party, and the balance follows the payment.
TEST_F(StatementsTest, a_reread_keeps_the_page_lists_a_new_party_and_keeps_the_choice) {
    const int64_t kamau = partyWithOpening("Kamau", "Retailer", 300, "0712000005");
    auto* screen = new StatementScreen(window.get());
    screen->resize(1180, 720);
    // isVisible() is true just when the ancestors are shown too, so the balance checks below need
    // the window shown as well as the screen.
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    screen->open(kamau);
    settleScreen(screen);
    // Both pointers are taken before the reread, so the checks after it look at the same widgets
    // and would catch a rebuilt page.
    auto* box = screen->findChild<QComboBox*>("statementParty");
    auto* balance = screen->findChild<QLabel*>("statementBalance");
    ASSERT_TRUE(box && balance);
    // Counted rather than fixed, so whatever else the list holds does not matter.
    const int entries = box->count();
    EXPECT_EQ(box->currentText(), "Kamau (Retailer)");
    EXPECT_EQ(balance->text(), "KSh 300.00");

    // "Achieng" pushes Kamau one place down; a choice kept by its index would now name someone
    // else.
    partyWithOpening("Achieng", "Retailer", 0, "0712000006");
    pay(kamau, 100, Json(), "2026-03-05 08:00:00");
    screen->reload();
    settleScreen(screen);
    EXPECT_EQ(screen->findChild<QComboBox*>("statementParty"), box) << "the page was made anew";
    EXPECT_EQ(box->count(), entries + 1);
    EXPECT_GE(box->findText("Achieng (Retailer)"), 0);
    EXPECT_EQ(box->currentText(), "Kamau (Retailer)");
    EXPECT_EQ(box->currentData().toLongLong(), kamau);
    EXPECT_EQ(balance->text(), "KSh 200.00");
    EXPECT_TRUE(balance->isVisible());

    // Nobody chosen: no balance, nothing to export, no lines.
    screen->open(0);
    QApplication::processEvents();
    EXPECT_FALSE(balance->isVisible());
    EXPECT_FALSE(screen->findChild<QToolButton*>("statementExport")->isEnabled());
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    delete screen;
}

TEST_F(StatementsTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t party = partyWithOpening("Kenya Pharmaceutical Distributors and Wholesalers Limited of Nairobi",
                                           "Retailer", 1500, "0712000004");
    // Quantities 1 to 12 take 78 of the 100 in stock. The day 1 + i % 9 stays a single digit, as
    // the "0" before it needs: i = 9 starts again at 1 March. Each sale leaves 100 + 50i owed, so
    // the balance keeps growing.
    for (int i = 0; i < 12; ++i)
        addSale({{amoxil, "A1", 1.0 + i, 100}}, cash, 50.0 * i, party,
                "2026-03-0" + std::to_string(1 + i % 9) + "T10:00:00");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set before the screen is made, so the screen is built and drawn in it.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto* screen = new StatementScreen(window.get());
            // Pictures are named after the window size, but the screen gets less: 924x598 for
            // 1180x720, and 1184x778 for 1440x900.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            window->show();
            screen->show();
            QApplication::processEvents();
            settleScreen(screen);
            screen->open(party);
            settleScreen(screen);
            const QString name = QStringLiteral("statements-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // The state and the application's theme outlive this test, so without the reset later tests in
    // the same run would start dark.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
