/*
 * Keeps scans as files under the data folder with one database row each, and reads those rows back
 * a page at a time. attachScan checks the source, reserves a name, copies the bytes and only then
 * stores the row, so a row is not written before its file is complete; when the copy or the store
 * fails, the file is removed. Rows hold a path relative to the data folder, and scanFullPath turns
 * it into a full one only if it stays in the scans folder.
 */
#include "pharmacy/rx_scans_data.h"

#include "desk/kit/dialog.h"
#include "store/db_writer.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tillora {

const QStringList& scanExtensions() {
    // Lower case because attachScan compares a lower-cased suffix. The open dialog takes its
    // filter from this list too; scanIsImage has a list of its own, so a new image type may need
    // adding there as well.
    static const QStringList extensions = {"jpg", "jpeg", "png", "pdf", "bmp", "tif", "tiff"};
    return extensions;
}

QString scanFolder(const QString& dataDir) {
    // attachScan spells the same two folders into the stored path. Change both together, or
    // scanFullPath will refuse the rows.
    return QDir(dataDir).filePath(QStringLiteral("uploads") + QLatin1Char('/') + QStringLiteral("rx"));
}

// Compares cleaned paths first, then resolved ones. With the data folder "/data",
// "uploads/rx/17.png" becomes "/data/uploads/rx/17.png" and is accepted, while
// "uploads/rx/../../17.png" cleans to "/data/17.png" and is refused.
std::optional<QString> scanFullPath(const QString& dataDir, const QString& stored) {
    if (dataDir.isEmpty() || stored.trimmed().isEmpty() || QDir::isAbsolutePath(stored)) return std::nullopt;
    const QString folder = QDir::cleanPath(QDir(scanFolder(dataDir)).absolutePath());
    const QString full = QDir::cleanPath(QDir(dataDir).absoluteFilePath(QDir::fromNativeSeparators(stored)));
    // The slash matters: without it a neighbouring folder such as "uploads/rx-old" would match as
    // well.
    if (!full.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
    // A link inside the folder that points out of it is refused too.
    const QFileInfo info(full);
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        // The folder is resolved too, since the data folder may itself be reached through a link
        // and a resolved file would then never start with the unresolved folder.
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        // An unresolved folder is empty, which would leave "/" as the prefix and let any absolute
        // path through.
        if (realFolder.isEmpty() || !real.startsWith(realFolder + QLatin1Char('/'))) return std::nullopt;
    }
    return full;
}

bool scanIsImage(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png") ||
           ext == QLatin1String("bmp");
}

// Gives none rather than an error, so that the tile can fall back to its icon. For a box of 260 x
// 170, an image of 4000 x 3000 is decoded at 226 x 170; one of 10000 x 10 would shrink to 260 x 0
// and is raised to 260 x 1.
std::optional<QImage> scanThumbnail(const QString& fullPath, const QSize& box) {
    if (!scanIsImage(fullPath) || !QFileInfo::exists(fullPath)) return std::nullopt;
    QImageReader reader(fullPath);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Widened before multiplying, as 60000 x 50000 pixels overflow a 32-bit int. The size is
    // invalid when the reader cannot tell it, and such a file gets no preview.
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPreviewPixels) return std::nullopt;
    // Decoded straight at the preview's size, never whole.
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

namespace {

// A free name in the folder: the stamp, then the stamp with "-2", "-3" …
// Made by creating the file exclusively, so two attachments never share one.
QString reserveName(const QString& folder, const QString& stamp, const QString& ext) {
    for (int n = 1; n < 10000; ++n) {
        const QString name = (n == 1 ? stamp : stamp + QStringLiteral("-%1").arg(n)) + ext;
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
    }
    // An open that fails for another reason, such as a folder that cannot be written, also counts
    // as a taken name and ends here after 9999 tries.
    throw FormatError(TLT("The scan could not be saved: no free file name."));
}

} // namespace

