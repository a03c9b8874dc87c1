#include "platform/single_instance.h"

#include "platform/app_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace tillora {

namespace {

// A hand-over's answer: the command line was taken.
const QByteArray kTaken("ok\n");
// A request to close's answers: the program is closing, or it refuses.
const QByteArray kClosing("closing\n");
const QByteArray kRefused("refused\n");
// A connection that sends no whole hand-over in this time is closed.
constexpr int kServeLimitMs = 5000;

// The data folder's path, written one way whatever way it was given.
QString folderKey(const QString& dataDir) {
    QString path = QDir(dataDir).canonicalPath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(dataDir).absolutePath());
#ifdef Q_OS_WIN
    // Windows paths ignore letter case.
    path = path.toLower();
#endif
    return path;
}

// The data folders this process holds, by folderKey.
std::mutex& heldMutex() {
    static std::mutex m;
    return m;
}
QSet<QString>& held() {
    static QSet<QString> folders;
    return folders;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent) : QObject(parent), folder(dataDir) {}

SingleInstance::~SingleInstance() {
    if (server) {
        server->close();
        delete server;
        server = nullptr;
    }
    if (holdsLock()) {
        {
            std::lock_guard guard(heldMutex());
            held().remove(folderKey(folder));
        }
        lock->unlock();
    }
}

bool SingleInstance::holdsLock() const { return lock && lock->isLocked(); }

QString SingleInstance::serverName(const QString& dataDir) {
    const QByteArray digest = QCryptographicHash::hash(folderKey(dataDir).toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("tillora-") + QString::fromLatin1(digest.toHex().left(32));
#ifndef Q_OS_WIN
    // This user's own runtime folder (mode 0700) rather than the shared
    // temporary folder, where another user could take the name first. A
    // socket's path is short (108 bytes on Linux): a long one keeps the
    // plain name, which Qt puts in the temporary folder.
    // Without XDG_RUNTIME_DIR (Qt would make one in the temporary folder,
    // warning each time) the plain name serves.
    const QString runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                                ? QString()
                                : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString full = QDir(runtime).filePath(name);
        if (QFile::encodeName(full).size() < 100) return full;
    }
#endif
    return name;
}

bool SingleInstance::heldHere(const QString& dataDir) {
    if (dataDir.isEmpty()) return false;
    std::lock_guard guard(heldMutex());
    return held().contains(folderKey(dataDir));
}

SingleInstance::Outcome SingleInstance::start(const QStringList& arguments, int answerLimitMs, int lockWaitMs) {
    if (started) return holdsLock() ? Outcome::first : Outcome::unguarded;
    started = true;
    if (folder.isEmpty() || !QDir().mkpath(folder)) return Outcome::unguarded;
    AppFolders::keepPrivate(folder);
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(kLockName)));
    // Only a lock whose process is gone is stale, however old it is: a
    // program may run for months.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(std::max(0, lockWaitMs)) && !takeOwnLeftover()) {
        if (lock->error() != QLockFile::LockFailedError) return Outcome::unguarded;
        return handOver(arguments, answerLimitMs);
    }
    {
        std::lock_guard guard(heldMutex());
        held().insert(folderKey(folder));
    }
    listen();
    return Outcome::first;
}

namespace {

// Whether a lock's host name is this computer's. Windows writes its computer
// name (upper case, at most 15 characters) where the host name reads in
// lower case and may be longer.
bool thisComputer(const QString& host) {
    const QString machine = QSysInfo::machineHostName();
    if (host.compare(machine, Qt::CaseInsensitive) == 0) return true;
    return host.size() == 15 && machine.startsWith(host, Qt::CaseInsensitive);
}

} // namespace

bool SingleInstance::takeOwnLeftover() {
    // A lock that names this very process was left by a program that ended
    // without letting go (killed, or the power cut) and whose process number
    // has come round to this one (after a restart of the computer, or of
    // wine): no other process can be holding it. One this process holds for
    // the folder through another guard is its own, and kept.
    if (lock->error() != QLockFile::LockFailedError) return false;
    qint64 pid = 0;
    QString host, app;
    if (!lock->getLockInfo(&pid, &host, &app) || pid != QCoreApplication::applicationPid() || !thisComputer(host))
        return false;
    {
        std::lock_guard guard(heldMutex());
        if (held().contains(folderKey(folder))) return false;
    }
    return lock->removeStaleLockFile() && lock->tryLock(0);
}

