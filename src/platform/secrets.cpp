#include "platform/secrets.h"

#include "platform/app_folders.h"
#include "platform/prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

#ifdef Q_OS_WIN
#include "platform/win32_services.h"

#include <string_view>

namespace tillora::secrets_detail {
// DPAPI, in secrets_win.cpp.
inline std::optional<QByteArray> fromStd(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    return QByteArray(data->data(), static_cast<qsizetype>(data->size()));
}
inline std::string_view view(const QByteArray& data) {
    return {data.constData(), static_cast<std::size_t>(data.size())};
}
inline std::optional<QByteArray> seal(const QByteArray& plain) { return fromStd(win32::protectData(view(plain))); }
inline std::optional<QByteArray> open(const QByteArray& sealed) { return fromStd(win32::unprotectData(view(sealed))); }
} // namespace tillora::secrets_detail
#else
#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tillora {

namespace {

// What a sealed value starts with: the sealing scheme and its version. Clear
// tokens (URL-safe Base64) never hold a ":".
#ifdef Q_OS_WIN
const QString kSealedPrefix = QStringLiteral("d1:");
#else
const QString kSealedPrefix = QStringLiteral("s1:");
#endif

#ifndef Q_OS_WIN

// The key file beside the data folder (Windows seals with the user's own
// key and keeps no file).
QString besideDataFolder(const QString& suffix) {
    QString support = AppFolders::appSupport();
    if (support.isEmpty()) support = QDir::homePath();
    const QFileInfo info(support);
    return info.absoluteDir().filePath(info.fileName() + suffix);
}

struct KeyState {
    std::mutex lock;
    QString path;    // the file the held key came from
    QByteArray key;  // crypto_secretbox_KEYBYTES, or empty
};

KeyState& keyState() {
    static KeyState s;
    return s;
}

bool readAll(int fd, QByteArray& out) {
    out.clear();
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<qsizetype>(n));
        if (out.size() > 4096) return false;
    }
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}

// Reads the key file; empty when it is missing, unreadable or of the wrong
// size. A file that others may read is narrowed to its owner first.
QByteArray readKeyFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st {};
    QByteArray data;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077)) ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (ok) ok = readAll(fd, data);
    ::close(fd);
    if (!ok || data.size() != static_cast<qsizetype>(crypto_secretbox_KEYBYTES)) return {};
    return data;
}

// Writes a new key into the file: made under a temporary name with mode 0600
// from the start, then moved over the old one.
QByteArray makeKeyFile(const QString& path) {
    QByteArray key(static_cast<qsizetype>(crypto_secretbox_KEYBYTES), Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temp = path + QStringLiteral(".new");
    const QByteArray nativeTemp = QFile::encodeName(temp);
    ::unlink(nativeTemp.constData());
    const int fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) return {};
    const bool written = writeAll(fd, key);
    ::close(fd);
    if (!written || ::rename(nativeTemp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(nativeTemp.constData());
        return {};
    }
    return key;
}

// This user's key, made on first use. `create` false: none when there is no
// usable key file (opening needs no new key: nothing sealed with it exists).
QByteArray userKey(bool create) {
    KeyState& s = keyState();
    std::lock_guard<std::mutex> guard(s.lock);
    const QString path = Secrets::keyFilePath();
    // The held key serves only while its file is still there: a key that
    // exists only in memory would seal values no later start can open.
    if (s.path == path && !s.key.isEmpty() && QFileInfo::exists(path)) return s.key;
    QByteArray key = readKeyFile(path);
    if (key.isEmpty() && create) key = makeKeyFile(path);
    if (!key.isEmpty()) {
        s.path = path;
        s.key = key;
    }
    return key;
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

#endif

} // namespace

QString Secrets::keyFilePath() {
#ifdef Q_OS_WIN
    return {};
#else
    return besideDataFolder(QStringLiteral(".secret.key"));
#endif
}

void Secrets::forgetKey() {
#ifndef Q_OS_WIN
    KeyState& s = keyState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.key.isEmpty()) sodium_memzero(s.key.data(), static_cast<size_t>(s.key.size()));
    s.key.clear();
    s.path.clear();
#endif
}

bool Secrets::isProtected(const QString& stored) { return stored.startsWith(kSealedPrefix); }

std::optional<QString> Secrets::protect(const QByteArray& secret) {
#ifdef Q_OS_WIN
    const auto sealed = secrets_detail::seal(secret);
    if (!sealed) return std::nullopt;
    return kSealedPrefix + QString::fromLatin1(sealed->toBase64());
#else
    if (!sodiumReady()) return std::nullopt;
    const QByteArray key = userKey(true);
    if (key.isEmpty()) return std::nullopt;
    QByteArray out(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + secret.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(secret.constData()),
                          static_cast<unsigned long long>(secret.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kSealedPrefix + QString::fromLatin1(out.toBase64());
#endif
}

std::optional<QByteArray> Secrets::unprotect(const QString& stored) {
    if (!isProtected(stored)) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kSealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& data = *decoded;
#ifdef Q_OS_WIN
    return secrets_detail::open(data);
#else
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (data.size() < overhead || !sodiumReady()) return std::nullopt;
    const QByteArray key = userKey(false);
    if (key.isEmpty()) return std::nullopt;
    QByteArray plain(data.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                   static_cast<unsigned long long>(data.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return plain;
#endif
}

QString SignInToken::load() {
    Prefs& prefs = Prefs::instance();
    const QString stored = prefs.getString(QString::fromLatin1(kKey));
    if (stored.isEmpty()) return {};
    if (Secrets::isProtected(stored)) {
        const auto plain = Secrets::unprotect(stored);
        return plain ? QString::fromUtf8(*plain) : QString();
    }
    // A clear token from an earlier version: used, and sealed from now on.
    save(stored);
    return stored;
}

bool SignInToken::save(const QString& token) {
    const auto sealed = Secrets::protect(token.toUtf8());
    if (!sealed) return false;
    return Prefs::instance().writeNow(QString::fromLatin1(kKey), *sealed);
}

void SignInToken::clear() {
    if (!Prefs::instance().writeNow(QString::fromLatin1(kKey), std::nullopt))
        qWarning("The sign-in token could not be removed from the preferences file");
}

} // namespace tillora