int64_t attachScan(Db& db, const QString& dataDir, int64_t businessId, int64_t userId, const QString& userName,
                   const ScanAttachment& scan) {
    const QFileInfo source(scan.source);
    const QString ext = source.suffix().toLower();
    // Every check comes before the folder is made or a name reserved, so a refused file leaves
    // nothing behind.
    if (!scanExtensions().contains(ext))
        throw FormatError(tlFill(TLT("Choose a scan of type %1."), {scanExtensions().join(QStringLiteral(", "))}));
    if (!source.isFile() || !source.isReadable()) throw FormatError(TLT("The chosen file cannot be read."));
    if (source.size() > kMaxScanBytes)
        throw FormatError(tlFill(TLT("The scan is larger than %1 MB. Scan it at a lower resolution."), {QString::number(kMaxScanBytes / (1024 * 1024))}));
    if (dataDir.isEmpty()) throw FormatError(TLT("The data folder is not known."));

    const QString folder = scanFolder(dataDir);
    if (!QDir().mkpath(folder)) throw FormatError(TLT("The scans folder could not be made."));
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString name = reserveName(folder, stamp, ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    const QString target = QDir(folder).filePath(name);
    // The reserved empty file is filled with the scan's bytes.
    bool copied = false;
    {
        // Both files live in this block so that they are closed before a failed copy is removed;
        // some systems do not delete an open file.
        QFile in(scan.source);
        QFile out(target);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            copied = true;
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                // An empty chunk before the end means the read failed. Without this test the loop
                // would go round forever.
                if (chunk.isEmpty() && !in.atEnd()) {
                    copied = false;
                    break;
                }
                if (out.write(chunk) != chunk.size()) {
                    copied = false;
                    break;
                }
            }
            // Written bytes may still sit in the buffer, so a full disk can show only at the
            // flush.
            copied = copied && out.flush();
        }
    }
    if (!copied) {
        QFile::remove(target);
        throw FormatError(TLT("The scan could not be copied into the data folder."));
    }
    const QString relative = QDir::toNativeSeparators(QStringLiteral("uploads/rx/") + name);
    try {
        int64_t id = 0;
        DbWriter::write(db.path(), [&](Db& w) {
            w.run("INSERT INTO rx_scans (business_id, rx_id, party_id, patient, note, path, created_by, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {businessId, scan.rxId, scan.partyId, scan.patient.trimmed().toStdString(), scan.note.trimmed().toStdString(),
                    relative.toStdString(), userName.toStdString(), tlNow().toStdString()});
            // Taken before auditRecord, since a further insert on this connection would change the
            // last id.
            id = w.lastInsertId();
            auditRecord(w, TLT("Attached prescription scan"), businessId, scan.patient.trimmed(), userId, userName);
        });
        return id;
    } catch (...) {
        // The row was not stored, so nothing would refer to the copy. The error itself goes on to
        // the caller.
        QFile::remove(target);
        throw;
    }
}

ScanPage loadScans(Db& db, int64_t businessId, const QString& search, int limit, int offset) {
    // Shared by the count and the page, so the total always speaks of the same rows. The LEFT JOIN
    // keeps scans that are linked to no prescription; their rx_no is null and they can still match
    // by patient or note.
    const std::string where = " FROM rx_scans s LEFT JOIN prescriptions p ON p.id = s.rx_id WHERE s.business_id = ?";
    const QString s = search.trimmed();
    Args args{businessId};
    std::string filter;
    if (!s.isEmpty()) {
        filter = " AND (s.patient LIKE ? OR s.note LIKE ? OR p.rx_no LIKE ?)";
        const std::string like = "%" + s.toStdString() + "%";
        args.insert(args.end(), {like, like, like});
    }
    ScanPage page;
    page.total = db.count("SELECT COUNT(*)" + where + filter, args);
    // A copy, because the limit and offset belong to two placeholders that only the page query
    // has.
    Args paged = args;
    paged.insert(paged.end(), {static_cast<int64_t>(limit), static_cast<int64_t>(offset)});
    page.rows = db.query("SELECT s.*, p.rx_no, p.prescriber_name" + where + filter + " ORDER BY s.id DESC LIMIT ? OFFSET ?",
                         paged);
    return page;
}

ScanChoices loadScanChoices(Db& db, int64_t businessId) {
    ScanChoices out;
    out.prescriptions = db.query("SELECT id, rx_no, patient_name, party_id, rx_date FROM prescriptions WHERE business_id = ? "
                                 "ORDER BY id DESC LIMIT 200",
                                 {businessId});
    // IS NOT also keeps parties whose type is null, which <> would drop.
    out.customers = db.query(
        "SELECT id, name, phone FROM parties WHERE business_id = ? AND type IS NOT 'Supplier' ORDER BY name", {businessId});
    return out;
}

} // namespace tillora
