// The till's money model: the number texts, the price levels, the totals, the
// cash row, promotions and switching the price level.
#include "desk/kit/kit_fixture.h"
#include "desk/settings.h"
#include "till/till_money.h"

#include <gtest/gtest.h>

#include <functional>

namespace tillora::test {
namespace {

// The day handed to syncCash, switchLevel and bestPromo, so that which promotions run does not
// hang on the real date.
const QString kDay = QStringLiteral("2026-12-14");

// Retail and selling price start equal, and no cost, wholesale or dealer price is set. A test that
// needs one of those fills it in on the returned fields before it builds a TillLine.
TillLineFields unitLine(int64_t id, double price, double qty = 1) {
    TillLineFields s;
    s.productId = id;
    s.name = QStringLiteral("Medicine %1").arg(id);
    s.retail = price;
    s.price = price;
    s.qty = qty;
    return s;
}

// The hard cases are values a double cannot hold exactly: 1.005 is stored a little below itself,
// so plain rounding would give 1.00 where 1.01 is wanted. Whether a number is whole is judged
// after rounding, which is why 2.9999 gives 3 and not 3.00. Negative zero must lose its sign.
TEST(TillNumbers, fmt_writes_whole_numbers_bare_and_others_with_two_decimals_rounded_half_away) {
    const struct {
        double x;
        const char* want;
    } cases[] = {{2, "2"},         {2.5, "2.50"},     {12, "12"},    {1.005, "1.01"}, {-1.005, "-1.01"},
                 {2.9999, "3"},    {0.1 + 0.2, "0.30"}, {-0.0, "0"}, {999.995, "1000"}, {1234567.5, "1234567.50"}};
    for (const auto& c : cases) EXPECT_EQ(fmt(c.x), QString::fromUtf8(c.want)) << c.x;
}

// Blanks around the number and commas between thousands are accepted. An exponent, a second point,
// a lone minus or 25 digits give no value at all, so half a number is never taken for a whole one.
TEST(TillNumbers, typed_numbers_read_whole_or_not_at_all) {
    const struct {
        const char* text;
        std::optional<double> want;
    } cases[] = {{"12.5", 12.5},    {" 7 ", 7},         {"1,200", 1200},       {"12,345.50", 12345.5},
                 {"", std::nullopt}, {"-", std::nullopt}, {"1..5", std::nullopt}, {"1e3", std::nullopt},
                 {"abc", std::nullopt}, {"1234567890123456789012345", std::nullopt}, {"-3", -3}};
    for (const auto& c : cases) EXPECT_EQ(tillNumber(QString::fromUtf8(c.text)), c.want) << c.text;
}

// A quantity that cannot be read counts as 0 in the sums, so the line also has to name the field,
// or the sale would silently come out too low. The names come in a fixed order, qty before disc,
// and an empty field is not named.
TEST(TillNumbers, a_line_field_that_is_no_number_counts_0_and_is_named) {
    TillLine line(unitLine(1, 10));
    line.qtyText = QStringLiteral("1,200");
    EXPECT_DOUBLE_EQ(line.qty(), 1200);
    EXPECT_TRUE(line.unreadable().isEmpty());
    line.qtyText = QStringLiteral("1..5");
    line.discText = QStringLiteral("-");
    EXPECT_DOUBLE_EQ(line.qty(), 0);
    EXPECT_EQ(line.unreadable(), (QStringList{QStringLiteral("qty"), QStringLiteral("disc")}));
    line.qtyText = QString();
    line.discText = QStringLiteral("0");
    EXPECT_TRUE(line.unreadable().isEmpty()) << "an empty field is nothing typed";
}

// In this table the floor is the wholesale price where there is one and the cost where there is
// none, cut down to the level's own price. At Retailer with cost 60 and wholesale 80 it is 80,
// without a wholesale price it is 60, and with cost 120 against a price of 100 it is 100. A level
// price of 0 means none is set and retail is used; a level with an unknown name is treated as
// Retailer.
TEST(TillPrices, level_prices_and_floors) {
    const struct {
        const char* level;
        double cost, retail, wholesale, dealer;
        double price, floor;
    } cases[] = {
        {"Retailer", 60, 100, 80, 70, 100, 80},  {"Wholesaler", 60, 100, 80, 70, 80, 80},
        {"Dealer", 60, 100, 80, 70, 70, 70},     {"Retailer", 60, 100, 0, 0, 100, 60},
        {"Wholesaler", 60, 100, 0, 0, 100, 60},  {"Dealer", 60, 100, 0, 0, 100, 60},
        {"Retailer", 120, 100, 0, 0, 100, 100}, // the floor never lies above the level's own price
        {"Other", 60, 100, 80, 70, 100, 80},
    };
    for (const auto& c : cases) {
        const QString level = QString::fromUtf8(c.level);
        EXPECT_DOUBLE_EQ(levelPrice(level, c.retail, c.wholesale, c.dealer), c.price) << c.level;
        EXPECT_DOUBLE_EQ(priceFloor(level, c.cost, c.retail, c.wholesale, c.dealer), c.floor) << c.level;
    }
}

// A dealer price of 0 counts as not set, so Dealer gets the sales price of 50. A sales price that
// is not a number gives 0 instead of an error.
TEST(TillPrices, a_batch_price_at_a_level_falls_back_to_the_sales_price) {
    const Json batch{{"sales_price", 50}, {"wholesale_price", 40}, {"dealer_price", 0}};
    EXPECT_DOUBLE_EQ(tierPrice(batch, QStringLiteral("Retailer")), 50);
    EXPECT_DOUBLE_EQ(tierPrice(batch, QStringLiteral("Wholesaler")), 40);
    EXPECT_DOUBLE_EQ(tierPrice(batch, QStringLiteral("Dealer")), 50);
    EXPECT_DOUBLE_EQ(tierPrice(Json{{"sales_price", "abc"}}, QStringLiteral("Retailer")), 0);
}

TEST(TillPrices, schedule_and_generic_from_meta_text) {
    const struct {
        // Holds the meta as a JSON string, the text as the database column keeps it, and not as a
        // parsed object. Text that does not parse, or parses to something other than an object,
        // must read as OTC with no generic. The schedule is matched by case, so "pom" is OTC too.
        Json meta;
        const char* schedule;
        const char* generic;
    } cases[] = {
        {R"({"schedule":"POM","generic_name":"Amoxicillin"})", "POM", "Amoxicillin"},
        {R"({"schedule":"DDA"})", "DDA", ""},
        {R"({"schedule":"pom"})", "OTC", ""},
        {"not json {", "OTC", ""},
        {"[1,2]", "OTC", ""},
        {Json(), "OTC", ""},
        {"", "OTC", ""},
        {R"({"generic_name":5})", "OTC", "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scheduleOf(c.meta), QString::fromUtf8(c.schedule)) << c.meta.dump();
        EXPECT_EQ(genericOf(c.meta), QString::fromUtf8(c.generic)) << c.meta.dump();
    }
}

// gross 1,000, line discounts 100, exclusive tax 45 (5 % of 900).
TillSale saleOf1000() {
    TillSale sale;
    TillLineFields s = unitLine(1, 100, 10);
    s.taxRate = 5;
    TillLine line(s);
    line.discText = QStringLiteral("100");
    // Marks the discount as typed by hand, the state in which a promotion leaves it alone.
    line.discEdited = true;
    sale.lines.push_back(line);
    return sale;
}

// The base is 1000 less 100 plus 45, which is 945. Ten percent of that is 94.5 and leaves 850.5;
// 2000 or 150 percent is cut to 945, so the total stops at 0, and -50 is raised to 0 so that a
// discount cannot add to the bill.
TEST(TillTotals, bill_discounts_are_taken_of_the_subtotal_with_tax_and_clamped) {
    const struct {
        const char* typed;
        bool percent;
        double billDisc, total;
    } cases[] = {{"10", true, 94.5, 850.5}, {"2000", false, 945, 0},  {"2,000", false, 945, 0},
                 {"-50", false, 0, 945},     {"abc", false, 0, 945},  {"150", true, 945, 0}};
    for (const auto& c : cases) {
        TillSale sale = saleOf1000();
        sale.billDiscText = QString::fromUtf8(c.typed);
        sale.billPercent = c.percent;
        EXPECT_DOUBLE_EQ(sale.gross(), 1000) << c.typed;
        EXPECT_DOUBLE_EQ(sale.lineDisc(), 100) << c.typed;
        EXPECT_DOUBLE_EQ(sale.tax(), 45) << c.typed;
        EXPECT_DOUBLE_EQ(sale.billDisc(), c.billDisc) << c.typed;
        EXPECT_DOUBLE_EQ(sale.total(), c.total) << c.typed;
    }
    TillSale sale = saleOf1000();
    // Text that is no number takes nothing off, so the sale has to report it separately for the
    // cashier to learn of it.
    sale.billDiscText = QStringLiteral("abc");
    EXPECT_TRUE(sale.billDiscUnreadable());
}

// Two at 100 stay 200, as the 16 percent already lies inside the price. As an exclusive line the
// same sale would carry 32 of tax on top.
TEST(TillTotals, an_inclusive_line_adds_no_tax) {
    TillSale sale;
    TillLineFields s = unitLine(1, 100, 2);
    s.taxRate = 16;
    s.taxType = QStringLiteral("inclusive");
    sale.lines.emplace_back(s);
    EXPECT_DOUBLE_EQ(sale.tax(), 0);
    EXPECT_DOUBLE_EQ(sale.total(), 200);
}

// The cash row holds what the other rows leave of the total and never less than 0: with 333.33 by
// M-Pesa of 1000 it shows 666.67, and with 1200 it shows 0. Typing into it ends that, and from
// then on the difference shows up as due or change.
TEST(TillTotals, the_cash_row_follows_the_total_until_typed_into) {
    const struct {
        double mpesa;
        const char* cash;
    } cases[] = {{600, "400"}, {1200, "0"}, {0, "1000"}, {333.33, "666.67"}};
    for (const auto& c : cases) {
        TillSale sale;
        sale.lines.emplace_back(unitLine(1, 100, 10));
        sale.payTypes = {Json{{"id", 7}, {"name", "M-Pesa"}}, Json{{"id", 3}, {"name", "Cash"}}};
        sale.resetPays();
        sale.addPay(7, QStringLiteral("M-Pesa"), c.mpesa);
        // Cash is put first although M-Pesa comes first in the list of types. The row that follows
        // the total is the front one, so its place matters.
        ASSERT_EQ(sale.pays.front().typeId, 3);
        EXPECT_EQ(sale.pays.front().amountText, QString::fromUtf8(c.cash)) << c.mpesa;
    }
    TillSale sale;
    sale.lines.emplace_back(unitLine(1, 100, 10));
    sale.resetPays();
    sale.typePay(0, QStringLiteral("500"));
    sale.lines.front().qtyText = QStringLiteral("20");
    // Setting qtyText only changes the text; the pay rows are brought into line by this call. The
    // total is now 2000, but the typed 500 stays, which leaves 1500 due.
    sale.syncCash(kDay);
    EXPECT_EQ(sale.pays.front().amountText, QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(sale.due(), 1500);
    EXPECT_DOUBLE_EQ(sale.change(), 0);
    sale.typePay(0, QStringLiteral("2,500"));
    EXPECT_DOUBLE_EQ(sale.change(), 500);
}

// The payment steps of the sale itself, where the screen cannot reach them:
// the M-Pesa prompt's answer (asked in whole shillings) and a pharmacy with
// no "Cash" type, whose first row follows the total but is no cash to give
// change from.
TEST(TillTotals, every_payment_step_makes_the_cash_row_follow_and_change_come_only_from_cash) {
    // One payment action with the state expected right after it. The steps of a list run on the
    // same sale, so each expectation builds on all the steps before it and their order cannot be
    // changed freely.
    struct Step {
        const char* what;
        std::function<void(TillSale&)> act;
        const char* first; // the first row then
        double change;
    };
    // Runs the steps on a sale of one line at 45.
    const auto run = [](std::vector<Json> types, const std::vector<Step>& steps) {
        TillSale sale;
        sale.lines.emplace_back(unitLine(1, 45));
        sale.payTypes = std::move(types);
        sale.resetPays();
        sale.syncCash(kDay);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act(sale);
            EXPECT_EQ(sale.pays.front().amountText, QString::fromUtf8(s.first));
            EXPECT_DOUBLE_EQ(sale.change(), s.change);
            // Holds after every step: change is paid out of the cash handed over, so it can never
            // be more than that cash.
            EXPECT_LE(sale.change(), sale.cashTendered());
        }
    };
    // Follow the 45 through the list: 20.50 by M-Pesa leaves 24.50, and the prompt's whole 21
    // replaces it and leaves 24. A 50 note makes 71 paid, so 26 goes back; with the M-Pesa row
    // gone only the 50 counts and the change is 5. The 50 was typed, so removing the other row
    // does not recalculate it.
    run({Json{{"id", 1}, {"name", "Cash"}}, Json{{"id", 2}, {"name", "M-Pesa"}}},
        {{"M-Pesa row added", [](TillSale& s) { s.addPay(2, QStringLiteral("M-Pesa")); }, "45", 0},
         {"M-Pesa typed 20.50", [](TillSale& s) { s.typePay(1, QStringLiteral("20.50")); }, "24.50", 0},
         {"the prompt paid 21", [](TillSale& s) { EXPECT_TRUE(s.settlePay(2, 21, QStringLiteral("STK 1"))); }, "24", 0},
         {"the cash row is not removed", [](TillSale& s) { EXPECT_FALSE(s.removePay(0)); }, "24", 0},
         {"Exact", [](TillSale& s) { s.payExact(); }, "24", 0},
         {"a 50 note", [](TillSale& s) { s.typePay(0, QStringLiteral("50")); }, "50", 26},
         {"M-Pesa row removed", [](TillSale& s) { EXPECT_TRUE(s.removePay(1)); }, "50", 5}});
    // Without a Cash type the first row still drops to 0 once Card covers 60 of the 45. The 15 too
    // much is no change, and neither is the 25 after 10 more is typed, because no cash was
    // tendered.
    run({Json{{"id", 2}, {"name", "M-Pesa"}}, Json{{"id", 3}, {"name", "Card"}}},
        {{"Card over the total", [](TillSale& s) { s.addPay(3, QStringLiteral("Card"), 60); }, "0", 0},
         {"M-Pesa typed over too", [](TillSale& s) { s.typePay(0, QStringLiteral("10")); }, "10", 0}});
}

// The row is looked for in three stages: the type named Cash, else the first type there is, else a
// row with id 0 named Cash, so a sale always has a row to pay into. The old row added beforehand
// must be gone, and the new one is not marked as edited, or it would not follow the total.
TEST(TillTotals, a_new_sale_starts_with_one_cash_row) {
    const struct {
        std::vector<Json> types;
        int64_t id;
        const char* name;
    } cases[] = {{{Json{{"id", 4}, {"name", "M-Pesa"}}, Json{{"id", 9}, {"name", "Cash"}}}, 9, "Cash"},
                 {{Json{{"id", 4}, {"name", "M-Pesa"}}}, 4, "M-Pesa"},
                 {{}, 0, "Cash"}};
    for (const auto& c : cases) {
        TillSale sale;
        sale.payTypes = c.types;
        sale.addPay(1, QStringLiteral("old"), 5);
        sale.resetPays();
        ASSERT_EQ(sale.pays.size(), 1u);
        EXPECT_EQ(sale.pays.front().typeId, c.id);
        EXPECT_EQ(sale.pays.front().typeName, QString::fromUtf8(c.name));
        EXPECT_EQ(sale.pays.front().amountText, QStringLiteral("0"));
        EXPECT_FALSE(sale.pays.front().edited);
    }
}

// The price text is rounded to four decimals, but the sum must not be: 300 times 3.3333 is 999.99,
// while 300 times 10/3 is 1000. The line therefore keeps the exact price beside the text and uses
// it for as long as the text is the one makePack wrote.
TEST(TillPacks, a_pack_line_sells_at_the_exact_unit_price) {
    // 100 packs of 3 units at 10 a pack: 300 units at 10/3.
    TillSale sale;
    sale.lines.emplace_back(unitLine(1, 5));
    sale.lines.front().makePack(300, 10.0 / 3.0);
    EXPECT_EQ(sale.lines.front().priceText, QStringLiteral("3.3333"));
    EXPECT_EQ(sale.lines.front().qtyText, QStringLiteral("300"));
    EXPECT_EQ(fmt(sale.total()), QStringLiteral("1000"));
    // No cost or wholesale price was set on this line, so there is nothing to hold the price up.
    EXPECT_DOUBLE_EQ(sale.lines.front().floor(), 0);

    // Kept through a held sale, and dropped once the cashier types a price.
    const auto back = TillLine::fromJson(sale.lines.front().toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->priceText, QStringLiteral("3.3333"));
    EXPECT_EQ(fmt(back->qty() * back->price()), QStringLiteral("1000"));
    // A text other than the one makePack wrote wins over the exact price: 300 times 3.5 is 1050.
    sale.lines.front().priceText = QStringLiteral("3.5");
    EXPECT_DOUBLE_EQ(sale.total(), 1050);

    TillLine two(unitLine(2, 20));
    // A whole unit price is written bare, and 6.5 stays 6.5, where fmt would write 6.50.
    two.makePack(20, 130.0 / 10.0);
    EXPECT_EQ(two.priceText, QStringLiteral("13"));
    EXPECT_EQ(packPriceText(6.5), QStringLiteral("6.5"));
}

// A held line is stored as 18 fields with productId first, and reading it back and writing it
// again must give the same JSON. The category is the one field set here that is not kept, and a
// discount typed as 12.5 returns as 12.50.
TEST(TillLines, held_lines_come_back_with_their_fields) {
    TillLineFields s = unitLine(42, 120, 3);
    s.generic = QStringLiteral("Paracetamol");
    s.wholesale = 100;
    s.nearExpiry = QStringLiteral("2027-01-01");
    s.schedule = QStringLiteral("POM");
    s.categoryId = 5;
    TillLine line(s);
    line.discText = QStringLiteral("12.5");
    const Json j = line.toJson();
    ASSERT_EQ(j.size(), 18u);
    EXPECT_EQ(j.begin().key(), "productId");
    const auto back = TillLine::fromJson(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), j);
    EXPECT_FALSE(back->categoryId) << "a recalled line has no category";
    EXPECT_EQ(back->discText, QStringLiteral("12.50"));

    // A line without a whole-number product id cannot be sold, so it is refused outright: the text
    // "42" and 4.5 both fail. Other fields that are missing or damaged fall back to defaults, as
    // the sparse line below shows.
    const Json broken[] = {Json{{"productId", "42"}}, Json{{"productId", 4.5}}, Json::array(), Json("x")};
    for (const Json& b : broken) EXPECT_FALSE(TillLine::fromJson(b)) << b.dump();
    const auto sparse = TillLine::fromJson(Json{{"productId", 3}, {"price", "abc"}, {"qty", 2}});
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->taxType, QStringLiteral("exclusive"));
    EXPECT_EQ(sparse->level, QStringLiteral("Retailer"));
    EXPECT_EQ(sparse->schedule, QStringLiteral("OTC"));
    EXPECT_DOUBLE_EQ(sparse->price(), 0);
    EXPECT_DOUBLE_EQ(sparse->qty(), 2);
}

// --- promotions ---

Promo promo(const char* id, double percent, const char* kind = "all", std::optional<int64_t> target = {},
            double minQty = 1) {
    // With only an id and a percent the result is active, has no dates and covers every medicine
    // from one unit on. Tests change just the field they are about.
    Promo p;
    p.id = QString::fromUtf8(id);
    p.name = QStringLiteral("Promo ") + p.id;
    p.kind = QString::fromUtf8(kind);
    p.targetId = target;
    p.percent = percent;
    p.minQty = minQty;
    return p;
}

// Each row takes away one condition: dates, the active flag, the percent, the kind, the target or
// the quantity. The last day still counts, so endsToday wins with 5 percent over a 50 percent one
// that starts tomorrow. A quantity of 2.9999 is taken as the 3 asked for, while 2 is not.
TEST(TillPromos, the_highest_running_covering_promotion_wins_and_the_earlier_on_a_tie) {
    Promo tomorrow = promo("tomorrow", 50);
    tomorrow.from = QStringLiteral("2026-12-15");
    Promo endsToday = promo("endsToday", 5);
    endsToday.to = kDay;
    Promo off = promo("off", 60);
    off.active = false;
    const struct {
        std::vector<Promo> list;
        std::optional<int64_t> category;
        double qty;
        const char* want; // "" for none
    } cases[] = {
        {{promo("a", 10, "product", 1), promo("b", 10, "product", 1)}, {}, 1, "a"},
        {{promo("a", 10, "product", 1), promo("b", 10, "product", 1), promo("c", 15, "category", 8)}, 8, 1, "c"},
        {{promo("c", 15, "category", 8)}, {}, 1, ""}, // a recalled line has no category
        {{promo("m", 10, "all", {}, 3)}, {}, 3, "m"},
        {{promo("m", 10, "all", {}, 3)}, {}, 2.9999, "m"},
        {{promo("m", 10, "all", {}, 3)}, {}, 2, ""},
        {{tomorrow, endsToday}, {}, 1, "endsToday"},
        {{off}, {}, 1, ""},
        {{promo("zero", 0)}, {}, 1, ""},
        {{promo("other", 20, "product", 2)}, {}, 1, ""},
        {{promo("odd", 20, "bundle", 1)}, {}, 1, ""},
    };
    for (const auto& c : cases) {
        const auto best = bestPromo(c.list, c.category, kDay, 1, c.qty);
        EXPECT_EQ(best ? best->id : QString(), QString::fromUtf8(c.want)) << c.want << " at " << c.qty;
    }
}

// The first line earns 10 percent of 299.97, which is 29.997 and is written as 30. The second has
// enough units too, but its discount was typed, so the 7 stays. The third falls short of three
// units and never had a promotion, so its 2 must not be cleared.
TEST(TillPromos, promotions_set_and_clear_line_discounts_but_never_a_typed_one) {
    TillSale sale;
    sale.promos = {promo("q", 10, "all", {}, 3)};
    sale.lines.emplace_back(unitLine(1, 99.99, 3));
    sale.lines.emplace_back(unitLine(2, 50, 5));
    sale.lines[1].discText = QStringLiteral("7");
    sale.lines[1].discEdited = true;
    sale.lines.emplace_back(unitLine(3, 10, 1));
    sale.lines[2].discText = QStringLiteral("2");
    sale.syncCash(kDay);
    EXPECT_EQ(sale.lines[0].discText, QStringLiteral("30"));
    EXPECT_EQ(sale.lines[0].promoName, QStringLiteral("Promo q"));
    EXPECT_EQ(sale.lines[1].discText, QStringLiteral("7"));
    EXPECT_EQ(sale.lines[2].discText, QStringLiteral("2")) << "a line that never had a promotion keeps its discount";
    // Two units no longer reach the minimum of three. This discount came from the promotion, so it
    // goes back to 0 together with the name and the percent.
    sale.lines[0].qtyText = QStringLiteral("2");
    sale.syncCash(kDay);
    EXPECT_EQ(sale.lines[0].discText, QStringLiteral("0"));
    EXPECT_FALSE(sale.lines[0].promoName);
    EXPECT_DOUBLE_EQ(sale.lines[0].promoPercent, 0);
}

// A stored promotion is read field by field, and a damaged field falls back without losing the
// rest. The id is turned from a number into text, 12.9 is cut to 12, and a kind that is no text
// becomes "all". The text "no" does not switch a promotion off; the boolean false does.
TEST(TillPromos, stored_promotions_read_back_whatever_the_row_holds) {
    const Promo p = Promo::fromJson(Json{{"id", 1700000000000000LL},
                                         {"targetId", 12.9},
                                         {"percent", "12.5"},
                                         {"active", "no"},
                                         {"from", 5},
                                         {"kind", Json::array()}});
    EXPECT_EQ(p.id, QStringLiteral("1700000000000000"));
    EXPECT_EQ(p.targetId, 12);
    EXPECT_DOUBLE_EQ(p.percent, 12.5);
    EXPECT_TRUE(p.active);
    EXPECT_FALSE(p.from);
    EXPECT_EQ(p.kind, QStringLiteral("all"));
    EXPECT_DOUBLE_EQ(p.minQty, 1);
    EXPECT_FALSE(Promo::fromJson(Json{{"active", false}}).active);
    // 1e300 does not fit a 64-bit id, so the promotion has no target instead of a nonsense one.
    const Promo none = Promo::fromJson(Json{{"targetId", 1e300}, {"percent", nullptr}});
    EXPECT_FALSE(none.targetId);
    EXPECT_DOUBLE_EQ(none.percent, 0);
}

class TillPromoStore : public KitTest {};

TEST_F(TillPromoStore, promotions_are_saved_whole_in_order_and_a_damaged_row_reads_empty) {
    signIn();
    EXPECT_TRUE(loadPromos().empty());
    Promo a = promo("a", 10, "product", 4);
    a.from = QStringLiteral("2026-12-01");
    const std::vector<Promo> list{a, promo("b", 5)};
    savePromos(list);
    const Json stored = DeskSettings::get(QStringLiteral("promos"));
    ASSERT_TRUE(stored.is_array());
    std::vector<std::string> keys;
    // The order of the keys is checked as well as their names, so a field added in the middle of
    // toJson fails here.
    for (auto it = stored[0].begin(); it != stored[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "kind", "targetId", "targetName", "percent", "minQty",
                                              "from", "to", "active"}));
    const auto back = loadPromos();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].toJson(), a.toJson());
    EXPECT_EQ(back[1].id, QStringLiteral("b"));

    // Entries that are no objects are skipped one by one, so the good promotion between them
    // survives.
    DeskSettings::set(QStringLiteral("promos"), Json::array({Json("junk"), promo("c", 3).toJson(), 5}));
    ASSERT_EQ(loadPromos().size(), 1u);
    // Written past DeskSettings, which takes a Json value and so could not be used to store text
    // that does not parse.
    db().run("UPDATE app_kv SET v = 'not json [' WHERE k = ?", {DeskSettings::key(QStringLiteral("promos"))});
    EXPECT_TRUE(loadPromos().empty());
    // Valid JSON that is not a list counts as no promotions.
    DeskSettings::set(QStringLiteral("promos"), Json{{"a", 1}});
    EXPECT_TRUE(loadPromos().empty());
}

