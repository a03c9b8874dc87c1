// A customer brings back part of a sale.
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/pharmacy_logic.h"
#include "store/routes/document_helpers.h"
#include "store/translatable.h"

#include <cmath>
#include <map>

namespace tillora {

namespace {

// A returned line's own discount leaves with its units in the share the
// return took: what the line still holds is then worth, by its price,
// quantity and discount, what the return left it, so the line as shown and
// every sum made of the lines agree with the refund.
void keepDiscountOfUnitsLeft(Db& db, int64_t lineId, int64_t keptNet) {
    const auto line = db.queryOne("SELECT price, quantities FROM sale_details WHERE id=?", {lineId});
    if (!line) return;
    const double discount = docs::keptLineDiscount(num((*line)["price"]), num((*line)["quantities"]), keptNet);
    db.run("UPDATE sale_details SET discount=? WHERE id=?", {discount, lineId});
}

} // namespace

Json OfflineApi::salesReturn(Req& req) {
    if (req.method == "GET") return salesReturnRead(req);

    const int64_t b = req.businessId;
    const int64_t saleId = wholeNumberOf(Json(req.s("sale_id").value_or("")));
    const auto found = x().queryOne("SELECT * FROM sales WHERE id=? AND business_id=?", {saleId, b});
    if (!found) throw ApiError(404, QStringLiteral("Record not found."));
    const Json sale = *found;

    const Json ids = req.list("sale_detail_id");
    const Json qtys = req.list("return_qty");
    const Json amounts = req.list("return_amount");
    const Json profits = req.list("lossProfit");
    if (ids.empty()) throw ApiError(422, QStringLiteral("Select at least one item to return."));
    if (qtys.size() < ids.size() || amounts.size() < ids.size())
        throw ApiError(422, QStringLiteral("Each line of the return needs its quantity and amount."));
    const std::vector<Json> lines = checkReturnedLines(saleId, ids, qtys);

    // What the return is worth and how it settles are worked out here from the
    // stored sale, in cents; the amounts the form sends are not used.
    const docs::ReturnFigures f = docs::workOutReturn(x(), docs::kSaleLines, saleId, sale, lines, qtys);
    const docs::ReturnSettlement& settled = f.settled;
    // The bill discount's share of the returned goods leaves with them, so
    // the profit kept is that of what the customer kept (0 for a sale
    // returned whole, not minus its discount).
    const double newDue = f.newDue, newPaid = f.newPaid, newTotal = f.newTotal, discount = f.keptDiscount;
    const double total = docs::fromCents(f.value);
    // The activity row tells what was stored.
    req.body["totalAmount"] = newTotal;
    req.body["paidAmount"] = newPaid;
    req.body["dueAmount"] = newDue;
    req.body["discountAmount"] = discount;

    const int64_t returnId = ins("sale_returns", Json{{"business_id", b},
                                                      {"sale_id", saleId},
                                                      {"return_date", req.body.value("return_date", Json())},
                                                      // The money handed back from the drawer.
                                                      {"refund", docs::fromCents(settled.refund)},
                                                      {"invoice_no", nextInvoice("sale_returns", "invoice_no", "SR-", b)}});

    const Json party = sale["party_id"];
    takeBackReturnPoints(req, saleId, party, total);

    // The return first clears what the sale left on account; only the rest is
    // paid back from the drawer, never more than the sale brought in (at the
    // till and by debt payments since).
    if (!party.is_null())
        x().run("UPDATE parties SET due=MAX(0," + docs::plusCents("due") + ") WHERE id=?", {-settled.dueCut, party});
    if (settled.refund > 0) shop(b, -docs::fromCents(settled.refund));

    Json copy = sale.value("sale_data", Json());
    if (copy.is_null() || (copy.is_string() && copy.get<std::string>().empty())) copy = saleFull(saleId);
    double profit = 0;
    for (const Json& p : profits) profit += roundTo(num(p));
    upd("sales", saleId, Json{{"sale_data", copy},
                              {"dueAmount", newDue},
                              {"paidAmount", newPaid},
                              {"totalAmount", newTotal},
                              {"discountAmount", discount},
                              {"lossProfit", roundTo(profit - discount)}});

    putReturnedLinesBack(b, returnId, lines, qtys, profits, f.pieces);
    for (const auto& [lineId, keptNet] : f.keptNets) keepDiscountOfUnitsLeft(x(), lineId, keptNet);
    return Json{{"message", "Data saved successfully."}, {"data", must("sale_returns", returnId)}};
}

Json OfflineApi::salesReturnRead(Req& req) {
    if (req.segments.size() > 1) {
        const auto row = x().queryOne("SELECT * FROM sale_returns WHERE id=? AND business_id=?",
                                      {req.idInt(), req.businessId});
        if (!row) throw ApiError(404, QStringLiteral("Record not found."));
        return Json{{"message", "Data fetched successfully."}, {"data", hydrate("sale_returns", *row)}};
    }
    return Json{{"message", "Data fetched successfully."},
                {"data", Json(all("sale_returns", "SELECT * FROM sale_returns WHERE business_id=? ORDER BY id DESC",
                                  {req.businessId}))}};
}

// Every line is checked before anything moves: it must be a line of this
// sale, and no more can come back than the line still holds (a line named
// twice counts once with both quantities).
std::vector<Json> OfflineApi::checkReturnedLines(int64_t saleId, const Json& ids, const Json& qtys) {
    std::vector<Json> lines;
    std::map<int64_t, double> asked;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int64_t lineId = wholeNumberOf(ids[i]);
        auto line = x().queryOne("SELECT * FROM sale_details WHERE id=? AND sale_id=?", {lineId, saleId});
        if (!line) throw ApiError(404, QStringLiteral("Record not found."));
        const double q = num(qtys[i]);
        if (q < 0) throw ApiError(422, QStringLiteral("A returned quantity can't be negative."));
        const double left = num((*line)["quantities"]);
        if ((asked[lineId] += q) > left + docs::kQtyEpsilon) {
            const Json name = x().scalar("SELECT productName FROM products WHERE id=?", {(*line)["product_id"]});
            throw ApiError(422, tlFill(TLT("%1: only %2 can still be returned."), {name.is_null() ? QStringLiteral("This item") : textOf(name), docs::qtyText(left)}));
        }
        lines.push_back(std::move(*line));
    }
    return lines;
}

