// Purchase orders and quotations: the list, the shared text, "Add low
// stock" and saving from the editor.
#include "purchasing/documents_data.h"

#include "desk/formats.h"
#include "desk/session/session.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"
#include "desk/kit/ui.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tillora {

// Reads, prints and saves purchase orders and quotations. The list, party and low-stock readers
// run their SQL on the connection they are given, while saveDocument puts the draft through
// checkDraft first and then works inside a DbWriter callback, updating the stored row or inserting
// a new one. Lines are kept as text in the document's row; docLinesOf turns them into DocLine
// values, or none when they cannot be read. shareText then prints no medicines, but saveDocument
// refuses, because an update replaces the lines as a whole.
std::vector<Json> loadDocuments(Db& db, int64_t businessId, const QString& docType) {
    return db.query("SELECT * FROM documents WHERE business_id=? AND doc_type=? ORDER BY id DESC LIMIT 200",
                    {businessId, sstr(docType)});
}

std::vector<Json> loadDocParties(Db& db, int64_t businessId, const QString& docType) {
    // COALESCE puts a party without a type on the quotation side. A bare NULL<>'Supplier' is NULL
    // in SQL, so such a party would be missing from both lists.
    const std::string typeTest = docType == QLatin1String("PO") ? "type='Supplier'" : "COALESCE(type,'')<>'Supplier'";
    return db.query("SELECT id, name FROM parties WHERE business_id=? AND " + typeTest +
                        " ORDER BY name COLLATE NOCASE, id",
                    {businessId});
}

QString shareText(const Json& doc, const QString& pharmacyName) {
    const bool quote = asText(doc.value("doc_type", Json())) == "QT";
    const auto lines = docLinesOf(doc.value("lines", Json())).value_or(std::vector<DocLine>{});
    QString out;
    auto put = [&out](const QString& line) { out += line + QLatin1Char('\n'); };
    put(pharmacyName);
    put((quote ? QStringLiteral("QUOTATION ") : QStringLiteral("PURCHASE ORDER ")) + textOf(doc.value("doc_no", Json())));
    put(QStringLiteral("Date: ") + textOf(doc.value("doc_date", Json())));
    put(QStringLiteral("To: ") + textOf(doc.value("party_name", Json())));
    put(QString());
    for (const DocLine& l : lines) {
        QString text = l.name + QStringLiteral("  x ") + docQtyText(l.qty);
        // Each amount is rounded on its own line: 3 at 12.50 shows 37.50.
        if (quote)
            text += QStringLiteral("  @ ") + kes(l.price) + QStringLiteral("  = ") + kes(roundTo(l.qty * l.price, 2));
        put(text);
    }
    if (quote) {
        put(QString());
        // The total is the one stored with the document, not a sum of the amounts printed above.
        put(tlCaption(nullptr, TLT("Total: %1")).arg(kes(asNum(doc.value("total", Json())))));
        put(QStringLiteral("Prices may change. Valid for 14 days."));
    }
    const QString notes = textOf(doc.value("notes", Json()));
    if (!notes.isEmpty()) {
        put(QString());
        put(notes);
    }
    return out;
}

std::vector<DocLine> lowStockLines(Db& db, int64_t businessId, const std::vector<DocLine>& existing) {
    // The ids come from the editor's current lines, saved or not, so a second "Add low stock" does
    // not repeat what the first one added.
    std::set<int64_t> held;
    for (const DocLine& l : existing) held.insert(l.productId);
    std::vector<DocLine> out;
    // Batches are summed per product before the join, so a medicine with several batches gives one
    // row. The LEFT JOIN keeps a medicine with no batch at all, with stock 0 and cost 0. A level
    // of 0 with stock 0 is not below its level and stays out.
    for (const Json& r : db.query(
             "SELECT p.id, p.productName, p.alert_qty, COALESCE(s.stock, 0) stock, COALESCE(s.cost, 0) cost "
             "FROM products p LEFT JOIN (SELECT product_id, TOTAL(productStock) stock, MAX(purchase_with_tax) cost "
             "FROM stocks GROUP BY product_id) s ON s.product_id = p.id "
             "WHERE p.business_id=? AND COALESCE(s.stock, 0) < p.alert_qty "
             "ORDER BY p.productName COLLATE NOCASE, p.id LIMIT 200",
             {businessId})) {
        const int64_t id = asInt(r["id"]);
        if (held.count(id)) continue;
        // Level 10 and stock 2.5 give 17.5, ordered as 18. Rounding to 6 places first keeps
        // floating-point noise such as 17.0000000001 from being raised to 18.
        const double want = std::ceil(roundTo(2 * num(r["alert_qty"]) - num(r["stock"]), 6));
        out.push_back(DocLine{id, textOf(r["productName"]), std::clamp(want, 1.0, 99999.0), num(r["cost"])});
    }
    return out;
}

