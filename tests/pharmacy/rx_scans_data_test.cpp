// Prescription scans on disk and in the database: names that never collide
// or overwrite, paths that never lead out of the scans folder, refused
// types and sizes, the row and its activity row together (the copy removed
// when the row fails), bounded previews and the paged, searched list.
#include "desk/kit/dialog.h"
#include "pharmacy/rx_scans_data.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Fixture that gives each test two businesses and the scans table in the database that OfflineDb
// opens. db points at the object OfflineDb::open() returns by reference, so the fixture neither
// owns nor deletes it.
class RxScans : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        data = OfflineDb::dataDir();
        db->run("INSERT INTO businesses (id, companyName) VALUES (1, 'Afya'), (2, 'Other')");
        // IF NOT EXISTS lets this line stand whether or not opening the database has already made
        // the table.
        db->exec("CREATE TABLE IF NOT EXISTS rx_scans (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, "
                 "rx_id INTEGER, party_id INTEGER, patient TEXT, note TEXT, path TEXT, created_by TEXT, created_at TEXT)");
    }
    // The format is given apart from the name, so a file can carry any extension, such as the
    // upper-case one in b.JPG. The helper returns a value, so it has to use EXPECT: the ASSERT
    // macros need a void function.
    QString image(const QString& name, const char* format, QSize size = QSize(40, 30)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString path = QDir(root()).filePath(name);
        EXPECT_TRUE(img.save(path, format)) << name.toStdString();
        return path;
    }
    // The QFile closes when it goes out of scope, so the bytes are flushed before a caller uses
    // the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Attaches for business 1 and user 7. A default Json is null, meaning no prescription, and the
    // note is padded with spaces on purpose.
    int64_t attach(const QString& source, const QString& patient = {}, const Json& rx = Json()) {
        return attachScan(*db, data, 1, 7, QStringLiteral("Wanjiru"), {source, rx, Json(), patient, QStringLiteral(" note ")});
    }
    QString pathOf(int64_t id) { return QString::fromStdString(db->text("SELECT path FROM rx_scans WHERE id = ?", {id})); }
    Db* db = nullptr;
    QString data;
};

