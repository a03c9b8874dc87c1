/*
 * Posts, edits and deletes expenses and incomes through the Api, then checks the cash position and
 * the stored or listed rows. An expense takes its amount out of the cash and an income adds to it;
 * an edit moves only the difference, and deleting an expense gives its amount back. Expected
 * balances build on the steps before them, so the order of calls within a test matters.
 */
#include "store/helpers.h"
#include "store/sales_fixture.h"

namespace tillora {
namespace {

using test::expectRefused;

class MoneyTest : public test::ShopTest {};

TEST_F(MoneyTest, entries_move_the_shops_cash_both_ways) {
    const int64_t rent = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Rent')");
    const int64_t consult = insert("INSERT INTO income_categories (business_id, categoryName) VALUES (1, 'Consultation')");

    // The business_id of 2 sent here is ignored: the row belongs to the signed-in owner's
    // business, 1.
    const Json e = Api::post("expenses", Json{{"amount", 500}, {"expense_category_id", rent}, {"expanseFor", "March rent"},
                                              {"expenseDate", "2026-03-10"}, {"business_id", 2}})["data"];
    EXPECT_EQ(cashPosition(), 500);
    EXPECT_EQ(e["business_id"], 1);
    EXPECT_EQ(e["user_id"], owner.id);
    EXPECT_EQ(e["expenseDate"], "2026-03-10 00:00:00");
    const QString path = "expenses/" + QString::number(asInt(e["id"]));
    EXPECT_EQ(Api::del(path)["message"], "Deleted successfully.");
    EXPECT_EQ(cashPosition(), 1000);
    // A second delete must not give the 500 back again.
    expectRefused([&] { Api::del(path); }, "Record not found.");
    EXPECT_EQ(cashPosition(), 1000);

    // An amount sent as text counts as a number: 1000 + 300 = 1300.
    const Json i = Api::post("incomes", Json{{"amount", "300"}, {"income_category_id", consult}})["data"];
    EXPECT_EQ(cashPosition(), 1300);
    const QString ipath = "incomes/" + QString::number(asInt(i["id"]));
    EXPECT_EQ(Api::put(ipath, Json{{"amount", 200}})["message"], "Updated successfully.");
    EXPECT_EQ(cashPosition(), 1200);
    Api::put(ipath, Json{{"note", "no amount sent"}});
    EXPECT_EQ(cashPosition(), 1200);
    // One expense added and deleted, one income added and changed twice; the refused delete leaves
    // no row.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action IN ('Added expense', 'Deleted expense', "
                         "'Added income', 'Changed income')"),
              5);

    expectRefused([] { Api::post("expenses", Json{{"amount", 50}}); }, "Select a category.");
    // Written straight to the table, since the Api would file it under business 1.
    db->run("INSERT INTO expenses (business_id, amount) VALUES (2, 70)");
    expectRefused([&] { Api::del("expenses/" + QString::number(db->lastInsertId())); }, "Record not found.");
}

// Entries and the cash position they move stay on the cent, however many
// odd amounts come and go.
TEST_F(MoneyTest, entries_keep_the_cash_on_the_cent) {
    const int64_t cat = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Transport')");
    db->run("UPDATE businesses SET remainingShopBalance=0.3 WHERE id=1");
    std::vector<int64_t> ids;
    for (double amount : {0.1, 0.2, 12.345, 99.999, 0.004})
        ids.push_back(asInt(Api::post("expenses", Json{{"amount", amount}, {"expense_category_id", cat}})["data"]["id"]));
    EXPECT_EQ(db->scalar("SELECT amount FROM expenses WHERE id=?", {ids[2]}), 12.35);
    // Each amount is rounded before it moves the cash: 12.345 counts as 12.35, 99.999 as 100 and
    // 0.004 as nothing, leaving -112.35.
    EXPECT_EQ(cashPosition(), roundTo(0.3 - 0.1 - 0.2 - 12.35 - 100.0));
    Api::put("expenses/" + QString::number(ids[3]), Json{{"amount", 0.1 + 0.2}});
    for (int64_t id : ids) Api::del("expenses/" + QString::number(id));
    EXPECT_EQ(cashPosition(), 0.3);
}

TEST_F(MoneyTest, the_list_pages_newest_first_with_the_category) {
    const int64_t cat = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Transport')");
    for (int n = 1; n <= 12; ++n) Api::post("expenses", Json{{"amount", n}, {"expense_category_id", cat}});
    // Entries outlive their category and then list it as null.
    db->run("DELETE FROM expense_categories");
    const Json page2 = Api::get("expenses?page=2")["data"];
    // Pages hold ten: 12 down to 3, then 2 and 1.
    ASSERT_EQ(page2["data"].size(), 2u);
    EXPECT_EQ(page2["data"][0]["amount"], 2.0);
    EXPECT_TRUE(page2["data"][0]["category"].is_null());
    EXPECT_EQ(Api::get("expenses")["data"]["data"][0]["amount"], 12.0);
}

} // namespace
} // namespace tillora
