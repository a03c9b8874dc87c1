#include "purchasing/purchase_history_data.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"

#include "store/db.h"
#include "store/translatable.h"

namespace tillora {

std::vector<Json> loadPurchaseHistory(Db& db, int64_t businessId, const DateRange& period, const QString& query) {
    const std::string q = sstr(query.trimmed());
    const std::string like = "%" + q + "%";
    // Dates are stored as "yyyy-MM-dd HH:mm:ss": a range of the text from the
    // first day up to the day after the last reads the period off an index.
    return db.query(
        "SELECT pu.id, pu.invoiceNumber, pu.purchaseDate, pu.totalAmount, pu.paidAmount, pu.dueAmount, "
        "pu.paymentType, pu.note, pa.name supplier, "
        "(SELECT COUNT(*) FROM purchase_details d WHERE d.purchase_id=pu.id) items "
        "FROM purchases pu LEFT JOIN parties pa ON pa.id=pu.party_id "
        "WHERE pu.business_id=? AND pu.purchaseDate>=? AND pu.purchaseDate<? "
        "AND (?='' OR pu.invoiceNumber LIKE ? OR pa.name LIKE ? OR pu.note LIKE ?) ORDER BY pu.id DESC",
        {businessId, sstr(period.fromSql()), sstr(sqlDay(period.to.addDays(1))), q, like, like, like});
}

QString purchaseHistorySubtitle(const std::vector<Json>& rows) {
    double total = 0, owed = 0;
    for (const Json& r : rows) {
        total += asNum(r.value("totalAmount", Json()));
        owed += asNum(r.value("dueAmount", Json()));
    }
    return tlTrFor(DeskState::instance().locale(), TLT("%1 · %2 · still owed %3"))
        .arg(tlCount(nullptr, static_cast<qint64>(rows.size()), QStringLiteral("invoice"), QStringLiteral("invoices")),
             kes(total), kes(owed));
}

} // namespace tillora
