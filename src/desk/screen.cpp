#include "desk/screen.h"

#include <algorithm>

#include "desk/state.h"
#include "desk/kit/states.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/navigation/nav.h"
#include "store/db_check.h"
#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tillora {

namespace {

const QString kGeneralFailure = TLT("Something went wrong. Try again; if it keeps happening, restart Tillora.");
const QString kDatabaseFailure = TLT("The database could not be written (%1). Nothing was saved; try again.");

// The sentence shown for an exception, and the line logged for it.
QString messageOf(const std::exception& e) {
    if (const auto* user = dynamic_cast<const UserError*>(&e)) return user->message();
    if (isDamagedDatabase(e)) return damagedDatabaseMessage();
    // A write the disk refused: its cause, never the advice to restart,
    // which would lose what is on the screen (a till's cart).
    if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        if (const auto cause = DiskErrors::databaseRefusal(db->code(), DiskErrors::lastDatabaseErrno(), QString::fromUtf8(db->what()),
                                                           OfflineDb::dataDir()))
            return *cause;
        return tlFill(kDatabaseFailure, {QString::fromUtf8(db->what())});
    }
    return kGeneralFailure;
}

// Counts the focus moves a person makes (Tab, a click, a dialog): a give-back
// still waiting when one comes gives way to it.
int personalFocusMoves = 0;

// The screen nearest to `w` that holds it, within its window.
DeskScreen* screenHolding(QWidget* w) {
    for (QWidget* up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* screen = qobject_cast<DeskScreen*>(up)) return screen;
        if (up->isWindow()) break;
    }
    return nullptr;
}

} // namespace

// A part of a page that held the keyboard goes out of sight because it is
// built anew (a side panel after a return, a page after a save, the forms
// after a language change): Qt hands the focus to the next widget of the
// window's chain, most often a button of the top bar (the alerts bell),
// where the next Space or Enter would press it. One watcher for the whole
// program notes such a loss; the screen then takes the focus back.
void DeskScreen::watchLostFocus() {
    static QPointer<QObject> watcher;
    if (watcher || !qApp) return;
    watcher = new QObject(qApp);
    // A rebuild may move the focus a few times inside the screen before it
    // leaves it: the first widget that lost it is where it goes back to.
    struct Origin {
        QPointer<QWidget> widget;
        DeskFocusMark mark;
        QPointer<DeskScreen> screen;
    };
    auto origin = std::make_shared<Origin>();
    connect(qApp, &QApplication::focusChanged, watcher, [origin](QWidget* old, QWidget* now) {
        // A widget still in sight lost the focus to a person's Tab or click,
        // or to a dialog: that is where the person wants it.
        if (!old || old->isVisible()) {
            *origin = {};
            ++personalFocusMoves;
            return;
        }
        DeskScreen* screen = screenHolding(old);
        if (!screen || !screen->isVisible() || (now && now->window() != screen->window())) {
            *origin = {}; // its tab was left, or a window of its own took it
            return;
        }
        const bool known = origin->widget && origin->screen == screen;
        if (now && screen->isAncestorOf(now)) {
            if (!known) *origin = {old, deskFocusMark(screen, old), screen};
            return;
        }
        const Origin lost = known ? *origin : Origin{old, deskFocusMark(screen, old), screen};
        *origin = {};
        screen->regainFocus(lost.widget, lost.mark, 3);
    });
}

void DeskScreen::regainFocus(QWidget* lost, const DeskFocusMark& mark, int tries) {
    QPointer<QWidget> had(lost);
    const int moves = personalFocusMoves;
    // Queued: the part built anew is put in place later in this turn, and a
    // widget added to a shown page shows on a queued call of its own, so a
    // place that cannot take the focus yet is tried once more after it.
    QMetaObject::invokeMethod(
        this,
        [this, had, mark, tries, moves] {
            if (moves != personalFocusMoves) return;
            if (!isVisible() || DeskState::instance().locked() || QApplication::activeModalWidget()) return;
            QWidget* now = QApplication::focusWidget();
            if (now && (isAncestorOf(now) || now->window() != window())) return;
            // The same widget when it was only moved, else its namesake in
            // the new part, else where typing starts on the screen.
            if (had && isAncestorOf(had) && deskCanFocus(had)) {
                had->setFocus(Qt::OtherFocusReason);
                return;
            }
            if (deskFocusMarked(this, mark) || deskFocusFirstField(this)) return;
            if (tries > 1) regainFocus(had, mark, tries - 1);
        },
        Qt::QueuedConnection);
}

DeskScreen::DeskScreen(QWidget* parent) : QWidget(parent) {
    watchLostFocus();
    pages = new QStackedLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    loadingView = new DeskLoading(this);
    pages->addWidget(loadingView);
    // A damaged database: the failed page points to Backup & Restore.
    failedView = new DeskFailed([this] { reload(); }, this, [] { DeskNav::instance().open(QStringLiteral("backup")); });
    pages->addWidget(failedView);
    pages->setCurrentWidget(loadingView);

    // Context `this`: both connections end with the screen.
    connect(&DeskState::instance(), &DeskState::dataTickChanged, this, [this] { onDataTick(); });
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, [this] { onThemeTick(); });
}

DeskScreen::~DeskScreen() {
    for (const QPointer<QWidget>& widget : kept)
        if (widget && !widget->parent()) delete widget.data();
}

void DeskScreen::setContent(QWidget* content) {
    if (contentView || !content) return;
    contentView = content;
    pages->addWidget(content);
}

QVBoxLayout* DeskScreen::setContentColumn() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    return column;
}

