#pragma once

#include "store/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tillora {

// The attached files the last finished backup left out: the first of them,
// each "uploads/aux.jpg: why", and how many in all.
struct BackupLeftOut {
    int total = 0;
    QStringList first;
};
// "first; second and 3 more" with at most `shown` of them named.
QString leftOutSummary(const BackupLeftOut& leftOut, int shown);

// Whether a last backup's time (its text begins "yyyy-MM-dd") falls on a
// day after `today`: written while the clock ran ahead, it says nothing of
// how recent the backup is, so it is never shown as a good one.
bool backupDatedAhead(const QString& lastBackup, const QDate& today);

// What the alerts and the dashboard read of the program's upkeep: the last
// automatic backup and a newer version found by the update check. The backup
// and update code lives above the desk; it answers through this interface,
// and the program's start-up installs its answer.
class DeskUpkeep {
public:
    virtual ~DeskUpkeep() = default;

    // The local time of the last finished backup, "yyyy-MM-dd HH:mm"; none
    // when no backup ever finished on this computer. Never fails.
    virtual std::optional<QString> lastBackup() const = 0;
    // Why the last automatic backup failed; none once one succeeds.
    virtual std::optional<QString> lastBackupError() const { return std::nullopt; }
    // What the last finished backup left out; none when it held everything.
    virtual std::optional<BackupLeftOut> lastBackupLeftOut() const { return std::nullopt; }
    // The decoded version file ({"version", "notes", "url"}) of a newer
    // version; none until a check found one.
    virtual std::optional<Json> newerVersion() const = 0;

    // The installed answer; until one is installed, no backup and no update.
    static const DeskUpkeep& current();
    // Installs `upkeep` (kept by the caller; none puts the empty answer back).
    static void install(const DeskUpkeep* upkeep);
};

} // namespace tillora
