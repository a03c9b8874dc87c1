// The money rules of completion as tables: payments that add up to what was
// paid, the request's keys, the split of each line over its batches, the
// prescription details a sale needs.
#include "desk/devices/customer_display.h"
#include "desk/selling/invoices.h"
#include "desk/devices/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/segmented.h"
#include "desk/kit/states.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/swahili.h"
#include "desk/printing/print_settings.h"
#include "platform/raw_print.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/register_rows.h"
#include "till/pos_screen.h"
#include "till/till_complete.h"
#include "till/till_guard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tillora::test {
namespace {

// Builds a sale in memory and follows it through checkout: saleRefusal decides whether it may go,
// saleRequest turns it into the request body, splitOverBatches divides its lines over stock rows,
// and SaleAttempt gives the body an id. The tests call these separately, so a body built by
// saleRequest does not imply that saleRefusal passed. The fixture fixes the clock at 2026-12-14
// 10:00, the day the batch dates are set around, and offers cash (1) and M-Pesa (2). The sale is
// one member reused across the cases of a table, so a loop must set again whatever an earlier case
// changed.
class CompletionTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        setNow(QStringLiteral("2026-12-14 10:00:00"));
        biz = signIn();
        // The types go in before resetPays, which starts the payments over; row 0 is then the cash
        // row that typePay(0, ...) writes to in the tests.
        sale.payTypes = {Json{{"id", 1}, {"name", "Cash"}}, Json{{"id", 2}, {"name", "M-Pesa"}}};
        sale.resetPays();
    }
    TillLine line(int64_t productId, const QString& name, double qty, double price) {
        TillLineFields f;
        f.productId = productId;
        f.name = name;
        f.price = price;
        f.retail = price;
        f.qty = qty;
        // Far above the quantities used here, and no limit on the split: the case with 25 sellable
        // is decided by the stock rows, not by this 1000.
        f.stock = 1000;
        return TillLine(f);
    }
    int64_t biz = 0;
    TillSale sale;
};

