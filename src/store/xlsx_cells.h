#pragma once

// What the workbook reader makes of a cell: its text as a cell holds it,
// dates from serials and number formats, numbers as a spreadsheet shows them,
// and cell references.
#include "store/xlsx_reader.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tillora::xlsx {

inline constexpr int kSheetColumns = 16384; // columns A to XFD
inline constexpr int kCellChars = 32767;    // the most a spreadsheet cell holds

// A count as English writes it: "1,000,000".
QString inEnglish(int64_t n);
// The refusal of a text longer than a cell holds.
XlsxError textTooLong();
// Adds a piece of a cell's text as written, where a character may stand as a
// seven-character escape, refusing a text no cell could hold.
void appendText(QString& text, QStringView piece);
// Whether a number format (built-in id, or its code when custom) shows a day.
bool isDateFormat(int id, const QString* code);
// The day of a date serial in the 1900 or the 1904 system.
std::optional<QDate> serialDay(double serial, bool date1904);
QString dayText(const QDate& d);
// A number with the digits a spreadsheet shows.
QString numberText(double v);
// Text with its _xHHHH_ escapes undone.
QString unescapeText(const QString& s);
// A text as a cell holds it: escapes undone, no longer than a cell holds.
QString cellText(const QString& written);
// "AB12" gives the column 27 (from 0); -1 when it is no cell reference.
int columnOf(QStringView ref);
QString columnName(int col);
// "B3" for column 1, row 2 (both from 0).
QString cellName(int col, int row);

} // namespace tillora::xlsx
