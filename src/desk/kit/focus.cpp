#include "desk/kit/focus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace tillora {

namespace {

// A widget the Tab key can reach now, counted once (a widget that hands
// its focus to a proxy is counted as the proxy).
bool tabStop(const QWidget* w) {
    return deskCanFocus(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

bool typedInto(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        // The editor inside a spin box or a drop-down is counted as its owner.
        const QWidget* owner = line->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner)) return false;
        return !line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// The first widget of the scope's focus chain that `wanted` accepts.
template <typename Wanted>
QWidget* firstInChain(const QWidget* scope, Wanted wanted) {
    // The chain runs through the whole window; a page's widgets need not
    // follow the page itself (widgets moved into it are appended), so the
    // walk goes once round the window.
    QWidget* start = const_cast<QWidget*>(scope);
    int guard = 0;
    for (QWidget* w = start->nextInFocusChain(); w && w != start && guard < 20000; w = w->nextInFocusChain(), ++guard) {
        if (scope->isAncestorOf(w) && tabStop(w) && wanted(w)) return w;
    }
    return nullptr;
}

} // namespace

bool deskCanFocus(const QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

QWidget* deskFirstInput(const QWidget* scope) {
    if (!scope) return nullptr;
    if (QWidget* field = firstInChain(scope, typedInto)) return field;
    return firstInChain(scope, [](const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w) != nullptr; });
}

QWidget* deskFirstField(const QWidget* scope) {
    if (const auto* home = dynamic_cast<const DeskFocusHome*>(scope)) return home->firstField();
    return deskFirstInput(scope);
}

bool deskFocusFirstField(QWidget* scope, Qt::FocusReason reason) {
    QWidget* field = deskFirstField(scope);
    if (!deskCanFocus(field)) return false;
    field->setFocus(reason);
    return true;
}

QWidget* deskFocusScopeOf(QWidget* from) {
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (dynamic_cast<DeskFocusHome*>(w) || w->property(kDeskFocusScope).toBool()) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// ----- DeskFocusReturn ---------------------------------------------------------

DeskFocusReturn::DeskFocusReturn(QWidget* fallback) {
    QWidget* had = QApplication::focusWidget();
    // With no active window (a test, or a window manager that has not
    // answered yet), the fallback's window still knows its focus widget.
    if (!had && fallback) had = fallback->window()->focusWidget();
    focused = had;
    QWidget* from = had ? had : fallback;
    if (!from) return;
    window = from->window();
    for (QWidget* w = from; w; w = w->parentWidget()) {
        ancestry.append(w);
        if (w->isWindow()) break;
    }
}

DeskFocusReturn::~DeskFocusReturn() { restore(); }

void DeskFocusReturn::restore(const QWidget* modal) {
    if (done) return;
    done = true;
    if (!window || !window->isVisible()) return;
    // The window comes forward again unless another one (not the dialog
    // that just closed) has taken over meanwhile.
    QWidget* active = QApplication::activeWindow();
    if (active != window && (!active || active == modal || !active->isVisible())) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    if (focused && deskCanFocus(focused) && focused->window() == window) {
        if (window->focusWidget() != focused || QApplication::focusWidget() != focused)
            focused->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The widget has gone (or hides, or is disabled): the first field of
    // the nearest page that held it.
    for (const QPointer<QWidget>& w : ancestry) {
        if (!w || !w->isVisible()) continue;
        if ((dynamic_cast<DeskFocusHome*>(w.data()) || w->property(kDeskFocusScope).toBool()) &&
            deskFocusFirstField(w))
            return;
    }
    // No field: the nearest holder that takes the focus keeps the window's
    // keys alive (a window's shortcuts need the focus inside it).
    const QWidget* now = QApplication::focusWidget();
    if (now && now->window() == window) return;
    for (const QPointer<QWidget>& w : ancestry) {
        if (w && deskCanFocus(w) && w->window() == window) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

DeskFocusMark deskFocusMark(const QWidget* page) {
    return page ? deskFocusMark(page, page->window()->focusWidget()) : DeskFocusMark{};
}

DeskFocusMark deskFocusMark(const QWidget* page, const QWidget* focused) {
    if (!page || !focused || !page->isAncestorOf(focused) || focused->objectName().isEmpty()) return {};
    const QList<QWidget*> named = page->findChildren<QWidget*>(focused->objectName());
    return {focused->objectName(),
            static_cast<int>(std::max<qsizetype>(0, named.indexOf(const_cast<QWidget*>(focused))))};
}

bool deskFocusMarked(QWidget* page, const DeskFocusMark& mark) {
    if (!page || mark.empty()) return false;
    const QList<QWidget*> named = page->findChildren<QWidget*>(mark.name);
    if (mark.index >= named.size() || !deskCanFocus(named[mark.index])) return false;
    named[mark.index]->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace tillora
