#include "store/stock_queries.h"

#include "store/errors.h"
#include "store/helpers.h"

#include <QList>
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

// The generic name stored in a medicine's details, none when the details are
// no JSON (a text that is not JSON must not stop a search).
#define GENERIC_OF(meta) "(CASE WHEN json_valid(" meta ") THEN json_extract(" meta ", '$.generic_name') END)"

// The columns of a search row, each worked out for its own medicine `p` (so a
// read that stops early pays only for the rows it keeps). Binds today twice.
const std::string kRowColumns =
    "SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
    "COALESCE((SELECT t.rate FROM taxes t WHERE t.id = p.tax_id), 0) AS taxRate, "
    "(SELECT COALESCE(SUM(s.productStock), 0) FROM stocks s WHERE s.product_id = p.id AND " +
    kSellable +
    ") AS stock, "
    "(SELECT MIN(NULLIF(s.expire_date, '')) FROM stocks s WHERE s.product_id = p.id AND " +
    kSellable + ") AS nearest ";

// A typed query matches a medicine whose name or generic name contains it or
// whose code begins with it; "\" escapes the query's own "%" and "_". Binds
// the contains pattern, the begins pattern and the contains pattern again.
const std::string kTypedMatch = "(p.productName LIKE ? ESCAPE '\\' OR p.productCode LIKE ? ESCAPE '\\' OR " GENERIC_OF(
    "p.meta") " LIKE ? ESCAPE '\\')";

// The order of a typed search: the exact code, names that begin with the
// query, stock, name (ties by id). Binds the query and the begins pattern.
const std::string kTypedOrder = " ORDER BY (p.productCode = ?) DESC, (p.productName LIKE ? ESCAPE '\\') DESC, "
                                "(stock > 0) DESC, p.productName COLLATE NOCASE, p.id LIMIT 80";

// The plain search: every medicine of the business read and matched.
const std::string kSearchPlain =
    "SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
    "COALESCE(t.rate, 0) AS taxRate, COALESCE(SUM(s.productStock), 0) AS stock, "
    "MIN(NULLIF(s.expire_date, '')) AS nearest "
    "FROM products p LEFT JOIN stocks s ON s.product_id = p.id AND " +
    kSellable +
    " LEFT JOIN taxes t ON t.id = p.tax_id "
    "WHERE +p.business_id = ? AND " +
    kTypedMatch + " GROUP BY p.id" + kTypedOrder;

// Three letters or more: the medicines the trigram table finds (a superset:
// it folds the case of every letter), matched again exactly.
const std::string kSearchTrigram =
    kRowColumns + "FROM product_search f CROSS JOIN products p ON p.id = f.rowid "
                  "WHERE product_search MATCH ? AND p.business_id = ? AND " +
    kTypedMatch + kTypedOrder;

// One or two letters: the exact code, then the names that begin with them,
// read in name order from the business's case-blind name index. Each binds today twice,
// the business and the rest as written.
// ("+" keeps the business off its index: the code or the name index reads
// far fewer rows.)
const std::string kExactCode = kRowColumns + "FROM products p WHERE p.productCode = ? AND +p.business_id = ? "
                                             "ORDER BY (p.productName LIKE ? ESCAPE '\\') DESC, (stock > 0) DESC, "
                                             "p.productName COLLATE NOCASE, p.id";
const std::string kNamePrefix = kRowColumns + "FROM products p WHERE p.productName COLLATE NOCASE >= ? AND "
                                              "p.productName COLLATE NOCASE < ? AND p.productName LIKE ? ESCAPE '\\' "
                                              "AND p.business_id = ? AND p.productCode IS NOT ? AND ";
const std::string kNamePrefixOrder = " ORDER BY p.productName COLLATE NOCASE, p.id LIMIT ?";

// The empty box walks the medicines in name order (the case-blind name
// index) and stops at the 80th in stock, working out the stock of those few.
const std::string kInStock =
    kRowColumns + "FROM products p WHERE p.business_id = ? AND stock > 0 ORDER BY p.productName COLLATE NOCASE, p.id "
                  "LIMIT 80";

