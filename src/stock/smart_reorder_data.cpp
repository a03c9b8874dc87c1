// Smart reorder: how much of each medicine to order and from whom, from what
// sold in a recent period, and the purchase orders made from it.
#include "stock/smart_reorder_data.h"

#include "desk/desk_guard.h"
#include "desk/tl_session.h"
#include "store/db.h"
#include "store/documents.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

using Wide = __int128;

// A quantity in thousandths of a unit, rounded; big enough for any stock.
Wide milli(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<Wide>(std::llround(std::clamp(x, -9e12, 9e12) * 1000.0));
}

// The smallest whole number at or above a / b, b above 0.
Wide ceilDiv(Wide a, Wide b) {
    const Wide q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

} // namespace

double suggestedOrder(int cover, int lead, int period, double reorderLevel, double sold, double stock) {
    const Wide stockM = milli(stock);
    // The need over the lead time and cover: sold x (cover + lead) / period - stock.
    Wide n = period > 0 ? ceilDiv(milli(sold) * (cover + lead) - stockM * period, static_cast<Wide>(period) * 1000)
                        : ceilDiv(-stockM, 1000);
    const Wide levelM = milli(reorderLevel);
    if (levelM > 0 && stockM <= levelM) n = std::max(n, ceilDiv(2 * levelM - stockM, 1000));
    return n > 0 ? static_cast<double>(n) : 0.0;
}

Json ReorderSettings::toJson() const { return Json{{"lead", lead}, {"cover", cover}, {"period", period}}; }

ReorderSettings ReorderSettings::from(const Json& section) {
    ReorderSettings s;
    auto take = [&section](const char* key, int fallback) {
        if (!section.is_object() || !section.contains(key)) return fallback;
        const double v = num(section[key]);
        // A stored value outside the choices' reach would make no sense of
        // the period: keep it within a day and a year.
        return static_cast<int>(std::clamp(std::trunc(v), 0.0, 366.0));
    };
    s.lead = take("lead", 7);
    s.cover = take("cover", 14);
    s.period = take("period", 30);
    return s;
}

const std::vector<int>& reorderDayChoices() {
    static const std::vector<int> choices = {3, 5, 7, 10, 14, 21, 30, 45, 60, 90};
    return choices;
}

QDate reorderPeriodStart(const QDate& today, int period) { return today.addDays(-std::max(period - 1, 0)); }

std::vector<Json> reorderCandidates(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today) {
    const std::string start = sstr(reorderPeriodStart(today, settings.period).toString(QStringLiteral("yyyy-MM-dd")));
    const std::string day = sstr(today.toString(QStringLiteral("yyyy-MM-dd")));
    return db.query(
        "WITH sold AS (SELECT d.product_id pid, TOTAL(d.quantities) qty FROM sales s "
        "  JOIN sale_details d ON d.sale_id = s.id "
        "  WHERE s.business_id = ?1 AND s.saleDate >= ?2 AND SUBSTR(s.saleDate, 1, 10) >= ?2 GROUP BY d.product_id), "
        "onhand AS (SELECT st.product_id pid, TOTAL(st.productStock) qty FROM stocks st "
        "  WHERE st.business_id = ?1 AND st.productStock > 0 "
        "  AND (st.expire_date IS NULL OR st.expire_date = '' OR SUBSTR(st.expire_date, 1, 10) >= ?3) "
        "  AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id = st.product_id "
        "    AND COALESCE(h.batch_no, '') = COALESCE(st.batch_no, '')) GROUP BY st.product_id), "
        "bought AS (SELECT pd.product_id pid, p.party_id sid, pa.name sname, ROW_NUMBER() OVER "
        "  (PARTITION BY pd.product_id ORDER BY pd.purchase_with_tax, p.id DESC, pd.id DESC) rn "
        "  FROM purchases p JOIN purchase_details pd ON pd.purchase_id = p.id JOIN parties pa ON pa.id = p.party_id "
        "  WHERE p.business_id = ?1), "
        "cheapest AS (SELECT pd.product_id pid, MIN(pd.purchase_with_tax) cost FROM purchases p "
        "  JOIN purchase_details pd ON pd.purchase_id = p.id WHERE p.business_id = ?1 AND pd.purchase_with_tax > 0 "
        "  GROUP BY pd.product_id), "
        "batchcost AS (SELECT product_id pid, MAX(purchase_with_tax) cost FROM stocks WHERE business_id = ?1 "
        "  GROUP BY product_id) "
        "SELECT pr.id, pr.productName, pr.alert_qty, COALESCE(onhand.qty, 0) stock, COALESCE(sold.qty, 0) sold, "
        "  b.sid supplier_id, b.sname supplier, COALESCE(cheapest.cost, batchcost.cost, 0) cost "
        "FROM products pr LEFT JOIN sold ON sold.pid = pr.id LEFT JOIN onhand ON onhand.pid = pr.id "
        "LEFT JOIN bought b ON b.pid = pr.id AND b.rn = 1 LEFT JOIN cheapest ON cheapest.pid = pr.id "
        "LEFT JOIN batchcost ON batchcost.pid = pr.id "
        "WHERE pr.business_id = ?1 AND (pr.alert_qty > 0 OR sold.pid IS NOT NULL) ORDER BY pr.id",
        {businessId, start, day});
}

