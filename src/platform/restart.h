#pragma once

#include <QString>

#include <functional>

namespace tillora {

// Relaunches the program: after a restore the database under the running
// program is a different file, and a fresh start is the only sound way on.
class Restart {
public:
    // Starts this program's own executable again as a detached process with no
    // arguments, then ends this process with exit code 0.
    static void restartApp();

    // Tests: what starts the program (given its path; answers whether it
    // started) and what ends this process (given the exit code). None given
    // goes back to the real ones.
    using Starter = std::function<bool(const QString& program)>;
    using Ender = std::function<void(int code)>;
    static void setForTests(Starter start, Ender end);
};

} // namespace tillora
