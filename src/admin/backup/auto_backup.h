#pragma once

#include "desk/product/upkeep.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tillora {

// The automatic backup of this computer: a backup archive once a day while
// the program runs and at a close that finds the database changed since the
// last backup, into a folder the owner chooses, each new one handed to the
// online upload. The newest 30 of the day's and hand-made archives are kept;
// the archives of later closes of a day are kept apart, their newest 3, so
// closes never push the daily history out. The archive is
// made on a worker with connections of its own (the till goes on selling);
// everything else, and every callback, runs on the UI thread.
class DeskAutoBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int kKept = 30;
    static constexpr int kKeptAtClose = 3;
    static constexpr int kFirstCheckMs = 60 * 1000;
    static constexpr int kCheckEveryMs = 3 * 60 * 60 * 1000;
    // Progress reaches the UI at most this often, plus the end (a restore's too).
    static constexpr qint64 kProgressEveryMs = 100;

    static DeskAutoBackup& instance();
    // Tests: stops a run, forgets the timers and the upload hook.
    static void resetForTests();

    // How a run ended: the new archive, or the reason it failed. An archive
    // may come with attached files left out ("uploads/aux.jpg: why"): the
    // backup holds everything else, but it is not complete.
    struct Outcome {
        QString archive;
        QString error;
        QStringList leftOut;
        bool ok() const { return error.isEmpty(); }
        bool complete() const { return ok() && leftOut.isEmpty(); }
    };
    using Done = std::function<void(const Outcome&)>;
    using Progress = std::function<void(double)>;

    // One check 60 s from now, then one every 3 hours. A second start
    // replaces the periodic timer only.
    void start();
    // Makes an archive when one is due: the switch on and, unless onClose,
    // none made today; on close only when the database changed since the
    // last backup, and as a close archive ("-close") when the day has one
    // already. `done` hears the outcome (nothing made: an empty archive and
    // no error). A failure of an automatic run is kept as
    // "desk_backup_error" for the reminder and the bell.
    void runIfDue(bool onClose = false, Done done = {});
    // Makes an archive now, whatever the switch. "A backup is already
    // running." when one is; `done` is then called at once with that error.
    void backupNow(Done done = {}, Progress progress = {});
    bool running() const { return worker != nullptr; }
    // Waits up to `ms` for a running archive; past that the run is stopped
    // cleanly (no part file, no copy left) and waited for. Answers whether it
    // finished on its own. The outcome is delivered before this returns.
    bool waitFor(int ms);

    // While a restore replaces the database: no check runs and backupNow
    // refuses; the periodic timer stands still. Lifting it starts it again.
    void setPaused(bool on);
    bool paused() const { return pausedFlag; }

    // Archives in the folder, newest first.
    QStringList list() const;
    // "desk_backup_dir", or "Tillora Backups" in Documents when absent or empty.
    QString folder() const;
    // The same without the running instance (a start that failed asks it).
    static QString chosenFolder();
    void setFolder(const QString& path);
    bool enabled() const;
    void setEnabled(bool on);

    // The local time of the last finished backup, "yyyy-MM-dd HH:mm", from
    // the preference "desk_backup_last"; none when no backup ever finished on
    // this computer. Never fails.
    static std::optional<QString> lastRun();
    // Why the last automatic backup failed ("desk_backup_error"); none after
    // a success.
    static std::optional<QString> lastError();
    // What the last finished backup left out ("desk_backup_left_out", the
    // first kLeftOutKept lines, and "desk_backup_left_out_count"); none after
    // a backup that held everything.
    static std::optional<BackupLeftOut> lastLeftOut();
    static constexpr int kLeftOutKept = 100;

    // Removes what a killed backup left behind: unfinished archives in the
    // backup folder and in the temporary folder (where the Restore page's
    // backup is made), temporary copies of the database in the data folder.
    // Only the program's own leftover names; nothing while a backup runs.
    // For the program's start, before any backup can begin.
    void removeLeftovers() const;

    // Called with each new archive while someone is signed in (the online
    // upload); its outcome is its own business.
    void setUploadHook(std::function<void(const QString& archive)> hook);
    const std::function<void(const QString& archive)>& uploadHook() const { return upload; }

signals:
    // A run ended, made or failed; the last-backup preferences already say
    // so. Comes before the run's own `done`.
    void finished();

private:
    struct Run;
    DeskAutoBackup() = default;
    ~DeskAutoBackup() override;
    void begin(Done done, Progress progress, bool automatic, bool onClose = false, bool closeArchive = false);
    void finish();

    std::unique_ptr<QTimer> periodic;
    std::unique_ptr<Run> worker;
    std::function<void(const QString&)> upload;
    bool pausedFlag = false;
};

} // namespace tillora
