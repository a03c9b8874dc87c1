#include "store/backup_archive.h"
#include "store/backup_archive_parts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStorageInfo>

#include "platform/file_sync.h"
#include "store/disk_errors.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace tillora {

using namespace backup_archive_detail;


QString BackupArchive::nameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("an empty name");
    if (name.contains(QChar(u'\\'))) return QStringLiteral("a backslash");
    if (name.contains(QChar(u':'))) return QStringLiteral("a colon");
    if (name.startsWith(QChar(u'/'))) return QStringLiteral("an absolute path");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return QStringLiteral("a control character");
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("a path longer than %1 bytes").arg(QLocale(QLocale::English).toString(kMaxNameBytes));
    // A folder entry ends with "/"; its parts are checked like any other.
    QString path = name;
    if (path.endsWith(QChar(u'/'))) path.chop(1);
    const QStringList parts = path.split(QChar(u'/'));
    if (parts.size() > kMaxNameDepth) return QStringLiteral("more than %1 folders deep").arg(kMaxNameDepth - 1);
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("an empty, \".\" or \"..\" part");
        if (part.toUtf8().size() > kMaxNamePartBytes)
            return QStringLiteral("a name longer than %1 bytes").arg(kMaxNamePartBytes);
        if (part.endsWith(QChar(u'.')) || part.endsWith(QChar(u' '))) return QStringLiteral("a trailing dot or blank");
        if (isDevicePart(part)) return QStringLiteral("a device name");
    }
    return {};
}

std::vector<ArchiveSource> BackupArchive::uploadSources(const QString& uploadsDir, std::vector<LeftOutFile>* leftOut) {
    std::vector<ArchiveSource> sources;
    const auto leave = [&](const QString& path, const QString& why) {
        if (leftOut) leftOut->push_back({path, why});
    };
    const QString prefix = QLatin1String(kUploadsPrefix);
    const QFileInfo root(uploadsDir);
    // The uploads folder itself may not be a link either: it could pull in a
    // home folder. Nothing in it is packed, and the backup says so.
    if (root.isSymLink()) {
        leave(QStringLiteral("uploads"),
              QStringLiteral("the uploads folder is a link to %1; nothing in it was backed up")
                  .arg(QDir::toNativeSeparators(root.symLinkTarget())));
        return sources;
    }
    if (!root.exists() || !root.isDir()) return sources;
    const QDir base(root.absoluteFilePath());
    // Every entry, links included (listed, never followed), so that what is
    // not packed can be named.
    std::vector<LeftOutFile> left;
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString inside = base.relativeFilePath(info.absoluteFilePath());
        const QString name = prefix + inside;
        if (info.isSymLink()) {
            left.push_back({name, info.isDir() ? QStringLiteral("a link to a folder; links are not backed up")
                                               : QStringLiteral("a link; links are not backed up")});
            continue;
        }
        if (info.isDir()) continue;
        if (!info.isFile()) {
            left.push_back({name, QStringLiteral("not an ordinary file")});
            continue;
        }
        if (const QString problem = nameProblem(name); !problem.isEmpty()) {
            left.push_back({name, QStringLiteral("a name a backup cannot hold (%1)").arg(problem)});
            continue;
        }
        sources.push_back({name, info.absoluteFilePath()});
    }
    std::sort(sources.begin(), sources.end(), [](const ArchiveSource& a, const ArchiveSource& b) { return a.name < b.name; });
    std::sort(left.begin(), left.end(), [](const LeftOutFile& a, const LeftOutFile& b) { return a.path < b.path; });
    if (leftOut) leftOut->insert(leftOut->end(), left.begin(), left.end());
    return sources;
}

namespace {

// The archive's file as libzip writes it: a file of its own beside the target
// (created new, never written through a file or link standing there), its
// bytes set off for the disk a few megabytes at a time as they come, renamed
// over the target once libzip has finished it, removed on every other way
// out. libzip's own file output would leave every byte of the archive in
// memory for the final flush, which the till's commits then queue behind.
// The system's error of a step that fails is kept in `failure` (owned by the
// caller: libzip deletes this object when it lets go of it), so the message
// can name the cause instead of libzip's bare "Write error".
class ArchiveFile {
public:
    ArchiveFile(const QString& target, SystemError* failure)
        : target(target), file(target + QStringLiteral(".writing")), failure(failure) {
        zip_error_init(&error);
    }
    ~ArchiveFile() {
        if (!committed) drop();
        zip_error_fini(&error);
    }

