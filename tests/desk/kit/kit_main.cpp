// Widget tests need one widget application for the whole run; widgets are
// drawn offscreen. The shell's tests (TILLORA_WIRE_DESK) also wire the desk to
// the subsystems as the program does.
#include "desk/kit/theme.h"
#ifdef TILLORA_WIRE_DESK
#include "app/modules.h"
#include "support/fake_https_server.h"
#endif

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
#ifdef TILLORA_WIRE_DESK
    tillora::wireDesk();
    // The program's start-up asks the maker's server for a newer version.
    tillora::NetClientForTests::setLoopbackOnly(true);
#endif
    return RUN_ALL_TESTS();
}
