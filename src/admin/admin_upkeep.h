#pragma once

#include "desk/product/upkeep.h"

namespace tillora {

// The desk's view of the upkeep, answered by the automatic backup and the
// update check.
class AdminUpkeep final : public DeskUpkeep {
public:
    static const AdminUpkeep& instance();

    std::optional<QString> lastBackup() const override;
    std::optional<QString> lastBackupError() const override;
    std::optional<BackupLeftOut> lastBackupLeftOut() const override;
    std::optional<Json> newerVersion() const override;
};

} // namespace tillora
