#pragma once

#include "desk/kit/grid.h"
#include "store/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace tillora {

// Proof that the export gate let one export go ahead. Only deskMayExport
// makes one, and the save dialog (deskSaveFile) takes nothing else, so no
// file of the pharmacy's data reaches a place the user chooses without the
// right "export" or a manager's approval.
class DeskExportPass {
public:
    DeskExportPass(const DeskExportPass&) = default;
    DeskExportPass& operator=(const DeskExportPass&) = default;

private:
    DeskExportPass() = default;
    friend std::optional<DeskExportPass> deskMayExport(const QObject* context, const QString& what);
};

// One row of a spreadsheet export: none (an empty cell), a number (a numeric
// cell), a percentCell (a numeric cell shown as "23%") or anything else (a
// text cell with its text).
using ExportRow = std::vector<Json>;

// A ratio written as a percentage cell: 0.23 holds 0.23 and shows "23%".
Json percentCell(double ratio);

// What the save dialog answered.
struct SaveChoice {
    enum class Kind {
        chosen,      // the user chose `path`
        cancelled,   // the user closed the dialog
        unavailable, // no dialog can be shown here
    };
    Kind kind = Kind::unavailable;
    QString path;
};

// The system's save dialog, behind one seam so that tests answer it. The
// program's own asks with QFileDialog; where no window can be shown (no
// widget application, or an offscreen or minimal platform) it answers
// unavailable.
class DeskSaveDialog {
public:
    virtual ~DeskSaveDialog() = default;
    // `caption` "Save <name>", `proposed` the full path offered, `extension`
    // the only type offered ("" for any file).
    virtual SaveChoice ask(QWidget* parent, const QString& caption, const QString& proposed,
                           const QString& extension) = 0;

    static DeskSaveDialog& instance();
    // Installs a dialog (none: back to the program's own).
    static void set(std::unique_ptr<DeskSaveDialog> dialog);
    // Whether the program's own is in place (no test's stand-in).
    static bool production();
};

// What the open dialog answered.
struct OpenChoice {
    enum class Kind {
        chosen,      // the user chose the existing file `path`
        cancelled,   // the user closed the dialog
        unavailable, // no dialog can be shown here
    };
    Kind kind = Kind::unavailable;
    QString path;
};

// The system's open dialog for one existing file, behind one seam so that
// tests answer it like the save dialog. The program's own asks with
// QFileDialog; where no window can be shown it answers unavailable.
class DeskOpenDialog {
public:
    virtual ~DeskOpenDialog() = default;
    // `caption` the dialog's title, `folder` where it starts, `extension` the
    // type offered, or several separated by blanks ("png jpg pdf"); "" for
    // any file.
    virtual OpenChoice ask(QWidget* parent, const QString& caption, const QString& folder,
                           const QString& extension) = 0;

    static DeskOpenDialog& instance();
    // Installs a dialog (none: back to the program's own).
    static void set(std::unique_ptr<DeskOpenDialog> dialog);
    // Whether the program's own is in place (no test's stand-in).
    static bool production();
};

// Asks for one existing file of that extension, starting in Documents; none
// when cancelled or when no dialog can be shown.
std::optional<QString> deskOpenFile(const QString& caption, const QString& extension);

// The file name of an export: the title with every run of characters other
// than A-Z, a-z and 0-9 made one "_", and ".xlsx" ("Medicines - All" gives
// "Medicines_All.xlsx"). A title with nothing else gives "Export.xlsx".
QString exportFileName(const QString& title);

// Offers a file the program made (normally in the temporary folder) through
// the save dialog, once the export gate has let it go (deskMayExport), and
// copies it where the user chose, adding the extension when the typed name
// lacks it and replacing a file that is there; then the toast "Saved <name>"
// with "Show in folder". Cancelling gives none, silently.
// With no dialog the copy goes to "Tillora" under Documents, next to any file
// of the same name rather than over it ("report (2).xlsx"). The temporary
// file stays. A failed copy raises UserError.
std::optional<QString> deskSaveFile(const DeskExportPass& pass, const QString& path);

// Writes a workbook with one sheet: the title (when given) in the first row,
// the header texts in the next, then the rows. Replaces the file. UserError
// when it cannot be written.
void writeWorkbook(const QString& path, const std::optional<QString>& title, const QStringList& header,
                   const std::vector<ExportRow>& rows);

// The one gate of every file of the pharmacy's data that leaves through a
// place the user chooses (spreadsheets, registers, PDFs, labels printed to a
// file, backups): the right "export", or, without it, a manager's PIN
// (DeskPerms::check; `what` names the file in the question and in the
// approval's activity row). Asked before anything is written. A refusal is
// the red toast "Your account is not allowed to export. Ask the owner." and
// no pass. `context` is the view that asks (none: the program's window).
// Defined beside the rights (desk/session/export_gate.cpp).
[[nodiscard]] std::optional<DeskExportPass> deskMayExport(const QObject* context = nullptr, const QString& what = {});

// A spreadsheet named after `title` (exportFileName), with `titleRow` (when
// given) above the header row, offered through deskSaveFile. Asks the export
// gate first, naming the file. The temporary file is removed once the save
// is done. A failure is shown as a red toast. The saved path, or none.
std::optional<QString> deskExportWorkbook(const QString& title, const std::optional<QString>& titleRow,
                                          const QStringList& header, const std::vector<ExportRow>& rows);

// The spreadsheet export of a list: title row, header row, the rows; offered
// through deskSaveFile. Asks the export gate first. The temporary file is
// removed once the save is done. A failure is shown as a red toast. The saved
// path, or none.
std::optional<QString> deskExportExcel(const QString& title, const QStringList& header,
                                       const std::vector<ExportRow>& rows);

// The export of a grid's rows (in the order given, not the grid's sort)
// through all of its columns, export-only ones included: each column's
// export value, else its sort value, else empty. Asks the export gate first.
std::optional<QString> exportGrid(const QString& title, const std::vector<DeskCol>& columns,
                                  const std::vector<Json>& rows);

// Shows the file in the file manager (Explorer with the file selected).
void deskReveal(const QString& path);
// Opens the file with the program associated with its type.
void deskOpenFile(const QString& path);
// Puts the text on the clipboard and says so in a toast.
void deskCopyText(const QString& text);

} // namespace tillora