TEST_F(RxScans, attachments_in_the_same_millisecond_get_names_of_their_own) {
    const QString png = image("a.png", "PNG");
    const QString jpg = image("b.JPG", "JPEG");
    // The length is given because the bytes include a zero; built from the literal alone, the
    // array would stop after three bytes.
    const QString tif = file("c.TIF", QByteArray("II*\0", 4)); // copied as it is; no TIFF writer needed
    std::vector<int64_t> ids;
    // One source is attached five times in a tight loop, so a name taken from the source or the
    // clock alone would repeat. The spaces around the patient are there for the trimming check
    // further down.
    for (int i = 0; i < 5; ++i) ids.push_back(attach(png, QStringLiteral("  Amina  ")));
    ids.push_back(attach(jpg));
    ids.push_back(attach(tif));
    QStringList names;
    for (int64_t id : ids) {
        const QString p = pathOf(id);
        EXPECT_TRUE(p.startsWith(QDir::toNativeSeparators("uploads/rx/"))) << p.toStdString();
        EXPECT_FALSE(names.contains(p));
        names << p;
        ASSERT_TRUE(scanFullPath(data, p));
        EXPECT_TRUE(QFile::exists(*scanFullPath(data, p)));
    }
    // Ids 0 to 4 are the PNG copies, 5 the JPEG and 6 the TIFF. The sources end in .JPG and .TIF,
    // so the copies must carry the extension in lower case.
    EXPECT_TRUE(names[5].endsWith(".jpg"));
    EXPECT_TRUE(names[6].endsWith(".tif"));
    // Five, one and one copies make seven files; an overwritten copy would show up here as a
    // smaller number.
    EXPECT_EQ(QDir(scanFolder(data)).entryList(QDir::Files).size(), 7);
    EXPECT_EQ(db->text("SELECT patient FROM rx_scans WHERE id = ?", {ids[0]}), "Amina");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM audit_log WHERE action = 'Attached prescription scan'"), 7);
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(RxScans, refused_files_leave_nothing_behind) {
    const QString wrongType = file("notes.txt", "hello");
    QFile big(QDir(root()).filePath("huge.pdf"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte past the limit is the smallest size that must be refused. resize() sets the length
    // without the test having to build that much content in memory.
    ASSERT_TRUE(big.resize(kMaxScanBytes + 1));
    big.close();
    for (const QString& source : {wrongType, big.fileName(), QDir(root()).filePath("missing.png")})
        EXPECT_THROW(attach(source), FormatError) << source.toStdString();
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM rx_scans"), 0);
    EXPECT_TRUE(QDir(scanFolder(data)).entryList(QDir::Files).isEmpty());
}

TEST_F(RxScans, a_failed_row_removes_its_copy_and_its_activity_row) {
    // The trigger makes the insert fail inside the database, after the source itself has proved
    // acceptable, which is the only point where a copy could be left without a row.
    db->exec("CREATE TRIGGER refuse BEFORE INSERT ON rx_scans BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(attach(image("a.png", "PNG")));
    EXPECT_TRUE(QDir(scanFolder(data)).entryList(QDir::Files).isEmpty());
    // The activity row must be absent too, whichever of the two rows is written first.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM audit_log WHERE action = 'Attached prescription scan'"), 0);
}

TEST_F(RxScans, stored_paths_outside_the_scans_folder_are_never_resolved) {
    // Nothing is attached in this test, so the folder has to be made by hand before a link can be
    // placed in it.
    QDir().mkpath(scanFolder(data));
    // The answer depends on where the path ends up, not on whether it contains "..":
    // uploads/rx/../rx/2.png comes back inside and resolves. The file need not exist, as 1.png
    // shows, and the folder itself is not a scan.
    const std::pair<const char*, bool> cases[] = {
        {"uploads/rx/1.png", true},          {"uploads/rx/../../tillora_offline.db", false},
        {"../outside.png", false},           {"uploads/rx/../rx/2.png", true},
        {"uploads/other/3.png", false},      {"/etc/passwd", false},
        {"", false},                         {"uploads/rx", false},
    };
    for (const auto& [stored, inside] : cases)
        EXPECT_EQ(scanFullPath(data, QString::fromUtf8(stored)).has_value(), inside) << stored;
    EXPECT_FALSE(scanFullPath(QString(), QStringLiteral("uploads/rx/1.png")));
    // A link inside the folder that points out of it.
    const QString outside = file("secret.png", "x");
    // The link's own path looks just like the accepted 1.png, so comparing path text is not
    // enough: the link's target has to be followed to see that it lies outside.
    ASSERT_TRUE(QFile::link(outside, QDir(scanFolder(data)).filePath("link.png")));
    EXPECT_FALSE(scanFullPath(data, QStringLiteral("uploads/rx/link.png")));
}

TEST_F(RxScans, previews_decode_small_and_refuse_what_is_not_an_image_or_too_large) {
    // Fitted to 240 by 170 with its shape kept, 1600 by 1200 comes to about 227 by 170. Only the
    // two upper bounds are checked.
    const auto thumb = scanThumbnail(image("big.png", "PNG", QSize(1600, 1200)), QSize(240, 170));
    ASSERT_TRUE(thumb);
    EXPECT_LE(thumb->width(), 240);
    EXPECT_LE(thumb->height(), 170);
    EXPECT_FALSE(scanThumbnail(file("fake.png", "this is not a picture"), QSize(240, 170)));
    EXPECT_FALSE(scanThumbnail(file("scan.tif", QByteArray("II*\0", 4)), QSize(240, 170)));         // drawn as the PDF icon
    EXPECT_FALSE(scanThumbnail(QDir(root()).filePath("gone.png"), QSize(240, 170)));  // missing
    // A 10,000 x 10,000 image is past the pixel limit: not decoded at all.
    QImage huge(10000, 10000, QImage::Format_Mono);
    // At one bit per pixel the image takes about 12.5 MB, where 32 bits would take 400 MB. Its
    // pixels are undefined until filled.
    huge.fill(0);
    const QString hugePath = QDir(root()).filePath("huge.png");
    ASSERT_TRUE(huge.save(hugePath, "PNG"));
    EXPECT_FALSE(scanThumbnail(hugePath, QSize(240, 170)));
}

TEST_F(RxScans, the_list_searches_patient_note_and_rx_number_and_pages) {
    db->run("INSERT INTO prescriptions (id, business_id, rx_no, patient_name, prescriber_name) VALUES (5, 1, 'RX-0042', 'Amina', 'Dr Otieno')");
    const QString png = image("a.png", "PNG");
    attach(png, QStringLiteral("Amina"), Json(5));
    attach(png, QStringLiteral("Baraka"));
    // The same patient name under business 2 must stay out of the counts below, which all ask for
    // business 1.
    attachScan(*db, data, 2, 7, QStringLiteral("W"), {png, Json(), Json(), QStringLiteral("Amina"), {}});
    EXPECT_EQ(loadScans(*db, 1, {}).total, 2);
    EXPECT_EQ(loadScans(*db, 1, QStringLiteral("0042")).rows.size(), 1u);
    EXPECT_EQ(loadScans(*db, 1, QStringLiteral("0042")).rows[0]["rx_no"], "RX-0042");
    EXPECT_EQ(loadScans(*db, 1, QStringLiteral("Otieno")).total, 0); // the prescriber is not searched
    // A page of one row from offset 0: total still counts both matches, not just the row returned.
    const ScanPage first = loadScans(*db, 1, {}, 1, 0);
    EXPECT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.total, 2);
    EXPECT_EQ(first.rows[0]["patient"], "Baraka"); // newest first
    // A prescription deleted later leaves its scan without an Rx number.
    db->run("DELETE FROM prescriptions WHERE id = 5");
    // The scan row holds only rx_id, so the number is looked up at reading time. The lookup must
    // keep scans whose prescription is gone, or this one would drop out of the list.
    EXPECT_TRUE(loadScans(*db, 1, QStringLiteral("Amina")).rows[0]["rx_no"].is_null());
}

} // namespace
} // namespace tillora::test
