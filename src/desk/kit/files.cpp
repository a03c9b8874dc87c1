/*
 * Writes titles, headers and rows into .xlsx workbooks, and lets the user choose where a finished
 * file goes or which file to open. An export passes the gate first, is written whole to the
 * temporary folder, and is then handed to deskSaveFile, which picks a target, copies and announces
 * it; the temporary file is removed afterwards. Helpers report failure by throwing, and
 * deskExportWorkbook turns that into a toast, so direct callers of deskSaveFile or writeWorkbook
 * must catch for themselves. The two dialogs sit in replaceable process-wide slots. Where no
 * window can be shown they answer unavailable: a save then goes to a fixed folder, an open gives
 * nothing.
 */
#include "desk/kit/files.h"
#include "desk/kit/swahili.h"
#include "desk/kit/save_steps.h"

#include "desk/kit/export_job.h"
#include "desk/kit/focus.h"
#include "desk/kit/toast.h"
#include "platform/app_folders.h"
#include "platform/show_file.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>

namespace tillora {

namespace {

// The program's own save dialog.
class SystemSaveDialog final : public DeskSaveDialog {
public:
    SaveChoice ask(QWidget* parent, const QString& caption, const QString& proposed,
                   const QString& extension) override {
        const QString platform = QGuiApplication::platformName();
        // A file dialog is a widget, so it needs a full QApplication; on the offscreen and minimal
        // platforms exec() would wait for an answer nobody can give.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen") ||
            platform == QLatin1String("minimal"))
            return {SaveChoice::Kind::unavailable, {}};
        // Declared first, so it restores the keyboard after the dialog has gone.
        const DeskFocusReturn back(parent);
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The proposal is split: its folder is where the dialog starts, its last part the name
        // already filled in.
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
        if (!extension.isEmpty()) {
            dialog.setNameFilter(QStringLiteral("%1 files (*.%2)").arg(extension.toUpper(), extension));
            // Qt adds this suffix only to a name typed without one: "stock" comes back as
            // "stock.xlsx". A name with another suffix is left to deskSaveTarget.
            dialog.setDefaultSuffix(extension);
        }
        // front() below needs a non-empty list, so an accepted dialog without a file counts as
        // cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {SaveChoice::Kind::cancelled, {}};
        return {SaveChoice::Kind::chosen, dialog.selectedFiles().front()};
    }
};

// The system's open dialog; like the save dialog it answers unavailable where
// no window can be shown.
class SystemOpenDialog final : public DeskOpenDialog {
public:
    OpenChoice ask(QWidget* parent, const QString& caption, const QString& folder, const QString& extension) override {
        const QString platform = QGuiApplication::platformName();
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen") ||
            platform == QLatin1String("minimal"))
            return {OpenChoice::Kind::unavailable, {}};
        // Declared first, so it restores the keyboard after the dialog has gone.
        const DeskFocusReturn back(parent);
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(folder);
        // `extension` may name several types separated by blanks: "csv" gives "CSV files (*.csv)",
        // "csv xlsx" gives "Files (*.csv *.xlsx)", and an empty text sets no filter.
        const QStringList types = extension.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (types.size() == 1)
            dialog.setNameFilter(QStringLiteral("%1 files (*.%2)").arg(types[0].toUpper(), types[0]));
        else if (!types.isEmpty())
            dialog.setNameFilter(QStringLiteral("Files (*.%1)").arg(types.join(QStringLiteral(" *."))));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {OpenChoice::Kind::cancelled, {}};
        return {OpenChoice::Kind::chosen, dialog.selectedFiles().front()};
    }
};

// Returned by reference, so that instance() can fill the slot and set() can replace what it holds.
// It is empty until one of them does.
std::unique_ptr<DeskOpenDialog>& openSlot() {
    static std::unique_ptr<DeskOpenDialog> d;
    return d;
}

std::unique_ptr<DeskSaveDialog>& dialogSlot() {
    static std::unique_ptr<DeskSaveDialog> d;
    return d;
}

constexpr size_t kMaxCellText = 32767;   // the longest text a spreadsheet cell holds
constexpr size_t kMaxSheetRows = 1048576; // rows of one sheet

// A path in `folder` for `name` that no file has yet: "name.ext", then
// "name (2).ext" and so on.
QString freePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    const QFileInfo info(name);
    // Only the last suffix is split off, so the number lands before it: a taken "till.may.xlsx"
    // becomes "till.may (2).xlsx".
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(ext.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n)
                                               : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(ext));
    return candidate;
}

