// Random sales with line and bill discounts, returned at random in part and
// whole through the sales history's own return form. After the returns the
// stored day sums and Sales by medicine give each medicine what its sale
// lines, made fresh, give it; and each line, what it was sold for less what
// its returns gave back.
#include "desk/kit/kit_fixture.h"
#include "desk/selling/return_request.h"
#include "office/reports_data.h"
#include "store/api.h"
#include "store/helpers.h"
#include "store/return_figures.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

namespace tillora::test {
namespace {

struct SoldLine {
    int64_t id = 0, product = 0;
    double original = 0; // the line's share of its sale's total as sold
};
struct Sold {
    int64_t id = 0;
    std::string day;
    bool billDiscount = false;
    std::vector<SoldLine> lines;
};

class ReturnsByMedicineTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        for (const char* name : {"Panadol", "Amoxil", "Cetrizine", "Zinc"})
            products.push_back(addProduct(name, {{"B1", 100000, "2028-01-31", 5, 10}}));
    }

    // A sale of one to four lines, some with a discount of their own, some
    // of a fraction of a unit; every other sale with a bill discount.
    void sell(std::mt19937& rng) {
        const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
        Sold s;
        s.day = "2026-03-0" + std::to_string(2 + upTo(4));
        Json lines = Json::array();
        double nets = 0;
        std::vector<double> lineNets;
        for (int n = 1 + upTo(3); n > 0; --n) {
            const int64_t product = products[static_cast<size_t>(upTo(3))];
            const double price = (500 + upTo(49500)) / 100.0;
            const double qty = 1 + upTo(5) + (upTo(7) == 0 ? 0.5 : 0);
            const double gross = roundTo(price * qty);
            const double discount = upTo(1) ? upTo(static_cast<int>(gross * 30)) / 100.0 : 0;
            const double cost = roundTo(price * 0.6);
            const double net = roundTo(gross - discount);
            lines.push_back({{"product_id", product}, {"batch_no", "B1"}, {"quantities", qty}, {"price", price},
                             {"purchase_price", cost}, {"discount", discount},
                             {"lossProfit", roundTo(net - cost * qty)}});
            s.lines.push_back({0, product, 0});
            lineNets.push_back(net);
            nets += net;
        }
        s.billDiscount = upTo(1) == 1;
        const double bill = s.billDiscount ? upTo(static_cast<int>(nets * 10)) / 100.0 : 0;
        const double total = roundTo(nets - bill);
        const Json made = Api::post("sales", Json{{"products", lines}, {"saleDate", s.day + "T10:00:00"},
                                                  {"totalAmount", total}, {"paidAmount", total}, {"dueAmount", 0},
                                                  {"discountAmount", bill},
                                                  {"payment_types", Json::array({{{"payment_type_id", cash},
                                                                                  {"amount", total}}})}})["data"];
        s.id = asInt(made["id"]);
        for (size_t i = 0; i < s.lines.size(); ++i) {
            s.lines[i].id = asInt(made["details"][i]["id"]);
            s.lines[i].original = nets > 0 ? lineNets[i] * total / nets : 0;
        }
        sales.push_back(s);
    }

    // A return of a random sale: some of its lines, each in part or whole.
    void giveBack(std::mt19937& rng) {
        const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
        const Sold& s = sales[static_cast<size_t>(upTo(static_cast<int>(sales.size()) - 1))];
        std::vector<ReturnEntry> entries;
        for (const Json& l : db().query("SELECT id, quantities FROM sale_details WHERE sale_id = ? AND quantities > 0 "
                                        "ORDER BY id",
                                        {s.id})) {
            const double left = num(l["quantities"]);
            if (upTo(1) == 0) continue;
            // Whole units of a line sold in whole units; halves of one sold in halves.
            const double step = std::fabs(left - std::round(left)) > 1e-9 ? 0.5 : 1;
            const int steps = static_cast<int>(std::lround(left / step));
            const double qty = upTo(2) == 0 ? left : step * (1 + upTo(steps - 1));
            entries.push_back({asInt(l["id"]), QString::number(qty)});
        }
        if (entries.empty()) return;
        Api::form("sales-return",
                  buildSaleReturn(db(), biz, s.id, entries, QDateTime(QDate(2026, 3, 9), QTime(12, 0))).fields);
    }

    int64_t biz = 0, cash = 0;
    std::vector<int64_t> products;
    std::vector<Sold> sales;
};

