#pragma once

// What the medicines and stock page shows and does, without widgets: the
// medicine rows with their stock figures for a search and a filter chip, the
// business's totals, the batches of one medicine, day counts to expiry, the
// batch editor's save and the medicine's delete.
#include "desk/kit/files.h"
#include "store/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// The seven filter chips, in order ("All" first).
const QStringList& medicineChips();

// The most rows the page's grid holds.
inline constexpr int kMedicineRowCap = 5000;

struct MedicineList {
    // One row per medicine: id, productName, productCode, alert_qty,
    // category, stock, nearest, expired, cost, price, value, generic (the
    // meta's generic name, "" when none) and margin (null when none).
    std::vector<Json> rows;
    int64_t matched = 0; // every medicine that passes, however many rows were read
    // The business's totals, whatever the search and the chip.
    double products = 0, cost = 0, retail = 0;
};

// Every medicine of the business with its figures, by name without regard to
// case, read in one pass; the page keeps it and filters it in memory at each
// keystroke and chip.
struct MedicineCatalogue {
    std::vector<Json> rows;   // as MedicineList::rows
    std::vector<std::string> find; // per row: name, code, meta and batch numbers, lower-cased as LIKE does
    double products = 0, cost = 0, retail = 0;
};
MedicineCatalogue loadMedicineCatalogue(Db& db, int64_t businessId, const QDate& today);

// The rows of the catalogue that match the trimmed search text (anywhere in
// the name, code, meta or a batch number, letter case aside) and the chip; at
// most `limit` (none: all of them).
MedicineList filterMedicines(const MedicineCatalogue& all, const QString& search, const QString& chip,
                             const QDate& today, std::optional<int> limit = kMedicineRowCap);

// The medicines of the business that match the trimmed search text (name,
// code, meta or a batch number) and the chip, by name without regard to case;
// at most `limit` rows (none: all of them, as the export writes).
MedicineList loadMedicineList(Db& db, int64_t businessId, const QString& search, const QString& chip,
                              const QDate& today, std::optional<int> limit = kMedicineRowCap);

// "Showing the first 5,000 of 20,000 medicines." when the list is capped, else "".
QString cappedText(const MedicineList& list);

// The page's subtitle: "12 medicines · stock at cost KSh … · at selling price KSh …".
QString medicinesSubtitle(const MedicineList& list);

// The batches of a medicine with `held` (its holds), in stock first, dated
// before undated, by expiry.
std::vector<Json> loadMedicineBatches(Db& db, int64_t productId);

// Calendar days from today to the expiry date (its first ten characters):
// 0 for today, 1 for tomorrow, -1 for yesterday; none when unreadable or empty.
std::optional<int> daysLeft(const Json& expiry, const QDate& today);

// The batch editor's fields as typed.
struct BatchForm {
    QString number, expiry, cost, retail, wholesale, dealer;
};
// Saves one batch in a guarded write. Refuses (FormatError) an unreadable
// expiry, a negative or unreadable price, retail below wholesale, dealer
// above wholesale, a new number for a held batch (renaming would release its
// hold) and a number another batch of the medicine already carries.
void saveBatch(const Json& batch, const QString& productName, const BatchForm& form);

// Deletes the medicine through the store (its refusal raises ApiException),
// then raises the data tick.
void deleteMedicine(int64_t id);

// The page's export: the header and one row per medicine of the ten columns
// (the hidden "Generic" one included).
QStringList medicinesExportHeader();
ExportRow medicineExportRow(const Json& row);

// Writes the export of every matching medicine (no row cap) to `path`; runs
// on any thread with its own connection.
void writeMedicinesExport(Db& db, int64_t businessId, const QString& search, const QString& chip,
                          const QDate& today, const QString& path);

} // namespace tillora
