// The database writer: the one connection that writes while the window's own
// only reads, jobs that call it again, and the requests sent to it.
#include "store/api.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/http.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QThread>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

namespace tillora::test {
namespace {

class DbWriterTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        path = OfflineDb::open().path();
    }
    void TearDown() override {
        Api::setClient(nullptr);
        DataFolderTest::TearDown();
    }
    static int64_t rows(const std::string& key) {
        return asInt(OfflineDb::open().scalar("SELECT COUNT(*) FROM app_kv WHERE k = ?", {key}));
    }
    // Runs `call` on a thread of its own and gives it 20 s: a writer waiting
    // for itself never answers, and the test ends the process rather than
    // hang the whole run.
    template <typename F>
    static void withinTime(F&& call) {
        auto done = std::async(std::launch::async, std::forward<F>(call));
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the writer waited for itself";
            std::_Exit(1);
        }
        done.get();
    }

    QString path;
};

TEST_F(DbWriterTest, a_job_that_calls_the_writer_again_runs_inside_it) {
    withinTime([this] {
        DbWriter::write(path, [this](Db& outer) {
            outer.run("INSERT INTO app_kv (k, v) VALUES ('outer', '1')");
            DbWriter::write(path, [](Db& inner) { inner.run("INSERT INTO app_kv (k, v) VALUES ('inner', '1')"); });
            bool ran = false;
            DbWriter::run([&ran] { ran = true; });
            EXPECT_TRUE(ran);
        });
    });
    EXPECT_EQ(rows("outer"), 1);
    EXPECT_EQ(rows("inner"), 1);

    // The inner write is part of the outer transaction: a refusal after it
    // takes both back.
    withinTime([this] {
        EXPECT_THROW(DbWriter::write(path,
                                     [this](Db& outer) {
                                         outer.run("INSERT INTO app_kv (k, v) VALUES ('outer2', '1')");
                                         DbWriter::write(path, [](Db& inner) {
                                             inner.run("INSERT INTO app_kv (k, v) VALUES ('inner2', '1')");
                                         });
                                         throw UserError(QStringLiteral("Enter the amount."));
                                     }),
                     UserError);
    });
    EXPECT_EQ(rows("outer2"), 0);
    EXPECT_EQ(rows("inner2"), 0);
    EXPECT_EQ(integrity(OfflineDb::open()), "ok");
}

TEST_F(DbWriterTest, a_read_only_window_connection_refuses_writes_and_requests_commit_on_the_writer) {
    OfflineDb::setReadOnly(true);
    Db& window = OfflineDb::open();
    EXPECT_THROW(window.run("INSERT INTO app_kv (k, v) VALUES ('window', '1')"), DbError);
    EXPECT_THROW(Db::Transaction{window}, DbError);

    // A request that writes, sent on the window's thread, is answered by the
    // writer; a read is answered on the window's connection.
    const Json made = Api::publicPost(QStringLiteral("sign-up"),
                                      {{"name", "Amina"}, {"email", "amina@afya.ke"}, {"password", "secret12"}});
    ASSERT_TRUE(made.is_object());
    EXPECT_EQ(asInt(window.scalar("SELECT COUNT(*) FROM users WHERE email = 'amina@afya.ke'")), 1);

    // Bookkeeping of no route is written by the writer, off the caller's thread.
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn = caller;
    DbWriter::write(path, [&ranOn](Db& w) {
        ranOn = std::this_thread::get_id();
        w.run("INSERT INTO app_kv (k, v) VALUES ('kept', '1')");
    });
    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(rows("kept"), 1);

    // Opened again, the connection is read-only again.
    OfflineDb::close();
    EXPECT_THROW(OfflineDb::open().run("INSERT INTO app_kv (k, v) VALUES ('window', '1')"), DbError);
    OfflineDb::setReadOnly(false);
    OfflineDb::open().run("INSERT INTO app_kv (k, v) VALUES ('window', '1')");
    EXPECT_EQ(rows("window"), 1);
}

} // namespace
} // namespace tillora::test
