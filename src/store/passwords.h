#pragma once

#include "store/json.h"

#include <QString>

#include <string>

namespace tillora {

// Stored passwords: salt text, "$", key text. The key is PBKDF2 with
// HMAC-SHA-256 over 20000 iterations (one 32-byte block) of the password's
// UTF-8 bytes, salted with the salt text's own UTF-8 bytes; both parts are in
// standard Base64 with padding.
inline constexpr int kPasswordIterations = 20000;

QString hashPassword(const QString& password, const QString& salt);
// A new salt: 16 random bytes in standard Base64 (24 characters).
QString newSalt();
QString hashPassword(const QString& password); // with a new salt
// Whether the password matches the stored value; a value without "$" matches none.
bool checkPassword(const QString& password, const Json& stored);

// Key derivation ahead: 20,000 rounds take the UI thread long enough to
// freeze the window, so a form that is about to check or store a password
// derives its key on a worker first. The route's own check or hash, on the UI
// thread, then finds that key and takes it (once) instead of deriving it
// again; a route called without it derives as before. Keys derived ahead are
// kept in memory only, at most a few, for two minutes.
//
// For a check against `stored` (salt "$" key; anything else is ignored).
void derivePasswordAhead(const QString& password, const Json& stored);
// For the next hashPassword(password) with a new salt; with `checkedAfter`
// also for the check against that new hash, when the route checks the
// password it has just stored (the review account made at sign-in), so one
// derivation serves both.
void hashPasswordAhead(const QString& password, bool checkedAfter = false);
// How many keys were derived so far on the application's UI thread and on
// other threads (the tests' proof that a form kept the window free).
struct PasswordDerivations {
    int onUiThread = 0;
    int elsewhere = 0;
};
PasswordDerivations passwordDerivations();

// A new session token: 32 random bytes in URL-safe Base64 with padding.
std::string newTokenText();
// What api_tokens keeps of a token: its SHA-256 in hexadecimal, so a copy of
// the database file does not hand out sessions.
std::string tokenDigest(const std::string& token);

} // namespace tillora
