#include "stock/stock_card_data.h"

#include "desk/formats.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <string>

namespace tillora {

namespace {

struct Movement {
    Json row;          // date, type, ref, party, batch, in, out
    std::string day;   // first ten characters of the date
    std::string made;  // time the row was written ("yyyy-MM-dd HH:mm:ss"), else the date
    int kind = 0;      // order of the kinds on the same day and time
    int64_t id = 0;
};

std::string textAt(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? std::string() : asText(v);
}

// A stored time in one shape, so an ISO time ("T") and a plain one compare.
std::string madeOf(const Json& row) {
    std::string made = textAt(row, "made");
    if (made.empty()) made = textAt(row, "date");
    std::replace(made.begin(), made.end(), 'T', ' ');
    return made.substr(0, 19);
}

Json orNull(const Json& v) { return v.is_null() ? Json() : Json(asText(v)); }

// What one stock card reads: a medicine of a business, all its batches or one.
struct StockCardScope {
    Db& db;
    Args args;          // the medicine, the business and, for one batch, its number
    std::string onLine; // the batch condition on the rows of the table named "d"
    bool oneBatch = false;
};

// The documents that moved the medicine: purchases, sales, customer returns
// and returns to suppliers, line by line. Purchases and sales count gross:
// the store lowers a line by what came back from it, and the return is a row
// of its own.
void collectDocumentMovements(const StockCardScope& s, std::vector<Movement>& moves) {
    auto collect = [&](const std::string& sql, const char* type, int kind, bool inward, const Json& walkIn) {
        for (const Json& r : s.db.query(sql, s.args)) {
            Movement m;
            const double q = asNum(r["q"]) + asNum(r.value("back", Json(0)));
            const Json party = r["party"].is_null() ? walkIn : Json(asText(r["party"]));
            m.row = Json{{"date", orNull(r["date"])}, {"type", type},         {"ref", orNull(r["ref"])},
                         {"party", party},             {"batch", orNull(r["batch"])},
                         {"in", inward ? q : 0.0},     {"out", inward ? 0.0 : q}};
            m.day = textAt(r, "date").substr(0, 10);
            m.made = madeOf(r);
            m.kind = kind;
            m.id = asInt(r["id"]);
            moves.push_back(std::move(m));
        }
    };
    collect("SELECT p.purchaseDate AS date, p.invoiceNumber AS ref, pa.name AS party, d.batch_no AS batch, "
            "d.quantities AS q, (SELECT TOTAL(r.return_qty) FROM purchase_return_details r "
            "WHERE r.purchase_detail_id = d.id) AS back, p.created_at AS made, d.id AS id "
            "FROM purchase_details d JOIN purchases p ON p.id = d.purchase_id "
            "LEFT JOIN parties pa ON pa.id = p.party_id WHERE d.product_id = ? AND p.business_id = ?" + s.onLine,
            QT_TRID_NOOP("Purchase"), 0, true, Json());
    collect("SELECT s.saleDate AS date, s.invoiceNumber AS ref, pa.name AS party, d.batch_no AS batch, "
            "d.quantities AS q, (SELECT TOTAL(r.return_qty) FROM sale_return_details r "
            "WHERE r.sale_detail_id = d.id) AS back, s.created_at AS made, d.id AS id "
            "FROM sale_details d JOIN sales s ON s.id = d.sale_id "
            "LEFT JOIN parties pa ON pa.id = s.party_id WHERE d.product_id = ? AND s.business_id = ?" + s.onLine,
            QT_TRID_NOOP("Sale"), 1, false, Json(QT_TRID_NOOP("Walk-in")));
    collect("SELECT sr.return_date AS date, sr.invoice_no AS ref, '' AS party, d.batch_no AS batch, "
            "r.return_qty AS q, sr.created_at AS made, r.id AS id "
            "FROM sale_return_details r JOIN sale_details d ON d.id = r.sale_detail_id "
            "JOIN sale_returns sr ON sr.id = r.sale_return_id "
            "WHERE d.product_id = ? AND sr.business_id = ? AND r.return_qty > 0" + s.onLine,
            QT_TRID_NOOP("Customer return"), 2, true, Json(""));
    collect("SELECT pr.return_date AS date, pr.invoice_no AS ref, '' AS party, d.batch_no AS batch, "
            "r.return_qty AS q, pr.created_at AS made, r.id AS id "
            "FROM purchase_return_details r JOIN purchase_details d ON d.id = r.purchase_detail_id "
            "JOIN purchase_returns pr ON pr.id = r.purchase_return_id "
            "WHERE d.product_id = ? AND pr.business_id = ? AND r.return_qty > 0" + s.onLine,
            QT_TRID_NOOP("Return to supplier"), 3, false, Json(""));
}

// A row that records a difference in the stock (an adjustment, an import):
// in when it adds, out when it takes away.
Movement countedMovement(const Json& r, const char* type, const Json& ref, int kind) {
    Movement m;
    const double diff = asNum(r["difference"]);
    m.row = Json{{"date", orNull(r["date"])},   {"type", type},                {"ref", ref},
                 {"party", orNull(r["party"])}, {"batch", orNull(r["batch"])}, {"in", diff > 0 ? diff : 0.0},
                 {"out", diff < 0 ? -diff : 0.0}};
    m.day = textAt(r, "date").substr(0, 10);
    m.made = madeOf(r);
    m.kind = kind;
    m.id = asInt(r["id"]);
    return m;
}

// The stock adjustments, then the quantities a price-list import set (the
// import's own movement).
void collectCountedMovements(const StockCardScope& s, std::vector<Movement>& moves) {
    for (const Json& r : s.db.query("SELECT adjust_date AS date, reason AS ref, adjusted_by AS party, "
                                    "batch_no AS batch, difference, created_at AS made, id FROM stock_adjustments d "
                                    "WHERE d.product_id = ? AND d.business_id = ?" + s.onLine,
                                    s.args))
        moves.push_back(countedMovement(r, QT_TRID_NOOP("Adjustment"), orNull(r["ref"]), 4));

    for (const Json& r : s.db.query("SELECT import_date AS date, imported_by AS party, batch_no AS batch, difference, "
                                    "created_at AS made, id FROM stock_imports d "
                                    "WHERE d.product_id = ? AND d.business_id = ?" + s.onLine,
                                    s.args))
        moves.push_back(countedMovement(r, QT_TRID_NOOP("Price-list import"), Json(""), 5));
}

void sortStockCardMovements(std::vector<Movement>& moves) {
    std::stable_sort(moves.begin(), moves.end(), [](const Movement& a, const Movement& b) {
        // Undated rows after every dated one.
        if (a.day.empty() != b.day.empty()) return b.day.empty();
        if (a.day != b.day) return a.day < b.day;
        if (a.made != b.made) return a.made < b.made;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.id < b.id;
    });
}

// The stock before the first movement recorded: what is in stock now less
// what the movements added up to.
double stockCardOpening(const StockCardScope& s, const std::vector<Movement>& moves) {
    double stock = 0;
    const std::string sql = std::string("SELECT productStock FROM stocks WHERE product_id = ? AND business_id = ?") +
                            (s.oneBatch ? " AND IFNULL(batch_no, '') = ?" : "");
    for (const Json& r : s.db.query(sql, s.args))
        stock += asNum(r["productStock"]);
    double net = 0;
    for (const Movement& m : moves) net += asNum(m.row["in"]) - asNum(m.row["out"]);
    return stock - net;
}

// The card's rows: the opening stock (when there is any, or nothing moved),
// then each movement with the balance after it.
std::vector<Json> stockCardRows(std::vector<Movement>& moves, double opening) {
    std::vector<Json> out;
    out.reserve(moves.size() + 1);
    if (std::fabs(opening) > 0.0001 || moves.empty())
        out.push_back(Json{{"date", Json()},         {"type", QT_TRID_NOOP("Opening stock")}, {"ref", QT_TRID_NOOP("Before records")},
                           {"party", ""},            {"batch", ""},             {"in", opening > 0 ? opening : 0.0},
                           {"out", 0.0},             {"balance", opening}});
    double balance = opening;
    for (Movement& m : moves) {
        balance += asNum(m.row["in"]) - asNum(m.row["out"]);
        m.row["balance"] = balance;
        out.push_back(std::move(m.row));
    }
    return out;
}

} // namespace

std::vector<Json> stockMovements(Db& db, int64_t businessId, int64_t productId, const QString& batch) {
    const bool oneBatch = !batch.isEmpty();
    StockCardScope scope{db, Args{productId, businessId}, oneBatch ? " AND IFNULL(d.batch_no, '') = ?" : "", oneBatch};
    if (oneBatch) scope.args.push_back(sstr(batch));

    std::vector<Movement> moves;
    collectDocumentMovements(scope, moves);
    collectCountedMovements(scope, moves);
    sortStockCardMovements(moves);
    const double opening = stockCardOpening(scope, moves);
    return stockCardRows(moves, opening);
}

QStringList stockCardBatches(Db& db, int64_t businessId, int64_t productId) {
    QStringList out;
    for (const Json& r : db.query("SELECT DISTINCT IFNULL(batch_no, '') AS b FROM stocks WHERE product_id = ? "
                                  "AND business_id = ? AND IFNULL(batch_no, '') <> '' ORDER BY b",
                                  {productId, businessId}))
        out << textOf(r["b"]);
    return out;
}

DeskTableDoc stockCardDoc(const QString& pharmacy, const QString& medicine, const QString& batch,
                          const std::vector<Json>& rows) {
    DeskTableDoc doc;
    doc.heading = pharmacy;
    doc.title = batch.isEmpty() ? tlFill(TLT("Stock card: %1"), {medicine})
                                : tlFill(TLT("Stock card: %1 (batch %2)"), {medicine, batch});
    doc.header = {TLT("Date"),  TLT("Movement"), TLT("Reference"),
                  QStringLiteral("Party"), QStringLiteral("Batch"),    TLT("In"),
                  TLT("Out"),   TLT("Balance")};
    doc.flex = {3, 3, 3, 3, 2, 2, 2, 2};
    // Batch numbers and dates whole; names share what is left.
    doc.widthsFromContent = true;
    doc.numeric = {false, false, false, false, false, true, true, true};
    doc.rows.reserve(rows.size());
    auto text = [](const Json& r, const char* key) {
        const Json v = r.value(key, Json());
        return v.is_null() ? QString() : textOf(v);
    };
    for (const Json& r : rows) {
        const Json date = r.value("date", Json());
        doc.rows.push_back({date.is_null() ? QString() : dayOf(date), text(r, "type"), text(r, "ref"),
                            text(r, "party"), text(r, "batch"), qty(r.value("in", Json(0))),
                            qty(r.value("out", Json(0))), qty(r.value("balance", Json(0)))});
    }
    return doc;
}

QPageLayout stockCardPage() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

int writeStockCardPdf(const DeskTableDoc& doc, const QString& path, const DeskDocProgress& progress) {
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setPageLayout(stockCardPage());
        writer.setResolution(300);
        writer.setTitle(TLT("Stock card"));
        writer.setCreator(QStringLiteral("Tillora Desktop POS"));
        pages = paintTableDoc(doc, writer, progress);
    }
    if (pages == 0) {
        QFile::remove(path);
        throw UserError(tlFill(TLT("Could not write the PDF %1."), {path}));
    }
    return pages;
}

} // namespace tillora
