#pragma once

// The import's findings: every fault of a price list in one list that stays
// until it is closed, or the warnings to confirm before anything is written;
// either list can be saved as a CSV file.
#include "store/price_list_reading.h"

#include <cstddef>
#include <vector>

class QWidget;

namespace tillora {

enum class PriceListNotesKind {
    faults,   // the file was not imported: "Close" only
    warnings, // nothing written yet: "Cancel" or "Import anyway"
};

// The findings the list shows at most; "Save list" writes them all.
inline constexpr size_t kPriceListNotesShown = 1000;

// Shows the list (row, column, value, why) with "Save list". True only when
// the warnings were confirmed with "Import anyway". Enter takes the default
// button (Close, or Import anyway), Esc closes.
//
// Parts by object name: "priceListNotes" (the dialog), "priceListNotesTable",
// "priceListNotesMore" (only when the list is cut),
// "priceListNotesSave", "priceListNotesClose" / "cancel", "confirm".
bool showPriceListNotes(QWidget* context, const std::vector<PriceListNote>& notes, PriceListNotesKind kind);

} // namespace tillora
