// Credit control and loyalty points as the shop uses them: the customers by
// debt with the limit line, the limit dialog with its right and refusals,
// reminders; the loyalty switch, its amounts and the points list.
#include "desk/kit/card_list.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/ui.h"
#include "desk/session/session.h"
#include "store/errors.h"
#include "desk/kit/toggle_switch.h"
#include "office/credit_data.h"
#include "office/credit_screen.h"
#include "office/loyalty_screen.h"
#include "store/pharmacy_logic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives the credit and loyalty screens with clicks and keys, then checks both what the cards show
// and what the database holds. A test first calls setUpShop, which sets the business id that party
// and the loyalty rows are stored under, then inserts its customers and only then builds a screen
// with shown. Lists are read on a worker, so shown and tap both end in settled; a test that types
// or presses keys itself must call settled before it looks at the rows. Cards are looked up by
// customer id, so most checks do not depend on sort order. An answer for the limit dialog has to
// be queued before the tap or key that opens it.
class CreditScreenTest : public KitTest {
protected:
    void setUpShop(const std::string& role = "shop-owner", const Json& visibility = Json()) {
        biz = signIn(role, visibility);
    }
    // Inserts by SQL rather than through the app, so a test can start from any balance, such as
    // -200, without adding to the audit log it later counts. The type decides whether the credit
    // list shows the row: "Supplier" is left out.
    int64_t party(const std::string& name, const std::string& phone, double due, double limit,
                  const std::string& type = "Retailer") {
        db().run("INSERT INTO parties (business_id, name, phone, due, credit_limit, type) VALUES (?, ?, ?, ?, ?, ?)",
                 {biz, name, phone, due, limit, type});
        return db().lastInsertId();
    }
    template <typename Screen>
    Screen* shown() {
        auto* screen = new Screen(window.get());
        screen->resize(900, 700);
        window->show();
        screen->show();
        QApplication::processEvents();
        settled(screen);
        return screen;
    }
    // Waits for a read on a worker to land.
    static void settled(DeskScreen* screen) {
        // Handles events in slices of up to 10 ms while the read is under way. The 30 second limit
        // turns a read that never lands into a failed check instead of a hung run.
        QElapsedTimer waited;
        waited.start();
        while (screen->reading() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        // ASSERT returns from this helper only, so the calling test carries on after the failure
        // is recorded.
        ASSERT_FALSE(screen->reading());
        QApplication::processEvents();
    }
    // The customer's card in the painted list (-1 when not listed).
    static int rowOf(CreditControlScreen* s, int64_t id) {
        DeskCardList* list = s->cards();
        // A screen with no card list is treated as an empty one, so -1 covers both cases. Card
        // keys hold the customer id as text.
        for (int i = 0; list && i < list->count(); ++i)
            if (list->card(i).key.toLongLong() == id) return i;
        return -1;
    }
    // An unlisted customer gives an empty string, which fails the comparison instead of indexing
    // the list with -1.
    static QString lineOf(CreditControlScreen* s, int64_t id) {
        const int row = rowOf(s, id);
        return row < 0 ? QString() : s->cards()->card(row).detail;
    }
    // False also means the customer is not listed, so an EXPECT_FALSE on this proves something
    // only once the row is known to be there.
    static bool redOf(CreditControlScreen* s, int64_t id) {
        const int row = rowOf(s, id);
        return row >= 0 && s->cards()->card(row).detailColour == hue::red;
    }
    // Returns -1 for an unlisted customer, to keep that apart from 0, a listed card without
    // buttons.
    static int actionsOf(CreditControlScreen* s, int64_t id) {
        const int row = rowOf(s, id);
        return row < 0 ? -1 : static_cast<int>(s->cards()->card(row).actions.size());
    }
    // A real tap on the card, or on one of its action buttons.
    void tap(CreditControlScreen* s, int64_t id, int action = -1) {
        const int row = rowOf(s, id);
        ASSERT_GE(row, 0);
        DeskCardList* list = s->cards();
        // A tap on the card itself must miss the buttons at its right, so 200 px are cut from that
        // side before the centre is taken: on a card 800 px wide from x = 0 the click lands near x
        // = 302. A card too narrow for this gives an empty rectangle and fails the next check.
        const QRect at = action < 0 ? list->cardRect(row).adjusted(4, 4, -200, -4) : list->actionRect(row, action);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        settled(s); // a write reads the list again
    }
    // Types the number into the limit dialog and saves, or cancels.
    void answerLimit(const QString& typed, bool save = true) {
        // Only queues the answer. The lambda runs after this function has returned, so it holds
        // copies of the text and the flag. setText also puts in text that a validator would keep a
        // person from typing, which lets "abc" reach the code behind the dialog.
        answerNext([typed, save](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Credit limit");
            d.findChild<QLineEdit*>("number")->setText(typed);
            if (save) d.accept();
            else d.reject();
        });
    }
    double limitOf(int64_t id) { return db().number("SELECT credit_limit FROM parties WHERE id = ?", {id}); }

    int64_t biz = 0;
};

TEST_F(CreditScreenTest, customers_by_debt_with_the_limit_line_and_reminders_for_those_who_owe) {
    setUpShop();
    // These two pin the edge of the red line: a debt equal to the limit (5,000 of 5,000) is red,
    // one cent less is not.
    const int64_t atLimit = party("Achieng", "0712000001", 5000, 5000);
    const int64_t below = party("Baraka", "0712000002", 4999.99, 5000);
    const int64_t inCredit = party("Chebet", "0712000003", -200, 0);
    party("Dawa Distributors", "0712000004", 90000, 0, "Supplier");
    auto* screen = shown<CreditControlScreen>();
    // Three of the four parties: the supplier is left out although its 90,000 is the largest
    // balance.
    ASSERT_EQ(screen->rows().size(), 3u);
    EXPECT_EQ(asInt(screen->rows()[0]["id"]), atLimit);
    // 5,000 + 4,999.99 - 200 = 9,799.99, so a customer in credit lowers the total and the supplier
    // adds nothing.
    EXPECT_EQ(screen->findChild<TlStat*>("creditOwed")->valueLabel()->text(), "KSh 9,799.99");
    EXPECT_EQ(lineOf(screen, atLimit), "Owes KSh 5,000.00  |  Limit KSh 5,000.00");
    EXPECT_TRUE(redOf(screen, atLimit));
    EXPECT_FALSE(redOf(screen, below));
    // A stored limit of 0 reads as no limit at all, not as a limit of nothing.
    EXPECT_EQ(lineOf(screen, inCredit), "Owes KSh -200.00  |  No limit");
    EXPECT_EQ(actionsOf(screen, atLimit), 2) << "WhatsApp and SMS for a customer who owes";
    EXPECT_EQ(actionsOf(screen, inCredit), 0);

    // Action 0 is WhatsApp and action 1 is SMS, and the launches are compared in that order below.
    tap(screen, below, 0);
    tap(screen, below, 1);
    ASSERT_EQ(launched.size(), 2u);
    const QString text = "Habari Baraka. Your balance at Afya Chemist is KSh 4,999.99. Kindly clear it at your "
                         "earliest convenience. Asante.";
    // The link is the last launch argument and is decoded before the comparison. WhatsApp gets the
    // number in international form, 0712000002 becoming 254712000002, while the SMS link keeps it
    // as stored.
    EXPECT_EQ(QUrl::fromPercentEncoding(launched[0].arguments.last().toUtf8()),
              "https://wa.me/254712000002?text=" + text);
    EXPECT_EQ(QUrl::fromPercentEncoding(launched[1].arguments.last().toUtf8()), "sms:0712000002?body=" + text);

    // Part of a phone number finds a customer; a supplier never shows.
    screen->findChild<QLineEdit*>("creditSearch")->setText("000002");
    settled(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(asInt(screen->rows()[0]["id"]), below);
    // The supplier's name does match this text, so the empty result shows that a search still
    // leaves suppliers out.
    screen->findChild<QLineEdit*>("creditSearch")->setText("Dawa");
    settled(screen);
    EXPECT_TRUE(screen->rows().empty());
}

TEST_F(CreditScreenTest, a_limit_is_set_from_the_card_and_refused_below_zero_or_when_cancelled) {
    setUpShop();
    const int64_t id = party("Achieng", "0712000001", 100, 5000);
    auto* screen = shown<CreditControlScreen>();

    // 0 is a valid answer that takes the limit away. It also makes 0 the value the refused tries
    // below must leave in place.
    answerLimit("0");
    tap(screen, id);
    EXPECT_EQ(limitOf(id), 0);
    EXPECT_EQ(lineOf(screen, id), "Owes KSh 100.00  |  No limit");
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Changed credit limit'"), "Achieng: 0.00");

    // Cancelled, empty or not a number: nothing changes, nothing is said.
    struct Case {
        const char* typed;
        bool save;
    };
    // 7000 would be a good limit, so that case shows that cancelling alone stops the write.
    for (const Case& c : {Case{"abc", true}, Case{"", true}, Case{"7000", false}}) {
        SCOPED_TRACE(c.typed);
        answerLimit(QString::fromUtf8(c.typed), c.save);
        tap(screen, id);
        EXPECT_EQ(limitOf(id), 0);
    }
    // Below zero: refused aloud.
    answerLimit("-100");
    tap(screen, id);
    EXPECT_EQ(limitOf(id), 0);
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "A credit limit cannot be below zero. Enter 0 for no limit.");
    // Still the one row from the first save: the cancelled and refused tries log nothing.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Changed credit limit'"), 1);

    answerLimit("12500");
    tap(screen, id);
    EXPECT_EQ(limitOf(id), 12500);
}

TEST_F(CreditScreenTest, tab_down_and_enter_open_the_second_customers_limit_as_a_click_would) {
    setUpShop();
    party("Achieng", "0712000001", 900, 5000);
    const int64_t second = party("Baraka", "0712000002", 500, 5000);
    auto* screen = shown<CreditControlScreen>();
    // The larger debt (900) comes first, so a single Down from the first card reaches this
    // customer.
    ASSERT_EQ(rowOf(screen, second), 1);
    // Qt reports no focus widget without an active window, and the focus checks below would then
    // fail.
    QApplication::setActiveWindow(window.get());
    auto* search = screen->findChild<QLineEdit*>("creditSearch");
    search->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();

    QTest::keyClick(search, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), screen->cards());
    QTest::keyClick(screen->cards(), Qt::Key_Down);
    answerLimit("7000");
    QTest::keyClick(screen->cards(), Qt::Key_Return);
    settled(screen); // the write reads the list again
    EXPECT_EQ(limitOf(second), 7000);
    EXPECT_EQ(lineOf(screen, second), "Owes KSh 500.00  |  Limit KSh 7,000.00");
    // The new list keeps the focus and the same customer current, so Enter
    // opens that customer's limit again.
    ASSERT_EQ(QApplication::focusWidget(), screen->cards());
    EXPECT_EQ(screen->cards()->currentCard(), rowOf(screen, second));
    answerLimit("8000");
    // Key_Enter is the keypad's key and Key_Return the main one; both have to open the dialog.
    QTest::keyClick(screen->cards(), Qt::Key_Enter);
    settled(screen);
    EXPECT_EQ(limitOf(second), 8000);
}

