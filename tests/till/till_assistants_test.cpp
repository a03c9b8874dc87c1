// The till's assistants on screen: the pack picker, the customer panel with
// "Use points", and the allergy warning dialog.
#include "desk/state.h"
#include "desk/kit/kit_fixture.h"
#include "store/pharmacy_logic.h"
#include "till/till_assistants.h"
#include "till/till_guard.h"
#include "till/till_money.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives the picker, panel and dialogs as a cashier would, by typing, clicking and pressing keys,
// then checks what they report or show. The fixture signs in and keeps the business id that the
// inserted rows carry; those rows go in before the widget that reads them is built or given a
// customer. Dialog tests hand answerNext a function before the call that opens the dialog, and
// that function inspects and closes it. A redemption lives in TillRedemption's static fields, not
// in the panel, so TearDown clears it to keep one test's points out of the next.
class TillAssistantsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        window->show();
    }
    void TearDown() override {
        TillRedemption::clear();
        KitTest::TearDown();
    }
    // Adds a customer and returns the new row's id. limit and due feed the credit line: the panel
    // shows the limit less what is owed, so 5000 and 1200 give KSh 3,800.00, while the default
    // zeros give no line.
    int64_t party(const std::string& allergies, const std::string& conditions = {}, double limit = 0, double due = 0) {
        db().run("INSERT INTO parties (business_id, name, phone, type, allergies, conditions, credit_limit, due) "
                 "VALUES (?, 'Achieng', '0711000001', 'Retailer', ?, ?, ?, ?)",
                 {biz, allergies, conditions, limit, due});
        return db().lastInsertId();
    }
    void points(int64_t partyId, double n) {
        db().run("INSERT INTO loyalty_ledger (business_id, party_id, points, kind) VALUES (?, ?, ?, 'earn')",
                 {biz, partyId, n});
    }
    // Collects label texts in child order, which the exact list comparisons below rely on. Hidden
    // labels count too, as findChildren ignores visibility; empty ones are dropped.
    static QStringList texts(const QWidget& w) {
        QStringList out;
        for (const QLabel* l : w.findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
        return out;
    }
    int64_t biz = 0;
};

TEST_F(TillAssistantsTest, the_pack_picker_reports_units_and_the_price_of_one) {
    db().run("INSERT INTO products (business_id, productName) VALUES (?, 'Amoxil')", {biz});
    const int64_t id = db().lastInsertId();
    // The packs go in from most units to fewest, so the expected chip order of 0, 10, 100 can't
    // come from insertion order.
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES "
             "(?, ?, 'Box', 100, 1100), (?, ?, 'Strip', 10, 120), (?, ?, 'Empty', 0, 50)",
             {biz, id, biz, id, biz, id});
    PackPicker picker(id, window.get());
    std::vector<std::pair<std::optional<double>, std::optional<double>>> reports;
    // Typing may report more than once, so the checks look at the last entry. The first value is
    // units of the product, the second the price of one unit; no value in both means single units.
    picker.onPicked = [&](std::optional<double> u, std::optional<double> p) { reports.emplace_back(u, p); };
    picker.show();
    QStringList chips;
    for (const QPushButton* c : picker.chips()) chips << c->text();
    EXPECT_EQ(chips, (QStringList{"Single units", "Empty (0) KSh 50.00", "Strip (10) KSh 120.00",
                                  "Box (100) KSh 1,100.00"}));
    EXPECT_TRUE(reports.empty()) << "nothing is reported before the first choice";
    // The index counts packs in shown order and leaves out the Single units chip, so 2 is the Box.
    // Two boxes of 100 make 200 units, and 1100 / 100 gives 11 for one unit.
    picker.choose(size_t{2});
    picker.howMany()->clear();
    QTest::keyClicks(picker.howMany(), QStringLiteral("2"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, 200);
    EXPECT_EQ(reports.back().second, 11);
    // Text that is no number as a whole reports 0 units, not the part that could be read: 1..5
    // does not become 1. A thousands comma is accepted, so 1,000 boxes of 100 give 100000 units.
    const struct {
        const char* typed;
        double units;
    } cases[] = {{"abc", 0}, {"1..5", 0}, {"1,000", 100000}, {"-", 0}};
    for (const auto& c : cases) {
        picker.howMany()->clear();
        QTest::keyClicks(picker.howMany(), QString::fromUtf8(c.typed));
        EXPECT_EQ(reports.back().first, c.units) << c.typed;
    }
    // Index 0 is the zero-unit pack, whose price of 50 can't be divided by its units; the listener
    // gets a price of 0 instead of infinity.
    picker.choose(size_t{0});
    EXPECT_EQ(reports.back().first, 0) << "a pack of 0 units sells nothing";
    EXPECT_EQ(reports.back().second, 0);
    picker.choose(std::nullopt);
    EXPECT_FALSE(reports.back().first);
    EXPECT_FALSE(reports.back().second);

    PackPicker none(id + 1, window.get());
    none.show();
    EXPECT_FALSE(none.isVisible()) << "no packs: no space";
}

