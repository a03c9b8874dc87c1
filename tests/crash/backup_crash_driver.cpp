// Makes backups without end while the till writes; the backup crash test
// kills it at random moments and then checks that the data folder holds a
// whole database and every archive under its final name is whole.
//
//   backup_crash_driver <folder> setup            make the data and a first archive
//   backup_crash_driver <folder> backup <seed>    write and back up until killed
//
// It says on stdout where it is (the lines are listed below).
//
// The data: a ledger whose rows always add up to the one total row, each
// change made in one transaction, so a database that is whole adds up.
#include "platform/app_folders.h"
#include "store/backup_job.h"
#include "store/offline_db.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

using namespace tillora;

namespace {

void write(Db& db, std::mt19937& rng, int rows) {
    Db::Transaction tx(db);
    for (int i = 0; i < rows; ++i) {
        const int64_t amount = 1 + static_cast<int64_t>(rng() % 1000);
        db.run("INSERT INTO crash_ledger (amount, note) VALUES (?, ?)",
               {amount, std::string(200, static_cast<char>('a' + rng() % 26))});
        db.run("UPDATE crash_total SET v = v + ?", {amount});
    }
    tx.commit();
}

BackupJob::Request request(const QString& folder, int n) {
    // A stamp of its own for every run, so archives pile up and are pruned.
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(60LL * n);
    return {OfflineDb::databasePath(), OfflineDb::dataDir(), folder, at.toString(QStringLiteral("yyyy-MM-dd-HHmm")),
            static_cast<std::time_t>(at.toSecsSinceEpoch()), 5000};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLatin1(argv[2]);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    AppFolders::setRoot(root);
    std::mt19937 rng(seed);
    std::atomic<bool> stop{false};
    Db& db = OfflineDb::open();
    // The folder the archives go to, beside the data folder in the test's root.
    const QString folder = QDir(root).filePath(QStringLiteral("Backups"));
    const auto req = [&](int n) { return request(folder, n); };

    if (mode == QLatin1String("setup")) {
        db.exec("CREATE TABLE crash_ledger (id INTEGER PRIMARY KEY, amount INTEGER, note TEXT)");
        db.exec("CREATE TABLE crash_total (v INTEGER)");
        db.exec("INSERT INTO crash_total VALUES (0)");
        for (int i = 0; i < 40; ++i) write(db, rng, 500);
        const QString uploads = QDir(OfflineDb::dataDir()).filePath(QStringLiteral("uploads/rx"));
        QDir().mkpath(uploads);
        for (int i = 0; i < 4; ++i) {
            QFile f(QDir(uploads).filePath(QStringLiteral("scan-%1.jpg").arg(i)));
            f.open(QIODevice::WriteOnly);
            QByteArray bytes(512 * 1024, '\0');
            for (char& c : bytes) c = static_cast<char>(rng());
            f.write(bytes);
        }
        BackupJob::run(req(0), stop);
        return 0;
    }

    // The test places its kills by these lines, never by a clock: "ready",
    // then per backup "backup", "flushing" (the archive is checked; its
    // flush and its final name follow) and "backed up".
    const auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    say("ready");
    int n = static_cast<int>(seed % 100000) * 10;
    if (mode == QLatin1String("backup")) {
        // The till sells on its own thread's connection meanwhile.
        std::thread till([&] {
            auto conn = Db::open(OfflineDb::databasePath(), Db::Options{.create = false, .busyTimeoutMs = 5000});
            std::mt19937 sales(seed + 1);
            for (;;) write(*conn, sales, 5);
        });
        for (;;) {
            say("backup");
            // Progress comes from this thread and from heartbeats, one at a time.
            bool checked = false;
            const auto result = BackupJob::run(req(++n), stop, [&](double share) {
                if (share < 0.97 || checked) return;
                checked = true;
                say("flushing");
            });
            BackupJob::prune(folder, 30, result.archive);
            say("backed up");
        }
    }
    return 2;
}
