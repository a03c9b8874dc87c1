#pragma once

// The check a database file passes before the program trusts it.
//
// SQLite replays whatever -wal file stands beside a database when it opens
// it, as long as the file's own checksums hold: a WAL copied from another
// database (with its -shm or without), an old WAL of the same shop put
// back, or one damaged in the middle (whose later commits are then dropped
// without a word) would be written into the file. So the program keeps its
// own record beside the database, "<database>-state":
//
//   - whether the last close was clean, and the file as it stood then (size,
//     time of change, its first 100 bytes: the header, with the change
//     counter and the page count);
//   - the salts of the newest WAL any connection of this program began. The
//     WAL header's salts are drawn anew each time SQLite starts the WAL anew,
//     and every frame of that WAL repeats them. The Db layer's file layer
//     (wal_header_watch.h) hands each WAL header to this record before the
//     header is written, and the record is forced to the disk first, so no
//     WAL of the program's exists under salts the record does not name.
//
// At the next open a WAL belongs to the database only when its salts are
// the recorded ones: that holds for the program's own WAL after any kill or
// power cut, and a copied WAL (random salts drawn elsewhere) fails it. A
// missing or unreadable record proves nothing, and neither does the -shm
// (it travels with the WAL it indexes). A WAL whose header or frames are
// broken before a later commit is damaged. A WAL that does not belong, or is
// damaged, is moved with its -shm into "damaged/<time>" of the data folder,
// unread, and the open stops; one that does not belong but would change
// nothing (no commit, or only pages the file already holds as they are) is
// moved there too and the open goes on. When the last close was not clean
// (or the file changed since), SQLite's quick check runs first on a
// read-only connection that never checkpoints, so nothing is written before
// it passes. A clean close with the file unchanged needs no check.

#include "store/errors.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace tillora {

// Whether the error is SQLite finding the database damaged ("database disk
// image is malformed", SQLITE_CORRUPT) or no database at all (SQLITE_NOTADB);
// the same for the words of such an error (what a worker hands on).
bool isDamagedDatabase(const std::exception& e);
bool isDamagedDatabaseText(const QString& reason);
// What a screen that met such an error says instead of SQLite's words.
QString damagedDatabaseMessage();

// The open was refused by the check: the message says why and where the
// files were kept.
class DatabaseRefused : public UserError {
public:
    enum class Kind {
        foreignWal,      // a WAL from another database, or an old one of this
        damagedWal,      // a WAL broken before a later commit
        damagedDatabase, // the file (with its own WAL) fails SQLite's quick check
    };
    DatabaseRefused(Kind kind, const QString& file, const QString& detail, const QString& keptIn);
    Kind kind() const { return what; }
    // The file refused, SQLite's words for a damaged file ("" otherwise) and
    // the folder the refused files were kept in (empty when none could be).
    const QString& file() const { return refusedFile; }
    const QString& detail() const { return why; }
    const QString& keptIn() const { return folder; }

    // The sentence for each kind, with %1 the file, %2 the folder the files
    // were kept in and, for a damaged database, %3 SQLite's words. The start
    // screen shows it in the window's language.
    static QString templateFor(Kind kind);
    // The sentence of this refusal from its template (its English one, or
    // the same in another language).
    QString said(const QString& sentence) const;

private:
    Kind what;
    QString refusedFile;
    QString why;
    QString folder;
};

class DbCheck {
public:
    // What one look at a WAL file found.
    struct Wal {
        bool present = false;   // a file of at least one byte
        bool headerOk = false;  // magic, version, page size and header checksum hold
        uint32_t salt1 = 0, salt2 = 0;
        int pageSize = 0;
        int validFrames = 0;    // frames SQLite would read, up to the first broken one
        int commits = 0;        // commit frames among them
        bool damaged = false;   // a broken header, or a commit after a broken frame
    };
    static Wal readWal(const QString& walPath);

    // What the check did, for the benchmark and the tests.
    enum class Outcome {
        trusted,  // clean close, file unchanged, no WAL: no check needed
        checked,  // SQLite's quick check passed (with the WAL, when one belongs)
        setAside, // a WAL not the database's that would change nothing in it, moved aside
    };

    // Checks the database at `path` (which exists) before anything opens it
    // to write. Throws DatabaseRefused when it must not be opened.
    static Outcome check(const QString& dataDir, const QString& path);

    // From now on the database is in use: the next open finds no clean close
    // unless markClosed comes first. Also starts recording the salts of each
    // WAL begun beside it.
    static void markOpen(const QString& path);
    // The last connection of this program let go: records the clean close.
    static void markClosed(const QString& path);

    // The record beside a database.
    static QString statePath(const QString& path);
    // The folder refused files are kept in.
    static QString damagedDir(const QString& dataDir);

    // SQLite's quick check of the file as it stands, WAL included when one
    // stands beside it, on a read-only connection that writes nothing to the
    // database or the WAL. "ok", or the first problem it found.
    static QString quickCheck(const QString& path, bool withWal);
};

} // namespace tillora
