#pragma once

#include "store/json.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QObject;

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// The activity log as the owner reads it: the business's entries whose time,
// staff name, action or detail holds the search text, newest first. The text
// is matched literally ("%" and "_" are plain characters) and letters A-Z
// match either case; an empty text matches every entry.

// How many entries the screen lists at most.
inline constexpr int kAuditShown = 500;

// The newest matching entries (id, at, user_name, action, detail); at most
// `limit` (none: every one).
std::vector<Json> auditEntries(Db& db, int64_t businessId, const QString& search,
                               std::optional<int> limit = kAuditShown);

// The colour of an entry, by its exact action text: red when it begins with
// "Deleted" or holds "overridden"; amber when it begins with "Changed"; else
// blue.
QColor auditColour(const QString& action);

// The action as the log shows it, in the language of `context`. The log keeps
// what was stored, in English (searched and exported so); a whole action the
// translation knows reads in Swahili, and so does one the store wrote as its
// verb and the noun of the record ("Added sale"). Any other reads as stored.
QString auditShownAction(const QObject* context, const QString& action);

// The workbook's title, header and file name.
inline const QString kAuditExportTitle = QStringLiteral("Tillora activity log");
QStringList auditExportHeader();
// One workbook row per entry: at, user_name, action, detail.
std::vector<std::vector<Json>> auditExportRows(const std::vector<Json>& entries);

} // namespace tillora
