#pragma once

#include <QFuture>
#include <QMainWindow>

#include <functional>

namespace tillora {

class TilloraDesktop;

// The program's window: titled, sized and centred on the screen that holds
// the mouse, maximised shortly after it first shows; its only content is the
// root view. Closing it first asks about the open forms holding typing not
// yet saved (naming them; cancelling keeps the window), then runs the
// close-time work (the automatic backup when it is due), waiting for it at
// most 20 seconds.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);

    static constexpr int kWidth = 1440;
    static constexpr int kHeight = 900;
    static constexpr int kMinWidth = 1180;
    static constexpr int kMinHeight = 720;
    static constexpr int kMaximiseAfterMs = 400;
    static constexpr int kCloseLimitMs = 20000;
    static QString title();

    TilloraDesktop* root() const { return rootView; }

    // The close-time work: started when the window closes; the future tells
    // when it has ended. Set by the automatic backup; none by default.
    using CloseWork = std::function<QFuture<void>()>;
    static void setCloseWork(CloseWork work);
    // Tests: whether the window fills the screen shortly after it first
    // shows (on by default).
    static void setFillScreenForTests(bool on);
    // Tests: how long closing waits for the work (negative: back to 20 s).
    static void setCloseLimitForTests(int ms);
    // The program's close-time work: the automatic backup when it is due.
    static QFuture<void> backupOnClose();
    // Whether closing runs the program's own work with the 20 s limit.
    static bool production();

    // 1440 by 900, at least 1180 by 720, centred on the screen with the mouse
    // and fitted to its free area.
    void place();
    // Fits the window to a screen's free area: no larger than it (the
    // minimum gives way on a screen smaller than 1180 by 720), the whole
    // frame inside it, centred when `centre`. Run at start and whenever the
    // window moves to another screen.
    void fitTo(const QRect& area, bool centre);
    // Maximised; without a window manager, sized to the screen's free area.
    void fillScreen();

    // An installer or uninstaller asks the program to close. Refused (and
    // said on the screen) while a sale is being completed, a window or
    // question is open over this one, or a screen holds typing not yet saved:
    // nobody may be there to answer. Otherwise the window closes shortly
    // after, as at a normal exit (its close-time work included). Answers
    // whether it closes.
    bool closeOnRequest();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runCloseWork();
    void followScreens();

    TilloraDesktop* rootView;
    bool shownOnce = false;
    bool closing = false;
    bool followingScreens = false;
};

// The program: the application and its theme, the in-process client and the
// window with the root view, which opens the database; answers the exit code.
int runApp(int argc, char** argv);

} // namespace tillora