void OfflineApi::takeBackReturnPoints(Req& req, int64_t saleId, const Json& party, double total) {
    const int64_t b = req.businessId;
    const LoyaltySettings loyalty = LoyaltySettings::load(x(), b);
    const double points = loyalty.enabled && loyalty.spend > 0 && total > 0 ? std::floor(total / loyalty.spend) : 0;
    if (!party.is_null() && points > 0 &&
        count("SELECT COUNT(*) FROM loyalty_ledger WHERE sale_id=? AND kind='earn'", {saleId}) > 0)
        ins("loyalty_ledger", Json{{"business_id", b},
                                   {"party_id", party},
                                   {"sale_id", saleId},
                                   {"points", -points},
                                   {"kind", "return"},
                                   {"created_by", req.user.value("name", Json())},
                                   {"created_at", stamp()}});
}

void OfflineApi::putReturnedLinesBack(int64_t businessId, int64_t returnId, const std::vector<Json>& lines,
                                      const Json& qtys, const Json& profits, const std::vector<int64_t>& pieces) {
    const int64_t b = businessId;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        const double q = num(qtys[i]);
        Json change = Json::object();
        if (i < profits.size()) change["lossProfit"] = roundTo(num(profits[i]));
        if (q > 0) {
            // Back into the batch the line was sold from.
            const auto batch = docs::batchOfLine(*this, line);
            if (!batch) throw ApiError(404, QStringLiteral("Batch not found."), "error");
            x().run("UPDATE stocks SET productStock=productStock+? WHERE id=?", {q, (*batch)["id"]});
            // A line named twice in one form takes both quantities off.
            x().run("UPDATE sale_details SET quantities=quantities-? WHERE id=?", {q, line["id"]});
            ins("sale_return_details", Json{{"business_id", b},
                                            {"sale_detail_id", line["id"]},
                                            {"sale_return_id", returnId},
                                            {"return_qty", q},
                                            {"return_amount", docs::fromCents(pieces[i])}});
        }
        upd("sale_details", asInt(line["id"]), change);
    }
}

} // namespace tillora
