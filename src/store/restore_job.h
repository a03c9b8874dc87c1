#pragma once

// Putting a backup in the place of the live database, in two halves.
//
// Staging runs on a worker while the program goes on working: the archive
// (or a daily copy) is unpacked into a fresh folder inside the data folder
// and the database found there is checked: SQLite's quick check, the tables
// every Tillora database has, a version this program knows, and a trial open
// that brings its schema up to date. Anything refused leaves the live files
// as they were and the staging folder gone.
//
// The swap runs only once nothing in this process holds the live database.
// The live file is made whole on its own (its WAL folded in and removed),
// kept as a safety copy, the attached files moved in (any they replace kept
// with the safety copy), and then the staged file is renamed over the live
// one in one step: at every moment the data folder holds the old database or
// the new one, whole. A new file that will not open puts the old one back.

#include "store/backup_archive.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace tillora {

class RestoreJob {
public:
    // The newest database version this program reads.
    static constexpr int kSchemaVersion = 1;
    // Safety copies of the replaced database kept in the data folder.
    static constexpr int kSafetyKept = 3;

    struct Staged {
        QString folder;      // the staging folder, inside the data folder
        QString database;    // the checked database file in it
        QStringList uploads; // attached files, "/"-separated paths inside "uploads"
    };

    // Unpacks a backup archive into a new staging folder of `dataDir` and
    // checks its database. Throws UserError with a message for people; the
    // staging folder is removed then. `progress` hears the share done.
    static Staged stageArchive(const QString& archive, const QString& dataDir, const std::atomic<bool>& stop,
                               const std::function<void(double)>& progress = {}, const ArchiveLimits& limits = {});
    // The same for one daily copy of the database (no attached files).
    static Staged stageCopy(const QString& copy, const QString& dataDir, const std::atomic<bool>& stop,
                            const std::function<void(double)>& progress = {});

    // The checks of a staged database file, which is left whole, closed and
    // without a WAL. Throws UserError saying what is wrong with it.
    static void checkDatabase(const QString& path);

    // Puts the staged backup in place of `databasePath` and the attached
    // files under `dataDir`. The caller has closed every connection of this
    // process to the live database. Answers the safety copy of the old
    // database, which the rotation of safety copies never removes (empty
    // when there was no old database). Throws UserError when refused or failed; the live database
    // is then the old one, whole. The staging folder is removed either way.
    // `alive` is called every 200 ms while it works.
    static QString swapIn(const Staged& staged, const QString& databasePath, const QString& dataDir,
                          const std::function<void()>& alive = {});

    // Removes a staging folder left by a killed restore.
    static void removeLeftovers(const QString& dataDir);
    // Removes one staging folder.
    static void discard(const Staged& staged);

    // The folder of the safety copies under a data folder.
    static QString safetyDir(const QString& dataDir);

private:
    static QString swapInNow(const Staged& staged, const QString& databasePath, const QString& dataDir);
};

} // namespace tillora
