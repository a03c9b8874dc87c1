// The till killed between a committed sale and its sale-saved window on the
// screen: the till that opens next names the stored sale (number, total,
// time) with Reprint, so the cashier does not ring it up again.
#include "platform/app_folders.h"
#include "store/offline_api.h"
#include "store/offline_db.h"

#include "crash/driver_process.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DriverProcess;

// Where the selling till is killed: the driver's stop and what it says there.
struct Stop {
    const char* name;
    const char* says;
};

// One round: a pharmacy set up, a sale killed at `stop`, the till opened
// twice after it.
void killedAndReopened(const Stop& stop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString driver = QStringLiteral(TILL_CRASH_DRIVER);
    {
        DriverProcess setup(driver, {dir.path(), QStringLiteral("setup")});
        ASSERT_TRUE(setup.started() && setup.finishedWell()) << "the set-up: " << setup.failure;
    }
    {
        DriverProcess sell(driver, {dir.path(), QStringLiteral("sell"), QString::fromLatin1(stop.name)});
        ASSERT_TRUE(sell.started()) << sell.failure;
        ASSERT_TRUE(sell.waitFor(stop.says, std::string("that it stopped: ") + stop.says)) << sell.failure;
        sell.kill();
    }
    // What the killed till left: one sale, stored whole.
    OfflineDb::close();
    OfflineApi::reset();
    AppFolders::setRoot(dir.path());
    Db& db = OfflineDb::open();
    ASSERT_EQ(asText(db.scalar("PRAGMA integrity_check")), "ok");
    const Json sale = *db.queryOne("SELECT id, invoiceNumber, totalAmount, saleDate FROM sales");
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM sales"), 1);
    const QString at = QDateTime::fromString(QString::fromStdString(asText(sale["saleDate"])).left(19).replace('T', ' '),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           .toString(QStringLiteral("HH:mm"));
    OfflineDb::close();
    OfflineApi::reset();
    AppFolders::setRoot({});

    std::vector<QByteArray> said;
    {
        DriverProcess open(driver, {dir.path(), QStringLiteral("open")});
        ASSERT_TRUE(open.started()) << open.failure;
        for (;;) {
            const auto line = open.nextLine("what the reopened till showed");
            ASSERT_TRUE(line) << open.failure;
            said.push_back(*line);
            if (line->startsWith("last ")) break;
        }
        ASSERT_TRUE(open.finishedWell()) << open.failure;
    }
    const QByteArray notice = "notice Sale " + QByteArray::fromStdString(asText(sale["invoiceNumber"])) +
                              " (KSh 250.00) was saved at " + at.toUtf8();
    ASSERT_EQ(asText(sale["invoiceNumber"]), "S-00001");
    EXPECT_NE(std::find(said.begin(), said.end(), notice), said.end()) << said.front().toStdString();
    EXPECT_NE(std::find(said.begin(), said.end(), QByteArray("button Reprint")), said.end());
    EXPECT_EQ(said.back(), "last " + QByteArray::number(static_cast<qlonglong>(asInt(sale["id"]))))
        << "Ctrl+P reprints the named sale";

    // Said once: the next opening is quiet.
    DriverProcess again(driver, {dir.path(), QStringLiteral("open")});
    ASSERT_TRUE(again.started()) << again.failure;
    const auto first = again.nextLine("what the till showed the second time");
    ASSERT_TRUE(first) << again.failure;
    EXPECT_EQ(*first, "nothing");
    ASSERT_TRUE(again.finishedWell()) << again.failure;
}

TEST(TillCrash, a_sale_stored_before_its_saved_window_is_on_the_screen_is_named_with_reprint_after_a_kill) {
    // Right after the commit; and once the window is made and shown to the
    // system but before its first paint, when its first events have run.
    for (const Stop& stop : {Stop{"tick", "stored"}, Stop{"paint", "unpainted"}}) {
        SCOPED_TRACE(stop.name);
        killedAndReopened(stop);
    }
}

} // namespace
} // namespace tillora
