#include "desk/screen.h"

#include "desk/state.h"
#include "desk/kit/states.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/errors.h"

#include <QEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tillora {

namespace {

const QString kGeneralFailure = QStringLiteral("Something went wrong. Try again; if it keeps happening, restart Tillora.");

// The sentence shown for an exception, and the line logged for it.
QString messageOf(const std::exception& e) {
    if (const auto* user = dynamic_cast<const UserError*>(&e)) return user->message();
    return kGeneralFailure;
}

} // namespace

DeskScreen::DeskScreen(QWidget* parent) : QWidget(parent) {
    pages = new QStackedLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    loadingView = new DeskLoading(this);
    pages->addWidget(loadingView);
    failedView = new DeskFailed([this] { reload(); }, this);
    pages->addWidget(failedView);
    pages->setCurrentWidget(loadingView);

    // Context `this`: both connections end with the screen.
    connect(&DeskState::instance(), &DeskState::dataTickChanged, this, [this] { onDataTick(); });
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, [this] { onThemeTick(); });
}

DeskScreen::~DeskScreen() = default;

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
    else tlToast(this, reason, true);
}

void DeskScreen::showFailure(const QString& message) {
    failedView->setMessage(message);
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
