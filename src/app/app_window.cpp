/*
 * Starts the program: runApp() sets up the Qt application, opens the database, shows the main
 * window and runs the event loop until it ends. The database must open before the window is built,
 * and a failure there shows a message and ends with exit code 1.
 */
#include "app/app_window.h"

#include "store/errors.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace tillora {

QString AppWindow::title() { return QStringLiteral("Tillora Desktop POS · Powered by Quorvel"); }

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(title());
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    // Centred on the screen that holds the mouse.
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // Needs the resize above, as rect() gives the window's size: 1440 by 900 on a free area of
        // 1920 by 1040 at 0,0 lands at 240,70.
        move(area.center() - rect().center());
    }
}

int runApp(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Tillora Desktop POS"));
    QApplication::setApplicationVersion(QStringLiteral("1.2.1"));

    try {
        OfflineDb::open();
    } catch (const UserError& e) {
        QMessageBox::critical(nullptr, AppWindow::title(), e.message());
        return 1;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, AppWindow::title(),
                              QStringLiteral("The database could not be opened: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }

    AppWindow window;
    window.show();
    const int code = QApplication::exec();
    OfflineDb::close();
    return code;
}

} // namespace tillora