TEST_F(CreditScreenTest, staff_without_the_customers_right_need_a_manager_pin) {
    // The role is allowed the "returns" action only, so changing a customer's limit has to ask for
    // a PIN.
    setUpShop("staff", Json{{"desk", {{"actions", {"returns"}}}}});
    const int64_t id = party("Achieng", "0712000001", 100, 5000);
    auto* screen = shown<CreditControlScreen>();
    tap(screen, id); // no PIN given: no dialog
    EXPECT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(limitOf(id), 5000);

    // Another business's customer is never changed, whatever id is asked for.
    TlSession other = *DeskState::instance().session();
    // A copied session with another business id calls the data function directly, past the screen,
    // so the refusal has to come from setCreditLimit itself.
    other.businessId = biz + 1;
    EXPECT_THROW(setCreditLimit(other, id, 1), UserError);
    EXPECT_EQ(limitOf(id), 5000);
}

TEST_F(CreditScreenTest, loyalty_switch_moves_only_with_amounts_above_zero) {
    setUpShop();
    auto* screen = shown<LoyaltyScreen>();
    ToggleSwitch* toggle = screen->toggle();
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    // With nothing saved yet, the fields show the defaults.
    EXPECT_EQ(screen->findChild<DeskField*>("loyaltySpend")->text(), "100");
    EXPECT_EQ(screen->findChild<DeskField*>("loyaltyValue")->text(), "1.0");

    // An empty amount counts as not above zero: the switch springs back, and neither a setting nor
    // a log row is written.
    screen->findChild<DeskField*>("loyaltyValue")->setText("");
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Enter amounts above zero.");
    EXPECT_FALSE(LoyaltySettings::load(db(), biz).enabled);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Changed loyalty settings'"), 0);

    screen->findChild<DeskField*>("loyaltyValue")->setText("0.5");
    // The comma is accepted as a thousands separator and 1000 is stored.
    screen->findChild<DeskField*>("loyaltySpend")->setText("1,000");
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    LoyaltySettings s = LoyaltySettings::load(db(), biz);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.spend, 1000);
    EXPECT_EQ(s.value, 0.5);
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Changed loyalty settings'"), "on, 1000 per point");

    screen->findChild<DeskField*>("loyaltySpend")->setText("200");
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    s = LoyaltySettings::load(db(), biz);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.spend, 200) << "switching off stores the amounts too";
    // There are two such rows by now, so the newest is read first.
    EXPECT_EQ(db().text("SELECT detail FROM audit_log WHERE action = 'Changed loyalty settings' ORDER BY id DESC"),
              "off");
}