    // Creates the file; false (and the failure kept) when it cannot be made.
    bool create() {
        QFile::remove(file.fileName()); // a leftover of a killed run, or a link: removed, never followed
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            *failure = SystemError::now(file.errorString());
            return false;
        }
        behind.emplace(file.handle());
        return true;
    }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<ArchiveFile*>(self)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_STAT: return failed(ZIP_ER_READ, ENOENT); // nothing to read: a new archive
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_BEGIN_WRITE: return file.isOpen() ? 0 : failed(ZIP_ER_OPEN, 0);
        case ZIP_SOURCE_WRITE: {
            const auto n = static_cast<qint64>(len);
            errno = 0;
            if (file.write(static_cast<const char*>(data), n) != n) return systemFailed(ZIP_ER_WRITE);
            behind->wrote(file.pos());
            return n;
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error);
            if (!args) return -1;
            const qint64 base = args->whence == SEEK_SET ? 0
                                : args->whence == SEEK_CUR ? file.pos()
                                : args->whence == SEEK_END ? file.size()
                                                           : -1;
            errno = 0;
            if (base < 0 || base + args->offset < 0 || !file.seek(base + args->offset)) return systemFailed(ZIP_ER_SEEK);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: return file.pos();
        case ZIP_SOURCE_COMMIT_WRITE:
            behind.reset();
            errno = 0;
            file.close();
            if (file.error() != QFileDevice::NoError) return systemFailed(ZIP_ER_WRITE);
            errno = 0;
            if (!FileSync::replace(file.fileName(), target)) return systemFailed(ZIP_ER_RENAME);
            committed = true;
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE: drop(); return 0;
        case ZIP_SOURCE_FREE: delete this; return 0;
        default: return failed(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    zip_int64_t failed(int zipError, int systemError) {
        zip_error_set(&error, zipError, systemError);
        return -1;
    }

    // A step of the disk failed: its errno (or Qt's words for it) kept.
    zip_int64_t systemFailed(int zipError) {
        const SystemError now = SystemError::now(file.errorString());
        if (!failure->known()) *failure = now;
        return failed(zipError, now.code);
    }

    void drop() {
        behind.reset();
        file.close();
        QFile::remove(file.fileName());
    }

    QString target;
    QFile file;
    SystemError* failure;
    std::optional<FileSync::WriteBehind> behind;
    bool committed = false;
    zip_error_t error;
};

// libzip's words for an error, without the "Success" it appends when the
// system gave no error number.
QString zipWords(const char* text) {
    QString words = QString::fromUtf8(text ? text : "");
    if (words.endsWith(QLatin1String(": Success"))) words.chop(9);
    return words.trimmed().isEmpty() ? QStringLiteral("the archive library gave no reason") : words;
}

// Whether deflate is worth its time on a file: pictures and scans (JPEG, PNG,
// PDF) are packed already and would cost the backup seconds of the processor
// for nothing. The file's first piece, deflated, tells.
bool worthPacking(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true; // libzip reports the failure
    const QByteArray head = f.read(64 * 1024);
    if (head.size() < 4096) return true;
    std::vector<Bytef> out(compressBound(static_cast<uLong>(head.size())));
    uLongf packed = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(head.constData()), static_cast<uLong>(head.size()),
                  1) != Z_OK)
        return true;
    return static_cast<double>(packed) < 0.9 * static_cast<double>(head.size());
}

} // namespace

