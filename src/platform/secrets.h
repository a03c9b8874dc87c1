#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tillora {

// Secrets at rest (the sign-in token, the online services' keys): sealed for
// the current user of this computer before they reach the preferences or the
// database. On Windows the system's data protection (DPAPI) seals them; on
// other systems libsodium's secretbox does, with a per-user key file that only
// its owner may read (mode 0600), kept beside the data folder.
class Secrets {
public:
    // The text to store for a secret; none when it cannot be sealed (the key
    // file cannot be made), so that a caller never falls back to clear text.
    static std::optional<QString> protect(const QByteArray& secret);
    // The secret of a stored text; none when the text is not a sealed value or
    // does not open with this user's key (altered, another user's, lost key).
    static std::optional<QByteArray> unprotect(const QString& stored);
    // Whether a stored text has the form of a sealed value.
    static bool isProtected(const QString& stored);

    // The key file of this user (empty on Windows, which keeps no key file).
    static QString keyFilePath();
    // Forgets the key held in memory (tests that move the folders).
    static void forgetKey();
};

// The sign-in token of this computer, kept sealed under the preference "token".
class SignInToken {
public:
    // The token, or "" when none is stored or the stored value does not open.
    // A token an earlier version stored in clear text is read once and stored
    // sealed from then on.
    static QString load();
    // Stores the token sealed, written to the disk before it returns; false
    // when it cannot be sealed (nothing stored) or the file not written. The
    // window calls it on the database writer's thread.
    static bool save(const QString& token);
    // Removes the stored token, written to the disk before it returns.
    static void clear();

    static constexpr const char* kKey = "token";
};

} // namespace tillora
