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
// The swap runs only once nothing in this process holds the live database,
// and it is one unit: the database and the attached files change together.
// The live file is made whole on its own (its WAL folded in and removed) and
// kept as a safety copy; the staged "uploads" folder gets the live attached
// files the backup does not hold, and everything staged is forced to the
// disk. Then three renames, each recorded beforehand in a journal in the data
// folder: the live "uploads" folder into the safety copy, the staged one into
// its place, the staged database over the live one. Once the new file opens
// where it stands the journal says so, and that is the restore done. Cut off
// before that point (an error here, or the program killed and started again,
// see recover), it is undone from the journal: the old database with the old
// files, or the new with the new, never a mix.

#include "store/backup_archive.h"

#include <QDateTime>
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
        // For the activity row the restore writes: the file restored (its
        // name), when it was made (invalid: not known) and who restores it
        // (the caller fills it in; empty: nobody signed in).
        QString source;
        QDateTime made;
        QString by;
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
    // files under `dataDir`, and records "Restored from <file>, made <date>"
    // in the new database's activity log. The caller has closed every
    // connection of this process to the live database. Answers the safety
    // copy of the old database, which the rotation of safety copies never
    // removes (empty when there was no old database). Throws UserError when refused or failed; the
    // live database and attached files are then the old ones, whole, and the
    // staging folder is gone (unless the undo itself failed: the journal then
    // keeps what the next start needs to finish it). `alive` is called every
    // 200 ms while it works.
    static QString swapIn(const Staged& staged, const QString& databasePath, const QString& dataDir,
                          const std::function<void()>& alive = {});

    // Finishes or undoes a restore that was cut off (the program killed, the
    // power gone) by its journal in `dataDir`: afterwards the folder holds the
    // old database with the old attached files, or the new with the new.
    // Runs before anything opens the database (OfflineDb::open calls it).
    // With no journal, the usual case, it only looks. Throws UserError when
    // the journal cannot be followed, or another program is restoring into
    // the folder right now; the journal stays for the next try.
    static void recover(const QString& dataDir, const QString& databasePath);

    // Removes a staging folder left by a killed restore (never the one an
    // unfinished restore's journal still needs).
    static void removeLeftovers(const QString& dataDir);
    // Removes one staging folder.
    static void discard(const Staged& staged);

    // The folder of the safety copies under a data folder.
    static QString safetyDir(const QString& dataDir);
    // The journal of a restore under way (or cut off) in a data folder.
    static QString journalPath(const QString& dataDir);

    // Tests: called with a step's name before each step of a swap or of a
    // recovery that changes files, so a crash test can end the process at
    // any of them. None (the default) in the program.
    static void setProbeForTests(std::function<void(const char* step)> probe);

private:
    static QString swapInNow(const Staged& staged, const QString& databasePath, const QString& dataDir);
};

} // namespace tillora
