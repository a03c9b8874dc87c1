#pragma once

// Which kept copies make way for new ones: the backup archives, the daily
// copies of the database and the safety copies a restore leaves. All three
// rank their copies by the order in which they were made, never by their
// names: a name carries the clock's reading, and a clock that once ran ahead
// (or runs behind) would push the newest copies out first. Each copy records
// a making number, one higher than the highest among its folder's copies when
// it was made; copies without one (made by an older version, or by another
// program) rank below every numbered copy, by the time they carry.
//
// Only copies that pass a cheap check count towards the number kept: a
// damaged or unreadable one never pushes out a good one. One is deleted only
// once enough good copies made after it remain; the copy just made is never
// deleted.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora::Retention {

// When a copy was made, as recorded with it.
struct Made {
    int64_t number = 0; // the making number; 0 when none is recorded
    int64_t atMs = 0;   // the clock's reading then, ms since the epoch
};

// One kept copy as the rotation sees it.
struct Copy {
    QString path;
    bool good = false; // passed its kind's cheap check
    Made made;         // atMs: the recorded time, else the file's modification time
};

// Newest made first: by making number, then by time, then by name.
void rank(std::vector<Copy>& copies);

// The copies to delete so that the `keep` newest good ones remain, counting
// `justMade` (never deleted) as one of them. A copy that is not good stays
// while it ranks above the oldest good copy kept; below it everything goes.
QStringList surplus(std::vector<Copy> copies, int keep, const QString& justMade);

// The making number of the next copy among these.
int64_t nextNumber(const std::vector<Copy>& copies);

// The record of a copy that cannot hold one inside: a small file beside it,
// "<path>.made". Writing answers false on failure (the copy then ranks as
// one made by an older version).
QString recordOf(const QString& path);
bool writeRecord(const QString& path, const Made& made);
std::optional<Made> readRecord(const QString& path);

// Whether a file is a whole SQLite database by its header and its length
// (a copy cut short, or not a database at all, is not): reads 100 bytes.
bool wholeDatabase(const QString& path);

// The file's modification time, ms since the epoch (0 when unknown).
int64_t modifiedMs(const QString& path);

} // namespace tillora::Retention
