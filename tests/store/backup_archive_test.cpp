// The backup archive: written from the disk, read back, and a hostile corpus
// made here that must be refused case by case with nothing landing outside
// the staging folder.
#include "store/backup_archive.h"
#include "store/db.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tillora {
namespace {

using test::readFile;
using test::writeFile;

// Every path under a folder, "/"-separated, sorted.
QStringList tree(const QString& folder) {
    QStringList out;
    // System brings in broken links and special files. Links to folders are listed but not
    // entered, as FollowSymlinks is not set. Folders are listed too, so an empty result means that
    // not even a bare folder was made.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare the whole list.
    out.sort();
    return out;
}

// A small real database, as the backup's first entry.
QByteArray smallDatabase(const QString& scratch) {
    const QString path = QDir(scratch).filePath("made.db");
    // A file left by an earlier call already has table t, and CREATE TABLE would fail on it.
    QFile::remove(path);
    {
        // The handle lives in a block of its own so that it is gone before the file is read back.
        auto db = Db::open(path);
        db->exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
    }
    return readFile(path);
}

// One entry of a hand-made archive.
struct Raw {
    QByteArray name;
    QByteArray bytes;
    // The whole Unix mode with its type bits: 0100644 is a regular file, 0120777 a link, 0060644 a
    // block device and 040755 a folder.
    zip_uint32_t unixMode = 0100644; // 0: the attributes left as libzip sets them
};

// Writes entries with libzip directly, as another tool might.
void makeZip(const QString& path, const std::vector<Raw>& entries) {
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // An ASSERT in a helper leaves the helper only. The calling test is marked as failed but runs
    // on.
    ASSERT_NE(z, nullptr);
    for (const Raw& e : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it as late as
        // zip_close, so the entries must stay alive until then.
        zip_source_t* src = zip_source_buffer(z, e.bytes.constData(), static_cast<zip_uint64_t>(e.bytes.size()), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t i = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name.constData() << ": " << zip_strerror(z);
        // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift
        // by 16 in the call.
        if (e.unixMode)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
    }
    // The archive is really written here, so errors in the sources show up at this point and not
    // when the entries are added.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// Replaces every occurrence of a byte string in a file (same length), to
// make archives that no honest writer makes.
void patch(const QString& path, const QByteArray& from, const QByteArray& to) {
    // With equal lengths the offsets stored in the archive stay true. A name stands in both the
    // local header and the central directory, and both copies are changed.
    ASSERT_EQ(from.size(), to.size());
    QByteArray bytes = readFile(path);
    // Without a match the test would go on with an unpatched archive and prove nothing.
    ASSERT_TRUE(bytes.contains(from));
    bytes.replace(from, to);
    writeFile(path, bytes);
}

// Gives each test a temporary folder that goes away with the fixture. Archives and sources lie
// beside the staging folder in it, so a file that climbs one level out of staging lands where a
// test can look for it.
class BackupArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Returns the same path each time but emptied, so a second call throws away what the previous
    // unpack left there.
    QString staging() {
        const QString s = at("staging");
        QDir(s).removeRecursively();
        QDir().mkpath(s);
        return s;
    }
    QByteArray database() { return smallDatabase(dir.path()); }
};

TEST_F(BackupArchiveTest, writes_the_database_and_uploads_and_reads_them_back_whole) {
    const QString data = at("data");
    writeFile(data + "/tillora_offline.db", database());
    writeFile(data + "/uploads/logo.png", QByteArray(5000, 'L'));
    writeFile(data + "/uploads/rx/scan 1.jpg", QByteArray(70000, 'S'));
    const auto uploads = BackupArchive::uploadSources(data + "/uploads");
    // The database is put in front of the uploads, and the list of names expected below depends on
    // that order.
    std::vector<ArchiveSource> sources{{"tillora.db", data + "/tillora_offline.db"}};
    sources.insert(sources.end(), uploads.begin(), uploads.end());

    std::vector<double> seen;
    const QString zip = at("Tillora-Backup-2026-12-15-0100.zip");
    // The callback's result decides whether the write goes on: false continues, true cancels.
    BackupArchive::write(zip, sources, 1765760400, [&](double d) {
        seen.push_back(d);
        return false;
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);

    ArchiveReader reader(zip);
    QStringList names;
    for (const auto& e : reader.entries()) names << e.name;
    EXPECT_EQ(names, (QStringList{"tillora.db", "uploads/logo.png", "uploads/rx/scan 1.jpg"}));
    EXPECT_EQ(reader.sha256(*reader.find("tillora.db")), BackupArchive::fileSha256(data + "/tillora_offline.db"));

    // Entries carry mode 0644, deflate and the time of writing.
    int error = 0;
    // Opened with libzip directly, so the attributes are judged by something other than the reader
    // under test.
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    for (zip_uint64_t i = 0; i < 3; ++i) {
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        zip_file_get_external_attributes(z, i, 0, &opsys, &attr);
        EXPECT_EQ(opsys, ZIP_OPSYS_UNIX);
        // The shift brings down the Unix mode and the mask drops the file type, leaving the
        // permission bits: 0100644 becomes 0644.
        EXPECT_EQ((attr >> 16) & 0777, 0644u);
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        // The classic zip time field counts in steps of two seconds, so the time read back may be
        // off by that much.
        EXPECT_NEAR(static_cast<double>(st.mtime), 1765760400.0, 2.0);
    }
    // Closes the archive without writing anything to it.
    zip_discard(z);

    const QString s = staging();
    const StagedBackup staged = BackupArchive::unpack(zip, s);
    EXPECT_EQ(staged.database, QDir(s).filePath("tillora.db"));
    // Uploads are reported relative to the uploads folder, without the prefix their entries carry
    // in the archive.
    EXPECT_EQ(staged.uploads, (QStringList{"logo.png", "rx/scan 1.jpg"}));
    EXPECT_EQ(readFile(staged.database), readFile(data + "/tillora_offline.db"));
    EXPECT_EQ(readFile(s + "/uploads/rx/scan 1.jpg"), QByteArray(70000, 'S'));
}

// Pictures and scans are packed already: deflating them costs the backup
// seconds of the processor for nothing. Such files are stored as they are,
// files that pack are deflated, and both come back byte for byte.
TEST_F(BackupArchiveTest, files_that_do_not_pack_are_stored_and_come_back_whole) {
    const QString data = at("data");
    writeFile(data + "/tillora_offline.db", database());
    QByteArray noise(300000, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. fillRange counts 32-bit words: 300,000 / 4
    // = 75,000, with no remainder, so no byte of the uninitialised array is left unset.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(data + "/uploads/rx/scan.jpg", noise);
    writeFile(data + "/uploads/rx/note.txt", QByteArray(300000, 'n'));
    writeFile(data + "/uploads/tiny.png", noise.left(100)); // too short to judge: deflated
    const auto uploads = BackupArchive::uploadSources(data + "/uploads");
    std::vector<ArchiveSource> sources{{"tillora.db", data + "/tillora_offline.db"}};
    sources.insert(sources.end(), uploads.begin(), uploads.end());
    const QString zip = at("Tillora-Backup-2026-12-15-0100.zip");
    BackupArchive::write(zip, sources, 1765760400);

    int error = 0;
    // ZIP_CHECKCONS has libzip compare the headers with one another, so a stored entry with wrong
    // sizes or a wrong method would fail to open here.
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(z, nullptr);
    const struct {
        const char* name;
        zip_uint16_t method;
    } expected[] = {{"tillora.db", ZIP_CM_DEFLATE},
                    {"uploads/rx/note.txt", ZIP_CM_DEFLATE},
                    {"uploads/rx/scan.jpg", ZIP_CM_STORE},
                    {"uploads/tiny.png", ZIP_CM_DEFLATE}};
    for (const auto& e : expected) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat(z, e.name, 0, &st), 0) << e.name;
        EXPECT_EQ(st.comp_method, e.method) << e.name;
    }
    zip_discard(z);

    const QString s = staging();
    const StagedBackup staged = BackupArchive::unpack(zip, s);
    EXPECT_EQ(readFile(staged.database), readFile(data + "/tillora_offline.db"));
    EXPECT_EQ(readFile(s + "/uploads/rx/scan.jpg"), noise);
    EXPECT_EQ(readFile(s + "/uploads/rx/note.txt"), QByteArray(300000, 'n'));
    EXPECT_EQ(readFile(s + "/uploads/tiny.png"), noise.left(100));
}

// The archive is written beside the target and renamed over it: a file
// standing at the target is replaced whole, and a link left where the
// archive is written is removed, never written through.
TEST_F(BackupArchiveTest, the_archive_replaces_the_target_whole_and_writes_through_no_link) {
    // These bytes are no database. Neither the write nor the opening of the reader objects to
    // that; the content is judged when the archive is unpacked.
    writeFile(at("src/db.bin"), QByteArray(200000, 'd'));
    writeFile(at("home/victim.txt"), "keep me");
    QDir().mkpath(at("out"));
    const QString zip = at("out/Tillora-Backup-2026-12-15-0100.zip.part");
    writeFile(zip, "an older, broken archive");
    // The link is planted at the target's name plus .writing, the place where the archive is built
    // before the rename. Opening that path without removing the link first would overwrite the
    // victim file.
    ASSERT_EQ(::symlink(QFile::encodeName(at("home/victim.txt")).constData(), QFile::encodeName(zip + ".writing").constData()),
              0);
    BackupArchive::write(zip, {{"tillora.db", at("src/db.bin")}}, 0);

    EXPECT_EQ(readFile(at("home/victim.txt")), QByteArray("keep me"));
    // One name is left: both the link and the working file are gone, and the old target has been
    // replaced.
    EXPECT_EQ(tree(at("out")), QStringList{"Tillora-Backup-2026-12-15-0100.zip.part"});
    ArchiveReader reader(zip);
    EXPECT_EQ(reader.sha256(*reader.find("tillora.db")), BackupArchive::fileSha256(at("src/db.bin")));
}

// Nothing is left out in silence: every file not packed is named with why.
TEST_F(BackupArchiveTest, the_uploads_listing_follows_no_link_packs_no_name_the_reader_refuses_and_names_what_it_leaves_out) {
    const QString data = at("data");
    writeFile(data + "/uploads/a.png", "a");
    writeFile(data + "/uploads/rx/b.pdf", "b");
    writeFile(at("home/secret.txt"), "patient data of another folder");
    // A listing that followed this link would pack files from outside the data folder, and the
    // link in rx would send it round in circles.
    ASSERT_EQ(::symlink(QFile::encodeName(at("home")).constData(), QFile::encodeName(data + "/uploads/home").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(at("home/secret.txt")).constData(),
                        QFile::encodeName(data + "/uploads/secret.txt").constData()),
              0);
    // A loop: a link to the folder itself.
    ASSERT_EQ(::symlink(QFile::encodeName(data + "/uploads").constData(), QFile::encodeName(data + "/uploads/rx/loop").constData()), 0);
    // Opening a pipe for reading waits for a writer, so it has to be recognised by its type and
    // not by trying to read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(data + "/uploads/pipe").constData(), 0600), 0);
    QString deep = "uploads";
    for (int i = 0; i < 40; ++i) deep += "/d";
    // No disk takes a name past 255 bytes; a path of long folder names goes past 1,024.
    QString longPath = "uploads";
    // Five names of 250 letters, each with its slash, after the 7 letters of uploads: 7 + 5 * 251
    // = 1,262 bytes, while each single name stays under the disk's 255.
    for (int i = 0; i < 5; ++i) longPath += "/" + QString(250, QChar('a' + i));
    const struct {
        QString inside; // the file's path inside the data folder
        const char* why;
    } refused[] = {
        {"uploads/aux.jpg", "a device name"},
        {"uploads/a:b.jpg", "a colon"},
        {"uploads/trailing.", "a trailing dot"},
        {longPath + "/scan.jpg", "a path longer than 1,024 bytes"},
        {deep + "/scan.jpg", "more than 31 folders deep"},
    };
    for (const auto& r : refused) writeFile(data + "/" + r.inside, "x");

    std::vector<LeftOutFile> left;
    QStringList names;
    for (const auto& s : BackupArchive::uploadSources(data + "/uploads", &left)) names << s.name;
    EXPECT_EQ(names, (QStringList{"uploads/a.png", "uploads/rx/b.pdf"}));
    // Keyed by path, so the checks don't depend on the order in which the folder is walked.
    std::map<QString, QString> why;
    for (const LeftOutFile& f : left) why[f.path] = f.why;
    for (const auto& r : refused) {
        SCOPED_TRACE(r.inside.left(60).toStdString());
        ASSERT_TRUE(why.count(r.inside));
        // The reason has two parts, a fixed opening and the rule that the name breaks. They are
        // checked apart.
        EXPECT_TRUE(why[r.inside].startsWith("a name a backup cannot hold")) << why[r.inside].toStdString();
        EXPECT_TRUE(why[r.inside].contains(r.why)) << why[r.inside].toStdString();
    }
    EXPECT_EQ(why["uploads/home"], "a link to a folder; links are not backed up");
    EXPECT_EQ(why["uploads/secret.txt"], "a link; links are not backed up");
    EXPECT_EQ(why["uploads/rx/loop"], "a link to a folder; links are not backed up");
    EXPECT_EQ(why["uploads/pipe"], "not an ordinary file");
    // Five refused names plus the two links, the loop and the pipe make 9. The count is taken from
    // the list and not the map, so a file reported twice would show.
    EXPECT_EQ(left.size(), std::size(refused) + 4);

    // An uploads folder that is itself a link is not listed at all, and says so.
    ASSERT_EQ(::symlink(QFile::encodeName(at("home")).constData(), QFile::encodeName(at("linked")).constData()), 0);
    // Emptied so that the count below covers this call alone.
    left.clear();
    EXPECT_TRUE(BackupArchive::uploadSources(at("linked"), &left).empty());
    ASSERT_EQ(left.size(), 1u);
    // The folder is reported as uploads although it is called linked on the disk, because paths
    // are given as they would stand in the archive.
    EXPECT_EQ(left[0].path, "uploads");
    EXPECT_EQ(left[0].why, "the uploads folder is a link to " + at("home") + "; nothing in it was backed up");
}

TEST_F(BackupArchiveTest, a_cancelled_or_failed_write_leaves_no_archive_and_no_temporary_file) {
    writeFile(at("src/big.bin"), QByteArray(4 * 1024 * 1024, 'x'));
    QDir().mkpath(at("out"));
    const QString zip = at("out/Tillora-Backup-2026-12-15-0100.zip.part");
    // The callback returns true once more than a tenth is done. A cancelled write throws the same
    // ArchiveError as a failed one, so callers have one path to handle.
    EXPECT_THROW(BackupArchive::write(zip, {{"tillora.db", at("src/big.bin")}}, 0, [](double d) { return d > 0.1; }),
                 ArchiveError);
    // The listing covers the target and anything written beside it, so a leftover working file
    // would fail this too.
    EXPECT_TRUE(tree(at("out")).isEmpty()) << tree(at("out")).join(", ").toStdString();

    // A source that vanished before the write.
    EXPECT_THROW(BackupArchive::write(zip, {{"tillora.db", at("src/missing.db")}}, 0), ArchiveError);
    EXPECT_TRUE(tree(at("out")).isEmpty()) << tree(at("out")).join(", ").toStdString();
}

TEST_F(BackupArchiveTest, entry_names_that_could_escape_or_misbehave_are_refused_before_anything_is_unpacked) {
    const QByteArray db = database();
    // Several of these are harmless on Linux and matter on Windows, where a backslash separates
    // folders, C: names a drive, and CON or nul.txt mean a device even with an extension. Windows
    // also drops a trailing dot or space, so two different names could end up as one file.
    QList<QByteArray> names = {
        "../evil.txt",         "uploads/../../evil.txt", "/tmp/evil.txt",     "C:\\evil.txt",     "C:evil.txt",
        "uploads\\..\\evil",  "uploads/./x.png",        "uploads//x.png",    "uploads/CON",      "uploads/nul.txt",
        "uploads/com1.png",   "uploads/LPT9",           "uploads/x.",        "uploads/x ",       "uploads/dir./x",
        "uploads/a\x01.png",  "./tillora.db",           "uploads/..",
    };
    // Past the caps on length and depth: a name no disk takes, a path past
    // 1,024 bytes of short-enough names, 32 parts, and 2,000 nested folders.
    names << "uploads/" + QByteArray(256, 'n') + ".png";
    QByteArray longPath = "uploads";
    // 7 + 5 * 211 = 1,062 bytes before the file name. No part is over 255, so the length of the
    // whole path is what counts here.
    for (int i = 0; i < 5; ++i) longPath += "/" + QByteArray(210, 'a' + i);
    names << longPath + "/x.png";
    QByteArray deep = "uploads";
    // uploads and 31 folders below it make 32, one more than the deepest path that the test of the
    // caps restores.
    for (int i = 0; i < 31; ++i) deep += "/d";
    names << deep + "/x.png";
    QByteArray nested = "uploads";
    for (int i = 0; i < 2000; ++i) nested += "/a";
    names << nested + "/x.png";
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString zip = at("bad.zip");
        // libzip will not write a control character: it is put in afterwards.
        QByteArray written = name;
        written.replace('\x01', '#');
        makeZip(zip, {{"tillora.db", db}, {written, "evil"}});
        if (written != name) patch(zip, written, name);
        const QString s = staging();
        try {
            BackupArchive::unpack(zip, s);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.message().startsWith("The backup holds a file name that is not allowed")) << e.message().toStdString();
        }
        // The database is a good one and comes first in the archive. Its absence from staging
        // shows that all the names are checked before the first entry is written.
        EXPECT_TRUE(tree(s).isEmpty());
        // From the staging folder, ../evil.txt and uploads/../../evil.txt both lead to this path.
        EXPECT_FALSE(QFileInfo::exists(at("evil.txt")));
    }
}

