#pragma once

#include "store/db.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tillora {

// Owner of the one database connection of the process and of the data folder
// around it: "tillora_offline.db", "uploads" and "auto_backups".
class OfflineDb {
public:
    // The open database: finds the data folder, makes the day's snapshot, opens
    // or creates the file, migrates it and fills the reference lists. Returns the
    // same handle on every later call. Throws UserError naming the file when the
    // file cannot be used; nothing is kept open then, so the next call retries.
    static Db& open();
    // Closes the handle (before a restore); the next open runs the whole sequence.
    static void close();
    static Db* handle();

    // The daily copies, newest first.
    static QStringList snapshots();
    // The folder of the daily copies under a data folder.
    static QString snapshotDir(const QString& folder);

    static QString dataDir();
    static QString databasePath();

    // How long an open waits for another program's lock on the file.
    static void setBusyTimeout(int ms);

    // The steps of open, exposed for the tests and the restore screen.
    static void createAll(Db& db);
    static void migrate(Db& db);
    static void seedReference(Db& db);
    static void mergePatientsIntoCustomers(Db& db);
    // Two comma, semicolon or line separated lists as one, each item once
    // (ignoring letter case, first spelling kept), joined with ", ".
    static QString mergeList(const QString& a, const QString& b);
    static void dailySnapshot(const QString& dataDir, const QString& databasePath);
    // Copies the database into folder/name unless a copy of that name exists,
    // then keeps the newest 14 copies. Answers whether a copy was made.
    static bool copyTo(const QString& folder, const QString& file, const QString& name);

    static constexpr int kSnapshotsKept = 14;
};

} // namespace tillora
