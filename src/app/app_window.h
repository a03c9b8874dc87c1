#pragma once

#include <QMainWindow>

namespace tillora {

// The program's main window. The shell (sidebar, tabs, palette) is built into
// it; for now it is the empty frame with the program's title and size.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);

    static constexpr int kWidth = 1440;
    static constexpr int kHeight = 900;
    static constexpr int kMinWidth = 1180;
    static constexpr int kMinHeight = 720;
    static QString title();
};

// Opens the database and shows the main window; answers the process exit
// code. A database that cannot be opened is reported to the user by name.
int runApp(int argc, char** argv);

} // namespace tillora