// --- price levels ---

class TillLevels : public KitTest {
protected:
    // One line for each way a switch can go: a line with its own level prices and a typed price of
    // 95, one with a retail price only, and a pack line of 20 at 13.
    TillSale saleWithLines() {
        TillSale sale;
        TillLineFields withWholesale = unitLine(1, 100);
        withWholesale.wholesale = 80;
        withWholesale.dealer = 70;
        sale.lines.emplace_back(withWholesale);
        sale.lines.front().priceText = QStringLiteral("95"); // typed by the cashier
        sale.lines.emplace_back(unitLine(2, 50));
        TillLineFields packed = unitLine(3, 100);
        packed.wholesale = 60;
        sale.lines.emplace_back(packed);
        sale.lines.back().makePack(20, 13);
        return sale;
    }
};

// The typed 95 gives way to the wholesale 80. The second line has no wholesale price and stays at
// 50, and the pack line keeps both its 13 and its old level, although a wholesale price of 60 is
// set on it.
TEST_F(TillLevels, switching_to_wholesale_reprices_unit_lines_and_keeps_pack_lines) {
    signIn();
    TillSale sale = saleWithLines();
    ASSERT_TRUE(sale.switchLevel(&view, QStringLiteral("Wholesaler"), std::nullopt, kDay));
    EXPECT_EQ(sale.level, QStringLiteral("Wholesaler"));
    EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("80"));
    EXPECT_DOUBLE_EQ(sale.lines[0].origPrice, 80);
    EXPECT_EQ(sale.lines[1].priceText, QStringLiteral("50"));
    EXPECT_EQ(sale.lines[2].priceText, QStringLiteral("13"));
    EXPECT_EQ(sale.lines[2].level, QStringLiteral("Retailer"));
    // With an index only that line changes: the first goes to the dealer price of 70 while the
    // second stays at the level of the switch before.
    ASSERT_TRUE(sale.switchLevel(&view, QStringLiteral("Dealer"), size_t{0}, kDay));
    EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("70"));
    EXPECT_EQ(sale.lines[1].level, QStringLiteral("Wholesaler"));
}

