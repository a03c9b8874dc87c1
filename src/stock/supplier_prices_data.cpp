#include "stock/supplier_prices_data.h"

#include "store/db.h"

namespace tillora {

std::vector<Json> supplierPrices(Db& db, int64_t businessId, int64_t productId) {
    // Every line of the medicine, ranked per supplier from the newest: the
    // date first, then the line id, so the "last" price is one fixed line
    // even when a supplier delivered twice on the same day.
    return db.query(
        "WITH lines AS (SELECT p.party_id sid, pd.purchase_with_tax cost, pd.quantities qty, p.purchaseDate day, "
        "  ROW_NUMBER() OVER (PARTITION BY p.party_id ORDER BY p.purchaseDate DESC, pd.id DESC) rn "
        "  FROM purchase_details pd JOIN purchases p ON p.id = pd.purchase_id "
        "  WHERE pd.product_id = ?1 AND p.business_id = ?2) "
        "SELECT pa.id party_id, pa.name supplier, pa.phone phone, COUNT(*) times, MIN(l.cost) low, MAX(l.cost) high, "
        "  (SELECT n.cost FROM lines n WHERE n.sid = l.sid AND n.rn = 1) last, MAX(l.day) lastDate, "
        "  TOTAL(l.qty) bought "
        "FROM lines l JOIN parties pa ON pa.id = l.sid "
        "WHERE l.cost > 0 GROUP BY l.sid ORDER BY last, pa.name COLLATE NOCASE, pa.id",
        {productId, businessId});
}

} // namespace tillora
