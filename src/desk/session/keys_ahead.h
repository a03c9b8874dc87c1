#pragma once

// A form that sends a password (sign-in, unlock, sign-up, a new or changed
// password, a confirmation by password) derives its key on a worker first,
// so the 20,000 rounds never freeze the window; the store's route then finds
// the key ready (see derivePasswordAhead).

#include <QString>

#include <cstdint>

namespace tillora {

struct DeskPasswordAhead {
    QString password;
    // The check the route makes: against the account with this e-mail, or
    // (when set) the account with this id; neither: no check.
    QString checkEmail;
    int64_t checkUserId = 0;
    // The route stores the password: a hash with a new salt.
    bool newHash = false;

    static DeskPasswordAhead checkOf(const QString& password, int64_t userId) {
        DeskPasswordAhead a;
        a.password = password;
        a.checkUserId = userId;
        return a;
    }
    static DeskPasswordAhead checkByEmail(const QString& password, const QString& email) {
        DeskPasswordAhead a;
        a.password = password;
        a.checkEmail = email;
        return a;
    }
    static DeskPasswordAhead hashOf(const QString& password) {
        DeskPasswordAhead a;
        a.password = password;
        a.newHash = true;
        return a;
    }
};

// Derives on the desk's pool, reading the stored key through a read-only
// connection of its own, and waits for it with the window live: it paints,
// timers run and workers' answers land, while keys and clicks wait until it
// is done (so a form is not sent twice). A derivation that cannot be made
// (no such account, no database) only leaves the route to derive as before.
void deskDerivePasswordAhead(const DeskPasswordAhead& what);

} // namespace tillora