// The staff member has the discount right but not the one for price levels. No question comes up
// for the level of the customer's own type or for going back to Retailer. A refusal must leave the
// sale untouched, which the typed 95 shows.
TEST_F(TillLevels, the_price_level_right_is_asked_unless_the_customer_type_gives_it) {
    signIn("staff", Json{{"desk", {{"actions", Json::array({"discount"})}}}});
    const struct {
        const char* customerType; // "" for a walk-in sale
        const char* level;
        bool asked;
    } cases[] = {{"Wholesaler", "Wholesaler", false}, {"Wholesaler", "Dealer", true}, {"", "Wholesaler", true},
                 {"", "Retailer", false},             {"Dealer", "Retailer", false}};
    for (const auto& c : cases) {
        TillSale sale = saleWithLines();
        if (*c.customerType) sale.customer = Json{{"id", 1}, {"name", "Duka"}, {"type", c.customerType}};
        // The list of questions grows through the whole loop, so a case is judged by whether it
        // got longer and not by its length.
        const size_t before = dialogs->asked.size();
        const bool done = sale.switchLevel(&view, QString::fromUtf8(c.level), std::nullopt, kDay);
        EXPECT_EQ(dialogs->asked.size() > before, c.asked) << c.customerType << " to " << c.level;
        EXPECT_EQ(done, !c.asked) << "the scripted manager declines";
        if (!done) {
            EXPECT_EQ(sale.level, QStringLiteral("Retailer"));
            EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("95"));
        }
    }
}

} // namespace
} // namespace tillora::test
