#include "admin/backup/restore.h"

#include "admin/backup/auto_backup.h"
#include "admin/etims.h"
#include "desk/kit/dialog.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "platform/restart.h"
#include "store/backup_job.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/offline_db.h"
#include "store/restore_job.h"
#include "store/translatable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tillora {

namespace {

QString messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return TLT("The work could not be finished.");
    }
}

// The preferences a restore changes (the sign-in removed), written to disk
// now: the program that starts next reads the file, not this process's memory.
void handOverPreferences() {
    try {
        DeskState::dropToken();
        Prefs::instance().sync();
        if (!Prefs::instance().synced())
            qWarning("The preferences could not be written before the restart; the new start forgets the sign-in itself.");
    } catch (...) {
        // The restarted program removes the sign-in itself as well.
    }
}

// Why a staged restore may not go on now: a backup or an eTIMS send still
// uses the database. Empty when nothing stands in the way.
QString restoreGateRefusal() {
    if (DeskAutoBackup::instance().running())
        return TLT("A backup is running. Wait for it to finish, then restore.");
    if (Etims::instance().busy())
        return TLT("Sales are being sent to KRA eTIMS. Wait a moment, then restore.");
    return QString();
}

// Records who restores (for the activity row the restore writes), stops the
// automatic backup and the eTIMS timer, and closes the database behind the
// maintenance gate, so nothing uses it while the backup is swapped in.
void closeDatabaseForSwap(RestoreJob::Staged& staged, bool opened) {
    try {
        if (opened) staged.by = signedIn().userName;
    } catch (...) {
        // Nobody signed in: the row names no one.
    }
    DeskAutoBackup::instance().setPaused(true);
    if (QTimer* t = Etims::instance().timer()) t->stop();
    OfflineDb::setMaintenance(TLT("Tillora is restoring a backup and will restart in a moment."));
    OfflineDb::close();
}

} // namespace

DeskRestore& DeskRestore::instance() {
    static DeskRestore* restore = new DeskRestore; // lives to the end of the process
    return *restore;
}

DeskRestore::~DeskRestore() {
    stop = true;
    if (worker.joinable()) worker.join();
}

void DeskRestore::resetForTests() {
    DeskRestore& r = instance();
    r.waitFor(60000);
    r.stop = false;
}

bool DeskRestore::waitFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (running() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !running();
}

DeskRestore::Progress DeskRestore::throttled(Progress progress) {
    if (!progress) return {};
    auto last = std::make_shared<QElapsedTimer>();
    QPointer<DeskRestore> self(this);
    return [self, progress, last](double share) {
        if (last->isValid() && last->elapsed() < DeskAutoBackup::kProgressEveryMs && share < 1.0) return;
        last->start();
        QMetaObject::invokeMethod(
            self.data(), [self, share, progress] { if (self) progress(share); }, Qt::QueuedConnection);
    };
}

// Runs `work` on the worker, then `then` on the UI thread once it ended.
void DeskRestore::onWorker(std::function<void()> work, std::function<void()> then) {
    if (worker.joinable()) worker.join();
    QPointer<DeskRestore> self(this);
    worker = std::thread([self, work = std::move(work), then = std::move(then)]() mutable {
        work();
        QMetaObject::invokeMethod(
            self.data(),
            [self, then = std::move(then)] {
                if (!self) return;
                if (self->worker.joinable()) self->worker.join();
                then();
            },
            Qt::QueuedConnection);
    });
}

void DeskRestore::restoreArchive(const QString& archive, Done done, Progress progress) {
    restore(true, archive, std::move(done), std::move(progress));
}

void DeskRestore::restoreCopy(const QString& copy, Done done, Progress progress) {
    restore(false, copy, std::move(done), std::move(progress));
}

