// The rotation shared by the backup archives, the daily copies and the safety
// copies: which copies make way, and the cheap looks that rank and check them.
#include "store/backup_archive.h"
#include "store/db.h"
#include "store/retention.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using Retention::Copy;

// Three good copies stay, and the copy just made takes one of those places even when it ranks
// lowest. In the second case fresh, n3 and n2 fill them, so n1 goes. In the damaged case f, g4 and
// g2 fill them: d5 and d3 rank above g2 and stay, d0 and g0 rank below it and go.
TEST(RetentionTest, the_newest_made_good_copies_stay_and_the_copy_just_made_always_does) {
    struct Case {
        const char* what;
        std::vector<Copy> copies; // path, good, {making number, time}
        QString justMade;
        // Newest first. The lists are compared in order, so a, with time 5, has to come before z,
        // with time 1.
        QStringList deleted;
    };
    const std::vector<Case> cases = {
        {"numbered copies outrank unnumbered ones, whatever time these carry",
         {{"old", true, {0, 9000}}, {"n1", true, {1, 1}}, {"n2", true, {2, 2}}, {"n3", true, {3, 3}}},
         "n3",
         {"old"}},
        {"the copy just made stays even when it ranks lowest",
         {{"fresh", true, {0, 0}}, {"n1", true, {1, 1}}, {"n2", true, {2, 2}}, {"n3", true, {3, 3}}},
         "fresh",
         {"n1"}},
        {"damaged copies are not counted: above the oldest good copy kept they stay, below it they go",
         {{"f", true, {6, 6}},
          {"d5", false, {5, 5}},
          {"g4", true, {4, 4}},
          {"d3", false, {3, 3}},
          {"g2", true, {2, 2}},
          {"d0", false, {0, 9}},
          {"g0", true, {0, 1}}},
         "f",
         {"d0", "g0"}},
        {"fewer good copies than are kept: nothing goes",
         {{"f", true, {4, 4}}, {"d3", false, {3, 3}}, {"d2", false, {2, 2}}, {"g1", true, {1, 1}}, {"d0", false, {0, 0}}},
         "f",
         {}},
        {"the same number: the later time, then the higher name, ranks newer",
         {{"a", true, {1, 5}}, {"b", true, {1, 5}}, {"c", true, {1, 7}}, {"z", true, {1, 1}}, {"f", true, {2, 0}}},
         "f",
         {"a", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Retention::surplus(c.copies, 3, c.justMade), c.deleted);
    }
}

class RetentionFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Made on the first call and reused afterwards, so the calls within one test share a file. The
    // 20000 random bytes need more than four pages of 4096, which leaves the cuts below something
    // to cut off.
    QString database() {
        const QString db = path("made.db");
        if (!QFile::exists(db)) {
            auto d = Db::open(db);
            d->exec("CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(20000))");
        }
        return db;
    }
    // The first `bytes` of a file (half of it when -1), as a copy cut short leaves it.
    QString cutCopy(const QString& from, const QString& name, qint64 bytes = -1) {
        QFile in(from);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(bytes < 0 ? in.size() / 2 : bytes));
        // The name is taken before out is destroyed; its destructor then flushes and closes the
        // file, so the caller finds the bytes on disk.
        return out.fileName();
    }
    // Each test gets its own fixture object and so its own folder, which is removed with
    // everything in it when the object goes.
    QTemporaryDir dir;
};

TEST_F(RetentionFilesTest, an_archive_carries_when_it_was_made_and_a_look_tells_a_whole_one_from_a_cut_one) {
    const QString recorded = path("recorded.zip");
    // The time argument is in seconds, the record in milliseconds. The odd 123 at the end proves
    // that atMs comes from the record and not from 1765760400 times 1000.
    BackupArchive::write(recorded, {{"tillora.db", database()}}, 1765760400, {}, {7, 1765760400123});
    const BackupArchive::ArchiveLook seen = BackupArchive::look(recorded);
    EXPECT_TRUE(seen.good);
    ASSERT_TRUE(seen.made.has_value());
    EXPECT_EQ(seen.made->number, 7);
    EXPECT_EQ(seen.made->atMs, 1765760400123);
    // The record is no entry: the archive reads as before, entry for entry.
    ArchiveReader reader(recorded);
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(reader.entries().size(), 1u);
    EXPECT_EQ(reader.entries().front().name, "tillora.db");

    const QString plain = path("plain.zip");
    BackupArchive::write(plain, {{"tillora.db", database()}}, 1765760400);
    // An archive written without a record is still good; only made is empty, and the time of the
    // database inside is there instead.
    const auto older = BackupArchive::look(plain);
    EXPECT_TRUE(older.good);
    EXPECT_FALSE(older.made.has_value());
    EXPECT_NE(older.databaseTimeMs, 0);

    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(5000, 'n'));
    text.close();
    // The right entry name around content that is no database; the next archive is the reverse, a
    // real database under another name. Both carry a record, so a record alone does not make an
    // archive good.
    const QString notDatabase = path("not-a-database.zip");
    BackupArchive::write(notDatabase, {{"tillora.db", text.fileName()}}, 1765760400, {}, {3, 0});
    const QString otherName = path("other-name.zip");
    BackupArchive::write(otherName, {{"shop.db", database()}}, 1765760400, {}, {3, 0});
    // A missing or unreadable file has to give a plain "not good": an exception from look would
    // fail the test.
    for (const QString& bad : {cutCopy(recorded, "cut.zip"), notDatabase, otherName, text.fileName(), path("missing.zip")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(BackupArchive::look(bad).good);
    }
}

TEST_F(RetentionFilesTest, a_database_file_is_whole_by_its_header_and_length_and_a_record_reads_back) {
    EXPECT_TRUE(Retention::wholeDatabase(database()));
    EXPECT_FALSE(Retention::wholeDatabase(cutCopy(database(), "cut.db")));
    // Two full pages have a valid header and an even page length, so only the page count kept in
    // the header shows that the rest is gone.
    EXPECT_FALSE(Retention::wholeDatabase(cutCopy(database(), "whole-pages.db", 2 * 4096))) << "fewer pages than it says";
    QFile text(path("notes.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // As long as two pages, so the length alone gives nothing away; the header has to be checked.
    text.write(QByteArray(8192, 'n'));
    text.close();
    EXPECT_FALSE(Retention::wholeDatabase(text.fileName()));
    EXPECT_FALSE(Retention::wholeDatabase(path("missing.db")));

    // A database without a record gives an empty result, which keeps "never recorded" apart from a
    // record holding zeros.
    EXPECT_FALSE(Retention::readRecord(database()).has_value());
    ASSERT_TRUE(Retention::writeRecord(database(), {12, 1765760400123}));
    const auto made = Retention::readRecord(database());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->number, 12);
    EXPECT_EQ(made->atMs, 1765760400123);
}

} // namespace
} // namespace tillora
