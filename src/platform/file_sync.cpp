#include "platform/file_sync.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include "platform/win32_services.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#endif

namespace tillora {

#ifdef _WIN32

bool FileSync::file(const QString& path) { return win32::flushFile(QDir::toNativeSeparators(path).toStdString()); }

bool FileSync::folder(const QString&) { return true; }

bool FileSync::replace(const QString& from, const QString& to) {
    return win32::replaceFile(QDir::toNativeSeparators(from).toStdString(), QDir::toNativeSeparators(to).toStdString());
}

bool FileSync::moveFolder(const QString& from, const QString& to) {
    return win32::moveFolder(QDir::toNativeSeparators(from).toStdString(), QDir::toNativeSeparators(to).toStdString());
}

void FileSync::WriteBehind::wrote(int64_t) {}

FileSync::QuietDisk::QuietDisk() : previous(win32::beginBackgroundWork() ? 1 : -1) {}

FileSync::QuietDisk::~QuietDisk() {
    if (previous == 1) win32::endBackgroundWork();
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

bool FileSync::moveFolder(const QString& from, const QString& to) {
    // rename(2) would also put a folder over an empty one standing at `to`.
    struct stat there;
    if (::lstat(QFile::encodeName(to).constData(), &there) == 0 || errno != ENOENT) return false;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

#ifdef __linux__

void FileSync::WriteBehind::wrote(int64_t end) {
    // A header rewritten behind the end (end < started) waits for the final flush.
    if (fd < 0 || end - started < step) return;
    // The new bytes set off for the disk; those set off one step earlier
    // waited for. So only about two steps are ever dirty or in flight, and
    // another program's flush queues behind a few megabytes at most.
    ::sync_file_range(fd, started, end - started, SYNC_FILE_RANGE_WRITE);
    if (started > waited) {
        ::sync_file_range(fd, waited, started - waited,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        waited = started;
    }
    started = end;
}

namespace {
// ioprio_set(2): who = this thread, the idle class.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassIdle = 3;
} // namespace

FileSync::QuietDisk::QuietDisk() {
    previous = static_cast<int>(::syscall(SYS_ioprio_get, kIoprioWhoProcess, 0));
    if (previous >= 0 && ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift) != 0)
        previous = -1;
}

FileSync::QuietDisk::~QuietDisk() {
    if (previous >= 0) ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, previous);
}

#else

void FileSync::WriteBehind::wrote(int64_t) {}

FileSync::QuietDisk::QuietDisk() = default;

FileSync::QuietDisk::~QuietDisk() = default;

#endif

#endif

} // namespace tillora
