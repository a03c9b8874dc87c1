#pragma once

// What the Interaction Check and the Dose Calculator do, without widgets:
// the list of entered medicines, reading a customer's current medicines and
// a medicine's generic name, the dose form read into calculateDose, and the
// figures as the tools write them.

#include "pharmacy/smart_logic.h"
#include "store/db.h"
#include "store/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tillora {

// A number as the tools write it: no decimals when whole, else exactly two.
QString toolFigure(double value);

// Adds an entry to the interaction list: the trimmed name with its match
// text (name, a space, the generic name). A blank name adds nothing; a name
// already listed takes the new text and keeps its place. Whether it added
// or changed anything.
bool addMedicineEntry(MedicineTexts& entries, const QString& name, const QString& generic = {});
void removeMedicineEntry(MedicineTexts& entries, const QString& name);

// The generic name in a product's meta JSON ("" when missing or not JSON).
QString genericNameOf(const Json& meta);

// A customer's current medicines of the business: the current_meds text
// split at commas, semicolons and line breaks, trimmed, blanks dropped.
QStringList currentMedicines(Db& db, int64_t businessId, int64_t partyId);

// The Dose Calculator's fields as typed.
struct DoseForm {
    QString weight;
    QString mgPerKg;
    QString dosesPerDay = QStringLiteral("3");
    QString maxDose;
    QString strength;
    QString ml = QStringLiteral("5");
    QString days;
    bool perDay = false;
    bool tablets = false;
};

// The form read as calculateDose takes it: numbers through the kit's number
// reader (so "inf", "nan" and "1e400" are unreadable, never infinite);
// weight and mg per kg 0 when unreadable; doses per day and days cut towards
// zero; the millilitres 1 for tablets. None when nothing can be worked out.
std::optional<DoseResult> doseOfForm(const DoseForm& form);

} // namespace tillora
