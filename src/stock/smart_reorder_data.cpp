// Smart reorder: how much of each medicine to order and from whom, from what
// sold in a recent period, and the purchase orders made from it.
#include "stock/smart_reorder_data.h"
#include "desk/kit/swahili.h"
#include "store/formats.h"

#include "desk/guard.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "store/db.h"
#include "store/documents.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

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

namespace {

// A prepared statement stepped row by row, finalised when it goes.
class Rows {
public:
    Rows(Db& db, const char* sql) : db(db) {
        if (sqlite3_prepare_v2(db.raw(), sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    }
    ~Rows() { sqlite3_finalize(stmt); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    void bind(int at, int64_t v) { sqlite3_bind_int64(stmt, at, v); }
    void bind(int at, const std::string& v) {
        sqlite3_bind_text64(stmt, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // The next row: false when there is none.
    bool next() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        return true;
    }
    int type(int i) const { return sqlite3_column_type(stmt, i); }
    int64_t integer(int i) const { return sqlite3_column_int64(stmt, i); }
    double real(int i) const { return sqlite3_column_double(stmt, i); }
    // A condition SQL worked out: true only when it is true (none is false).
    bool holds(int i) const { return type(i) != SQLITE_NULL && sqlite3_column_int64(stmt, i) != 0; }
    // A medicine's id: only a whole number can name one.
    std::optional<int64_t> id(int i) const {
        if (type(i) != SQLITE_INTEGER) return std::nullopt;
        return integer(i);
    }
    sqlite3_stmt* get() const { return stmt; }

private:
    Db& db;
    sqlite3_stmt* stmt = nullptr;
};

// A stored value as SQLite gave it, kept to be compared in SQLite's own order
// (MIN, MAX and ORDER BY): none first, then numbers by value, then text, then
// blobs, text and blobs byte by byte.
struct Stored {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;

    static Stored at(const Rows& rows, int i) {
        Stored v;
        v.type = rows.type(i);
        switch (v.type) {
        case SQLITE_INTEGER: v.integer = rows.integer(i); break;
        case SQLITE_FLOAT: v.real = rows.real(i); break;
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), i));
            v.bytes.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(rows.get(), i)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(rows.get(), i));
            v.bytes.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(rows.get(), i)));
            break;
        }
        default: break;
        }
        return v;
    }
    // As a query row gives it.
    Json json() const {
        switch (type) {
        case SQLITE_INTEGER: return Json(integer);
        case SQLITE_FLOAT: return Json(real);
        case SQLITE_TEXT:
        case SQLITE_BLOB: return Json(bytes);
        default: return Json();
        }
    }
    int rank() const {
        switch (type) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return 1;
        case SQLITE_TEXT: return 2;
        default: return 3;
        }
    }
};