// Copies the file whole or not at all: the copy is written beside the target
// and takes its place only when complete.
void copyReplacing(const QString& from, const QString& to) {
    const QString name = QFileInfo(to).fileName();
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw UserError(tlFill(TLT("Could not save %1: %2"), {name, source.errorString()}));
    // QSaveFile writes to a file of its own and discards it when destroyed without a commit, so
    // each throw below leaves an existing target as it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw UserError(tlFill(TLT("Could not save %1: %2"), {name, target.errorString()}));
    while (!source.atEnd()) {
        // One mebibyte at a time, so a large export is not held in memory whole; a file of 2.5 MiB
        // takes three reads.
        const QByteArray chunk = source.read(1 << 20);
        // read() answers a failure with an empty array too, so the error state has to tell the two
        // apart.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw UserError(tlFill(TLT("Could not save %1: %2"), {name, source.errorString()}));
        if (target.write(chunk) != chunk.size())
            throw UserError(tlFill(TLT("Could not save %1: %2"), {name, target.errorString()}));
    }
    // Only here does the copy take the target's place. The step can fail even after every write
    // succeeded, so its answer counts.
    if (!target.commit()) throw UserError(tlFill(TLT("Could not save %1: %2"), {name, target.errorString()}));
}

// True only when both paths lead to one existing file, with links and ".." resolved. A missing
// file has an empty canonical path, hence the first test: two missing files would otherwise
// compare equal.
bool samePath(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Turns the library's error codes into the exception the rest of the export uses, naming the file.
void check(lxw_error error, const QString& name) {
    if (error != LXW_NO_ERROR)
        throw UserError(tlFill(TLT("Could not write %1: %2"), {name, QString::fromUtf8(lxw_strerror(error))}));
}

// Any value but a number or a missing one, as the text of a text cell.
std::string asTextOf(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_string()) return value.get<std::string>();
    // Arrays, objects and non-finite numbers arrive here and become their JSON text.
    return value.dump();
}

void writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, std::string text, const QString& name) {
    if (text.empty()) return;
    // The size is counted in UTF-8 bytes, which are never fewer than the characters, so the cell
    // limit holds for any script. text[cut] is the first byte to go; while it is a continuation
    // byte the cut moves back to the start of its character. With a two-byte letter at bytes 32766
    // and 32767, the cut moves from 32767 to 32766 and the whole letter is dropped.
    if (text.size() > kMaxCellText) {
        // Cut at a character boundary: never half of a UTF-8 sequence.
        size_t cut = kMaxCellText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    check(worksheet_write_string(sheet, row, col, text.c_str(), nullptr), name);
}

void writeValue(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Json& value, const QString& name,
                lxw_format* percent) {
    // A missing value leaves its cell blank, where the fallback at the end would write the word
    // "null".
    if (value.is_null()) return;
    // The shape percentCell makes. The cell keeps the ratio itself and only the format shows it as
    // a percentage: 0.25 reads 25% and can still be calculated with. A ratio that is not finite
    // falls through and is written as text.
    if (value.is_object() && value.contains("percent") && value["percent"].is_number()) {
        const double d = value["percent"].get<double>();
        if (std::isfinite(d)) {
            check(worksheet_write_number(sheet, row, col, d, percent), name);
            return;
        }
    }
    if (value.is_number()) {
        const double d = value.get<double>();
        // A cell has no number for infinity or NaN, so those go on to the text below.
        if (std::isfinite(d)) {
            check(worksheet_write_number(sheet, row, col, d, nullptr), name);
            return;
        }
    }
    writeText(sheet, row, col, value.is_string() ? value.get<std::string>() : asTextOf(value), name);
}

// Writes the workbook to the temporary folder under the export's file name;
// its path.
QString writeTemporary(const QString& title, const std::optional<QString>& titleRow, const QStringList& header,
                       const std::vector<ExportRow>& rows) {
    const QString folder = AppFolders::temporary();
    if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("The temporary folder %1 cannot be used."), {folder}));
    // The file bears its final name already here, because deskSaveTarget proposes the name it
    // finds in the path. The same title gives the same path each time, and writeWorkbook replaces
    // what is there.
    const QString path = QDir(folder).filePath(exportFileName(title));
    writeWorkbook(path, titleRow, header, rows);
    return path;
}

