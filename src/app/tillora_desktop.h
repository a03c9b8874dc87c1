#pragma once

#include "desk/state.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

class QPropertyAnimation;
class QThread;
class QTimer;
class QVBoxLayout;

namespace tillora {

class DeskShell;
class DeskLockScreen;

// The root view: runs the start-up (the splash stays at least 1.4 s while the
// database opens on a thread of its own) and then shows the screen for the program's stage: sign-in,
// pharmacy set-up, or the main window with the lock screen over it while
// locked. A change of screen cross-fades over 250 ms.
class TilloraDesktop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplashMinimumMs = 1400;
    static constexpr int kCrossFadeMs = 250;

    explicit TilloraDesktop(QWidget* parent = nullptr);
    ~TilloraDesktop() override;

    // The splash's minimum time has passed and the start-up has ended.
    bool ready() const { return readyFlag; }
    // The screen on show: the splash, the start-up failure, DeskSignIn,
    // DeskSetup, or the holder of the main window and its lock screen.
    QWidget* screen() const { return current; }
    // The stage's name followed by "true" once ready ("failed" once the
    // start-up has failed; "loadingfalse" for the splash, whatever the stage
    // behind it): a new key brings a new screen.
    const QString& screenKey() const { return currentKey; }
    DeskShell* shell() const;
    DeskLockScreen* lockScreen() const;
    // Why the start-up failed; empty while it has not.
    const QString& startFailure() const { return failure; }
    // The picture of the old screen while it fades out; none otherwise.
    QWidget* fadingScreen() const { return fading; }
    // Ends a running cross-fade at once.
    void finishCrossFade();
    // Waits until the database's open, when one is under way, has ended (the
    // program's end, before it closes the database).
    void waitForOpen();

    // Tests: the splash's minimum in ms (negative: back to 1.4 s), and
    // screen changes without the cross-fade.
    static void setSplashMinimumForTests(int ms);
    static void setCrossFadeForTests(bool on);
    // Whether the splash's minimum and the cross-fade are the program's own.
    static bool production();

signals:
    // The start-up has ended and the splash has made way.
    void startFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void opened();
    void finishStart();
    void startServices();
    void changed();
    void applyLanguage();
    void rebuild();
    // The screen's key for the stage as it stands.
    QString keyNow() const;
    // rebuild() on the next turn of the event loop, once however often asked.
    void queueRebuild();
    QWidget* home();
    // Lays a picture of `old` over it, ready to fade (nothing when the
    // cross-fade is off or the screen is not shown); fadeOut starts the fade,
    // taking the picture first unless it is of `old` already.
    void takePicture(QWidget* old);
    // Takes the picture of the screen on show unless one is taken already;
    // true when it was just taken: the caller builds the next screen on the
    // next turn, as both in one turn held the window twice as long.
    bool pictureTurn();
    void fadeOut(QWidget* old);

    DeskState& state;
    bool readyFlag = false;
    bool shownOnce = false;
    int themeTickSeen = 0;
    QString failure;
    // Whether restoring a copy could mend the failure: not when the data
    // folder or the database is out of this user's reach.
    bool failureRestorable = true;
    QElapsedTimer since;
    QVBoxLayout* layout;
    QPointer<QWidget> current;
    QString currentKey;
    // The stage the screen on show was made for (loading for the splash and
    // the start-up failure).
    DeskStage shownStage = DeskStage::loading;
    QPointer<QWidget> fading;
    // The screen the picture fading out shows, and its fade.
    QPointer<QWidget> fadingFrom;
    QPointer<QPropertyAnimation> fade;
    QTimer* rebuildTimer = nullptr;
    // The thread that opens the database, while it runs, and what it raised.
    QThread* opening = nullptr;
    std::exception_ptr openFailure;
};

} // namespace tillora