TEST_F(ReturnsByMedicineTest, after_random_returns_the_sums_and_sales_by_medicine_give_what_the_lines_keep) {
    for (const unsigned seed : {7u, 2026u, 31337u}) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 25; ++i) sell(rng);
        for (int i = 0; i < 60; ++i) giveBack(rng);
    }

    // Made fresh from the lines as they stand: each line's share of its
    // sale's total and of its bill discount, by the line's value.
    using Key = std::tuple<std::string, int64_t>; // day, medicine
    struct Figures {
        double q = 0, sales = 0, cost = 0, profit = 0;
        double soldLessRefunds = 0, slack = 0; // what the lines were sold for less their refunds, within cents
    };
    std::map<Key, Figures> fresh;
    std::map<int64_t, Figures> byMedicine;
    int partWithDiscount = 0, wholeBack = 0; // the returns the mix must hold
    for (const Sold& s : sales) {
        SCOPED_TRACE("sale " + std::to_string(s.id));
        const Json sale = *db().queryOne("SELECT totalAmount, discountAmount FROM sales WHERE id = ?", {s.id});
        const auto lines = db().query("SELECT d.id, d.price, d.quantities, d.discount, d.purchase_price, d.lossProfit, "
                                      "(SELECT TOTAL(return_amount) FROM sale_return_details r WHERE "
                                      "r.sale_detail_id = d.id) AS refunded, (SELECT COUNT(*) FROM sale_return_details "
                                      "r WHERE r.sale_detail_id = d.id) AS pieces FROM sale_details d WHERE "
                                      "d.sale_id = ? ORDER BY d.id",
                                      {s.id});
        ASSERT_EQ(lines.size(), s.lines.size());
        double value = 0;
        for (const Json& l : lines) value += num(l["price"]) * num(l["quantities"]) - num(l["discount"]);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Json& l = lines[i];
            const double q = num(l["quantities"]);
            const double lineValue = num(l["price"]) * q - num(l["discount"]);
            const double share = value != 0 ? lineValue * num(sale["totalAmount"]) / value : 0;
            const double refunded = num(l["refunded"]);
            if (asInt(l["pieces"]) > 0 && q > 0 && num(l["discount"]) > 0) ++partWithDiscount;
            if (asInt(l["pieces"]) > 0 && !(q > 0)) ++wholeBack;
            // Each piece of a return rounds its share of the bill discount to the cent.
            const double slack = 0.01 * static_cast<double>(asInt(l["pieces"]) + 1);
            // What the line keeps and what its returns gave back make what it was sold for.
            EXPECT_NEAR(share + refunded, s.lines[i].original, slack) << "line " << asInt(l["id"]);
            // Without a bill discount, to the cent.
            if (!s.billDiscount)
                EXPECT_EQ(docs::cents(lineValue) + docs::cents(refunded), docs::cents(s.lines[i].original))
                    << "line " << asInt(l["id"]);
            for (Figures* f : {&fresh[{s.day, s.lines[i].product}], &byMedicine[s.lines[i].product]}) {
                f->q += q;
                f->sales += share;
                f->cost += num(l["purchase_price"]) * q;
                f->profit += num(l["lossProfit"]) - (value != 0 ? num(sale["discountAmount"]) * lineValue / value : 0);
                f->soldLessRefunds += s.lines[i].original - refunded;
                f->slack += slack;
            }
        }
    }

    EXPECT_GT(partWithDiscount, 10);
    EXPECT_GT(wholeBack, 10);

    // The stored day sums, and the report over the days, against them.
    for (const auto& [key, f] : fresh) {
        const auto& [day, product] = key;
        SCOPED_TRACE(day + ", medicine " + std::to_string(product));
        const auto stored = db().queryOne("SELECT q, sales, cost, profit FROM sale_day_medicines WHERE business_id = ? "
                                          "AND day = ? AND product_id = ?",
                                          {biz, day, product});
        ASSERT_TRUE(stored);
        EXPECT_NEAR(num((*stored)["q"]), f.q, 1e-6);
        EXPECT_NEAR(num((*stored)["sales"]), f.sales, 0.005);
        EXPECT_NEAR(num((*stored)["cost"]), f.cost, 0.005);
        EXPECT_NEAR(num((*stored)["profit"]), f.profit, 0.005);
    }
    const ReportResult report =
        reportNamed(QStringLiteral("Sales by medicine"))->run(db(), biz, {QDate(2026, 3, 1), QDate(2026, 3, 9), "Custom"}, true);
    ASSERT_EQ(report.rows.size(), byMedicine.size());
    for (const Json& row : report.rows) {
        const Figures& f = byMedicine[asInt(row["id"])];
        SCOPED_TRACE(asText(row["name"]));
        EXPECT_NEAR(reportNumber(row, "q"), f.q, 1e-6);
        EXPECT_NEAR(reportNumber(row, "sales"), f.sales, 0.005);
        EXPECT_NEAR(reportNumber(row, "cost"), f.cost, 0.005);
        EXPECT_NEAR(reportNumber(row, "profit"), f.profit, 0.005);
        EXPECT_NEAR(reportNumber(row, "sales"), f.soldLessRefunds, f.slack);
    }
}

} // namespace
} // namespace tillora::test