// The pack dialog in each language, with a pack whose name is longer than
// the dialog is wide: every chip shows its text whole at its own width (the
// long one cut with an ellipsis, whole in its tooltip), on as many lines as
// it takes, none over another and none past the row's edge.
TEST_F(TillAssistantsTest, the_pack_dialog_shows_every_chip_whole_in_both_languages) {
    db().run("INSERT INTO products (business_id, productName) VALUES (?, 'Amoxil')", {biz});
    const int64_t id = db().lastInsertId();
    const QString longPack = QStringLiteral("Hospital carton of blister strips ").repeated(9).trimmed();
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES "
             "(?, ?, 'Box of 10 strips', 100, 999999900), (?, ?, ?, 1000, 5000)",
             {biz, id, biz, id, longPack.toStdString()});
    TillLineFields fields;
    fields.productId = id;
    fields.name = QStringLiteral("Amoxil");
    const TillLine line(fields);
    const struct {
        const char* language;
        const char* units;
        const char* howMany;
    } cases[] = {{"en", "Single units", "How many: Box of 10 strips"},
                 {"sw", "Vipande kimoja kimoja", "Ngapi: Box of 10 strips"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const bool swahili = QLatin1String(c.language) == QLatin1String("sw");
        // The language is set in the shared DeskState and on the window before the dialog opens.
        // Both go back to English after the loop, because DeskState outlives this test.
        DeskState::instance().setLocale(QString::fromLatin1(c.language));
        window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
        // The checks run inside the answer, so a dialog that never opened would skip them without
        // failing; this flag catches that.
        bool shown = false;
        answerNext([&](QDialog& d) {
            shown = true;
            // Geometry means nothing until the dialog is shown and its layout has run, hence the
            // event pass here and another after the click, which brings up the number row.
            d.show();
            QApplication::processEvents();
            const QList<QPushButton*> chips = d.findChildren<QPushButton*>(QStringLiteral("packChip"));
            ASSERT_EQ(chips.size(), 3);
            EXPECT_EQ(chips[0]->text(), QString::fromUtf8(c.units));
            chips[1]->click(); // the box: the number of boxes shows
            QApplication::processEvents();
            const QWidget* row = chips[0]->parentWidget();
            for (int i = 0; i < chips.size(); ++i) {
                const QPushButton* chip = chips[i];
                EXPECT_GE(chip->width(), chip->sizeHint().width()) << i;
                EXPECT_TRUE(row->rect().contains(chip->geometry())) << i;
                for (int j = 0; j < i; ++j) EXPECT_FALSE(chip->geometry().intersects(chips[j]->geometry())) << i << j;
            }
            EXPECT_EQ(chips[1]->text(), QStringLiteral("Box of 10 strips (100) KSh 999,999,900.00"));
            EXPECT_TRUE(chips[2]->text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(chips[2]->toolTip().startsWith(longPack)) << chips[2]->toolTip().toStdString();
            EXPECT_GT(chips[2]->y(), chips[0]->y()) << "the long pack goes on a line of its own";
            // The number row below the chips, whole.
            const auto* field = d.findChild<QLineEdit*>(QStringLiteral("howMany"));
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->isVisible());
            // The field and the chip may have different parents, so both are mapped to the dialog:
            // the field's top must not lie above the long chip's bottom edge.
            EXPECT_GE(field->mapTo(&d, QPoint(0, 0)).y(), chips[2]->mapTo(&d, QPoint(0, chips[2]->height())).y());
            // visibleRegion leaves out what an ancestor clips, so a cut-off field would come out
            // shorter than its own height.
            EXPECT_GE(field->visibleRegion().boundingRect().height(), field->height());
            const QStringList labels = [&] {
                QStringList out;
                for (const QLabel* l : d.findChildren<QLabel*>())
                    if (l->isVisible()) out << l->text();
                return out;
            }();
            EXPECT_TRUE(labels.contains(QString::fromUtf8(c.howMany))) << labels.join(" | ").toStdString();
            d.reject();
        });
        TillDialogs(window.get()).choosePack(line, {});
        EXPECT_TRUE(shown);
    }
    DeskState::instance().setLocale(QStringLiteral("en"));
    window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
}

