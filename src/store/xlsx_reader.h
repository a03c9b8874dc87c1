#pragma once

// A small reader of .xlsx workbooks: the cells of a worksheet, row by row, as
// the values a person sees (texts, numbers, dates), nothing of their looks.
// The file is outside input: it is opened from memory, every part is read with
// a size cap and all parts together with another, document type declarations
// (and so entity tricks) are refused, a sheet may hold only so many rows, the
// shared texts only so many texts and characters, and no text may be longer
// than a spreadsheet cell holds (32,767 characters). So the memory a workbook
// takes stays within a small multiple of what it really holds, however small
// it is packed.

#include "store/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tillora {

// A workbook that cannot be read; the message says why, in words for people.
class XlsxError : public UserError {
public:
    using UserError::UserError;
};

struct XlsxCell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    // What a person reads: the text as stored, a number's digits ("12.5"), a
    // date (or date and time) as its day "yyyy-MM-dd", TRUE or FALSE, "#N/A".
    QString text;
    // Number cells: the value; date cells: the spreadsheet's day serial.
    double number = 0;
};

using XlsxRow = std::vector<XlsxCell>;

struct XlsxLimits {
    int64_t maxFileBytes = 32LL * 1024 * 1024;  // the packed file
    int64_t maxPartBytes = 128LL * 1024 * 1024; // any one part, unpacked
    int maxRows = 100000;                       // rows of a sheet that hold a value, heading included
    int maxColumns = 256;                       // cells further right are not read
    int64_t maxUnpackedBytes = 192LL * 1024 * 1024; // all the parts read, unpacked, together
    int maxSharedTexts = 1000000;                   // texts in the shared list
    int64_t maxSharedChars = 16000000;              // characters of the shared texts together
};

class XlsxReader {
public:
    // Opens the workbook and reads its list of sheets, its styles and its
    // shared texts; throws XlsxError when the bytes are not a readable workbook.
    explicit XlsxReader(QByteArray bytes, const XlsxLimits& limits = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // The sheet names in the workbook's own order (not the order of the parts
    // in the file).
    const QStringList& sheetNames() const;

    // Calls `onRow` for each row of the sheet that holds at least one value, in
    // the order they stand; `row` counts from 0 for the sheet's first row and
    // the cells stand at their column index (empty cells between). Throws
    // XlsxError on a damaged sheet, on a sheet past the row limit, or when the
    // workbook has no such sheet. An exception from `onRow` passes through.
    void forEachRow(int sheet, const std::function<void(int row, const XlsxRow& cells)>& onRow);

    // Every row from the first to the last holding a value; rows without any
    // stand as empty rows.
    std::vector<XlsxRow> rows(int sheet = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tillora
