#pragma once

#include "desk/kit/icons.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

// One thing in the pharmacy that needs doing today.
struct DeskAlert {
    QString title;
    QString detail;
    DeskIcon icon = DeskIcon::warning;
    QColor color;
    QString module; // the module that deals with it
    bool urgent = false;
};

// The preference holding the address of the download site that the New
// version alert names when the version file carries no notes.
inline constexpr const char* kUpdateDownloadSiteKey = "update_download_site";

class Db;

// What the alerts count in the database at one moment. The counts grow with
// the pharmacy (every batch, every medicine, every sale still owed), so the
// main window reads them on a worker with a connection of its own.
struct DeskAlertCounts {
    int64_t expired = 0;     // batches in stock past their expiry day
    int64_t expiring = 0;    // batches in stock expiring within 30 days
    int64_t low = 0;         // medicines at or below their reorder level
    int64_t refills = 0;     // active refills due today or earlier
    int64_t debtors = 0;     // customers owing for a sale older than 60 days
    int64_t fridgeToday = 0; // fridge readings logged today
    int64_t fridgeEver = 0;  // fridge readings ever logged
    int64_t unsent = 0;      // sales not yet sent to eTIMS
};

// Counts the business's alerts at `now` on `db`. Touches nothing but `db`,
// so it may run on any thread. Raises DbError when a statement fails.
DeskAlertCounts readAlertCounts(Db& db, int64_t businessId, const QDateTime& now);

// The attention list from counts read at `now`, with what this computer
// knows itself (the daily copy's check, the backups, a newer version),
// urgent alerts first. Runs on the UI thread; reads no database.
std::vector<DeskAlert> alertsFrom(const DeskAlertCounts& counts, const QDateTime& now);

// The attention list of the signed-in user's business, urgent alerts first:
// readAlertCounts on the session's connection, then alertsFrom. Reads only.
// Raises (UserError or DbError) when there is no session or a statement
// fails; the caller keeps its previous list then.
std::vector<DeskAlert> loadAlerts();

} // namespace tillora
