// The till's assistants on screen: the pack picker, the customer panel with
// "Use points", and the allergy warning dialog.
#include "desk/kit/kit_fixture.h"
#include "store/pharmacy_logic.h"
#include "till/till_assistants.h"
#include "till/till_guard.h"
#include "till/till_money.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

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
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES "
             "(?, ?, 'Box', 100, 1100), (?, ?, 'Strip', 10, 120), (?, ?, 'Empty', 0, 50)",
             {biz, id, biz, id, biz, id});
    PackPicker picker(id, window.get());
    std::vector<std::pair<std::optional<double>, std::optional<double>>> reports;
    picker.onPicked = [&](std::optional<double> u, std::optional<double> p) { reports.emplace_back(u, p); };
    picker.show();
    QStringList chips;
    for (const QPushButton* c : picker.chips()) chips << c->text();
    EXPECT_EQ(chips, (QStringList{"Single units", "Empty (0) KSh 50.00", "Strip (10) KSh 120.00",
                                  "Box (100) KSh 1,100.00"}));
    EXPECT_TRUE(reports.empty()) << "nothing is reported before the first choice";
    picker.choose(size_t{2});
    picker.howMany()->clear();
    QTest::keyClicks(picker.howMany(), QStringLiteral("2"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, 200);
    EXPECT_EQ(reports.back().second, 11);
    const struct {
        const char* typed;
        double units;
    } cases[] = {{"abc", 0}, {"1..5", 0}, {"1,000", 100000}, {"-", 0}};
    for (const auto& c : cases) {
        picker.howMany()->clear();
        QTest::keyClicks(picker.howMany(), QString::fromUtf8(c.typed));
        EXPECT_EQ(reports.back().first, c.units) << c.typed;
    }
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

TEST_F(TillAssistantsTest, points_are_used_whole_within_the_balance_and_the_sale) {
    LoyaltySettings loyalty;
    loyalty.enabled = true;
    loyalty.value = 1;
    loyalty.save(db(), biz);
    const int64_t who = party("None ", "Asthma", 5000, 1200);
    points(who, 20);
    TillCustomerPanel panel(window.get());
    double applied = 0;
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
    panel.setPartyId(other);
    EXPECT_FALSE(TillRedemption::partyId);
    EXPECT_EQ(texts(panel), QStringList{"Allergies: Penicillin"});
    panel.setPartyId(party(" nil "));
    EXPECT_FALSE(panel.isVisibleTo(window.get())) << "nothing to show: no space";
}

TEST_F(TillAssistantsTest, the_allergy_warning_names_the_customer_hits_and_medicine) {
    TillDialogs dialogs(window.get());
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

} // namespace
} // namespace tillora::test
