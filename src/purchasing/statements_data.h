#pragma once

#include "store/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// One line of a party's account.
struct StatementEntry {
    enum class Kind { opening, document, returned, payment, other };
    Kind kind = Kind::document;
    QString date;      // exactly 10 characters: the stored date's day, padded with blanks
    QString reference; // the document, return or payment number
    double invoiced = 0;
    double paid = 0;
    double returned = 0; // goods sent back, taken off what is owed
    double balance = 0;  // what is owed after this line
};

// The account of one customer or supplier: its opening balance, its
// invoices at what they were before any return, each return, each debt
// payment, in date order, with the balance after each line. The last
// balance is the party's stored balance ("Balance now"): when the lines
// alone do not reach it (a balance changed by hand), one line "Other
// changes", dated today, shows the difference.
struct Statement {
    Json party; // the party's row as stored now
    double due = 0;
    std::vector<StatementEntry> rows;
};

// Every party of the business, customers and suppliers together, by name in
// any case: id, name, type, due.
std::vector<Json> loadStatementParties(Db& db, int64_t businessId);
// The party's statement read now; an empty one when the party is not of the
// business.
Statement loadStatement(Db& db, int64_t businessId, int64_t partyId, const QString& today);

// The workbook's header and rows: the entries as [date, reference,
// invoiced, paid, returned, balance] (0 amounts as empty cells), then
// "Balance now" with the stored balance.
QStringList statementHeader();
std::vector<std::vector<Json>> statementSheetRows(const Statement& statement);
// "Statement " and the party's name.
QString statementTitle(const Statement& statement);

} // namespace tillora
