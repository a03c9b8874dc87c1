// The update check and the online backup upload against a fake server on
// 127.0.0.1: which version files count as newer, what is ignored, the upload
// streamed (counted and hashed by the server as it arrives), every kind of
// answer and where its outcome is kept, addresses that are refused, and the
// token in no file or log.
#include "admin/backup/auto_backup.h"
#include "admin/net_client.h"
#include "admin/backup/online_backup.h"
#include "admin/update_checker.h"
#include "app/modules.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/kit/kit_fixture.h"
#include "platform/prefs.h"
#include "platform/secrets.h"
#include "store/db.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tillora::test {
namespace {

// Takes the update check and the backup upload through a local HTTPS server and compares three
// things: the outcome text, what the server received, and what the settings keep. A test stores an
// address with `serveVersion` or `backupSettings`, starts the work with `check` or `upload`, and
// those two run the event loop until the callback has come. The update checker is a singleton
// whose result outlasts a test, so it is cleared before and after each one. The version comparison
// is tested apart, without the fixture.
class OnlineLinksTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        signIn();
        server = std::make_unique<FakeHttpsServer>();
        // The handler reads `uploadAnswer` anew at each upload, so a test changes the reply by
        // assigning the member before it calls `upload`.
        server->sink("/api/backups", [this](const FakeUpload&) { return uploadAnswer; });
        UpdateChecker::instance().setAvailable(std::nullopt);
    }
    void TearDown() override {
        UpdateChecker::instance().setAvailable(std::nullopt);
        // A test may already have dropped the server to play an unreachable one; resetting an
        // empty pointer does nothing.
        server.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    // One check to its end.
    void check() {
        bool over = false;
        UpdateChecker::instance().check(window.get(), [&] { over = true; });
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return over; }, kHungMs));
    }
    void serveVersion(const FakeAnswer& answer) {
        // The answer is captured by value because callers pass temporaries. Tests call this
        // repeatedly for the same path and count on the latest answer being served.
        server->route("/desktop/version.json", [answer](const FakeRequest&) { return answer; });
        DeskSettings::set("updates", Json{{"url", sstr(server->base()) + "/desktop/version.json"}});
    }
    // A file of `bytes` random bytes; its SHA-256 in hex.
    QByteArray archive(const QString& path, qint64 bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A fixed seed gives the same bytes on every run, while random content makes a lost or
        // swapped piece show in the hash.
        std::mt19937 random(7);
        QByteArray block(1 << 16, '\0');
        for (qint64 left = bytes; left > 0; left -= block.size()) {
            for (char& c : block) c = static_cast<char>(random());
            // The last piece is cut to what is left. For 6 MiB + 123 bytes that is 96 blocks of
            // 65536 and one piece of 123; `left` then goes below zero and ends the loop.
            const QByteArray piece = block.left(std::min<qint64>(left, block.size()));
            f.write(piece);
            hash.addData(piece);
        }
        return hash.result().toHex();
    }
    void backupSettings(const std::string& url, const std::string& token = "TOKEN-1") {
        // Goes through the config's own save, which checks the address and seals the token. Tests
        // that need a bad address in the settings write to DeskSettings directly.
        OnlineBackupConfig::save(Json{{"enabled", true}, {"url", url}, {"token", token}});
    }
    QString upload(const QString& path) {
        QString outcome;
        OnlineBackup::upload(path, window.get(), [&](const QString& o) { outcome = o; });
        // An outcome text that is not empty is the sign that the upload is over, so every way an
        // upload can end must supply one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }, kHungMs));
        return outcome;
    }
    QString zip() const { return root() + QStringLiteral("/tillora-backup-2026-03-10.zip"); }

    std::unique_ptr<FakeHttpsServer> server;
    FakeAnswer uploadAnswer = FakeAnswer::json(R"({"ok":true})");
};

