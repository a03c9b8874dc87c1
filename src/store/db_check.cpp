#include "store/db_check.h"
#include "store/start_steps.h"

#include "platform/app_folders.h"
#include "platform/file_sync.h"
#include "store/clock.h"
#include "store/formats.h"
#include "store/translatable.h"
#include "store/wal_header_watch.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace tillora {

namespace {

constexpr uint32_t kWalMagic = 0x377f0682;
constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t littleEndian(const unsigned char* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

// SQLite's WAL checksum: pairs of 32-bit words, read in the byte order the
// WAL's magic names, folded into the running pair s.
void walChecksum(bool bigEndianWords, const unsigned char* data, int bytes, uint32_t s[2]) {
    for (int i = 0; i + 8 <= bytes; i += 8) {
        const uint32_t x0 = bigEndianWords ? bigEndian(data + i) : littleEndian(data + i);
        const uint32_t x1 = bigEndianWords ? bigEndian(data + i + 4) : littleEndian(data + i + 4);
        s[0] += x0 + s[1];
        s[1] += x1 + s[0];
    }
}

QString saltText(uint32_t a, uint32_t b) {
    return QStringLiteral("%1-%2").arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0'));
}

// The record beside the database.
struct Record {
    bool closed = false;
    qint64 size = -1;
    qint64 mtime = -1;
    QString head;
    QString salt;
};

std::optional<Record> readRecord(const QString& path) {
    QFile f(DbCheck::statePath(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.read(4096)).object();
    if (o.isEmpty()) return std::nullopt;
    Record r;
    r.closed = o.value(QStringLiteral("closed")).toBool();
    r.size = static_cast<qint64>(o.value(QStringLiteral("size")).toDouble(-1));
    r.mtime = static_cast<qint64>(o.value(QStringLiteral("mtime")).toDouble(-1));
    r.head = o.value(QStringLiteral("head")).toString();
    r.salt = o.value(QStringLiteral("salt")).toString();
    return r;
}

// Written whole under a passing name, flushed, then renamed into place and
// the rename flushed: a power cut leaves the old record or the new one, and
// once this answers true the new one outlasts it.
bool writeRecord(const QString& path, const Record& r) {
    QJsonObject o;
    o.insert(QStringLiteral("closed"), r.closed);
    o.insert(QStringLiteral("size"), static_cast<double>(r.size));
    o.insert(QStringLiteral("mtime"), static_cast<double>(r.mtime));
    o.insert(QStringLiteral("head"), r.head);
    o.insert(QStringLiteral("salt"), r.salt);
    const QString target = DbCheck::statePath(path);
    const QString part = target + QStringLiteral(".part");
    {
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0) {
            qWarning().noquote() << "The database's state could not be recorded in" << target;
            return false;
        }
    }
    if (!FileSync::file(part) || !FileSync::replace(part, target)) {
        QFile::remove(part);
        qWarning().noquote() << "The database's state could not be recorded in" << target;
        return false;
    }
    FileSync::folder(QFileInfo(target).absolutePath());
    AppFolders::keepPrivate(target);
    return true;
}

// The file as it stands: size, time of its last change, its header.
Record fingerprint(const QString& path) {
    Record r;
    const QFileInfo info(path);
    r.size = info.size();
    r.mtime = info.lastModified().toMSecsSinceEpoch();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) r.head = QString::fromLatin1(f.read(100).toHex());
    return r;
}

QString currentSalt(const QString& path) {
    const DbCheck::Wal w = DbCheck::readWal(path + QStringLiteral("-wal"));
    return w.present && w.headerOk ? saltText(w.salt1, w.salt2) : QString();
}

// The database whose WAL salts are recorded before each new WAL header is
// written.
struct SaltWatch {
    std::mutex lock;
    QString path;      // as the program names it
    QString absolute, canonical; // as SQLite may name its WAL (links resolved or not)
    QString salt;
};

SaltWatch& watch() {
    static SaltWatch w;
    return w;
}

// SQLite names a WAL by the database's full name with "-wal", in the
// system's own separators.
bool isWatchedWal(const SaltWatch& w, const char* walFile) {
    const QString name = QDir::fromNativeSeparators(QString::fromUtf8(walFile));
    return name == w.absolute || name == w.canonical;
}

// A header SQLite is about to write at the start of a WAL: a new WAL begins
// (or one begins again) under these salts. They are recorded, and forced to
// the disk, before the header can reach it: whatever a kill or a power cut
// leaves, a WAL of this database's own salts is one the record names (or
// the one before it, already taken whole into the database, when the cut
// came between the record and the header). When the record cannot be
// written the header is not written either: the transaction fails as on a
// disk error, and no WAL exists that the record would not prove.
bool onWalHeader(const char* walFile, const unsigned char* header) {
    SaltWatch& w = watch();
    std::lock_guard guard(w.lock);
    if (w.path.isEmpty() || !walFile || !isWatchedWal(w, walFile)) return true;
    if ((bigEndian(header) & ~1u) != kWalMagic) return true;
    const QString salt = saltText(bigEndian(header + 16), bigEndian(header + 20));
    if (salt == w.salt) return true;
    Record r = readRecord(w.path).value_or(Record{});
    r.salt = salt;
    if (!writeRecord(w.path, r)) return false;
    w.salt = salt;
    return true;
}

int dbPageSize(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = f.read(18);
    if (head.size() < 18) return 0;
    const int size = (uint8_t(head[16]) << 8) | uint8_t(head[17]);
    return size == 1 ? 65536 : size;
}

// Whether replaying the WAL's commits would leave the database as it is: the
// file already has the size the last commit gives it, and every page those
// commits hold stands the same in it (SQLite's own check of the frames,
// readWal, has passed).
bool walChangesNothing(const QString& path, const QString& walPath, const DbCheck::Wal& wal) {
    if (!wal.headerOk || wal.pageSize != dbPageSize(path)) return false;
    QFile log(walPath), db(path);
    if (!log.open(QIODevice::ReadOnly) || !db.open(QIODevice::ReadOnly)) return false;
    const qint64 pageSize = wal.pageSize;
    const qint64 frameSize = kFrameHeader + pageSize;
    std::map<uint32_t, qint64> committed, pending; // page -> where its newest image starts
    uint32_t pages = 0; // the database's size in pages after the last commit
    for (int i = 0; i < wal.validFrames; ++i) {
        const qint64 at = kWalHeader + i * frameSize;
        if (!log.seek(at)) return false;
        const QByteArray head = log.read(kFrameHeader);
        if (head.size() != kFrameHeader) return false;
        const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
        pending[bigEndian(h)] = at + kFrameHeader;
        if (const uint32_t size = bigEndian(h + 4); size != 0) {
            for (const auto& [page, where] : pending) committed[page] = where;
            pending.clear();
            pages = size;
        }
    }
    if (pages == 0 || db.size() != pages * pageSize) return false;
    for (const auto& [page, where] : committed) {
        if (page > pages) continue; // past the end the last commit gives the file
        if (!log.seek(where) || !db.seek((page - 1) * pageSize)) return false;
        const QByteArray image = log.read(pageSize);
        if (image.size() != pageSize || db.read(pageSize) != image) return false;
    }
    return true;
}

QString folderStamp() {
    return storedTime(Clock::now(), StoredTime::fileNameSeconds);
}

// A new folder under "damaged" of the data folder, named for the time.
QString newKeepFolder(const QString& dataDir) {
    const QDir root(DbCheck::damagedDir(dataDir));
    const QString base = folderStamp();
    QString name = base;
    for (int n = 2; root.exists(name); ++n) name = base + QStringLiteral("-%1").arg(n);
    const QString folder = root.filePath(name);
    if (!QDir().mkpath(folder)) return {};
    AppFolders::keepPrivate(DbCheck::damagedDir(dataDir));
    return folder;
}

// Moves the WAL and its index out of the database's way, unread; a copy of
// the database too when it is the file found damaged. The folder, or empty
// when the WAL could not be moved (it then stays, and every open refuses it
// again: it is never replayed without the check).
QString keepAside(const QString& dataDir, const QString& path, bool copyDatabase) {
    const QString folder = newKeepFolder(dataDir);
    if (folder.isEmpty()) return {};
    bool moved = true;
    for (const char* end : {"-wal", "-shm"}) {
        const QString from = path + QLatin1String(end);
        if (!QFileInfo::exists(from)) continue;
        const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
        if (!QFile::rename(from, to)) moved = false;
    }
    if (copyDatabase) QFile::copy(path, QDir(folder).filePath(QFileInfo(path).fileName()));
    FileSync::folder(folder);
    FileSync::folder(dataDir);
    return moved ? folder : QString();
}

} // namespace

