/*
 * Turns the sign-in token kept on this computer into a user record, and checks that token again
 * before a write. current() finds the token's digest in api_tokens and fills a new TlSession from
 * the joined user row. forWrite() repeats the lookup against the session's own userId, because a
 * session in memory can outlive its token.
 */
#include "desk/session/session.h"

#include "desk/state.h"
#include "platform/secrets.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/translatable.h"

namespace tillora {

QString TlSession::roleOf(const Json& column) {
    const QString role = column.is_null() ? QString() : textOf(column);
    // The trim serves the test alone: a role of blanks gives "staff", any other text is returned
    // as stored.
    return role.trimmed().isEmpty() ? QStringLiteral("staff") : role;
}

Db& TlSession::forWrite() const {
    const QString unauthenticated = QString::fromLatin1(kUnauthenticated);
    if (!db) throw UserError(unauthenticated);
    const QString token = SignInToken::load();
    if (token.isEmpty()) throw UserError(unauthenticated);
    const Json owner = db->scalar("SELECT user_id FROM api_tokens WHERE token = ?", {tokenDigest(token.toStdString())});
    // Null means the token has no row; another id means someone else has signed in since, as when
    // user 7's session meets user 9's token.
    if (owner.is_null() || asInt(owner) != userId) throw UserError(unauthenticated);
    return *db;
}

TlSession TlSession::current() {
    Db& db = OfflineDb::open();
    const QString token = SignInToken::load();
    if (token.isEmpty()) {
        // Locking ends the token; the session under the lock stays in use.
        const DeskState& state = DeskState::instance();
        // Returned by value, so the caller's copy stays as it is when the state later drops its
        // session.
        if (state.locked() && state.session()) return *state.session();
        throw UserError(TLT("Not signed in"));
    }
    const auto row = db.queryOne(
        "SELECT u.id, u.business_id, u.name, u.role FROM api_tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.token = ? LIMIT 1",
        {tokenDigest(token.toStdString())});
    // The inner join also gives no row when the token is there but its user is gone.
    if (!row) throw UserError(TLT("Not signed in"));
    TlSession s;
    s.db = &db;
    s.userId = asInt((*row)["id"]);
    s.businessId = asInt((*row)["business_id"]);
    s.userName = (*row)["name"].is_null() ? QString() : textOf((*row)["name"]);
    s.role = roleOf((*row)["role"]);
    return s;
}

} // namespace tillora
