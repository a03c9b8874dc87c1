#include "support/test_support.h"

#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/offline_api.h"
#include "store/offline_db.h"

#include <QDir>

namespace tillora::test {

void DataFolderTest::SetUp() {
    OfflineDb::close();
    OfflineApi::reset();
    Prefs::reset();
    Assets::setRoot({});
    dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir->isValid());
    AppFolders::setRoot(dir->path());
    setNow(QString::fromLatin1(kTestNow));
}

void DataFolderTest::TearDown() {
    OfflineDb::close();
    OfflineApi::reset();
    Prefs::reset();
    Assets::setRoot({});
    AppFolders::setRoot({});
    Clock::reset();
    dir.reset();
}

QString DataFolderTest::supportDir() const { return AppFolders::appSupport(); }

void DataFolderTest::setNow(const QString& localTime) {
    Clock::set(QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

std::string DataFolderTest::integrity(Db& db) { return asText(db.scalar("PRAGMA integrity_check")); }

} // namespace tillora::test
