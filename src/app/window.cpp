#include "app/window.h"

#include "admin/backup/auto_backup.h"
#include "admin/update_checker.h"
#include "app/install_program.h"
#include "app/tillora_desktop.h"
#include "desk/devices/customer_display.h"
#include "desk/state.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/screens/shell.h"
#include "platform/command_line.h"
#include "platform/main_window_hooks.h"
#include "platform/prefs.h"
#include "platform/restart.h"
#include "platform/secrets.h"
#include "platform/single_instance.h"
#include "platform/app_folders.h"
#include "desk/kit/swahili.h"
#include "store/api.h"
#include "store/http.h"
#include "store/offline_db.h"
#include "till/pos_screen.h"
#include "store/translatable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

namespace tillora {

namespace {

AppWindow::CloseWork& closeWork() {
    static AppWindow::CloseWork work;
    return work;
}

bool& fillsScreen() {
    static bool on = true;
    return on;
}

int& closeLimit() {
    static int ms = AppWindow::kCloseLimitMs;
    return ms;
}

// A program started by a restart waits this long for the one it replaces to
// let go of the data folder (after that one has ended, or the restart's own
// wait ran out).
constexpr int kRestartLockWaitMs = 10000;

// The window back in front of the user: out of the task bar when minimised,
// raised and given the keyboard (on Windows through the platform, which may
// take the foreground the later start allowed it).
void bringForward(AppWindow& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    SingleInstance::bringToFront(window.winId());
}

// A later start found the data folder held by a program that did not answer:
// it says so before it ends, in the language the program was set to.
void showAlreadyOpen(const QString& dataDir) {
    const QString language = Prefs::instance().getString(QStringLiteral("desk_lang"), QStringLiteral("en"));
    const QString text = tlTrFor(language, TLT("Tillora is already open on this computer with the data in "
                                                          "\"%1\", but it did not answer. Look for its window, or "
                                                          "wait a moment and start Tillora again."))
                             .arg(QDir::toNativeSeparators(dataDir));
    qWarning("%s", qUtf8Printable(text));
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QMessageBox box(QMessageBox::Warning, AppWindow::title(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

QString AppWindow::title() { return QStringLiteral("Tillora Desktop POS · Powered by Quorvel"); }

void AppWindow::setCloseWork(CloseWork work) { closeWork() = std::move(work); }

void AppWindow::setFillScreenForTests(bool on) { fillsScreen() = on; }

void AppWindow::setCloseLimitForTests(int ms) { closeLimit() = ms < 0 ? kCloseLimitMs : ms; }

QFuture<void> AppWindow::backupOnClose() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    DeskAutoBackup::instance().runIfDue(true, [promise](const DeskAutoBackup::Outcome&) { promise->finish(); });
    return done;
}

bool AppWindow::production() {
    using Work = QFuture<void> (*)();
    const Work* work = closeWork().target<Work>();
    return closeLimit() == kCloseLimitMs && work && *work == &AppWindow::backupOnClose;
}

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(title());
    place();
    rootView = new TilloraDesktop(this);
    setCentralWidget(rootView);
}

void AppWindow::place() {
    resize(kWidth, kHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // Centred on the screen that holds the mouse.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) fitTo(screen->availableGeometry(), true);
}

void AppWindow::fitTo(const QRect& area, bool centre) {
    if (area.isEmpty()) return;
    // The frame (title bar and borders, once a window manager drew them)
    // counts: the whole window is inside the free area.
    const QSize frame = frameGeometry().size() - size();
    const QSize room(std::max(1, area.width() - frame.width()), std::max(1, area.height() - frame.height()));
    // Never smaller than the program's minimum, unless the screen itself is.
    setMinimumSize(std::min(kMinWidth, room.width()), std::min(kMinHeight, room.height()));
    resize(size().boundedTo(room));
    QRect outer(frameGeometry().topLeft(), size() + frame);
    if (centre) outer.moveCenter(area.center());
    // Pushed back inside the area: right and bottom first, so that on an area
    // smaller than the window the top left corner stays on it.
    if (outer.right() > area.right()) outer.moveRight(area.right());
    if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
    if (outer.left() < area.left()) outer.moveLeft(area.left());
    if (outer.top() < area.top()) outer.moveTop(area.top());
    move(outer.topLeft());
}

void AppWindow::fillScreen() {
    if (!isVisible() || closing) return;
    // Maximised, the window is the free area less the window manager's
    // frame: a minimum larger than that (1180 by 720 on a screen of that
    // size, or a laptop's 768 lines less its task bar) would keep the
    // window's bottom (the status bar) or right edge off the screen.
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        setMinimumSize(std::min(kMinWidth, std::max(1, area.width() - frame.width())),
                       std::min(kMinHeight, std::max(1, area.height() - frame.height())));
    }
    showMaximized();
    // Without a window manager nobody maximises the window: it is given the
    // screen's free area itself, larger or smaller than it was, its frame
    // (when one was drawn after all) inside the area too.
    QTimer::singleShot(kMaximiseAfterMs, this, [this] {
        QScreen* screen = this->screen();
        if (!screen || !isVisible() || closing) return;
        const QRect area = screen->availableGeometry();
        if (frameGeometry().width() < area.width() - 40 || frameGeometry().height() < area.height() - 80 ||
            !area.contains(frameGeometry())) {
            const QRect outer = frameGeometry();
            const QRect inner = geometry();
            const QRect client = area.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                               inner.right() - outer.right(), inner.bottom() - outer.bottom());
            setMinimumSize(std::min(kMinWidth, std::max(1, client.width())),
                           std::min(kMinHeight, std::max(1, client.height())));
            setGeometry(client);
        }
    });
}

void AppWindow::followScreens() {
    QWindow* handle = windowHandle();
    if (!handle || followingScreens) return;
    followingScreens = true;
    // Moved to another screen (or the screen changed its size): the window
    // fits that screen's free area, unless the window manager sizes it.
    connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
        if (!screen || isMaximized() || isFullScreen()) return;
        fitTo(screen->availableGeometry(), false);
    });
}

void AppWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    followScreens();
    if (shownOnce || !fillsScreen()) return;
    shownOnce = true;
    // The first frame is drawn on the next turn of the event loop; the window
    // fills the screen (both ways) 400 ms after it.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(kMaximiseAfterMs, this, [this] { fillScreen(); });
    });
}

void AppWindow::runCloseWork() {
    const CloseWork work = closeWork();
    if (!work) return;
    try {
        QFuture<void> running = work();
        if (running.isFinished()) return;
        // Waits with the event loop turning, so the window keeps drawing; an
        // error or the time-out does not stop the window from closing.
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(closeLimit(), &loop, &QEventLoop::quit);
        watcher.setFuture(running);
        if (!running.isFinished()) loop.exec();
    } catch (...) {
        // Ignored: closing the window never depends on the close-time work.
    }
}

bool AppWindow::closeOnRequest() {
    bool completing = false;
    for (const PosScreen* till : findChildren<PosScreen*>()) completing = completing || till->busy();
    const auto* shell = findChild<DeskShell*>();
    const bool unsaved = shell && shell->isVisible() && !shell->unsavedTabs().isEmpty();
    if (closing || completing || unsaved || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        qInfo("A request to close was refused: %s.",
              completing ? "a sale is being completed" : unsaved ? "typing is not saved" : "a window is open over it");
        tlToast(this, tlTr(this, TLT("The installer asked Tillora to close. Finish or save what is open here, then "
                                     "try again in the installer.")),
                true);
        return false;
    }
    qInfo("A request to close was accepted: the program closes.");
    QTimer::singleShot(0, this, [this] { close(); });
    return true;
}

void AppWindow::closeEvent(QCloseEvent* event) {
    // A second close while the work runs changes nothing.
    if (closing) {
        event->ignore();
        return;
    }
    // Typing not yet saved on an open form is not thrown away unasked: the
    // question names those forms, as closing their tab does.
    if (auto* shell = findChild<DeskShell*>(); shell && shell->isVisible() && !shell->mayCloseWindow()) {
        event->ignore();
        return;
    }
    closing = true;
    runCloseWork();
    // A backup still running at the close limit is stopped cleanly: its
    // unfinished archive and its copy are removed, no name is left truncated.
    DeskAutoBackup::instance().waitFor(0);
    closing = false;
    event->accept();
}

