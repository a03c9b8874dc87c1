#include "platform/file_sync.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <future>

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

} // namespace
} // namespace tillora
