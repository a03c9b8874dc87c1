#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "platform/secrets.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace tillora {
namespace {

class SecretsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::reset();
        Secrets::forgetKey();
        AppFolders::setRoot(dir.path());
    }
    void TearDown() override {
        Prefs::reset();
        Secrets::forgetKey();
        AppFolders::setRoot({});
    }
    static QString raw() { return Prefs::instance().getString(QString::fromLatin1(SignInToken::kKey)); }
    QTemporaryDir dir;
};

TEST_F(SecretsTest, a_sealed_secret_opens_only_unchanged_and_with_this_users_key) {
    const QByteArray secret = "mpesa-passkey-bfb279f9aa9bdbcf158e97dd71a467cd";
    const auto sealed = Secrets::protect(secret);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(Secrets::isProtected(*sealed));
    EXPECT_FALSE(sealed->contains(QString::fromLatin1(secret)));
    EXPECT_NE(Secrets::protect(secret), sealed); // a fresh nonce every time
    EXPECT_EQ(Secrets::unprotect(*sealed), secret);
    EXPECT_EQ(Secrets::unprotect(*Secrets::protect({})), QByteArray());

    // The key is read back from its file after a restart.
    Secrets::forgetKey();
    EXPECT_EQ(Secrets::unprotect(*sealed), secret);

    QString altered = *sealed;
    const qsizetype at = altered.size() - 5;
    altered[at] = altered[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString& bad : {altered, QString(), QStringLiteral("plain-token"), sealed->left(10),
                               sealed->left(3) + QStringLiteral("!!not base64!!")})
        EXPECT_FALSE(Secrets::unprotect(bad)) << bad.toStdString();
}

#ifndef Q_OS_WIN
TEST_F(SecretsTest, the_key_file_is_the_owners_alone_and_outside_the_data_folder) {
    ASSERT_TRUE(Secrets::protect("x"));
    const QString path = Secrets::keyFilePath();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(path.startsWith(dir.path()));
    EXPECT_FALSE(path.startsWith(AppFolders::appSupport() + "/")); // a restored data folder brings no key
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(path).size(), 32);

    // A key file others may read is narrowed to its owner.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    Secrets::forgetKey();
    const auto sealed = Secrets::protect("y");
    ASSERT_TRUE(sealed);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A lost key leaves what it sealed unreadable, and a new key is made.
    ASSERT_TRUE(QFile::remove(path));
    Secrets::forgetKey();
    EXPECT_FALSE(Secrets::unprotect(*sealed));
    EXPECT_FALSE(QFileInfo::exists(path)); // opening makes no key
    const auto again = Secrets::protect("z");
    ASSERT_TRUE(again);
    EXPECT_EQ(Secrets::unprotect(*again), QByteArray("z"));
}
#endif

TEST_F(SecretsTest, the_sign_in_token_is_kept_sealed) {
    EXPECT_EQ(SignInToken::load(), "");
    ASSERT_TRUE(SignInToken::save("Zm9vYmFyLXNlc3Npb24tdG9rZW4tMzItYnl0ZXM="));
    EXPECT_TRUE(Secrets::isProtected(raw()));
    EXPECT_FALSE(raw().contains("Zm9vYmFy"));
    Prefs::reset();
    EXPECT_EQ(SignInToken::load(), "Zm9vYmFyLXNlc3Npb24tdG9rZW4tMzItYnl0ZXM=");
    SignInToken::clear();
    EXPECT_EQ(SignInToken::load(), "");
    EXPECT_FALSE(Prefs::instance().contains("token"));

    // A clear token of an earlier version still signs in, and is sealed from then on.
    Prefs::instance().setString("token", "old-clear-token");
    EXPECT_EQ(SignInToken::load(), "old-clear-token");
    EXPECT_TRUE(Secrets::isProtected(raw()));
    EXPECT_EQ(SignInToken::load(), "old-clear-token");

    // A sealed value that does not open reads as signed out.
    Prefs::instance().setString("token", raw().left(raw().size() - 4) + "AAA=");
    EXPECT_EQ(SignInToken::load(), "");
}

} // namespace
} // namespace tillora
