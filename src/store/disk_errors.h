#pragma once

// Why a file could not be written, in words for people: the system's error
// (errno) turned into its cause (a full drive with the free space and what
// was needed, a file too large for the drive, a read-only folder, a folder
// that is gone), always with the system's own words kept beside it.

#include <QString>

#include <cstdint>
#include <optional>

namespace tillora {

// The system's error of a failed file step: its number (errno; 0 when the
// platform gives none) and its text.
struct SystemError {
    int code = 0;
    QString text;

    // The calling thread's errno now, with its text; `fallback` (such as
    // QFile::errorString()) when errno holds nothing.
    static SystemError now(const QString& fallback = {});
    bool known() const { return code != 0 || !text.trimmed().isEmpty(); }
};

namespace DiskErrors {

enum class Cause { full, tooLarge, readOnly, missing, other };

struct Described {
    Cause cause = Cause::other;
    QString words; // a clause without a capital or a final advice: "the drive of "X" is full (...): ..."
};

// Bytes for people: "640 KB", "12.4 MB", "3.20 GB".
QString size(int64_t bytes);
// The free bytes of the drive that holds `path` (or its nearest existing
// folder); -1 when unknown.
int64_t freeBytes(const QString& path);

// Why writing into `folder` failed. `needed` is the space the work needed
// (0: unknown; `atMost`: an upper bound, such as the files of an archive
// before they are packed), shown with the free space when the drive is full.
Described writeFailure(const QString& folder, const SystemError& error, int64_t needed, bool atMost = false);

// Why `folder` could not be made: the nearest part of the path that exists
// and what stands in the way (a file, a folder that cannot be written), or
// the drive missing altogether.
QString folderNotMade(const QString& folder);

// The system's error number behind the last database failure raised on
// this thread (SQLite's own, sqlite3_system_errno); 0 when none. The row
// layer notes it as it raises the failure; the one who catches it reads it.
void noteDatabaseErrno(int systemErrno);
int lastDatabaseErrno();

// Why the database refused a write, as a whole sentence for people with
// SQLite's and the system's words kept (a full disk in the system's words
// with its free space, as writeFailure gives them): the disk full, the disk read-only,
// the data folder or its files read-only, or closed to this user. None when
// the failure is none of these. `folder` is the data folder.
std::optional<QString> databaseRefusal(int sqliteCode, int systemErrno, const QString& sqliteWords, const QString& folder);

} // namespace DiskErrors

} // namespace tillora
