#include "store/backup_archive.h"
#include "store/backup_archive_parts.h"
#include "store/disk_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>

// Reading a backup archive: its entries checked against the limits, each read
// in chunks, and a backup unpacked into a staging folder.

namespace tillora {

using namespace backup_archive_detail;

struct ArchiveReader::Impl {
    ZipHandle zip;
    ArchiveLimits limits;
    std::vector<Entry> entries;
    int64_t total = 0;
};

ArchiveReader::ArchiveReader(const QString& path, const ArchiveLimits& limits) : d(std::make_unique<Impl>()) {
    d->limits = limits;
    const QFileInfo info(path);
    if (!info.isFile()) throw notZip();
    int error = 0;
    // Consistency checks: the central directory must agree with the file.
    d->zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!d->zip) throw notZip();
    const zip_int64_t count = zip_get_num_entries(d->zip.get(), 0);
    if (count < 0) throw notZip();
    if (count > limits.maxEntries)
        throw ArchiveError(QStringLiteral("The backup holds more than %L1 files.").arg(limits.maxEntries));

    QHash<QString, QString> folded; // name ignoring case -> name
    d->entries.reserve(static_cast<size_t>(count));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        // The bytes as stored: names are UTF-8, and no guess at an old code page
        // may turn a control character into a printable one.
        const char* raw = zip_get_name(d->zip.get(), i, ZIP_FL_ENC_RAW);
        if (!raw) throw notZip();
        const QByteArray bytes(raw);
        const QString name = QString::fromUtf8(bytes);
        if (name.toUtf8() != bytes)
            throw ArchiveError(QStringLiteral("The backup holds a file name that is not readable text."));
        const QString problem = BackupArchive::nameProblem(name);
        if (!problem.isEmpty())
            throw ArchiveError(
                QStringLiteral("The backup holds a file name that is not allowed (%1: %2).").arg(shown(name), problem));

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(d->zip.get(), i, 0, &opsys, &attributes) < 0) throw notZip();
        const bool folder = name.endsWith(QChar(u'/'));
        if (opsys == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & kTypeMask;
            // Links and special files are never restored; a file without a
            // type (written by tools that leave it out) counts as regular.
            if (type != 0 && type != (folder ? kFolder : kRegular))
                throw ArchiveError(
                    QStringLiteral("The backup holds a link or special file (%1); it is not restored.").arg(shown(name)));
        }

        QString key = name.toCaseFolded();
        if (key.endsWith(QChar(u'/'))) key.chop(1);
        if (folded.contains(key))
            throw ArchiveError(
                QStringLiteral("The backup holds the same name more than once (%1).").arg(shown(name)));
        folded.insert(key, name);

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(d->zip.get(), i, 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) throw damaged(name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw ArchiveError(QStringLiteral("The backup is locked with a password (%1).").arg(shown(name)));
        const bool database = name == QLatin1String(BackupArchive::kDatabaseEntry);
        const int64_t cap = database ? limits.maxDatabaseBytes : limits.maxFileBytes;
        if (st.size > static_cast<zip_uint64_t>(cap)) throw tooLarge(name);
        // The database is the one entry that may be large: what it claims to
        // unpack to is held against what it takes in the archive.
        if (database && !folder && static_cast<int64_t>(st.size) > limits.databaseRatioFloorBytes) {
            if (!(st.valid & ZIP_STAT_COMP_SIZE)) throw damaged(name);
            const auto packed = static_cast<int64_t>(std::min<zip_uint64_t>(st.comp_size, static_cast<zip_uint64_t>(cap)));
            if (static_cast<int64_t>(st.size) > limits.maxDatabaseRatio * std::max<int64_t>(1, packed))
                throw ArchiveError(QStringLiteral("The backup's database would unpack to %1 from %2, far more than a "
                                                  "database packs to; it is not restored.")
                                       .arg(DiskErrors::size(static_cast<int64_t>(st.size)), DiskErrors::size(packed)));
        }
        const auto size = static_cast<int64_t>(st.size);
        if (folder && size != 0) throw damaged(name);
        d->total += size;
        if (d->total > limits.maxTotalBytes) throw tooLarge(name);
        d->entries.push_back({name, size, folder, i});
    }
}

ArchiveReader::~ArchiveReader() = default;

const std::vector<ArchiveReader::Entry>& ArchiveReader::entries() const { return d->entries; }

const ArchiveReader::Entry* ArchiveReader::find(const QString& name) const {
    for (const Entry& e : d->entries)
        if (e.name == name) return &e;
    return nullptr;
}

int64_t ArchiveReader::statedTotal() const { return d->total; }

void ArchiveReader::read(const Entry& entry, const std::function<void(const char*, int64_t)>& sink,
                         const std::function<bool(int64_t)>& progress) const {
    zip_file_t* file = zip_fopen_index(d->zip.get(), entry.index, 0);
    if (!file) throw damaged(entry.name);
    struct Closer {
        zip_file_t* f;
        ~Closer() { zip_fclose(f); }
    } closer{file};
    std::vector<char> chunk(static_cast<size_t>(kChunk));
    int64_t got = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) throw damaged(entry.name); // a bad deflate stream or a wrong checksum
        if (n == 0) break;
        got += n;
        // An entry that unpacks to more than it states is cut here: its bytes
        // never reach the disk.
        if (got > entry.size) throw damaged(entry.name);
        sink(chunk.data(), n);
        if (progress && progress(got)) throw ArchiveError(QStringLiteral("The restore was cancelled."));
    }
    if (got != entry.size) throw damaged(entry.name);
}

