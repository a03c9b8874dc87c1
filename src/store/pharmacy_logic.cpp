#include "store/pharmacy_logic.h"

#include "store/helpers.h"

namespace tillora {

int64_t auditRecord(Db& db, const QString& action, int64_t businessId, const QString& detail, int64_t userId,
                    const QString& userName) {
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (?, ?, ?, ?, ?, ?)",
           {businessId, stamp(), userId, sstr(userName), sstr(action), sstr(detail)});
    return db.lastInsertId();
}

} // namespace tillora
