#pragma once

// A big export written on the thread pool, so a year of sales or a whole
// register never holds the screen: the rows are read on a read-only connection
// of the worker's own and written to a temporary folder; the finished file is
// then offered through deskSaveFile on the UI thread, and the folder removed.

#include "desk/kit/files.h"
#include "desk/kit/table_doc.h"
#include "store/db.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tillora {

// Writes the export named `fileName` with `write` (given the worker's
// connection to the database at `dbPath` and the path to write) and offers it.
// `finished` runs on the UI thread once it is over, whether saved, cancelled
// or failed, and only while `context` lives; a failure is a red toast. The
// caller has passed the export gate (deskMayExport) before any of it.
void deskExportOnWorker(const DeskExportPass& pass, QObject* context, const QString& dbPath,
                        const QString& fileName, std::function<void(Db& db, const QString& path)> write,
                        std::function<void()> finished);

// Writes a long PDF on a worker so the window never stalls: `write` is given
// the progress callback and answers the page count. Meanwhile `step` gets
// "Page n of m" on the UI thread; at the end `finished` runs there and a
// toast says "Saved <file> (n pages)" or why it failed. Both only while
// `context` lives.
void deskPdfOnWorker(QObject* context, const QString& file, std::function<int(const DeskDocProgress&)> write,
                     std::function<void(const QString& progress)> step, std::function<void()> finished);

// The header and rows exportGrid writes for `rows` through `columns`. Plain
// data: safe on a worker when the columns' value functions are.
QStringList gridExportHeader(const std::vector<DeskCol>& columns);
std::vector<ExportRow> gridExportRows(const std::vector<DeskCol>& columns, const std::vector<Json>& rows);

} // namespace tillora
