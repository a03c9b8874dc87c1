// Held sales on the till: holding and recalling carts through the buttons
// and keys, no cart ever lost, and stored lists that cannot be read (wholly
// or one entry) kept exactly as they are.
#include "till/till_fixture.h"
#include "till/till_held.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class HeldSalesTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        product("Amoxil 500mg capsules", "6161000001", 100);
        product("Brufen 400mg", "6161000004", 250);
    }
    // The entries the list dialog shows; chooses `pick` (none: closes it).
    QStringList recallChoosing(std::optional<int> pick) {
        QStringList shownEntries;
        answerNext([&, pick](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Held sales");
            auto* list = d.findChild<QListWidget*>("heldList");
            for (int i = 0; i < list->count(); ++i) shownEntries << list->item(i)->text();
            if (pick) emit list->itemClicked(list->item(*pick));
        });
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
        return shownEntries;
    }
    std::vector<std::string> heldNames() const {
        std::vector<std::string> out;
        const Json list = Json::parse(heldText());
        for (const Json& e : list) out.push_back(e["lines"][0]["name"].get<std::string>());
        return out;
    }
    void setHeld(const std::string& text) {
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {"desk_held_" + std::to_string(biz), text});
    }
};

TEST_F(HeldSalesTest, held_carts_come_back_whole_and_an_open_cart_is_held_before_a_recall) {
    const int64_t wanjiku = customer("Wanjiku Kamau", "0712345678", "Wholesaler");
    shown();
    scan("6161000001");
    for (const Json& row : screen->finder().customers)
        if (asInt(row["id"]) == wanjiku) screen->chooseCustomer(row);
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    EXPECT_TRUE(screen->model().lines.empty());
    EXPECT_FALSE(screen->model().customer);
    EXPECT_EQ(toastText(), "Sale held. Press Ctrl+R to bring it back.");
    const Json first = Json::parse(heldText())[0];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"at", "by", "customer", "label", "total", "lines"}));
    EXPECT_EQ(first["at"], "2026-12-14T10:00:00.000");
    EXPECT_EQ(first["by"], "Otieno");
    EXPECT_EQ(first["label"], "Wanjiku Kamau");

    scan("6161000004");
    find<QPushButton>("posHold")->click();
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules", "Brufen 400mg"}));

    const QStringList entries = recallChoosing(0);
    EXPECT_EQ(entries, (QStringList{"Wanjiku Kamau · KSh 100.00\n1 item · 14 Dec 2026, 10:00 · Otieno",
                                    "Walk-in · KSh 250.00\n1 item · 14 Dec 2026, 10:00 · Otieno"}));
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].name, "Amoxil 500mg capsules");
    ASSERT_TRUE(screen->model().customer);
    EXPECT_EQ(asInt((*screen->model().customer)["id"]), wanjiku);
    EXPECT_EQ(screen->model().level, "Wholesaler");
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Brufen 400mg"})) << "the list keeps the second";

    // Recalling with a cart open: it goes to the end, the chosen one comes back.
    recallChoosing(0);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    EXPECT_FALSE(screen->model().customer);
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules"}));

    // Closing the list changes nothing.
    recallChoosing(std::nullopt);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"Amoxil 500mg capsules"}));
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

TEST_F(HeldSalesTest, a_recalled_sale_whose_customer_is_gone_comes_back_as_walk_in_with_its_prices) {
    shown();
    setHeld(R"([{"at":"2026-12-13T09:30:00.125","by":"Achieng","customer":999,"label":"Old customer","total":180,)"
            R"("lines":[{"productId":1,"name":"Amoxil 500mg capsules","qty":2,"price":90,"retail":100,"level":"Wholesaler"}]}])");
    recallChoosing(0);
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_FALSE(screen->model().customer);
    EXPECT_EQ(screen->model().level, "Retailer");
    EXPECT_EQ(screen->model().lines[0].price(), 90) << "the stored price stays";
    EXPECT_EQ(screen->model().total(), 180);
    EXPECT_EQ(heldText(), "[]");
}

