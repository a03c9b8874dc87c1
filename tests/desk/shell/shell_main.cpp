// The shell tests need one widget application for the whole run, and the desk
// wired to the subsystems as the program wires it; widgets are
// drawn offscreen.
#include "app/desk_modules.h"
#include "desk/kit/desk_theme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The offscreen platform says this of every window that is shown; it tells
// nothing about the kit. Everything else is printed as usual.
void quietOffscreen(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietOffscreen);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tillora::applyDeskTheme(app);
    tillora::wireDesk();
    return RUN_ALL_TESTS();
}