TEST_F(TillAssistantsTest, points_are_used_whole_within_the_balance_and_the_sale) {
    LoyaltySettings loyalty;
    loyalty.enabled = true;
    loyalty.value = 1;
    loyalty.save(db(), biz);
    const int64_t who = party("None ", "Asthma", 5000, 1200);
    points(who, 20);
    TillCustomerPanel panel(window.get());
    double applied = 0;
    // The sale accepts up to 100, so it would allow 25; what refuses that entry is the balance of
    // 20. Summing in onApply would expose a redemption applied twice.
    panel.canApply = [](double v) { return v <= 100; };
    panel.onApply = [&](double v) { applied += v; };
    panel.setPartyId(who);
    EXPECT_TRUE(panel.isVisibleTo(window.get()));
    const QStringList shown = texts(panel);
    EXPECT_EQ(shown, (QStringList{"Conditions: Asthma", "Credit left: KSh 3,800.00", "20 points = KSh 20.00"}))
        << "allergies of None show no line";

    const struct {
        const char* typed;
        double applied;
    } refused[] = {{"25", 0}, {"0", 0}, {"abc", 0}};
    for (const auto& c : refused) {
        answerNext([&](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("number"))->setText(QString::fromUtf8(c.typed));
            d.accept();
        });
        panel.usePoints();
        EXPECT_DOUBLE_EQ(applied, 0) << c.typed;
        EXPECT_FALSE(TillRedemption::partyId);
    }
    // A fraction is cut off rather than rounded: 12.7 gives 12 points, worth 12 at a value of 1.
    answerNext([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("number"))->setText(QStringLiteral("12.7"));
        d.accept();
    });
    panel.usePoints();
    EXPECT_DOUBLE_EQ(applied, 12);
    EXPECT_EQ(TillRedemption::partyId, who);
    EXPECT_DOUBLE_EQ(TillRedemption::points, 12);
    EXPECT_DOUBLE_EQ(TillRedemption::value, 12);
    EXPECT_TRUE(texts(panel).contains(QStringLiteral("12 points used: KSh 12.00")));
    EXPECT_EQ(panel.usePointsButton(), nullptr);

    // Another customer: the pending redemption goes.
    const int64_t other = party("Penicillin");
    // This customer has no points, conditions or credit limit, so the allergy is the one line
    // left. Changing customer has to drop the redemption, or the first customer's points would
    // count towards another's sale.
    panel.setPartyId(other);
    EXPECT_FALSE(TillRedemption::partyId);
    EXPECT_EQ(texts(panel), QStringList{"Allergies: Penicillin"});
    panel.setPartyId(party(" nil "));
    EXPECT_FALSE(panel.isVisibleTo(window.get())) << "nothing to show: no space";
}

