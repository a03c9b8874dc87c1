#pragma once

// A seeded random pharmacy of a few hundred sales over the first quarter of
// 2026, written through the store's routes as the till and the back office
// write them: line and bill discounts, VAT at several rates, sales paid in
// one or two methods or left on credit, debt payments, customer returns in
// part and in whole, sales rung up after the day's Z report (their business
// date the next day's start) and sales stored before their moment was kept.
// Reads kept in the day sums are set against the same reads made from the
// sales themselves on it.
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "support/shop_builders.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tillora::test {

struct RandomPharmacy {
    std::vector<int64_t> products;
    std::vector<int64_t> sales;
    int64_t customer = 0;
};

inline RandomPharmacy fillRandomPharmacy(Db& db, const Pharmacy& shop, unsigned seed, int count = 300) {
    std::mt19937 rng(seed);
    const auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
    const auto at = [](int month, int day, int hour, int minute) {
        char text[24];
        std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:00", month, day, hour, minute);
        return std::string(text);
    };
    RandomPharmacy p;
    for (const char* name : {"Panadol", "Amoxil", "Cetrizine", "Zinc", "Flagyl", "Ventolin"})
        p.products.push_back(addProduct(name, {{"B1", 1000000, "2028-01-31", 5, 10}}));
    p.customer = addParty("Amina Otieno");
    const double rates[] = {0, 0.08, 0.16};
    for (int i = 0; i < count; ++i) {
        const int month = 1 + upTo(2);
        const int day = 1 + upTo(27);
        const int hour = 7 + upTo(15);
        std::string saleDate = at(month, day, hour, upTo(59));
        std::string soldAt = saleDate;
        const int kind = upTo(9);
        if (kind == 0) {
            // Rung up after the day's Z report: counted on the next day's start.
            soldAt = at(month, day, 22, upTo(59));
            saleDate = at(month, day + 1, 0, 0);
        }
        Json lines = Json::array();
        double nets = 0;
        for (int n = 1 + upTo(3); n > 0; --n) {
            const double price = (500 + upTo(49500)) / 100.0;
            const double qty = 1 + upTo(4) + (upTo(6) == 0 ? 0.5 : 0);
            const double gross = roundTo(price * qty);
            const double discount = upTo(2) == 0 ? upTo(static_cast<int>(gross * 20)) / 100.0 : 0;
            const double cost = roundTo(price * 0.6);
            const double net = roundTo(gross - discount);
            lines.push_back({{"product_id", p.products[static_cast<size_t>(upTo(5))]}, {"batch_no", "B1"},
                             {"quantities", qty}, {"price", price}, {"purchase_price", cost}, {"discount", discount},
                             {"lossProfit", roundTo(net - cost * qty)}});
            nets += net;
        }
        const double bill = upTo(2) == 0 ? upTo(static_cast<int>(nets * 10)) / 100.0 : 0;
        const double total = roundTo(nets - bill);
        const double tax = roundTo(total * rates[upTo(2)] / (1 + rates[upTo(2)]));
        const bool credit = upTo(4) == 0;
        const double paid = credit ? roundTo(total * upTo(5) / 10.0) : total;
        Json pays = Json::array();
        if (paid > 0) {
            if (upTo(2) == 0 && paid > 1) {
                const double first = roundTo(paid / 2);
                pays.push_back({{"payment_type_id", shop.cash}, {"amount", first}});
                pays.push_back({{"payment_type_id", shop.mpesa}, {"amount", roundTo(paid - first)}});
            } else {
                pays.push_back({{"payment_type_id", upTo(1) ? shop.cash : shop.mpesa}, {"amount", paid}});
            }
        }
        Json body{{"products", lines},      {"saleDate", saleDate},      {"totalAmount", total},
                  {"paidAmount", paid},     {"dueAmount", roundTo(total - paid)}, {"discountAmount", bill},
                  {"tax_amount", tax},      {"payment_types", pays}};
        if (kind != 1) body["sold_at"] = soldAt;
        if (credit || upTo(3) == 0) body["party_id"] = p.customer;
        const Json made = Api::post("sales", body)["data"];
        p.sales.push_back(asInt(made["id"]));
        // A sale stored before its moment was kept has none.
        if (kind == 1) db.run("UPDATE sales SET sold_at = NULL WHERE id = ?", {p.sales.back()});
    }
    // Debt payments against the customer's credit sales, in part or whole.
    for (int i = 0; i < count / 20; ++i) {
        const std::vector<Json> owed = db.query("SELECT invoiceNumber, dueAmount FROM sales WHERE party_id = ? AND "
                                                "dueAmount > 0 ORDER BY id",
                                                {p.customer});
        if (owed.empty()) break;
        const Json& sale = owed[static_cast<size_t>(upTo(static_cast<int>(owed.size()) - 1))];
        const double due = num(sale["dueAmount"]);
        Api::post("dues", Json{{"party_id", std::to_string(p.customer)},
                               {"invoiceNumber", sale["invoiceNumber"]},
                               {"payDueAmount", upTo(1) ? due : roundTo(due / 2)},
                               {"payment_type_id", upTo(1) ? shop.cash : shop.mpesa},
                               {"paymentDate", at(1 + upTo(2), 1 + upTo(27), 12, 0)}});
    }
    // Returns: a line of a random sale, in part or whole.
    for (int i = 0; i < count / 6; ++i) {
        const int64_t sale = p.sales[static_cast<size_t>(upTo(static_cast<int>(p.sales.size()) - 1))];
        const auto line = db.queryOne("SELECT id, quantities, price, discount FROM sale_details WHERE sale_id = ? "
                                      "AND quantities >= 1 ORDER BY id LIMIT 1",
                                      {sale});
        if (!line) continue;
        const double q = upTo(1) ? num((*line)["quantities"]) : 1;
        const double unit = (num((*line)["price"]) * num((*line)["quantities"]) - num((*line)["discount"])) /
                            num((*line)["quantities"]);
        Api::post("sales-return", Json{{"sale_id", sale},
                                       {"sale_detail_id", {(*line)["id"]}},
                                       {"return_qty", {q}},
                                       {"return_amount", {roundTo(unit * q)}},
                                       {"return_date", at(3, 28, 10, 0).substr(0, 10)}});
    }
    return p;
}

} // namespace tillora::test