namespace {

QString filled(const QString& sentence, const QString& file, const QString& keptIn, const QString& detail) {
    const QString a = QDir::toNativeSeparators(file);
    const QString b = QDir::toNativeSeparators(keptIn);
    return sentence.contains(QLatin1String("%3")) ? sentence.arg(a, b, detail) : sentence.arg(a, b);
}

} // namespace

DatabaseRefused::DatabaseRefused(Kind kind, const QString& file, const QString& detail, const QString& keptIn)
    : UserError(filled(templateFor(kind), file, keptIn, detail)), what(kind), refusedFile(file), why(detail),
      folder(keptIn) {}

QString DatabaseRefused::said(const QString& sentence) const { return filled(sentence, refusedFile, folder, why); }

QString DatabaseRefused::templateFor(Kind kind) {
    switch (kind) {
    case Kind::foreignWal:
        return TLT("The file \"%1\" beside the database does not belong to it: it comes from another "
                              "database or from an older moment of this one. Tillora did not use it and kept it in "
                              "\"%2\". Restore a daily copy or a backup file, or start Tillora again to open the "
                              "database without it.");
    case Kind::damagedWal:
        return TLT("The file \"%1\" beside the database is damaged: the changes saved in it cannot all be "
                              "read. Tillora did not use it and kept it in \"%2\". Restore a daily copy or a backup "
                              "file, or start Tillora again to open the database without it.");
    case Kind::damagedDatabase:
        break;
    }
    return TLT("The database file \"%1\" is damaged (%3). A copy of it is kept in \"%2\". Restore a daily "
                          "copy or a backup file.");
}

