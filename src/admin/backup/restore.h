#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class QWidget;

namespace tillora {

// Replacing all data on this computer with a backup archive or a daily copy,
// and the Restore page's own backup. The slow parts run on a worker; the
// till goes on working while the backup is unpacked and checked. Then the
// maintenance gate: a running backup or eTIMS send refuses the restore; the
// timers stop; the database closes and stays closed (open() refuses) while
// the checked file is swapped in. Success forgets the sign-in (written to
// the preferences file at once, before the new program can read it) and
// restarts the program, which waits for this process to end before it opens
// anything; failure reopens the old database and starts the timers again.
class DeskRestore : public QObject {
    Q_OBJECT
public:
    static DeskRestore& instance();
    // Tests: waits for a run and forgets it.
    static void resetForTests();

    // `done` hears "" once the restart was asked for, or the reason it failed
    // (nothing changed then). Always called on the UI thread.
    using Done = std::function<void(const QString& error)>;
    using Progress = std::function<void(double)>;

    void restoreArchive(const QString& archive, Done done, Progress progress = {});
    void restoreCopy(const QString& copy, Done done, Progress progress = {});

    // The question asked before either restore replaces the data, over
    // `context`; true when the person chose Restore. `date` is the daily
    // copy's, as shown.
    static bool confirmArchive(QWidget* context);
    static bool confirmCopy(QWidget* context, const QString& date);

    // The Restore page's "Back up now": an archive of the open database (a
    // copy through a connection of its own; the shared handle is never
    // closed) written into the temporary folder. `done` hears the archive
    // with the attached files it left out ("uploads/aux.jpg: why"), or ""
    // and the reason.
    using Made = std::function<void(const QString& archive, const QString& error, const QStringList& leftOut)>;
    void backupToTemp(Made done, Progress progress = {});

    bool running() const { return worker.joinable() || busy; }
    // Tests: runs the event loop until no work is under way or `ms` passed.
    bool waitFor(int ms);

private:
    DeskRestore() = default;
    ~DeskRestore() override;
    void restore(bool archive, const QString& path, Done done, Progress progress);
    void finishRestore(const std::exception_ptr& error, const Done& done);
    void onWorker(std::function<void()> work, std::function<void()> then);
    Progress throttled(Progress progress);
    void lift();

    std::thread worker;
    std::atomic<bool> stop{false};
    bool busy = false;
};

} // namespace tillora