TEST_F(CompletionTest, payments_add_up_to_the_amount_paid_and_change_comes_only_out_of_cash) {
    struct Case {
        const char* what;
        double cashPaid;
        std::optional<double> mpesaPaid;
        bool customer;
        double paid, due, change;
        bool isPaid;
        std::string payments;
    };
    // Change is taken off the cash row: 500 cash and 700 M-Pesa on 1,000 leave 200 over, so cash
    // is sent as 300 and M-Pesa stays 700. Paid and due add up to the total of 1,000 in each case.
    // The cases with an amount left due have a customer to carry it, and a payment of 0 is left
    // out, giving [].
    const std::vector<Case> cases = {
        {"1,500 cash on 1,000", 1500, std::nullopt, false, 1000, 0, 500, true, R"([{"payment_type_id":1,"amount":1000.0}])"},
        {"cash 500 and M-Pesa 700 on 1,000", 500, 700, false, 1000, 0, 200, true,
         R"([{"payment_type_id":1,"amount":300.0},{"payment_type_id":2,"amount":700.0}])"},
        {"400 of 1,000 on credit", 400, std::nullopt, true, 400, 600, 0, false, R"([{"payment_type_id":1,"amount":400.0}])"},
        {"exactly paid", 1000, std::nullopt, false, 1000, 0, 0, true, R"([{"payment_type_id":1,"amount":1000.0}])"},
        {"nothing paid on credit", 0, std::nullopt, true, 0, 1000, 0, false, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale.lines = {line(1, "Amoxil", 10, 100)};
        // Clears the payments of the case before; without it the 700 M-Pesa of the second case
        // would stay in the third.
        sale.resetPays();
        sale.customer = c.customer ? std::optional<Json>(Json{{"id", 7}, {"name", "Achieng"}, {"phone", "0712"}})
                                   : std::nullopt;
        sale.typePay(0, fmt(c.cashPaid));
        if (c.mpesaPaid) sale.addPay(2, "M-Pesa", *c.mpesaPaid);
        EXPECT_EQ(saleRefusal(sale), std::nullopt);
        const Json body = saleRequest(sale, Json::array(), "2026-12-14T10:00:00.000");
        EXPECT_EQ(asDouble(body["totalAmount"]), 1000);
        EXPECT_EQ(asDouble(body["paidAmount"]), c.paid);
        EXPECT_EQ(asDouble(body["dueAmount"]), c.due);
        EXPECT_EQ(asDouble(body["change_amount"]), c.change);
        EXPECT_EQ(body["isPaid"].get<bool>(), c.isPaid);
        // Compared as text, so the key order and the 1000.0 form of the amounts count too.
        EXPECT_EQ(asText(body["payment_types"]), c.payments);
    }
    // With no cash row the change has nowhere to come from: refused.
    sale.lines = {line(1, "Amoxil", 10, 100)};
    sale.resetPays();
    // Cash stays as a row with 0. The 1200 from M-Pesa on 1000 leaves 200 over, more than that row
    // can give back.
    sale.typePay(0, "0");
    sale.addPay(2, "M-Pesa", 1200);
    EXPECT_TRUE(saleRefusal(sale).value_or("").startsWith("Change of KSh 200.00 can only be given from cash"));
}

// Each refusal of the till reads in Swahili on a Swahili window, its figures
// and names kept: the toast looks the refusal up whole.
TEST_F(CompletionTest, every_sale_refusal_reads_in_swahili) {
    struct Case {
        const char* name;
        std::function<void(TillSale&)> make;
        const char* swahili;
    };
    // The figures in the sentences follow from the inputs: 150 off a line of 1 x 100, 300 off a
    // bill of 100, and 1,200 paid on 10 x 100, which leaves change of 200.
    const std::vector<Case> cases = {
        {"no quantity", [this](TillSale& s) { s.lines = {line(1, "Amoxil", 0, 100)}; },
         "Kagua idadi na bei kwenye kila mstari."},
        {"line discount not a number",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.lines[0].discText = "abc";
         },
         "Amoxil: punguzo si kiasi."},
        {"line discount above the line",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.lines[0].discText = "150";
         },
         "Amoxil: punguzo la KSh 150.00 ni zaidi ya kiasi cha mstari cha KSh 100.00."},
        {"bill discount not a number",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.billDiscText = "abc";
         },
         "Punguzo la jumla si kiasi."},
        {"bill percent above 100",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.billPercent = true;
             s.billDiscText = "120";
         },
         "Punguzo la jumla haliwezi kuzidi 100%."},
        {"bill discount above the bill",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.billDiscText = "300";
         },
         "Punguzo la jumla la KSh 300.00 ni zaidi ya bili ya KSh 100.00."},
        {"payment not a number",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.addPay(2, "M-Pesa");
             s.typePay(s.pays.size() - 1, "abc");
         },
         "M-Pesa: kiasi si nambari."},
        {"not fully paid without a customer",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 1, 100)};
             s.typePay(0, "40");
         },
         "Mauzo haya hayajalipwa kikamilifu. Chagua mteja ili salio liwekwe kwenye akaunti yake."},
        {"change from M-Pesa",
         [this](TillSale& s) {
             s.lines = {line(1, "Amoxil", 10, 100)};
             s.typePay(0, "0");
             s.addPay(2, "M-Pesa", 1200);
         },
         "Chenji ya KSh 200.00 inaweza kutolewa kutoka pesa taslimu tu. Punguza malipo mengine hadi kiasi kinachodaiwa."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillSale s;
        s.payTypes = sale.payTypes;
        s.resetPays();
        c.make(s);
        const std::optional<QString> refusal = saleRefusal(s);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(tlTrFor("sw", *refusal), QString::fromUtf8(c.swahili));
    }
}

