#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// Purchase orders ("PO"), quotations ("QT") and credit notes ("CN") are rows
// of one table, `documents`, each with its lines as a JSON text. Every writer
// numbers, encodes and decodes them here, so all agree.

// One line of a document: the medicine, its name as it was when the line was
// made, the quantity in the smallest unit and the price of one unit.
struct DocLine {
    int64_t productId = 0;
    QString name;
    double qty = 0;
    double price = 0;

    bool operator==(const DocLine&) const = default;
};

// The line JSON: an array of {"product_id","name","qty","price"} in that
// order, without spaces; whole numbers are written without a fraction.
std::string docLinesJson(const std::vector<DocLine>& lines);

// The lines of a `lines` text; "" and "[]" give no lines. None when the text
// is not a JSON array, an element is not an object or its product id is not
// a whole number: such a document is shown read-only rather than saved over.
std::optional<std::vector<DocLine>> docLinesOf(const Json& linesText);

// The sum of quantity times price over the lines, to the cent.
double docTotal(const std::vector<DocLine>& lines);

// The next document number of the type: the type, "-" and one more than the
// highest number of any document of any type and business (or the highest
// row id, when higher), padded to five digits; a wider number is written in
// full. Read inside the writer's transaction, so it is never given twice.
QString nextDocNo(Db& db, const QString& docType);

// A new document row. `partyId` 0 is none; `updatedAt` empty is none.
struct NewDocument {
    int64_t businessId = 0;
    QString docType;
    int64_t partyId = 0;
    QString partyName;
    QString docDate;
    QString status;
    std::vector<DocLine> lines;
    QString notes;
    QString createdBy;
    QString createdAt;
    QString updatedAt;
    // The total: the lines' docTotal unless given (a credit note carries the
    // amount credited, whatever its lines are worth).
    std::optional<double> total;
};

// Numbers and inserts the row; answers its id and number. The caller holds
// the transaction.
struct InsertedDocument {
    int64_t id = 0;
    QString docNo;
};
InsertedDocument insertDocument(Db& db, const NewDocument& doc);

// A quantity as it is: no thousands separators, no exponent, at most six
// decimals and no trailing zeros (2.5, 16, 1000000000000).
QString docQtyText(double qty);

// A document's status closes it for editing and receiving.
bool docIsClosed(const QString& status);

} // namespace tillora
