// Receiving a purchase order: the delivery's boxes, their checks and the
// purchase they post.
#include "purchasing/receive_order_data.h"

#include "desk/formats.h"
#include "purchasing/documents_data.h"
#include "purchasing/purchase_entry_data.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/translatable.h"
#include "desk/kit/ui.h"

#include <cmath>
#include <utility>

namespace tillora {

// Text that cannot be read as a number, or reads as infinite, becomes 0, so callers test for
// "above zero" to catch a missing entry. A negative number comes through as it is.
double recvNumber(const QString& text) {
    const std::optional<double> v = readNumber(text.trimmed());
    return v && std::isfinite(*v) ? *v : 0.0;
}

double RecvLine::received() const { return recvNumber(qty); }

// Starts each line as if the whole order had arrived, so the user corrects only the differences.
std::vector<RecvLine> recvLinesOf(const std::vector<DocLine>& lines) {
    std::vector<RecvLine> out;
    out.reserve(lines.size());
    for (const DocLine& l : lines) {
        RecvLine r;
        r.line = l;
        r.qty = docQtyText(l.qty);
        // An order line without a price gets an empty cost rather than a 0, and checkReceive then
        // insists on one if the line is received.
        r.cost = l.price > 0 ? fieldNumber(l.price) : QString();
        out.push_back(std::move(r));
    }
    return out;
}

// Rounded once, after the sum: 3 at 10.333 makes 30.999 and is stored as 31.00.
double receiveTotal(const std::vector<RecvLine>& lines) {
    double total = 0;
    for (const RecvLine& l : lines)
        if (l.isReceived()) total += l.received() * recvNumber(l.cost);
    return roundTo(total, 2);
}

// Gives the first problem in line order, or nullopt when the delivery can be posted. Lines not
// received are skipped, so their boxes may stay blank.
std::optional<QString> checkReceive(const std::vector<RecvLine>& lines) {
    bool any = false;
    for (const RecvLine& l : lines) {
        if (!l.isReceived()) continue;
        any = true;
        // The cost must be above zero also because receiveRequest divides by it.
        if (l.batch.trimmed().isEmpty() || l.expiry.trimmed().isEmpty() || !(recvNumber(l.cost) > 0) ||
            !(recvNumber(l.sell) > 0))
            return tlCaption(nullptr, TLT("%1: enter batch, expiry, cost and selling price.")).arg(l.line.name);
        if (l.received() > kMaxDocQty)
            return tlCaption(nullptr, TLT("%1: a delivery of more than 10,000,000 is not taken.")).arg(l.line.name);
        for (const auto& [text, what] : {std::pair{l.cost, TLT("%1: the cost %2.")},
                                         std::pair{l.sell, TLT("%1: the selling price %2.")}})
            if (const auto why = outsideLimits(NumberKind::Price, recvNumber(text)))
                return tlCaption(nullptr, what).arg(l.line.name, tlCaption(nullptr, *why));
    }
    if (!any) return tlCaption(nullptr, TLT("Enter what was delivered."));
    return std::nullopt;
}

std::vector<DocLine> outstandingLines(const std::vector<RecvLine>& lines) {
    std::vector<DocLine> out;
    for (const RecvLine& l : lines) {
        // Ordered 10 and received 4 leaves 6; received 12 leaves -2, and the line is dropped. A
        // negative entry counts as 0, so the rest never exceeds the order. Rounding removes binary
        // residue, as in 1.1 - 1.0, which could otherwise keep a finished line open.
        const double rest = roundTo(l.line.qty - std::max(0.0, l.received()), 6);
        if (rest > 0) out.push_back(DocLine{l.line.productId, l.line.name, rest, l.line.price});
    }
    return out;
}

// With a total of 500, "700" gives 500 and "-20" or unreadable text gives 0, so the amount due
// cannot go negative. std::clamp needs its upper bound not to be below the lower one, hence the
// inner max.
double receivePaid(const QString& paidText, double total) {
    return roundTo(std::clamp(recvNumber(paidText), 0.0, std::max(0.0, total)), 2);
}

// Call it only with lines that checkReceive has passed.
Json receiveRequest(const Json& doc, const std::vector<RecvLine>& lines, const QString& paidText,
                    std::optional<int64_t> payTypeId, const QDateTime& now,
                    const std::optional<std::vector<DocLine>>& rest) {
    const double total = receiveTotal(lines);
    const double paid = receivePaid(paidText, total);
    Json body = Json::object();
    body["party_id"] = doc.value("party_id", Json());
    body["purchaseDate"] = sstr(storedTime(now));
    body["totalAmount"] = total;
    body["paidAmount"] = paid;
    body["dueAmount"] = roundTo(total - paid, 2);
    body["discountAmount"] = 0;
    body["note"] = "From " + asText(doc.value("doc_no", Json()));
    // The single payment type carries the whole paid amount, even when that is 0; without a type
    // the key is left out.
    if (payTypeId) body["payment_types"] = Json::array({Json{{"payment_type_id", *payTypeId}, {"amount", paid}}});
    Json products = Json::array();
    for (const RecvLine& l : lines) {
        if (!l.isReceived()) continue;
        const double cost = recvNumber(l.cost);
        const double sell = recvNumber(l.sell);
        // The profit is a percentage of cost, not of the selling price: cost 80 and sell 100 gives
        // 25.
        products.push_back(Json{{"product_id", l.line.productId},
                                {"batch_no", sstr(l.batch.trimmed())},
                                {"quantities", l.received()},
                                {"expire_date", sstr(l.expiry.trimmed())},
                                {"purchase_with_tax", cost},
                                {"purchase_without_tax", cost},
                                {"sales_price", sell},
                                {"wholesale_price", sell},
                                {"dealer_price", sell},
                                {"profit_percent", roundTo((sell - cost) / cost * 100, 3)}});
    }
    body["products"] = products;
    body["order_id"] = doc.value("id", Json());
    // An empty list is still sent, as "nothing left", which differs from nullopt, where the key is
    // absent. The text is parsed so that it goes in as JSON and not as a quoted string.
    if (rest) body["order_rest"] = Json::parse(docLinesJson(*rest));
    return body;
}

} // namespace tillora