TEST_F(CompletionTest, the_body_carries_its_keys_in_order_and_the_mpesa_references_in_capitals) {
    sale.lines = {line(1, "Amoxil", 3, 100)};
    // 3 x 100 less 10 percent is 270, so two M-Pesa payments of 135 pay it in full and cash is set
    // to 0. The cash row is then left out of the body, which is why two payments are expected
    // though the sale holds three rows.
    sale.billPercent = true;
    sale.billDiscText = "10";
    sale.syncCash("2026-12-14");
    sale.typePay(0, "0");
    sale.addPay(2, "M-Pesa", 135);
    sale.setPayRef(1, "qwe12rty ");
    sale.addPay(2, "M-Pesa", 135);
    sale.setPayRef(2, " asd34fgh");
    const Json body = saleRequest(sale, Json::array(), "2026-12-14T10:00:00.000");
    std::vector<std::string> keys;
    // Iterating shows the order in which the body keeps its keys; a Json that sorted them by name
    // would fail, as party_id would not come first.
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"party_id", "saleDate", "sold_at", "discountAmount", "discount_type",
                                              "discount_percent", "totalAmount", "actual_total_amount", "paidAmount",
                                              "dueAmount", "change_amount", "tax_amount", "isPaid", "notes",
                                              "customer_phone", "products", "payment_types"}));
    EXPECT_EQ(body["notes"], "Ref: QWE12RTY, ASD34FGH");
    // Each code also goes with its own payment, in its own field.
    const Json pays = Json::parse(asText(body["payment_types"]));
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0]["mpesa_code"], "QWE12RTY");
    EXPECT_EQ(pays[1]["mpesa_code"], "ASD34FGH");
    EXPECT_EQ(body["discount_type"], "percentage");
    EXPECT_EQ(asDouble(body["discount_percent"]), 10);
    // The typed 10 is kept as the percent, and its money value of 30 goes in separately.
    EXPECT_EQ(asDouble(body["discountAmount"]), 30);
    EXPECT_EQ(asDouble(body["totalAmount"]), 270);
    EXPECT_TRUE(body["party_id"].is_null());
}

TEST_F(CompletionTest, each_line_is_split_over_its_sellable_batches_earliest_expiry_first) {
    auto product = [&](const char* name) {
        db().run("INSERT INTO products (business_id, productName, meta) VALUES (?, ?, '{}')", {biz, name});
        return db().lastInsertId();
    };
    // An empty expiry is stored as NULL, not as empty text, which is what makes a batch undated.
    auto batch = [&](int64_t p, double stock, const char* expiry, const char* number) {
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, "
                 "purchase_with_tax, batch_no) VALUES (?, ?, ?, ?, 10, 6, ?)",
                 {biz, p, stock, expiry[0] ? Json(expiry) : Json(), number});
    };
    const int64_t twoBatches = product("Two batches");
    // The later batch is inserted first, so row order can't give the expected result. 30 units
    // take the 20 of EARLY and 10 of LATE; the discount of 30 follows the quantities at 1 a unit,
    // as 20 and 10.
    batch(twoBatches, 50, "2027-06-30", "LATE");
    batch(twoBatches, 20, "2027-01-31", "EARLY");
    const int64_t undated = product("Undated last");
    // Also inserted ahead of the dated batch: 7 units must empty the 5 of TODAY before taking 2
    // from here.
    batch(undated, 5, "", "NODATE");
    batch(undated, 5, "2026-12-14", "TODAY"); // expires today: still sold
    // Holds 40 units, of which the 20 of GOOD and 5 of REST can be sold: EXPIRED ended the day
    // before and HELD is on hold. The 30 asked for are refused as a whole, not cut to 25.
    const int64_t short_ = product("Only 25");
    batch(short_, 20, "2027-01-31", "GOOD");
    batch(short_, 10, "2026-12-13", "EXPIRED");
    batch(short_, 5, "2027-02-28", "HELD");
    batch(short_, 5, "", "REST");
    db().run("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (?, ?, 'HELD')", {biz, short_});

    struct Case {
        const char* what;
        int64_t product;
        double qty;
        double disc;
        std::string split; // batch:qty:discount
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"30 over 20 and 50", twoBatches, 30, 30, "EARLY:20:20 LATE:10:10", {}},
        {"undated after dated", undated, 7, 0, "TODAY:5:0 NODATE:2:0", {}},
        {"only 25 sellable", short_, 30, 0, "", "Only 25: only 25 left in sellable stock."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is read back because the refusal starts with it: the first "Only 25" in the
        // message is the product's name, the second the quantity left.
        sale.lines = {line(c.product, qstr(db().text("SELECT productName FROM products WHERE id=?", {c.product})), c.qty, 10)};
        sale.lines[0].discText = fmt(c.disc);
        if (!c.refusal.isEmpty()) {
            try {
                splitOverBatches(db(), sale, "2026-12-14");
                ADD_FAILURE() << "not refused";
            } catch (const UserError& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            continue;
        }
        std::string split;
        // Flattens the pieces to one string, so their order, quantities and discounts are compared
        // at once.
        for (const Json& b : splitOverBatches(db(), sale, "2026-12-14"))
            split += (split.empty() ? "" : " ") + asText(b["batch_no"]) + ":" + qty(b["quantities"]).toStdString() +
                     ":" + qty(b["discount"]).toStdString();
        EXPECT_EQ(split, c.split);
    }
}

