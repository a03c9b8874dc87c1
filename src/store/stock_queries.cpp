#include "store/stock_queries.h"

#include "store/helpers.h"

#include <QString>

namespace tillora {

namespace {

// A sellable batch `s`; binds today.
const std::string kSellable = "s.productStock > 0 AND (s.expire_date IS NULL OR s.expire_date = '' OR "
                              "s.expire_date >= ?) AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE "
                              "h.product_id = s.product_id AND COALESCE(h.batch_no, '') = COALESCE(s.batch_no, ''))";

// The medicines of a business at or below their reorder level, each with
// its stock on hand; both read from indexes alone (the medicines with a
// reorder level, the batches in stock by medicine). Binds the business.
const std::string kLowStock =
    "FROM (SELECT p.id, p.productName, p.alert_qty, COALESCE((SELECT SUM(st.productStock) FROM stocks st "
    "WHERE st.product_id = p.id AND st.productStock > 0), 0) AS stock FROM products p "
    "WHERE p.business_id = ? AND p.alert_qty > 0) WHERE stock <= alert_qty";

// A typed query scans the products table itself ("+" keeps the business off
// its index, which would cost a look-up per medicine).
const std::string kSearch =
    "SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
    "COALESCE(t.rate, 0) AS taxRate, COALESCE(SUM(s.productStock), 0) AS stock, "
    "MIN(NULLIF(s.expire_date, '')) AS nearest "
    "FROM products p LEFT JOIN stocks s ON s.product_id = p.id AND " +
    kSellable +
    " LEFT JOIN taxes t ON t.id = p.tax_id "
    "WHERE +p.business_id = ? AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?) "
    "GROUP BY p.id "
    "ORDER BY (p.productCode = ?) DESC, (p.productName LIKE ?) DESC, (stock > 0) DESC, p.productName COLLATE NOCASE "
    "LIMIT 80";

// The empty box walks the medicines in name order (the listing index) and
// stops at the 80th in stock, working out the stock of those few only.
const std::string kInStock =
    "SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
    "COALESCE((SELECT t.rate FROM taxes t WHERE t.id = p.tax_id), 0) AS taxRate, "
    "(SELECT COALESCE(SUM(s.productStock), 0) FROM stocks s WHERE s.product_id = p.id AND " +
    kSellable +
    ") AS stock, "
    "(SELECT MIN(NULLIF(s.expire_date, '')) FROM stocks s WHERE s.product_id = p.id AND " +
    kSellable + ") AS nearest FROM products p WHERE p.business_id = ? AND stock > 0 "
                "ORDER BY p.productName COLLATE NOCASE LIMIT 80";

} // namespace

std::string pastDay(std::string day) {
    if (!day.empty() && static_cast<unsigned char>(day.back()) < 0x7F) day.back() = static_cast<char>(day.back() + 1);
    return day;
}

double sellableStock(Db& db, int64_t productId, const std::string& today) {
    return db.number("SELECT COALESCE(SUM(s.productStock), 0) FROM stocks s WHERE s.product_id = ? AND " + kSellable,
                     {productId, today});
}

double stockOnHand(Db& db, int64_t productId) {
    return db.number("SELECT COALESCE(SUM(productStock), 0) FROM stocks WHERE product_id = ? AND productStock > 0",
                     {productId});
}

LowStock lowStock(Db& db, int64_t businessId, int limit) {
    LowStock out;
    out.rows = db.query("SELECT id, productName, alert_qty, stock, COUNT(*) OVER () AS n " + kLowStock +
                            " ORDER BY stock ASC, productName LIMIT ?",
                        {businessId, limit});
    out.total = out.rows.empty() ? 0 : wholeNumberOf(out.rows.front().value("n", Json()));
    for (Json& r : out.rows) r.erase("n");
    return out;
}

int64_t lowStockCount(Db& db, int64_t businessId) {
    return db.count("SELECT COUNT(*) " + kLowStock, {businessId});
}

int64_t expiredBatchCount(Db& db, int64_t businessId, const std::string& today) {
    return db.count("SELECT COUNT(*) FROM stocks WHERE business_id = ? AND productStock > 0 "
                    "AND expire_date > '' AND expire_date < ?",
                    {businessId, today});
}

int64_t expiringBatchCount(Db& db, int64_t businessId, const std::string& from, const std::string& to) {
    return db.count("SELECT COUNT(*) FROM stocks WHERE business_id = ? AND productStock > 0 "
                    "AND expire_date >= ? AND expire_date < ?",
                    {businessId, from, pastDay(to)});
}

std::vector<Json> expiringBatches(Db& db, int64_t businessId, const std::string& lastDay, int limit) {
    return db.query("SELECT p.productName, st.batch_no, st.expire_date, st.productStock FROM stocks st "
                    "JOIN products p ON p.id = st.product_id WHERE st.business_id = ? AND st.productStock > 0 "
                    "AND st.expire_date > '' AND st.expire_date < ? ORDER BY st.expire_date LIMIT ?",
                    {businessId, pastDay(lastDay), limit});
}

std::vector<Json> tillSearch(Db& db, int64_t businessId, const std::string& typed, const std::string& today) {
    const std::string q = QString::fromStdString(typed).trimmed().toStdString();
    if (q.empty()) return db.query(kInStock, {today, today, businessId});
    return db.query(kSearch, {today, businessId, "%" + q + "%", q + "%", "%" + q + "%", q, q + "%"});
}

} // namespace tillora
