/*
 * Passes Qt's log messages to standard error and appends them to a file that is rotated by size.
 * The installed handler prints first, then calls write(), which takes one process-wide lock, looks
 * up the path afresh, rotates when the new line would not fit and appends. A per-thread flag stops
 * the file work from logging into itself.
 */
#include "platform/app_log.h"

#include "platform/app_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace tillora {

namespace {

std::mutex& logLock() {
    static std::mutex lock;
    return lock;
}

// Set while this thread writes the log: a message raised by the writing
// itself goes to the standard error only, never back into the file.
thread_local bool writing = false;

const char* kindOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "message";
}

QString numbered(const QString& path, int n) { return n == 0 ? path : path + QStringLiteral(".%1").arg(n); }

// tillora.log.1 -> .2, tillora.log -> .1; the oldest goes.
void rotate(const QString& path) {
    // With kFiles at 3, ".2" is removed, ".1" becomes ".2" and the bare file becomes ".1".
    // Counting down keeps each target name free, which matters because QFile::rename does not
    // overwrite.
    QFile::remove(numbered(path, AppLog::kFiles - 1));
    for (int n = AppLog::kFiles - 2; n >= 0; --n)
        if (QFileInfo::exists(numbered(path, n))) QFile::rename(numbered(path, n), numbered(path, n + 1));
}

void handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    AppLog::write(type, message);
    if (type == QtFatalMsg) std::abort();
}

} // namespace

QString AppLog::path() {
    const QString folder = AppFolders::appSupport();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("tillora.log"));
}

void AppLog::install() { qInstallMessageHandler(&handler); }

bool AppLog::installed() {
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    return current == &handler;
}

void AppLog::write(QtMsgType type, const QString& message) {
    // Tested before the lock is taken: the mutex is not recursive, so a message raised while this
    // thread holds it would deadlock.
    if (writing) return;
    writing = true;
    try {
        const std::lock_guard held(logLock());
        const QString file = path();
        if (!file.isEmpty() && QDir().mkpath(QFileInfo(file).absolutePath())) {
            const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                                    kindOf(type) + ": " + message.toUtf8() + '\n';
            // With 1,048,500 bytes on file, an 80-byte line would pass 1,048,576, so the old file
            // moves aside first.
            if (QFileInfo(file).size() + line.size() > kFileLimit) rotate(file);
            QFile out(file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append)) {
                out.write(line);
                out.close();
                AppFolders::keepPrivate(file);
            }
        }
    } catch (...) {
    }
    // Also reached after a swallowed exception; otherwise this thread's later messages would never
    // reach the file.
    writing = false;
}

} // namespace tillora