void BackupArchive::write(const QString& target, const std::vector<ArchiveSource>& sources, std::time_t mtime,
                          const ArchiveProgress& progress, const Retention::Made& made) {
    // At most what the files take unpacked: shown when the drive is full.
    int64_t needed = 0;
    for (const ArchiveSource& s : sources) needed += std::max<qint64>(0, QFileInfo(s.path).size());
    SystemError systemFailure;
    const auto fail = [&](zip_t* z, const QString& why) {
        if (z) zip_discard(z); // removes the unfinished file; the target is never made
        if (systemFailure.known())
            throw ArchiveWriteError(DiskErrors::writeFailure(QFileInfo(target).absolutePath(), systemFailure, needed, true));
        throw ArchiveError(QStringLiteral("The backup could not be written: %1").arg(why));
    };
    auto* out = new ArchiveFile(target, &systemFailure);
    const bool opened = out->create();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* file = opened ? zip_source_function_create(&ArchiveFile::callback, out, &error) : nullptr;
    zip_t* z = file ? zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!z) {
        const QString why = zipWords(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (file)
            zip_source_free(file); // deletes `out`
        else
            delete out;
        fail(nullptr, why);
    }
    zip_error_fini(&error);
    for (const ArchiveSource& s : sources) {
        // The file is opened and read only while the archive is written, in
        // pieces: nothing is held whole in memory.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(s.path).constData(), 0, -1);
        if (!src) fail(z, QStringLiteral("%1: %2").arg(s.path, zipWords(zip_strerror(z))));
        const zip_int64_t index = zip_file_add(z, s.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            fail(z, zipWords(zip_strerror(z)));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        // Level 1: the database packs well at any level; the time goes to the
        // disk, not to deflate. Files that do not pack are stored as they are.
        const bool pack = worthPacking(s.path);
        if (zip_set_file_compression(z, i, pack ? ZIP_CM_DEFLATE : ZIP_CM_STORE, pack ? 1 : 0) < 0 ||
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (kRegular | 0644u) << 16) < 0 ||
            zip_file_set_mtime(z, i, mtime, 0) < 0)
            fail(z, zipWords(zip_strerror(z)));
        if (made.number > 0 && s.name == QLatin1String(kDatabaseEntry)) {
            std::array<zip_uint8_t, kMadeLength> field{1};
            for (int b = 0; b < 8; ++b) {
                field[1 + b] = static_cast<zip_uint8_t>(static_cast<uint64_t>(made.number) >> (8 * b));
                field[9 + b] = static_cast<zip_uint8_t>(static_cast<uint64_t>(made.atMs) >> (8 * b));
            }
            if (zip_file_extra_field_set(z, i, kMadeField, ZIP_EXTRA_FIELD_NEW, field.data(), kMadeLength, ZIP_FL_CENTRAL) < 0)
                fail(z, zipWords(zip_strerror(z)));
        }
    }
    struct State {
        const ArchiveProgress* progress;
        bool cancelled = false;
    } state{&progress};
    if (progress) {
        zip_register_progress_callback_with_state(
            z, 0.002,
            [](zip_t*, double done, void* ud) {
                auto* st = static_cast<State*>(ud);
                if (!st->cancelled && (*st->progress)(done)) st->cancelled = true;
            },
            nullptr, &state);
        zip_register_cancel_callback_with_state(
            z, [](zip_t*, void* ud) -> int { return static_cast<State*>(ud)->cancelled ? 1 : 0; }, nullptr, &state);
    }
    if (zip_close(z) < 0) {
        if (state.cancelled) {
            zip_discard(z);
            throw ArchiveError(QStringLiteral("The backup could not be written: cancelled"));
        }
        fail(z, zipWords(zip_strerror(z)));
    }
    if (state.cancelled) { // finished in the same step as the cancel
        QFile::remove(target);
        throw ArchiveError(QStringLiteral("The backup could not be written: cancelled"));
    }
}

QByteArray BackupArchive::fileSha256(const QString& path, const std::function<void(double)>& progress) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw ArchiveError(QStringLiteral("%1 cannot be read.").arg(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 size = f.size();
    qint64 done = 0;
    std::vector<char> chunk(static_cast<size_t>(kChunk) * 4);
    for (;;) {
        const qint64 n = f.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (n < 0) throw ArchiveError(QStringLiteral("%1 cannot be read.").arg(path));
        if (n == 0) break;
        hash.addData(QByteArrayView(chunk.data(), n));
        done += n;
        if (progress) progress(size > 0 ? static_cast<double>(done) / static_cast<double>(size) : 1.0);
    }
    return hash.result();
}

} // namespace tillora
