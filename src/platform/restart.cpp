#include "platform/restart.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>

#ifdef Q_OS_WIN
#include "platform/win32_services.h"
#endif

namespace tillora {

namespace {

struct Hooks {
    Restart::Starter start;
    Restart::Ender end;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

bool startDetached(const QString& program) {
#ifdef Q_OS_WIN
    return win32::startDetached(program.toStdString(), {});
#else
    return QProcess::startDetached(program, {});
#endif
}

void endProcess(int code) {
    // With an event loop running, leaving it lets the program close its
    // database and files on the way out; without one there is nothing to wait for.
    if (QCoreApplication::instance()) {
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
    const Hooks& h = hooks();
    (h.start ? h.start : startDetached)(program);
    (h.end ? h.end : endProcess)(0);
}

void Restart::setForTests(Starter start, Ender end) {
    hooks() = Hooks{std::move(start), std::move(end)};
}

} // namespace tillora
