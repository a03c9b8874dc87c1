#pragma once

// A crash test's driver program: started, heard line by line, killed.
//
// Every wait here is on something the driver says or does, never on a time
// that a busy machine could use up: a slow start or a slow write only makes
// a round longer. The one limit is against a driver that hangs, minutes long,
// and it says so.
#include "support/waits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

namespace tillora::test {

// The seed of a crash test's choices (the drivers' seeds, where the kills
// aim): TILLORA_CRASH_SEED gives it again; else a new one each run. The test
// prints it, so a failing run's choices can be replayed (the kills' exact
// moments still vary with the machine).
inline unsigned crashSeed() {
    const QByteArray given = qgetenv("TILLORA_CRASH_SEED");
    if (!given.isEmpty()) return static_cast<unsigned>(std::strtoul(given.constData(), nullptr, 10));
    return std::random_device{}();
}

class DriverProcess {
public:
    DriverProcess(const QString& program, const QStringList& args) {
        p.setProgram(program);
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
    }
    ~DriverProcess() { kill(); }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // True once the program runs (a start is not timed: exec either
    // happens or fails); else `failure` says why.
    bool started() {
        if (p.waitForStarted(-1)) return true;
        failure = "the driver did not start: " + p.errorString().toStdString();
        return false;
    }

    // The next line the driver says, without its end; nothing when it
    // stopped first or hung, `failure` saying which, with `what` naming for
    // people what it was to say ("that it was ready").
    std::optional<QByteArray> nextLine(const std::string& what) {
        QElapsedTimer quiet;
        quiet.start();
        while (!p.canReadLine()) {
            if (p.state() == QProcess::NotRunning) {
                failure = "the driver stopped by itself (exit code " + std::to_string(p.exitCode()) + ") before it said " +
                          what;
                return std::nullopt;
            }
            if (quiet.elapsed() > kHungMs) {
                failure = "the driver never said " + what + " (silent for " + std::to_string(kHungMs / 60000) +
                          " minutes: hung?)" + stacks();
                return std::nullopt;
            }
            p.waitForReadyRead(1000);
        }
        return p.readLine().trimmed();
    }

    // Reads lines until one equals `line`; false as nextLine.
    bool waitFor(const QByteArray& line, const std::string& what) {
        for (;;) {
            const auto got = nextLine(what);
            if (!got) return false;
            if (*got == line) return true;
        }
    }

    // Lets the driver run on for `ms` (the random part of where a kill
    // lands); false, with `failure`, when it stopped by itself meanwhile (an
    // error, a sanitizer's report): a driver only ever ends by the kill.
    bool runsOnFor(int ms) {
        if (ms > 0 && p.waitForFinished(ms)) {
            failure = "the driver stopped by itself, exit code " + std::to_string(p.exitCode());
            return false;
        }
        if (p.state() == QProcess::NotRunning) {
            failure = "the driver stopped by itself, exit code " + std::to_string(p.exitCode());
            return false;
        }
        return true;
    }

    // SIGKILL (no destructor, no flush, no rollback runs), then the process
    // reaped: SIGKILL always ends it, so this wait has no limit.
    void kill() {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(-1);
    }

    // For a run that ends by itself (a set-up): true when it ended well.
    bool finishedWell() {
        if (p.state() != QProcess::NotRunning && !p.waitForFinished(kHungMs) && p.state() != QProcess::NotRunning) {
            failure = "the driver did not finish in " + std::to_string(kHungMs / 60000) + " minutes (hung?)" + stacks();
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            failure = "the driver failed, exit code " + std::to_string(p.exitCode());
            return false;
        }
        return true;
    }

    std::string failure;

private:
    // Where a hung driver's threads stand, when gdb is there to tell.
    std::string stacks() {
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (gdb.isEmpty() || p.state() == QProcess::NotRunning) return {};
        QProcess g;
        g.setProcessChannelMode(QProcess::MergedChannels);
        g.start(gdb, {QStringLiteral("-p"), QString::number(p.processId()), QStringLiteral("-batch"), QStringLiteral("-ex"),
                      QStringLiteral("thread apply all bt")});
        if (!g.waitForFinished(kHungMs)) return "\n(gdb did not answer)";
        return "\nits threads:\n" + g.readAll().toStdString();
    }

    QProcess p;
};

} // namespace tillora::test