// Below 0 when a comes first in SQLite's order, 0 when equal, above 0 after.
int compareStored(const Stored& a, const Stored& b) {
    if (a.rank() != b.rank()) return a.rank() < b.rank() ? -1 : 1;
    if (a.rank() == 0) return 0;
    if (a.rank() == 1) {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        // A long double holds every 64-bit whole number exactly.
        const long double x = a.type == SQLITE_INTEGER ? static_cast<long double>(a.integer) : a.real;
        const long double y = b.type == SQLITE_INTEGER ? static_cast<long double>(b.integer) : b.real;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.bytes.compare(0, std::string::npos, b.bytes);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The passes below read one snapshot of the file: a sale posted between two
// of them (from the till, on its own connection) would otherwise count in
// one and not in another. Inside a caller's transaction that one holds.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Db& db) : db(db), own(!db.inTransaction()) {
        if (own) db.exec("BEGIN");
    }
    ~ReadSnapshot() {
        if (!own) return;
        try {
            db.exec("COMMIT");
        } catch (...) {
            // Nothing was written: dropping the read leaves nothing behind.
            try {
                db.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Db& db;
    bool own;
};

// Where each medicine of the business sits in the list, found by its id
// for every line and batch read: a table indexed by the id itself when the
// ids lie close together, as a business's nearly always do, else a hash.
class Slots {
public:
    explicit Slots(const std::vector<int64_t>& ids) {
        if (ids.empty()) return;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        base = *lo;
        if (static_cast<uint64_t>(*hi) - static_cast<uint64_t>(*lo) < 4 * ids.size() + 4096) {
            table.assign(static_cast<size_t>(*hi - *lo) + 1, -1);
            for (size_t i = 0; i < ids.size(); ++i) table[static_cast<size_t>(ids[i] - base)] = static_cast<int>(i);
        } else {
            for (size_t i = 0; i < ids.size(); ++i) hash.emplace(ids[i], static_cast<int>(i));
        }
    }
    // The medicine's place, or -1 when the id names none of the business's.
    int find(const std::optional<int64_t>& id) const {
        if (!id) return -1;
        if (!table.empty()) {
            if (*id < base || static_cast<uint64_t>(*id) - static_cast<uint64_t>(base) >= table.size()) return -1;
            return table[static_cast<size_t>(*id - base)];
        }
        const auto it = hash.find(*id);
        return it == hash.end() ? -1 : it->second;
    }

private:
    int64_t base = 0;
    std::vector<int> table;
    std::unordered_map<int64_t, int> hash;
};

// One medicine of the business and what the passes found for it.
struct Candidate {
    int64_t id = 0;
    Json productName, alertQty;
    bool hasLevel = false; // alert_qty above 0, as SQL compares it
    bool sold = false, inStock = false;
    double soldQty = 0, stockQty = 0; // summed in the order read, as TOTAL does
    // The cheapest purchase line with a supplier on record, newer purchase
    // and newer line first among equal costs.
    bool bought = false;
    Stored boughtCost;
    int64_t boughtPurchase = 0, boughtLine = 0;
    Json supplierId, supplier;
    // The lowest purchase cost above 0 and the highest batch cost.
    bool priced = false, batchPriced = false;
    Stored lowestCost, batchCost;

    bool listed() const { return hasLevel || sold; }
    Json stock() const { return inStock ? Json(stockQty) : Json(0); }
    Json soldJson() const { return sold ? Json(soldQty) : Json(0); }
    Json cost() const { return priced ? lowestCost.json() : batchPriced ? batchCost.json() : Json(0); }
    Json row() const {
        return Json{{"id", id},          {"productName", productName}, {"alert_qty", alertQty},
                    {"stock", stock()},  {"sold", soldJson()},         {"supplier_id", supplierId},
                    {"supplier", supplier}, {"cost", cost()}};
    }
};

// Every medicine of the business in id order with its figures, read in four
// plain passes (the medicines, the period's sale lines, the batches, the
// purchase lines) and added up here by medicine. Letting SQL group them
// sorts every sale line of the period and every purchase line first, which
// costs several times the reads themselves. Which rows count stays in SQL;
// values are kept as stored and compared in SQLite's order, so every figure
// is the one SQL's TOTAL, MIN, MAX and ORDER BY would give.
std::vector<Candidate> readCandidates(Db& db, int64_t businessId, const ReorderSettings& settings,
                                      const QDate& today) {
    const std::string start = sstr(storedDay(reorderPeriodStart(today, settings.period)));
    const std::string day = sstr(storedDay(today));

    const ReadSnapshot snapshot(db);
    std::vector<Candidate> out;
    std::vector<int64_t> ids;
    {
        Rows products(db, "SELECT id, productName, alert_qty, alert_qty > 0 FROM products "
                          "WHERE business_id = ?1 ORDER BY id");
        products.bind(1, businessId);
        while (products.next()) {
            Candidate c;
            c.id = products.integer(0);
            c.productName = Stored::at(products, 1).json();
            c.alertQty = Stored::at(products, 2).json();
            c.hasLevel = products.holds(3);
            ids.push_back(c.id);
            out.push_back(std::move(c));
        }
    }
    const Slots places(ids);
    auto find = [&](const std::optional<int64_t>& id) -> Candidate* {
        const int at = places.find(id);
        return at < 0 ? nullptr : &out[static_cast<size_t>(at)];
    };
    {
        // The period's sale lines. Joined sale by sale, each sale costs a
        // seek in the lines' index worth reading a dozen lines; the period's
        // sales are nearly always a run of consecutive ids, so their lines
        // are read as ranges of that index instead, one per run of ids with
        // at most a few others between them, and the lines of those others
        // are passed over.
        std::vector<int64_t> sales;
        {
            Rows period(db, "SELECT id FROM sales WHERE business_id = ?1 AND saleDate >= ?2 "
                            "AND SUBSTR(saleDate, 1, 10) >= ?2");
            period.bind(1, businessId);
            period.bind(2, start);
            while (period.next()) sales.push_back(period.integer(0));
        }
        std::sort(sales.begin(), sales.end());
        // Added up apart from the candidates, in two small arrays that stay
        // in the processor's cache.
        std::vector<double> soldQty(out.size(), 0.0);
        std::vector<char> soldSeen(out.size(), 0);
        Rows lines(db, "SELECT sale_id, product_id, quantities FROM sale_details WHERE sale_id >= ?1 AND sale_id <= ?2");
        constexpr int64_t kGap = 4; // a seek costs about as much as the lines of this many sales
        for (size_t first = 0; first < sales.size();) {
            size_t last = first;
            while (last + 1 < sales.size() && sales[last + 1] - sales[last] <= kGap) ++last;
            sqlite3_reset(lines.get());
            lines.bind(1, sales[first]);
            lines.bind(2, sales[last]);
            size_t at = first; // the first sale of the run not yet passed
            while (lines.next()) {
                const std::optional<int64_t> sale = lines.id(0);
                if (!sale) continue;
                while (at <= last && sales[at] < *sale) ++at;
                if (at > last || sales[at] != *sale) continue;
                const int c = places.find(lines.id(1));
                if (c < 0) continue;
                soldSeen[static_cast<size_t>(c)] = 1;
                if (lines.type(2) != SQLITE_NULL) soldQty[static_cast<size_t>(c)] += lines.real(2);
            }
            first = last + 1;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].sold = soldSeen[i] != 0;
            out[i].soldQty = soldQty[i];
        }
    }
    {
        // Every batch gives its cost; the sellable ones (in stock, not
        // expired, not held) their stock.
        Rows batches(db, "SELECT st.product_id, st.productStock, st.purchase_with_tax, (st.productStock > 0 "
                         "AND (st.expire_date IS NULL OR st.expire_date = '' OR SUBSTR(st.expire_date, 1, 10) >= ?2) "
                         "AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id = st.product_id "
                         "AND COALESCE(h.batch_no, '') = COALESCE(st.batch_no, ''))) "
                         "FROM stocks st WHERE st.business_id = ?1");
        batches.bind(1, businessId);
        batches.bind(2, day);
        while (batches.next()) {
            Candidate* c = find(batches.id(0));
            if (!c) continue;
            if (batches.holds(3)) {
                c->inStock = true;
                c->stockQty += batches.real(1);
            }
            if (batches.type(2) == SQLITE_NULL) continue;
            Stored cost = Stored::at(batches, 2);
            if (!c->batchPriced || compareStored(cost, c->batchCost) > 0) {
                c->batchPriced = true;
                c->batchCost = std::move(cost);
            }
        }
    }
    {
        Rows bought(db, "SELECT pd.product_id, pd.purchase_with_tax, pd.purchase_with_tax > 0, p.id, pd.id, "
                        "pa.id IS NOT NULL, p.party_id, pa.name FROM purchases p "
                        "JOIN purchase_details pd ON pd.purchase_id = p.id LEFT JOIN parties pa ON pa.id = p.party_id "
                        "WHERE p.business_id = ?1");
        bought.bind(1, businessId);
        while (bought.next()) {
            Candidate* c = find(bought.id(0));
            if (!c) continue;
            Stored cost = Stored::at(bought, 1);
            if (bought.holds(2) && (!c->priced || compareStored(cost, c->lowestCost) < 0)) {
                c->priced = true;
                c->lowestCost = cost;
            }
            if (!bought.holds(5)) continue;
            const int64_t purchase = bought.integer(3), line = bought.integer(4);
            bool better = !c->bought;
            if (!better) {
                const int order = compareStored(cost, c->boughtCost);
                better = order < 0 || (order == 0 && (purchase > c->boughtPurchase ||
                                                      (purchase == c->boughtPurchase && line > c->boughtLine)));
            }
            if (!better) continue;
            c->bought = true;
            c->boughtCost = std::move(cost);
            c->boughtPurchase = purchase;
            c->boughtLine = line;
            c->supplierId = Stored::at(bought, 6).json();
            c->supplier = Stored::at(bought, 7).json();
        }
    }
    std::erase_if(out, [](const Candidate& c) { return !c.listed(); });
    return out;
}

} // namespace

std::vector<Json> reorderCandidates(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today) {
    std::vector<Json> rows;
    for (const Candidate& c : readCandidates(db, businessId, settings, today)) rows.push_back(c.row());
    return rows;
}

std::vector<Json> reorderSuggestions(Db& db, int64_t businessId, const ReorderSettings& settings, const QDate& today) {
    std::vector<Json> rows;
    for (const Candidate& c : readCandidates(db, businessId, settings, today)) {
        // Read as numbers the way the rows are (num), so a listed row is the
        // candidate's row with its need, days and value added.
        const double sold = num(c.soldJson());
        const double stock = num(c.stock());
        const double need = suggestedOrder(settings.cover, settings.lead, settings.period, num(c.alertQty), sold, stock);
        if (!(need > 0)) continue;
        const double daily = settings.period > 0 ? sold / settings.period : 0.0;
        Json r = c.row();
        r["need"] = need;
        r["days"] = daily > 0 ? Json(stock / daily) : Json();
        r["value"] = need * num(r["cost"]);
        rows.push_back(std::move(r));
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
        g->second.push_back(DocLine{id, textOf(r["productName"]), qty, num(r["cost"])});
    }
    if (groups.empty()) return {};
    // Read here, not by the write's body: it runs on the database writer.
    const TlSession s = signedIn();
    return guardedWrite(TLT("Added purchase orders"),
                        QStringLiteral("Smart Reorder: ") +
                            tlCountFor(QStringLiteral("en"), static_cast<qint64>(tickedCount), QStringLiteral("medicine"),
                                       QStringLiteral("medicines")),
                        [&](Db& db) {
                            std::vector<QString> made;
                            for (const auto& [supplier, lines] : groups) {
                                QString name;
                                if (supplier > 0) {
                                    const auto party = db.queryOne("SELECT name FROM parties WHERE id=?", {supplier});
                                    if (!party) throw UserError(TLT("A supplier of these medicines no longer exists."));
                                    name = textOf((*party)["name"]);
                                }
                                NewDocument d;
                                d.businessId = s.businessId;
                                d.docType = QStringLiteral("PO");
                                d.partyId = supplier;
                                d.partyName = supplier > 0 ? name : QStringLiteral("Choose supplier");
                                d.docDate = qstr(today());
                                d.status = TLT("Open");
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