TEST(VersionNumbers, parts_compare_as_numbers_without_overflow) {
    struct Case {
        const char* version;
        bool newer; // than 1.2.1
    } cases[] = {
        {"1.2.2", true},
        {"1.2.1", false},
        {"1.2.0", false},
        {"1.3", true},               // fewer parts: still newer
        {"1.10.0", true},
        {"1.2.1.0.0", false},        // trailing zero parts change nothing
        {"1.2.1.4.5.6.7.8.9", true}, // many parts
        {"1.2.0.999999999999999999999999", false},
        {"99999999999999999999999999.0", true}, // saturates, does not wrap
        {"1.2.1-beta", false},       // a part that is not a number counts as 0
        {"", false},
        {"abc", false},
        {" 1 . 2 . 2 ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateChecker::isNewer(QString::fromLatin1(c.version), QStringLiteral("1.2.1")), c.newer) << c.version;
    // Each part on its own: 1.2.1000 is not 1.3.0.
    EXPECT_FALSE(UpdateChecker::isNewer(QStringLiteral("1.2.1000"), QStringLiteral("1.3")));
    // 99999999999 is cut to 2147483647, the largest signed 32-bit number, although the parts are
    // held in 64 bits.
    EXPECT_EQ(UpdateChecker::versionParts(QStringLiteral("4.99999999999")), (std::vector<qint64>{4, 2147483647}));
}

TEST_F(OnlineLinksTest, the_version_file_sets_available_only_when_newer) {
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool available;
    };
    FakeAnswer slow = FakeAnswer::json(R"({"version":"1.2.2"})");
    // Six seconds, twice the three that the scaled limit allows below.
    slow.delayMs = 6000;
    // The version in it would count as newer, so only the size can make the check ignore it: the
    // notes alone are 1048576 bytes, and the JSON around them takes it past 1 MiB.
    const QByteArray big = R"({"version":"1.2.2","notes":")" + QByteArray(1 << 20, 'x') + R"("})";
    // The table assumes that the version compared against is 1.2.1; were it 1.2.2, the "newer"
    // case would no longer be one. The 500 case shows that the check goes by the body, not by the
    // status.
    const std::vector<Case> cases{
        {"newer", FakeAnswer::json(R"({"version":"1.2.2","url":"https://x/setup.exe","notes":"New"})"), true},
        {"same", FakeAnswer::json(R"({"version":"1.2.1"})"), false},
        {"older", FakeAnswer::json(R"({"version":"1.2.0"})"), false},
        {"no version", FakeAnswer::json(R"({"notes":"x"})"), false},
        {"not an object", FakeAnswer::json(R"(["1.2.2"])"), false},
        {"not JSON", FakeAnswer::json("<html>1.2.2</html>"), false},
        {"1 MB file", FakeAnswer::json(big), false},
        {"any status", FakeAnswer::json(R"({"version":"1.3"})", 500), true},
        {"slow", slow, false},
    };
    for (const Case& c : cases) {
        // Real limits but for the slow answer, whose 15 s last 3 s.
        NetClientForTests::setTimeScale(c.answer.delayMs > 0 ? 0.2 : 1.0);
        // A version once found stays, so without this the first case would make the later ones
        // look available.
        UpdateChecker::instance().setAvailable(std::nullopt);
        serveVersion(c.answer);
        check();
        EXPECT_EQ(UpdateChecker::instance().available().has_value(), c.available) << c.name;
    }
    NetClientForTests::setTimeScale(1.0);
    // Once set it stays: a later check that finds nothing newer leaves it.
    serveVersion(FakeAnswer::json(R"({"version":"1.2.2","notes":"New"})"));
    check();
    serveVersion(FakeAnswer::json(R"({"version":"1.0"})"));
    check();
    // Guards the dereference on the next line.
    ASSERT_TRUE(UpdateChecker::instance().available());
    EXPECT_EQ((*UpdateChecker::instance().available())["notes"], "New");
}

TEST_F(OnlineLinksTest, the_update_check_runs_unless_switched_off_and_never_over_http) {
    serveVersion(FakeAnswer::json(R"({"version":"1.2.2"})"));
    check(); // `enabled` missing: on
    EXPECT_EQ(server->requestCount(), 1);
    DeskSettings::set("updates", Json{{"enabled", false}, {"url", sstr(server->base()) + "/desktop/version.json"}});
    // The callback has to come even when the check is switched off, or `check` would wait until
    // its limit and fail. The unchanged count below shows that nothing was sent.
    check();
    EXPECT_EQ(server->requestCount(), 1);
    for (const std::string& url : std::vector<std::string>{"http://127.0.0.1:" + std::to_string(server->port()) + "/desktop/version.json",
                                  "ftp://127.0.0.1/desktop/version.json"}) {
        // The first check of this test found 1.2.2, which would otherwise still be there.
        UpdateChecker::instance().setAvailable(std::nullopt);
        DeskSettings::set("updates", Json{{"url", url}});
        check();
        EXPECT_FALSE(UpdateChecker::instance().available()) << url;
    }
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(OnlineLinksTest, an_upload_streams_the_file_with_its_headers_and_is_remembered) {
    const QByteArray sha = archive(zip(), 6 * 1024 * 1024 + 123);
    backupSettings(sstr(server->base()) + "/api/backups");
    EXPECT_EQ(upload(zip()), "Uploaded tillora-backup-2026-03-10.zip");
    ASSERT_EQ(server->uploads().size(), 1u);
    const FakeUpload up = server->uploads().front();
    EXPECT_EQ(up.fileBytes, 6 * 1024 * 1024 + 123);
    EXPECT_EQ(up.fileSha256, sha);
    EXPECT_TRUE(up.closed);
    // The file is over 6 MiB and the server held less than 1 MiB at a time, so it took the upload
    // in pieces.
    EXPECT_LT(up.mostHeld, 1 << 20) << "the server never held the file";
    EXPECT_EQ(up.request.method, "POST");
    // The token is sealed in the settings, yet goes out in its plain form inside the TLS
    // connection.
    EXPECT_EQ(up.request.headers.value("authorization"), "Bearer TOKEN-1");
    EXPECT_EQ(up.request.headers.value("x-device-id"), DeskState::instance().deviceId().toUtf8());
    EXPECT_EQ(up.fields.value("pharmacy"), DeskState::instance().pharmacyName().toUtf8());
    EXPECT_TRUE(up.fileHead.contains(R"(name="backup"; filename="tillora-backup-2026-03-10.zip")")) << up.fileHead.constData();
    const OnlineBackupConfig config = OnlineBackupConfig::load();
    // The stamp is compared exactly, so these tests rely on a clock that stands at this minute.
    EXPECT_EQ(config.last(), "2026-03-10 09:30: Uploaded tillora-backup-2026-03-10.zip");
    EXPECT_EQ(config.lastFailure(), "");
    EXPECT_TRUE(config.enabled()) << "every other key kept";
    EXPECT_EQ(config.token(), "TOKEN-1");
}

TEST_F(OnlineLinksTest, every_kind_of_answer_gives_its_outcome_and_failures_are_kept) {
    archive(zip(), 200 * 1024);
    backupSettings(sstr(server->base()) + "/api/backups");
    // A first success gives `last` a value, and is the first of the five requests counted below.
    EXPECT_EQ(upload(zip()), "Uploaded tillora-backup-2026-03-10.zip");
    FakeAnswer slow = FakeAnswer::json("{}");
    // Has to outlast the 5.4 s that the scaled limit leaves.
    slow.delayMs = 9000;
    FakeAnswer redirect = FakeAnswer::json("", 302);
    redirect.headers = {{"Location", (server->base() + "/elsewhere").toUtf8()}};
    struct Case {
        const char* name;
        FakeAnswer answer;
        QString outcome;
        // Whether an answer came back. A refusal by the server is one, so it goes into both `last`
        // and `lastFailure`; a timeout goes into `lastFailure` alone.
        bool reached;
    };
    const std::vector<Case> cases{
        {"401", FakeAnswer::json(R"({"message":"bad token"})", 401), "Server refused the backup (401)", true},
        {"500", FakeAnswer::json("oops", 500), "Server refused the backup (500)", true},
        {"redirect", redirect, "Server refused the backup (302)", true},
        {"slow", slow, "Upload failed: The server did not answer in time.", false},
    };
    for (const Case& c : cases) {
        // Real limits but for the slow answer, whose 180 s last 5.4 s.
        NetClientForTests::setTimeScale(c.answer.delayMs > 0 ? 0.03 : 1.0);
        uploadAnswer = c.answer;
        // For the slow case this is the 302 refusal from the case before, which must still stand
        // afterwards.
        const QString lastBefore = OnlineBackupConfig::load().last();
        EXPECT_EQ(upload(zip()), c.outcome) << c.name;
        const OnlineBackupConfig config = OnlineBackupConfig::load();
        EXPECT_EQ(config.last(), c.reached ? "2026-03-10 09:30: " + c.outcome : lastBefore) << c.name;
        EXPECT_EQ(config.lastFailure(), "2026-03-10 09:30: " + c.outcome) << c.name;
    }
    // One success and four cases make five; the slow one counts since its request did arrive. A
    // followed redirect would have been a sixth.
    EXPECT_EQ(server->requestCount(), 5) << "the redirect was not followed";
    // No server there: the old "Uploaded" stays as `last`, the failure beside it.
    uploadAnswer = FakeAnswer::json("{}");
    // Puts a success back into `last`, so that the failure to come can be seen to leave it alone.
    // The 0.03 scale of the slow case still applies here.
    EXPECT_EQ(upload(zip()), "Uploaded tillora-backup-2026-03-10.zip");
    // Read before the server goes, since the next upload must aim at a port where nobody listens
    // any more.
    const quint16 port = server->port();
    server.reset();
    // Starts from the stored map so that the token and `last` survive the save; only the address
    // changes.
    Json moved = OnlineBackupConfig::load().map();
    moved["url"] = "https://127.0.0.1:" + std::to_string(port) + "/api/backups";
    OnlineBackupConfig::save(moved);
    EXPECT_EQ(upload(zip()), OnlineBackup::offlineText());
    EXPECT_EQ(OnlineBackupConfig::load().last(), "2026-03-10 09:30: Uploaded tillora-backup-2026-03-10.zip");
    EXPECT_EQ(OnlineBackupConfig::load().lastFailure(), "2026-03-10 09:30: " + OnlineBackup::offlineText());
}

TEST_F(OnlineLinksTest, nothing_is_sent_when_off_to_an_unsafe_address_or_without_a_file) {
    // The file is there and readable, so in the cases up to the missing file only the settings can
    // stop an upload.
    archive(zip(), 1024);
    EXPECT_EQ(upload(zip()), "Online backup is off."); // never set up
    // An empty address gets through the save and counts as not set up, unlike the malformed ones
    // below, which throw.
    OnlineBackupConfig::save(Json{{"enabled", true}, {"url", ""}});
    EXPECT_EQ(upload(zip()), "Online backup is off.");
    OnlineBackupConfig::save(Json{{"enabled", "true"}, {"url", sstr(server->base()) + "/api/backups"}});
    EXPECT_EQ(upload(zip()), "Online backup is off.") << "on only when the boolean true";
    // The save refuses what is not https; a value stored past it is refused at upload.
    const std::string base = "127.0.0.1:" + std::to_string(server->port());
    for (const std::string& url : std::vector<std::string>{"http://" + base + "/api/backups", "ftp://" + base + "/api/backups",
                                  "https://user:pw@" + base + "/api/backups", "https:///api/backups",
                                  "javascript:alert(1)"}) {
        EXPECT_THROW(OnlineBackupConfig::save(Json{{"enabled", true}, {"url", url}}), UserError) << url;
        // Written past the config's save, so that the check at upload time is the one that has to
        // refuse it.
        DeskSettings::set("online_backup", Json{{"enabled", true}, {"url", url}});
        EXPECT_TRUE(upload(zip()).startsWith("Upload failed: ")) << url;
    }
    backupSettings(sstr(server->base()) + "/api/backups");
    EXPECT_TRUE(upload(root() + "/missing.zip").startsWith("Upload failed: The backup file could not be read"));
    // Covers all the uploads tried so far in this test.
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_TRUE(OnlineBackupConfig::load().last().isEmpty()) << "only answers from the server are `last`";
    EXPECT_FALSE(OnlineBackupConfig::load().lastFailure().isEmpty());
    // A host followed by a path trick still goes to that host, over https.
    backupSettings("https://" + base + "/api/backups/../backups?x=http://evil.example/");
    // The outcome text is not compared; what matters is that the one request reached this server
    // and not the host named in the query.
    upload(zip());
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(OnlineLinksTest, each_automatic_backup_is_uploaded_whole_through_the_programs_wiring) {
    // Keeps the archives in the test's own folder.
    Prefs::instance().setString("desk_backup_dir", QDir(root()).filePath("Backups"));
    backupSettings(sstr(server->base()) + "/api/backups");
    // Connects the automatic backup with the upload. The test never calls `upload` itself, so
    // without this wiring nothing would reach the server.
    wireDesk();
    std::optional<DeskAutoBackup::Outcome> made;
    DeskAutoBackup::instance().backupNow([&](const DeskAutoBackup::Outcome& o) { made = o; });
    DeskAutoBackup::instance().waitFor(60000);
    // Both are needed: `made` comes from the backup's callback, while the upload follows on its
    // own and may end later. The event loop has to run for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.has_value() && !server->uploads().empty(); }, kHungMs));
    ASSERT_TRUE(made->ok()) << made->error.toStdString();
    QFile archive(made->archive);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const FakeUpload up = server->uploads().front();
    EXPECT_EQ(up.fileBytes, archive.size());
    // Compared with the archive on disk, so an upload begun before the file was complete would
    // show in size or hash.
    EXPECT_EQ(up.fileSha256, QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256).toHex());
    // The server has the upload before the client has read the answer and stored it, so `last`
    // needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OnlineBackupConfig::load().last().isEmpty(); }, kHungMs));
    EXPECT_TRUE(OnlineBackupConfig::load().last().contains("Uploaded " + QFileInfo(made->archive).fileName()));
    // The backup service is a singleton; later tests must not inherit its state.
    DeskAutoBackup::resetForTests();
}

TEST_F(OnlineLinksTest, the_token_is_in_no_database_preference_or_log) {
    const QString canary = QStringLiteral("CANARY-BACKUP-41c07e");
    logLines().clear();
    // Collects the log lines of this test only. The former handler is kept and put back before the
    // files are searched.
    const QtMessageHandler before = qInstallMessageHandler(keepLog);
    archive(zip(), 64 * 1024);
    backupSettings(sstr(server->base()) + "/api/backups", sstr(canary));
    // Read straight from the settings, where the sealed form lies; the config's `token()` gives
    // the opened one.
    EXPECT_TRUE(Secrets::isProtected(qstr(DeskSettings::map("online_backup")["token"].get<std::string>())));
    // Saving again what was loaded never seals the sealed value a second time.
    OnlineBackupConfig::save(OnlineBackupConfig::load().map());
    EXPECT_EQ(OnlineBackupConfig::load().token(), canary);
    // The reply repeats the token, so a client that stored or logged the server's message would be
    // found by the search below.
    uploadAnswer = FakeAnswer::json(R"({"message":"token )" + canary.toUtf8() + R"( refused"})", 401);
    upload(zip());
    EXPECT_EQ(server->uploads().back().request.headers.value("authorization"), "Bearer " + canary.toUtf8());
    qInstallMessageHandler(before);
    // Preferences not yet written and database pages still in the write-ahead log are brought into
    // their files first, so the search reads the final state.
    Prefs::instance().sync();
    db().exec("PRAGMA wal_checkpoint(FULL)");
    QFile::remove(zip());
    // Hidden files and subfolders are included, and each file is searched as raw bytes whatever
    // its format.
    QDirIterator files(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_FALSE(f.readAll().contains(canary.toUtf8())) << f.fileName().toStdString();
        ++read;
    }
    // A search over no files would pass without proving anything.
    EXPECT_GT(read, 1);
    for (const QString& line : logLines()) EXPECT_FALSE(line.contains(canary)) << line.toStdString();
}

} // namespace
} // namespace tillora::test
