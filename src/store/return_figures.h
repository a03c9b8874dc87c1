#pragma once

// What a return of a sale or a purchase is worth and how it settles the
// document, worked out from the stored document to the cent. The store's
// return routes record a return with these figures, and the return forms
// show the same figures before they send one.
#include "store/db.h"
#include "store/helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tillora::docs {

// Stock is counted in units that may be fractions; a hair of floating-point
// noise must not turn "exactly enough" into "short".
inline constexpr double kQtyEpsilon = 1e-9;

// Money is kept to the cent: every amount a route writes is rounded with the
// one shared helper, and amounts are compared as whole cents, so a leftover
// of floating-point noise (a due of 2.8e-14) is never "still open". An amount
// past what a count of cents can hold stays the largest (or smallest) count:
// llround would answer an arbitrary value for it, and a payment of 1e300
// would then pass for less than the balance it pays.
inline int64_t cents(double v) {
    const double c = roundTo(v, 2) * 100.0;
    if (std::isnan(c)) return 0;
    if (c >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (c <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return std::llround(c);
}
inline double fromCents(int64_t c) { return static_cast<double>(c) / 100.0; }

// --- what a return is worth ---

// Where a document's lines and their returns are kept.
struct LineTables {
    const char* lines;       // the document's lines
    const char* docKey;      // their column naming the document
    const char* returned;    // the returned lines
    const char* lineKey;     // their column naming the document's line
    const char* unitPrice;   // a line's unit price
    bool lineDiscount;       // whether a line carries a discount of its own
};
inline constexpr LineTables kSaleLines{"sale_details", "sale_id", "sale_return_details", "sale_detail_id", "price", true};
inline constexpr LineTables kPurchaseLines{"purchase_details", "purchase_id", "purchase_return_details",
                                           "purchase_detail_id", "purchase_with_tax", false};

// One line of a document as returns see it, money in cents.
struct LineWorth {
    double sold = 0;        // the quantity the document had on the line, before any return
    double returnedQty = 0; // how much of it came back so far
    int64_t whole = 0;      // what all of it is worth
    int64_t returned = 0;   // what its returns gave back so far
    int64_t net = 0;        // its net amount (all of it, before any return)
};

// Every line of a document with its worth. A line is worth its net amount
// (unit price x quantity, less its own discount) plus its share, in
// proportion to the nets, of what the document's total adds to or takes off
// the nets (the bill discount, tax). The shares are cut cumulatively, so the
// lines' worths add up to the document's total to the cent.
inline std::map<int64_t, LineWorth> lineWorths(Db& db, const LineTables& t, int64_t docId, double docTotal) {
    // The returned lines are summed in one pass over them, not once a line.
    const std::string sql =
        std::string("SELECT d.id, d.quantities, d.") + t.unitPrice + " AS unit, " +
        (t.lineDiscount ? "d.discount" : "0") + " AS discount, COALESCE(r.q, 0) AS back_qty, COALESCE(r.c, 0) AS back_cents FROM " +
        t.lines + " d LEFT JOIN (SELECT " + t.lineKey + " AS k, TOTAL(return_qty) AS q, TOTAL(ROUND(return_amount*100)) AS c FROM " +
        t.returned + " WHERE " + t.lineKey + " IN (SELECT id FROM " + t.lines + " WHERE " + t.docKey + "=?) GROUP BY " +
        t.lineKey + ") r ON r.k=d.id WHERE d." + t.docKey + "=? ORDER BY d.id";
    std::map<int64_t, LineWorth> out;
    std::vector<std::pair<int64_t, int64_t>> nets; // line id, net in cents
    int64_t total = cents(docTotal), netSum = 0;
    double soldSum = 0;
    for (const Json& r : db.query(sql, {docId, docId})) {
        LineWorth w;
        w.returnedQty = num(r["back_qty"]);
        w.sold = num(r["quantities"]) + w.returnedQty;
        w.returned = std::llround(num(r["back_cents"]));
        const int64_t net = cents(num(r["unit"]) * w.sold - num(r["discount"]));
        total += w.returned; // the total before any return
        netSum += net;
        soldSum += w.sold;
        w.net = net;
        nets.emplace_back(asInt(r["id"]), net);
        out[asInt(r["id"])] = w;
    }
    // Spread by net amount; lines with no net between them share by quantity.
    const int64_t extra = total - netSum;
    const long double weightSum = netSum > 0 ? static_cast<long double>(netSum) : static_cast<long double>(soldSum);
    long double running = 0;
    int64_t given = 0;
    for (size_t i = 0; i < nets.size(); ++i) {
        LineWorth& w = out[nets[i].first];
        running += netSum > 0 ? static_cast<long double>(nets[i].second) : static_cast<long double>(w.sold);
        int64_t upTo = 0; // the share of the lines so far
        if (i + 1 == nets.size())
            upTo = extra;
        else if (weightSum > 0)
            upTo = std::llround(static_cast<long double>(extra) * running / weightSum);
        w.whole = nets[i].second + upTo - given;
        given = upTo;
    }
    return out;
}

// What returning q more of a line gives back, in cents: the line's worth in
// proportion to everything returned of it so far, less what earlier returns
// gave. The piece that brings the whole line back takes the remainder, so any
// split of returns gives back exactly the line's worth.
inline int64_t returnPiece(const LineWorth& w, double q) {
    if (!(q > 0) || !(w.sold > 0)) return 0;
    const int64_t left = std::max<int64_t>(0, w.whole - w.returned);
    const double upTo = w.returnedQty + q;
    if (upTo + kQtyEpsilon >= w.sold) return left;
    const int64_t share = std::llround(static_cast<long double>(w.whole) * upTo / w.sold);
    return std::clamp<int64_t>(share - w.returned, 0, left);
}

// What is still kept of the lines, weighed by net amount (by quantity when
// the lines have no net between them, as the worths are spread).
inline long double keptWeight(const std::map<int64_t, LineWorth>& worth) {
    int64_t netSum = 0;
    for (const auto& [id, w] : worth) netSum += w.net;
    long double kept = 0;
    for (const auto& [id, w] : worth) {
        const double left = std::max(0.0, w.sold - w.returnedQty);
        if (left <= kQtyEpsilon || !(w.sold > 0)) continue;
        kept += netSum > 0 ? static_cast<long double>(w.net) * left / w.sold : static_cast<long double>(left);
    }
    return kept;
}

// How a return of the given worth settles a document that still has `due`
// unpaid, `paid` paid at the time and `paidLater` paid since as debt
// payments (all in cents): it first clears what is unpaid; the rest is money
// handed back, never more than the document brought in.
struct ReturnSettlement {
    int64_t dueCut = 0;
    int64_t refund = 0;
};
inline ReturnSettlement settleReturn(int64_t worth, int64_t due, int64_t paid, int64_t paidLater) {
    ReturnSettlement s;
    s.dueCut = std::clamp<int64_t>(worth, 0, std::max<int64_t>(0, due));
    s.refund = std::clamp<int64_t>(worth - s.dueCut, 0, std::max<int64_t>(0, paid + paidLater));
    return s;
}

// A return worked out from the stored document, in cents: what each returned
// entry gives back and the document's figures after it. The amounts a form
// sends are not used. `lines` are the document's returned lines as read, with
// `qtys` their quantities in the same order.
struct ReturnFigures {
    std::vector<int64_t> pieces; // what each entry gives back
    int64_t value = 0;           // what the whole return is worth
    ReturnSettlement settled;
    double newDue = 0, newPaid = 0, newTotal = 0;
    double discount = 0; // the document's discount, kept on the cent
    // The part of the bill discount that stays with what is kept: the
    // returned goods take their share back, in proportion to their net
    // amount, so a sale returned in full keeps no discount (and no loss).
    double keptDiscount = 0;
};
inline ReturnFigures workOutReturn(Db& db, const LineTables& t, int64_t docId, const Json& doc,
                                   const std::vector<Json>& lines, const Json& qtys) {
    ReturnFigures f;
    auto worth = lineWorths(db, t, docId, num(doc["totalAmount"]));
    const long double keptBefore = keptWeight(worth);
    f.pieces.assign(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        LineWorth& w = worth[asInt(lines[i]["id"])];
        const double q = num(qtys[i]);
        f.pieces[i] = returnPiece(w, q);
        w.returnedQty += q;
        w.returned += f.pieces[i];
        f.value += f.pieces[i];
    }
    const int64_t due = cents(num(doc["dueAmount"]));
    const int64_t paid = cents(num(doc["paidAmount"]));
    const int64_t paidLater = std::llround(num(db.scalar(
        std::string("SELECT TOTAL(ROUND(payDueAmount*100)) FROM due_collects WHERE ") + t.docKey + "=?", {docId})));
    f.settled = settleReturn(f.value, due, paid, paidLater);
    f.newDue = fromCents(due - f.settled.dueCut);
    f.newPaid = fromCents(paid - f.settled.refund);
    f.newTotal = fromCents(cents(num(doc["totalAmount"])) - f.value);
    f.discount = roundTo(num(doc["discountAmount"]));
    const long double keptAfter = keptWeight(worth);
    const long double share = keptBefore > 0 ? std::clamp<long double>(keptAfter / keptBefore, 0, 1) : 1;
    f.keptDiscount = fromCents(std::llround(static_cast<long double>(cents(f.discount)) * share));
    return f;
}

} // namespace tillora::docs
