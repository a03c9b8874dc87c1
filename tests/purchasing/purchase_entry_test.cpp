// The purchase entry's arithmetic, checks and request, headless: the unit
// cost after bonus units, the markup fill, the totals, and every refusal of
// bad input before anything is sent.
#include "purchasing/purchase_entry_data.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Everything goes in as text, the way the boxes hold it. The product and name are the same in each
// line built here, so two of them count as a repeated medicine. Batch and expiry stay empty, so a
// test that wants checkLine to accept the line has to fill them.
PLine line(const QString& qty, const QString& bonus, const QString& cost, const QString& sell = {}) {
    PLine l;
    l.productId = 7;
    l.name = QStringLiteral("Amoxil 500mg");
    l.qty = qty;
    l.bonus = bonus;
    l.cost = cost;
    l.sell = sell;
    return l;
}

// The supplier text repeats the chosen supplier's name because checkForm refuses the form when the
// two differ. The date is at midnight; the time of day in a request comes from the second argument
// of purchaseRequest.
PurchaseForm formWith(std::vector<PLine> lines) {
    PurchaseForm f;
    f.supplier = Json{{"id", 3}, {"name", "Dawa Ltd"}, {"phone", "0700"}, {"due", 0}};
    f.supplierText = QStringLiteral("Dawa Ltd");
    f.lines = std::move(lines);
    f.date = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    return f;
}

TEST(PurchaseEntry, bonus_units_lower_the_unit_cost_and_the_invoice_counts_only_what_is_paid_for) {
    const PLine l = line("10", "2", "120", "133");
    // Only the 10 paid units are invoiced: 10 x 120 = 1200. That sum is then spread over the 12
    // units received, 1200 / 12 = 100.
    EXPECT_DOUBLE_EQ(l.amount(), 1200);
    EXPECT_DOUBLE_EQ(l.unitCost(), 100);
    // Margin is taken on the selling price, (133 - 100) / 133 = 24.81 %, unlike profit_percent
    // below, which is taken on the cost: 33 / 100 = 33 %.
    EXPECT_NEAR(*l.margin(), 24.81, 0.01); // shown as 25 %
    PurchaseForm f = formWith({l});
    f.payTypeId = 1;
    f.paid = "200";
    // The day comes from the form and the hour and minute from this moment; the 37 seconds are
    // dropped, which gives 14:25:00.000.
    const Json body = purchaseRequest(f, QDateTime(QDate(2026, 3, 10), QTime(14, 25, 37)));
    EXPECT_EQ(body["purchaseDate"], "2026-03-04T14:25:00.000");
    const Json& p = body["products"][0];
    // Stock grows by paid and bonus units together, 10 + 2, and the price sent beside it is the
    // lowered unit cost, not the 120 typed.
    EXPECT_EQ(p["quantities"], 12);
    EXPECT_EQ(p["purchase_with_tax"], 100);
    EXPECT_EQ(p["wholesale_price"], 133) << "an empty wholesale is the selling price";
    EXPECT_EQ(p["profit_percent"], 33);
    // A batch, expiry or note left empty goes out as JSON null, not as an empty string.
    EXPECT_EQ(p["batch_no"], Json());
    EXPECT_EQ(p["expire_date"], Json());
    EXPECT_EQ(body["totalAmount"], 1200);
    EXPECT_EQ(body["paidAmount"], 200);
    // What is owed is 1200 - 200. While that is above zero the purchase is not marked as paid.
    EXPECT_EQ(body["dueAmount"], 1000);
    EXPECT_EQ(body["isPaid"], false);
    // The payments travel as JSON text inside the body, not as a nested array, so key order and
    // the form 200.0 are part of what is compared.
    EXPECT_EQ(body["payment_types"], R"([{"payment_type_id":1,"amount":200.0}])");
    EXPECT_EQ(body["note"], Json());
}