TEST_F(HeldSalesTest, an_entry_that_cannot_be_read_stays_held_and_the_open_cart_stays_open) {
    const std::string stored =
        R"([{"label":"Bad","total":"12.5","lines":[{"productId":"seven","name":"X"}]},)"
        R"({"label":"Good","lines":[{"productId":2,"name":"Brufen 400mg","qty":1,"price":250}]}])";
    setHeld(stored);
    shown();
    scan("6161000001");
    recallChoosing(0);
    EXPECT_EQ(toastText(), "This held sale cannot be brought back: an item in it cannot be read. It stays held.");
    EXPECT_TRUE(toastRed());
    EXPECT_EQ(heldText(), stored) << "nothing was removed or rewritten";
    ASSERT_EQ(screen->model().lines.size(), 1u);
    EXPECT_EQ(screen->model().lines[0].name, "Amoxil 500mg capsules") << "the open cart was not held or cleared";

    recallChoosing(1);
    EXPECT_EQ(screen->model().lines[0].name, "Brufen 400mg");
    const Json left = Json::parse(heldText());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["label"], "Bad");
    EXPECT_EQ(left[1]["lines"][0]["name"], "Amoxil 500mg capsules");
}

TEST_F(HeldSalesTest, an_unreadable_held_list_is_reported_and_never_overwritten) {
    for (const std::string& stored : {std::string("{not json"), std::string(R"({"at":"x"})"), std::string("42")}) {
        SCOPED_TRACE(stored);
        setHeld(stored);
        shown();
        scan("6161000001");
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
        EXPECT_TRUE(toastRed());
        EXPECT_TRUE(toastText().startsWith("The held sales could not be read, so they were left as they are."))
            << toastText().toStdString();
        EXPECT_EQ(screen->model().lines.size(), 1u) << "the cart stays when it cannot be held";
        QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(toastRed());
        EXPECT_EQ(heldText(), stored);
    }
}

TEST_F(HeldSalesTest, entries_of_wrong_types_show_their_fallbacks_and_five_hundred_are_all_listed) {
    Json list = Json::array();
    list.push_back(Json{{"label", 5}, {"total", "12.5"}, {"at", "yesterday"}, {"by", Json()}, {"lines", "none"}});
    list.push_back(Json("not an object"));
    list.push_back(Json{{"total", Json::array()}, {"lines", Json::array({Json::object(), Json::object()})}});
    for (int i = 0; i < 497; ++i)
        list.push_back(Json{{"label", "Customer " + std::to_string(i)}, {"total", i}, {"at", "2026-12-14T08:00:00.000"},
                            {"by", "Achieng"}, {"lines", Json::array()}});
    setHeld(list.dump());
    shown();
    const QStringList entries = recallChoosing(1);
    ASSERT_EQ(entries.size(), 500);
    EXPECT_EQ(entries[0], "5 · KSh 12.50\n0 items · yesterday · ");
    EXPECT_EQ(entries[1], "Walk-in · KSh 0.00\n0 items ·  · ");
    EXPECT_EQ(entries[2], "Walk-in · KSh 0.00\n2 items ·  · ");
    EXPECT_EQ(entries[499], "Customer 496 · KSh 496.00\n0 items · 14 Dec 2026, 08:00 · Achieng");
    EXPECT_TRUE(toastRed()) << "an entry that is not an object cannot be brought back";
    EXPECT_EQ(Json::parse(heldText()).size(), 500u);
}

TEST_F(HeldSalesTest, nothing_held_and_an_empty_cart_do_nothing) {
    shown();
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_F8);
    EXPECT_EQ(heldText(), "");
    QTest::keyClick(find<QLineEdit>("posSearch"), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(toastText(), "No held sales.");
    EXPECT_FALSE(toastRed());
}

} // namespace
} // namespace tillora::test