TEST_F(TillAssistantsTest, the_allergy_warning_names_the_customer_hits_and_medicine) {
    TillDialogs dialogs(window.get());
    // Filled while the dialog is open, so the text can still be compared after confirmAllergy has
    // returned.
    QString shownText;
    answerNext([&](QDialog& d) {
        shownText = d.findChild<QLabel*>(QStringLiteral("message"))->text();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Allergy warning"));
        d.findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    });
    EXPECT_TRUE(dialogs.confirmAllergy(QStringLiteral("Achieng"), {QStringLiteral("Penicillin")},
                                       QStringLiteral("Amoxil 250"), QStringLiteral("Amoxicillin")));
    EXPECT_EQ(shownText, QStringLiteral("Achieng has a recorded allergy: Penicillin.\n\nMedicine: Amoxil 250 "
                                        "(Amoxicillin)\n\nThis check compares names only. The pharmacist must decide."));
    answerNext([](QDialog& d) { d.reject(); });
    EXPECT_FALSE(dialogs.confirmAllergy(QStringLiteral("A"), {QStringLiteral("x")}, QStringLiteral("B"), QString()));
}

// The till's questions answer the keyboard as every dialog does: Enter takes
// the safe default (the allergy warning refuses the sale, the list of
// alternatives takes the first one listed), Esc cancels. Selling against an
// allergy is only ever a deliberate click.
TEST_F(TillAssistantsTest, the_tills_questions_take_their_default_with_enter_and_cancel_with_esc) {
    TillDialogs dialogs(window.get());
    const std::vector<Json> rows = {
        {{"productName", "Amoxil 500mg"}, {"generic", "Amoxicillin"}, {"stock", 12}},
        {{"productName", "Ospamox 500mg"}, {"generic", "Amoxicillin"}, {"stock", 4}},
    };
    struct Case {
        const char* name;
        std::function<void(QDialog&)> answer;
        bool sellsDespiteAllergy;
        std::optional<std::string> alternative;
    };
    // Builds an answer that presses one key. With shown, the dialog is displayed first so that
    // focus settles and the key goes to the focused widget; otherwise it goes to the dialog
    // itself. k and shown are captured by value because the returned function outlives this call.
    const auto key = [](int k, bool shown) {
        return [k, shown](QDialog& d) {
            if (shown) {
                d.show();
                QApplication::processEvents();
            }
            press(shown && d.focusWidget() ? d.focusWidget() : &d, k);
        };
    };
    const Case cases[] = {
        {"Enter as it opens", key(Qt::Key_Return, true), false, "Amoxil 500mg"},
        {"Enter on the dialog", key(Qt::Key_Return, false), false, "Amoxil 500mg"},
        {"Esc", key(Qt::Key_Escape, true), false, std::nullopt},
        {"the confirm button's click",
         [](QDialog& d) {
             // The same answer serves both dialogs, so it picks the button by the dialog's object
             // name. back() takes the last alternative, Ospamox, which tells a click apart from
             // Enter, as Enter takes the first row.
             const char* name = d.objectName() == "allergyWarning" ? "confirm" : "alternative";
             d.findChildren<QPushButton*>(QLatin1String(name)).back()->click();
         },
         true, "Ospamox 500mg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNext(c.answer);
        EXPECT_EQ(dialogs.confirmAllergy(QStringLiteral("Achieng"), {QStringLiteral("Penicillin")},
                                         QStringLiteral("Amoxil 250"), QStringLiteral("Amoxicillin")),
                  c.sellsDespiteAllergy);
        answerNext(c.answer);
        const std::optional<Json> chosen = dialogs.chooseAlternative(
            QStringLiteral("Out of stock"), QStringLiteral("These hold the same medicine:"), rows);
        // Stops here on a mismatch, so that neither optional is read while empty.
        ASSERT_EQ(chosen.has_value(), c.alternative.has_value());
        if (chosen) EXPECT_EQ((*chosen)["productName"], *c.alternative);
    }
}

} // namespace
} // namespace tillora::test