// The query as LIKE reads it literally.
std::string likeLiteral(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The trigram table's question for a query of 3 characters or more: a few
// of its trigrams (from its start, every third, and its last), each quoted,
// all required. Every medicine that contains the query has them all; the
// exact match is made afterwards, so reading a few short lists of the index
// is enough, where the whole phrase would read one list per character.
// `columns` names the columns of the table asked ("{name code}"); the
// trigrams are looked for in those alone.
std::string trigramQuery(const std::string& text, const char* columns) {
    const QList<uint> chars = QString::fromStdString(text).toUcs4();
    const qsizetype n = chars.size();
    QList<qsizetype> starts;
    for (qsizetype i = 0; i + 3 <= n && starts.size() < 4; i += 3) starts << i;
    if (n >= 3 && !starts.contains(n - 3)) starts << n - 3;
    std::string out;
    for (const qsizetype at : starts) {
        const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + at), 3);
        if (!out.empty()) out += " AND ";
        out += '"';
        for (const char c : gram.toStdString()) {
            if (c == '"') out += '"'; // a quote inside is doubled
            out += c;
        }
        out += '"';
    }
    return std::string(columns) + " : (" + out + ")";
}

// The text just above every text that begins with `prefix`, compared with
// NOCASE: the prefix in lower case with its last byte raised.
std::string pastPrefix(const std::string& prefix) {
    std::string out = QString::fromStdString(prefix).toStdString();
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!out.empty() && static_cast<unsigned char>(out.back()) < 0xFF)
        out.back() = static_cast<char>(static_cast<unsigned char>(out.back()) + 1);
    return out;
}

// Whether the file has the trigram table (an SQLite without FTS5 cannot make it).
bool searchIndexed(Db& db) {
    return db.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_search'") > 0;
}

// The columns of the trigram table each search asks: the till matches names,
// generic names and codes; the pickers names, codes and the whole details
// text.
constexpr const char* kTillColumns = "{name generic code}";
constexpr const char* kPickerColumns = "{name code meta}";
constexpr const char* kFieldColumns = "{name meta}";

// Whether the trigram table can name every medicine whose columns hold
// `text` as the pickers' LIKE reads it: 3 characters or more (it knows
// nothing shorter) and no LIKE wildcard, which a trigram takes literally. It
// folds case at least as widely as LIKE, so what it names is never fewer
// than LIKE finds; the pickers then match exactly as before.
bool trigramsAnswerPicker(Db& db, const std::string& text) {
    const QString q = QString::fromStdString(text);
    if (q.toUcs4().size() < 3 || q.contains(QLatin1Char('%')) || q.contains(QLatin1Char('_'))) return false;
    return searchIndexed(db);
}


} // namespace

std::string pastDay(std::string day) {
    if (!day.empty() && static_cast<unsigned char>(day.back()) < 0x7F) day.back() = static_cast<char>(day.back() + 1);
    return day;
}

double sellableStock(Db& db, int64_t productId, const std::string& today) {
    return db.number("SELECT COALESCE(SUM(s.productStock), 0) FROM stocks s WHERE s.product_id = ? AND " + kSellable,
                     {productId, today});
}

