#pragma once

#include "store/json.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// What the M-Pesa matching screen shows.
struct MpesaView {
    // The business's stored messages, latest received first, at most 300.
    std::vector<Json> rows;
    // The amounts of every message received today (all of them, not only
    // the rows listed).
    double receivedToday = 0;
    // Today's sale payments of the type named exactly "M-Pesa".
    double mpesaSalesToday = 0;
    // The listed rows not tied to a sale.
    int notMatched = 0;
};
inline constexpr int kMpesaListCap = 300;

MpesaView loadMpesaView(Db& db, int64_t businessId, const QDate& today);

// What reading a paste did: messages newly stored, and found in the text.
struct MpesaRead {
    int added = 0;
    int found = 0;
};
// Reads the "received" confirmations of the text, stores the new ones and ties
// them to sales, all in one transaction, then raises the data tick. UserError
// "No M-Pesa received messages found in that text." when there is none, and
// when an amount is beyond the limits of an amount (nothing is stored).
MpesaRead readMpesaPaste(Db& db, int64_t businessId, const QString& text);

} // namespace tillora
