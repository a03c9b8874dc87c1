#pragma once

#include "desk/session/session.h"
#include "store/db.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace tillora {

namespace guard_detail {
// The signed-in session (UserError "Not signed in" without one).
const TlSession& session();
Db& database(const TlSession& s);
void audit(Db& db, const TlSession& s, const QString& action, const QString& detail);
void committed();
} // namespace guard_detail

// A screen's protected write: the body and its audit row (action, detail, for
// the session's user and business) in one transaction; once it has committed,
// the data tick rises so open screens reload. When the body or the audit row
// fails, both are rolled back, the tick stays and the error goes on to the
// caller. The body gets the database with the transaction open and runs all
// of its statements on it.
template <typename Body>
auto guardedWrite(const QString& action, const QString& detail, Body&& body) -> std::invoke_result_t<Body&, Db&> {
    using Result = std::invoke_result_t<Body&, Db&>;
    const TlSession s = guard_detail::session(); // a copy: the body may change the state
    Db& db = guard_detail::database(s);
    Db::Transaction tx(db);
    if constexpr (std::is_void_v<Result>) {
        body(db);
        guard_detail::audit(db, s, action, detail);
        tx.commit();
        guard_detail::committed();
    } else {
        Result value = body(db);
        guard_detail::audit(db, s, action, detail);
        tx.commit();
        guard_detail::committed();
        return value;
    }
}

// The same, for a write whose activity detail tells what the body found
// inside the transaction (quantities read under the write lock, a balance):
// the body gives the detail, and its audit row is written after it, in the
// same transaction.
template <typename Body>
void guardedWriteDetailed(const QString& action, Body&& body) {
    const TlSession s = guard_detail::session();
    Db& db = guard_detail::database(s);
    Db::Transaction tx(db);
    const QString detail = body(db);
    guard_detail::audit(db, s, action, detail);
    tx.commit();
    guard_detail::committed();
}

} // namespace tillora