std::vector<std::pair<int64_t, double>> sellableStockByProduct(Db& db, int64_t businessId, const std::string& today) {
    std::vector<std::pair<int64_t, double>> out;
    for (const Json& r : db.query("SELECT s.product_id AS id, SUM(s.productStock) AS stock FROM stocks s WHERE "
                                  "s.business_id = ? AND " + kSellable + " GROUP BY s.product_id",
                                  {businessId, today}))
        out.emplace_back(asInt(r["id"]), num(r["stock"]));
    return out;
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

std::vector<Json> belowReorderLevel(Db& db, int64_t businessId, const std::string& today) {
    // The sellable sum is worked out per medicine from the covering index of
    // the batches in stock; only the medicines listed pay for it twice.
    return db.query("SELECT id, productName, productCode, alert_qty, qty FROM (SELECT p.id, p.productName, "
                    "p.productCode, p.alert_qty, COALESCE((SELECT SUM(s.productStock) FROM stocks s WHERE "
                    "s.product_id = p.id AND " + kSellable + "), 0) AS qty FROM products p "
                    "WHERE p.business_id = ? AND p.alert_qty > 0) WHERE qty < alert_qty ORDER BY id",
                    {today, businessId});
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

std::vector<Json> tillSearchPlain(Db& db, int64_t businessId, const std::string& typed, const std::string& today) {
    const std::string q = trimmed(typed);
    if (q.empty()) return db.query(kInStock, {today, today, businessId});
    const std::string lit = likeLiteral(q);
    return db.query(kSearchPlain, {today, businessId, "%" + lit + "%", lit + "%", "%" + lit + "%", q, lit + "%"});
}

std::vector<Json> tillSearch(Db& db, int64_t businessId, const std::string& typed, const std::string& today) {
    const std::string q = trimmed(typed);
    if (q.empty()) return db.query(kInStock, {today, today, businessId});
    const std::string lit = likeLiteral(q);

    // The first 80 rows are nearly always the exact code and the names that
    // begin with the query, in stock first: read those in name order from
    // the case-blind name index, and only when they are fewer than 80 the
    // rest (from the trigram table, or for one or two letters, which it
    // cannot answer, the whole catalogue).
    std::vector<Json> rows = db.query(kExactCode, {today, today, q, businessId, lit + "%"});
    const Args prefix{today, today, q, pastPrefix(q), lit + "%", businessId, q};
    const auto page = [&](const std::string& stockTest) {
        if (rows.size() >= 80) return;
        Args args = prefix;
        args.push_back(static_cast<int64_t>(80 - rows.size()));
        for (Json& r : db.query(kNamePrefix + stockTest + kNamePrefixOrder, args)) rows.push_back(std::move(r));
    };
    page("stock > 0");
    page("NOT (stock > 0)");
    if (rows.size() >= 80) return rows;
    if (QString::fromStdString(q).toUcs4().size() >= 3 && searchIndexed(db))
        return db.query(kSearchTrigram, {today, today, trigramQuery(q, kTillColumns), businessId, "%" + lit + "%", lit + "%",
                                         "%" + lit + "%", q, lit + "%"});
    return tillSearchPlain(db, businessId, q, today);
}

std::optional<Json> tillCodeMatch(Db& db, int64_t businessId, const std::string& code, const std::string& today) {
    const std::string q = trimmed(code);
    if (q.empty()) return std::nullopt;
    return db.queryOne(kExactCode + " LIMIT 1", {today, today, q, businessId, likeLiteral(q) + "%"});
}

void ensureSearchIndex(Db& db) {
    Db::Transaction tx(db);
    bool had = db.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_search'") > 0;
    // A file whose table predates the details column (the pickers search the
    // whole details text) gets the table made again, with its triggers.
    if (had && db.count("SELECT COUNT(*) FROM pragma_table_info('product_search') WHERE name = 'meta'") == 0) {
        db.exec("DROP TRIGGER IF EXISTS product_search_insert; DROP TRIGGER IF EXISTS product_search_delete; "
                "DROP TRIGGER IF EXISTS product_search_update; DROP TABLE product_search");
        had = false;
    }
    try {
        db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS product_search USING fts5(name, generic, code, meta, "
                "tokenize='trigram')");
    } catch (const DbError&) {
        // An SQLite built without FTS5: the till searches by the plain scan.
        return;
    }
    db.exec("CREATE TRIGGER IF NOT EXISTS product_search_insert AFTER INSERT ON products BEGIN "
            "INSERT INTO product_search (rowid, name, generic, code, meta) VALUES (NEW.id, NEW.productName, " GENERIC_OF(
                "NEW.meta") ", NEW.productCode, NEW.meta); END");
    db.exec("CREATE TRIGGER IF NOT EXISTS product_search_delete AFTER DELETE ON products BEGIN "
            "DELETE FROM product_search WHERE rowid = OLD.id; END");
    db.exec("CREATE TRIGGER IF NOT EXISTS product_search_update AFTER UPDATE OF id, productName, productCode, meta "
            "ON products BEGIN DELETE FROM product_search WHERE rowid = OLD.id; "
            "INSERT INTO product_search (rowid, name, generic, code, meta) VALUES (NEW.id, NEW.productName, " GENERIC_OF(
                "NEW.meta") ", NEW.productCode, NEW.meta); END");
    if (!had)
        db.exec("INSERT INTO product_search (rowid, name, generic, code, meta) SELECT id, productName, " GENERIC_OF(
            "meta") ", productCode, meta FROM products");
    tx.commit();
}

std::vector<Json> sellableBatches(Db& db, int64_t productId, const std::string& today) {
    return db.query("SELECT * FROM stocks s WHERE s.product_id = ? AND " + kSellable +
                        " ORDER BY CASE WHEN s.expire_date IS NULL OR s.expire_date = '' THEN 1 ELSE 0 END, "
                        "s.expire_date, s.id",
                    {productId, today});
}

std::vector<Json> tillBestSellers(Db& db, int64_t businessId, const std::string& since, const std::string& today) {
    return db.query(
        "SELECT * FROM (SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
        "COALESCE((SELECT t.rate FROM taxes t WHERE t.id = p.tax_id), 0) AS taxRate, "
        "(SELECT COALESCE(SUM(s.productStock), 0) FROM stocks s WHERE s.product_id = p.id AND " +
            kSellable +
            ") AS stock, x.sold FROM (SELECT d.product_id, SUM(d.quantities) AS sold FROM sales sa "
            "JOIN sale_details d ON d.sale_id = sa.id WHERE sa.business_id = ? AND sa.saleDate >= ? "
            "GROUP BY d.product_id) x JOIN products p ON p.id = x.product_id AND p.business_id = ? "
            "ORDER BY x.sold DESC, p.id LIMIT 12) WHERE stock > 0",
        {today, businessId, since, businessId});
}

std::vector<Json> tillAlternatives(Db& db, int64_t businessId, int64_t productId, const std::string& word,
                                   const std::string& today) {
    return db.query("SELECT p.id, p.productName, p.productCode, p.meta, p.tax_type, p.category_id, "
                    "COALESCE(t.rate, 0) AS taxRate, SUM(s.productStock) AS stock, "
                    "MIN(NULLIF(s.expire_date, '')) AS nearest "
                    "FROM products p JOIN stocks s ON s.product_id = p.id AND " +
                        kSellable +
                        " LEFT JOIN taxes t ON t.id = p.tax_id "
                        "WHERE p.business_id = ? AND p.id <> ? AND " GENERIC_OF("p.meta") " LIKE ? ESCAPE '\\' "
                        "GROUP BY p.id ORDER BY stock DESC, p.id LIMIT 8",
                    {today, businessId, productId, "%" + likeLiteral(word) + "%"});
}

std::vector<Json> tillCustomers(Db& db, int64_t businessId) {
    return db.query("SELECT id, name, phone, type, due, credit_limit, allergies FROM parties "
                    "WHERE business_id = ? AND COALESCE(type, '') <> 'Supplier' ORDER BY name COLLATE NOCASE, id",
                    {businessId});
}

namespace {

// The pickers walk the business's medicines in name order on its name index
// and stop at the rows they keep; a text that few medicines hold would walk
// every medicine and read its row to match it. So they search as the till
// does, in steps that are each exact: first the first kPickerWindow medicines
// by name (a text that many medicines hold ends there: a full page from them
// is the first page of all); then, when the till's trigram table can answer,
// only the medicines it names (their ids tested from the name index alone);
// else every medicine.
constexpr int kPickerWindow = 400;
enum class PickerWalk { all, window, indexed };

// Where a picker's medicines (named `as`) come from, `join` (the batches) joined to
// them; binds the business, then (when indexed) the trigram question and
// what `more` (other ids to keep) binds.
std::string pickerSource(PickerWalk walk, const std::string& as, const std::string& join, const std::string& more) {
    switch (walk) {
    case PickerWalk::window:
        return "(SELECT id, productName, productCode, meta, business_id FROM products WHERE business_id = ? "
               "ORDER BY productName COLLATE NOCASE, id LIMIT " +
               std::to_string(kPickerWindow) + ") " + as + join + " WHERE 1 ";
    case PickerWalk::indexed:
        return "products " + as + join + " WHERE " + as + ".business_id = ? AND +" + as +
               ".id IN (SELECT rowid FROM product_search WHERE product_search MATCH ?" + more + ") ";
    case PickerWalk::all: break;
    }
    return "products " + as + join + " WHERE " + as + ".business_id = ? ";
}

// One step of the walk: the picker's rows among the medicines it reads.
std::vector<Json> pickerStep(Db& db, int64_t businessId, const std::string& text, bool batches, PickerWalk walk) {
    const std::string pattern = "%" + text + "%";
    Args args{businessId};
    if (walk == PickerWalk::indexed) args.push_back(trigramQuery(text, kPickerColumns));
    // The medicines come first, in name order, so the read stops at the 40th
    // row; a batch is only looked up by its medicine (the "+" keeps the
    // business off the batches' indexes: on a one-pharmacy computer its
    // index names every batch, and a planner without statistics would walk
    // all of them for each medicine). By batch, a medicine is only opened
    // when it or one of its batch numbers (read once from the batches'
    // covering index) matches, so a text found nowhere does not look up every
    // medicine's batches.
    if (batches) {
        const std::string byBatchNo = "SELECT product_id FROM stocks WHERE batch_no LIKE ?";
        std::string sql = "SELECT s.id AS stock_id, p.id AS id, s.batch_no, s.expire_date, s.productStock AS qty, "
                          "s.purchase_with_tax AS cost, s.sales_price AS price, p.productName FROM " +
                          pickerSource(walk, "p", " CROSS JOIN stocks s ON s.product_id = p.id",
                                       " UNION ALL " + byBatchNo);
        // (The window's few hundred medicines have their batches read
        // without that test: fewer rows than the scan of every batch number.)
        if (walk == PickerWalk::indexed) {
            args.push_back(pattern);
        } else if (walk == PickerWalk::all) {
            sql += "AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ? OR p.id IN (" + byBatchNo + ")) ";
            args.insert(args.end(), {pattern, pattern, pattern, pattern});
        }
        sql += "AND +s.business_id = ? AND (p.productName LIKE ? OR p.productCode LIKE ? OR s.batch_no LIKE ? OR "
               "p.meta LIKE ?) ORDER BY p.productName COLLATE NOCASE, p.id, s.id LIMIT 40";
        args.insert(args.end(), {businessId, pattern, pattern, pattern, pattern});
        return db.query(sql, args);
    }
    args.insert(args.end(), {pattern, pattern, pattern});
    return db.query("SELECT p.id, p.productName, p.meta, COALESCE(SUM(s.productStock), 0) AS qty, "
                    "COALESCE(MAX(s.purchase_with_tax), 0) AS cost, COALESCE(MAX(s.sales_price), 0) AS price "
                    "FROM (SELECT m.id, m.productName, m.meta, m.business_id FROM " +
                        pickerSource(walk, "m", std::string(), std::string()) +
                        "AND (m.productName LIKE ? OR m.productCode LIKE ? OR m.meta LIKE ?) "
                        "ORDER BY m.productName COLLATE NOCASE, m.id LIMIT 40) p "
                        "LEFT JOIN stocks s ON s.product_id = p.id AND +s.business_id = p.business_id "
                        "GROUP BY p.id ORDER BY p.productName COLLATE NOCASE, p.id",
                    args);
}

} // namespace

std::vector<Json> pickerMedicines(Db& db, int64_t businessId, const std::string& text, bool batches) {
    if (!trigramsAnswerPicker(db, text)) return pickerStep(db, businessId, text, batches, PickerWalk::all);
    std::vector<Json> rows = pickerStep(db, businessId, text, batches, PickerWalk::window);
    if (rows.size() >= 40) return rows;
    return pickerStep(db, businessId, text, batches, PickerWalk::indexed);
}

std::vector<Json> pickerMedicineNames(Db& db, int64_t businessId, const std::string& text) {
    const std::string pattern = "%" + text + "%";
    const std::string match = "AND (p.productName LIKE ? OR p.productCode = ? OR p.meta LIKE ?) "
                              "ORDER BY p.productName COLLATE NOCASE, p.id LIMIT 15";
    const auto step = [&](PickerWalk walk) {
        Args args{businessId};
        if (walk == PickerWalk::indexed) args.insert(args.end(), {trigramQuery(text, kFieldColumns), text});
        args.insert(args.end(), {pattern, text, pattern});
        return db.query("SELECT p.id, p.productName, p.productCode, p.meta FROM " +
                            pickerSource(walk, "p", std::string(),
                                         " UNION ALL SELECT id FROM products WHERE productCode = ?") +
                            match,
                        args);
    };
    if (!trigramsAnswerPicker(db, text)) return step(PickerWalk::all);
    std::vector<Json> rows = step(PickerWalk::window);
    if (rows.size() >= 15) return rows;
    return step(PickerWalk::indexed);
}

std::vector<Json> productPacks(Db& db, int64_t productId) {
    return db.query("SELECT id, name, units, sell_price FROM product_packs WHERE product_id = ? ORDER BY units, id",
                    {productId});
}

} // namespace tillora
