/*
 * Passes the desk's questions about upkeep on to the automatic backup and the update checker. It
 * keeps no state of its own, so each call asks them again.
 */
#include "admin/admin_upkeep.h"

#include "admin/backup/auto_backup.h"
#include "admin/update_checker.h"

namespace tillora {

const AdminUpkeep& AdminUpkeep::instance() {
    static const AdminUpkeep upkeep;
    return upkeep;
}

std::optional<QString> AdminUpkeep::lastBackup() const { return DeskAutoBackup::lastRun(); }

std::optional<QString> AdminUpkeep::lastBackupError() const { return DeskAutoBackup::lastError(); }

std::optional<BackupLeftOut> AdminUpkeep::lastBackupLeftOut() const { return DeskAutoBackup::lastLeftOut(); }

std::optional<Json> AdminUpkeep::newerVersion() const { return UpdateChecker::instance().available(); }

} // namespace tillora
