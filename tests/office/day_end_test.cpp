// The day end as a person uses it: the day's figures and the cash the drawer
// should hold (cash refunds for returns taken off), over and short to the
// cent, one closing per date (a second asks and is logged), refused amounts,
// and the Z report printed through the dialog into an 80 mm PDF.
#include "desk/dialogs.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/print.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/print/print_support.h"
#include "desk/selling/return_request.h"
#include "office/day_end_data.h"
#include "desk/state.h"
#include "office/day_end_screen.h"
#include "store/api.h"
#include "platform/prefs.h"
#include "store/clock.h"
#include "support/test_support.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks the day's figures, the expected cash and the closing against sales, debt payments and
// other money posted through the Api. SetUp signs in and creates the payment types, one product
// and one customer; sell and moneyOut then add to the day, 2026-03-10 unless a sale is given
// another date, which is also the day a new screen opens on. Figures are checked straight from
// loadDayFigures and again as DayEndScreen shows them. The screen reads its figures when shown, so
// data must be posted first, and settleScreen has to follow a change of day or a closing before
// the new figures are looked at.
class DayEndTest : public KitTest {
protected:
    // The order matters: the base SetUp comes first, and the sign-in comes before the posts
    // because they are made for the signed-in business.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "MPESA Till 5544"}})["data"]["id"]);
        card = asInt(Api::post("payment-types", Json{{"name", "Card"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500", {{"A1", 1000, "2028-01-31", 40, 100}});
        wanjiru = addParty("Wanjiru Kamau", "Retailer", "0712345678");
    }
    // Sells one line at 100 a unit, so the quantity is the amount over 100: 300 is 3 units and 0.1
    // is a thousandth of one. The profit is 60 in each 100, from the cost of 40. Whatever is not
    // paid becomes the due, so paid = 0 is a sale wholly on credit.
    int64_t sell(double amount, int64_t type, double paid, int64_t party = 0,
                 const std::string& when = "2026-03-10T09:30:00") {
        Json sale = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", amount / 100},
                                               {"price", 100}, {"purchase_price", 40}, {"lossProfit", amount * 0.6}}})},
                     {"saleDate", when},        {"totalAmount", amount},        {"paidAmount", paid},
                     {"dueAmount", amount - paid}, {"discountAmount", 0},
                     {"payment_types", Json::array({{{"payment_type_id", type}, {"amount", paid}}})}};
        // Party 0 stands for no customer, and the field is then left out of the request.
        if (party) sale["party_id"] = party;
        return asInt(Api::post("sales", sale)["data"]["id"]);
    }
    // The route must be "incomes" or "expenses": any other text would be given the expense field
    // names. Each call adds a category of its own, and the date is fixed at noon of the tested
    // day.
    void moneyOut(const char* route, double amount, int64_t type) {
        const bool income = std::string(route) == "incomes";
        const int64_t category = asInt(Api::post(income ? "income-categories" : "expense-categories",
                                                 Json{{"categoryName", "Sundry"}})["data"]["id"]);
        Api::post(route, Json{{"amount", amount}, {"payment_type_id", type},
                              {income ? "income_category_id" : "expense_category_id", category},
                              {income ? "incomeDate" : "expenseDate", "2026-03-10T12:00:00"}});
    }
    // The caller deletes the screen, so that a second one can be shown with freshly read figures.
    DayEndScreen* shown() {
        auto* screen = new DayEndScreen(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    int64_t biz = 0, cash = 0, mpesa = 0, card = 0, amoxil = 0, wanjiru = 0;
};

TEST_F(DayEndTest, expected_cash_counts_the_float_and_only_cash_in_and_out_of_the_drawer) {
    sell(5000, cash, 5000);
    sell(1000, cash, 0, wanjiru);                                  // on credit
    sell(300, mpesa, 300);                                         // any name holding "pesa"
    sell(200, card, 200);
    sell(900, cash, 900, 0, "2026-03-09T20:00:00");                // yesterday
    // Pays 500 in cash towards the second sale, S-00002, which leaves 500 of its 1,000 on credit.
    Api::post("dues", Json{{"party_id", std::to_string(wanjiru)}, {"payDueAmount", 500}, {"payment_type_id", cash},
                           {"paymentDate", "2026-03-10T13:00:00"}, {"invoiceNumber", "S-00002"}});
    // Neither of these is in cash, so they show in the day's totals but must not move the expected
    // cash.
    moneyOut("incomes", 200, card);
    moneyOut("expenses", 700, mpesa);
    // A customer brings back 1 unit of the M-Pesa sale: 100 from the drawer.
    const int64_t returned = asInt(db().scalar("SELECT id FROM sales WHERE invoiceNumber = 'S-00003'"));
    // The sale has a single line, so this finds the one to return.
    const int64_t lineId = asInt(db().scalar("SELECT id FROM sale_details WHERE sale_id = ?", {returned}));
    Api::form("sales-return", buildSaleReturn(db(), biz, returned, {{lineId, "1"}}, Clock::now()).fields);

    const DayFigures f = loadDayFigures(db(), biz, QDate(2026, 3, 10));
    // Five sales were made; yesterday's is left out.
    EXPECT_EQ(f.saleCount, 4);
    // Holds cash taken on sales only. The 500 paid off a debt is kept apart, and yesterday's 900
    // is not in it.
    EXPECT_EQ(f.cash(), 5000);
    // Stays at 300 after the return, because the refund came out of the drawer and not out of the
    // M-Pesa takings.
    EXPECT_EQ(f.mpesa(), 300);
    EXPECT_EQ(f.other(), 200);
    EXPECT_EQ(f.credit, 500) << "the credit sale's due after the payment";
    EXPECT_EQ(f.debtsCollected, 500);
    EXPECT_EQ(f.income, 200) << "shown whatever way it came in";
    EXPECT_EQ(f.expenses, 700) << "shown whatever way it was paid";
    EXPECT_EQ(f.drawer.debts, 500);
    EXPECT_EQ(f.drawer.income, 0) << "the card income never entered the drawer";
    EXPECT_EQ(f.drawer.expenses, 0) << "the M-Pesa expense never left it";
    EXPECT_EQ(f.drawer.refunds, 100);
    // 1,000 + 5,000 + 500 - 100
    EXPECT_EQ(f.expected(1000), 6400);

    DayEndScreen* screen = shown();
    screen->floatField()->setText(QStringLiteral("1,000"));
    // 6,350 counted against 6,400 expected is 50 short. The word carries the direction, so the
    // amount is shown without a minus sign.
    screen->countedField()->setText(QStringLiteral("6350"));
    EXPECT_EQ(screen->findChild<QLabel*>("dayExpected")->text(), "KSh 6,400.00");
    const auto* over = screen->findChild<QWidget*>("dayVariance");
    ASSERT_TRUE(over && over->isVisible());
    QStringList texts;
    for (const QLabel* l : over->findChildren<QLabel*>()) texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Short", "KSh 50.00"}));
    EXPECT_EQ(screen->findChild<QWidget*>("daySales")->findChild<QLabel*>() != nullptr, true);
    delete screen;
}

// The opening cash given at set-up is the first day's float, which the owner
// may change; once a day is closed the float starts at 0 as usual.
TEST_F(DayEndTest, the_first_day_starts_with_the_set_ups_opening_cash_and_later_days_at_zero) {
    db().run("UPDATE businesses SET shopOpeningBalance = 5000 WHERE id = ?", {biz});
    sell(1000, cash, 1000);
    DayEndScreen* screen = shown();
    EXPECT_EQ(screen->floatField()->text(), "5,000");
    // The opening 5,000 plus the 1,000 cash sale.
    EXPECT_EQ(screen->findChild<QLabel*>("dayExpected")->text(), "KSh 6,000.00");
    // The owner's figure replaces the suggested one: 4,000 + 1,000 = 5,000, which is what is
    // counted below.
    screen->floatField()->setText(QStringLiteral("4,000"));
    screen->countedField()->setText(QStringLiteral("5000"));
    // No closing exists for this date yet, so no question is asked and no answer has to be queued.
    screen->closeDay();
    settleScreen(screen);
    EXPECT_EQ(db().number("SELECT opening_float FROM day_closures"), 4000);
    EXPECT_EQ(screen->floatField()->text(), "4,000") << "what was typed stays";
    delete screen;

    // A new screen is needed to see the starting float again, as the first one keeps what was
    // typed.
    DayEndScreen* next = shown();
    EXPECT_EQ(next->floatField()->text(), "0");
    delete next;
}

// A sale after the day's Z report is stored on the next day's start: it
// counts in that day's figures, and the closed day's stay as they were.
TEST_F(DayEndTest, a_sale_after_the_z_report_counts_in_the_next_days_figures) {
    sell(500, cash, 500);
    // saleDate is midnight of the 11th while sold_at keeps the real time on the 10th. The figures
    // have to go by saleDate, or the sale would slip into the closed day.
    Json late = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", 2},
                                            {"price", 100}, {"purchase_price", 40}, {"lossProfit", 120}}})},
                 {"saleDate", "2026-03-11T00:00:00.000"}, {"sold_at", "2026-03-10T21:47:05.000"},
                 {"totalAmount", 200}, {"paidAmount", 200}, {"dueAmount", 0}, {"discountAmount", 0},
                 {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 200}}})}};
    Api::post("sales", late);
    const DayFigures closed = loadDayFigures(db(), biz, QDate(2026, 3, 10));
    EXPECT_EQ(closed.saleCount, 1);
    EXPECT_EQ(closed.salesTotal, 500);
    const DayFigures next = loadDayFigures(db(), biz, QDate(2026, 3, 11));
    EXPECT_EQ(next.saleCount, 1);
    EXPECT_EQ(next.salesTotal, 200);
    EXPECT_EQ(next.cash(), 200);
}

