#include "store/sales_fixture.h"

namespace tillora {
namespace {

using test::expectRefused;

class DuesTest : public test::ShopTest {
protected:
    Json pay(int64_t party, double amount, const Json& invoice = nullptr) {
        Json form = {{"party_id", std::to_string(party)}, {"payDueAmount", amount}, {"payment_type_id", cash},
                     {"paymentDate", "2026-03-10T12:00:00"}};
        if (!invoice.is_null()) form["invoiceNumber"] = invoice;
        return Api::post("dues", form)["data"];
    }
};

TEST_F(DuesTest, a_payment_against_the_opening_balance) {
    db->run("UPDATE parties SET due=800, opening_balance=300 WHERE id=?", {customer});
    expectRefused([&] { pay(customer, 300.01); }, "You can pay only 300.0, without selecting an invoice.");
    const Json row = pay(customer, 300);
    EXPECT_EQ(row["totalDue"], 800.0);
    EXPECT_EQ(row["dueAmountAfterPay"], 500.0);
    EXPECT_EQ(row["party"]["name"], "Wanjiru");
    EXPECT_EQ(row["payment_type"]["name"], "Cash");
    EXPECT_EQ(row["paymentDate"], "2026-03-10 12:00:00");
    EXPECT_EQ(dueOf(customer), 500);
    EXPECT_EQ(db->scalar("SELECT opening_balance FROM parties WHERE id=?", {customer}), 0.0);
    EXPECT_EQ(cashPosition(), 1300);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added debt payment'"), "paid 300.00");
}

TEST_F(DuesTest, payments_on_invoices_of_the_right_party) {
    const int64_t supplier = insert("INSERT INTO parties (business_id, name, phone, type, due) VALUES (1, 'Dawa', '0733', 'Supplier', 1500)");
    const int64_t other = insert("INSERT INTO parties (business_id, name, phone) VALUES (1, 'Otieno', '0744')");
    insert("INSERT INTO purchases (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'P-00004', 1500)", {supplier});
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount, isPaid) VALUES (1, ?, 'S-00009', 200, 0)", {other});

    const Json row = pay(supplier, 1000, "P-00004");
    EXPECT_TRUE(row["sale_id"].is_null());
    EXPECT_FALSE(row["purchase_id"].is_null());
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM purchases WHERE invoiceNumber='P-00004'"), 500.0);
    EXPECT_EQ(dueOf(supplier), 500);
    EXPECT_EQ(cashPosition(), 0);

    expectRefused([&] { pay(customer, 50, "S-00009"); }, "Invoice Not Found.");
    expectRefused([&] { pay(other, 200.5, "S-00009"); },
                  "Invoice due is 200.0. You can not pay more then the invoice due amount.");
    for (double bad : {0.0, -50.0}) expectRefused([&] { pay(other, bad, "S-00009"); }, "Enter the amount paid.");
    expectRefused([&] { pay(9999, 10); }, "Record not found.");
    pay(other, 200, "S-00009");
    EXPECT_EQ(db->scalar("SELECT isPaid FROM sales WHERE invoiceNumber='S-00009'"), 0); // left as it was
}

TEST_F(DuesTest, collecting_on_a_walk_in_sale) {
    insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount, isPaid) VALUES (1, 'S-00012', 250, 0)");
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'S-00013', 90)", {customer});
    auto collect = [&](const char* invoice, const Json& amount) {
        return Api::post("collect-invoice-due", Json{{"invoiceNumber", invoice}, {"payDueAmount", amount},
                                                     {"payment_type_id", cash}, {"paymentDate", "2026-03-10T12:00:00"}})["data"];
    };
    expectRefused([&] { collect("S-00013", 10); }, "Invoice Not Found."); // a customer's sale goes through "dues"
    expectRefused([&] { collect("S-00012", "250.01"); }, "Invoice due is 250.0. You cannot pay more than the invoice due amount.");
    expectRefused([&] { collect("S-00012", "-100"); }, "Enter the amount paid.");
    const Json row = collect("S-00012", "250");
    EXPECT_TRUE(row["party"].is_null());
    EXPECT_EQ(row["dueAmountAfterPay"], 0.0);
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00012'"), 0.0);
    EXPECT_EQ(cashPosition(), 1250);
    EXPECT_EQ(Api::get("dues")["data"]["total"], 1);
}

TEST_F(DuesTest, who_owes_and_who_is_owed) {
    db->run("UPDATE parties SET due=120 WHERE id=?", {customer});
    insert("INSERT INTO parties (business_id, name, phone, type, due) VALUES (1, 'Dawa', '0733', 'Supplier', 900)");
    const Json all = Api::get("dues-list");
    EXPECT_EQ(all["total_receivable"], 120.0);
    EXPECT_EQ(all["total_payable"], 900.0);
    EXPECT_EQ(all["data"]["total"], 2);
    const Json suppliers = Api::get("dues-list?type=SUPPLIER");
    EXPECT_EQ(suppliers["total_receivable"], 0.0);
    EXPECT_EQ(suppliers["data"]["data"][0]["name"], "Dawa");

    for (int i = 1; i <= 12; ++i)
        insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount, meta) VALUES (1, ?, ?, '{\"notes\":null}')",
               {"S-" + std::to_string(i), i});
    const Json walkIns = Api::get("invoice-wise-dues");
    EXPECT_EQ(walkIns["data"]["data"].size(), 10u);
    EXPECT_EQ(walkIns["total_receivable"], 75.0); // 12 + 11 + ... + 3: the page only
    EXPECT_TRUE(walkIns["data"]["data"][0]["meta"].is_object());
}

} // namespace
} // namespace tillora
