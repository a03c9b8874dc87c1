#include "app/tillora_desktop.h"

#include "admin/update_checker.h"

#include "admin/backup/auto_backup.h"
#include "admin/etims.h"
#include "app/modules.h"
#include "app/start_failure.h"
#include "desk/devices/customer_display.h"
#include "desk/state.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/swahili.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/screens/lock_screen.h"
#include "desk/screens/setup.h"
#include "desk/screens/shell.h"
#include "desk/screens/sign_in.h"
#include "platform/prefs_damage.h"
#include "platform/single_instance.h"
#include "store/db_check.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/restore_job.h"
#include "store/translatable.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace tillora {

namespace {

int& splashMinimum() {
    static int ms = TilloraDesktop::kSplashMinimumMs;
    return ms;
}

bool& crossFadeOn() {
    static bool on = true;
    return on;
}

QString stageName(DeskStage stage) {
    switch (stage) {
    case DeskStage::loading: return QStringLiteral("loading");
    case DeskStage::signedOut: return QStringLiteral("signedOut");
    case DeskStage::needsSetup: return QStringLiteral("needsSetup");
    case DeskStage::ready: return QStringLiteral("ready");
    }
    return QString();
}

// Runs `work` on a later turn of the event loop, through a timer rather
// than a queued call: what waits already (painting, a key, the clock) runs
// first, so the window answers between the two turns.
void onNextTurn(QObject* owner, std::function<void()> work) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start();
}

// The main window of the signed-in user, with the lock screen laid over it,
// edge to edge, while the program is locked. A different user gets a fresh
// main window; the same user keeps theirs.
class ShellHolder final : public QWidget {
public:
    explicit ShellHolder(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("shellHolder")); }

    DeskShell* shell() const { return main; }
    DeskLockScreen* lockScreen() const { return lock; }

    void sync(int64_t userId, bool locked) {
        if (!main || userId != user) {
            if (main) {
                main->hide();
                main->deleteLater();
            }
            main = new DeskShell(deskModules(), this);
            main->setGeometry(rect());
            main->show();
            user = userId;
        }
        if (locked && !lock) {
            lock = new DeskLockScreen(this);
            lock->setGeometry(rect());
            lock->show();
        } else if (!locked && lock) {
            lock->hide();
            // The unlock may be running inside the lock screen's own handler.
            lock->deleteLater();
            lock = nullptr;
        }
        // The lock screen keeps the keyboard itself while it is shown.
        if (lock) lock->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (main) main->setGeometry(rect());
        if (lock) lock->setGeometry(rect());
    }

private:
    QPointer<DeskShell> main;
    QPointer<DeskLockScreen> lock;
    int64_t user = -1;
};

} // namespace

TilloraDesktop::TilloraDesktop(QWidget* parent)
    : QWidget(parent), state(DeskState::instance()), themeTickSeen(DeskState::instance().themeTick()) {
    setObjectName(QStringLiteral("tilloraDesktop"));
    wireDesk();
    since.start();
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The program's palette and style sheet change first, before any screen
    // restyles itself for the new palette: a screen made later connects later,
    // and re-applying the style sheet after a screen has set its own colours
    // would put back the colours it had before.
    connect(&state, &DeskState::themeTickChanged, this, [] {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) applyDeskTheme(*app);
    });
    rebuild();
}

TilloraDesktop::~TilloraDesktop() { waitForOpen(); }

void TilloraDesktop::waitForOpen() {
    if (opening) opening->wait();
}

void TilloraDesktop::setSplashMinimumForTests(int ms) { splashMinimum() = ms < 0 ? kSplashMinimumMs : ms; }

void TilloraDesktop::setCrossFadeForTests(bool on) { crossFadeOn() = on; }

bool TilloraDesktop::production() { return splashMinimum() == kSplashMinimumMs && crossFadeOn(); }

DeskShell* TilloraDesktop::shell() const {
    auto* holder = dynamic_cast<ShellHolder*>(current.data());
    return holder ? holder->shell() : nullptr;
}

DeskLockScreen* TilloraDesktop::lockScreen() const {
    auto* holder = dynamic_cast<ShellHolder*>(current.data());
    return holder ? holder->lockScreen() : nullptr;
}

void TilloraDesktop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce) return;
    shownOnce = true;
    connect(&state, &DeskState::changed, this, &TilloraDesktop::changed);
    // The next turn of the event loop, so the splash is drawn before the
    // database opens.
    QTimer::singleShot(0, this, &TilloraDesktop::start);
}

void TilloraDesktop::start() {
    since.restart();
    // The splash names the open's long steps in the person's language.
    state.readLanguage();
    // The database opens on a thread of its own: after a kill its check reads
    // the whole file, and the migrations and the planner's statistics read
    // and write it, all of which would freeze the splash (and on a large
    // pharmacy take longer than the splash's minimum). Nothing on the UI
    // thread uses the database before opened() runs.
    opening = QThread::create([this] {
        try {
            DeskState::openData();
        } catch (...) {
            openFailure = std::current_exception();
        }
    });
    opening->setObjectName(QStringLiteral("tilloraOpen"));
    // Owned by the view, whose destructor waits for it before it goes.
    opening->setParent(this);
    connect(opening, &QThread::finished, this, &TilloraDesktop::opened, Qt::QueuedConnection);
    opening->start();
}

