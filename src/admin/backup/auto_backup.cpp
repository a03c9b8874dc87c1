/*
 * Makes backup archives on a worker thread, by timer, at closing or on request, and records in the
 * preferences how they went. runIfDue() and backupNow() lead to begin(), which fills a request and
 * starts one Run. Its thread does the job, marks the Run as over and posts a message to the UI
 * thread, where finish() joins it, stores the outcome, uploads and calls back. waitFor() reaches
 * finish() without that message. `worker` holds the Run from begin() to finish(), and the result
 * may be read only after the join.
 */
#include "admin/backup/auto_backup.h"

#include "desk/state.h"
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/backup_job.h"
#include "store/clock.h"
#include "store/formats.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tillora {

namespace {

const QString kOn = QStringLiteral("desk_backup_on");
const QString kDir = QStringLiteral("desk_backup_dir");
// Must begin with the day as storedDay() writes it: runIfDue() knows a backup of today by that
// prefix.
const QString kLast = QStringLiteral("desk_backup_last");
const QString kShown = QStringLiteral("tl_last_backup");
// Set by automatic runs only, and removed by the next backup that makes an archive.
const QString kError = QStringLiteral("desk_backup_error");
const QString kLeftOut = QStringLiteral("desk_backup_left_out");
const QString kLeftOutCount = QStringLiteral("desk_backup_left_out_count");
// The database digest (hex SHA-256) of the last backup made.
const QString kDigest = QStringLiteral("desk_backup_digest");

} // namespace

// One archive under way: the worker, its stop flag, and what it ended with.
struct DeskAutoBackup::Run {
    // Has to be joined before the Run is destroyed, since destroying a joinable std::thread ends
    // the program.
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false; // guarded by mutex
    // Written by the thread and read by finish() after the join, so it needs no lock.
    BackupJob::Result result;
    QString error;
    // Recorded as the time of the backup: one begun at 23:59 and done at 00:02 counts for the day
    // it began, and the new day is still due.
    QDateTime started;
    bool automatic = false;
    quint64 serial = 0; // tells a late "finished" message from the run it was sent for
    Done done;
};

DeskAutoBackup& DeskAutoBackup::instance() {
    static DeskAutoBackup* backup = new DeskAutoBackup; // lives to the end of the process
    return *backup;
}

