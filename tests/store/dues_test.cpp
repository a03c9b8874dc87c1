/*
 * Exercises the routes that take in money owed: "dues" for a named party, "collect-invoice-due"
 * for a sale without a party, and "party-payment" for several pieces in one request. The tests
 * seed parties, sales and purchases by SQL or through the API, send payments, then read balances,
 * cash position and audit log back. A payment lowers the invoice or the opening balance, lowers
 * the party's due with it, and moves cash up for a customer or down for a supplier. Cash figures
 * written as literals build on a starting position of 1000.
 */
#include "store/helpers.h"
#include "store/sales_fixture.h"

namespace tillora {
namespace {

using test::expectRefused;

class DuesTest : public test::ShopTest {
protected:
    // Leaving invoice null omits invoiceNumber from the form altogether, which is how a payment
    // against the opening balance is asked for. Payment method and date are fixed, so calls differ
    // in party, amount and invoice alone.
    Json pay(int64_t party, double amount, const Json& invoice = nullptr) {
        Json form = {{"party_id", std::to_string(party)}, {"payDueAmount", amount}, {"payment_type_id", cash},
                     {"paymentDate", "2026-03-10T12:00:00"}};
        if (!invoice.is_null()) form["invoiceNumber"] = invoice;
        return Api::post("dues", form)["data"];
    }
};

TEST_F(DuesTest, a_payment_against_the_opening_balance) {
    // Of the 800 due, 300 is opening balance and the other 500 can't be paid without naming an
    // invoice. That caps a payment without an invoice at 300, so 300.01 is refused although the
    // party owes far more.
    db->run("UPDATE parties SET due=800, opening_balance=300 WHERE id=?", {customer});
    expectRefused([&] { pay(customer, 300.01); }, "You can pay only 300.00, without selecting an invoice.");
    const Json row = pay(customer, 300);
    // totalDue is the due before this payment and dueAmountAfterPay the due after it: 800 - 300 =
    // 500.
    EXPECT_EQ(row["totalDue"], 800.0);
    EXPECT_EQ(row["dueAmountAfterPay"], 500.0);
    EXPECT_EQ(row["party"]["name"], "Wanjiru");
    EXPECT_EQ(row["payment_type"]["name"], "Cash");
    EXPECT_EQ(row["paymentDate"], "2026-03-10 12:00:00");
    EXPECT_EQ(dueOf(customer), 500);
    // The same 300 comes off both columns: due falls to 500 and opening_balance to zero. Lowering
    // one without the other would let the party pay the opening balance twice.
    EXPECT_EQ(db->scalar("SELECT opening_balance FROM parties WHERE id=?", {customer}), 0.0);
    // 1000 at the start plus the 300 taken; the refused 300.01 added nothing.
    EXPECT_EQ(cashPosition(), 1300);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added debt payment'"), "paid 300.00");
}

TEST_F(DuesTest, payments_on_invoices_of_the_right_party) {
    // The supplier's due equals the purchase inserted below, so a payment on that invoice has to
    // lower two stored figures in step.
    const int64_t supplier = insert("INSERT INTO parties (business_id, name, phone, type, due) VALUES (1, 'Dawa', '0733', 'Supplier', 1500)");
    const int64_t other = insert("INSERT INTO parties (business_id, name, phone) VALUES (1, 'Otieno', '0744')");
    insert("INSERT INTO purchases (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'P-00004', 1500)", {supplier});
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount, isPaid) VALUES (1, ?, 'S-00009', 200, 0)", {other});

    // For a supplier the invoice number is looked up among purchases, so the answer links
    // purchase_id and leaves sale_id null.
    const Json row = pay(supplier, 1000, "P-00004");
    EXPECT_TRUE(row["sale_id"].is_null());
    EXPECT_FALSE(row["purchase_id"].is_null());
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM purchases WHERE invoiceNumber='P-00004'"), 500.0);
    EXPECT_EQ(dueOf(supplier), 500);
    // Paying a supplier takes money out: 1000 - 1000 = 0.
    EXPECT_EQ(cashPosition(), 0);