// An expiry typed day first goes to the store as the store keeps days.
TEST(PurchaseEntry, an_expiry_typed_day_first_is_sent_year_first) {
    PLine l = line("10", "0", "120", "133");
    // 5/8/2027 has to be read as 5 August: single digits are accepted, the day comes before the
    // month, and both are padded to two digits. A date already year first passes unchanged.
    for (const auto& [typed, sent] : {std::pair{"30/01/2027", "2027-01-30"}, std::pair{"5/8/2027", "2027-08-05"},
                                      std::pair{"2027-01-30", "2027-01-30"}}) {
        SCOPED_TRACE(typed);
        l.expiry = QString::fromLatin1(typed);
        const Json body = purchaseRequest(formWith({l}), QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        EXPECT_EQ(body["products"][0]["expire_date"], sent);
    }
}

TEST(PurchaseEntry, the_markup_fills_an_empty_selling_price_and_never_overwrites_one) {
    struct Case {
        const char* cost;
        const char* bonus;
        const char* sell;
        const char* markup;
        const char* filled;
    } cases[] = {
        {"100", "0", "", "33", "133"},
        {"100.5", "0", "", "33", "134"}, // 133.665 to the whole shilling
        {"100", "0", "150", "33", "150"},
        {"100", "0", "0", "33", "133"},  // 0 is no price
        {"120", "2", "", "33", "133"},   // from the unit cost of 100
        {"0", "0", "", "33", ""},
        {"100", "0", "", "abc", "100"},
    };
    // The fill applies when the selling price is empty or 0 and there is a cost to work from; a
    // cost of 0 leaves the box empty. A markup that is not a number adds nothing, so a cost of 100
    // fills in as 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cost) + " / " + c.sell + " / " + c.markup);
        // Only the row with a bonus of 2 gets a quantity of 10, so that its unit cost is 10 x 120
        // / 12 = 100. The others use one unit and no bonus, where unit cost and typed cost are the
        // same.
        EXPECT_EQ(autoSellText(line(c.bonus[0] == '2' ? "10" : "1", c.bonus, c.cost, c.sell), c.markup), c.filled);
    }
    // Typed one key at a time, the price the markup filled follows the cost;
    // one the user typed stays.
    PLine typing = line("1", "0", "", "");
    // The whole-shilling fill has to move with each key: 1 gives 1, 10 gives 13, 100 gives 133,
    // and 100.5 gives 133.665, shown as 134.
    for (const char* cost : {"1", "10", "100", "100.", "100.5"}) {
        typing.cost = cost;
        const QString sell = autoSellText(typing, "33");
        // sellFilled tells autoSellText that the price came from the markup. Without it the 1
        // filled after the first key would pass for a typed price and stay there while the cost
        // grew.
        if (sell != typing.sell) typing.sellFilled = true;
        typing.sell = sell;
    }
    EXPECT_EQ(typing.sell, "134");
    typing.sell = "150";
    // With the flag cleared, 150 counts as the user's own price. Were it still set, a cost of 200
    // would turn it into 266.
    typing.sellFilled = false;
    typing.cost = "200";
    EXPECT_EQ(autoSellText(typing, "33"), "150");
}

