#pragma once

#include "store/documents.h"
#include "store/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

// One line of an order as it arrived, its boxes as typed.
struct RecvLine {
    DocLine line;   // what was ordered
    QString qty;    // "Received": the ordered quantity as it is
    QString cost;   // "Unit cost": the order's price, empty when 0
    QString sell;   // "Sell price"
    QString batch;  // "Batch number"
    QString expiry; // "Expiry date", "yyyy-MM-dd" from the date picker

    double received() const; // the "Received" box as a number, 0 when it is none
    bool isReceived() const { return received() > 0; }
};

// The delivery boxes of each line of an order, prefilled from it.
std::vector<RecvLine> recvLinesOf(const std::vector<DocLine>& lines);

// A box read the ordinary way: blanks around it allowed; 0 when it is no number.
double recvNumber(const QString& text);

// What the received lines cost: received quantity times unit cost, to the cent.
double receiveTotal(const std::vector<RecvLine>& lines);

// The first refusal, in order: a received line without batch, expiry, cost
// or selling price (named), or with a quantity above the limit; then no
// line received at all.
std::optional<QString> checkReceive(const std::vector<RecvLine>& lines);

// What is still outstanding: each line's ordered quantity less what came,
// where that is above 0, at the order's price.
std::vector<DocLine> outstandingLines(const std::vector<RecvLine>& lines);

// The paid box: 0 when not a number or below 0, cut to the total, to the cent.
double receivePaid(const QString& paidText, double total);

// The purchase body that receives the order `doc` (a documents row): the
// store books it and marks the order "Received" in one transaction, and
// refuses an order already received. `rest`, when given, becomes a new open
// order for what is outstanding.
Json receiveRequest(const Json& doc, const std::vector<RecvLine>& lines, const QString& paidText,
                    std::optional<int64_t> payTypeId, const QDateTime& now,
                    const std::optional<std::vector<DocLine>>& rest = std::nullopt);

} // namespace tillora