    // S-00009 exists but belongs to the other party. It is answered like an unknown number, so a
    // payment can't settle someone else's invoice.
    expectRefused([&] { pay(customer, 50, "S-00009"); }, "Invoice Not Found.");
    expectRefused([&] { pay(other, 200.5, "S-00009"); },
                  "Invoice due is 200.00. You can not pay more then the invoice due amount.");
    for (double bad : {0.0, -50.0}) expectRefused([&] { pay(other, bad, "S-00009"); }, "Enter the amount paid.");
    expectRefused([&] { pay(9999, 10); }, "Record not found.");
    // Paying the full 200 leaves isPaid at the 0 it was inserted with. Whether an invoice is
    // settled has to be read from dueAmount, not from this flag.
    pay(other, 200, "S-00009");
    EXPECT_EQ(db->scalar("SELECT isPaid FROM sales WHERE invoiceNumber='S-00009'"), 0); // left as it was
}

TEST_F(DuesTest, collecting_on_a_walk_in_sale) {
    // No party_id makes this a walk-in sale; the next one names the customer and serves as the
    // case this route must turn away.
    insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount, isPaid) VALUES (1, 'S-00012', 250, 0)");
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'S-00013', 90)", {customer});
    // The amount is a Json value so that the calls below can send a number or text, the way a form
    // field arrives.
    auto collect = [&](const char* invoice, const Json& amount) {
        return Api::post("collect-invoice-due", Json{{"invoiceNumber", invoice}, {"payDueAmount", amount},
                                                     {"payment_type_id", cash}, {"paymentDate", "2026-03-10T12:00:00"}})["data"];
    };
    // The 10 would fit within the 90 owed, so the refusal can come from the party on the sale
    // alone.
    expectRefused([&] { collect("S-00013", 10); }, "Invoice Not Found."); // a customer's sale goes through "dues"
    expectRefused([&] { collect("S-00012", "250.01"); }, "Invoice due is 250.00. You cannot pay more than the invoice due amount.");
    expectRefused([&] { collect("S-00012", "-100"); }, "Enter the amount paid.");
    const Json row = collect("S-00012", "250");
    EXPECT_TRUE(row["party"].is_null());
    EXPECT_EQ(row["dueAmountAfterPay"], 0.0);
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00012'"), 0.0);
    // 1000 + 250: the refused attempts moved no cash.
    EXPECT_EQ(cashPosition(), 1250);
    EXPECT_EQ(Api::get("dues")["data"]["total"], 1);
}

