#pragma once

// Making one backup archive of the open database and its attached files, on
// the calling thread (a worker) with connections of its own: the till goes
// on selling meanwhile. The archive is written as "<name>.zip.part", read
// back and its database entry compared byte for byte with the copy, flushed to
// the disk, and only then renamed to its final name, so a crash or a cancel
// never leaves a truncated file under a final name.

#include "store/backup_archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <ctime>
#include <functional>
#include <vector>

namespace tillora {

class BackupJob {
public:
    // Everything the run needs, read on the UI thread before it starts.
    struct Request {
        QString databasePath; // the live database file
        QString dataDir;      // holds "uploads"; the temporary copy is made here, private
        QString folder;       // receives the archive; created when missing
        QString stamp;        // local time "yyyy-MM-dd-HHmm" of the name
        std::time_t mtime = 0;
        int busyTimeoutMs = 5000;
        // Made when the program closes: named "<stamp>-close" and kept
        // apart from the day's archives (see prune).
        bool atClose = false;
        // The database digest of the last backup: when the copy made now has
        // the same, nothing changed and no archive is made.
        QByteArray unchangedSince;
    };

    struct Result {
        QString archive; // the finished archive
        // What of the attached files is not in it, and why (names an archive
        // cannot hold, links, a linked uploads folder): the backup is made
        // of everything else, and completed with these left out.
        std::vector<LeftOutFile> leftOut;
        // SHA-256 of the database as archived (or as found unchanged).
        QByteArray digest;
        // Nothing changed since `unchangedSince`: no archive was made.
        bool unchanged = false;
    };

    // Makes the archive "Tillora-Backup-<stamp>.zip" in the folder; when that
    // name is taken already (two backups in one minute) the new one becomes
    // "Tillora-Backup-<stamp>-2.zip" and so on: a good archive is never
    // replaced. The archive records a making number one higher than any
    // archive in the folder holds, which the rotation ranks by. `progress`
    // hears the share done, 0 to 1, often (every few megabytes). Throws
    // UserError with a message for people on failure or when `stop` is set;
    // nothing is left behind then (no copy, no part file).
    static Result run(const Request& request, const std::atomic<bool>& stop,
                      const std::function<void(double)>& progress = {});

    // The archives in a folder (regular files, links not followed) whose name
    // begins with "Tillora-Backup-" and ends with ".zip", newest (highest
    // name) first. Empty when the folder does not exist.
    static QStringList archivesIn(const QString& folder);

    // Deletes the archives beyond the newest `keep` good ones, ranked by
    // when they were made (the making number each records, not their names:
    // a clock once ahead or behind must not push out the newest), never
    // `justWritten`. An archive that fails the look (cut short, no
    // database) is not counted and stays while it ranks above the oldest
    // good archive kept. Answers the files that could not be deleted.
    // Archives made at close and the others (the day's, those made by
    // hand) are ranked and kept apart: closes never push the day's history
    // out, and keep only their own few.
    static QStringList prune(const QString& folder, int keep, const QString& justWritten, bool atClose = false);
    // Whether an archive's name says it was made at close.
    static bool madeAtClose(const QString& path);

    // Removes what a killed run left, and only that: temporary copies of the
    // database in the data folder ("backup-copy-<time>.db" and its journal)
    // and unfinished archives in the backup folder
    // ("Tillora-Backup-<stamp>[-n].zip.part", with ".writing" or libzip's
    // six-character ending). Regular files and links directly in the two
    // folders (a link is removed, never followed); nothing else, no folder,
    // no finished archive. Only while no run is under way. Either folder may
    // be empty (skipped) or missing.
    static void removeLeftovers(const QString& dataDir, const QString& folder);

    static constexpr const char* kPrefix = "Tillora-Backup-";
};

} // namespace tillora