TEST_F(DayEndTest, over_and_short_are_to_the_cent) {
    // Takings whose sum carries floating-point noise (0.1 + 0.2).
    sell(0.1, cash, 0.1);
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so without rounding to the cent a count of
    // 0.3 would come out as short by a tiny fraction.
    sell(0.2, cash, 0.2);
    const struct {
        const char* counted;
        double variance;
        const char* word;
        const char* amount;
    } cases[] = {
        {"0.3", 0, "Over", "KSh 0.00"},
        {"0.29", -0.01, "Short", "KSh 0.01"},
        {"1", 0.7, "Over", "KSh 0.70"},
    };
    DayEndScreen* screen = shown();
    // The float is set outright, so the expected cash is the takings alone, 0.30.
    screen->floatField()->setText(QStringLiteral("0"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        screen->countedField()->setText(QString::fromUtf8(c.counted));
        // An exact comparison: 0.29 - 0.30 has to come out as the same double as -0.01, which it
        // does only after rounding.
        EXPECT_EQ(screen->variance(), c.variance);
        QStringList texts;
        for (const QLabel* l : screen->findChild<QWidget*>("dayVariance")->findChildren<QLabel*>()) texts << l->text();
        EXPECT_EQ(texts, (QStringList{c.word, c.amount}));
    }
    delete screen;
}

TEST_F(DayEndTest, one_closing_per_date_a_second_asks_and_is_logged) {
    sell(5000, cash, 5000);
    DayEndScreen* screen = shown();
    // The screen answers an empty count with a message and stores nothing; the direct calls below
    // test the same rule without the screen.
    screen->countedField()->setText(QString());
    screen->closeDay();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Enter the cash you counted in the drawer.");

    // Text that is no amount (the field lets none be typed; a paste or a
    // stored value could still hold one) is refused, never stored as 0.
    const TlSession s = *DeskState::instance().session();
    // The text in a message is quoted as it was typed. A count of spaces only is treated as empty,
    // not as a bad amount.
    const struct {
        const char* floatText;
        const char* counted;
        const char* message;
    } refused[] = {
        {"abc", "5000", "\"abc\" is not an amount. Enter the opening float in figures, such as 1,000 or 500."},
        {"0", "1.2.3", "\"1.2.3\" is not an amount. Enter the cash counted in figures, such as 1,000 or 500."},
        {"-5", "5000", "The opening float cannot be below zero."},
        {"0", "  ", "Enter the cash you counted in the drawer."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.floatText);
        try {
            // The last argument says whether an existing closing may be replaced; it is false
            // here, as nobody has agreed to that.
            closeDay(s, QDate(2026, 3, 10), QString::fromUtf8(r.floatText), QString::fromUtf8(r.counted), {}, false);
            // Reached only when closeDay did not throw. ADD_FAILURE records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM day_closures"), 0);

    screen->floatField()->setText(QStringLiteral("0"));
    // 4,990 counted against 5,000 expected gives the variance of -10 that the cancelled second try
    // must leave alone.
    screen->countedField()->setText(QStringLiteral("4990"));
    screen->closeDay();
    EXPECT_EQ(toast()->message(), "Day closed for 2026-03-10.");
    EXPECT_EQ(db().number("SELECT variance FROM day_closures"), -10);

    // Again: asked first; "Cancel" keeps the first closing.
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Replace the closing of 2026-03-10?");
        d.reject();
    });
    // This count would make the variance 0, so finding -10 still stored proves that "Cancel" wrote
    // nothing.
    screen->countedField()->setText(QStringLiteral("5000"));
    screen->closeDay();
    EXPECT_EQ(db().number("SELECT variance FROM day_closures"), -10);
    // The count typed before is still in the field, so confirming stores 5,000 and a variance of
    // 0.
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); });
    screen->closeDay();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM day_closures"), 1);
    EXPECT_EQ(db().number("SELECT variance FROM day_closures"), 0);
    // One row for the confirmed replacement; the cancelled one is not logged.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Replaced day closing'"), 1);
    // The closing makes the screen read its figures again, and the list of closings is checked
    // only after that read.
    settleScreen(screen);
    EXPECT_EQ(screen->figures().closings.size(), 1u);

    // Closed from another screen after this one asked nothing: refused, not
    // overwritten in silence.
    EXPECT_THROW(closeDay(s, QDate(2026, 3, 10), "0", "1", {}, false), UserError);
    // The refused call carried a count of 1, so 5,000 shows that the row was left as it was.
    EXPECT_EQ(db().number("SELECT counted_cash FROM day_closures"), 5000);
    EXPECT_EQ(integrity(db()), "ok");
    delete screen;
}

