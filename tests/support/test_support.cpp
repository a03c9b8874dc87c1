/*
 * Gives each test a private data folder and the helpers that fill it. Set-up closes both database
 * connections and resets the process-wide state (API instance, preferences, asset root), then
 * points the folders at a new temporary directory and fixes the clock; tear-down clears the same
 * state again. The seeding connection sits in one static beside the program's own and is closed
 * before it. The sign-in helpers write their rows with plain SQL.
 */
#include "support/test_support.h"

#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "platform/secrets.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tillora::test {

namespace {

struct Seed {
    std::unique_ptr<Db> db;
    const Db* programs = nullptr; // the program's connection it was opened beside
};

Seed& seed() {
    static Seed s;
    return s;
}

} // namespace

Db& seedDb() {
    Db& program = OfflineDb::open();
    Seed& s = seed();
    // The address alone could match by chance, since a new connection may be allocated where a
    // closed one was; comparing the paths catches a changed data folder.
    if (!s.db || s.programs != &program || s.db->path() != program.path()) {
        s.db.reset();
        // With create off the file must exist already, which the open() above has seen to.
        s.db = Db::open(program.path(), Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 5000});
        s.programs = &program;
    }
    return *s.db;
}

void closeSeedDb() {
    seed().db.reset();
    seed().programs = nullptr;
}

void DataFolderTest::SetUp() {
    closeSeedDb();
    OfflineDb::setReadOnly(false);
    OfflineDb::close();
    OfflineApi::reset();
    Prefs::reset();
    Assets::setRoot({});
    dir = std::make_unique<QTemporaryDir>();
    // A failure here returns from SetUp before the folders are redirected, and the test body is
    // then skipped.
    ASSERT_TRUE(dir->isValid());
    AppFolders::setRoot(dir->path());
    setNow(QString::fromLatin1(kTestNow));
}

void DataFolderTest::TearDown() {
    closeSeedDb();
    OfflineDb::setReadOnly(false);
    OfflineDb::close();
    OfflineApi::reset();
    Prefs::reset();
    Assets::setRoot({});
    AppFolders::setRoot({});
    Clock::reset();
    // Last, because this deletes the folder the database was open in.
    dir.reset();
}

SmallCatalogue::SmallCatalogue(const QByteArray& medicinesJson) {
    QDir().mkpath(dir.path() + "/seed");
    // Assets::path must still resolve against the former root, so the copy comes before setRoot.
    QFile::copy(Assets::path("seed/reference.json"), dir.path() + "/seed/reference.json");
    QFile catalogue(dir.path() + "/seed/medicines.json");
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write(medicinesJson) != medicinesJson.size())
        ADD_FAILURE() << "the small catalogue could not be written";
    catalogue.close();
    Assets::setRoot(dir.path());
}

SmallCatalogue::~SmallCatalogue() { Assets::setRoot(QString()); }

QString DataFolderTest::supportDir() const { return AppFolders::appSupport(); }

void DataFolderTest::setNow(const QString& localTime) {
    Clock::set(QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

TestUser signInAs(Db& db, const std::string& name, int64_t businessId, const std::string& role) {
    // Runs on for the whole process, so two users named "Owner" get "Owner.1" and "Owner.2" and
    // their emails differ.
    static int counter = 0;
    TestUser u;
    const std::string email = name + "." + std::to_string(++counter) + "@test.ke";
    db.run("INSERT INTO users (business_id, email, name, role, password) VALUES (?, ?, ?, ?, ?)",
           {businessId ? Json(businessId) : Json(), email, name, role, hashPassword("secret1").toStdString()});
    // Read before the token's insert, which would replace the last id.
    u.id = db.lastInsertId();
    u.token = "token-" + std::to_string(u.id) + "-" + std::to_string(counter);
    db.run("INSERT INTO api_tokens (token, user_id, created_at) VALUES (?, ?, ?)",
           {tokenDigest(u.token), u.id, "2026-03-10 09:00:00"});
    SignInToken::save(QString::fromStdString(u.token));
    return u;
}

TestUser ownerWithBusiness(Db& db, const std::string& company) {
    db.run("INSERT INTO businesses (companyName, business_category_id, tax_name) VALUES (?, 1, 'KRA PIN')", {company});
    // The business id is read as an argument, before signInAs inserts its user.
    return signInAs(db, "Owner", db.lastInsertId());
}

Json sendForm(const std::string& path, const FormFields& fields, const std::vector<FilePart>& files) {
    HttpRequest r;
    r.method = "POST";
    r.url = Api::u(QString::fromStdString(path));
    r.headers = Api::headers();
    r.multipart = true;
    r.fields = fields;
    r.files = files;
    return Api::decode(OfflineApi::instance().dispatch(r));
}

std::string DataFolderTest::integrity(Db& db) { return asText(db.scalar("PRAGMA integrity_check")); }

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open marks the test failed but leaves only this function; the caller runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList& logLines() {
    static QStringList lines;
    return lines;
}

// The type is dropped, so a warning and a debug message with equal text look alike.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines().append(message); }

QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

QString screenshotDir() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
}

} // namespace tillora::test
