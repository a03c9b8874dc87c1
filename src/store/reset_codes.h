#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tillora {

// Checks the password reset codes that the maker's support issues for one
// account on one computer, so a forgotten password can be reset without a
// network.
//
// A code is the support key's Ed25519 signature over signedText(Device ID,
// e-mail, issue time). Only the public half of that key is in the program,
// built in as a constant: it is never read from a setting or a file, since
// whoever could change it could sign codes of their own and reset any
// account's password. The private half is the maker's and never in this
// repository.
//
// Code text: the URL-safe Base64 alphabet without padding (92 characters) of
// 69 bytes:
//   byte 0      format version, 1
//   bytes 1-4   issue time: seconds since 1970-01-01 00:00 UTC, unsigned,
//               most significant byte first
//   bytes 5-68  the 64-byte signature
// Blanks and line breaks in a pasted code are ignored.
//
// A code is accepted for two days after its issue time, and up to five minutes
// before it (clocks differ). Five refused codes for one e-mail within fifteen
// minutes refuse every further code for that e-mail until the oldest of them is
// fifteen minutes old; the count is kept in the preferences, outside the
// database, so the rollback of a refused request cannot undo it.
class ResetCodes {
public:
    struct Verdict {
        bool accepted = false;
        QString message; // why the code was refused
    };

    // Checks a code for this computer's Device ID and the e-mail at the
    // clock's now, and counts a refusal against the e-mail. Throws only when
    // the signature library cannot start.
    static Verdict check(const QString& code, const QString& email);

    // What a code signs: "tillora-reset:1", then the Device ID, the e-mail
    // trimmed with A-Z lower-cased, and the issue time in decimal seconds,
    // each after a line break, in UTF-8.
    static QByteArray signedText(const QString& deviceId, const QString& email, int64_t issuedAt);

    // The public key codes are checked with: the built-in one, or the one a
    // test put in its place.
    static QByteArray publicKey();
    // Tests only: checks codes with this 32-byte key instead of the built-in
    // one, in this process, until called with an empty key. Not a setting:
    // nothing a user can edit reaches it.
    static void setPublicKeyForTests(const QByteArray& key);
    // Whether the maker's compiled-in key is used.
    static bool production();

    static constexpr int kVersion = 1;
    static constexpr int64_t kValidSeconds = 2 * 24 * 3600;
    static constexpr int64_t kSkewSeconds = 5 * 60;
    static constexpr int kMaxFailures = 5;
    static constexpr int64_t kFailureWindowSeconds = 15 * 60;
};

} // namespace tillora
