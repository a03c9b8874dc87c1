#include "platform/file_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <future>
#include <string>

namespace tillora {
namespace {

#ifdef __linux__
int ownIoPriority() { return static_cast<int>(::syscall(SYS_ioprio_get, 1, 0)); }

// A backup's thread yields the disk while the guard lives, and only that
// thread: the till's thread keeps its own priority, and the backup thread
// gets its old one back afterwards (a pooled worker goes on to other work).
TEST(FileSyncTest, quiet_disk_lowers_only_the_calling_thread_and_only_while_it_lives) {
    const int before = ownIoPriority();
    ASSERT_GE(before, 0);
    std::promise<void> quietNow;
    std::future<int> till = std::async(std::launch::async, [&, ready = quietNow.get_future()]() mutable {
        ready.wait();
        return ownIoPriority();
    });
    {
        const FileSync::QuietDisk quiet;
        EXPECT_EQ(ownIoPriority() >> 13, 3); // the idle class
        quietNow.set_value();
        EXPECT_EQ(till.get(), before);
    }
    EXPECT_EQ(ownIoPriority(), before);
}
#endif

// Bytes written in steps with the write-behind, a header rewritten behind the
// end as libzip does, all there afterwards.
TEST(FileSyncTest, write_behind_keeps_every_byte_including_rewrites_behind_the_end) {
    QTemporaryDir dir;
    QFile f(dir.filePath("big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    FileSync::WriteBehind behind(f.handle(), 64 * 1024);
    QByteArray expected;
    for (int i = 0; i < 40; ++i) {
        const QByteArray piece(10000, static_cast<char>('a' + i % 26));
        ASSERT_EQ(f.write(piece), piece.size());
        expected += piece;
        behind.wrote(f.pos());
    }
    ASSERT_TRUE(f.seek(5));
    ASSERT_EQ(f.write("HEADER"), 6);
    behind.wrote(f.pos());
    expected.replace(5, 6, "HEADER");
    f.close();
    ASSERT_TRUE(FileSync::file(f.fileName()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
}

// A folder moves whole in one rename, and never onto anything standing at
// the target, not even an empty folder (which rename(2) would replace).
TEST(FileSyncTest, move_folder_moves_the_whole_folder_and_never_onto_an_existing_name) {
    QTemporaryDir dir;
    const QString from = dir.filePath("uploads");
    QDir().mkpath(from + "/rx");
    QFile f(from + "/rx/scan.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scan");
    f.close();

    for (const char* standing : {"empty folder", "file"}) {
        SCOPED_TRACE(standing);
        const QString to = dir.filePath("taken");
        if (std::string(standing) == "file") {
            QFile t(to);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(to));
        }
        EXPECT_FALSE(FileSync::moveFolder(from, to));
        EXPECT_TRUE(QFile::exists(from + "/rx/scan.jpg"));
        QDir(to).removeRecursively();
        QFile::remove(to);
    }

    const QString to = dir.filePath("aside/uploads");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("aside")));
    ASSERT_TRUE(FileSync::moveFolder(from, to));
    EXPECT_FALSE(QFileInfo::exists(from));
    QFile moved(to + "/rx/scan.jpg");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "scan");
    EXPECT_TRUE(FileSync::folder(dir.filePath("aside")));
    EXPECT_FALSE(FileSync::moveFolder(dir.filePath("missing"), dir.filePath("other")));
}

} // namespace
} // namespace tillora
