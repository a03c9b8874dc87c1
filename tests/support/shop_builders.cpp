/*
 * Turns short specs into the JSON bodies the store's routes take, posts them and hands back the id
 * found in each answer. ownerWithPharmacy comes first in a test: the payment method ids it returns
 * are what addSale and addPurchase expect, next to ids from addProduct and addParty. Sales and
 * purchases share the helpers that add up the lines and shape the payment. The only state kept
 * between calls is the phone counter in addParty.
 */
#include "support/shop_builders.h"

#include "store/api.h"

namespace tillora::test {

namespace {

// The id sits under "data" in the answer; if either key is absent, asInt is given a null.
int64_t idOf(const Json& answer) { return asInt(answer.value("data", Json::object()).value("id", Json())); }

// Plain quantity times price, with no discount, tax or rounding: 2 at 10 and 0.5 at 30 give 35. No
// lines give 0.
double totalOf(const std::vector<LineSpec>& lines) {
    double total = 0;
    for (const LineSpec& l : lines) total += l.quantity * l.price;
    return total;
}

// An array holding one payment object, which is there even when `paid` is 0.
Json paidBy(int64_t paymentTypeId, double paid) {
    return Json::array({{{"payment_type_id", paymentTypeId}, {"amount", paid}}});
}

} // namespace

Pharmacy ownerWithPharmacy(Db& db, const std::string& company) {
    Pharmacy p;
    p.owner = ownerWithBusiness(db, company);
    // Read back from the user's row, so the owner has to be made first.
    p.businessId = asInt(db.scalar("SELECT business_id FROM users WHERE id = ?", {p.owner.id}));
    p.cash = idOf(Api::post("payment-types", Json{{"name", "Cash"}}));
    p.mpesa = idOf(Api::post("payment-types", Json{{"name", "M-Pesa"}}));
    return p;
}

int64_t addProduct(const std::string& name, const std::vector<BatchSpec>& batches, double alertQty) {
    Json body = {{"productName", name}, {"alert_qty", alertQty}};
    if (!batches.empty()) {
        // Parallel arrays: position i in each describes batch i, so every batch must add one entry
        // to all five.
        Json numbers = Json::array(), stock = Json::array(), expiry = Json::array(), cost = Json::array(),
             price = Json::array();
        for (const BatchSpec& b : batches) {
            numbers.push_back(b.batchNo);
            stock.push_back(b.stock);
            // A batch without expiry still adds a null; skipping it would shift later dates onto
            // the wrong batch.
            expiry.push_back(b.expiry.empty() ? Json() : Json(b.expiry));
            cost.push_back(b.cost);
            price.push_back(b.price);
        }
        body["product_type"] = "variant";
        body["batch_no"] = numbers;
        body["productStock"] = stock;
        body["expire_date"] = expiry;
        // The same cost goes in with and without tax, so these batches carry no purchase tax.
        body["purchase_with_tax"] = cost;
        body["purchase_without_tax"] = cost;
        body["sales_price"] = price;
    }
    return idOf(Api::post("products", body));
}

int64_t addParty(const std::string& name, const std::string& type, const std::string& phone) {
    // The store wants a phone, one per party: without one given, the next of
    // a run of made-up numbers.
    static int next = 0;
    // The first made-up number is 0711100001. The counter lasts as long as the process and does
    // not start again for a new database.
    const std::string number = phone.empty() ? "0711" + std::to_string(100000 + ++next) : phone;
    return idOf(Api::post("parties", Json{{"name", name}, {"type", type}, {"phone", number}}));
}

int64_t addSale(const std::vector<LineSpec>& lines, int64_t paymentTypeId, double paid, int64_t partyId,
                const std::string& saleDate) {
    Json products = Json::array();
    for (const LineSpec& l : lines) {
        // The purchase price equals the selling price, so these sales show no profit or loss.
        Json line = {{"product_id", l.productId}, {"quantities", l.quantity}, {"price", l.price},
                     {"purchase_price", l.price}, {"lossProfit", 0}};
        if (!l.batchNo.empty()) line["batch_no"] = l.batchNo;
        products.push_back(line);
    }
    const double total = totalOf(lines);
    // What is not paid becomes the debt: 2 at 10 with 5 paid gives a total of 20 and 15 due.
    // Paying more than the total would make it negative.
    Json sale = {{"products", products},      {"saleDate", saleDate},    {"totalAmount", total},
                 {"paidAmount", paid},        {"dueAmount", total - paid}, {"discountAmount", 0},
                 {"payment_types", paidBy(paymentTypeId, paid)}};
    // A walk-in sale leaves the key out rather than sending 0.
    if (partyId) sale["party_id"] = partyId;
    return idOf(Api::post("sales", sale));
}

int64_t addPurchase(int64_t supplierId, const std::vector<LineSpec>& lines, int64_t paymentTypeId, double paid,
                    const std::string& purchaseDate) {
    Json products = Json::array();
    for (const LineSpec& l : lines) {
        // The selling prices follow from the unit cost: a cost of 10 gives 15 retail, 13 wholesale
        // and 12 for dealers, and the 50 percent profit matches the retail price.
        Json line = {{"product_id", l.productId},   {"quantities", l.quantity},       {"purchase_without_tax", l.price},
                     {"purchase_with_tax", l.price}, {"sales_price", l.price * 1.5}, {"wholesale_price", l.price * 1.3},
                     {"dealer_price", l.price * 1.2}, {"profit_percent", 50}};
        if (!l.batchNo.empty()) line["batch_no"] = l.batchNo;
        products.push_back(line);
    }
    const double total = totalOf(lines);
    // Unlike in addSale, the payments travel as JSON text and the party id as a string, and the
    // supplier is always sent.
    return idOf(Api::post("purchase", Json{{"products", products},
                                           {"purchaseDate", purchaseDate},
                                           {"party_id", std::to_string(supplierId)},
                                           {"totalAmount", total},
                                           {"paidAmount", paid},
                                           {"dueAmount", total - paid},
                                           {"payment_types", paidBy(paymentTypeId, paid).dump()}}));
}

} // namespace tillora::test
