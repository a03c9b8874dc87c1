#pragma once

// The backup archive: one zip file holding "tillora.db" and the attached
// files as "uploads/...". Written by streaming each file from the disk (the
// database is never held in memory); read as outside input: every entry name
// is checked before anything is unpacked, the number of entries, each
// entry's unpacked size and the total are capped, the free disk is checked,
// and what is unpacked is counted as it is read, whatever the headers claim.

#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/retention.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tillora {

// An archive that cannot be written or that is refused; the message says
// why, in words for people.
class ArchiveError : public UserError {
public:
    using UserError::UserError;
};

// An archive the disk would not take: which cause (a full drive, a
// read-only folder, ...) and its words, the system's own kept among them.
class ArchiveWriteError : public ArchiveError {
public:
    explicit ArchiveWriteError(const DiskErrors::Described& why)
        : ArchiveError(QStringLiteral("The backup could not be written: ") + why.words), described(why) {}
    DiskErrors::Described described;
};

struct ArchiveLimits {
    int maxEntries = 100000;
    int64_t maxDatabaseBytes = 16LL * 1024 * 1024 * 1024; // "tillora.db", unpacked
    // "tillora.db" may unpack to at most this many times its packed size
    // (once past the floor below). This program packs at deflate's level 1,
    // which cannot pass about 230 to 1 even on a file of nothing but zeros;
    // other writers pack harder (up to 1,032 to 1), but a real database
    // would have to be over 99% empty pages to pass 250 to 1. A database
    // that claims more is refused before a byte of it is unpacked.
    int64_t maxDatabaseRatio = 250;
    int64_t databaseRatioFloorBytes = 64LL * 1024 * 1024; // small files (an empty pharmacy) pass whatever their ratio
    int64_t maxFileBytes = 512LL * 1024 * 1024;            // any other entry, unpacked
    int64_t maxTotalBytes = 32LL * 1024 * 1024 * 1024;    // every entry, unpacked
    int64_t diskReserveBytes = 256LL * 1024 * 1024;       // left free after unpacking
};

// An attached file (or folder) a backup leaves out, and why, in words for people.
struct LeftOutFile {
    QString path; // as in the archive: "uploads/aux.jpg"; the folder itself: "uploads"
    QString why;
};

// Called with the share of the work done, 0 to 1; answers true to cancel.
using ArchiveProgress = std::function<bool(double done)>;

// One file of the disk and its name in the archive.
struct ArchiveSource {
    QString name;
    QString path;
};

namespace BackupArchive {

inline constexpr const char* kDatabaseEntry = "tillora.db";
inline constexpr const char* kUploadsPrefix = "uploads/";

// Caps on an entry's name, in bytes of UTF-8. A file or folder name as long
// as the disks take one (ext4 and NTFS stop at 255); the whole name and its
// depth far beyond anything the program makes ("uploads/rx/<name>") yet well
// inside what every system opens once the data folder's path goes in front
// (Linux refuses paths past 4,096 bytes): a name nested thousands of folders
// deep cannot be restored and is refused before anything is unpacked.
inline constexpr int kMaxNamePartBytes = 255;
inline constexpr int kMaxNameBytes = 1024;
inline constexpr int kMaxNameDepth = 32; // parts: "uploads/rx/a.png" has 3

// Why an entry name is refused, or empty when it is safe: "..", "." or empty
// parts, "\", ":", absolute paths, control characters, device names of
// Windows (CON, NUL, COM1, LPT1, ...), parts ending in a dot or a blank, and
// names past the caps above.
QString nameProblem(const QString& name);

// The regular files under the uploads folder as archive sources
// ("uploads/" + path inside, parts joined with "/"), links neither followed
// nor taken. What is not packed goes to `leftOut` with the reason: names the
// reader would refuse, links (to files or folders, the uploads folder itself
// included: a link could pull in a home folder) and special files.
std::vector<ArchiveSource> uploadSources(const QString& uploadsDir, std::vector<LeftOutFile>* leftOut = nullptr);

// Writes the sources into `target`, each entry deflated (a file whose first
// piece does not pack, such as a picture, stored as it is), with mode 0644
// and `mtime`. The archive is written into "<target>.writing", its bytes
// sent to the disk as they come, and renamed over the target at the end, so
// `target` appears only complete. Throws ArchiveError (the target absent) on
// failure or when progress asks to cancel; ArchiveWriteError when the disk
// refused it (full, read-only, gone), naming the cause and the system's error.
// A `made` with a making number is recorded in the archive's central
// directory, as an extra field of the database entry that zip readers not
// knowing it pass over: the entries and their bytes stay as they are.
void write(const QString& target, const std::vector<ArchiveSource>& sources, std::time_t mtime,
           const ArchiveProgress& progress = {}, const Retention::Made& made = {});

// The SHA-256 of a file on the disk, read in pieces; `progress` hears the
// share read after each piece.
QByteArray fileSha256(const QString& path, const std::function<void(double)>& progress = {});

} // namespace BackupArchive

// Reading a backup archive. The constructor checks the archive as a whole
// before anything is unpacked and throws ArchiveError when it is refused.
class ArchiveReader {
public:
    struct Entry {
        QString name;
        int64_t size = 0; // unpacked, as the archive states it
        bool folder = false;
        uint64_t index = 0;
    };

    ArchiveReader(const QString& path, const ArchiveLimits& limits = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    const std::vector<Entry>& entries() const;
    // The entry of exactly that name, or null.
    const Entry* find(const QString& name) const;
    // Unpacked size of every file entry together, as stated.
    int64_t statedTotal() const;

    // Streams an entry's bytes to `sink` in pieces; never more than the
    // entry's cap nor more than it states. Throws ArchiveError when the entry
    // is damaged or lies about its size, or when `progress` cancels (given
    // the bytes read so far of this entry).
    void read(const Entry& entry, const std::function<void(const char*, int64_t)>& sink,
              const std::function<bool(int64_t)>& progress = {}) const;

    // The SHA-256 of an entry's unpacked bytes.
    QByteArray sha256(const Entry& entry) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What a backup archive unpacked into a staging folder holds.
struct StagedBackup {
    QString database;      // the staged database file
    QStringList uploads;   // paths inside the uploads folder, "/"-separated
};

namespace BackupArchive {

// Unpacks a backup archive into `staging` (a fresh, empty folder made by the
// caller): "tillora.db" as staging/tillora.db and each "uploads/..." entry at
// the same path under staging. Other entries are not used. Throws
// ArchiveError with a message for people ("That file is not a Tillora
// backup." when there is no database entry); what was unpacked stays in the
// staging folder for the caller to remove.
StagedBackup unpack(const QString& archive, const QString& staging, const ArchiveLimits& limits = {},
                    const ArchiveProgress& progress = {});

// What the rotation of a backup folder needs to know of an archive, from its
// central directory and the first bytes of its database entry alone: cheap
// enough for every archive on every run, however large they are.
struct ArchiveLook {
    bool good = false;                   // a zip whose "tillora.db" begins as a database does
    std::optional<Retention::Made> made; // none in archives written without a record
    int64_t databaseTimeMs = 0;          // the database entry's recorded time; 0 when unreadable
};
ArchiveLook look(const QString& archive);

} // namespace BackupArchive

} // namespace tillora
