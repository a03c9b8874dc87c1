#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>

namespace tillora {

class Db;

// The signed-in user as the screens of the direct road need them: the
// database, who they are and which business they act for. Made fresh on every
// call of current(); a plain record that nothing else owns.
struct TlSession {
    Db* db = nullptr;
    int64_t userId = 0;
    int64_t businessId = 0; // 0 while the user has no business yet
    QString userName;       // "" when the row has none
    QString role;           // "staff" when the row has none

    // Every role but "staff" is an owner's.
    bool isOwner() const { return role != QLatin1String("staff"); }

    // The database for a write by this session, checked the way the store
    // checks every request: the sign-in token stored on this computer must
    // still belong to this session's user in the database. A session kept in
    // memory after its sign-in was removed (a restore, a lock, a sign-out
    // elsewhere) writes nothing: UserError "Unauthenticated.".
    Db& forWrite() const;
    static constexpr const char* kUnauthenticated = "Unauthenticated.";

    // The session of the stored sign-in token; UserError "Not signed in" when
    // there is no token or no user for it. While the window is locked (the
    // token is ended then) the session the lock lies over still answers, so
    // the screens under the lock keep refreshing.
    static TlSession current();

    // The role a user row's role column gives: null and blank read as "staff",
    // so a row without a role never holds an owner's rights.
    static QString roleOf(const Json& column);
};

} // namespace tillora
