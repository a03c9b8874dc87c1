/*
 * Prepares one temporary pharmacy database per process and switches the program between two copies
 * of it. The first call to a BenchPharmacy function builds the Shared singleton, which fills the
 * working copy from the named file or builds a small one, then opens it. Later calls to enter or
 * enterUntouched move the app folders, preferences, API and database to the wanted copy, and do
 * little when it is already open. Everything lives under one temporary folder, removed when the
 * process ends normally.
 */
#include "bench_pharmacy.h"

#include "pharmacy_builder.h"

#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/clock.h"
#include "store/offline_api.h"
#include "store/offline_db.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace tillora::bench {

namespace {

class Shared {
public:
    static Shared& instance() {
        // If the constructor throws, the static stays unbuilt and the next call tries again.
        static Shared s;
        return s;
    }

    void enter(bool untouched) {
        Clock::set(QDateTime(benchToday(), QTime(12, 0)));
        const QString root = untouched ? untouchedRoot() : rootOf(QStringLiteral("working"));
        // The clock above is set even on this early return. The added slash makes the match end at
        // a whole folder name.
        if (OfflineDb::handle() && OfflineDb::dataDir().startsWith(root + QLatin1Char('/'))) return;
        // The order matters: what belongs to the old root is dropped before the root moves, and
        // the token is stored after the reset so that it lands in the new preferences.
        OfflineDb::close();
        OfflineApi::reset();
        Prefs::reset();
        AppFolders::setRoot(root);
        OfflineDb::open();
        Prefs::instance().setString(QStringLiteral("token"), QString::fromLatin1(kBenchToken));
    }

    QString source;
    int64_t sales = 0;

private:
    Shared() {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder for the benchmark pharmacy");
        QElapsedTimer t;
        t.start();
        // Makes the support folder as well, which QFile::copy would not create.
        const QString working = databaseIn(rootOf(QStringLiteral("working")));
        const char* named = std::getenv("TILLORA_BENCH_DB");
        // An unset or empty variable, or a path that does not exist, leads to the small pharmacy.
        if (named && *named && QFileInfo::exists(QString::fromLocal8Bit(named))) {
            source = QFileInfo(QString::fromLocal8Bit(named)).absoluteFilePath();
            if (!copyToDisk(source, working)) throw std::runtime_error("cannot copy the benchmark pharmacy");
        } else {
            std::fprintf(stderr,
                         "TILLORA_BENCH_DB %s: making the small pharmacy here. For the large one run\n"
                         "  bench_make_pharmacy --size large --out /tmp/tillora-bench/pharmacy-large.db\n"
                         "and set TILLORA_BENCH_DB=/tmp/tillora-bench/pharmacy-large.db\n",
                         named && *named ? "names no file" : "is not set");
            AppFolders::setRoot(rootOf(QStringLiteral("working")));
            OfflineDb::open();
            buildPharmacy(*shapeNamed("small"), 20261214);
            // Closed before the file is copied, so that the source is taken from a database no
            // longer open here.
            OfflineDb::close();
            OfflineApi::reset();
            source = QDir(dir.path()).filePath(QStringLiteral("small-pharmacy.db"));
            QFile::copy(working, source);
        }
        enter(false);
        // Counted once, before any benchmark posts, so the label stays the same through the run.
        sales = asInt(OfflineDb::open().scalar("SELECT COUNT(*) FROM sales"));
        std::fprintf(stderr, "benchmark pharmacy: %s, %lld sales, ready in %.1f s\n", qPrintable(source),
                     static_cast<long long>(sales), static_cast<double>(t.elapsed()) / 1000.0);
    }
    // Runs before the member dir is destroyed, so the database is closed before its folder is
    // deleted. A data folder elsewhere is left alone.
    ~Shared() {
        if (OfflineDb::dataDir().startsWith(dir.path() + QLatin1Char('/'))) {
            OfflineDb::close();
            OfflineApi::reset();
            Prefs::reset();
            AppFolders::setRoot({});
        }
        Clock::reset();
    }

    // A data folder of its own under the temporary folder.
    QString rootOf(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // The database file the program opens with that root (made ready for it).
    static QString databaseIn(const QString& root) {
        const QString support = QDir(root).filePath(QStringLiteral("support"));
        QDir().mkpath(support);
        return QDir(support).filePath(QStringLiteral("tillora_offline.db"));
    }
    // The second copy, made on first use, that only the reading benchmarks
    // open: what earlier benchmarks posted never reaches it.
    QString untouchedRoot() {
        const QString root = rootOf(QStringLiteral("untouched"));
        if (!untouchedMade) {
            if (!copyToDisk(source, databaseIn(root)))
                throw std::runtime_error("cannot copy the benchmark pharmacy");
            // Set only after a successful copy; later calls then skip it, as QFile::copy refuses
            // an existing target.
            untouchedMade = true;
        }
        return root;
    }

    // A copy that is on the disk before the benchmarks start, as a shop's
    // file is: a copy still being written back would make the first commits'
    // syncs wait for all of it (over a second for the ten-year file).
    static bool copyToDisk(const QString& from, const QString& to) {
        if (!QFile::copy(from, to)) return false;
        QFile copy(to);
        // ReadWrite keeps the content, where WriteOnly alone would truncate the copy.
        if (!copy.open(QIODevice::ReadWrite)) return false;
        return ::fsync(copy.handle()) == 0;
    }

    QTemporaryDir dir;
    bool untouchedMade = false;
};

} // namespace

void BenchPharmacy::enter() { Shared::instance().enter(false); }
void BenchPharmacy::enterUntouched() { Shared::instance().enter(true); }
QString BenchPharmacy::sourceFile() { return Shared::instance().source; }
int64_t BenchPharmacy::sales() { return Shared::instance().sales; }
void BenchPharmacy::label(benchmark::State& state) {
    // Whole thousands, rounded down: 12,999 sales give "12k sales" and 800 give "0k sales".
    state.SetLabel(std::to_string(sales() / 1000) + "k sales");
}

} // namespace tillora::bench
