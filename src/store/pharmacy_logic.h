#pragma once

#include "store/db.h"

#include <QString>

#include <cstdint>

namespace tillora {

// Writes one row of the activity log and answers its id. Runs on the executor
// it is given (the handle, or an open transaction, which a failure undoes).
int64_t auditRecord(Db& db, const QString& action, int64_t businessId, const QString& detail, int64_t userId,
                    const QString& userName);

} // namespace tillora