bool SingleInstance::listen() {
    server = new QLocalServer(this);
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(folder);
    // A socket left by a program that crashed: the lock says none listens now.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        qWarning("Later starts cannot hand over to this program: %s", qUtf8Printable(server->errorString()));
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) serve(socket);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* socket) {
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    deadline->start(kServeLimitMs);
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, done] {
        if (*done) {
            socket->readAll();
            return;
        }
        *buffer += socket->read(kMessageLimit + 1 - buffer->size());
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            if (buffer->size() > kMessageLimit) socket->abort();
            return;
        }
        QJsonParseError error{};
        const QJsonDocument message = QJsonDocument::fromJson(buffer->left(end), &error);
        buffer->clear();
        *done = true;
        if (error.error != QJsonParseError::NoError || !message.isArray()) {
            socket->abort();
            return;
        }
        QStringList arguments;
        for (const QJsonValue& v : message.array()) arguments << v.toString();
        if (arguments == QStringList{QLatin1String(kCloseArgument)}) {
            // Asked to close: the answer goes before the program closes.
            bool closing = false;
            try {
                closing = closeHandler && closeHandler();
            } catch (...) {
                closing = false;
            }
            socket->write(closing ? kClosing : kRefused);
            socket->waitForBytesWritten(1000);
            socket->disconnectFromServer();
            return;
        }
        socket->write(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        emit handedOver(arguments);
    });
}

SingleInstance::Outcome SingleInstance::handOver(const QStringList& arguments, int answerLimitMs) {
    qint64 pid = 0;
    QString host, app;
    if (lock->getLockInfo(&pid, &host, &app)) holderPid = pid;
    allowForeground(holderPid);
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    if (message.size() > kMessageLimit) return Outcome::noAnswer;
    const QString name = serverName(folder);
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return static_cast<int>(std::max<qint64>(1, answerLimitMs - waited.elapsed())); };
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(left())) {
            socket.write(message);
            socket.waitForBytesWritten(left());
            QByteArray answer;
            while (!answer.contains('\n') && waited.elapsed() < answerLimitMs &&
                   socket.state() == QLocalSocket::ConnectedState) {
                if (socket.bytesAvailable() == 0) socket.waitForReadyRead(std::min(left(), 100));
                answer += socket.read(16);
            }
            answer += socket.readAll();
            if (answer.startsWith(kTaken)) return Outcome::handedOver;
        } else if (lock->tryLock(0)) {
            // The other copy ended meanwhile: this one holds the folder now.
            {
                std::lock_guard guard(heldMutex());
                held().insert(folderKey(folder));
            }
            holderPid = 0;
            listen();
            return Outcome::first;
        }
        if (waited.elapsed() >= answerLimitMs) return Outcome::noAnswer;
        // The other copy has the lock but is not listening yet (it has only
        // just started): try again shortly.
        QThread::msleep(50);
    }
}

SingleInstance::CloseOutcome SingleInstance::askToClose(const QString& dataDir, int limitMs) {
    if (dataDir.isEmpty() || !QDir(dataDir).exists()) return CloseOutcome::notRunning;
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return static_cast<int>(std::max<qint64>(1, limitMs - waited.elapsed())); };
    QLockFile probe(QDir(dataDir).filePath(QLatin1String(kLockName)));
    probe.setStaleLockTime(0);
    // Free (or left by a program that is gone): none runs on this folder.
    const auto free = [&](int waitMs) {
        if (!probe.tryLock(waitMs)) return false;
        probe.unlock();
        return true;
    };
    if (free(0)) return CloseOutcome::notRunning;
    if (probe.error() != QLockFile::LockFailedError) return CloseOutcome::noAnswer;
    const QByteArray message =
        QJsonDocument(QJsonArray{QLatin1String(kCloseArgument)}).toJson(QJsonDocument::Compact) + '\n';
    const QString name = serverName(dataDir);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(std::min(left(), 2000))) {
            socket.write(message);
            socket.waitForBytesWritten(left());
            QByteArray answer;
            while (!answer.contains('\n') && waited.elapsed() < limitMs &&
                   socket.state() == QLocalSocket::ConnectedState) {
                if (socket.bytesAvailable() == 0) socket.waitForReadyRead(std::min(left(), 100));
                answer += socket.read(16);
            }
            answer += socket.readAll();
            if (answer.startsWith(kClosing)) return free(left()) ? CloseOutcome::closed : CloseOutcome::noAnswer;
            // An earlier program takes the request for a plain start and
            // comes to the front: it does not close.
            if (answer.startsWith(kRefused) || answer.startsWith(kTaken)) return CloseOutcome::refused;
        } else if (free(0)) {
            // The program ended meanwhile.
            return CloseOutcome::closed;
        }
        if (waited.elapsed() >= limitMs) return CloseOutcome::noAnswer;
        // The program holds the lock but is not listening yet: again shortly.
        QThread::msleep(50);
    }
}

#ifndef Q_OS_WIN
// The window systems here let a program raise its own window.
void SingleInstance::allowForeground(qint64) {}
void SingleInstance::bringToFront(quintptr) {}
#endif

} // namespace tillora
