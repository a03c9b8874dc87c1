/*
 * Exercises buying stock, changing or deleting a purchase and sending goods back to a supplier, by
 * posting request bodies through Api and then reading the database and the balances. The fixture
 * adds one supplier to the shop; `buy` makes a product line and `purchase` wraps lines, total and
 * payment into a body that post and put both accept. Results are checked on several sides: batch
 * stock, the supplier's due, the cash position, the controlled register and the stored rows.
 * Refusals are checked with their message, mostly followed by proof that nothing moved.
 */
#include "store/helpers.h"
#include "store/sales_fixture.h"

namespace tillora {
namespace {

using test::expectRefused;

// The supplier starts with nothing due and the cash position at 1,000, so the tests can compare
// against plain figures such as -1000 after 2,000 is paid.
class PurchasesTest : public test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        supplier = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Dawa Ltd', '0733000111', 'Supplier')");
    }
    // A null batch leaves `batch_no` out of the line altogether, while an empty string is sent as
    // such; a null expiry is still sent, as null. The cost stands for the price both with and
    // without tax, and the selling prices follow from it: 40 gives 60, 52 and 48.
    Json buy(int64_t product, const Json& batch, double qty, const Json& expiry = "2028-01-31", double cost = 40) const {
        Json l = {{"product_id", product}, {"quantities", qty}, {"purchase_without_tax", cost}, {"purchase_with_tax", cost},
                  {"sales_price", cost * 1.5}, {"wholesale_price", cost * 1.3}, {"dealer_price", cost * 1.2},
                  {"profit_percent", 50}, {"expire_date", expiry}, {"mfg_date", "2026-01-01"}};
        if (!batch.is_null()) l["batch_no"] = batch;
        return l;
    }
    // The total is taken as given and not added up from the lines, so a caller may pass one that
    // differs from cost times quantity. Whatever is not paid becomes the due. Without explicit
    // payments, the body carries one cash payment of the paid amount, written as JSON text inside
    // the field.
    Json purchase(const Json& lines, double total, double paid, const Json& payments = nullptr) const {
        return {{"products", lines}, {"purchaseDate", "2026-03-10"}, {"party_id", std::to_string(supplier)},
                {"totalAmount", total}, {"paidAmount", paid}, {"dueAmount", total - paid},
                {"payment_types", payments.is_null() ? Json(Json::array({{{"payment_type_id", cash}, {"amount", paid}}}).dump())
                                                     : payments}};
    }
    int64_t supplier = 0;
};

