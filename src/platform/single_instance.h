#pragma once

// One program per data folder. The first start takes a lock in the data
// folder, held for the program's life (a lock left by a program that
// crashed names a process that is gone, and is taken over), and listens on
// a local socket named after the folder's path, which only this user can
// reach. A later start on the same folder finds the lock held, hands its
// command line to the first over that socket (the first comes to the front)
// and ends. The start-up clean-ups (what a killed backup or restore left)
// run only in the program that holds the lock, so a second start never
// removes the files of a backup or restore the first has under way.
//
// An installer or uninstaller asks the program to close the same way: a
// process started with `--close` hands that alone over, and the program
// answers whether it closes (as at a normal exit) or refuses (a sale being
// completed, typing not yet saved); the asking process then waits for the
// lock to be let go, so that no file of the program is touched while it runs.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace tillora {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        first,      // this program holds the data folder: it goes on
        handedOver, // another copy holds it and took the command line: this one ends
        noAnswer,   // another copy holds it but did not answer in time: this one ends
        unguarded,  // no lock can be made there (the folder takes no file): goes on without
    };

    // The lock's file in the data folder.
    static constexpr const char* kLockName = "tillora.lock";
    // How long a later start waits for the first to take its command line.
    static constexpr int kAnswerLimitMs = 10000;
    // The most a hand-over may carry, in bytes; a longer one is dropped.
    static constexpr int kMessageLimit = 64 * 1024;

    // What a request to close found.
    enum class CloseOutcome {
        notRunning, // no program holds the data folder
        closed,     // the program agreed, closed and let go of the folder
        refused,    // the program refused (or is one that takes no such request)
        noAnswer,   // the program did not answer, or did not end in time
    };

    // The command line that asks the program holding the folder to close.
    static constexpr const char* kCloseArgument = "--close";
    // How long a request to close waits, from asking to the program's end:
    // room for the close-time work (the backup, at most 20 s) and more.
    static constexpr int kCloseLimitMs = 60000;

    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    // Lets go of the lock and the socket.
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the data folder (making it when it is missing) or hands
    // `arguments` to the copy that holds it, waiting at most `answerLimitMs`
    // for that copy (`lockWaitMs` first for a copy on its way out, as after a
    // restart). Runs once.
    Outcome start(const QStringList& arguments, int answerLimitMs = kAnswerLimitMs, int lockWaitMs = 0);

    const QString& dataDir() const { return folder; }
    bool holdsLock() const;
    // The id of the process that holds the folder, as its lock names it
    // (0 when unknown); set when start() found another copy.
    qint64 holder() const { return holderPid; }

    // The local socket's name for a data folder: the same folder (however
    // written) gives the same name, two folders two names. On Linux and
    // macOS a path in this user's private runtime folder when one is known.
    static QString serverName(const QString& dataDir);
    // Whether this process holds the lock of that data folder (through a
    // live SingleInstance). The start-up clean-ups ask before they remove.
    static bool heldHere(const QString& dataDir);

    // The platform's part of coming to the front: a later start lets the
    // process that holds the folder take the foreground (Windows refuses it
    // to a program in the background otherwise); that program brings its
    // native window forward, restoring it when minimised. Nothing where the
    // window system does not need it.
    static void allowForeground(qint64 pid);
    static void bringToFront(quintptr nativeWindow);

    // Asks the program that holds `dataDir` to close and waits at most
    // `limitMs` until it has let go of the folder. Takes nothing: a folder no
    // program holds stays as it was (it is not made when missing).
    static CloseOutcome askToClose(const QString& dataDir, int limitMs = kCloseLimitMs);

    // Answers a request to close, on the thread that made this object: true
    // when the program is closing (it must then end soon), false when it
    // refuses. Without a handler every request is refused.
    using CloseHandler = std::function<bool()>;
    void setCloseHandler(CloseHandler handler) { closeHandler = std::move(handler); }

signals:
    // A later start handed over its command line (on the thread that made
    // this object, the UI thread in the program).
    void handedOver(const QStringList& arguments);

private:
    bool listen();
    bool takeOwnLeftover();
    void serve(QLocalSocket* socket);
    Outcome handOver(const QStringList& arguments, int answerLimitMs);

    QString folder;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
    CloseHandler closeHandler;
    qint64 holderPid = 0;
    bool started = false;
};

} // namespace tillora