// A credit document of 1,920.31, paid 1,665.35 on the invoice, then 593.62
// spread as the party screen does (254.96 on the invoice, the rest on the
// opening balance): every figure stays on the cent, the invoice is settled,
// and the next payment goes through.
TEST_F(DuesTest, payments_leave_every_balance_on_the_cent) {
    // Both sides run the same figures because sales and purchases keep their dues in separate
    // tables and move cash in opposite directions.
    for (const bool supplierSide : {false, true}) {
        SCOPED_TRACE(supplierSide ? "supplier" : "customer");
        // The "due" of 400 given at creation becomes the opening balance, which the last steps pay
        // down to zero.
        const int64_t party = asInt(Api::post("parties", Json{{"name", supplierSide ? "Dawa" : "Achieng"},
                                                              {"phone", supplierSide ? "0733000001" : "0700000001"},
                                                              {"type", supplierSide ? "Supplier" : "Retailer"},
                                                              {"due", "400"}})["data"]["id"]);
        // Read anew in each round, since the customer round has already moved the cash when the
        // supplier round starts.
        const double cashBefore = cashPosition();
        std::string invoice;
        if (supplierSide) {
            invoice = asText(Api::post("purchase", Json{{"products", Json::array({{{"product_id", amoxil}, {"quantities", 1},
                                                                                   {"purchase_with_tax", 1920.31}}})},
                                                        {"purchaseDate", "2026-03-10"}, {"party_id", party},
                                                        {"totalAmount", 1920.31}, {"paidAmount", 0}, {"dueAmount", 1920.31}})
                                 ["data"]["invoiceNumber"]);
        } else {
            invoice = asText(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1, 1920.31)}), 1920.31, 0, party))
                                 ["data"]["invoiceNumber"]);
        }
        const std::string table = supplierSide ? "purchases" : "sales";
        // The table name is one of two literals chosen above, so joining it into the SQL is fine;
        // the invoice number is bound as a parameter.
        auto owed = [&] { return db->scalar("SELECT dueAmount FROM " + table + " WHERE invoiceNumber=?", {invoice}); };

        // 1920.31 - 1665.35 is 254.96 on paper, but a subtraction of doubles may land a hair
        // beside it. The comparison is exact, so the stored due has to be rounded to the cent
        // after the payment.
        pay(party, 1665.35, invoice);
        EXPECT_EQ(owed(), 254.96);
        // One cent over the remainder is refused and the exact remainder is taken. A due stored
        // slightly below 254.96 could wrongly refuse the second payment.
        expectRefused([&] { pay(party, 254.97, invoice); },
                      "Invoice due is 254.96. You can not pay more then the invoice due amount.");
        const Json row = pay(party, 254.96, invoice);
        EXPECT_EQ(row["dueAmountAfterPay"], 0.0);
        // The difference is left uncomputed on purpose of the check: 593.62 - 254.96 need not give
        // the double nearest 338.66, and the route still has to book 338.66.
        pay(party, 593.62 - 254.96);
        EXPECT_EQ(owed(), 0.0);
        // 400 - 338.66 = 61.34. With the invoice settled, the party's due and opening balance must
        // agree to the cent.
        EXPECT_EQ(dueOf(party), 61.34);
        EXPECT_EQ(db->scalar("SELECT opening_balance FROM parties WHERE id=?", {party}), 61.34);
        const Json open = Api::get("invoices?party_id=" + QString::number(party))["data"];
        // A settled invoice must vanish from the list of open ones; customers and suppliers have
        // their lists under different keys.
        EXPECT_EQ(open[supplierSide ? "purchases_dues" : "sales_dues"].size(), 0u);
        const double moved = 1665.35 + 593.62;
        // The document itself was booked with nothing paid, so the payments alone moved cash,
        // 2258.97 in total. The expected sum is rounded because adding doubles here could bring in
        // noise of its own.
        EXPECT_EQ(cashPosition(), roundTo(cashBefore + (supplierSide ? -moved : moved)));
        expectRefused([&] { pay(party, 61.35); }, "You can pay only 61.34, without selecting an invoice.");
        pay(party, 61.34);
        EXPECT_EQ(dueOf(party), 0.0);
    }
}

// A due left over as floating-point noise by older data counts as settled: no
// raw number in a message, no invoice still open for it.
TEST_F(DuesTest, a_leftover_under_half_a_cent_is_settled) {
    // 2.84e-14 is 2 to the power -45, the gap between neighbouring doubles from 128 to 256, so one
    // inexact subtraction is enough to leave it behind.
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'S-00001', ?)",
           {customer, 2.8421709430404007e-14});
    insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount) VALUES (1, 'S-00002', ?)", {-5.684341886080802e-14});
    // Noise of either sign must count as zero: the due is slightly above it and the opening
    // balance slightly below.
    db->run("UPDATE parties SET due=?, opening_balance=? WHERE id=?", {2.8421709430404007e-14, -5.684341886080802e-14, customer});
    EXPECT_EQ(Api::get("invoices?party_id=" + QString::number(customer))["data"]["sales_dues"].size(), 0u);
    EXPECT_EQ(Api::get("dues-list")["data"]["total"], 0);
    EXPECT_EQ(Api::get("invoice-wise-dues")["data"]["total"], 0);
    // 0.004 rounds to 0.00 and is turned away as no amount at all, before the invoice's due is
    // compared.
    expectRefused([&] { pay(customer, 0.004, "S-00001"); }, "Enter the amount paid.");
    // 0.01 is a real amount, so this one reaches the comparison with a due that counts as 0.00.
    expectRefused([&] { pay(customer, 0.01, "S-00001"); }, "Invoice due is 0.00. You can not pay more then the invoice due amount.");
    // The opening balance is slightly negative here, and the message must still read 0.00 without
    // a minus sign.
    expectRefused([&] { pay(customer, 0.01); }, "You can pay only 0.00, without selecting an invoice.");
}