std::vector<Json> reorderSuggestions(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today) {
    std::vector<Json> rows;
    for (Json& c : reorderCandidates(db, businessId, settings, today)) {
        const double sold = num(c["sold"]);
        const double stock = num(c["stock"]);
        const double need = suggestedOrder(settings.cover, settings.lead, settings.period, num(c["alert_qty"]), sold, stock);
        if (!(need > 0)) continue;
        const double daily = settings.period > 0 ? sold / settings.period : 0.0;
        c["need"] = need;
        c["days"] = daily > 0 ? Json(stock / daily) : Json();
        c["value"] = need * num(c["cost"]);
        rows.push_back(std::move(c));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        const double da = a["days"].is_null() ? 9999.0 : num(a["days"]);
        const double db = b["days"].is_null() ? 9999.0 : num(b["days"]);
        return da < db;
    });
    return rows;
}

std::vector<QString> createReorderOrders(const std::vector<Json>& rows, const std::set<int64_t>& ticked,
                                         const std::map<int64_t, double>& edited) {
    // Groups by supplier in order of first appearance; 0 is "no supplier".
    std::vector<std::pair<int64_t, std::vector<DocLine>>> groups;
    int tickedCount = 0;
    for (const Json& r : rows) {
        const int64_t id = asInt(r["id"]);
        if (!ticked.count(id)) continue;
        ++tickedCount;
        const auto e = edited.find(id);
        const double qty = e != edited.end() ? e->second : num(r["need"]);
        if (!(qty > 0) || !std::isfinite(qty)) continue;
        const int64_t supplier = r["supplier_id"].is_null() ? 0 : asInt(r["supplier_id"]);
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.first == supplier; });
        if (g == groups.end()) g = groups.insert(groups.end(), {supplier, {}});
        g->second.push_back(DocLine{id, qstr(asText(r["productName"])), qty, num(r["cost"])});
    }
    if (groups.empty()) return {};
    return guardedWrite(QStringLiteral("Added purchase orders"),
                        QStringLiteral("Smart Reorder: ") + QString::number(tickedCount) + QStringLiteral(" medicines"),
                        [&](Db& db) {
                            const TlSession s = TlSession::current();
                            std::vector<QString> made;
                            for (const auto& [supplier, lines] : groups) {
                                QString name;
                                if (supplier > 0) {
                                    const auto party = db.queryOne("SELECT name FROM parties WHERE id=?", {supplier});
                                    if (!party) throw UserError(QStringLiteral("A supplier of these medicines no longer exists."));
                                    name = qstr(asText((*party)["name"]));
                                }
                                NewDocument d;
                                d.businessId = s.businessId;
                                d.docType = QStringLiteral("PO");
                                d.partyId = supplier;
                                d.partyName = supplier > 0 ? name : QStringLiteral("Choose supplier");
                                d.docDate = qstr(today());
                                d.status = QStringLiteral("Open");
                                d.lines = lines;
                                d.notes = QStringLiteral("Made by Smart Reorder");
                                d.createdBy = s.userName;
                                d.createdAt = qstr(stamp());
                                const InsertedDocument doc = insertDocument(db, d);
                                made.push_back(doc.docNo + QStringLiteral(" (") +
                                               (supplier > 0 ? name : QStringLiteral("no supplier yet")) +
                                               QLatin1Char(')'));
                            }
                            return made;
                        });
}

} // namespace tillora