TEST_F(BackupArchiveTest, names_at_the_caps_on_length_and_depth_are_restored) {
    // uploads and 30 folders make 31, the deepest that is accepted. One more is refused in the
    // test above.
    QByteArray deep = "uploads";
    for (int i = 0; i < 30; ++i) deep += "/d";
    const QByteArray longName = "uploads/" + QByteArray(251, 'n') + ".png"; // 255 bytes
    const QByteArray sw = "uploads/" + QByteArray("d\xc3\xa9") + QByteArray(248, 'n') + ".png"; // 255 bytes, 254 letters
    makeZip(at("caps.zip"), {{"tillora.db", database()}, {deep + "/x.png", "deep"}, {longName, "long"}, {sw, "accented"}});
    const StagedBackup staged = BackupArchive::unpack(at("caps.zip"), staging());
    EXPECT_EQ(staged.uploads.size(), 3);
    EXPECT_EQ(readFile(at("staging/") + QString::fromUtf8(deep) + "/x.png"), "deep");
}

TEST_F(BackupArchiveTest, links_duplicates_and_names_equal_but_for_case_are_refused) {
    const QByteArray db = database();
    struct Case {
        const char* what;
        std::vector<Raw> entries;
        // Null leaves the archive as makeZip wrote it. Otherwise both texts must be set and
        // equally long.
        const char* patchFrom = nullptr;
        const char* patchTo = nullptr;
        QString message;
    };
    // A zip keeps a link's target as the entry's content and marks it as a link in the mode alone,
    // so the mode must be looked at before anything is written. Of two names that differ only in
    // case, the message gives the later one; on a disk that ignores case it would overwrite the
    // first. libzip won't add the same name twice, so the last case is written as tillora.dX and
    // renamed by patch.
    const std::vector<Case> cases = {
        {"link to a folder", {{"tillora.db", db}, {"uploads/home", "/home", 0120777}}, nullptr, nullptr,
         "The backup holds a link or special file (uploads/home); it is not restored."},
        {"link as the database", {{"tillora.db", "/etc/passwd", 0120777}}, nullptr, nullptr,
         "The backup holds a link or special file (tillora.db); it is not restored."},
        {"device file", {{"tillora.db", db}, {"uploads/dev", "", 0060644}}, nullptr, nullptr,
         "The backup holds a link or special file (uploads/dev); it is not restored."},
        {"database in two letter cases", {{"tillora.db", db}, {"TILLORA.DB", db}}, nullptr, nullptr,
         "The backup holds the same name more than once (TILLORA.DB)."},
        {"uploads in two letter cases", {{"tillora.db", db}, {"uploads/Scan.png", "a"}, {"uploads/scan.PNG", "b"}}, nullptr,
         nullptr, "The backup holds the same name more than once (uploads/scan.PNG)."},
        {"the database twice", {{"tillora.db", db}, {"tillora.dX", "SQLite format 3"}}, "tillora.dX", "tillora.db",
         "That file is not a readable zip archive."}, // libzip's own consistency check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = at("bad.zip");
        makeZip(zip, c.entries);
        if (c.patchFrom) patch(zip, c.patchFrom, c.patchTo);
        const QString s = staging();
        try {
            BackupArchive::unpack(zip, s);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(tree(s).isEmpty());
    }
}

TEST_F(BackupArchiveTest, files_that_are_not_backups_are_refused_with_a_message) {
    const QByteArray db = database();
    // A whole archive to cut short.
    makeZip(at("whole.zip"), {{"tillora.db", db}, {"uploads/a.png", QByteArray(20000, 'a')}});
    // The directory of a zip stands at its end, so the first half of this file has none.
    const QByteArray whole = readFile(at("whole.zip"));

    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        QString message;
    };
    // The messages tell how far a file got. One that libzip can't open is not a readable archive,
    // one without a tillora.db file is not a Tillora backup, and one whose tillora.db is empty or
    // starts with other bytes has no database in it.
    const std::vector<Case> cases = {
        {"zero bytes", [&](const QString& p) { writeFile(p, {}); }, "That file is not a readable zip archive."},
        {"text", [&](const QString& p) { writeFile(p, "hello, this is not a zip\n"); }, "That file is not a readable zip archive."},
        {"truncated", [&](const QString& p) { writeFile(p, whole.left(whole.size() / 2)); },
         "That file is not a readable zip archive."},
        {"missing", [&](const QString& p) { QFile::remove(p); }, "That file is not a readable zip archive."},
        {"a folder", [&](const QString& p) { QFile::remove(p); QDir().mkpath(p); }, "That file is not a readable zip archive."},
        {"no database entry", [&](const QString& p) { makeZip(p, {{"backup.db", db}, {"uploads/a.png", "a"}}); },
         "That file is not a Tillora backup."},
        {"database as a folder", [&](const QString& p) { makeZip(p, {{"tillora.db/", "", 040755}}); },
         "That file is not a Tillora backup."},
        {"empty database", [&](const QString& p) { makeZip(p, {{"tillora.db", ""}}); },
         "The backup's database is not a database file."},
        {"foreign database bytes", [&](const QString& p) { makeZip(p, {{"tillora.db", QByteArray(8192, 'Z')}}); },
         "The backup's database is not a database file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = at("case.zip");
        // The folder case leaves a folder at this path, which QFile::remove can't delete, and the
        // others leave a file. Both calls are made so that each case starts with nothing there.
        QDir(zip).removeRecursively();
        QFile::remove(zip);
        c.make(zip);
        const QString s = staging();
        try {
            BackupArchive::unpack(zip, s);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Whatever was written of a refused database stays in staging only.
        for (const QString& p : tree(s)) EXPECT_TRUE(p == "tillora.db") << p.toStdString();
    }
}

TEST_F(BackupArchiveTest, an_entry_lying_about_its_size_is_cut_at_what_it_states) {
    // Stored entries so the sizes in the headers can be changed in place: the
    // upload states 16 bytes and holds 4096.
    const QByteArray db = database();
    const QString zip = at("lying.zip");
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        const QByteArray body(4096, 'B');
        zip_file_add(z, "tillora.db", zip_source_buffer(z, db.constData(), db.size(), 0), 0);
        const zip_int64_t i = zip_file_add(z, "uploads/lie.png", zip_source_buffer(z, body.constData(), body.size(), 0), 0);
        // Deflate packs 4,096 equal bytes into far fewer, so the packed size is a different number
        // and the patch leaves it alone. Only the stated unpacked size becomes 16.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
        ASSERT_EQ(zip_close(z), 0);
    }
    // 4096 as a little-endian 32-bit size, in the local and the central header.
    const QByteArray real("\x00\x10\x00\x00", 4);
    const QByteArray lie("\x10\x00\x00\x00", 4);
    patch(zip, real, lie);
    const QString s = staging();
    try {
        BackupArchive::unpack(zip, s);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        // Either refusal will do: one that names the entry while it is unpacked, or one of the
        // archive as a whole when it is opened.
        EXPECT_TRUE(e.message().contains("uploads/lie.png") || e.message().startsWith("That file is not"))
            << e.message().toStdString();
    }
    // A missing file has size 0 here, so this also holds when nothing was written. What it rules
    // out is output beyond the 16 bytes stated.
    EXPECT_LE(QFileInfo(s + "/uploads/lie.png").size(), 16);
}

TEST_F(BackupArchiveTest, caps_on_entries_sizes_and_the_disk_refuse_before_unpacking) {
    const QByteArray db = database();
    const QString zip = at("big.zip");
    makeZip(zip, {{"tillora.db", db}, {"uploads/a.bin", QByteArray(300000, 'a')}, {"uploads/b.bin", QByteArray(300000, 'b')}});
    struct Case {
        const char* what;
        ArchiveLimits limits;
        QString message;
    };
    // Each case sets one cap and leaves the others at their defaults. Three entries exceed a cap
    // of 2. For the total, the database and a.bin stay below 500,000 bytes and b.bin takes the sum
    // past 600,000, so b.bin is the one named. The disk reserve of 2^60 bytes is more than a disk
    // has free.
    const std::vector<Case> cases = {
        {"entries", {.maxEntries = 2}, "The backup holds more than 2 files."},
        {"one file", {.maxFileBytes = 200000}, "The backup is too large to restore (uploads/a.bin)."},
        {"database", {.maxDatabaseBytes = 100}, "The backup is too large to restore (tillora.db)."},
        {"total", {.maxTotalBytes = 500000}, "The backup is too large to restore (uploads/b.bin)."},
        {"free disk", {.diskReserveBytes = int64_t(1) << 60}, "There is not enough free disk space to restore this backup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString s = staging();
        try {
            BackupArchive::unpack(zip, s, c.limits);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(tree(s).isEmpty());
    }
}

TEST_F(BackupArchiveTest, a_hundred_thousand_and_one_entries_are_refused) {
    const QString zip = at("many.zip");
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        // A single byte serves all the entries. It is not copied when added, so it must still
        // exist at zip_close.
        static const char one = 'x';
        // Counts from 0 up to and including 100,000, which makes 100,001 entries, one past the
        // cap.
        for (int i = 0; i <= 100000; ++i) {
            const QByteArray name = "uploads/" + QByteArray::number(i);
            zip_source_t* src = zip_source_buffer(z, &one, 1, 0);
            const zip_int64_t index = zip_file_add(z, name.constData(), src, 0);
            ASSERT_GE(index, 0);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    const QString s = staging();
    try {
        BackupArchive::unpack(zip, s);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        // The archive has no tillora.db either. That the count is what gets reported shows it is
        // checked before the database is looked for.
        EXPECT_EQ(e.message(), "The backup holds more than 100,000 files.");
    }
    EXPECT_TRUE(tree(s).isEmpty());
}

TEST_F(BackupArchiveTest, a_gigabyte_bomb_is_refused_at_its_first_bytes_or_by_its_size) {
    // 1 GiB of zeros, a sparse file packed to about a megabyte.
    const QString zeros = at("zeros.bin");
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing an empty file by resize fills it with zeros, and file systems with sparse files
        // set aside no blocks for them.
        ASSERT_TRUE(f.resize(int64_t(1) << 30));
    }
    const QString dbBomb = at("db-bomb.zip");
    BackupArchive::write(dbBomb, {{"tillora.db", zeros}}, 0);
    // 1 GiB in less than 8 MiB means a ratio above 128 to 1.
    EXPECT_LT(QFileInfo(dbBomb).size(), 8 * 1024 * 1024);
    writeFile(at("real.db"), database());
    const QString uploadBomb = at("upload-bomb.zip");
    BackupArchive::write(uploadBomb, {{"tillora.db", at("real.db")}, {"uploads/big.png", zeros}}, 0);
    QFile::remove(zeros);

    const QString s = staging();
    try {
        BackupArchive::unpack(dbBomb, s);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.message(), "The backup's database is not a database file.");
    }
    // Zeros are not how a database begins, so unpacking stops at the first bytes. A small piece
    // may remain in staging, but nowhere near the gigabyte that the entry holds.
    EXPECT_LT(QFileInfo(s + "/tillora.db").size(), 1024 * 1024);

    // The same folder as before, emptied of what the first bomb left.
    const QString s2 = staging();
    try {
        BackupArchive::unpack(uploadBomb, s2);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        // Here the stated size is enough for a refusal. The good database in front of it isn't
        // unpacked either, as the empty staging folder shows.
        EXPECT_EQ(e.message(), "The backup is too large to restore (uploads/big.png).");
    }
    EXPECT_TRUE(tree(s2).isEmpty());
}

// A database entry that claims to unpack to hundreds of times its packed
// size is refused before a byte is unpacked, even when it begins as a
// database does and the disk has room.
TEST_F(BackupArchiveTest, a_database_entry_far_larger_than_it_packs_is_refused_before_unpacking) {
    // The first page of a real database, then 200 MB of zeros.
    const QString bomb = at("bomb.db");
    {
        const QByteArray head = database().left(4096);
        QFile f(bomb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        // Extends the file with zeros behind the page just written, so it starts like a real
        // database and gets past a look at its first bytes.
        ASSERT_TRUE(f.resize(200LL * 1024 * 1024));
    }
    // Packed as hard as deflate goes, as another writer may.
    const QString zip = at("bomb.zip");
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        // Offset 0 and length -1 take the whole file. It is read during zip_close, so bomb.db must
        // stay in place until then.
        const zip_int64_t i = zip_file_add(z, "tillora.db", zip_source_file(z, QFile::encodeName(bomb).constData(), 0, -1), 0);
        ASSERT_GE(i, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
        ASSERT_EQ(zip_close(z), 0);
    }
    // 200 MiB in less than 400 KiB is a ratio above 512 to 1, well past what the program's own
    // writer reaches.
    ASSERT_LT(QFileInfo(zip).size(), 400 * 1024);
    const QString s = staging();
    try {
        BackupArchive::unpack(zip, s);
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        // The packed size that follows in the message depends on the deflate library, so the
        // comparison ends before it.
        EXPECT_TRUE(e.message().startsWith("The backup's database would unpack to 200.0 MB from ")) << e.message().toStdString();
    }
    EXPECT_TRUE(tree(s).isEmpty()) << tree(s).join(", ").toStdString();

    // The same file as this program packs it (deflate's fastest level
    // cannot pass about 230 to 1) is let through to the other checks; a
    // small database passes whatever its ratio.
    const QString ours = at("ours.zip");
    BackupArchive::write(ours, {{"tillora.db", bomb}}, 0);
    // Constructing the reader is enough, because the ratio is checked on opening and not during
    // unpacking.
    EXPECT_NO_THROW(ArchiveReader reader(ours));
    // The entry's 200 MiB lie below this floor of 256 MiB, so the archive refused above now opens.
    EXPECT_NO_THROW(ArchiveReader reader(zip, ArchiveLimits{.databaseRatioFloorBytes = 256LL * 1024 * 1024}));
}

} // namespace
} // namespace tillora

namespace tillora {
namespace {

// A small disk of its own for the staging folder (a tmpfs: mounting needs
// root, which the test machines are; elsewhere the test is skipped).
class SmallDisk {
public:
    explicit SmallDisk(const QString& at, const char* options) : path(at) {
        QDir().mkpath(at);
        // A mount program that is missing or fails gives a result other than 0, which leaves
        // mounted false and the folder an ordinary one.
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                              QStringLiteral("-o"), QString::fromLatin1(options),
                                                              QStringLiteral("tmpfs"), at}) == 0;
    }
    ~SmallDisk() {
        // Must run before the fixture removes its temporary folder, since a mount point can't be
        // deleted. The tests therefore declare the disk in an inner block.
        if (mounted) QProcess::execute(QStringLiteral("umount"), {path});
    }
    QString path;
    bool mounted = false;
};

TEST_F(BackupArchiveTest, a_full_or_read_only_disk_while_unpacking_names_the_reason) {
    // Random bytes hardly pack and their 400 KiB fit on a disk of 1 MiB, so unpacking can start
    // and the disk has to fill up on the way.
    QByteArray noise(400 * 1024, 0);
    for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->generate());
    makeZip(at("big.zip"), {{"tillora.db", database()}, {"uploads/scan.bin", noise}});
    ArchiveLimits limits;
    // With the default reserve, a disk this small could be turned away by the check at the start,
    // before any write is tried.
    limits.diskReserveBytes = 0;

    {
        SCOPED_TRACE("full while unpacking");
        SmallDisk disk(at("small"), "size=1m");
        // Skipping returns from the whole test, so the read-only part below is passed over as well
        // and may insist on its mount.
        if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
        const QString s = disk.path + "/staging";
        QDir().mkpath(s);
        bool filled = false;
        try {
            // The space checked at the start goes while the files come out.
            BackupArchive::unpack(at("big.zip"), s, limits, [&](double) {
                // The callback is called repeatedly; the flag makes the first call fill the disk
                // and the later ones do nothing.
                if (!filled) {
                    QFile filler(disk.path + "/filler");
                    filler.open(QIODevice::WriteOnly);
                    const QByteArray block(4096, 'f');
                    // QFile buffers, so write alone can report success on a full disk. flush hands
                    // each block to the system and fails once there is no room.
                    while (filler.write(block) == block.size() && filler.flush()) {
                    }
                    filled = true;
                }
                // Doesn't cancel, so the error that follows comes from the disk and not from the
                // callback.
                return false;
            });
            ADD_FAILURE() << "unpacked onto a full disk";
        } catch (const ArchiveError& e) {
            const std::string said = e.message().toStdString();
            EXPECT_NE(said.find("The backup could not be unpacked: the drive of \"" + disk.path.toStdString() +
                                "\" is full (No space left on device)"),
                      std::string::npos)
                << said;
        }
        // Proves that unpacking had begun. An error from the free space check at the start would
        // leave this false.
        EXPECT_TRUE(filled);
    }
    {
        SCOPED_TRACE("read-only disk");
        SmallDisk disk(at("readonly"), "size=1m,ro");
        ASSERT_TRUE(disk.mounted);
        try {
            // The staging folder can't be made beforehand on a read-only disk, so unpack is given
            // a path that doesn't exist and has to report why it can't use it.
            BackupArchive::unpack(at("big.zip"), disk.path + "/staging", limits);
            ADD_FAILURE() << "unpacked onto a read-only disk";
        } catch (const ArchiveError& e) {
            const std::string said = e.message().toStdString();
            EXPECT_NE(said.find("is read-only (Read-only file system)"), std::string::npos) << said;
        }
    }
}

} // namespace
} // namespace tillora