bool isDamagedDatabase(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (!db) return false;
    const int primary = db->code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isDamagedDatabaseText(const QString& reason) {
    return reason == QLatin1String(sqlite3_errstr(SQLITE_CORRUPT)) ||
           reason == QLatin1String(sqlite3_errstr(SQLITE_NOTADB)) ||
           reason.startsWith(QLatin1String("malformed database schema"));
}

QString damagedDatabaseMessage() {
    return TLT("The database on this computer is damaged. Restore a daily copy or a backup file in Backup & "
                          "Restore.");
}

QString DbCheck::statePath(const QString& path) { return path + QStringLiteral("-state"); }

QString DbCheck::damagedDir(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("damaged")); }

DbCheck::Wal DbCheck::readWal(const QString& walPath) {
    Wal w;
    QFile f(walPath);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) return w;
    w.present = true;
    const QByteArray head = f.read(kWalHeader);
    // Too short to hold a frame: SQLite reads nothing of it.
    if (head.size() < kWalHeader || f.size() <= kWalHeader) return w;
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    if ((bigEndian(h) & ~1u) != kWalMagic || bigEndian(h + 4) != 3007000) {
        w.damaged = true;
        return w;
    }
    const bool bigWords = (bigEndian(h) & 1u) != 0;
    const uint32_t pageSize = bigEndian(h + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        w.damaged = true;
        return w;
    }
    uint32_t sum[2] = {0, 0};
    walChecksum(bigWords, h, 24, sum);
    if (sum[0] != bigEndian(h + 24) || sum[1] != bigEndian(h + 28)) {
        w.damaged = true;
        return w;
    }
    w.headerOk = true;
    w.pageSize = static_cast<int>(pageSize);
    w.salt1 = bigEndian(h + 16);
    w.salt2 = bigEndian(h + 20);

    // The frames SQLite would read: each of this WAL's salts, its checksum
    // following from the one before. Past the first broken one, a frame of
    // these salts whose checksum follows from the broken one's and that ends
    // a commit is a commit SQLite would drop without a word: damage, not the
    // torn end a kill leaves (which has nothing committed after it). Frames
    // of a transaction rolled back after it spilled into the WAL hold no
    // commit, so they are no sign of damage.
    const qint64 frameSize = kFrameHeader + pageSize;
    QByteArray frame(static_cast<int>(frameSize), Qt::Uninitialized);
    auto* fr = reinterpret_cast<unsigned char*>(frame.data());
    bool broken = false;
    uint32_t after[2] = {0, 0};
    for (qint64 at = kWalHeader; at + frameSize <= f.size(); at += frameSize) {
        if (!f.seek(at) || f.read(frame.data(), frameSize) != frameSize) break;
        const bool ours = bigEndian(fr + 8) == w.salt1 && bigEndian(fr + 12) == w.salt2 && bigEndian(fr) != 0;
        if (!ours) {
            if (!broken) broken = true;
            continue;
        }
        uint32_t* chain = broken ? after : sum;
        uint32_t next[2] = {chain[0], chain[1]};
        walChecksum(bigWords, fr, 8, next);
        walChecksum(bigWords, fr + kFrameHeader, static_cast<int>(pageSize), next);
        const bool follows = next[0] == bigEndian(fr + 16) && next[1] == bigEndian(fr + 20);
        const bool commit = bigEndian(fr + 4) != 0;
        if (!broken) {
            if (follows) {
                sum[0] = next[0];
                sum[1] = next[1];
                ++w.validFrames;
                if (commit) ++w.commits;
                continue;
            }
            broken = true;
            // The chain after the break goes on from what this frame says it is.
            after[0] = bigEndian(fr + 16);
            after[1] = bigEndian(fr + 20);
            continue;
        }
        if (follows && commit) {
            w.damaged = true;
            break;
        }
        after[0] = bigEndian(fr + 16);
        after[1] = bigEndian(fr + 20);
    }
    return w;
}

