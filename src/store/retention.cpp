/*
 * Ranks kept copies by when they were made and lists the ones to delete; the deleting is left to
 * the caller. Each Copy must arrive with `good` and `made` filled in: readRecord and modifiedMs
 * supply the making data, wholeDatabase a check for SQLite files. nextNumber gives the number that
 * writeRecord stores for a new copy.
 */
#include "store/retention.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <tuple>

namespace tillora::Retention {

namespace {

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

uint32_t bigEndian(const QByteArray& b, int at, int bytes) {
    uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended. Bytes 0x10 0x00 give 4096.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

} // namespace

void rank(std::vector<Copy>& copies) {
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        // The path settles ties, so equal numbers and times still give one fixed order.
        return std::tie(a.made.number, a.made.atMs, a.path) > std::tie(b.made.number, b.made.atMs, b.path);
    });
}

QStringList surplus(std::vector<Copy> copies, int keep, const QString& justMade) {
    rank(copies);
    const QString fresh = justMade.isEmpty() ? QString() : absolute(justMade);
    const bool freshListed =
        !fresh.isEmpty() && std::any_of(copies.begin(), copies.end(), [&](const Copy& c) { return absolute(c.path) == fresh; });
    // The new copy takes one of the places, wherever it ranks.
    const int room = keep - (freshListed ? 1 : 0);
    int kept = 0;
    QStringList out;
    // With keep 3, the new copy listed and the others ranked good, bad, good, good, room is 2: the
    // first three stay, the bad one uncounted, and the fourth goes.
    for (const Copy& c : copies) {
        if (freshListed && absolute(c.path) == fresh) continue;
        if (kept >= room)
            out << c.path;
        else if (c.good)
            ++kept;
    }
    return out;
}

int64_t nextNumber(const std::vector<Copy>& copies) {
    int64_t highest = 0;
    for (const Copy& c : copies) highest = std::max(highest, c.made.number);
    return highest + 1;
}

QString recordOf(const QString& path) { return path + QStringLiteral(".made"); }

bool writeRecord(const QString& path, const Made& made) {
    QSaveFile f(recordOf(path));
    if (!f.open(QIODevice::WriteOnly)) return false;
    // A failed write needs no test here: QSaveFile remembers it and commit then answers false,
    // leaving an earlier record as it was.
    f.write(QByteArray::number(static_cast<qlonglong>(made.number)) + ' ' +
            QByteArray::number(static_cast<qlonglong>(made.atMs)) + '\n');
    return f.commit();
}

std::optional<Made> readRecord(const QString& path) {
    QFile f(recordOf(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> parts = f.read(64).trimmed().split(' ');
    if (parts.size() != 2) return std::nullopt;
    bool numberOk = false;
    bool atOk = false;
    const Made made{parts[0].toLongLong(&numberOk), parts[1].toLongLong(&atOk)};
    // 0 stands for "no number recorded", so a record claiming it is refused.
    if (!numberOk || !atOk || made.number <= 0) return std::nullopt;
    return made;
}

bool wholeDatabase(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16))) return false;
    const uint32_t raw = bigEndian(head, 16, 2);
    // Two bytes cannot hold 65536, so the header stores it as 1.
    const int64_t pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return false;
    const int64_t size = f.size();
    if (size < pageSize || size % pageSize != 0) return false;
    // The page count in the header holds when it was written by the same
    // change as the file (its "valid for" number equals the change counter).
    const uint32_t pages = bigEndian(head, 28, 4);
    // Catches a file cut at a page boundary, which passes the length test above: 10 pages of 4096
    // need 40960 bytes, so 36864 is refused.
    if (pages > 0 && bigEndian(head, 92, 4) == bigEndian(head, 24, 4)) return size >= static_cast<int64_t>(pages) * pageSize;
    return true;
}

int64_t modifiedMs(const QString& path) {
    const QDateTime t = QFileInfo(path).lastModified();
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

} // namespace tillora::Retention