// Writes, offers and tidies up; raises what fails.
std::optional<QString> exportThrough(const DeskExportPass& pass, const QString& title,
                                     const std::optional<QString>& titleRow, const QStringList& header,
                                     const std::vector<ExportRow>& rows) {
    // Outside the care of `tidy`, which needs the path first; writeWorkbook removes its own file
    // when it fails.
    const QString temp = writeTemporary(title, titleRow, header, rows);
    struct Tidy {
        QString path;
        std::optional<QString> saved;
        ~Tidy() {
            // Runs on success, cancel and exception alike. The file stays only if the user saved
            // onto the temporary file itself, where removing it would delete the saved export.
            if (!saved || !samePath(*saved, path)) QFile::remove(path);
        }
    } tidy{temp, std::nullopt};
    // Set only once the save has returned: if it throws, `saved` is still empty and the temporary
    // file goes.
    tidy.saved = deskSaveFile(pass, temp);
    return tidy.saved;
}

} // namespace

// The system dialog is made at the first call if none was set. The reference holds only until the
// next set(), which destroys the dialog.
DeskSaveDialog& DeskSaveDialog::instance() {
    auto& d = dialogSlot();
    if (!d) d = std::make_unique<SystemSaveDialog>();
    return *d;
}

// A null dialog empties the slot, and the next instance() makes the system dialog again.
void DeskSaveDialog::set(std::unique_ptr<DeskSaveDialog> dialog) { dialogSlot() = std::move(dialog); }

// An empty slot counts as production, since instance() would fill it with the system dialog.
bool DeskSaveDialog::production() { return !dialogSlot() || dynamic_cast<SystemSaveDialog*>(dialogSlot().get()); }

DeskOpenDialog& DeskOpenDialog::instance() {
    auto& d = openSlot();
    if (!d) d = std::make_unique<SystemOpenDialog>();
    return *d;
}

void DeskOpenDialog::set(std::unique_ptr<DeskOpenDialog> dialog) { openSlot() = std::move(dialog); }

bool DeskOpenDialog::production() { return !openSlot() || dynamic_cast<SystemOpenDialog*>(openSlot().get()); }

std::optional<QString> deskOpenFile(const QString& caption, const QString& extension) {
    const OpenChoice choice = DeskOpenDialog::instance().ask(deskToastHost(), caption, AppFolders::documents(), extension);
    // Cancelled, unavailable and a blank path all look the same to the caller: no file.
    if (choice.kind != OpenChoice::Kind::chosen || choice.path.trimmed().isEmpty()) return std::nullopt;
    return choice.path;
}

// Each run of characters other than ASCII letters and digits becomes one underscore: "Sales &
// stock (all)" gives "Sales_stock_all_.xlsx". Accented letters are replaced too, and only an empty
// title becomes "Export.xlsx".
QString exportFileName(const QString& title) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString base = title;
    base.replace(others, QStringLiteral("_"));
    if (base.isEmpty()) base = QStringLiteral("Export");
    return base + QStringLiteral(".xlsx");
}

// The pass is not read; asking for it makes a caller obtain one before it can compile. The toast
// comes last because a failed copy throws, so "Saved" is shown only for a file that is in place.
// No value means the user cancelled.
std::optional<QString> deskSaveFile(const DeskExportPass&, const QString& path) {
    const std::optional<QString> target = deskSaveTarget(path);
    if (!target) return std::nullopt;
    deskCopyToTarget(path, *target);
    deskSavedToast(*target);
    return target;
}

// Only decides the path and leaves the copying to deskCopyToTarget. It may show a dialog, so it
// belongs on the UI thread.
std::optional<QString> deskSaveTarget(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString extension = QFileInfo(name).suffix();
    const QString proposed = QDir(AppFolders::documents()).filePath(name);
    const SaveChoice choice =
        DeskSaveDialog::instance().ask(deskToastHost(), QStringLiteral("Save ") + name, proposed, extension);
    QString target;
    switch (choice.kind) {
    case SaveChoice::Kind::cancelled:
        return std::nullopt;
    case SaveChoice::Kind::unavailable: {
        const QString folder = QDir(AppFolders::documents()).filePath(QStringLiteral("Tillora"));
        if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("Could not make the folder %1."), {folder}));
        // Nobody was asked about replacing a file, so a free name is taken and earlier exports
        // stay.
        target = freePath(folder, name);
        break;
    }
    case SaveChoice::Kind::chosen:
        target = choice.path;
        if (target.trimmed().isEmpty()) return std::nullopt;
        // The ending is compared without regard to case: "may.XLSX" stays, while "may.csv" becomes
        // "may.csv.xlsx", so the name tells the real format.
        if (!extension.isEmpty() && !target.toLower().endsWith(QLatin1Char('.') + extension.toLower()))
            target += QLatin1Char('.') + extension;
        break;
    }
    return target;
}

