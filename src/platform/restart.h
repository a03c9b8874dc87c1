#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

// Relaunches the program: after a restore the database under the running
// program is a different file, and a fresh start is the only sound way on.
//
// The new process must not open the database or read the preferences while
// the old one still holds them, so the old one hands over its process id
// ("--restarted-from=<pid>") and the new one waits until that process has
// ended (at most kHandOverLimitMs) before it opens anything.
class Restart {
public:
    // Starts this program's own executable again as a detached process with
    // the one argument "--restarted-from=" and this process's id, then ends
    // this process with exit code 0 (leaving its event loop, so that it
    // closes the database and writes its preferences on the way out).
    static void restartApp();

    static constexpr const char* kRestartedFrom = "--restarted-from=";
    static constexpr int kHandOverLimitMs = 30000;

    // The id of the process this one was started to replace, read from the
    // program's arguments; none when it was started any other way.
    static std::optional<qint64> replacedProcess(const std::vector<std::string>& arguments);
    // Whether the process with that id still runs (a process that has ended
    // but was not yet reaped by its parent counts as ended).
    static bool running(qint64 pid);
    // Waits until the process has ended, at most `ms`; whether it has.
    static bool waitForExit(qint64 pid, int ms);
    // When these arguments name a replaced process: waits for it (at most
    // kHandOverLimitMs, or `ms` when given) and answers true; false when the
    // program was started any other way.
    static bool handOver(const std::vector<std::string>& arguments, int ms = kHandOverLimitMs);

    // Tests: what starts the program (given its path and arguments; answers
    // whether it started) and what ends this process (given the exit code).
    // None given goes back to the real ones.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    using Ender = std::function<void(int code)>;
    static void setForTests(Starter start, Ender end);
    // Whether the real starter and ender are in place.
    static bool production();
};

} // namespace tillora
