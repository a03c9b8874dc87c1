#include "desk/kit/toast.h"

#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "store/translatable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <vector>


namespace tillora {

namespace {

const QString kActiveName = QStringLiteral("deskToast");

QPointer<QWidget>& hostSlot() {
    static QPointer<QWidget> host;
    return host;
}

struct Colours {
    QColor background;
    QColor text;
};

Colours coloursFor(DeskToast::Tone tone) {
    switch (tone) {
    case DeskToast::Tone::error:
        return {hue::red, Qt::white};
    case DeskToast::Tone::neutral:
        break;
    }
    if (deskDark()) return {QColor(0xE6, 0xED, 0xF7), hue::toastNavy};
    return {hue::toastNavy, Qt::white};
}

} // namespace

DeskToast::DeskToast(QWidget* owner, const QString& message, Tone tone, std::optional<DeskToastAction> act)
    : QFrame(owner), host(owner), text(tlTr(owner, message)), toneValue(tone), action(std::move(act)) {
    setObjectName(kActiveName);
    const Colours c = coloursFor(tone);
    setStyleSheet(QStringLiteral("QFrame#deskToast { background: %1; border-radius: 10px; }"
                                 "QFrame#deskToast QLabel { color: %2; background: transparent; }"
                                 "QFrame#deskToast QPushButton { color: %3; background: transparent; border: none;"
                                 " min-height: 28px; padding: 0 8px; font-weight: 700; }"
                                 "QFrame#deskToast QToolButton { background: transparent; border: none; }")
                      .arg(css(c.background), css(c.text),
                           css(tone == Tone::neutral && deskDark() ? hue::brandBlue : QColor(0xFF, 0xC8, 0x5A))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(8);
    auto* label = plainLabel(text, deskFont(14), c.text, this);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("toastMessage"));
    row->addWidget(label, 1);
    if (action) {
        action->label = tlTr(owner, action->label);
        auto* button = new QPushButton(action->label, this);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, &DeskToast::press);
        row->addWidget(button);
        auto* close = new QToolButton(this);
        close->setIcon(deskIcon(DeskIcon::close, c.text, 16));
        close->setToolTip(tlTr(owner, TLT("Close")));
        connect(close, &QToolButton::clicked, this, &DeskToast::dismiss);
        row->addWidget(close);
    } else {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kCloseMs);
        connect(timer, &QTimer::timeout, this, &DeskToast::dismiss);
        timer->start();
    }
    owner->installEventFilter(this);
    place();
    QFrame::show();
    raise();
}

DeskToast* DeskToast::post(QWidget* host, const QString& message, Tone tone, std::optional<DeskToastAction> action) {
    if (!host) return nullptr;
    if (DeskToast* old = current(host)) old->dismiss();
    return new DeskToast(host, message, tone, std::move(action));
}

DeskToast* DeskToast::current(const QWidget* host) {
    if (!host) return nullptr;
    return host->findChild<DeskToast*>(kActiveName, Qt::FindDirectChildrenOnly);
}

QString DeskToast::actionLabel() const { return action ? action->label : QString(); }

void DeskToast::press() {
    // The toast goes first, so an action that shows a toast of its own is not undone.
    const auto run = action ? action->run : std::function<void()>();
    dismiss();
    if (run) run();
}

void DeskToast::dismiss() {
    if (objectName().isEmpty()) return;
    setObjectName(QString());
    if (timer) timer->stop();
    if (host) host->removeEventFilter(this);
    makeRoom(0);
    hide();
    deleteLater();
}

bool DeskToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) place();
    return QFrame::eventFilter(watched, event);
}

void DeskToast::place() {
    if (!host || placing) return;
    placing = true;
    const int width = std::min(kWidth, std::max(160, host->width() - 32));
    const int height = std::max(44, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    // Always at the bottom of its window. A dialog keeps its buttons at the
    // bottom, so it grows by the toast's height while the toast shows: the
    // title, the fields and the buttons all stay in sight.
    const bool overDialog = qobject_cast<QDialog*>(host.data()) != nullptr;
    if (overDialog) makeRoom(height + 12);
    QRect at((host->width() - width) / 2, host->height() - height - (overDialog ? 12 : 24), width, height);
    if (!overDialog) at = clearOfControls(at);
    setGeometry(at);
    raise();
    placing = false;
}

QRect DeskToast::clearOfControls(QRect at) const {
    // The buttons and fields the window shows, in its coordinates (the part
    // of each that its parents leave in sight).
    std::vector<QRect> controls;
    for (QWidget* w : host->findChildren<QWidget*>()) {
        if (w == this || isAncestorOf(w) || !w->isVisible() || w->window() != host->window()) continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QAbstractSpinBox*>(w))
            continue;
        QRect r(w->mapTo(host, QPoint(0, 0)), w->size());
        for (QWidget* up = w->parentWidget(); up && up != host; up = up->parentWidget())
            r &= QRect(up->mapTo(host, QPoint(0, 0)), up->size());
        if (!r.isEmpty()) controls.push_back(r);
    }
    // Up, above each control it would cover, until nothing clickable is
    // under it. A column full of controls from top to bottom (the till's
    // payment side) leaves no such place: then the same search at the left
    // and at the right of the window, and at the bottom in the middle only
    // when no side has room either.
    const auto clearAbove = [&controls](QRect spot) -> std::optional<QRect> {
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRect& r : controls) {
                if (!r.intersects(spot)) continue;
                spot.moveBottom(r.top() - 8);
                moved = true;
            }
            if (spot.top() < 8) return std::nullopt;
        }
        return spot;
    };
    const QRect bottom = at;
    const int margin = 16;
    for (const int left : {at.left(), margin, host->width() - at.width() - margin}) {
        QRect spot = bottom;
        spot.moveLeft(left);
        if (const auto clear = clearAbove(spot)) return *clear;
    }
    return bottom;
}

void DeskToast::makeRoom(int extra) {
    if (!host || extra == room) return;
    // The height wanted is read first: activating the layout of a window
    // may already grow it to its new minimum.
    const int change = extra - room;
    const int wanted = host->height() + change;
    room = extra;
    if (QLayout* layout = host->layout()) {
        QMargins m = layout->contentsMargins();
        m.setBottom(m.bottom() + change);
        layout->setContentsMargins(m);
        layout->invalidate();
        layout->activate();
    }
    host->resize(host->width(), std::max(host->minimumHeight(), wanted));
}

void setDeskToastHost(QWidget* window) { hostSlot() = window; }

QWidget* deskToastHost() { return hostSlot(); }

void deskToast(const QObject* context, const QString& message, bool error, std::optional<DeskToastAction> action) {
    const auto* widget = qobject_cast<const QWidget*>(context);
    if (!widget) return;
    DeskToast::post(const_cast<QWidget*>(widget)->window(), message,
                    error ? DeskToast::Tone::error : DeskToast::Tone::neutral, std::move(action));
}

} // namespace tillora
