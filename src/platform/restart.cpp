/*
 * Replaces the running program with a fresh copy of itself. The old process, in restartApp, passes
 * its process id on the new one's command line and then ends; the new process, in handOver, reads
 * that id back and waits for its owner to be gone. Starting and ending go through one process-wide
 * pair of hooks, where an empty hook means the real function.
 */
#include "platform/restart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdlib>

#ifdef Q_OS_WIN
#include "platform/win32_services.h"
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace tillora {

namespace {

struct RestartHooks {
    Restart::Starter start;
    Restart::Ender end;
};

RestartHooks& restartHooks() {
    static RestartHooks h;
    return h;
}

bool startDetached(const QString& program, const QStringList& arguments) {
#ifdef Q_OS_WIN
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    return win32::startDetached(program.toStdString(), args);
#else
    return QProcess::startDetached(program, arguments);
#endif
}

void endProcess(int code) {
    // With an event loop running, leaving it lets the program close its
    // database and files on the way out; without one there is nothing to wait for.
    if (QCoreApplication::instance()) {
        // This only asks the event loop to stop and then returns, so restartApp also returns to
        // its caller.
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}

} // namespace

void Restart::restartApp() {
#ifdef Q_OS_WIN
    const QString program = QString::fromStdString(win32::ownExecutable());
#else
    const QString program = QCoreApplication::applicationFilePath();
#endif
    const QStringList arguments{QString::fromLatin1(kRestartedFrom) + QString::number(QCoreApplication::applicationPid())};
    const RestartHooks& h = restartHooks();
    (h.start ? h.start : startDetached)(program, arguments);
    (h.end ? h.end : endProcess)(0);
}

std::optional<qint64> Restart::replacedProcess(const std::vector<std::string>& arguments) {
    const std::string prefix = kRestartedFrom;
    for (const std::string& a : arguments) {
        if (a.rfind(prefix, 0) != 0) continue;
        bool ok = false;
        const qint64 pid = QString::fromStdString(a.substr(prefix.size())).toLongLong(&ok);
        // An id that is malformed, too large or not positive is passed over and the search goes
        // on: "--restarted-from=12x" yields nothing.
        if (ok && pid > 0) return pid;
    }
    return std::nullopt;
}

bool Restart::running(qint64 pid) {
    // To kill(), zero and negative ids mean process groups, not one process.
    if (pid <= 0) return false;
#ifdef Q_OS_WIN
    return win32::processRunning(static_cast<unsigned long>(pid));
#else
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == EPERM; // another user's process still runs
    // An ended process its parent has not reaped yet holds nothing any more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold ")", so the last one counts: in "42 (a) b) Z 1"
        // it is at 8 and the state at 10.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X')) return false;
    }
    return true;
#endif
}

bool Restart::waitForExit(qint64 pid, int ms) {
#ifdef Q_OS_WIN
    return win32::waitForProcessExit(static_cast<unsigned long>(pid), ms);
#else
    QElapsedTimer clock;
    clock.start();
    while (running(pid)) {
        // Tested after running(), so an `ms` of 0 still makes one check and never sleeps.
        if (clock.elapsed() >= ms) return false;
        QThread::msleep(20);
    }
    return true;
#endif
}

bool Restart::handOver(const std::vector<std::string>& arguments, int ms) {
    const std::optional<qint64> old = replacedProcess(arguments);
    if (!old) return false;
    // Waiting for its own id could only run into the limit. A timeout is logged, and the answer
    // stays true.
    if (*old != QCoreApplication::applicationPid() && !waitForExit(*old, ms))
        qWarning("The program that restarted this one has not ended after %d ms; going on.", ms);
    return true;
}

void Restart::setForTests(Starter start, Ender end) {
    restartHooks() = RestartHooks{std::move(start), std::move(end)};
}

bool Restart::production() { return !restartHooks().start && !restartHooks().end; }

} // namespace tillora