// One payment spread over several invoices and the opening balance is one
// request: a piece the store refuses leaves none of the others booked.
TEST_F(DuesTest, a_party_payment_is_recorded_whole_or_not_at_all) {
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'S-00001', 1000)", {customer});
    insert("INSERT INTO sales (business_id, party_id, invoiceNumber, dueAmount) VALUES (1, ?, 'S-00002', 2000)", {customer});
    // The due is the sum of its parts: 1000 + 2000 on the invoices and 500 of opening balance.
    db->run("UPDATE parties SET due=3500, opening_balance=500 WHERE id=?", {customer});
    // The pieces travel as JSON text inside one form field. A null type becomes an empty
    // payment_type_id, which stands for a form sent with no method chosen.
    auto payment = [&](const Json& pieces, const Json& type) {
        return Api::form("party-payment", {{"party_id", std::to_string(customer)},
                                           {"payment_type_id", type.is_null() ? std::string() : asText(type)},
                                           {"paymentDate", "2026-03-10T12:00:00.125"},
                                           {"pieces", pieces.dump()}})["data"];
    };
    // Checks each figure a partly booked payment would have disturbed: the party's two balances,
    // both invoices, the cash and the collection rows.
    auto untouched = [&] {
        EXPECT_EQ(dueOf(customer), 3500);
        EXPECT_EQ(db->scalar("SELECT opening_balance FROM parties WHERE id=?", {customer}), 500.0);
        EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00001'"), 1000.0);
        EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00002'"), 2000.0);
        EXPECT_EQ(cashPosition(), 1000);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM due_collects"), 0);
    };
    // In the first three cases the opening piece of 1000.00 is valid by itself and a later one
    // fails, so a store that booked pieces one by one would leave the first behind. In the
    // repeated-invoice case the second piece must see the due already lowered to 0.00 by the
    // first.
    const struct {
        const char* what;
        Json pieces;
        Json type;
        QString message;
    } refused[] = {
        {"second piece over its invoice", Json::parse(R"([{"payDueAmount":"1000.00","invoiceNumber":"S-00001"},
                                                          {"payDueAmount":"2000.01","invoiceNumber":"S-00002"}])"),
         Json(cash), "Invoice due is 2000.00. You can not pay more then the invoice due amount."},
        {"the same invoice twice", Json::parse(R"([{"payDueAmount":"1000.00","invoiceNumber":"S-00001"},
                                                   {"payDueAmount":"1.00","invoiceNumber":"S-00001"}])"),
         Json(cash), "Invoice due is 0.00. You can not pay more then the invoice due amount."},
        {"rest over the opening balance", Json::parse(R"([{"payDueAmount":"1000.00","invoiceNumber":"S-00001"},
                                                          {"payDueAmount":"500.01"}])"),
         Json(cash), "You can pay only 500.00, without selecting an invoice."},
        {"no pieces", Json::array(), Json(cash), "Enter the amount paid."},
        {"no payment method", Json::parse(R"([{"payDueAmount":"10.00","invoiceNumber":"S-00001"}])"), Json(),
         "There is no payment method to record this payment in. Add one first."},
    };
    // The cases share one database, so each relies on the one before having left it unchanged.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        expectRefused([&] { payment(c.pieces, c.type); }, c.message);
        untouched();
    }

    const Json rows = payment(Json::parse(R"([{"payDueAmount":"1000.00","invoiceNumber":"S-00001"},
                                             {"payDueAmount":"2000.00","invoiceNumber":"S-00002"},
                                             {"payDueAmount":"250.50"}])"),
                              Json(mpesa));
    // Each piece gets its own row: two for the invoices and one for the opening balance.
    ASSERT_EQ(rows.size(), 3u);
    // The rows share one paymentDate, which marks them as a single payment.
    EXPECT_EQ(db->count("SELECT COUNT(DISTINCT paymentDate) FROM due_collects"), 1);
    // 3500 - 3250.50 = 249.50. The opening balance ends at the same figure, 500 - 250.50, because
    // both invoices are settled.
    EXPECT_EQ(dueOf(customer), 249.5);
    EXPECT_EQ(db->scalar("SELECT opening_balance FROM parties WHERE id=?", {customer}), 249.5);
    // 1000 + 3250.50: money taken through mpesa counts in the cash position too.
    EXPECT_EQ(cashPosition(), 4250.5);
    // Three rows but one audit entry, which carries the total and names what it was paid on.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM audit_log WHERE action='Added debt payment'"), 1);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added debt payment'"),
              "Wanjiru, paid 3250.50 on S-00001, S-00002, opening balance");
}

