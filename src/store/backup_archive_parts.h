#pragma once

// What the backup archive's writing and reading share: the limits of libzip's
// entries, the messages of a bad archive and the names Windows reserves.
// Only store/backup_archive*.cpp include it.

#include "store/backup_archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <cstdint>
#include <memory>

namespace tillora::backup_archive_detail {

inline constexpr int64_t kChunk = 256 * 1024;

// Unix file types in the upper half of an entry's external attributes.
inline constexpr zip_uint32_t kTypeMask = 0170000;
inline constexpr zip_uint32_t kRegular = 0100000;
inline constexpr zip_uint32_t kFolder = 0040000;

inline QString shown(const QString& name) {
    QString s = name;
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar(u'?');
    return s.size() > 80 ? s.left(77) + QStringLiteral("...") : s;
}

inline ArchiveError notZip() { return ArchiveError(QStringLiteral("That file is not a readable zip archive.")); }
inline ArchiveError damaged(const QString& name) {
    return ArchiveError(QStringLiteral("The backup is damaged (%1).").arg(shown(name)));
}
inline ArchiveError tooLarge(const QString& name) {
    return ArchiveError(QStringLiteral("The backup is too large to restore (%1).").arg(shown(name)));
}

inline ArchiveError notDatabase() {
    return ArchiveError(QStringLiteral("The backup's database is not a database file."));
}

inline const QByteArray kSqliteHeader("SQLite format 3\0", 16);

// The extra field that records when an archive was made ("TL"): a version
// byte (1), then the making number and the time in ms since the epoch, each
// 8 bytes, least significant first.
inline constexpr zip_uint16_t kMadeField = 0x4c54;
inline constexpr zip_uint16_t kMadeLength = 17;

inline bool isDevicePart(const QString& part) {
    // Windows reserves these names with any extension, in any letter case.
    const QString stem = part.section(QChar(u'.'), 0, 0).toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem)) return true;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem[3] >= QChar(u'0') && stem[3] <= QChar(u'9');
    return false;
}

struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

} // namespace tillora::backup_archive_detail
