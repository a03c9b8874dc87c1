#pragma once

#include "store/api.h"
#include "store/db.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

#ifdef __linux__
#include <sys/fsuid.h>
#include <unistd.h>
#endif

namespace tillora::test {

#ifdef __linux__
// Runs the calling thread's file access, and that of the threads it starts
// meanwhile, as a user without special rights. Tests run as root, for whom
// modes block nothing: the file system identity of this thread becomes
// "nobody" (its capabilities to pass over modes go with it). Run as an
// ordinary user, the modes alone do it.
class AsAnotherUser {
public:
    AsAnotherUser() : switched(::geteuid() == 0) {
        if (!switched) return;
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    ~AsAnotherUser() {
        if (!switched) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    bool switched;
};
#endif

// Every test that touches files gets its own data folder: the application
// folders and the preferences point into a fresh temporary folder, the clock is
// fixed, and the database, the store and the preferences start anew.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir->path(); }
    // The application support folder (the data folder of the database).
    QString supportDir() const;
    // Sets the clock to a local date and time "yyyy-MM-dd HH:mm:ss".
    static void setNow(const QString& localTime);

    // SQLite's own verdict on the open database: "ok" when whole.
    static std::string integrity(Db& db);

private:
    std::unique_ptr<QTemporaryDir> dir;
};

// The tests' own writable connection to the program's database, for the
// rows a test seeds before it drives the program: once a screen fixture has
// made the program's connection read-only (as the program's start-up does),
// fixture rows are written here. Opened on first use, after the program's
// connection has opened (checked, migrated) the file; opened anew when the
// program's connection was; closed with the data folder.
Db& seedDb();
void closeSeedDb();

// The assets with a catalogue of the given medicines (a JSON array, "[]" for
// none) beside the real reference lists, so the seed of a new business is
// quick; the program's own assets again when it goes.
class SmallCatalogue {
public:
    explicit SmallCatalogue(const QByteArray& medicinesJson);
    ~SmallCatalogue();
    SmallCatalogue(const SmallCatalogue&) = delete;
    SmallCatalogue& operator=(const SmallCatalogue&) = delete;

private:
    QTemporaryDir dir;
};

// A signed-in person for tests of the store's routes: a user row with a
// token, the token kept in the preferences as the client reads it.
struct TestUser {
    int64_t id = 0;
    std::string token;
};
// Makes a user (owner unless role is "staff") in the business (0: none yet),
// with the password "secret1", and signs the client in as that user.
TestUser signInAs(Db& db, const std::string& name, int64_t businessId, const std::string& role = "shop-owner");
// A business row and its owner, signed in.
TestUser ownerWithBusiness(Db& db, const std::string& company = "Afya Chemist");

// While it lives, `db` refuses every write (SQLite's query_only), as the
// window's own connection does: a change still made through it fails at once,
// and one made by the database writer goes through.
class WritesRefused {
public:
    explicit WritesRefused(Db& db) : db(db) { db.run("PRAGMA query_only=1"); }
    ~WritesRefused() { db.run("PRAGMA query_only=0"); }
    WritesRefused(const WritesRefused&) = delete;
    WritesRefused& operator=(const WritesRefused&) = delete;

private:
    Db& db;
};

// Runs a client call that the store must refuse, and checks the words shown.
template <typename F>
void expectRefused(F&& call, const QString& message) {
    try {
        call();
        ADD_FAILURE() << "not refused; expected: " << message.toStdString();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// A multipart form with files, as the screens send pictures and workbooks.
Json sendForm(const std::string& path, const FormFields& fields, const std::vector<FilePart>& files);

// The fixed time tests start at.
inline constexpr const char* kTestNow = "2026-03-10 09:30:00";
// Its day, the "today" of lists and screens read at that time.
inline const QDate kToday(2026, 3, 10);

// Writes a file whole, making its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// The messages Qt logged while keepLog was the message handler
// (qInstallMessageHandler(keepLog)); a test clears them before it starts.
QStringList& logLines();
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message);

// The system's Python, where the second workbook reader (openpyxl) is installed.
QString python();

// The folder the tests leave their pictures in: screenshots/ in the build folder.
QString screenshotDir();

} // namespace tillora::test