std::optional<QString> checkDraft(const DocDraft& draft) {
    const bool po = draft.docType == QLatin1String("PO");
    if (draft.lines.empty() || (po && draft.partyId <= 0) || (!po && draft.partyName.trimmed().isEmpty()))
        return po ? TLT("Choose a supplier and add at least one medicine.")
                  : TLT("Enter who it is for and add at least one medicine.");
    // Stops at the first bad line and names it. Written as !(qty > 0), the test also refuses a
    // NaN, which qty <= 0 would let through.
    for (const DocLine& l : draft.lines)
        if (!(l.qty > 0) || outsideLimits(NumberKind::Quantity, l.qty) || outsideLimits(NumberKind::Price, l.price))
            return l.name + QStringLiteral(": enter a quantity above 0 and up to 10,000,000, and a price of 0 or more "
                                           "and up to 10,000,000.");
    return std::nullopt;
}

InsertedDocument saveDocument(Db& db, const TlSession& session, const DocDraft& draft) {
    if (const auto refusal = checkDraft(draft)) throw UserError(*refusal);
    const bool po = draft.docType == QLatin1String("PO");
    // A quotation stores NULL here and is tied to its addressee by party_name alone.
    const Json partyId = po && draft.partyId > 0 ? Json(draft.partyId) : Json();
    const TlSession by = session; // a copy the writer's thread reads
    InsertedDocument saved;
    DbWriter::write(db.path(), [&](Db& w) {
        // The row is read again on the writer's connection, since it may have been closed or
        // removed while the editor was open. An id from another business counts as not found.
        if (draft.id) {
            const auto stored = w.queryOne("SELECT doc_no, status, lines FROM documents WHERE id=? AND business_id=?",
                                           {*draft.id, by.businessId});
            if (!stored) throw UserError(TLT("This document no longer exists."));
            if (docIsClosed(textOf((*stored)["status"])))
                throw UserError(TLT("This document is closed and can no longer be changed."));
            if (!docLinesOf((*stored)["lines"]))
                throw UserError(TLT("The lines of this document cannot be read, so it cannot be changed."));
            w.run("UPDATE documents SET party_id=?, party_name=?, status=?, lines=?, notes=?, total=?, updated_at=? "
                  "WHERE id=?",
                  {partyId, sstr(draft.partyName.trimmed()), sstr(draft.status), docLinesJson(draft.lines),
                   sstr(draft.notes.trimmed()), docTotal(draft.lines), stamp(), *draft.id});
            // The return leaves the callback, not saveDocument; the result goes out through
            // `saved`, captured by reference.
            saved = {*draft.id, textOf((*stored)["doc_no"])};
            return;
        }
        NewDocument d;
        d.businessId = by.businessId;
        d.docType = draft.docType;
        d.partyId = po ? draft.partyId : 0;
        d.partyName = draft.partyName.trimmed();
        // The draft carries no date: a new document takes the day it is saved.
        d.docDate = qstr(today());
        d.status = draft.status;
        d.lines = draft.lines;
        d.notes = draft.notes.trimmed();
        d.createdBy = by.userName;
        d.createdAt = qstr(stamp());
        // One stamp serves both fields, so a new document has equal creation and update times.
        d.updatedAt = d.createdAt;
        // The insert comes first because the audit row needs the number it returns.
        saved = insertDocument(w, d);
        auditRecord(w, po ? TLT("Added purchase order") : TLT("Added quotation"), by.businessId,
                    saved.docNo, by.userId, by.userName);
    });
    return saved;
}

} // namespace tillora
