// The tax invoice of one sale as KRA's eTIMS service takes it: tax types by
// rate, the invoice number, the payment code, the items and the totals.
#include "admin/etims_config.h"
#include "admin/etims_sale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tillora {
namespace {

// Checks how a sale in JSON becomes the eTIMS request, with no database and no network. The
// builders make the input: the results of `line` go into `sale` as its details, and `config` and
// `business` stand for the shop. The cases first pin single rules (tax type, invoice number,
// payment code), then a whole request, then odd input and dates. VAT rates come in as a map keyed
// by product id, so a line is taxed by its product's entry and not by anything it carries itself.
Json line(int64_t productId, const Json& qty, const Json& price, const Json& discount = 0,
          const Json& name = "Panadol 500mg") {
    // Quantity, price and discount are Json so that a case can pass text such as "10.5" or "two"
    // as well as numbers. A null name makes the whole product null, not a product whose name is
    // null.
    return Json{{"product_id", productId},
                {"quantities", qty},
                {"price", price},
                {"discount", discount},
                {"product", name.is_null() ? Json() : Json{{"id", productId}, {"productName", name}}}};
}

Json sale(Json details, const std::string& payment = "Cash", double due = 0) {
    // The two dates differ by a minute, 09:30 and 09:31, so a result shows which one was used. An
    // empty payment gives an empty payment_types list. The extra braces around id and name make
    // them one object; without them the list would hold two pairs.
    return Json{{"id", 77},
                {"invoiceNumber", "S-00012"},
                {"saleDate", "2026-03-10T09:30:00"},
                {"created_at", "2026-03-10 09:31:00"},
                {"dueAmount", due},
                {"party", nullptr},
                {"payment_types", payment.empty() ? Json::array() : Json::array({{{"id", 1}, {"name", payment}}})},
                {"details", std::move(details)}};
}

EtimsConfig config() {
    // The PIN is padded and partly in lower case, and the request must carry it as P051234567X. No
    // branch is set here, which the request shows as "00".
    return EtimsConfig(Json{{"enabled", true}, {"tin", " p051234567x "}, {"serial", "SN1"}, {"cmcKey", "K"}});
}

const Json business{{"companyName", "Afya Chemist"}, {"address", "Moi Avenue, Nairobi"}};

TEST(EtimsSale, tax_type_follows_the_rate_with_the_bounds_included) {
    // B covers 16 and E covers 8, each with 0.1 either side, so 15.9 is still B and 15.89 is not.
    // The other rates tried, 14, zero and a negative one among them, are type A.
    const struct {
        double rate;
        const char* type;
    } cases[] = {{16, "B"}, {15.9, "B"}, {16.1, "B"}, {15.89, "A"}, {16.11, "A"}, {8, "E"}, {7.9, "E"},
                 {8.1, "E"},  {14, "A"},   {0, "A"},    {-3, "A"}};
    for (const auto& c : cases) EXPECT_EQ(etimsTaxType(c.rate), c.type) << c.rate;
}

TEST(EtimsSale, invoice_number_is_the_digits_or_else_the_sale_id) {
    // The digits are joined across other characters, so "S-1-2" gives 12, and leading zeros drop
    // out. With no digits, or more than an int64_t can hold, the sale id 77 is used.
    const struct {
        const char* invoice;
        int64_t number;
    } cases[] = {{"S-00012", 12}, {"S-1-2", 12}, {"INV", 77}, {"", 77}, {"S-99999999999999999999999", 77}};
    for (const auto& c : cases) EXPECT_EQ(etimsInvoiceNumber(QString::fromUtf8(c.invoice), 77), c.number) << c.invoice;
}

TEST(EtimsSale, payment_code_from_the_first_payment_type_then_the_amount_due) {
    // The payment's name decides before the amount due: "MPESA till" stays 05 with 50 owing. For
    // cash, or no payment at all, an amount due turns 01 into 02.
    const struct {
        const char* payment;
        double due;
        const char* code;
    } cases[] = {{"M-Pesa", 0, "05"}, {"MPESA till", 50, "05"}, {"Visa Card", 0, "06"}, {"Cash", 0, "01"},
                 {"Cash", 20, "02"},  {"", 0, "01"},            {"", 5, "02"}};
    for (const auto& c : cases)
        EXPECT_EQ(etimsPaymentCode(sale(Json::array(), c.payment, c.due)), c.code) << c.payment << " " << c.due;
}

TEST(EtimsSale, the_request_has_its_keys_in_order_with_items_totals_and_receipt) {
    const Json lines = Json::array({line(42, 2, 116, 16), line(7, "3", "10.5", "0"), line(9, 1, 50, 0, nullptr),
                                    line(5, 1, 114)});
    // Product 9 has no entry, so its line must come out with no tax instead of failing on the
    // lookup.
    const std::map<int64_t, double> rates{{42, 16}, {7, 8}, {5, 14}};
    const Json r = buildEtimsSale(sale(lines, "M-Pesa"), config(), business, "Otieno", rates);

    // Comparing lists makes the order of the keys part of the check: a Json type that sorted its
    // keys would fail here even with each key present.
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    const std::vector<std::string> expected = {
        "tin",       "bhfId",     "trdInvcNo", "invcNo",      "orgInvcNo",   "custTin",    "custNm",   "salesTyCd",
        "rcptTyCd",  "pmtTyCd",   "salesSttsCd", "cfmDt",     "salesDt",     "stockRlsDt", "cnclReqDt", "cnclDt",
        "rfdDt",     "rfdRsnCd",  "totItemCnt", "taxblAmtA",  "taxblAmtB",   "taxblAmtC",  "taxblAmtD", "taxblAmtE",
        "taxRtA",    "taxRtB",    "taxRtC",    "taxRtD",      "taxRtE",      "taxAmtA",    "taxAmtB",  "taxAmtC",
        "taxAmtD",   "taxAmtE",   "totTaxblAmt", "totTaxAmt", "totAmt",      "prchrAcptcYn", "remark", "regrId",
        "regrNm",    "modrId",    "modrNm",    "receipt",     "itemList"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(r["tin"], "P051234567X");
    EXPECT_EQ(r["bhfId"], "00");
    EXPECT_EQ(r["trdInvcNo"], "S-00012");
    EXPECT_EQ(r["invcNo"], 12);
    // The receipt repeats the number taken from the digits of S-00012, not the sale id 77.
    EXPECT_EQ(r["receipt"]["rptNo"], 12);
    EXPECT_TRUE(r["custNm"].is_null());
    EXPECT_EQ(r["pmtTyCd"], "05");
    // The full time is yyyyMMddHHmmss and salesDt is its date part, both taken from saleDate.
    EXPECT_EQ(r["cfmDt"], "20260310093000");
    EXPECT_EQ(r["salesDt"], "20260310");
    EXPECT_EQ(r["totItemCnt"], 4);
    EXPECT_EQ(r["regrNm"], "Otieno");
    EXPECT_EQ(r["receipt"]["trdeNm"], "Afya Chemist");
    EXPECT_EQ(r["receipt"]["adrs"], "Moi Avenue, Nairobi");
    EXPECT_EQ(r["receipt"]["btmMsg"], "Thank you");

    const Json& items = r["itemList"];
    ASSERT_EQ(items.size(), 4u);
    // 16 %: net 232 - 16 = 216, tax 216 x 16 / 116.
    EXPECT_EQ(items[0]["itemSeq"], 1);
    EXPECT_EQ(items[0]["itemCd"], "KE2NTU0000042");
    EXPECT_EQ(items[0]["itemClsCd"], "5110170000");
    EXPECT_EQ(items[0]["taxTyCd"], "B");
    EXPECT_DOUBLE_EQ(items[0]["splyAmt"].get<double>(), 232);
    EXPECT_DOUBLE_EQ(items[0]["dcRt"].get<double>(), 6.9); // 16 / 232
    EXPECT_DOUBLE_EQ(items[0]["taxblAmt"].get<double>(), 216);
    EXPECT_DOUBLE_EQ(items[0]["taxAmt"].get<double>(), 29.79); // 29.7931
    // 8 % from numbers written as text.
    EXPECT_EQ(items[1]["taxTyCd"], "E");
    EXPECT_DOUBLE_EQ(items[1]["qty"].get<double>(), 3);
    EXPECT_DOUBLE_EQ(items[1]["taxAmt"].get<double>(), 2.33); // 31.5 x 8 / 108
    // No tax at all, and a product without a name.
    EXPECT_EQ(items[2]["taxTyCd"], "A");
    EXPECT_EQ(items[2]["itemNm"], "Item");
    EXPECT_DOUBLE_EQ(items[2]["taxAmt"].get<double>(), 0);
    // 14 % is type A but keeps its own tax.
    EXPECT_EQ(items[3]["taxTyCd"], "A");
    // The price already contains the tax: 114 x 14 / 114 = 14.
    EXPECT_DOUBLE_EQ(items[3]["taxAmt"].get<double>(), 14);

    // Type A collects the untaxed line and the 14 % one: 50 + 114 = 164.
    EXPECT_DOUBLE_EQ(r["taxblAmtA"].get<double>(), 164);
    EXPECT_DOUBLE_EQ(r["taxblAmtB"].get<double>(), 216);
    EXPECT_DOUBLE_EQ(r["taxblAmtE"].get<double>(), 31.5);
    EXPECT_DOUBLE_EQ(r["taxAmtA"].get<double>(), 14);
    // 164 + 216 + 31.5 = 411.5. The taxable total equals the amount to pay because tax is inside
    // the prices and nothing is added on top.
    EXPECT_DOUBLE_EQ(r["totTaxblAmt"].get<double>(), 411.5);
    EXPECT_DOUBLE_EQ(r["totAmt"].get<double>(), 411.5);
    // Summed unrounded: 29.7931 + 2.3333 + 14 = 46.1264.
    EXPECT_DOUBLE_EQ(r["totTaxAmt"].get<double>(), 46.13);
}

TEST(EtimsSale, odd_lines_give_zero_rather_than_fail) {
    // Every line returned (nothing left), text that is no number, and a
    // discount on nothing: zero amounts, a zero discount rate, no crash.
    const Json lines =
        Json::array({line(1, 0, 10), line(2, "two", "ten", "x"), line(3, 0, 0, 5), Json("not a line"), Json()});
    const Json r = buildEtimsSale(sale(lines), config(), Json(), "", {{1, 16}, {3, 16}});
    // The text and the null in the list still count as items, so the item list keeps the length of
    // the sale's details.
    ASSERT_EQ(r["itemList"].size(), 5u);
    for (const Json& item : r["itemList"]) {
        EXPECT_DOUBLE_EQ(item["dcRt"].get<double>(), 0);
        EXPECT_TRUE(std::isfinite(item["taxAmt"].get<double>()));
    }
    EXPECT_DOUBLE_EQ(r["totTaxblAmt"].get<double>(), -5);
    EXPECT_TRUE(r["receipt"]["trdeNm"].is_null());
}

TEST(EtimsSale, an_unreadable_sale_date_falls_back_to_the_creation_time_never_now) {
    Json s = sale(Json::array());
    s["saleDate"] = "next tuesday";
    EXPECT_EQ(buildEtimsSale(s, config(), business, "", {})["cfmDt"], "20260310093100");
    // With neither date usable, the queue time passed as the last argument is the final fallback.
    s["created_at"] = nullptr;
    const QDateTime queued(QDate(2026, 3, 9), QTime(8, 0));
    EXPECT_EQ(buildEtimsSale(s, config(), business, "", {}, queued)["cfmDt"], "20260309080000");
}

// A sale after the day's Z report counts from the next day's start; the
// invoice carries the moment it was made.
TEST(EtimsSale, a_sale_after_the_z_report_is_sent_with_the_time_it_was_made) {
    Json s = sale(Json::array());
    s["saleDate"] = "2026-03-11 00:00:00";
    // sold_at wins over a readable saleDate, for the day as well as the time: salesDt is the 10th
    // although saleDate says the 11th.
    s["sold_at"] = "2026-03-10 21:47:05";
    const Json r = buildEtimsSale(s, config(), business, "", {});
    EXPECT_EQ(r["cfmDt"], "20260310214705");
    EXPECT_EQ(r["salesDt"], "20260310");
}

TEST(EtimsSale, a_customer_gives_name_and_phone) {
    Json s = sale(Json::array());
    // The party feeds two places, custNm at the top level and custMblNo inside the receipt.
    s["party"] = Json{{"id", 3}, {"name", "Wanjiku"}, {"phone", "0712345678"}};
    const Json r = buildEtimsSale(s, config(), business, "", {});
    EXPECT_EQ(r["custNm"], "Wanjiku");
    EXPECT_EQ(r["receipt"]["custMblNo"], "0712345678");
}

} // namespace
} // namespace tillora
