#pragma once

#include <QString>

#include <optional>

namespace tillora {

// The automatic backup of this computer. What the rest of the program reads
// of it: when the last backup zip was finished.
class DeskAutoBackup {
public:
    // The local time of the last finished backup, "yyyy-MM-dd HH:mm", from
    // the preference "desk_backup_last"; none when no backup ever finished on
    // this computer. Never fails.
    static std::optional<QString> lastRun();
};

} // namespace tillora
