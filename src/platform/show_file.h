#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tillora {

// A program to start and what to hand it.
struct LaunchCommand {
    QString program;
    QStringList arguments;
};

// Showing a saved file to the user: in the file manager, or opened with the
// program the system associates with its type. Both start the other program
// without waiting for it and answer whether it could be started.
class Files {
public:
    // Windows: Explorer with the file selected ("explorer.exe" "/select," path).
    // Elsewhere: the desktop's opener on the folder that holds the file.
    static LaunchCommand revealCommand(const QString& path);
    // Windows: Explorer on the file, which opens it with its program.
    // Elsewhere: the desktop's opener on the file.
    static LaunchCommand openCommand(const QString& path);

    // The desktop's opener on an address (a WhatsApp chat, an "sms:" link).
    static LaunchCommand linkCommand(const QString& link);

    static bool reveal(const QString& path);
    static bool open(const QString& path);
    // Opens an "https:" or "sms:" address, or an "http://127.0.0.1:<port>"
    // one (the program's own pages served on this computer); false for any
    // other, or when the opener could not be started.
    static bool openLink(const QString& link);

    // Tests: what starts a program (none: back to starting it for real).
    using Launcher = std::function<bool(const LaunchCommand& command)>;
    static void setLauncherForTests(Launcher launcher);
    // Whether programs are started for real.
    static bool production();
};

} // namespace tillora
