#include "platform/show_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef Q_OS_WIN
#include "platform/win32_services.h"

#include <string>
#include <vector>
#endif

namespace tillora {

namespace {

Files::Launcher& launcher() {
    static Files::Launcher l;
    return l;
}

bool launch(const LaunchCommand& command) {
    if (launcher()) return launcher()(command);
#ifdef Q_OS_WIN
    std::vector<std::string> arguments;
    for (const QString& argument : command.arguments) arguments.push_back(argument.toStdString());
    return win32::startDetached(command.program.toStdString(), arguments);
#else
    return QProcess::startDetached(command.program, command.arguments);
#endif
}

// The path as the platform writes it (backslashes on Windows).
QString native(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

} // namespace

LaunchCommand Files::revealCommand(const QString& path) {
#ifdef Q_OS_WIN
    return {QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), native(path)}};
#else
    // The freedesktop opener cannot select a file; the folder is the nearest it shows.
    return {QStringLiteral("xdg-open"), {native(QFileInfo(path).absolutePath())}};
#endif
}

LaunchCommand Files::openCommand(const QString& path) {
#ifdef Q_OS_WIN
    return {QStringLiteral("explorer.exe"), {native(path)}};
#else
    return {QStringLiteral("xdg-open"), {native(path)}};
#endif
}

LaunchCommand Files::linkCommand(const QString& link) {
#ifdef Q_OS_WIN
    return {QStringLiteral("explorer.exe"), {link}};
#else
    return {QStringLiteral("xdg-open"), {link}};
#endif
}

bool Files::openLink(const QString& link) {
    // Only the addresses the program itself builds: a web page, a chat, a
    // text message, or the customer display this program serves on this
    // computer; never a file or a program named by data.
    static const QStringList schemes = {QStringLiteral("https:"), QStringLiteral("sms:")};
    bool allowed = false;
    for (const QString& scheme : schemes) allowed = allowed || link.startsWith(scheme, Qt::CaseInsensitive);
    if (!allowed) {
        const QUrl url(link, QUrl::StrictMode);
        allowed = url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
                  url.userInfo().isEmpty() && url.port() > 0 && link.startsWith(QLatin1String("http://127.0.0.1:"));
    }
    return allowed && launch(linkCommand(link));
}

bool Files::reveal(const QString& path) { return launch(revealCommand(path)); }

bool Files::open(const QString& path) { return launch(openCommand(path)); }

void Files::setLauncherForTests(Launcher l) { launcher() = std::move(l); }

bool Files::production() { return !launcher(); }

} // namespace tillora