void deskCopyToTarget(const QString& path, const QString& target) {
    if (!samePath(path, target)) copyReplacing(path, target);
}

void deskSavedToast(const QString& target) {
    // The action runs after this function has returned, so it holds its own copy of the path.
    deskToast(tlTr(deskToastHost(), TLT("Saved %1")).arg(QFileInfo(target).fileName()),
              DeskToastAction{TLT("Show in folder"), [target] { deskReveal(target); }});
}

void writeWorkbook(const QString& path, const std::optional<QString>& title, const QStringList& header,
                   const std::vector<ExportRow>& rows) {
    const QString name = QFileInfo(path).fileName();
    // Rows above the data: the header, and the title if there is one. With a title, 1048576 - 2 =
    // 1048574 data rows fit. The check comes before the removal below, so too many rows leave an
    // existing file alone.
    const size_t first = title ? 2 : 1;
    if (rows.size() + first > kMaxSheetRows)
        throw UserError(tlFill(TLT("Could not write %1: a sheet holds at most %2 rows."), {name, QString::number(kMaxSheetRows)}));
    // With the old file gone, a failed write cannot leave an earlier workbook to be taken for the
    // new one.
    QFile::remove(path);
    const std::string file = QFile::encodeName(path).toStdString();
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) throw UserError(tlFill(TLT("Could not write %1."), {name}));
    // The book is a C handle that no destructor frees, so whatever throws while it is filled must
    // pass through the catch below.
    try {
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet) throw UserError(tlFill(TLT("Could not write %1."), {name}));
        lxw_format* percent = workbook_add_format(book);
        if (percent) format_set_num_format(percent, "0%");
        lxw_row_t row = 0;
        // An empty title still uses up its row, as row++ happens before writeText returns early.
        if (title) writeText(sheet, row++, 0, title->toStdString(), name);
        // Columns past the sheet's limit are left out, here and in the rows, rather than failing
        // the export.
        for (int c = 0; c < header.size() && c < LXW_COL_MAX; ++c)
            writeText(sheet, row, static_cast<lxw_col_t>(c), header[c].toStdString(), name);
        // Moves on even when the header is empty, in step with the count in `first`.
        ++row;
        for (const ExportRow& values : rows) {
            for (size_t c = 0; c < values.size() && c < LXW_COL_MAX; ++c)
                writeValue(sheet, row, static_cast<lxw_col_t>(c), values[c], name, percent);
            ++row;
        }
    } catch (...) {
        // Closing frees the book but also writes the file, so the removal has to follow it. Its
        // result is ignored because the first error is the one to report.
        workbook_close(book);
        QFile::remove(path);
        throw;
    }
    // The file is really written here, so a full disk may show only now. Closing frees the book
    // even on failure; it stands outside the try so that the catch cannot close it a second time.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(path);
        check(closed, name);
    }
}

std::optional<QString> deskExportWorkbook(const QString& title, const std::optional<QString>& titleRow,
                                          const QStringList& header, const std::vector<ExportRow>& rows) {
    // Asked before anything is written, under the file name the export will have.
    const auto pass = deskMayExport(nullptr, exportFileName(title));
    if (!pass) return std::nullopt;
    try {
        return exportThrough(*pass, title, titleRow, header, rows);
    } catch (const UserError& e) {
        // A UserError is already worded for the user and shown as it is; other exceptions get a
        // sentence around them.
        deskToast(e.message(), true);
    } catch (const std::exception& e) {
        deskToast(tlTr(deskToastHost(), TLT("Could not export: %1")).arg(QString::fromUtf8(e.what())), true);
    }
    return std::nullopt;
}

std::optional<QString> deskExportExcel(const QString& title, const QStringList& header,
                                       const std::vector<ExportRow>& rows) {
    // The title serves twice: "Stock list" names the file Stock_list.xlsx and stands unchanged in
    // the first row.
    return deskExportWorkbook(title, title, header, rows);
}

std::optional<QString> exportGrid(const QString& title, const std::vector<DeskCol>& columns,
                                  const std::vector<Json>& rows) {
    // The gate is asked once, by the workbook export itself.
    return deskExportExcel(title, gridExportHeader(columns), gridExportRows(columns, rows));
}

void deskReveal(const QString& path) { Files::reveal(path); }

void deskOpenFile(const QString& path) { Files::open(path); }

// Takes a fraction, not a percentage: 0.25 for 25%. The key must match the one writeValue looks
// for.
Json percentCell(double ratio) { return Json{{"percent", ratio}}; }

void deskCopyText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    deskToast(TLT("Copied. Paste it into WhatsApp, email or a document."));
}

} // namespace tillora
