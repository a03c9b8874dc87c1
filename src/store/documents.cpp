// The rows of purchase orders, quotations and credit notes: their numbers
// and their lines.
#include "store/documents.h"

#include "store/db.h"
#include "store/helpers.h"

#include <cmath>

namespace tillora {

namespace {

// A number for the line JSON: a whole number as an integer, else as it is.
Json jsonNumber(double x) {
    // Below 9e15 a double still holds whole numbers exactly, so the cast loses nothing: 2.0
    // becomes 2, while 2.5 stays as it is.
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9e15) return static_cast<int64_t>(x);
    // An infinite or NaN value is written as 0, so docLinesOf always reads a number back.
    return std::isfinite(x) ? Json(x) : Json(0);
}

} // namespace

std::string docLinesJson(const std::vector<DocLine>& lines) {
    Json array = Json::array();
    for (const DocLine& l : lines) {
        Json o = Json::object();
        o["product_id"] = l.productId;
        o["name"] = sstr(l.name);
        o["qty"] = jsonNumber(l.qty);
        o["price"] = jsonNumber(l.price);
        array.push_back(std::move(o));
    }
    return array.dump();
}

// One bad element refuses the whole text instead of being dropped, so a caller never gets a
// shortened list that it could save over the row.
std::optional<std::vector<DocLine>> docLinesOf(const Json& linesText) {
    std::string text;
    // A null column means a document without lines, not an unreadable one.
    if (linesText.is_null()) return std::vector<DocLine>{};
    if (linesText.is_string())
        text = linesText.get<std::string>();
    else if (linesText.is_array())
        text = linesText.dump();
    else
        return std::nullopt;
    if (QString::fromStdString(text).trimmed().isEmpty()) return std::vector<DocLine>{};
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
    // turns into "none".
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<DocLine> lines;
    lines.reserve(parsed.size());
    for (const Json& e : parsed) {
        if (!e.is_object()) return std::nullopt;
        const Json id = e.value("product_id", Json());
        if (!id.is_number()) return std::nullopt;
        const double idValue = id.get<double>();
        // An id of 12.0 passes as 12, but 12.5 is refused, and so was the text "12" just above.
        if (!std::isfinite(idValue) || idValue != std::trunc(idValue)) return std::nullopt;
        DocLine l;
        // An integer id is read directly, because a double would lose digits above 2^53.
        l.productId = id.is_number_integer() ? id.get<int64_t>() : static_cast<int64_t>(idValue);
        const Json name = e.value("name", Json());
        l.name = name.is_string() ? qstr(name.get<std::string>()) : name.is_null() ? QString() : qstr(name.dump());
        // Unlike the id, a missing or unreadable quantity or price does not refuse the document:
        // num() makes it 0.
        l.qty = num(e.value("qty", Json()));
        l.price = num(e.value("price", Json()));
        lines.push_back(std::move(l));
    }
    return lines;
}

double docTotal(const std::vector<DocLine>& lines) {
    double total = 0;
    for (const DocLine& l : lines) total += l.qty * l.price;
    // Rounded once, after the sum: three lines of 1 x 0.335 give 1.01, where rounding each line
    // first would give 1.02.
    return roundTo(total, 2);
}

QString nextDocNo(Db& db, const QString& docType) {
    // Every type shares one sequence. The highest number present decides,
    // so a row written with a number ahead of its id is never numbered
    // again; the highest id counts too, for rows that carry no number.
    const int64_t highestNumber = db.count(
        "SELECT COALESCE(MAX(CAST(SUBSTR(doc_no, INSTR(doc_no, '-') + 1) AS INTEGER)), 0) FROM documents "
        "WHERE INSTR(doc_no, '-') > 0");
    const int64_t highestId = db.count("SELECT COALESCE(MAX(id), 0) FROM documents");
    // With PO-00012 as the highest number and 15 as the highest id, a quotation becomes QT-00016.
    const int64_t next = std::max(highestNumber, highestId) + 1;
    return docType + QLatin1Char('-') + QString::number(next).rightJustified(5, QLatin1Char('0'));
}

InsertedDocument insertDocument(Db& db, const NewDocument& doc) {
    InsertedDocument out;
    // The number comes from the rows already present, so it must be read before the insert and in
    // the same transaction.
    out.docNo = nextDocNo(db, doc.docType);
    // The values follow the order of the column list. No party and no update time are stored as
    // NULL, not as 0 or "".
    db.run("INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, "
           "notes, total, created_by, created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {doc.businessId, sstr(doc.docType), sstr(out.docNo), doc.partyId > 0 ? Json(doc.partyId) : Json(),
            sstr(doc.partyName), sstr(doc.docDate), sstr(doc.status), docLinesJson(doc.lines), sstr(doc.notes),
            doc.total ? *doc.total : docTotal(doc.lines), sstr(doc.createdBy), sstr(doc.createdAt),
            doc.updatedAt.isEmpty() ? Json() : Json(sstr(doc.updatedAt))});
    out.id = db.lastInsertId();
    return out;
}

QString docQtyText(double qty) {
    if (!std::isfinite(qty)) return QStringLiteral("0");
    // Six decimals are always written, so the point stops the trimming before the zeros of the
    // whole part: 100 goes from "100.000000" to "100." to "100".
    QString text = QString::number(qty, 'f', 6);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative such as -0.0000001 has been trimmed to "-0" by now.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// The comparison is exact, including case; any other status leaves the document open.
bool docIsClosed(const QString& status) {
    return status == QLatin1String("Received") || status == QLatin1String("Cancelled");
}

} // namespace tillora
