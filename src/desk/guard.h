#pragma once

#include "desk/session/session.h"
#include "store/db.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tillora {

namespace guard_detail {
// The signed-in session (UserError "Not signed in" without one).
const TlSession& session();
// The session checked for a write (TlSession::forWrite) and the path of its
// database, where the writer commits.
QString checkedPath(const TlSession& s);
void audit(Db& db, const TlSession& s, const QString& action, const QString& detail);
// Runs `work` in one transaction on the database writer and waits for it.
void onWriter(const QString& path, const std::function<void(Db&)>& work);
void committed();
} // namespace guard_detail

// A screen's protected write: the body and its audit row (action, detail, for
// the session's user and business) in one transaction on the database writer;
// once it has committed, the data tick rises so open screens reload. When the
// body or the audit row fails, both are rolled back, the tick stays and the
// error goes on to the caller. The body runs on the writer's thread while the
// caller waits: it gets the writer's connection with the transaction open,
// runs all of its statements on it and touches nothing else of the program
// (no other connection, no request, no widget).
template <typename Body>
auto guardedWrite(const QString& action, const QString& detail, Body&& body) -> std::invoke_result_t<Body&, Db&> {
    using Result = std::invoke_result_t<Body&, Db&>;
    const TlSession s = guard_detail::session(); // a copy: the body may change the state
    const QString path = guard_detail::checkedPath(s);
    if constexpr (std::is_void_v<Result>) {
        guard_detail::onWriter(path, [&](Db& db) {
            body(db);
            guard_detail::audit(db, s, action, detail);
        });
        guard_detail::committed();
    } else {
        std::optional<Result> value;
        guard_detail::onWriter(path, [&](Db& db) {
            value.emplace(body(db));
            guard_detail::audit(db, s, action, detail);
        });
        guard_detail::committed();
        return std::move(*value);
    }
}

// The same, for a write whose activity detail tells what the body found
// inside the transaction (quantities read under the write lock, a balance):
// the body gives the detail, and its audit row is written after it, in the
// same transaction.
template <typename Body>
void guardedWriteDetailed(const QString& action, Body&& body) {
    const TlSession s = guard_detail::session();
    const QString path = guard_detail::checkedPath(s);
    guard_detail::onWriter(path, [&](Db& db) {
        const QString detail = body(db);
        guard_detail::audit(db, s, action, detail);
    });
    guard_detail::committed();
}

} // namespace tillora
