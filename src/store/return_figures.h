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
    // Whether a line carries a discount of its own. Such a line keeps only
    // the discount of the units it still holds (a return takes the rest with
    // it, see keptLineDiscount), so it is read as it stands: what it holds now
    // is all it counts as sold with.
    bool lineDiscount;
};
inline constexpr LineTables kSaleLines{"sale_details", "sale_id", "sale_return_details", "sale_detail_id", "price", true};
inline constexpr LineTables kPurchaseLines{"purchase_details", "purchase_id", "purchase_return_details",
                                           "purchase_detail_id", "purchase_with_tax", false};

// One line of a document as returns see it, money in cents.
struct LineWorth {
    // The quantity the line counts as sold with: what the document had on it
    // before any return, or, for a line with a discount of its own, what it
    // holds now; and how much of that came back so far.
    double sold = 0;
    double returnedQty = 0;
    int64_t whole = 0;      // what all of it is worth
    int64_t returned = 0;   // what its returns gave back so far
    int64_t net = 0;        // its net amount (of all it counts as sold with)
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
        if (!t.lineDiscount) {
            w.returnedQty = num(r["back_qty"]);
            w.returned = std::llround(num(r["back_cents"]));
        }
        w.sold = num(r["quantities"]) + w.returnedQty;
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

// The part of a line's net amount that `qty` of it (counted from the first
// unit) is worth, in cents; all of the line takes the whole net, so pieces
// taken in turn add up to it exactly.
inline int64_t netUpTo(const LineWorth& w, double qty) {
    if (!(w.sold > 0) || qty + kQtyEpsilon >= w.sold) return w.net;
    if (!(qty > 0)) return 0;
    return std::llround(static_cast<long double>(w.net) * qty / w.sold);
}

// The discount a line of `qty` units at `price` keeps so that it is worth
// `keptNet` cents: price x quantity less the discount gives that net on the
// cent. None once nothing is left on the line. Where the units' price comes
// to a fraction of a cent, the discount keeps that fraction rather than move
// the line's net off its cent.
inline double keptLineDiscount(double price, double qty, int64_t keptNet) {
    if (!(qty > kQtyEpsilon)) return 0;
    const double gross = price * qty;
    const double rounded = roundTo(gross - fromCents(keptNet), 2);
    return cents(gross - rounded) == keptNet ? rounded : gross - fromCents(keptNet);
}

// A return worked out from the stored document, in cents: what each returned
// entry gives back and the document's figures after it. The amounts a form
// sends are not used. `lines` are the document's returned lines as read, with
// `qtys` their quantities in the same order.
//
// The goods returned take back their net amount and their share of what the
// document's total adds to or takes off the nets still kept (the bill
// discount, tax), in proportion to net amount (to quantity when the kept
// lines have no net between them); the return that brings the last of it
// back takes the whole remainder. The bill discount leaves in the same
// proportion, so what is kept stays its lines less its discount to the cent,
// and the kept sale plus its refunds make the original exactly.
struct ReturnFigures {
    std::vector<int64_t> pieces; // what each entry gives back
    // The net each line the return takes units from keeps after it, by line id.
    std::map<int64_t, int64_t> keptNets;
    int64_t value = 0;           // what the whole return is worth
    ReturnSettlement settled;
    double newDue = 0, newPaid = 0, newTotal = 0;
    double discount = 0; // the document's discount, kept on the cent
    // The part of the bill discount that stays with what is kept.
    double keptDiscount = 0;
};
inline ReturnFigures workOutReturn(Db& db, const LineTables& t, int64_t docId, const Json& doc,
                                   const std::vector<Json>& lines, const Json& qtys) {
    ReturnFigures f;
    auto worth = lineWorths(db, t, docId, num(doc["totalAmount"]));
    int64_t keptNet = 0;
    double keptQty = 0;
    for (const auto& [id, w] : worth) {
        keptNet += w.net - netUpTo(w, w.returnedQty);
        keptQty += std::max(0.0, w.sold - w.returnedQty);
    }
    const int64_t total = cents(num(doc["totalAmount"]));
    const int64_t discount = cents(num(doc["discountAmount"]));
    const int64_t extra = total - keptNet; // what the total adds to the kept nets (tax less discount)

    // The nets of the returned pieces, and the quantities, entry by entry.
    std::vector<int64_t> nets(lines.size(), 0);
    std::vector<double> quantities(lines.size(), 0);
    int64_t netBack = 0;
    double qtyBack = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        LineWorth& w = worth[asInt(lines[i]["id"])];
        const double q = std::clamp(num(qtys[i]), 0.0, std::max(0.0, w.sold - w.returnedQty));
        nets[i] = netUpTo(w, w.returnedQty + q) - netUpTo(w, w.returnedQty);
        quantities[i] = q;
        w.returnedQty += q;
        netBack += nets[i];
        qtyBack += q;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!(quantities[i] > 0)) continue;
        const LineWorth& w = worth[asInt(lines[i]["id"])];
        f.keptNets[asInt(lines[i]["id"])] = w.net - netUpTo(w, w.returnedQty);
    }
    bool allBack = true;
    for (const auto& [id, w] : worth)
        if (w.sold - w.returnedQty > kQtyEpsilon) allBack = false;
    const bool byNet = keptNet > 0;
    const long double part = allBack ? 1.0L
                             : byNet ? static_cast<long double>(netBack) / static_cast<long double>(keptNet)
                             : keptQty > 0 ? static_cast<long double>(qtyBack) / static_cast<long double>(keptQty)
                                            : 0.0L;
    const auto shareOf = [&](int64_t amount) {
        return allBack ? amount : static_cast<int64_t>(std::llround(static_cast<long double>(amount) * part));
    };
    const int64_t extraBack = shareOf(extra);
    f.value = std::clamp<int64_t>(netBack + extraBack, 0, std::max<int64_t>(0, total));

    // Each entry gives back its net and its part of the extra, cut
    // cumulatively so the entries add up to the return's value.
    f.pieces.assign(lines.size(), 0);
    const long double weightSum = netBack > 0 ? static_cast<long double>(netBack) : static_cast<long double>(qtyBack);
    long double running = 0;
    int64_t given = 0, sum = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        running += netBack > 0 ? static_cast<long double>(nets[i]) : static_cast<long double>(quantities[i]);
        const int64_t upTo = weightSum > 0 ? static_cast<int64_t>(std::llround(extraBack * running / weightSum)) : 0;
        f.pieces[i] = nets[i] + upTo - given;
        given = upTo;
        sum += f.pieces[i];
    }
    // A value held within the document's total (one whose total is below
    // its nets) is taken off the entries from the last, none below 0.
    for (size_t i = lines.size(); i-- > 0 && sum != f.value;) {
        const int64_t step = sum > f.value ? -std::min(std::max<int64_t>(0, f.pieces[i]), sum - f.value)
                                           : std::min(std::max<int64_t>(0, -f.pieces[i]), f.value - sum);
        f.pieces[i] += step;
        sum += step;
    }

    const int64_t due = cents(num(doc["dueAmount"]));
    const int64_t paid = cents(num(doc["paidAmount"]));
    const int64_t paidLater = std::llround(num(db.scalar(
        std::string("SELECT TOTAL(ROUND(payDueAmount*100)) FROM due_collects WHERE ") + t.docKey + "=?", {docId})));
    f.settled = settleReturn(f.value, due, paid, paidLater);
    f.newDue = fromCents(due - f.settled.dueCut);
    f.newPaid = fromCents(paid - f.settled.refund);
    f.newTotal = fromCents(total - f.value);
    f.discount = fromCents(discount);
    f.keptDiscount = fromCents(discount - shareOf(discount));
    return f;
}

} // namespace tillora::docs