namespace {

struct CheckVerdict {
    int code = SQLITE_OK; // SQLite's code when the check could not run
    QString words;        // "ok", the first problem found, or why it could not run
};

// With `showProgress` the check is the open's step, which the splash names
// with how far it has read.
CheckVerdict runQuickCheck(const QString& path, bool withWal, bool showProgress = false);

} // namespace

QString DbCheck::quickCheck(const QString& path, bool withWal) { return runQuickCheck(path, withWal).words; }

namespace {

// How far a quick check has read: the pages it fetched from the file of the
// pages the file has (each page is read about once).
struct CheckReading {
    sqlite3* db = nullptr;
    double pages = 0;
};

int reportReading(void* reading) {
    const auto* at = static_cast<const CheckReading*>(reading);
    int fetched = 0;
    int highest = 0;
    sqlite3_db_status(at->db, SQLITE_DBSTATUS_CACHE_MISS, &fetched, &highest, 0);
    StartSteps::set(StartStep::checking, std::min(0.99, fetched / at->pages));
    return 0;
}

CheckVerdict runQuickCheck(const QString& path, bool withWal, bool showProgress) {
    // Read-only, and never a checkpoint when it closes: nothing reaches the
    // database or the WAL. Without a WAL the file is read as it stands
    // (immutable: no lock, no -shm made beside it).
    QByteArray name = withWal ? path.toUtf8() : QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (!withWal) flags |= SQLITE_OPEN_URI;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    QString answer;
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        CheckReading reading{db, 0};
        if (showProgress) {
            StartSteps::set(StartStep::checking);
            sqlite3_stmt* count = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                reading.pages = sqlite3_column_double(count, 0);
            sqlite3_finalize(count);
            if (reading.pages > 0) sqlite3_progress_handler(db, 20000, &reportReading, &reading);
        }
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                answer = QString::fromUtf8(text ? text : "");
                rc = SQLITE_OK;
            }
        }
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(db);
            answer = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    } else {
        answer = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    return {rc & 0xff, answer.isEmpty() ? QStringLiteral("no answer") : answer};
}

} // namespace

