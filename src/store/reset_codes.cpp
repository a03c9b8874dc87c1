/*
 * Checks signed reset codes without asking a server. A code carries a version, an issue time and a
 * signature; check rebuilds the signed text from this device, the typed e-mail and that time, then
 * verifies it with the public key. Refusals are counted per e-mail in the preferences, and too
 * many recent ones stop further checks until they age out. The key can be swapped for tests,
 * behind a mutex.
 */
#include "store/reset_codes.h"

#include "platform/device_id.h"
#include "platform/prefs.h"
#include "store/clock.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <sodium.h>

#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tillora {

namespace {

constexpr int kTimeBytes = 4;
// One version byte, four time bytes and a 64-byte signature make 69 bytes, which is 92 Base64
// characters without padding.
constexpr int kCodeBytes = 1 + kTimeBytes + static_cast<int>(crypto_sign_BYTES);

// The public half of the maker's support key. A release build carries the
// maker's own key here; the private half is the maker's alone.
constexpr std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> kMakerPublicKey = {
    0x8d, 0x99, 0x7e, 0x81, 0xf8, 0x71, 0x52, 0xe3, 0x10, 0x4b, 0x37, 0x2f, 0x6b, 0x5c, 0x63, 0xc5,
    0x88, 0x78, 0x3c, 0x5d, 0xcc, 0x8d, 0x03, 0xb3, 0xe3, 0x70, 0x25, 0xe8, 0xd1, 0xe5, 0x3f, 0xab};

// While key is set it takes the place of the built-in one; lock guards every read and change of
// it.
struct TestKey {
    std::mutex lock;
    std::optional<QByteArray> key;
};

TestKey& testKey() {
    static TestKey k;
    return k;
}

void startSodium() {
    // sodium_init gives 1 when the library was already started, so only a negative result is a
    // failure. The static keeps the first result, so a failed start throws on every later call
    // too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("The signature library could not start.");
}

// A-Z only, as the database matches e-mails (SQLite's LOWER), so the code of an
// account and the account found for the typed e-mail always agree.
QString normalEmail(const QString& email) {
    QString out = email.trimmed();
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// The e-mail is normalised before hashing, so capitals or blanks at the ends do not start a
// separate count. The digest keeps the address itself out of the preference name.
QString failuresKey(const QString& email) {
    const QByteArray digest = QCryptographicHash::hash(normalEmail(email).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("reset_failures/") + QString::fromLatin1(digest.toHex().left(24));
}

// The refusal times of the e-mail that still count at `now`.
std::vector<int64_t> recentFailures(const QString& email, int64_t now) {
    std::vector<int64_t> out;
    const QStringList parts =
        Prefs::instance().getString(failuresKey(email)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        bool ok = false;
        const qlonglong t = p.toLongLong(&ok);
        // Entries that are not numbers are skipped, and so are times later than now, as remain
        // when the clock is set back.
        if (ok && t > now - ResetCodes::kFailureWindowSeconds && t <= now) out.push_back(t);
    }
    return out;
}

void saveFailures(const QString& email, const std::vector<int64_t>& times) {
    if (times.empty()) {
        Prefs::instance().remove(failuresKey(email));
    } else {
        QStringList parts;
        for (int64_t t : times) parts << QString::number(t);
        Prefs::instance().setString(failuresKey(email), parts.join(QLatin1Char(',')));
    }
    Prefs::instance().sync();
}

ResetCodes::Verdict refused(const QString& message) { return {false, message}; }

} // namespace

QByteArray ResetCodes::signedText(const QString& deviceId, const QString& email, int64_t issuedAt) {
    // These bytes must match what the signer signed, so a change to the wording, order or line
    // breaks makes issued codes fail. The last three values go in with one arg call, so a "%4"
    // inside an e-mail is not taken for a placeholder.
    return QStringLiteral("tillora-reset:%1\n%2\n%3\n%4")
        .arg(kVersion)
        .arg(deviceId, normalEmail(email), QString::number(issuedAt))
        .toUtf8();
}

QByteArray ResetCodes::publicKey() {
    {
        TestKey& t = testKey();
        std::lock_guard<std::mutex> guard(t.lock);
        if (t.key) return *t.key;
    }
    return QByteArray(reinterpret_cast<const char*>(kMakerPublicKey.data()),
                      static_cast<qsizetype>(kMakerPublicKey.size()));
}

bool ResetCodes::production() {
    TestKey& t = testKey();
    std::lock_guard<std::mutex> guard(t.lock);
    return !t.key;
}

// An empty key brings the built-in one back; a key of the wrong size throws and leaves the current
// one in place.
void ResetCodes::setPublicKeyForTests(const QByteArray& key) {
    TestKey& t = testKey();
    std::lock_guard<std::mutex> guard(t.lock);
    if (key.isEmpty()) t.key.reset();
    else if (key.size() == static_cast<qsizetype>(crypto_sign_PUBLICKEYBYTES)) t.key = key;
    else throw std::invalid_argument("a reset-code public key is 32 bytes");
}

ResetCodes::Verdict ResetCodes::check(const QString& code, const QString& email) {
    startSodium();
    const QByteArray key = publicKey();

    const int64_t now = Clock::now().toSecsSinceEpoch();
    std::vector<int64_t> failures = recentFailures(email, now);
    // Comes before the code is looked at, so even a right code is refused at the limit. This
    // refusal is not recorded, so trying again does not lengthen the wait.
    if (static_cast<int>(failures.size()) >= kMaxFailures)
        return refused(QStringLiteral("Too many wrong reset codes. Please wait 15 minutes and try again."));

    // Records the refusal before answering. Since failures holds only the recent times, saving it
    // also drops the old ones.
    auto fail = [&](const QString& message) {
        failures.push_back(now);
        saveFailures(email, failures);
        return refused(message);
    };

    QString compact = code;
    // Blanks and line breaks inside a pasted code are dropped. A code left empty by this is
    // refused below without counting as a failure.
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (compact.isEmpty()) return refused(QStringLiteral("Please enter the reset code."));
    // Characters outside Latin-1 become "?", which no Base64 text holds.
    const auto bytes = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                              QByteArray::OmitTrailingEquals |
                                                                              QByteArray::AbortOnBase64DecodingErrors);
    // The length is tested before the first byte is read, and it also ensures that the time and
    // signature bytes used below exist.
    if (!bytes || bytes.decoded.size() != kCodeBytes || static_cast<unsigned char>(bytes.decoded[0]) != kVersion)
        return fail(QStringLiteral("This reset code is incomplete or mistyped. Please paste the whole code."));

    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.decoded.constData());
    int64_t issuedAt = 0;
    // The time is read with its highest byte first: the bytes 0, 0, 1, 2 give 258.
    for (int i = 1; i <= kTimeBytes; ++i) issuedAt = (issuedAt << 8) | raw[i];

    // The device and the e-mail are not in the code itself. They come from this computer and the
    // typed text, so a code issued for another device or account fails the signature check.
    const QByteArray message = signedText(deviceId(), email, issuedAt);
    if (crypto_sign_verify_detached(raw + 1 + kTimeBytes, reinterpret_cast<const unsigned char*>(message.constData()),
                                    static_cast<unsigned long long>(message.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return fail(QStringLiteral("This reset code is not valid for this email on this computer."));

    // The issue time is compared only once the signature has held. A code may be stamped up to
    // kSkewSeconds ahead of this clock, and it still works at exactly kValidSeconds after its
    // issue.
    if (issuedAt > now + kSkewSeconds)
        return fail(QStringLiteral("This reset code is not valid yet. Please check this computer's date and time."));
    if (now > issuedAt + kValidSeconds)
        return fail(QStringLiteral("This reset code has expired. Please ask support for a new one."));

    // A right code wipes the count, so earlier mistakes do not add to later ones.
    saveFailures(email, {});
    return {true, {}};
}

} // namespace tillora