void DeskScreen::setEmptyState(DeskIcon icon, const QString& title, const QString& hint) {
    if (emptyView) {
        pages->removeWidget(emptyView);
        emptyView->deleteLater();
    }
    emptyView = new TlEmpty(icon, title, hint, this);
    emptyView->setObjectName(QStringLiteral("deskEmpty"));
    pages->addWidget(emptyView);
    if (statusValue == Status::empty) pages->setCurrentWidget(emptyView);
}

QString DeskScreen::failure() const { return statusValue == Status::failed ? failedView->message() : QString(); }

bool DeskScreen::guard(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        qWarning("%s: %s", metaObject()->className(), e.what());
        tlToast(this, messageOf(e), true);
    } catch (...) {
        qWarning("%s: an unknown exception", metaObject()->className());
        tlToast(this, kGeneralFailure, true);
    }
    return false;
}

std::function<void()> DeskScreen::guarded(std::function<void()> work) {
    return [this, work = std::move(work)] { guard(work); };
}

bool DeskScreen::reading() const {
    return workerRunning || std::any_of(readFlags.begin(), readFlags.end(), [](const bool* running) { return *running; });
}

void DeskScreen::reload() {
    loadQueued = false;
    staleValue = false;
    ++loads;
    if (statusValue == Status::unread) showStatus(Status::loading);
    workerStarted = false;
    noDataRead = false;
    try {
        load();
    } catch (const std::exception& e) {
        qWarning("%s could not load: %s", metaObject()->className(), e.what());
        failedView->setMessage(messageOf(e));
        showStatus(Status::failed);
        return;
    } catch (...) {
        qWarning("%s could not load: an unknown exception", metaObject()->className());
        failedView->setMessage(kGeneralFailure);
        showStatus(Status::failed);
        return;
    }
    // Read on a worker: the screen shows what it read when that lands.
    if (workerStarted) return;
    lastReadOffUi = noDataRead;
    finishLoad();
}

void DeskScreen::finishLoad() {
    if (isEmpty() && emptyView) {
        showStatus(Status::empty);
        return;
    }
    if (!renderKeepingFocus()) {
        failedView->setMessage(kGeneralFailure);
        showStatus(Status::failed);
        return;
    }
    showStatus(Status::shown);
}

bool DeskScreen::renderKeepingFocus() {
    QWidget* had = window()->focusWidget();
    const bool inside = had && isAncestorOf(had);
    const bool rendered = guard([this] { render(); });
    // A page rebuilt around the focused widget (moved out and back in)
    // loses the focus; it comes back once the new page has shown.
    if (inside && window()->focusWidget() != had) {
        focusBack = had;
        focusRestore = true;
        queueFocus();
    }
    return rendered;
}

void DeskScreen::focusFirstField() {
    focusWanted = true;
    if (statusValue != Status::unread && statusValue != Status::loading) queueFocus();
}

void DeskScreen::queueFocus() {
    if (focusQueued) return;
    focusQueued = true;
    // Queued: widgets put into a shown page show later in this turn.
    QMetaObject::invokeMethod(this, [this] { applyFocus(); }, Qt::QueuedConnection);
}

void DeskScreen::applyFocus() {
    focusQueued = false;
    if (!isVisible() || DeskState::instance().locked()) return;
    QWidget* now = window()->focusWidget();
    const bool inside = now && isAncestorOf(now) && deskCanFocus(now);
    const QPointer<QWidget> back = focusBack;
    focusBack = nullptr;
    const bool restoring = focusRestore;
    focusRestore = false;
    const bool wanted = focusWanted;
    focusWanted = false;
    if (inside) return;
    if (restoring && back && deskCanFocus(back) && isAncestorOf(back)) {
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (wanted || restoring) deskFocusFirstField(this);
}

QString DeskScreen::signedInDbPath() {
    return signedIn().db->path();
}

void DeskScreen::workerReadFailed(const QString& reason, bool landed) {
    if (!landed) showFailure(reason);
    else tlToast(this, isDamagedDatabaseText(reason) ? damagedDatabaseMessage() : reason, true);
}

void DeskScreen::showFailure(const QString& message) {
    // SQLite's words for a damaged file, handed on by a worker, become the
    // page that says so and points to Backup & Restore.
    failedView->setMessage(isDamagedDatabaseText(message) ? damagedDatabaseMessage() : message);
    showStatus(Status::failed);
}

void DeskScreen::showStatus(Status status) {
    statusValue = status;
    switch (status) {
    case Status::unread:
    case Status::loading: pages->setCurrentWidget(loadingView); break;
    case Status::failed: pages->setCurrentWidget(failedView); break;
    case Status::empty: pages->setCurrentWidget(emptyView); break;
    case Status::shown:
        if (contentView) pages->setCurrentWidget(contentView);
        break;
    }
    if (focusWanted && status != Status::unread && status != Status::loading) queueFocus();
}

void DeskScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusWanted && statusValue != Status::unread && statusValue != Status::loading) queueFocus();
    if ((statusValue != Status::unread && !staleValue) || loadQueued) return;
    // Later: the tab paints first (its loading bar on the first show).
    loadQueued = true;
    if (statusValue == Status::unread) showStatus(Status::loading);
    QTimer::singleShot(0, this, [this] {
        if (loadQueued && isVisible()) reload();
        else loadQueued = false;
    });
}

void DeskScreen::onDataTick() {
    if (!followsData()) return;
    refreshWhenShown();
}

void DeskScreen::refreshWhenShown() {
    if (statusValue == Status::unread) return; // read on its first show anyway
    if (isVisible()) reload();
    else staleValue = true;
}

void DeskScreen::onThemeTick() { reRender(); }

void DeskScreen::reRender() {
    if (statusValue != Status::shown) return;
    if (!renderKeepingFocus()) {
        failedView->setMessage(kGeneralFailure);
        showStatus(Status::failed);
    }
}

void DeskScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) reRender();
}

} // namespace tillora
