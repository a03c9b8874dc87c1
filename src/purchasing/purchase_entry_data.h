#pragma once

#include "store/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// A number as the purchase screens write it into a field: no decimals when it
// is whole to the cent, else exactly 2 decimals ("133", "100.50").
QString fieldNumber(double x);

// The number a purchase field holds: plain figures with at most one point,
// or the language's thousands separators; 0 when empty (blanks alone); none
// for anything else ("1.2.3", "12abc").
std::optional<double> purchaseNumber(const QString& text);

// One line of the supplier invoice, its boxes as typed.
struct PLine {
    int64_t productId = 0;
    QString name;
    QString batch;
    QString expiry;
    QString qty = QStringLiteral("1");
    QString bonus = QStringLiteral("0");
    QString cost;
    QString sell;
    QString wholesale;
    // The selling price was filled from the cost by the markup and not typed
    // since: a further change of the cost fills it again.
    bool sellFilled = false;

    // The boxes read as numbers (0 when empty or not a number).
    double q() const;
    double fr() const;
    double c() const;
    double s() const;
    // The cost of each unit received, bonus units included: q x c / (q + fr).
    double unitCost() const;
    // What the invoice charges for the line: q x c.
    double amount() const;
    // The margin on the selling price, in percent; none when either price is 0.
    std::optional<double> margin() const;
};

// A line made from a medicine search row (id, productName, cost, price).
PLine lineFromSearchRow(const Json& row);

// The selling price the markup fills in when the cost changes: the unit
// cost plus `markup` percent, to the whole shilling (halves away from zero);
// the typed selling price when it is already a number above 0, or when the
// cost is not above 0. A price the markup filled itself is filled again, so
// a cost typed one key at a time ("1", "10", "100.5") ends at its own price.
QString autoSellText(const PLine& line, const QString& markup);

// The invoice as the entry page holds it.
struct PurchaseForm {
    std::vector<PLine> lines;
    std::optional<Json> supplier; // the chosen row: id, name, phone, due
    QString supplierText;         // what the supplier box shows now
    QString invoice;
    QString paid = QStringLiteral("0");
    QString discount = QStringLiteral("0");
    QDateTime date;
    std::optional<int64_t> payTypeId;

    double sub() const;      // the lines' amounts
    double discountAmount() const;
    double total() const;    // sub less discount, never below 0
    double paidAmount() const; // the paid box, clamped to 0 .. total
};

// The refusal of a line, or none, with the object name of the box to put
// right ("lineBatch"; empty when none is one); `expired` when its expiry lies
// before `today` (the day itself still sells, so it is not expired). Every
// line needs its batch number and expiry: stock received without them cannot
// be traced or sold by expiry. Refusals name the line by `label`, the
// medicine's name when empty.
struct LineCheck {
    std::optional<QString> refusal;
    QString box;
    bool expired = false;
};
LineCheck checkLine(const PLine& line, const QDate& today, const QString& label = {});

// How messages name line `index` of the form: the medicine's name, followed
// by " (line N)" when the same medicine stands on more than one line.
QString lineLabel(const PurchaseForm& form, size_t index);

// Whether the discount is more than the items, to the cent: the purchase
// would then be recorded at a total of 0.
bool discountAboveItems(const PurchaseForm& form);

// The checks of the form before its lines, in order: a supplier chosen and
// still named in the box, at least one line, discount and paid as numbers.
std::optional<QString> checkForm(const PurchaseForm& form);

// The body posted to "purchase". `now` gives the hour and minute of the day.
Json purchaseRequest(const PurchaseForm& form, const QDateTime& now);

// Suppliers of the business (id, name, phone, due), by name in any case.
std::vector<Json> loadSuppliers(Db& db, int64_t businessId);
// The first 12 suppliers whose "name phone" holds the text, any case.
std::vector<Json> supplierOptions(const std::vector<Json>& suppliers, const QString& text);
// Payment types of the business and the shared ones (every column), by id,
// as the store's list of them gives them.
std::vector<Json> loadPayTypes(Db& db, int64_t businessId);
// Medicines for the entry's search box: none under 2 characters; an exact
// code first, then by name in any case, at most 15. Each row: id,
// productName, productCode, meta, cost and price of the newest batch, stock.
std::vector<Json> searchPurchaseMedicines(Db& db, int64_t businessId, const QString& text);

} // namespace tillora
