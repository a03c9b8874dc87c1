#pragma once

#include "store/documents.h"
#include "store/json.h"
#include "store/number_limits.h"
#include "store/translatable.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;
struct TlSession;

// The largest quantity a document or a delivery line takes: the shared
// limit of a quantity; anything above it is a slip of the keyboard, not an order.
inline constexpr double kMaxDocQty = kMaxQuantity;

// A business's documents of one type ("PO" or "QT"), newest first, at most 200.
std::vector<Json> loadDocuments(Db& db, int64_t businessId, const QString& docType);

// The parties a document can be for: a purchase order's suppliers, a
// quotation's other parties; by name in any case. Each row: id, name.
std::vector<Json> loadDocParties(Db& db, int64_t businessId, const QString& docType);

// The document as plain English text for the clipboard: the pharmacy's name,
// the title and number, date, addressee, a line per medicine (quantities as
// they are; on a quotation with price and amount), a quotation's total and
// its validity, the notes. Every line ends with a line break.
QString shareText(const Json& doc, const QString& pharmacyName);

// Lines for the medicines below their reorder level that the document does
// not hold yet, by name in any case, at most 200: twice the level less the
// stock, rounded up, at least 1 and at most 99999; priced at the highest
// batch cost.
std::vector<DocLine> lowStockLines(Db& db, int64_t businessId, const std::vector<DocLine>& existing);

// What the editor saves.
struct DocDraft {
    QString docType;            // "PO" or "QT"
    std::optional<int64_t> id;  // none for a new document
    int64_t partyId = 0;        // 0: none
    QString partyName;          // the chosen party's name, or what was typed
    QString status = TLT("Draft");
    std::vector<DocLine> lines;
    QString notes;
};

// The refusal of a draft before anything is written, or none.
std::optional<QString> checkDraft(const DocDraft& draft);

// Saves the draft: a new document is numbered and written with its audit
// row; a stored one keeps its number, date and creator. Refuses (UserError)
// a draft that checkDraft refuses, and a stored document that has since been
// closed or whose stored lines cannot be read (it would lose them).
InsertedDocument saveDocument(Db& db, const TlSession& session, const DocDraft& draft);

} // namespace tillora