void DeskRestore::restore(bool archive, const QString& path, Done done, Progress progress) {
    if (running()) {
        if (done) done(TLT("A restore or backup of this page is already under way."));
        return;
    }
    QString dataDir;
    QString databasePath;
    bool opened = false;
    try {
        OfflineDb::open();
        opened = true;
    } catch (...) {
        // A database that cannot be opened (damaged, or refused by its
        // check) is what a restore is for: the start screen offers one.
        if (OfflineDb::inMaintenance()) {
            if (done) done(messageOf(std::current_exception()));
            return;
        }
    }
    // A refused open has found the data folder and the file's path already.
    dataDir = OfflineDb::dataDir();
    databasePath = OfflineDb::databasePath();
    if (databasePath.isEmpty()) {
        if (done) done(TLT("This computer gives no folder for the program's data."));
        return;
    }
    busy = true;
    stop = false;
    auto staged = std::make_shared<RestoreJob::Staged>();
    auto error = std::make_shared<std::exception_ptr>();
    const Progress report = throttled(progress);
    // 1. Unpacked and checked beside the live data, the till still selling.
    onWorker(
        [=, this] {
            try {
                const auto share = [&](double d) {
                    if (report) report(0.7 * d);
                };
                *staged = archive ? RestoreJob::stageArchive(path, dataDir, stop, share)
                                  : RestoreJob::stageCopy(path, dataDir, stop, share);
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [=, this] {
            if (*error) {
                busy = false;
                if (done) done(messageOf(*error));
                return;
            }
            // 2. The maintenance gate: nothing else may be using the database.
            const QString refusal = restoreGateRefusal();
            if (!refusal.isEmpty()) {
                RestoreJob::discard(*staged);
                busy = false;
                if (done) done(refusal);
                return;
            }
            closeDatabaseForSwap(*staged, opened);
            // 3. The swap, with the database closed.
            onWorker(
                [=] {
                    try {
                        RestoreJob::swapIn(*staged, databasePath, dataDir, [report] {
                            if (report) report(0.85);
                        });
                        if (report) report(1.0);
                    } catch (...) {
                        *error = std::current_exception();
                    }
                },
                [=, this] { finishRestore(*error, done); });
        });
}

// The end of a swap, on the UI thread: a failed one lifts the gate and says
// why; a finished one hands the program over to its restart.
void DeskRestore::finishRestore(const std::exception_ptr& error, const Done& done) {
    busy = false;
    if (error) {
        lift();
        if (done) done(messageOf(error));
        return;
    }
    // 4. The next start asks for a sign-in and opens (and migrates) the
    //    restored file. The sign-in is gone from the file on disk before the
    //    new program can read it; the new program waits for this one to end
    //    before it opens the database or the preferences.
    handOverPreferences();
    if (done) done(QString());
    Restart::restartApp();
}

// The gate lifted after a failed swap: the old database back in use.
void DeskRestore::lift() {
    OfflineDb::setMaintenance({});
    try {
        OfflineDb::open();
    } catch (...) {
        // The next call that needs it tries again and says why.
    }
    DeskAutoBackup::instance().setPaused(false);
    if (QTimer* t = Etims::instance().timer()) t->start();
}

void DeskRestore::backupToTemp(Made done, Progress progress) {
    if (running()) {
        if (done) done({}, TLT("A restore or backup of this page is already under way."), {});
        return;
    }
    BackupJob::Request request;
    try {
        OfflineDb::open();
        request.databasePath = OfflineDb::databasePath();
        request.dataDir = OfflineDb::dataDir();
    } catch (...) {
        if (done) done({}, messageOf(std::current_exception()), {});
        return;
    }
    const QDateTime now = Clock::now();
    request.folder = AppFolders::temporary();
    request.stamp = storedTime(now, StoredTime::fileName);
    request.mtime = static_cast<std::time_t>(now.toSecsSinceEpoch());
    request.busyTimeoutMs = OfflineDb::busyTimeout();
    busy = true;
    stop = false;
    auto result = std::make_shared<BackupJob::Result>();
    auto error = std::make_shared<QString>();
    const Progress report = throttled(progress);
    onWorker(
        [=, this] {
            try {
                *result = BackupJob::run(request, stop, report);
            } catch (...) {
                *error = messageOf(std::current_exception());
            }
        },
        [=, this] {
            busy = false;
            if (error->isEmpty()) {
                try {
                    Prefs::instance().setString(QStringLiteral("tl_last_backup"),
                                                shownDate(now, ShownDate::shortDayTime));
                } catch (...) {
                }
            }
            QStringList leftOut;
            for (const LeftOutFile& f : result->leftOut) leftOut << f.path + QStringLiteral(": ") + f.why;
            if (done) done(result->archive, *error, leftOut);
        });
}

bool DeskRestore::confirmArchive(QWidget* context) {
    return deskConfirm(context, TLT("Replace all data on this computer?"),
                       TLT("Everything currently in the app will be replaced by this backup. This cannot be "
                                      "undone. The app will restart and you will sign in again."),
                       TLT("Restore"), true);
}

bool DeskRestore::confirmCopy(QWidget* context, const QString& date) {
    return deskConfirm(context, tlTr(context, TLT("Go back to %1?")).arg(date),
                       TLT("Everything entered after this copy was made will be lost. This cannot be undone. "
                                      "The app will restart and you will sign in again."),
                       TLT("Restore"), true);
}

} // namespace tillora
