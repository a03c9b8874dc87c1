#include "desk/guard.h"

#include "desk/state.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/pharmacy_logic.h"

namespace tillora::guard_detail {

const TlSession& session() { return signedIn(); }

// Checked like every store request: a session whose sign-in was removed
// (a restore, a lock) writes nothing.
QString checkedPath(const TlSession& s) { return s.forWrite().path(); }

void onWriter(const QString& path, const std::function<void(Db&)>& work) { DbWriter::write(path, work); }

void audit(Db& db, const TlSession& s, const QString& action, const QString& detail) {
    auditRecord(db, action, s.businessId, detail, s.userId, s.userName);
}

void committed() { DeskState::instance().touch(); }

} // namespace tillora::guard_detail