DbCheck::Outcome DbCheck::check(const QString& dataDir, const QString& path) {
    const std::optional<Record> record = readRecord(path);
    const QString walPath = path + QStringLiteral("-wal");
    const Wal wal = readWal(walPath);
    const auto checkAlone = [&](Outcome passed) {
        const Record now = fingerprint(path);
        if (record && record->closed && now.size == record->size && now.mtime == record->mtime &&
            now.head == record->head)
            return passed == Outcome::setAside ? passed : Outcome::trusted;
        const CheckVerdict verdict = runQuickCheck(path, false, true);
        // No database at all, or a file the check could not read (a folder,
        // no right to read it): the open says so itself in its own words,
        // reading nothing but its first page, and offers the same ways back.
        if (verdict.code != SQLITE_OK && verdict.code != SQLITE_CORRUPT) return passed;
        if (verdict.words != QLatin1String("ok"))
            throw DatabaseRefused(DatabaseRefused::Kind::damagedDatabase, path, verdict.words,
                                  keepAside(dataDir, path, true));
        return passed;
    };
    if (!wal.present) return checkAlone(Outcome::checked);
    if (wal.damaged)
        throw DatabaseRefused(DatabaseRefused::Kind::damagedWal, walPath, {}, keepAside(dataDir, path, false));

    // The WAL is the database's own only when the record names its salts:
    // the program records them before a WAL's header is written, so its own
    // WAL passes after any kill, and a WAL copied from elsewhere (with its
    // -shm or without) does not. Without a record that can be read there is
    // no proof, and the -shm is none: it travels with the WAL it indexes.
    const bool own = record && wal.headerOk && record->salt == saltText(wal.salt1, wal.salt2) &&
                     wal.pageSize == dbPageSize(path);
    if (!own) {
        // Nothing committed in it, or nothing that the database does not
        // already hold (the WAL before the recorded one, when a kill came
        // between the record and the new header): nothing of it changes the
        // database, and nothing is lost without it. Kept aside all the same.
        if (wal.commits > 0 && !walChangesNothing(path, walPath, wal))
            throw DatabaseRefused(DatabaseRefused::Kind::foreignWal, walPath, {}, keepAside(dataDir, path, false));
        const QString folder = keepAside(dataDir, path, false);
        qWarning().noquote() << "A WAL file that is not the database's and would change nothing in it was kept in"
                             << folder;
        if (folder.isEmpty())
            throw DatabaseRefused(DatabaseRefused::Kind::foreignWal, walPath, {}, QString());
        return checkAlone(Outcome::setAside);
    }
    const CheckVerdict verdict = runQuickCheck(path, true, true);
    if (verdict.code != SQLITE_OK && verdict.code != SQLITE_CORRUPT && verdict.code != SQLITE_NOTADB)
        return Outcome::checked; // could not be read: the open says why
    if (verdict.words != QLatin1String("ok"))
        throw DatabaseRefused(DatabaseRefused::Kind::damagedDatabase, path, verdict.words,
                              keepAside(dataDir, path, true));
    return Outcome::checked;
}

void DbCheck::markOpen(const QString& path) {
    SaltWatch& w = watch();
    std::lock_guard guard(w.lock);
    Record r = readRecord(path).value_or(Record{});
    r.closed = false;
    r.salt = currentSalt(path);
    writeRecord(path, r);
    w.path = path;
    w.absolute = QFileInfo(path).absoluteFilePath() + QStringLiteral("-wal");
    w.canonical = QFileInfo(path).canonicalFilePath() + QStringLiteral("-wal");
    w.salt = r.salt;
    setWalHeaderWatcher(&onWalHeader);
}

void DbCheck::markClosed(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    Record r = fingerprint(path);
    r.closed = true;
    SaltWatch& w = watch();
    std::lock_guard guard(w.lock);
    // A connection of a worker still open keeps the WAL: its salts are the
    // database's own, and a new WAL it begins is recorded as ever.
    r.salt = currentSalt(path);
    if (w.path == path) w.salt = r.salt;
    writeRecord(path, r);
}

} // namespace tillora