// A collection typed past the cent is taken to the cent: nothing is left
// owing as a fraction nobody can pay.
TEST_F(DuesTest, a_walk_in_collection_is_taken_to_the_cent) {
    // Booked as typed, 100.456 would leave a due of 0.004 with the wrong sign; rounded first, it
    // equals the 100.46 owed and clears it.
    insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount, isPaid) VALUES (1, 'S-00012', 100.46, 0)");
    const Json row = Api::form("collect-invoice-due", {{"invoiceNumber", "S-00012"}, {"payDueAmount", "100.456"},
                                                       {"payment_type_id", std::to_string(cash)},
                                                       {"paymentDate", "2026-03-10T12:00:00"}})["data"];
    EXPECT_EQ(row["payDueAmount"], 100.46);
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE invoiceNumber='S-00012'"), 0.0);
    EXPECT_EQ(cashPosition(), 1100.46);
}

TEST_F(DuesTest, who_owes_and_who_is_owed) {
    // A customer's due counts as receivable and a supplier's as payable, though both sit in the
    // same column.
    db->run("UPDATE parties SET due=120 WHERE id=?", {customer});
    insert("INSERT INTO parties (business_id, name, phone, type, due) VALUES (1, 'Dawa', '0733', 'Supplier', 900)");
    const Json all = Api::get("dues-list");
    EXPECT_EQ(all["total_receivable"], 120.0);
    EXPECT_EQ(all["total_payable"], 900.0);
    EXPECT_EQ(all["data"]["total"], 2);
    // The stored type is 'Supplier', so the filter has to match without regard to case. The totals
    // follow the filter, hence a receivable of zero.
    const Json suppliers = Api::get("dues-list?type=SUPPLIER");
    EXPECT_EQ(suppliers["total_receivable"], 0.0);
    EXPECT_EQ(suppliers["data"]["data"][0]["name"], "Dawa");

    // Dues of 1 to 12 add up to 78. The first page of ten holds 12 down to 3, which is 75, so a
    // total over the whole list would show.
    for (int i = 1; i <= 12; ++i)
        insert("INSERT INTO sales (business_id, invoiceNumber, dueAmount, meta) VALUES (1, ?, ?, '{\"notes\":null}')",
               {"S-" + std::to_string(i), i});
    const Json walkIns = Api::get("invoice-wise-dues");
    EXPECT_EQ(walkIns["data"]["data"].size(), 10u);
    EXPECT_EQ(walkIns["total_receivable"], 75.0); // 12 + 11 + ... + 3: the page only
    // meta is stored as JSON text and must come back parsed, not as a string.
    EXPECT_TRUE(walkIns["data"]["data"][0]["meta"].is_object());
}

} // namespace
} // namespace tillora
