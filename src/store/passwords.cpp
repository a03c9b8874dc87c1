/*
 * Turns passwords into salted PBKDF2-SHA256 hashes, checks passwords against them, and makes
 * random tokens and their digests. A slow derivation can be done ahead of need: its result waits
 * in a short list guarded by a mutex, and the hashing functions look there before deriving in
 * place. Checking a password takes the same path, so a key derived ahead for the stored salt
 * spares it the wait.
 */
#include "store/passwords.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

namespace tillora {

namespace {
// `n` must be a multiple of 4, since the buffer is filled as 32-bit words; the callers ask for 16
// and 32.
QByteArray randomBytes(int n) {
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + n));
    return bytes;
}
std::atomic<int> derivedOnUi{0};
std::atomic<int> derivedElsewhere{0};

// The salt goes in as its text, not decoded. With a salt from newSalt() the result is 24
// characters, "$" and 44 more: 69 in all.
QString derivedHash(const QString& password, const QString& salt) {
    const QCoreApplication* app = QCoreApplication::instance();
    (app && QThread::currentThread() == app->thread() ? derivedOnUi : derivedElsewhere)++;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt.toUtf8(), kPasswordIterations, 32);
    return salt + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

// The keys derived ahead, each under a digest of what it was derived for
// (a check: the salt and password; a new hash: the password alone), so the
// password itself is not what the list keeps.
struct KeyAhead {
    QByteArray of;
    QString hash;
    QDeadlineTimer until;
};
constexpr int kKeysAhead = 8;
constexpr int kKeyAheadMs = 120'000;
std::mutex aheadLock;
std::deque<KeyAhead> keysAhead;

// `kind` keeps checks ('c') and new hashes ('n') apart; the zero byte keeps salt "ab" with
// password "c" from matching "a" with "bc".
QByteArray aheadOf(char kind, const QString& salt, const QString& password) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView(&kind, 1));
    h.addData(salt.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(password.toUtf8());
    return h.result();
}

// An entry for the same digest is replaced, and the oldest go until seven remain, so the list
// never exceeds eight.
void keepAhead(QByteArray of, QString hash) {
    const std::lock_guard lock(aheadLock);
    std::erase_if(keysAhead, [&](const KeyAhead& k) { return k.until.hasExpired() || k.of == of; });
    while (keysAhead.size() >= kKeysAhead) keysAhead.pop_front();
    keysAhead.push_back({std::move(of), std::move(hash), QDeadlineTimer(kKeyAheadMs)});
}

// An entry serves once: a new hash handed out twice would give two passwords the same salt.
std::optional<QString> takeAhead(const QByteArray& of) {
    const std::lock_guard lock(aheadLock);
    std::erase_if(keysAhead, [](const KeyAhead& k) { return k.until.hasExpired(); });
    const auto it = std::find_if(keysAhead.begin(), keysAhead.end(), [&](const KeyAhead& k) { return k.of == of; });
    if (it == keysAhead.end()) return std::nullopt;
    QString hash = std::move(it->hash);
    keysAhead.erase(it);
    return hash;
}

// Base64 has no "$", so the first one ends the salt.
std::optional<QString> saltOf(const Json& stored) {
    if (!stored.is_string()) return std::nullopt;
    const QString value = QString::fromStdString(stored.get<std::string>());
    const qsizetype dollar = value.indexOf(QLatin1Char('$'));
    if (dollar < 0) return std::nullopt;
    return value.left(dollar);
}
} // namespace

QString hashPassword(const QString& password, const QString& salt) {
    if (auto ahead = takeAhead(aheadOf('c', salt, password))) return *ahead;
    return derivedHash(password, salt);
}

QString newSalt() { return QString::fromLatin1(randomBytes(16).toBase64()); }

QString hashPassword(const QString& password) {
    if (auto ahead = takeAhead(aheadOf('n', QString(), password))) return *ahead;
    return derivedHash(password, newSalt());
}

// The derivation runs before keepAhead() takes the lock, so other threads don't wait for it.
void derivePasswordAhead(const QString& password, const Json& stored) {
    const auto salt = saltOf(stored);
    if (!salt) return;
    keepAhead(aheadOf('c', *salt, password), derivedHash(password, *salt));
}

void hashPasswordAhead(const QString& password, bool checkedAfter) {
    const QString salt = newSalt();
    const QString hash = derivedHash(password, salt);
    // The same hash under both kinds: once it is stored, checking the password against it needs no
    // second derivation.
    if (checkedAfter) keepAhead(aheadOf('c', salt, password), hash);
    keepAhead(aheadOf('n', QString(), password), hash);
}

PasswordDerivations passwordDerivations() { return {derivedOnUi.load(), derivedElsewhere.load()}; }

bool checkPassword(const QString& password, const Json& stored) {
    const auto salt = saltOf(stored);
    if (!salt) return false;
    const QByteArray want = QByteArray::fromStdString(stored.get<std::string>());
    const QByteArray got = hashPassword(password, *salt).toUtf8();
    // Compared in constant time: how far two keys agree must not show.
    if (want.size() != got.size()) return false;
    unsigned char diff = 0;
    // Differing bits pile up in `diff`: 0x41 against 0x43 leaves 0x02, which no later byte can
    // clear.
    for (qsizetype i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
    return diff == 0;
}

std::string newTokenText() {
    return randomBytes(32).toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

// No salt here, so a token gives the same 64 hex digits each time.
std::string tokenDigest(const std::string& token) {
    return QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace tillora
