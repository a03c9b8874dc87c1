#include "platform/file_sync.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include "platform/win32_services.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tillora {

#ifdef _WIN32

bool FileSync::file(const QString& path) { return win32::flushFile(QDir::toNativeSeparators(path).toStdString()); }

bool FileSync::folder(const QString&) { return true; }

bool FileSync::replace(const QString& from, const QString& to) {
    return win32::replaceFile(QDir::toNativeSeparators(from).toStdString(), QDir::toNativeSeparators(to).toStdString());
}

#else

namespace {
bool syncPath(const QString& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool FileSync::file(const QString& path) { return syncPath(path, O_RDONLY); }

bool FileSync::folder(const QString& path) { return syncPath(path, O_RDONLY | O_DIRECTORY); }

bool FileSync::replace(const QString& from, const QString& to) {
    // rename(2) swaps the name over atomically.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

#endif

} // namespace tillora