TEST_F(CompletionTest, prescription_details_need_patient_prescriber_and_registration_and_an_id_for_controlled) {
    struct Case {
        PrescriptionDetails d;
        bool controlled;
        std::optional<QString> refusal;
    };
    const QString needed = "Patient, prescriber and registration number are required.";
    const QString id = "A patient ID number is required for controlled medicines.";
    // The values follow the struct's member order, so moving a member there would silently shift
    // them. Spaces count as blank, in the first value as in the fifth. The third is the patient
    // ID: its absence passes for an ordinary medicine but is refused for a controlled one, and
    // 2345 settles it.
    const std::vector<Case> cases = {
        {{"Achieng", "", "", "Kamau", "A1", "", "", ""}, false, std::nullopt},
        {{"  ", "", "", "Kamau", "A1", "", "", ""}, false, needed},
        {{"Achieng", "", "", "Kamau", " ", "", "", ""}, false, needed},
        {{"Achieng", "", "", "Kamau", "A1", "", "", ""}, true, id},
        {{"Achieng", "", "2345", "Kamau", "A1", "", "", ""}, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.d.refusal(c.controlled), c.refusal);
}

// A sale sent again unchanged (its answer lost, or refused and retried)
// keeps its request id, so the store stores it once; a changed cart or the
// next sale after a stored one is a new attempt with a fresh id.
TEST_F(CompletionTest, a_sale_keeps_its_request_id_until_stored_or_changed) {
    sale.lines = {line(1, "Amoxil", 2, 100)};
    sale.typePay(0, "200");
    auto send = [&](const QString& at) { return saleRequest(sale, Json::array(), at); };
    SaleAttempt attempt;
    const QString first = attempt.idFor(send(QStringLiteral("2026-12-14T10:00:00.000")));
    EXPECT_FALSE(first.isEmpty());
    // Sent again a minute later, with a manager's approval asked afresh.
    Json again = send(QStringLiteral("2026-12-14T10:01:00.000"));
    again["approvals"] = Json::array({"Sold below cost"});
    EXPECT_EQ(attempt.idFor(again), first);

    sale.lines = {line(1, "Amoxil", 3, 100)};
    sale.typePay(0, "300");
    const QString changed = attempt.idFor(send(QStringLiteral("2026-12-14T10:02:00.000")));
    EXPECT_NE(changed, first);
    attempt.stored();
    // The cart is the same as for the previous id, and a new time alone changes nothing, so the
    // fresh id comes from stored(). Without that call two equal sales in a row would share an id,
    // and the second would be taken for a repeat of the first.
    EXPECT_NE(attempt.idFor(send(QStringLiteral("2026-12-14T10:03:00.000"))), changed);
}

} // namespace
} // namespace tillora::test
