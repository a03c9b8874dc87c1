#pragma once

// Prescription scans: copies of scanned prescriptions under the data folder's
// "uploads/rx", one rx_scans row each. Every path read from a row is resolved
// and used only when it stays inside that folder.

#include "store/db.h"
#include "store/json.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tillora {

// The extensions a scan may have (lower case, without the dot).
const QStringList& scanExtensions();
// The largest file attached, in bytes.
constexpr qint64 kMaxScanBytes = 25LL * 1024 * 1024;
// The most pixels a preview decodes from (a larger image shows the PDF icon).
constexpr qint64 kMaxPreviewPixels = 60LL * 1000 * 1000;
// Scans listed at a time.
constexpr int kScanPage = 200;

// "uploads/rx" under the data folder.
QString scanFolder(const QString& dataDir);

// The full path of a stored relative path, or none when it is empty or would
// lead outside the scans folder ("../", an absolute path, a link out).
std::optional<QString> scanFullPath(const QString& dataDir, const QString& stored);

// Whether the scan's extension is one the preview draws as an image.
bool scanIsImage(const QString& path);

// A preview of an image scan at most `box` large, decoded at that size; none
// when the file is missing, not an image or larger than kMaxPreviewPixels.
std::optional<QImage> scanThumbnail(const QString& fullPath, const QSize& box);

// What an attachment records.
struct ScanAttachment {
    QString source;  // the chosen file
    Json rxId;       // integer or null
    Json partyId;    // integer or null
    QString patient; // trimmed when stored
    QString note;    // trimmed when stored
};

// Copies the file under a name of its own (the time in milliseconds and the
// lower-case extension; "-2", "-3" … added when that name is taken, never
// replacing a file), then stores the row and its activity row in one
// transaction; a failed store removes the copy. FormatError for a file of
// another type, too large or unreadable. The new row's id.
int64_t attachScan(Db& db, const QString& dataDir, int64_t businessId, int64_t userId, const QString& userName,
                   const ScanAttachment& scan);

// One page of the scans of a business, newest first, with the linked
// prescription's rx_no and prescriber_name; `search` (trimmed) matches the
// patient, the note or the rx_no.
struct ScanPage {
    std::vector<Json> rows;
    int64_t total = 0;
};
ScanPage loadScans(Db& db, int64_t businessId, const QString& search, int limit = kScanPage, int offset = 0);

// What an attachment may link to: the newest 200 prescriptions (id, rx_no,
// patient_name, party_id, rx_date) and every customer (id, name, phone) by
// name.
struct ScanChoices {
    std::vector<Json> prescriptions;
    std::vector<Json> customers;
};
ScanChoices loadScanChoices(Db& db, int64_t businessId);

} // namespace tillora
