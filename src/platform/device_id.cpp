/*
 * Derives a short ID by hashing a text that identifies the machine. value() takes the test text or
 * platformSource(), runs it through fromSource() and keeps the result; setSourceForTests() drops
 * it, so the next call computes again. One mutex guards this shared state.
 */
#include "platform/device_id.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include "platform/win32_services.h"
#endif

#include <mutex>
#include <optional>

namespace tillora {

namespace {

// Precedes the source text in the digest. Every Device ID that support has
// been given depends on it: it must never change.
constexpr char kDevicePrefix[] = "tillora-device:1";
// sizeof counts the ending zero, hence the - 1; that zero is not hashed either.
static_assert(sizeof(kDevicePrefix) - 1 == 16, "the Device ID prefix is 16 characters");

struct State {
    std::mutex lock;
    std::optional<QString> computed;
    QString testSource;
};

State& state() {
    static State s;
    return s;
}

} // namespace

QString DeviceId::platformSource() {
#ifdef Q_OS_WIN
    return QString::fromStdString(win32::deviceSource());
#else
    const QString kind = QSysInfo::kernelType();
    const QString id = QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
    if (!id.isEmpty()) return kind + QLatin1Char('-') + id;
    // Only a fallback, as renaming the computer then changes its Device ID.
    const QString name = QSysInfo::machineHostName().trimmed();
    if (!name.isEmpty()) return kind + QLatin1Char('-') + name;
    return QStringLiteral("unknown");
#endif
}

QString DeviceId::fromSource(const QString& source) {
    QByteArray data(kDevicePrefix);
    data += source.toUtf8();
    const QString hex =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()).toUpper();
    // Only the first 12 of the 64 digits are used: 9F86D081884C... gives 9F86-D081-884C.
    return hex.mid(0, 4) + QLatin1Char('-') + hex.mid(4, 4) + QLatin1Char('-') + hex.mid(8, 4);
}

QString DeviceId::value() {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Runs under the lock, so threads arriving together share one computation.
    if (!s.computed) s.computed = fromSource(s.testSource.isEmpty() ? platformSource() : s.testSource);
    return *s.computed;
}

bool DeviceId::production() {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.testSource.isEmpty();
}

void DeviceId::setSourceForTests(const QString& source) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.testSource = source;
    s.computed.reset();
}

QString deviceId() { return DeviceId::value(); }

} // namespace tillora