QByteArray ArchiveReader::sha256(const Entry& entry) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    read(entry, [&](const char* data, int64_t n) { hash.addData(QByteArrayView(data, n)); });
    return hash.result();
}

StagedBackup BackupArchive::unpack(const QString& archive, const QString& staging, const ArchiveLimits& limits,
                                   const ArchiveProgress& progress) {
    ArchiveReader reader(archive, limits);
    const ArchiveReader::Entry* db = reader.find(QLatin1String(kDatabaseEntry));
    if (!db || db->folder) throw ArchiveError(QStringLiteral("That file is not a Tillora backup."));
    if (db->size == 0) throw notDatabase();

    std::vector<const ArchiveReader::Entry*> wanted{db};
    int64_t total = db->size;
    for (const ArchiveReader::Entry& e : reader.entries())
        if (!e.folder && e.name.startsWith(QLatin1String(kUploadsPrefix))) {
            wanted.push_back(&e);
            total += e.size;
        }

    const QStorageInfo disk(staging);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && total + limits.diskReserveBytes > disk.bytesAvailable())
        throw ArchiveError(QStringLiteral("There is not enough free disk space to restore this backup."));

    const QDir root(QFileInfo(staging).absoluteFilePath());
    // A file of the staging folder the disk refused: the reason, named for
    // the folder people know (the one that holds the staging folder), with
    // the system's words. Called straight after the failed step, errno
    // still its.
    const QString holder = QFileInfo(staging).absolutePath();
    const auto refused = [&](const QFile& file) {
        const DiskErrors::Described why = DiskErrors::writeFailure(holder, SystemError::now(file.errorString()), total);
        return ArchiveError(QStringLiteral("The backup could not be unpacked: %1").arg(why.words));
    };
    StagedBackup staged;
    int64_t done = 0;
    for (const ArchiveReader::Entry* e : wanted) {
        const QString target = QDir::cleanPath(root.filePath(e->name));
        // The names were checked; this is the last word on where a file lands.
        if (!target.startsWith(root.path() + QChar(u'/'))) throw damaged(e->name);
        if (!QDir().mkpath(QFileInfo(target).path()))
            throw ArchiveError(QStringLiteral("The backup could not be unpacked: %1.")
                                   .arg(DiskErrors::folderNotMade(QFileInfo(target).path())));
        QFile out(target);
        // A file already standing there (or a link put there) is never written through.
        errno = 0;
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (errno == EEXIST) throw ArchiveError(QStringLiteral("%1 cannot be created.").arg(target));
            throw refused(out);
        }
        const int64_t before = done;
        // The database must begin as every SQLite file does: a pretender (a
        // packed run of zeros, say) is refused at its first bytes, not after
        // it has filled the disk.
        QByteArray head;
        reader.read(
            *e,
            [&](const char* data, int64_t n) {
                if (e == db && head.size() < kSqliteHeader.size()) {
                    head += QByteArray(data, static_cast<int>(std::min<int64_t>(n, kSqliteHeader.size() - head.size())));
                    if (!kSqliteHeader.startsWith(head)) throw notDatabase();
                }
                errno = 0;
                if (out.write(data, n) != n) throw refused(out);
            },
            [&](int64_t got) {
                done = before + got;
                return progress && total > 0 && progress(static_cast<double>(done) / static_cast<double>(total));
            });
        if (e == db && head != kSqliteHeader) throw notDatabase();
        errno = 0;
        if (!out.flush()) throw refused(out);
        out.close();
        if (e == db)
            staged.database = target;
        else
            staged.uploads << e->name.mid(static_cast<int>(qstrlen(kUploadsPrefix)));
    }
    return staged;
}

BackupArchive::ArchiveLook BackupArchive::look(const QString& archive) {
    ArchiveLook out;
    int error = 0;
    // No consistency pass over every entry's local header: the directory at
    // the end of the file is what a cut-off copy loses first.
    const ZipHandle zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error));
    if (!zip) return out;
    const zip_int64_t found = zip_name_locate(zip.get(), kDatabaseEntry, ZIP_FL_ENC_RAW);
    if (found < 0) return out;
    const auto index = static_cast<zip_uint64_t>(found);
    zip_uint16_t length = 0;
    const zip_uint8_t* field = zip_file_extra_field_get_by_id(zip.get(), index, kMadeField, 0, &length, ZIP_FL_CENTRAL);
    if (field && length == kMadeLength && field[0] == 1) {
        uint64_t number = 0;
        uint64_t at = 0;
        for (int b = 7; b >= 0; --b) {
            number = (number << 8) | field[1 + b];
            at = (at << 8) | field[9 + b];
        }
        if (static_cast<int64_t>(number) > 0) out.made = Retention::Made{static_cast<int64_t>(number), static_cast<int64_t>(at)};
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), index, 0, &st) < 0) return out;
    if (st.valid & ZIP_STAT_MTIME) out.databaseTimeMs = static_cast<int64_t>(st.mtime) * 1000;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size < static_cast<zip_uint64_t>(kSqliteHeader.size()) ||
        ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE))
        return out;
    // The start of the database alone: one piece inflated, never the whole entry.
    zip_file_t* file = zip_fopen_index(zip.get(), index, 0);
    if (!file) return out;
    char head[16];
    const zip_int64_t n = zip_fread(file, head, sizeof head);
    zip_fclose(file);
    out.good = n == static_cast<zip_int64_t>(sizeof head) && QByteArray(head, sizeof head) == kSqliteHeader;
    return out;
}

} // namespace tillora