void TilloraDesktop::opened() {
    if (opening) {
        opening->wait();
        delete opening;
        opening = nullptr;
    }
    try {
        if (openFailure) std::rethrow_exception(std::exchange(openFailure, nullptr));
        state.startOpened();
    } catch (const DatabaseRefused& e) {
        // Said in the window's language: the sentence's template is a row of the Swahili table.
        failure = e.said(tlTr(this, DatabaseRefused::templateFor(e.kind())));
    } catch (const DataOutOfReach& e) {
        failure = e.message();
        failureRestorable = false;
    } catch (const UserError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = tlFill(TLT("The data could not be opened: %1"), {QString::fromUtf8(e.what())});
    }
    if (failure.isNull() && state.stage() == DeskStage::loading)
        failure = TLT("The start-up did not finish.");
    if (!failure.isNull() && failure.trimmed().isEmpty()) failure = TLT("The data could not be opened.");
    const qint64 left = std::max<qint64>(0, splashMinimum() - since.elapsed());
    if (left == 0)
        finishStart();
    else
        QTimer::singleShot(static_cast<int>(left), this, &TilloraDesktop::finishStart);
}

void TilloraDesktop::finishStart() {
    if (!isVisible()) return;
    if (!readyFlag && pictureTurn()) {
        onNextTurn(this, [this] { finishStart(); });
        return;
    }
    readyFlag = true;
    rebuild();
    // Preferences found damaged as they opened started afresh: said once,
    // naming what went back to its default, until the person closes it.
    if (const auto aside = PrefsDamage::take())
        deskToast(tlTr(this, TLT("Tillora's settings on this computer were damaged and are back to their "
                                            "defaults: the sign-in, the language and dark mode, the backup folder, the "
                                            "till devices (drawer, customer display, touch mode) and the printers. Set "
                                            "them again in Settings. The damaged file is kept as %1."))
                      .arg(QDir::toNativeSeparators(*aside)),
                  DeskToastAction{tlTr(this, TLT("Close")), [] {}}, true);
    if (failure.isEmpty()) startServices();
    emit startFinished();
}

void TilloraDesktop::startServices() {
    // The background services start here, once, right after the splash: the
    // day's copy of the database, the automatic backup and the eTIMS sender,
    // and later the update check and the customer display when it is switched on.
    //
    // The day's copy runs on its own thread and connections while the till
    // works; a copy that fails its check raises the data tick, so the alerts
    // show it at once. OfflineDb::close() stops and waits for it.
    OfflineDb::startDailySnapshot([](OfflineDb::Snapshot result) {
        if (result != OfflineDb::Snapshot::damaged) return;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { DeskState::instance().touch(); }, Qt::QueuedConnection);
    });
    // A restore killed half-way was finished or undone by its journal when
    // the database opened (OfflineDb::open, before anything read it); a
    // staging folder (patient data) left by one killed while it unpacked,
    // before the swap began, goes here.
    //
    // A backup killed half-way leaves its unfinished archive (patient data,
    // on a USB drive or a synced folder) and its copy of the database; they
    // go before any backup can start.
    //
    // Only the program that holds the data folder cleans up: one started
    // beside it would remove the files of its backup or restore under way.
    if (SingleInstance::heldHere(OfflineDb::dataDir())) {
        RestoreJob::removeLeftovers(OfflineDb::dataDir());
        DeskAutoBackup::instance().removeLeftovers();
    }
    // The automatic backup: a first check a minute from now, then every
    // three hours; at most one archive a day while the program stays open.
    DeskAutoBackup::instance().start();
    // The eTIMS sender: queues the sales the till did not queue, then sends
    // every 120 s for whoever is signed in. Never raises into the start-up.
    try {
        Etims::instance().start();
    } catch (const std::exception& e) {
        qWarning("eTIMS could not start: %s", e.what());
    }
    // The update check: once, silently; a newer version shows in the alerts.
    // On a turn of its own: its first request loads the TLS library.
    onNextTurn(this, [] { UpdateChecker::instance().check(nullptr); });
    // The till devices of this computer; the customer display starts when it
    // is switched on. Its answer is only logged: the till works without it.
    DeviceSettings& devices = DeviceSettings::instance();
    devices.load();
    if (devices.display) {
        CustomerDisplay& display = CustomerDisplay::instance();
        display.pharmacy = state.pharmacyName();
        if (const auto message = display.start(devices.displayLan)) qWarning("%s", qPrintable(*message));
    }
}