TEST_F(CreditScreenTest, loyalty_lists_the_customers_whose_points_do_not_cancel_out) {
    setUpShop();
    const int64_t a = party("Achieng", "0712000001", 0, 0);
    const int64_t b = party("Baraka", "", 0, 0);
    const int64_t c = party("Chebet", "0712000003", 0, 0);
    // The sums are 40 - 5 = 35 for a, 120 for b and 30 - 30 = 0 for c, so c drops out and b leads.
    for (const auto& [who, pts] : std::vector<std::pair<int64_t, double>>{{a, 40}, {b, 120}, {c, 30}, {c, -30}, {a, -5}})
        db().run("INSERT INTO loyalty_ledger (business_id, party_id, points) VALUES (?, ?, ?)", {biz, who, pts});
    auto* screen = shown<LoyaltyScreen>();
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_EQ(asInt(screen->rows()[0]["id"]), b);
    EXPECT_TRUE(screen->readOffUiThread());
    DeskCardList* list = screen->cards();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->card(0).figure, "120");
    EXPECT_EQ(list->card(1).figure, "35");
}

TEST_F(CreditScreenTest, screenshots_in_both_palettes_with_long_names) {
    setUpShop();
    const int64_t a = party("Wanjiku Nyambura Kamau-Ochieng of the very long customer names", "0712000001", 123456.5, 100000);
    party("Baraka", "", 4999.99, 5000);
    party("Chebet", "0712000003", -200, 0);
    db().run("INSERT INTO loyalty_ledger (business_id, party_id, points) VALUES (?, ?, 1234)", {biz, a});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is applied before the screens of each round are built.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const bool loyalty : {false, true}) {
                QWidget* screen = loyalty ? static_cast<QWidget*>(shown<LoyaltyScreen>())
                                          : static_cast<QWidget*>(shown<CreditControlScreen>());
                // At 1180x720 the screen itself becomes 924 by 598; the file name carries the full
                // size.
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                QApplication::processEvents();
                const QString name = QStringLiteral("%1-%2-%3x%4")
                                         .arg(loyalty ? "loyalty" : "credit", dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
                // Eight screens are made in the loop; each goes before the next is shown in the
                // same window.
                delete screen;
            }
        }
    }
    // The palette lives in shared state and in the application, so it is put back for tests that
    // run later in the same process.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
