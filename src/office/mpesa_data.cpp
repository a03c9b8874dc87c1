/*
 * Supplies the M-Pesa matching screen with its figures and stores what is pasted into it.
 * loadMpesaView only reads, while readMpesaPaste parses the text first, writes through DbWriter
 * and raises the data tick last, so screens reload after the new rows are stored.
 */
#include "office/mpesa_data.h"

#include "desk/state.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

namespace tillora {

MpesaView loadMpesaView(Db& db, int64_t businessId, const QDate& today) {
    MpesaView v;
    // The id breaks ties between messages with the same received time, so the order stays fixed
    // from one load to the next.
    v.rows = db.query("SELECT id, code, amount, sender, phone, received, matched_sale_id, matched_invoice "
                      "FROM mpesa_messages WHERE business_id = ? ORDER BY received DESC, id DESC LIMIT ?",
                      {businessId, static_cast<int64_t>(kMpesaListCap)});
    for (const Json& r : v.rows)
        if (r.value("matched_sale_id", Json()).is_null()) ++v.notMatched;
    // A day is the text range from its date up to the next date, so both the
    // messages and the sales are read from their indexes.
    const std::string from = sstr(storedDay(today));
    const std::string until = sstr(storedDay(today.addDays(1)));
    v.receivedToday = db.number("SELECT SUM(amount) FROM mpesa_messages WHERE business_id = ? AND received >= ? "
                                "AND received < ?",
                                {businessId, from, until});
    // This adds the M-Pesa parts of sales, not their totals: a sale of 1,000 paid 600 by M-Pesa
    // and 400 in cash counts 600.
    v.mpesaSalesToday = db.number("SELECT SUM(sp.amount) FROM sales s "
                                  "JOIN sale_payment_types sp ON sp.sale_id = s.id "
                                  "JOIN payment_types pt ON pt.id = sp.payment_type_id "
                                  "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? AND pt.name = ?",
                                  {businessId, from, until, "M-Pesa"});
    return v;
}

MpesaRead readMpesaPaste(Db& db, int64_t businessId, const QString& text) {
    const std::vector<MpesaMessage> messages = parseMpesaMessages(text);
    // Thrown before the write starts, so a paste with no messages stores nothing and raises no
    // tick.
    if (messages.empty()) throw UserError(TLT("No M-Pesa received messages found in that text."));
    MpesaRead r;
    r.found = static_cast<int>(messages.size());
    DbWriter::write(db.path(), [&](Db& w) { r.added = importMpesaMessages(w, businessId, messages); });
    DeskState::instance().touch();
    return r;
}

} // namespace tillora
