/*
 * Trims the stored time of the last backup and turns a blank value or any exception into nullopt.
 */
#include "admin/desk_auto_backup.h"

#include "platform/prefs.h"

namespace tillora {

std::optional<QString> DeskAutoBackup::lastRun() {
    try {
        const QString last = Prefs::instance().getString(QStringLiteral("desk_backup_last")).trimmed();
        if (last.isEmpty()) return std::nullopt;
        return last;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tillora