TEST_F(PurchasesTest, stock_comes_in_by_exact_batch_with_the_lines_prices) {
    const Json first = Api::post("purchase", purchase(Json::array({buy(paracetamol, "B7", 100, "2028-01-31", 40)}), 4000, 4000))["data"];
    EXPECT_EQ(first["invoiceNumber"], "P-00001");
    const int64_t b7 = asInt(db->scalar("SELECT id FROM stocks WHERE batch_no='B7'"));
    EXPECT_EQ(stockOf(b7), 100);
    EXPECT_EQ(first["details"][0]["stock_id"], b7);
    EXPECT_EQ(first["details"][0]["product"]["productName"], "Paracetamol 500mg");
    EXPECT_EQ(first["party"], (Json{{"id", supplier}, {"name", "Dawa Ltd"}, {"phone", "0733000111"}}));
    // The payment's reference is built from the purchase's row id, not from its invoice number
    // P-00001.
    EXPECT_EQ(first["payment_types"][0]["pivot"]["ref_code"], "P-" + std::to_string(asInt(first["id"])));

    // The order receiving screen sends the payments as a list, not as text.
    Api::post("purchase", purchase(Json::array({buy(paracetamol, "B7", 100, "2029-05-31", 42)}), 4200, 4200,
                                   Json::array({{{"payment_type_id", cash}, {"amount", 4200}}})));
    // The second delivery names the same batch, so its 100 units join the first 100, and its
    // expiry and cost replace the earlier ones.
    const Json batch = *db->queryOne("SELECT * FROM stocks WHERE id=?", {b7});
    EXPECT_EQ(batch["productStock"], 200.0);
    EXPECT_EQ(batch["expire_date"], "2029-05-31");
    EXPECT_EQ(batch["purchase_with_tax"], 42.0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM purchase_payment_types"), 2);

    // A line without a batch number goes into the batch without one; without
    // an expiry it keeps the batch's date.
    Api::post("purchase", purchase(Json::array({buy(amoxil, nullptr, 5, "")}), 200, 200));
    EXPECT_EQ(stockOf(amoxilBatch), 15);
    // The date is set by hand so that the next purchase, which brings no expiry, has something it
    // could wrongly wipe out.
    db->run("UPDATE stocks SET expire_date='2027-07-31' WHERE id=?", {amoxilBatch});
    // Here the batch number is an empty string where the purchase above left it out; both must
    // reach the same batch, 15 + 5 = 20.
    Api::post("purchase", purchase(Json::array({buy(amoxil, "", 5, nullptr)}), 200, 200));
    EXPECT_EQ(db->scalar("SELECT expire_date FROM stocks WHERE id=?", {amoxilBatch}), "2027-07-31");
    EXPECT_EQ(stockOf(amoxilBatch), 20);
}

// Stock of a controlled medicine bought in is a receipt on its register, in
// the purchase's own transaction, with the balance carried on; an order
// received the same way; an edit adds only what it adds; a purchase refused
// part-way leaves no receipt.
TEST_F(PurchasesTest, a_controlled_medicine_bought_in_is_received_on_its_register) {
    const int64_t diazepam = insert("INSERT INTO products (business_id, productName, meta) VALUES (1, 'Diazepam 10mg "
                                    "Tablets', '{\"schedule\":\"DDA\"}')");
    // The second product gets a schedule too, which shows that having one is not enough to reach
    // the register.
    db->run("UPDATE products SET meta='{\"schedule\":\"POM\"}' WHERE id=?", {amoxil});
    // Runs the query afresh at each call. Ordering by id makes the index the order of posting, so
    // the newest receipt is last.
    const auto rows = [&] {
        return db->query("SELECT drug_name, schedule, direction, quantity, balance, supplier_invoice, pharmacist, notes "
                         "FROM controlled_register ORDER BY id");
    };

    // The drug is split over two batches with another product between them, yet it must come out
    // as a single receipt of 100 + 20 = 120.
    Json bought = purchase(Json::array({buy(diazepam, "DZ1", 100), buy(amoxil, nullptr, 5), buy(diazepam, "DZ2", 20)}),
                           4000, 4000);
    // The register takes INV-778 out of this text as the supplier's invoice, and also keeps the
    // whole note behind the purchase number.
    bought["note"] = "Supplier invoice INV-778";
    const Json first = Api::post("purchase", bought)["data"];
    auto r = rows();
    ASSERT_EQ(r.size(), 1u); // one row for the drug, none for the prescription-only medicine
    EXPECT_EQ(r[0]["drug_name"], "Diazepam 10mg Tablets");
    EXPECT_EQ(r[0]["schedule"], "Narcotic (DDA)");
    EXPECT_EQ(r[0]["direction"], "Received");
    EXPECT_EQ(r[0]["quantity"], 120.0);
    EXPECT_EQ(r[0]["balance"], 120.0);
    EXPECT_EQ(r[0]["supplier_invoice"], "INV-778");
    EXPECT_EQ(r[0]["pharmacist"], db->scalar("SELECT name FROM users WHERE id=?", {owner.id}));
    EXPECT_EQ(r[0]["notes"], "Purchase P-00001, Supplier invoice INV-778");

    // An order received into stock posts the same road.
    db->run("INSERT INTO documents (business_id, doc_type, doc_no, status, party_id) VALUES (1, 'PO', 'PO-00001', "
            "'Sent', ?)",
            {supplier});
    Json order = purchase(Json::array({buy(diazepam, "DZ1", 30)}), 1200, 1200);
    // The id has to be read before anything else is inserted, or it would point at another row.
    order["order_id"] = db->lastInsertId();
    order["note"] = "From PO-00001";
    Api::post("purchase", order);
    r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]["quantity"], 30.0);
    EXPECT_EQ(r[1]["balance"], 150.0);
    // This note names no supplier invoice, so the purchase's own number stands in its place.
    EXPECT_EQ(r[1]["supplier_invoice"], "P-00002");

    // An edit that raises the quantity receives the difference; one that
    // lowers it adds no receipt.
    Json edited = bought;
    // The body still holds all three lines. The drug goes from 120 to 130 on this purchase, so 10
    // is received and the balance moves from 150 to 160.
    edited["products"][0]["quantities"] = 110;
    Api::put(QStringLiteral("purchase/%1").arg(asInt(first["id"])), edited);
    r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2]["quantity"], 10.0);
    EXPECT_EQ(r[2]["balance"], 160.0);

    // A purchase refused on a later line leaves no receipt behind.
    Json refused = purchase(Json::array({buy(diazepam, "DZ3", 10), buy(424242, nullptr, 1)}), 400, 400);
    EXPECT_ANY_THROW(Api::post("purchase", refused));
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(PurchasesTest, balances_move_and_a_sold_purchase_stays) {
    const int64_t id = asInt(Api::post("purchase", purchase(Json::array({buy(paracetamol, "B7", 100)}), 5000, 2000))["data"]["id"]);
    EXPECT_EQ(dueOf(supplier), 3000);
    // 1,000 at the start less the 2,000 paid; the unpaid 3,000 touches only the supplier's due.
    EXPECT_EQ(cashPosition(), -1000);
    const QString path = "purchase/" + QString::number(id);

    const int64_t b7 = asInt(db->scalar("SELECT id FROM stocks WHERE batch_no='B7'"));
    db->run("UPDATE stocks SET productStock=99 WHERE id=?", {b7}); // one unit sold
    expectRefused([&] { Api::del(path); }, "Some of this purchase has already been sold, so it cannot be deleted.");
    // Taking 100 off and putting 10 on would still leave 9 in stock, but the change is refused
    // because the 100 units bought are no longer all there.
    expectRefused([&] { Api::put(path, purchase(Json::array({buy(paracetamol, "B7", 10)}), 500, 500)); },
                  "Some of this purchase has already been sold, so it cannot be changed.");
    EXPECT_EQ(stockOf(b7), 99);

    // With the unit back, the very edit refused above goes through.
    db->run("UPDATE stocks SET productStock=100 WHERE id=?", {b7});
    const Json edited = Api::put(path, purchase(Json::array({buy(paracetamol, "B7", 10)}), 500, 500))["data"];
    EXPECT_EQ(edited["invoiceNumber"], "P-00001");
    EXPECT_EQ(stockOf(b7), 10);
    EXPECT_EQ(dueOf(supplier), 0);
    // The edit replaces the old payment instead of adding to it: 1,000 - 500, with the earlier
    // 2,000 given back.
    EXPECT_EQ(cashPosition(), 500);
    Api::del(path);
    EXPECT_EQ(stockOf(b7), 0);
    EXPECT_EQ(cashPosition(), 1000);
    for (const char* t : {"purchases", "purchase_details", "purchase_payment_types"})
        EXPECT_EQ(db->scalar(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
}

TEST_F(PurchasesTest, returns_to_the_supplier_clear_the_due_first) {
    const Json p = Api::post("purchase", purchase(Json::array({buy(paracetamol, "B7", 100)}), 5000, 2000))["data"];
    const int64_t id = asInt(p["id"]);
    const int64_t lineId = asInt(p["details"][0]["id"]);
    const int64_t b7 = asInt(p["details"][0]["stock_id"]);
    // The return must find its stock through the id kept on the purchase line; a lookup by batch
    // number would miss it now.
    db->run("UPDATE stocks SET batch_no='B7-relabelled' WHERE id=?", {b7}); // still the line's batch
    auto form = [&](double qty, double amount) {
        return Json{{"purchase_id", std::to_string(id)}, {"purchase_detail_id", {lineId}}, {"return_qty", {qty}},
                    {"return_amount", {amount}}, {"return_date", "2026-03-11"}, {"totalAmount", 5000 - amount},
                    {"paidAmount", 1500}, {"dueAmount", 0}};
    };
    // 70 of 100 units from a 5,000 purchase come to 3,500: the first 3,000 clears the due and the
    // other 500 comes back as cash.
    const Json first = Api::post("purchases-return", form(70, 3500))["data"];
    EXPECT_EQ(first["invoice_no"], "PR-00001");
    EXPECT_EQ(dueOf(supplier), 0);
    EXPECT_EQ(cashPosition(), -500); // 1000 - 2000 paid + 500 refunded
    EXPECT_EQ(stockOf(b7), 30);
    const Json after = Api::get("purchase/" + QString::number(id))["data"];
    // Read through Api, the purchase keeps its total from before the return, while the line's
    // quantity is what remains, 100 - 70.
    EXPECT_EQ(after["purchase_data"]["totalAmount"], 5000.0);
    EXPECT_EQ(after["details"][0]["quantities"], 30);
    EXPECT_EQ(after["purchase_returns_count"], 1);

    expectRefused([&] { Api::post("purchases-return", form(31, 10)); }, "Paracetamol 500mg: only 30 can still be returned.");
    // The line would still allow 30, so with 5 in stock a return of 10 can fail only on the stock
    // check.
    db->run("UPDATE stocks SET productStock=5 WHERE id=?", {b7});
    expectRefused([&] { Api::post("purchases-return", form(10, 10)); }, "Not enough stock left to return that quantity.");
    expectRefused([&] { Api::post("purchases-return", form(-1, 10)); }, "A returned quantity can't be negative.");
    // Exactly the stock that is left may go back.
    Api::post("purchases-return", form(5, 100));
    EXPECT_EQ(Api::get("purchase/" + QString::number(id))["data"]["purchase_data"]["totalAmount"], 5000.0);
    // Two returns went through; the three refused ones added none.
    EXPECT_EQ(Api::get("purchases-return")["data"].size(), 2u);
    EXPECT_EQ(integrity(*db), "ok");
}

// What goes back to the supplier is worked out from the stored purchase,
// line by line, and any split of it gives back the line's whole worth; the
// figures the form sends are not stored.
TEST_F(PurchasesTest, a_return_to_the_supplier_is_settled_by_the_store_to_the_cent) {
    // 2.5 x 436.67 (1,091.675) and 7 x 12.3457, less 0.50: 1,177.59, 1,000 paid.
    Json lines = Json::array({buy(paracetamol, "B7", 2.5, "2028-01-31", 436.67), buy(amoxil, nullptr, 7, "2028-01-31", 12.3457)});
    Json body = purchase(lines, 1177.59, 1000);
    body["discountAmount"] = 0.5;
    body["dueAmount"] = 1177.59 - 1000; // as the screen's arithmetic leaves it
    const Json p = Api::post("purchase", body)["data"];
    // In binary, 1177.59 - 1000 falls slightly short of 177.59, so the due must be rounded to the
    // cent on its way in.
    EXPECT_EQ(p["dueAmount"], 177.59);
    EXPECT_EQ(dueOf(supplier), 177.59);
    const double before = cashPosition();
    // Only the line and the quantity are meaningful here. The amounts are deliberately absurd, so
    // a figure copied from the form would stand out in the result, which is read from the newest
    // return row.
    auto giveBack = [&](int lineNo, double qty) {
        Api::post("purchases-return", Json{{"purchase_id", std::to_string(asInt(p["id"]))},
                                           {"purchase_detail_id", {p["details"][lineNo]["id"]}}, {"return_qty", {qty}},
                                           {"return_amount", {12345}}, {"dueAmount", 7}, {"paidAmount", 8000},
                                           {"totalAmount", -40}, {"discountAmount", 0}});
        return db->scalar("SELECT return_amount FROM purchase_return_details ORDER BY id DESC LIMIT 1");
    };
    // Line 0 is worth 1,091.68 less its share of the discount (0.47): 1,091.21.
    EXPECT_EQ(giveBack(0, 1), 436.48);
    const Json after = *db->queryOne("SELECT * FROM purchases WHERE id=?", {p["id"]});
    EXPECT_EQ(after["dueAmount"], 0.0);
    EXPECT_EQ(after["paidAmount"], 741.11);
    EXPECT_EQ(after["totalAmount"], 741.11);
    EXPECT_EQ(dueOf(supplier), 0.0);
    EXPECT_EQ(cashPosition(), roundTo(before + 258.89));
    EXPECT_EQ(giveBack(0, 1.5), 654.73);
    EXPECT_EQ(giveBack(1, 7), 86.38);
    const Json emptied = *db->queryOne("SELECT * FROM purchases WHERE id=?", {p["id"]});
    EXPECT_EQ(emptied["totalAmount"], 0.0);
    EXPECT_EQ(emptied["paidAmount"], 0.0);
    EXPECT_EQ(cashPosition(), roundTo(before + 1000));
}

// A purchase paid off in part through a supplier payment keeps that payment:
// changing the purchase is refused the way deleting it is.
TEST_F(PurchasesTest, a_purchase_with_a_payment_on_it_cannot_be_changed) {
    const Json p = Api::post("purchase", purchase(Json::array({buy(paracetamol, "B7", 10)}), 831.92, 0))["data"];
    // The invoice number ties the payment to this purchase, so both the supplier's balance and the
    // purchase's own due fall from 831.92 to 431.92.
    Api::post("dues", Json{{"party_id", std::to_string(supplier)}, {"payDueAmount", "400"},
                           {"invoiceNumber", p["invoiceNumber"]}, {"payment_type_id", cash}});
    const QString path = "purchase/" + QString::number(asInt(p["id"]));
    // The body is the same as the one first posted, so it is the payment alone that causes the
    // refusal.
    expectRefused([&] { Api::put(path, purchase(Json::array({buy(paracetamol, "B7", 10)}), 831.92, 0)); },
                  "This purchase has debt payments on record and cannot be changed.");
    EXPECT_EQ(dueOf(supplier), 431.92);
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM purchases WHERE id=?", {p["id"]}), 431.92);
}

TEST_F(PurchasesTest, refusals_leave_nothing) {
    db->run("INSERT INTO parties (business_id, name, phone, type) VALUES (2, 'Theirs', '0700', 'Supplier')");
    Json noSupplier = purchase(Json::array({buy(paracetamol, "B7", 1)}), 40, 40);
    noSupplier["party_id"] = "abc";
    Json strangerSupplier = noSupplier;
    // This party exists but belongs to business 2, and it gets the same message as an id that is
    // no number. Its id must be read before another insert takes place.
    strangerSupplier["party_id"] = db->lastInsertId();
    Json noDate = purchase(Json::array({buy(paracetamol, "B7", 1)}), 40, 40);
    noDate.erase("purchaseDate");
    const std::vector<std::pair<Json, QString>> cases = {
        {purchase(Json::array(), 0, 0), "Add at least one medicine to the purchase."},
        {noDate, "The purchase date is required."},
        {noSupplier, "Select a supplier for this purchase."},
        {strangerSupplier, "Select a supplier for this purchase."},
        {purchase(Json::array({buy(paracetamol, "B7", -5)}), 40, 40), "A purchase line can't have a negative quantity."},
    };
    for (const auto& [body, message] : cases) expectRefused([&] { Api::post("purchase", body); }, message);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM purchases"), 0);
    // No batch was created either, so a refused line does not leave an empty one behind.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM stocks WHERE batch_no='B7'"), 0);
    EXPECT_EQ(cashPosition(), 1000);
}

} // namespace
} // namespace tillora
