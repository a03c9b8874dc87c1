/*
 * Runs exports on worker threads and reports their outcome in toasts. A file export is written to
 * a temporary folder first; only then is the user asked for a target, and a second worker copies
 * the file there. A PDF export writes through its callback and posts page progress to the UI
 * thread. The grid functions turn columns and rows into the header and cells of an export.
 */
#include "desk/kit/export_job.h"
#include "desk/kit/swahili.h"

#include "desk/worker.h"
#include "desk/kit/grid.h"
#include "desk/kit/save_steps.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "platform/app_folders.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <optional>

namespace tillora {

void deskExportOnWorker(const DeskExportPass& pass, QObject* context, const QString& dbPath,
                        const QString& fileName, std::function<void(Db& db, const QString& path)> write,
                        std::function<void()> finished) {
    // A folder of its own, so the file keeps its own name beside other exports.
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("tillora-export-") +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) {
        deskToast(TLT("Could not export: the temporary folder is not writable."), true);
        // No worker has started yet, so the caller is told here; otherwise its screen would go on
        // waiting.
        if (finished) finished();
        return;
    }
    const QString file = QDir(folder).filePath(fileName);
    // The screen may close while a worker runs; the pointer then turns null, and its callback is
    // skipped.
    const QPointer<QObject> alive(context);
    // The outcome is handled even when the screen has gone, so the folder
    // never stays behind. The UI thread only asks where the file goes; the
    // copy there (a big workbook, flushed to disk) runs on a worker too.
    auto tidy = [folder] { QDir(folder).removeRecursively(); };
    auto end = [alive, tidy, finished] {
        tidy();
        if (alive && finished) finished();
    };
    // Takes the first worker's outcome: an empty text means the file was written. If the screen
    // has gone, the folder is removed without a question or toast.
    auto over = [alive, file, tidy, end](const QString& failure) {
        if (!alive) {
            tidy();
            return;
        }
        if (!failure.isEmpty()) {
            deskToast(failure, true);
            end();
            return;
        }
        std::optional<QString> target;
        try {
            target = deskSaveTarget(file);
        } catch (const std::exception& e) {
            deskToast(tlTr(deskToastHost(), TLT("Could not export: %1")).arg(deskFailureText(e)), true);
        }
        // No target means the user chose none or asking failed; only the failure has shown a
        // toast.
        if (!target) {
            end();
            return;
        }
        const QString to = *target;
        // The folder is removed only once this copy reports back, because the copy still reads
        // from it. Should the screen close meanwhile, the copy and its toast go on, and only
        // finished is left out.
        deskOnWorker<bool>(
            qApp,
            [file, to] {
                deskCopyToTarget(file, to);
                return true;
            },
            [to, end](bool) {
                deskSavedToast(to);
                end();
            },
            [end](const QString& reason) {
                deskToast(tlTr(deskToastHost(), TLT("Could not export: %1")).arg(reason), true);
                end();
            });
    };
    deskOnWorker<bool>(
        qApp,
        [dbPath, file, write = std::move(write)] {
            // Opened inside the worker, so the connection is used and released on the thread that
            // reads from it.
            const auto db = deskReadOnly(dbPath);
            write(*db, file);
            return true;
        },
        [over](bool) { over({}); },
        [over](const QString& reason) { over(TLT("Could not export: %1").arg(reason)); });
}

// The write callback puts the document in place itself and returns its page count; file only names
// it in the toast. Unlike in deskExportOnWorker, finished is called without a check for an empty
// function, and so is step.
void deskPdfOnWorker(QObject* context, const QString& file, std::function<int(const DeskDocProgress&)> write,
                     std::function<void(const QString& progress)> step, std::function<void()> finished) {
    const QPointer<QObject> alive(context);
    // Progress is posted from the worker in order, so every step arrives
    // before the outcome.
    deskOnWorker<int>(
        context,
        [write = std::move(write), alive, step = std::move(step)] {
            return write([alive, step](int page, int pages) {
                // Called on the worker, so the step is queued to the UI thread and writing does
                // not wait for it. Whether the screen still lives is checked there, at delivery.
                QMetaObject::invokeMethod(
                    qApp,
                    [alive, step, page, pages] {
                        if (alive) step(tlCaption(nullptr, TLT("Page %1 of %2")).arg(page).arg(pages));
                    },
                    Qt::QueuedConnection);
                return true;
            });
        },
        [file, finished](int pages) {
            finished();
            deskToast(tlTr(deskToastHost(), TLT("Saved %1 (%2 pages)"))
                          .arg(QFileInfo(file).fileName(), QString::number(pages)));
        },
        [finished](const QString& reason) {
            finished();
            deskToast(reason, true);
        });
}

// Labels follow the column order, as do the cells of gridExportRows, so both must be given the
// same columns.
QStringList gridExportHeader(const std::vector<DeskCol>& columns) {
    QStringList header;
    for (const DeskCol& c : columns) header << c.label;
    return header;
}

// Gives one line per row and one cell per column: 50 rows under 3 columns make 50 lines of 3
// cells. No rows give an empty list.
std::vector<ExportRow> gridExportRows(const std::vector<DeskCol>& columns, const std::vector<Json>& rows) {
    std::vector<ExportRow> values;
    values.reserve(rows.size());
    for (const Json& row : rows) {
        ExportRow line;
        line.reserve(columns.size());
        for (const DeskCol& c : columns) line.push_back(exportValueOf(c, row));
        values.push_back(std::move(line));
    }
    return values;
}

} // namespace tillora