void TilloraDesktop::changed() {
    if (!isVisible()) return;
    applyLanguage();
    // Signed in (or the account made): the next screen is built on a later
    // turn of the event loop. The turn that signed in (checking the password)
    // has held the window long enough, and building the main window (and
    // taking the form's picture for the cross-fade) in it too would freeze the
    // window for both; the sign-in form takes no second submit meanwhile. Any
    // other change (the set-up, the lock, signing out) shows at once.
    if (current && shownStage == DeskStage::signedOut && keyNow() != currentKey)
        queueRebuild();
    else
        rebuild();
    if (state.themeTick() == themeTickSeen) return;
    themeTickSeen = state.themeTick();
    // After the next frame every view draws itself again, so views that read
    // the palette when they paint show the new one.
    QTimer::singleShot(0, this, [this] {
        QWidget* top = window();
        top->update();
        for (QWidget* child : top->findChildren<QWidget*>()) child->update();
    });
}

void TilloraDesktop::applyLanguage() {
    // Every view of the window takes the program's language from the window,
    // so the Swahili captions follow a change of the setting.
    const QLocale locale = isSwahiliCode(state.locale()) ? QLocale(QLocale::Swahili, QLocale::Kenya)
                                                         : QLocale(QLocale::English, QLocale::Kenya);
    QWidget* top = window();
    if (top->locale() != locale) top->setLocale(locale);
}

QWidget* TilloraDesktop::home() {
    if (!failure.isEmpty() && readyFlag) return new StartFailureView(failure, failureRestorable, this);
    if (!readyFlag || state.stage() == DeskStage::loading) return new DeskSplash(this);
    switch (state.stage()) {
    case DeskStage::signedOut: return new DeskSignIn(this);
    case DeskStage::needsSetup: return new DeskSetup(this);
    default: return new ShellHolder(this);
    }
}

QString TilloraDesktop::keyNow() const {
    // The splash is one screen whatever the stage behind it: the stage the
    // open finds (signed out, say) keeps the splash on show, not a new one.
    if (!readyFlag) return stageName(DeskStage::loading) + QStringLiteral("false");
    if (!failure.isEmpty()) return QStringLiteral("failed");
    return stageName(state.stage()) + QStringLiteral("true");
}

void TilloraDesktop::queueRebuild() {
    // A timer rather than a queued call: what waits already (painting, a key,
    // the clock) runs first, so the window answers between the two turns.
    if (!rebuildTimer) {
        rebuildTimer = new QTimer(this);
        rebuildTimer->setSingleShot(true);
        rebuildTimer->setInterval(0);
        connect(rebuildTimer, &QTimer::timeout, this, [this] {
            if (!isVisible()) return;
            if (keyNow() != currentKey && pictureTurn()) {
                rebuildTimer->start();
                return;
            }
            rebuild();
        });
    }
    if (!rebuildTimer->isActive()) rebuildTimer->start();
}

void TilloraDesktop::rebuild() {
    const QString key = keyNow();
    // A picture taken for a change that did not come (the stage went back
    // between the two turns) would lie over the screen unfaded: it goes.
    if (current && key == currentKey && fading && fade && fade->state() == QAbstractAnimation::Stopped)
        finishCrossFade();
    if (!current || key != currentKey) {
        QWidget* old = current;
        current = home();
        currentKey = key;
        shownStage = failure.isEmpty() && readyFlag ? state.stage() : DeskStage::loading;
        layout->addWidget(current);
        if (old) {
            fadeOut(old);
            layout->removeWidget(old);
            old->hide();
            // The old screen may be the one whose handler caused this change.
            old->deleteLater();
        }
    }
    if (auto* holder = dynamic_cast<ShellHolder*>(current.data()); holder && state.session())
        holder->sync(state.session()->userId, state.locked());
}

void TilloraDesktop::takePicture(QWidget* old) {
    finishCrossFade();
    if (!crossFadeOn() || !isVisible() || !old->isVisible() || old->size().isEmpty()) return;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("crossFade"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(old->grab());
    picture->setGeometry(old->geometry());
    auto* effect = new QGraphicsOpacityEffect(picture);
    effect->setOpacity(1.0);
    picture->setGraphicsEffect(effect);
    picture->show();
    picture->raise();
    fade = new QPropertyAnimation(effect, "opacity", picture);
    fade->setDuration(kCrossFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fading = picture;
    fadingFrom = old;
}

bool TilloraDesktop::pictureTurn() {
    if (!current || (fading && fadingFrom == current)) return false;
    takePicture(current);
    return fading && fadingFrom == current;
}

void TilloraDesktop::fadeOut(QWidget* old) {
    if (!(fading && fadingFrom == old)) takePicture(old);
    if (fading && fade && fade->state() == QAbstractAnimation::Stopped) {
        fading->raise();
        fade->start();
    }
}

void TilloraDesktop::finishCrossFade() {
    if (!fading) return;
    fading->hide();
    fading->deleteLater();
    fading = nullptr;
}

} // namespace tillora
