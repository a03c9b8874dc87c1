#pragma once

// Completing a sale, without widgets: the checks that stop it, the split of
// each cart line over its sellable batches (earliest expiry first), the
// payments as posted (change only out of cash, always adding up to the amount
// paid), the body posted to the store's "sales" route and the one write that
// follows a stored sale (loyalty redemption, register rows, activity row).

#include "store/json.h"
#include "store/register_rows.h"
#include "till/till_money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tillora {

class Db;

// The prescription details typed at the till, each trimmed.
struct PrescriptionDetails {
    QString patient, phone, idNo, prescriber, regNo, facility, rxNo, diagnosis;
    // The dialog's refusal of the details, none when they may be recorded.
    std::optional<QString> refusal(bool controlled) const;
};

// A cart line that needs a prescription: its schedule is not "OTC".
struct RegisterLine {
    int64_t productId = 0;
    QString name;
    double qty = 0;
    QString schedule; // "POM" or "DDA"
};
std::vector<RegisterLine> registerLines(const TillSale& sale);
bool needsPrescription(const TillSale& sale);
bool hasControlled(const TillSale& sale);

// The checks of the cart before anything is asked or written, in order; the
// first refusal as the red toast says it, none when the sale may go on.
// Quantities and prices that are no numbers, not above 0 or below 0; a line
// discount that is no number, below 0 or more than the line's amount (naming
// the line); a bill discount that is no number, more than the bill or over
// 100 %; a payment that is no number; a balance without a customer; money
// paid over the total other than in cash; cash that pays none of the sale
// and would all go back as change.
std::optional<QString> saleRefusal(const TillSale& sale);

// The controlled lines that the controlled-drug register does not cover:
// checked before the sale is posted, so a stored sale never lacks its
// register rows for want of a recorded receipt. The refusal names where a
// receipt is recorded and reads in `language` ("sw": Swahili), looked up
// whole with its figures put in after.
std::optional<QString> registerRefusal(Db& db, int64_t businessId, const std::vector<RegisterLine>& lines,
                                       const QString& language = QStringLiteral("en"));
// The English sentence of that refusal, its figures %1 (the balance) and %2
// (the medicine).
inline constexpr const char* kRegisterShortText =
    QT_TRID_NOOP("Only %1 of %2 is on the register. Record the receipt first: buy it in through New Purchase (F6) or "
    "Receive Order, or add a \"Received\" entry in Controlled Drugs (DDA).");

// The names of the lines that would sell from a batch without a selling
// price, read now in the order the sale takes its batches: the store keeps
// the typed price on such a batch, so the sale sets a price.
QStringList unpricedLines(Db& db, const TillSale& sale, const QString& today);

// The refusal of a credit sale that the store will refuse: the customer's
// balance as stored now plus what this sale leaves on account, above a
// credit limit over 0 (compared in cents); the store's own message.
std::optional<QString> creditLimitRefusal(Db& db, int64_t businessId, const TillSale& sale,
                                          const QString& language = QStringLiteral("en"));
inline constexpr const char* kCreditLimitText =
    QT_TRID_NOOP("%1 would owe %2, above the credit limit of %3. Take more payment or raise the limit in Credit Control.");

// Whether the change is large enough to ask about (over 1,000 and the amount
// received over three times the total).
bool changeNeedsConfirming(const TillSale& sale);

// Each cart line over its sellable batches read now, in cart order: the batch
// lines of the body's "products". A line the sellable stock cannot cover:
// UserError "<name>: only <left> left in sellable stock.".
Json splitOverBatches(Db& db, const TillSale& sale, const QString& today);

// The payments posted: the payment rows in order, change taken off the rows
// of type "Cash" only, rows at 0 or below left out; each amount to the cent
// and the list adding up to the paid amount exactly.
Json postedPayments(const TillSale& sale);
// The M-Pesa references of the payment rows, trimmed and in capitals.
QStringList mpesaReferences(const TillSale& sale);

// The body posted to "sales"; `saleDate` is the business date it counts on,
// the local time of completion unless the day's Z report put it on the next
// day; `soldAt` the local time of completion (empty: the saleDate).
Json saleRequest(const TillSale& sale, const Json& products, const QString& saleDate, const QString& soldAt = {});

// The request id a sale is sent with: a fresh one per attempt, kept while
// the same sale is sent again (its answer lost on the way, or a refusal the
// cashier retries), so the store stores the attempt once and answers the
// retry as the first time.
class SaleAttempt {
public:
    // The id to send `body` with: the kept one when `body` is the kept
    // attempt's sale (its moment and approvals aside, which each sending
    // takes afresh), else a fresh one, then kept.
    QString idFor(const Json& body);
    // The sale was stored: the next one is a new attempt.
    void stored();

private:
    QString id;
    Json sale;
};

// The register rows of a sale with a prescription (the form the registers and
// other screens share).
SaleRegisterInput saleRegisters(int64_t businessId, const QString& invoiceNo, const QString& stamp,
                                const QString& userName, const Json& partyId, const PrescriptionDetails& details,
                                const std::vector<RegisterLine>& lines);

} // namespace tillora