TEST(PurchaseEntry, totals_clamp_the_discount_and_the_amount_paid) {
    PurchaseForm f = formWith({line("2", "0", "50", "80")}); // items 100
    f.discount = "150";
    f.paid = "40";
    // 100 - 150 would be below zero, so the total stops at 0, and the 40 paid is then cut down to
    // that total.
    EXPECT_DOUBLE_EQ(f.total(), 0);
    EXPECT_DOUBLE_EQ(f.paidAmount(), 0);
    Json body = purchaseRequest(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // A total of 0 leaves nothing owed, so the purchase counts as paid although no money changed
    // hands.
    EXPECT_EQ(body["isPaid"], true);
    EXPECT_EQ(body["discountAmount"], 150) << "as typed";
    f.discount = "0";
    f.paid = "250"; // above the total
    body = purchaseRequest(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The total is back to 100 without the discount, so the 250 typed is cut to 100 and nothing is
    // left due.
    EXPECT_EQ(body["paidAmount"], 100);
    EXPECT_EQ(body["dueAmount"], 0);
    EXPECT_EQ(body["payment_types"], "[]") << "no payment type chosen";
}

// Bad input, each refused with the line named; nothing reads as 0 in silence.
TEST(PurchaseEntry, bad_lines_are_refused_before_sending) {
    // A fixed day keeps the expiry rows from depending on the clock of the machine that runs them.
    const QDate today(2026, 3, 10);
    struct Case {
        const char* what;
        PLine l;
        const char* refusal; // "" for none
        bool expired;
    };
    // The line is taken by value, so each row changes its own copy and the shared good line stays
    // as it is.
    auto with = [](PLine l, auto change) {
        change(l);
        return l;
    };
    // Supplies the batch and expiry that line() leaves empty. Each later row spoils this line in
    // one respect, so a refusal can only come from that change.
    const PLine good = with(line("10", "0", "100", "133"), [](PLine& l) {
        l.batch = "A1";
        l.expiry = "2027-06-30";
    });
    // An expiry in the past is no refusal: it comes back in the expired flag with an empty
    // refusal, and the day itself still counts as good. Limits are inclusive, so 10,000,000 passes
    // and 10,000,000.01 does not. A batch of blanks counts as missing, and thousands commas are
    // read as part of a number.
    const Case cases[] = {
        {"a good line", good, "", false},
        // Stock received without its batch or expiry cannot be traced or sold by expiry.
        {"no batch", with(good, [](PLine& l) { l.batch = "  "; }), "Amoxil 500mg: enter the batch number.", false},
        {"no expiry", with(good, [](PLine& l) { l.expiry = ""; }), "Amoxil 500mg: type the expiry as YYYY-MM-DD.",
         false},
        {"neither: the batch is asked first", with(good, [](PLine& l) { l.batch = l.expiry = ""; }),
         "Amoxil 500mg: enter the batch number.", false},
        {"cost 1.2.3", with(good, [](PLine& l) { l.cost = "1.2.3"; }),
         "Amoxil 500mg: \"1.2.3\" in Cost each is not a number.", false},
        {"qty 1.2.3", with(good, [](PLine& l) { l.qty = "1.2.3"; }), "Amoxil 500mg: \"1.2.3\" in Qty is not a number.",
         false},
        {"qty 0", with(good, [](PLine& l) { l.qty = "0"; }), "Amoxil 500mg: enter the quantity.", false},
        {"qty empty", with(good, [](PLine& l) { l.qty = ""; }), "Amoxil 500mg: enter the quantity.", false},
        {"empty selling price", with(good, [](PLine& l) { l.sell = ""; }), "Amoxil 500mg: enter the selling price.",
         false},
        {"selling price 0", with(good, [](PLine& l) { l.sell = "0"; }), "Amoxil 500mg: enter the selling price.",
         false},
        {"sell below wholesale", with(good, [](PLine& l) { l.wholesale = "140"; }),
         "Amoxil 500mg: the selling price cannot be below the wholesale price of 140.00.", false},
        {"expiry month 13", with(good, [](PLine& l) { l.expiry = "2027-13-01"; }),
         "Amoxil 500mg: type the expiry as YYYY-MM-DD.", false},
        // A day typed day first is taken as well; one that does not exist is not.
        {"expiry 30/01/2027", with(good, [](PLine& l) { l.expiry = "30/01/2027"; }), "", false},
        {"expiry 31/02/2027", with(good, [](PLine& l) { l.expiry = "31/02/2027"; }),
         "Amoxil 500mg: type the expiry as YYYY-MM-DD.", false},
        {"expiry 09/03/2026", with(good, [](PLine& l) { l.expiry = "09/03/2026"; }), "", true},
        {"expiry with a time", with(good, [](PLine& l) { l.expiry = "2027-01-30T00:00:00"; }), "", false},
        {"expiry today still sells", with(good, [](PLine& l) { l.expiry = "2026-03-10"; }), "", false},
        {"expiry yesterday", with(good, [](PLine& l) { l.expiry = "2026-03-09"; }), "", true},
        // The shared limits: the same figures the medicine editor and the store hold to.
        {"cost above the limit", with(good, [](PLine& l) { l.cost = "20,000,000"; }),
         "Amoxil 500mg: Cost each cannot be above 10,000,000.", false},
        {"cost at the limit", with(good, [](PLine& l) {
             l.cost = "10000000";
             // The selling price goes up with the cost, so the row holds both boxes at exactly the
             // highest figure allowed.
             l.sell = "10000000";
         }),
         "", false},
        {"cost below 0", with(good, [](PLine& l) { l.cost = "-80"; }), "Amoxil 500mg: Cost each cannot be below 0.",
         false},
        {"qty above the limit", with(good, [](PLine& l) { l.qty = "10000001"; }),
         "Amoxil 500mg: Qty cannot be above 10,000,000.", false},
        {"bonus below 0", with(good, [](PLine& l) { l.bonus = "-1"; }), "Amoxil 500mg: Bonus cannot be below 0.",
         false},
        {"selling price above the limit", with(good, [](PLine& l) { l.sell = "10000001"; }),
         "Amoxil 500mg: Sell each cannot be above 10,000,000.", false},
        {"wholesale above the limit", with(good, [](PLine& l) { l.wholesale = "10000000.01"; }),
         "Amoxil 500mg: Wholesale cannot be above 10,000,000.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineCheck check = checkLine(c.l, today);
        // A line that passes has no refusal at all; value_or turns that into the empty text the
        // table uses for none.
        EXPECT_EQ(check.refusal.value_or(QString()), QString::fromUtf8(c.refusal));
        EXPECT_EQ(check.expired, c.expired);
    }
    // The box to put right comes with the refusal.
    EXPECT_EQ(checkLine(with(good, [](PLine& l) { l.batch = ""; }), today).box, "lineBatch");
    EXPECT_EQ(checkLine(with(good, [](PLine& l) { l.expiry = "31/02/2027"; }), today).box, "lineExpiry");
}

// A medicine on several lines is named with its line number, so the refusal
// points at one of them.
TEST(PurchaseEntry, lines_are_named_by_medicine_and_by_number_when_it_repeats) {
    PLine panadol = line("1", "0", "10", "15");
    panadol.name = "Panadol Extra";
    const PurchaseForm f = formWith({line("1", "0", "10", "15"), panadol, line("2", "0", "10", "15")});
    EXPECT_EQ(lineLabel(f, 0), "Amoxil 500mg (line 1)");
    EXPECT_EQ(lineLabel(f, 1), "Panadol Extra");
    EXPECT_EQ(lineLabel(f, 2), "Amoxil 500mg (line 3)");
    // The label passed in takes the place of the bare medicine name that checkLine puts in front
    // of its refusals otherwise.
    EXPECT_EQ(checkLine(f.lines[2], QDate(2026, 3, 10), lineLabel(f, 2)).refusal.value_or(QString()),
              "Amoxil 500mg (line 3): enter the batch number.");
}

TEST(PurchaseEntry, a_discount_above_the_items_is_told_apart_to_the_cent) {
    PurchaseForm f = formWith({line("2", "0", "50", "80")}); // items 100
    // Both sides are compared in whole cents: 100.004 rounds to 100.00 and is not above the items,
    // while 100.01 is one cent over.
    for (const auto& [discount, above] : {std::pair{"100", false}, std::pair{"100.004", false},
                                          std::pair{"100.01", true}, std::pair{"20261201", true}, std::pair{"0", false}}) {
        SCOPED_TRACE(discount);
        f.discount = discount;
        EXPECT_EQ(discountAboveItems(f), above);
    }
}

TEST(PurchaseEntry, the_form_needs_the_chosen_supplier_still_named_and_numbers_in_its_boxes) {
    struct Case {
        const char* what;
        const char* boxText;
        const char* discount;
        const char* paid;
        const char* refusal;
    } cases[] = {
        {"as chosen", "Dawa Ltd", "0", "0", ""},
        {"typed over without choosing", "Medi Suppliers", "0", "0", "Choose the supplier."},
        {"box emptied", "", "0", "0", "Choose the supplier."},
        {"paid 1.2.3", "Dawa Ltd", "0", "1.2.3", "\"1.2.3\" in Amount paid now is not a number."},
        {"discount 1.2.3", "Dawa Ltd", "1.2.3", "0", "\"1.2.3\" in Discount is not a number."},
        {"empty paid is 0", "Dawa Ltd", "", "", ""},
        {"paid above the limit", "Dawa Ltd", "0", "1000000001", "Amount paid now cannot be above 1,000,000,000."},
        {"discount below 0", "Dawa Ltd", "-5", "0", "Discount cannot be below 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This line has no batch or expiry, yet the form passes in the first row. checkForm does
        // not look into the lines that way, so checkLine has to be run on each of them as well.
        PurchaseForm f = formWith({line("1", "0", "10", "15")});
        // The chosen supplier stays set while only the text changes, so the refusal comes from
        // comparing the text with the chosen name.
        f.supplierText = c.boxText;
        f.discount = c.discount;
        f.paid = c.paid;
        EXPECT_EQ(checkForm(f).value_or(QString()), QString::fromUtf8(c.refusal));
    }
    PurchaseForm none = formWith({});
    EXPECT_EQ(checkForm(none).value_or(QString()), "Add at least one medicine.");
    // With both the supplier and the lines missing, the supplier is asked for first.
    none.supplier.reset();
    EXPECT_EQ(checkForm(none).value_or(QString()), "Choose the supplier.");
}

TEST(PurchaseEntry, field_numbers_and_search_rows) {
    EXPECT_EQ(fieldNumber(133), "133");
    EXPECT_EQ(fieldNumber(100.5), "100.50");
    // The double nearest to 1.005 lies slightly below it, so simply rounding to two places would
    // give 1.00. The half cent still has to go up.
    EXPECT_EQ(fieldNumber(1.005), "1.01");
    const PLine fromRow = lineFromSearchRow(Json{{"id", 4}, {"productName", "Panadol"}, {"cost", 0}, {"price", "12.5"}});
    // A cost of 0 in the row means no known cost and leaves the box empty, while a price that
    // arrives as text is read and shown with two decimals.
    EXPECT_EQ(fromRow.cost, "");
    EXPECT_EQ(fromRow.sell, "12.50");
    EXPECT_EQ(fromRow.qty, "1");
    const std::vector<Json> suppliers = {Json{{"name", "Dawa Ltd"}, {"phone", "0711"}},
                                         Json{{"name", "Medi"}, {"phone", "0722"}}};
    // The search looks at phone as well as name, ignores case, and lists everyone when nothing is
    // typed.
    EXPECT_EQ(supplierOptions(suppliers, "0722").size(), 1u);
    EXPECT_EQ(supplierOptions(suppliers, "DAWA").size(), 1u);
    EXPECT_EQ(supplierOptions(suppliers, "").size(), 2u);
}

} // namespace
} // namespace tillora::test
