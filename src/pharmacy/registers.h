#pragma once

// The descriptions of the pharmacy's registers and the rules that belong to
// one register only (balances, claim colours and sums, refill dates, fridge
// status), plus the alternatives of a medicine. Nothing here shows anything.

#include "pharmacy/register_data.h"

#include <QColor>

namespace tillora {

RegisterSpec prescriptionRegister();
RegisterSpec controlledDrugRegister();
RegisterSpec clinicServicesRegister();
RegisterSpec adverseReactionsRegister();
RegisterSpec insuranceClaimsRegister();
RegisterSpec refillsRegister();
RegisterSpec fridgeLogRegister();

// The register of a module id ("rx", "controlled", "clinic", "adr",
// "insurance", "refills", "fridge"); none for any other.
std::optional<RegisterSpec> registerForModule(const QString& moduleId);

// The colours the registers show states in.
namespace registerHue {
inline const QColor green{0x1B, 0xA6, 0x72};
inline const QColor amber{0xFF, 0xB0, 0x20};
inline const QColor red{0xE5, 0x48, 0x4D};
inline const QColor blue{0x0B, 0x5C, 0xAB};
inline const QColor teal{0x12, 0xB5, 0xA6};
} // namespace registerHue

// A claim's status colour: "Paid" green, "Rejected" red, "Submitted" blue,
// others amber.
QColor claimColour(const QString& status);

// The insurance figures over the rows shown: awaiting payment (claimed less
// paid, of "Pending" and "Submitted" claims) and received (paid, of all).
struct ClaimTotals {
    double awaiting = 0;
    double received = 0;
};
ClaimTotals claimTotals(const std::vector<Json>& rows);

// Days from `today` to the entry's next refill date, negative when past;
// 9999 when the date does not read.
int refillDays(const Json& entry, const QDate& today);

// The due badge of a refill: its text and colour (muted: `muted`).
struct RefillBadge {
    QString text;
    QColor colour;
};
RefillBadge refillBadge(const Json& entry, const QDate& today, const QColor& muted);

// Active refills due now (0 days or fewer) and due within 1 to 7 days.
struct RefillCounts {
    int dueNow = 0;
    int dueSoon = 0;
};
RefillCounts refillCounts(const std::vector<Json>& rows, const QDate& today);

// The reminder text sent to the patient.
QString refillMessage(const Json& entry, const QString& pharmacyName);

// "Refilled today": the entry's next refill date becomes today plus its
// whole number of days between refills, in one transaction with its activity
// row. Answers the new date.
QString markRefilledToday(Db& db, int64_t businessId, int64_t userId, const QString& userName, const Json& entry,
                          const QDate& today);

// The fridge status of a temperature: "In range" from 2 to 8 degrees, both
// included, else "Out of range".
QString fridgeStatus(double celsius);

// Another medicine in stock with the same generic name.
struct Alternative {
    QString name;
    double qty = 0;
    double price = 0;
};
// The chosen product's name, its generic name and the other products of the
// business carrying that generic name with stock above 0, cheapest first.
struct Alternatives {
    QString name;
    QString generic;
    std::vector<Alternative> found;
};
Alternatives findAlternatives(Db& db, int64_t businessId, int64_t productId);

} // namespace tillora