// Stops and joins without finish(), so nothing is recorded and no callback runs. The thread uses
// the Run, which must outlive it.
DeskAutoBackup::~DeskAutoBackup() {
    if (worker) {
        worker->stop = true;
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void DeskAutoBackup::resetForTests() {
    DeskAutoBackup& b = instance();
    // Before the hook is cleared: this ends the run through finish(), which looks at the hook.
    if (b.worker) b.waitFor(0);
    b.periodic.reset();
    b.upload = {};
    b.pausedFlag = false;
}

void DeskAutoBackup::start() {
    periodic.reset();
    QPointer<DeskAutoBackup> self(this);
    QTimer::singleShot(kFirstCheckMs, this, [self] {
        if (self) self->runIfDue(false);
    });
    periodic = std::make_unique<QTimer>();
    periodic->setInterval(kCheckEveryMs);
    QObject::connect(periodic.get(), &QTimer::timeout, this, [this] { runIfDue(false); });
    periodic->start();
}

// A timer check does nothing once today has a backup, while closing goes on to begin() even then.
// With one made at 09:00, the check at noon stops here and closing at 18:00 asks for a close
// archive; closing on a day without one asks for the ordinary archive. When nothing is started,
// `done` gets an empty Outcome at once.
void DeskAutoBackup::runIfDue(bool onClose, Done done) {
    const auto none = [&] {
        if (done) done(Outcome{});
    };
    if (!enabled() || pausedFlag) return none();
    const QString today = storedDay(Clock::now().date());
    const std::optional<QString> last = lastRun();
    const bool madeToday = last && last->startsWith(today);
    if (!onClose && madeToday) return none();
    if (running()) return none(); // the run under way is the day's archive
    begin(std::move(done), {}, true, onClose, onClose && madeToday);
}

// Not automatic, so neither the on switch nor an earlier backup today holds it back, and a failure
// goes to `done` without being stored.
void DeskAutoBackup::backupNow(Done done, Progress progress) { begin(std::move(done), std::move(progress), false); }

void DeskAutoBackup::begin(Done done, Progress progress, bool automatic, bool onClose, bool closeArchive) {
    const auto fail = [&](const QString& why) {
        if (automatic) {
            // A preference that cannot be written must not keep `done` from being called.
            try {
                Prefs::instance().setString(kError, why);
            } catch (...) {
            }
        }
        if (done) done(Outcome{{}, why, {}});
    };
    // The test comes before any waiting: a second call fails at once.
    if (running()) return fail(TLT("A backup is already running."));
    if (pausedFlag) return fail(TLT("A restore is under way."));
    BackupJob::Request request;
    try {
        OfflineDb::open();
        request.databasePath = OfflineDb::databasePath();
        request.dataDir = OfflineDb::dataDir();
    } catch (const UserError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // One reading of the clock serves the file name, the archive's time and the recorded time, so
    // the three agree.
    const QDateTime now = Clock::now();
    request.folder = folder();
    request.stamp = storedTime(now, StoredTime::fileName);
    request.mtime = static_cast<std::time_t>(now.toSecsSinceEpoch());
    request.busyTimeoutMs = OfflineDb::busyTimeout();
    request.atClose = closeArchive;
    if (onClose) {
        try {
            // Undoes the toHex() of finish(). With no digest stored the array comes out empty, as
            // in the failure case below.
            request.unchangedSince = QByteArray::fromHex(Prefs::instance().getString(kDigest).toLatin1());
        } catch (...) {
            request.unchangedSince.clear(); // unknown: make the archive
        }
    }

    worker = std::make_unique<Run>();
    // The thread keeps this plain pointer; it stays valid because the Run is freed only after a
    // join.
    Run* run = worker.get();
    run->started = now;
    run->automatic = automatic;
    static quint64 runs = 0;
    run->serial = ++runs;
    const quint64 serial = run->serial;
    run->done = std::move(done);
    QPointer<DeskAutoBackup> self(this);
    run->thread = std::thread([run, serial, request, self, progress = std::move(progress)] {
        // One interval in the past, so a report at time 0 already passes the test below.
        qint64 lastShown = -kProgressEveryMs;
        QElapsedTimer clock;
        clock.start();
        const auto onProgress = [&](double share) {
            if (!progress) return;
            const qint64 t = clock.elapsed();
            // Reports that come too soon are dropped, except the last one (share 1.0), or the bar
            // could stop short of its end.
            if (t - lastShown < kProgressEveryMs && share < 1.0) return;
            lastShown = t;
            QMetaObject::invokeMethod(
                self.data(), [self, share, progress] { if (self) progress(share); }, Qt::QueuedConnection);
        };
        // Everything is caught, as an exception that leaves a std::thread's function ends the
        // program.
        try {
            run->result = BackupJob::run(request, run->stop, onProgress);
            // The rotation looks into every archive of the folder (a drive
            // that may be slow): here, never on the UI thread. A file that
            // cannot be deleted stays until the next run.
            try {
                // A stopped or unchanged run has no new archive to make room for. The inner try
                // keeps a failed clean-up from turning a finished backup into an error.
                if (!run->stop && !run->result.unchanged)
                    BackupJob::prune(request.folder, request.atClose ? kKeptAtClose : kKept, run->result.archive,
                                     request.atClose);
            } catch (...) {
            }
        } catch (const UserError& e) {
            run->error = e.message();
        } catch (const std::exception& e) {
            run->error = QString::fromUtf8(e.what());
        } catch (...) {
            run->error = TLT("The backup could not be made.");
        }
        {
            // Set under the lock, so that waitFor() cannot miss it between testing `over` and
            // going to sleep.
            std::lock_guard lock(run->mutex);
            run->over = true;
        }
        run->ended.notify_all();
        QMetaObject::invokeMethod(
            self.data(),
            [self, serial] {
                // If waitFor() ended run 1 and run 2 has begun, the message of run 1 arrives with
                // serial 1, does not match and is dropped.
                if (self && self->worker && self->worker->serial == serial) self->finish();
            },
            Qt::QueuedConnection);
    });
}

// True when no run is left or it ended by itself within `ms`; false when it was told to stop.
// Either way the Run is finished on return, so after a timeout the call lasts until the job heeds
// the flag.
bool DeskAutoBackup::waitFor(int ms) {
    if (!worker) return true;
    bool onItsOwn = false;
    {
        // The block gives the mutex back before finish(): the thread needs it to end, and finish()
        // destroys it with the Run.
        std::unique_lock lock(worker->mutex);
        onItsOwn = worker->ended.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [&] { return worker->over; });
    }
    if (!onItsOwn) worker->stop = true; // the job removes its part file and its copy
    finish();
    return onItsOwn;
}

// On the UI thread, once per run: records the outcome, uploads.
void DeskAutoBackup::finish() {
    if (!worker) return;
    if (worker->thread.joinable()) worker->thread.join();
    // Taken out of `worker` before the signal and the callback, so a backup they start gets a Run
    // of its own.
    std::unique_ptr<Run> run = std::move(worker);
    Outcome outcome{run->result.archive, run->error, {}};
    if (outcome.ok())
        for (const LeftOutFile& f : run->result.leftOut) outcome.leftOut << f.path + QStringLiteral(": ") + f.why;
    Prefs& prefs = Prefs::instance();
    if (outcome.ok() && run->result.unchanged) {
        // Nothing changed since the last backup: nothing made, nothing to record.
    } else if (outcome.ok()) {
        try {
            prefs.setString(kDigest, QString::fromLatin1(run->result.digest.toHex()));
            // Written only once the archive is on the disk under its name.
            const QDateTime at = run->started;
            prefs.setString(kLast, storedTime(at, StoredTime::minutes));
            prefs.setString(kShown, shownDate(at, ShownDate::shortDayTime));
            prefs.remove(kError);
            // What it left out stays named (the reminder, the page) until a
            // backup holds everything.
            if (outcome.leftOut.isEmpty()) {
                prefs.remove(kLeftOut);
                prefs.remove(kLeftOutCount);
            } else {
                // The list is cut to kLeftOutKept names, so the full number is stored beside it
                // for lastLeftOut().
                prefs.setList(kLeftOut, outcome.leftOut.mid(0, kLeftOutKept));
                prefs.setString(kLeftOutCount, QString::number(outcome.leftOut.size()));
            }
            // Only while the session's database is still the open one: a
            // backup that ends after the database was closed (a restore, the
            // program's end) has no settings to read.
            const std::optional<TlSession>& session = DeskState::instance().session();
            if (upload && session && session->db && session->db == OfflineDb::handle()) upload(outcome.archive);
        } catch (...) {
        }
    } else if (run->automatic) {
        // kLast stays as it was, so if today has no backup yet the next timer check tries again.
        try {
            prefs.setString(kError, outcome.error);
        } catch (...) {
        }
    }
    // After the preferences are written, so a listener that asks lastRun() or lastError() gets
    // this run's outcome.
    emit finished();
    if (run->done) {
        try {
            run->done(outcome);
        } catch (...) {
        }
    }
}

// Holds back new runs only; one under way goes on until it ends or waitFor() stops it. The flag
// counts even before start() has made the timer.
void DeskAutoBackup::setPaused(bool on) {
    pausedFlag = on;
    if (!periodic) return;
    if (on)
        periodic->stop();
    else
        periodic->start();
}

QStringList DeskAutoBackup::list() const { return BackupJob::archivesIn(folder()); }

QString DeskAutoBackup::folder() const { return chosenFolder(); }

QString DeskAutoBackup::chosenFolder() {
    try {
        // A blank or unreadable setting falls back to the folder in the documents, so storing an
        // empty path brings the default back.
        const QString stored = Prefs::instance().getString(kDir).trimmed();
        if (!stored.isEmpty()) return stored;
    } catch (...) {
    }
    return QDir(AppFolders::documents()).filePath(QStringLiteral("Tillora Backups"));
}

void DeskAutoBackup::setFolder(const QString& path) { Prefs::instance().setString(kDir, path); }

bool DeskAutoBackup::enabled() const {
    try {
        return Prefs::instance().getBool(kOn, true);
    } catch (...) {
        // When the setting cannot be read, backups stay on.
        return true;
    }
}

void DeskAutoBackup::setEnabled(bool on) { Prefs::instance().setBool(kOn, on); }

std::optional<QString> DeskAutoBackup::lastRun() {
    try {
        const QString last = Prefs::instance().getString(kLast).trimmed();
        if (last.isEmpty()) return std::nullopt;
        return last;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> DeskAutoBackup::lastError() {
    try {
        const QString error = Prefs::instance().getString(kError).trimmed();
        if (error.isEmpty()) return std::nullopt;
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<BackupLeftOut> DeskAutoBackup::lastLeftOut() {
    try {
        const std::optional<QStringList> first = Prefs::instance().getList(kLeftOut);
        if (!first || first->isEmpty()) return std::nullopt;
        bool counted = false;
        const int total = Prefs::instance().getString(kLeftOutCount).toInt(&counted);
        // The larger of the two numbers: a count of 25 beside 10 names gives 25, a count of 3
        // beside 5 names gives 5. A missing or unreadable count gives the number of names.
        return BackupLeftOut{counted ? std::max<int>(total, static_cast<int>(first->size())) : static_cast<int>(first->size()),
                             *first};
    } catch (...) {
        return std::nullopt;
    }
}

void DeskAutoBackup::removeLeftovers() const {
    // The files of a run under way are still in use and must not be taken for leftovers.
    if (running()) return;
    QString dataDir;
    try {
        dataDir = OfflineDb::dataDir();
    } catch (...) {
    }
    BackupJob::removeLeftovers(dataDir, folder());
    BackupJob::removeLeftovers({}, AppFolders::temporary());
}

// finish() calls the hook on the UI thread with the path of a new archive, once it is recorded; an
// empty function turns uploading off.
void DeskAutoBackup::setUploadHook(std::function<void(const QString&)> hook) { upload = std::move(hook); }

} // namespace tillora