TEST_F(DayEndTest, the_z_report_prints_through_the_dialog_on_an_80_mm_roll) {
    sell(5000, cash, 5000);
    QTemporaryDir dir;
    auto dialog = std::make_unique<PdfPrintDialog>();
    // The dialog is handed over below, so a plain pointer is kept to read back the job name.
    PdfPrintDialog* printer = dialog.get();
    printer->file = dir.filePath(QStringLiteral("z.pdf"));
    DeskPrintDialog::set(std::move(dialog));
    DayEndScreen* screen = shown();
    screen->floatField()->setText(QStringLiteral("1000"));
    screen->countedField()->setText(QStringLiteral("5950"));
    screen->print();
    // Copied before the dialog is taken out of use on the next line, after which the pointer may
    // no longer be valid.
    const QString job = printer->jobName, path = printer->file;
    DeskPrintDialog::set(nullptr);
    EXPECT_EQ(job, "Z-Report-2026-03-10");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    const auto sizes = pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    // 80 mm is 80 / 25.4 x 72 = 226.8 points. Only the width is checked, since the length follows
    // the content.
    EXPECT_NEAR(sizes[0].first, 227, 0.5);
    // The job name, the page count and the width are checked before this, so they are covered even
    // where the text cannot be read.
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext is missing";
    // Runs of spaces and line breaks become single spaces, so a label and its amount can be
    // matched as one phrase.
    const QString text = pdfText(pdf).simplified();
    // Expected cash is 1,000 + 5,000 = 6,000, and 5,950 - 6,000 gives the -50. Paper shows the
    // sign, where the screen uses a word.
    for (const char* expected : {"Z REPORT", "2026-03-10", "Sales (1) KSh 5,000.00", "Cash sales KSh 5,000.00",
                                 "Cash refunds KSh 0.00", "Expected cash KSh 6,000.00", "Counted cash KSh 5,950.00",
                                 "Over / (short) KSh -50.00", "Closed by Otieno", "Powered by Quorvel"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The pharmacy's name heads it.
    const QString pharmacy = DeskState::instance().pharmacyName();
    ASSERT_FALSE(pharmacy.isEmpty());
    EXPECT_TRUE(text.startsWith(pharmacy + QStringLiteral(" Z REPORT"))) << text.toStdString();
    delete screen;
}

// Sales rung up on two tills: the day's figures in all stay what they were,
// and each till's own are shown beside them. A sale from before tills were
// named is the main till's. A day that one till sold on shows no tills.
TEST_F(DayEndTest, two_tills_show_the_day_by_till_and_in_all) {
    sell(5000, cash, 5000); // this computer: the main till
    // The id is kept so that this sale's till can be cleared below.
    const int64_t older = sell(1000, cash, 0, wanjiru);
    // A sale takes the till name in force when it is made, so the next three belong to "Counter
    // 2".
    Prefs::instance().setString(QStringLiteral("till/name"), QStringLiteral("Counter 2"));
    sell(300, mpesa, 300);
    sell(200, card, 200);
    sell(400, cash, 400);
    Prefs::instance().remove(QStringLiteral("till/name"));
    // The sale now has no till at all, and its 1,000 on credit must still turn up under "Main
    // till".
    seedDb().run("UPDATE sales SET till = NULL WHERE id = ?", {older});

    const DayFigures f = loadDayFigures(db(), biz, QDate(2026, 3, 10));
    EXPECT_EQ(f.saleCount, 5);
    // 5,000 + 1,000 + 300 + 200 + 400, the same total as if the tills had no names.
    EXPECT_EQ(f.salesTotal, 6900);
    EXPECT_EQ(f.cash(), 5400);
    EXPECT_EQ(f.mpesa(), 300);
    EXPECT_EQ(f.other(), 200);
    EXPECT_EQ(f.credit, 1000);
    struct Want {
        QString till;
        int64_t count;
        double total, cash, mpesa, other, credit;
    };
    // The rows are compared by position, so their order is part of the check. The two totals, 900
    // and 6,000, add up to the day's 6,900.
    const std::vector<Want> want = {{"Counter 2", 3, 900, 400, 300, 200, 0}, {"Main till", 2, 6000, 5000, 0, 0, 1000}};
    // An ASSERT, because the loop below indexes f.tills by the length of want.
    ASSERT_EQ(f.tills.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].till.toStdString());
        const TillDayFigures& t = f.tills[i];
        EXPECT_EQ(t.till, want[i].till);
        EXPECT_EQ(t.saleCount, want[i].count);
        EXPECT_EQ(t.salesTotal, want[i].total);
        EXPECT_EQ(t.cash, want[i].cash);
        EXPECT_EQ(t.mpesa, want[i].mpesa);
        EXPECT_EQ(t.other, want[i].other);
        EXPECT_EQ(t.credit, want[i].credit);
    }

    DayEndScreen* screen = shown();
    const QWidget* tills = screen->findChild<QWidget*>("dayTills");
    ASSERT_TRUE(tills && tills->isVisible());
    QStringList texts;
    for (const QLabel* l : tills->findChildren<QLabel*>()) texts << l->text();
    // Both kinds of label are gathered, so the check does not depend on which of them draws a
    // till's name.
    for (const ElidedLabel* l : tills->findChildren<ElidedLabel*>()) texts << l->text();
    for (const QString& expected : {QStringLiteral("Counter 2"), QStringLiteral("KSh 900.00"), QStringLiteral("Main till"),
                                    QStringLiteral("KSh 6,000.00"), QStringLiteral("All tills"), QStringLiteral("KSh 6,900.00")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();

    sell(700, cash, 700, 0, "2026-03-09T20:00:00");
    // Yesterday has one sale, from the main till. The figures still hold that till, but the screen
    // must build no panel for it.
    screen->setDay(QDate(2026, 3, 9));
    settleScreen(screen);
    EXPECT_EQ(loadDayFigures(db(), biz, QDate(2026, 3, 9)).tills.size(), 1u);
    EXPECT_EQ(screen->findChild<QWidget*>("dayTills"), nullptr);
    delete screen;
}

TEST_F(DayEndTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longType = asInt(Api::post("payment-types", Json{{"name", "Equity Bank cheque account number two"}})["data"]["id"]);
    sell(5000, cash, 5000);
    sell(1200, longType, 1200);
    sell(300, mpesa, 300);
    // Inserted by SQL so that the closing carries a very long name, to show how the screen fits
    // it.
    db().run("INSERT INTO day_closures (business_id, close_date, sales_total, variance, closed_by) VALUES "
             "(?, '2026-03-09', 12500, -50, 'Wanjiru Kamau Njoroge-Mwangi, pharmacist in charge')",
             {biz});
    const QString out = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(out);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            DayEndScreen* screen = shown();
            // At 1440x900 the screen itself becomes 1184 by 778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->countedField()->setText(QStringLiteral("6450"));
            // Lets the new size and the typed count take effect before the picture is taken.
            QApplication::processEvents();
            const QString name = QStringLiteral("dayend-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(out).filePath(name + ".png")));
            delete screen;
        }
    }
    // Later tests in the same process would otherwise start in the dark palette.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
