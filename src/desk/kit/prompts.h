#pragma once

#include "desk/kit/dialog.h"
#include "desk/kit/files.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace tillora {

// The number field's first text: a whole number without decimals (5), any
// other in its shortest form (2.5); empty without a number.
QString tlNumberText(std::optional<double> initial);
// The number a prompt's text stands for, blanks around ignored; none for
// text that is not a finite decimal number.
std::optional<double> tlReadNumber(const QString& text);

// A prompt for one number: the translated title, one field with the focus and
// the caller's hint (also its label above it when the field starts with a
// number, which hides the hint), "Cancel" and "Save" (Enter saves). Gives the number
// typed; none for Cancel or text that is not a number.
std::optional<double> tlAskNumber(QWidget* context, const QString& title, const QString& hint = {},
                                  std::optional<double> initial = std::nullopt);

// The phone-derived screens' name for the kit's one question (deskConfirm):
// a destructive action passes `danger`, so Enter goes to Cancel.
inline bool tlConfirm(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                      bool danger = false) {
    return deskConfirm(context, title, message, confirmLabel, danger);
}

// A quick spreadsheet: the header row, then the rows (empty cells for missing
// values, numeric cells for numbers), named after the title
// ("Stock Runway" gives Stock_Runway.xlsx) and offered through deskSaveFile.
// Asks the export gate first, like every export; the temporary file is removed
// once the save is done; a failure is shown as a red toast.
std::optional<QString> tlShareExcel(const QString& title, const QStringList& headers,
                                    const std::vector<ExportRow>& rows);

} // namespace tillora