namespace {

// Started with `--close` (by an installer or uninstaller): asks the program
// on this user's data folder to close and waits for it; opens nothing itself.
// The exit code says what happened: 0 none ran or it closed, 2 it refused,
// 3 it did not answer or did not end in time.
int askToClose(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tillora Desktop POS"));
    switch (SingleInstance::askToClose(AppFolders::appSupport())) {
    case SingleInstance::CloseOutcome::notRunning:
        qInfo("Tillora is not running on this data folder.");
        return 0;
    case SingleInstance::CloseOutcome::closed:
        qInfo("Tillora closed.");
        return 0;
    case SingleInstance::CloseOutcome::refused:
        qInfo("Tillora refused to close.");
        return 2;
    case SingleInstance::CloseOutcome::noAnswer:
        break;
    }
    qInfo("Tillora did not close in time.");
    return 3;
}

} // namespace

int runApp(int argc, char** argv) {
    const std::vector<std::string> given = CommandLine::appArguments();
    if (given.size() == 1 && given.front() == SingleInstance::kCloseArgument) return askToClose(argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Tillora Desktop POS"));
    QApplication::setApplicationVersion(QString::fromLatin1(UpdateChecker::kVersion));

    // Started by a restart (after a restore): nothing is opened before the
    // program that restarted this one has closed the database and written
    // its preferences, and the next screen is the sign-in.
    const bool restarted = Restart::handOver(CommandLine::appArguments());
    if (restarted) {
        SignInToken::clear();
        Prefs::instance().sync();
    }
    // One program per data folder: a later start hands its command line to
    // the program that holds the folder, which comes to the front, and ends
    // before it opens or cleans anything. Started by a restart, the program
    // it replaces may still be letting go of the folder.
    SingleInstance instance(AppFolders::appSupport());
    QStringList arguments;
    for (const std::string& a : CommandLine::appArguments()) arguments << QString::fromStdString(a);
    switch (instance.start(arguments, SingleInstance::kAnswerLimitMs, restarted ? kRestartLockWaitMs : 0)) {
    case SingleInstance::Outcome::handedOver:
        return 0;
    case SingleInstance::Outcome::noAnswer:
        showAlreadyOpen(instance.dataDir());
        return 1;
    case SingleInstance::Outcome::unguarded:
        // The folder takes no file: the database's open says why on the
        // start screen; nothing is cleaned up without the lock.
        qWarning("The data folder \"%s\" could not be locked for this program.", qUtf8Printable(instance.dataDir()));
        break;
    case SingleInstance::Outcome::first:
        break;
    }
    // Every seam holds the program's own object.
    installProgram();

    // The palette is known before the first screen is built.
    readDeskDark();
    // The theme with its fonts; the root view applies it again whenever the
    // palette changes.
    applyDeskTheme(app);

    AppWindow window;
    // The platform sees the native window first (on Windows it follows the
    // desktop's scaling and title-bar colour); without one there is no program.
    if (!MainWindowHooks::opened(window.winId())) return 1;
    // The program's own size and place win over what the platform set.
    window.place();
    setDeskToastHost(&window);
    window.show();
    window.raise();
    window.activateWindow();
    QObject::connect(&instance, &SingleInstance::handedOver, &window, [&window](const QStringList& handed) {
        qInfo("A later start handed over its command line %s; this window comes to the front.",
              QJsonDocument(QJsonArray::fromStringList(handed)).toJson(QJsonDocument::Compact).constData());
        bringForward(window);
    });
    instance.setCloseHandler([&window] { return window.closeOnRequest(); });
    const int code = QApplication::exec();
    // The display's server is a Qt object: it closes while Qt still runs.
    CustomerDisplay::instance().stop();
    setDeskToastHost(nullptr);
    // Closed while the database was still opening: the open ends first.
    window.root()->waitForOpen();
    OfflineDb::close();
    return code;
}

} // namespace tillora
