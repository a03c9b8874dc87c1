#pragma once

// The medicine editor's logic, without widgets: the medicine's meta object
// (generic name, description, shelf, schedule), the catalogue lists it
// offers, and the two saves (a new medicine through the store's route, a
// change by direct SQL in one guarded write).
#include "store/json.h"
#include "store/number_limits.h"
#include "store/product_meta.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// genericOf, the generic name of a stored meta value, is the store's
// (store/product_meta.h).

// A number for a text field: whole numbers without decimals ("12"), any
// other with exactly two ("12.50"); text that is no number gives "0".
QString plain(const Json& value);

// What the editor shows of a stored meta value; unreadable meta gives the
// empty texts and "OTC".
struct MetaView {
    QString generic;
    QString shelf;
    QString schedule = QStringLiteral("OTC");
};
MetaView readMeta(const Json& stored);

// The meta object to store: the stored object with its keys in place (an
// unreadable or non-object value starts afresh), generic_name, shelf and
// schedule set, medicine_details kept when it has a value and else set to
// the generic name; missing keys appended in the order generic_name,
// medicine_details, shelf, schedule.
Json productMeta(const Json& stored, const QString& generic, const QString& shelf, const QString& schedule);
// The compact JSON text of a meta object (no spaces; letters beyond ASCII
// kept as they are): others search it with LIKE '"generic_name":"...'.
std::string compactMeta(const Json& meta);

// The schedules with their choice texts, in order.
const std::vector<std::pair<QString, QString>>& scheduleChoices();

// One catalogue list of the editor: rows of id and name.
struct MedicineLists {
    std::vector<Json> categories, units, forms, manufacturers, taxes;
};
MedicineLists loadMedicineLists(Db& db, int64_t businessId);

// The stock rows of a medicine in selling order: in stock first, dated before
// undated, by expiry, by id.
std::vector<Json> editorBatches(Db& db, int64_t productId);

// The editor's fields as typed.
struct MedicineForm {
    QString name, generic, code, alert, shelf;
    QString schedule = QStringLiteral("OTC");
    Json categoryId, unitId, typeId, manufacturerId, taxId; // null: none
    QString taxType = QStringLiteral("exclusive");
    // The price fields, as text.
    QString retail, wholesale, dealer, cost;
    // A new medicine's opening stock.
    QString quantity = QStringLiteral("0"), batch, expiry;
};

// What the editor of an existing medicine read when it opened.
struct MedicineStart {
    int64_t id = 0;
    Json product;              // the products row
    std::vector<Json> batches; // editorBatches
    // The four price texts at opening (retail, wholesale, dealer, cost).
    QString retail, wholesale, dealer, cost;
};
// Reads an existing medicine of the business; none when it is not there.
std::optional<MedicineStart> loadMedicineStart(Db& db, int64_t businessId, int64_t id);
// The form's first values for an existing medicine (none: a new one).
MedicineForm startingMedicineForm(const std::optional<MedicineStart>& start);

// Whether the batches hold more than one combination of retail, wholesale
// and dealer price.
bool pricesDiffer(const std::vector<Json>& batches);

// A typed number: none when empty; FormatError naming the field when the text
// is not a number (thousands separators are read) or lies outside the shared
// limits of its kind (below 0, above the kind's ceiling).
std::optional<double> typedNumber(const QString& text, const QString& field, NumberKind kind);

// Creates the medicine with its opening batch through the store ("products");
// refusals raise FormatError or ApiException. Raises the data tick.
void saveNewMedicine(const MedicineForm& form);

// Saves the changes of an existing medicine in one guarded write. `approve`
// asks for the "price_change" right (with the trimmed name) when the prices
// changed; false refuses with "Price change not approved.". Only the price
// fields whose text changed are written to the batches, so a retail change
// leaves each batch's own cost (and an untouched wholesale or dealer price)
// as it was; profit_percent follows each batch's own retail and cost.
void saveMedicineChanges(Db& db, int64_t businessId, const MedicineStart& start, const MedicineForm& form,
                         const std::function<bool(const QString& name)>& approve);

} // namespace tillora
