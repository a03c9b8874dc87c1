#pragma once

// Walking a form's focus chain with the Tab key, as a person does, and
// checking that it follows the eye: every stop can be seen and used, and the
// stops come in reading order (top to bottom; left to right within a row).
// For widget tests only (QApplication, offscreen); header-only, so any test
// program that links Qt Widgets can use it.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tillora::test {

// A stop of the walk: the widget that held the focus and where it stands in
// the walked scope: `place` as laid out (scrolled areas taken back to their
// top, so a form that scrolls as Tab moves on still reads in order), `shown`
// where it was on screen when it had the focus.
struct TabStop {
    QPointer<QWidget> widget;
    QRect place;
    QRect shown;
};

// Where `w` stands in `scope` as laid out, scrolling undone.
inline QRect laidOutIn(const QWidget* scope, const QWidget* w) {
    QPoint at = w->mapTo(scope, QPoint(0, 0));
    for (const QWidget* p = w; p && p != scope; p = p->parentWidget()) {
        const QWidget* holder = p->parentWidget();
        if (holder && qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(holder->parentWidget())->viewport() == holder)
            at -= p->pos();
    }
    return QRect(at, w->size());
}

// How a stop is named in a failure: class, object name, and its place.
inline QString describeStop(const TabStop& stop) {
    if (!stop.widget) return QStringLiteral("(gone)");
    QString name = QString::fromLatin1(stop.widget->metaObject()->className());
    QString id = stop.widget->objectName();
    // A field's editor has no name of its own: name its nearest named parent.
    for (QWidget* w = stop.widget->parentWidget(); id.isEmpty() && w; w = w->parentWidget())
        if (!w->objectName().startsWith(QLatin1String("qt_"))) id = w->objectName();
    if (!id.isEmpty()) name += QLatin1Char('#') + id;
    if (const auto* line = qobject_cast<const QLineEdit*>(stop.widget.data()); line && !line->placeholderText().isEmpty())
        name += QStringLiteral(" \"") + line->placeholderText() + QLatin1Char('"');
    return name + QStringLiteral(" at (%1,%2 %3x%4)")
                      .arg(stop.place.x())
                      .arg(stop.place.y())
                      .arg(stop.place.width())
                      .arg(stop.place.height());
}

// Gives `first` the focus and presses Tab until the focus comes back to a
// stop already visited, leaves `scope`, or `limit` stops were seen. The
// focus is read from the scope's window (no active window is needed).
inline std::vector<TabStop> walkTabChain(QWidget* scope, QWidget* first, int limit = 80) {
    std::vector<TabStop> stops;
    if (!scope || !first) return stops;
    QWidget* window = scope->window();
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* at = window->focusWidget();
    for (int i = 0; at && i < limit; ++i) {
        if (at != scope && !scope->isAncestorOf(at)) break;
        bool seen = false;
        for (const TabStop& s : stops) seen = seen || s.widget == at;
        if (seen) break;
        stops.push_back({at, laidOutIn(scope, at), QRect(at->mapTo(scope, QPoint(0, 0)), at->size())});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &release);
        QApplication::processEvents();
        at = window->focusWidget();
    }
    return stops;
}

// Whether `next` reads after `before`: lower down, or on the same row
// (their middles within `tolerance` or within half the smaller height of
// each other) and not to its left.
inline bool readsAfter(const QRect& before, const QRect& next, int tolerance) {
    const int dy = next.center().y() - before.center().y();
    const int sameRow = std::max(tolerance, std::min(before.height(), next.height()) / 2);
    if (std::abs(dy) <= sameRow) return next.left() >= before.left() - tolerance;
    return dy > 0;
}

// The check: the walk from `first` (the scope's first field; none: the
// widget that takes the focus now, else the scope's first stop in its chain)
// makes at least `atLeast` stops; each is visible, enabled, of some size and
// inside the scope's window; each reads after the one before. The message
// lists the whole walk.
inline ::testing::AssertionResult tabOrderFollowsTheEye(QWidget* scope, QWidget* first = nullptr, int atLeast = 2,
                                                        int tolerance = 6) {
    if (!scope) return ::testing::AssertionFailure() << "no form to walk";
    if (!first) {
        QWidget* focused = scope->window()->focusWidget();
        if (focused && (focused == scope || scope->isAncestorOf(focused))) first = focused;
    }
    if (!first) {
        for (QWidget* w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
            if (scope->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                first = w;
                break;
            }
        }
    }
    if (!first) return ::testing::AssertionFailure() << "the form has nothing that takes the focus";
    const std::vector<TabStop> stops = walkTabChain(scope, first);
    QStringList walk;
    for (const TabStop& s : stops) walk << describeStop(s);
    const QString listed = QStringLiteral("\n  ") + walk.join(QStringLiteral("\n  "));
    if (static_cast<int>(stops.size()) < atLeast)
        return ::testing::AssertionFailure() << "Tab stops at " << stops.size() << " place(s), expected at least "
                                             << atLeast << ":" << listed.toStdString();
    const QRect inside = QRect(scope->mapFrom(scope->window(), QPoint(0, 0)), scope->window()->size());
    for (size_t i = 0; i < stops.size(); ++i) {
        const TabStop& s = stops[i];
        if (!s.widget || !s.widget->isVisible() || !s.widget->isEnabled() || s.shown.isEmpty() ||
            !inside.intersects(s.shown))
            return ::testing::AssertionFailure() << "stop " << i + 1 << " cannot be seen or used: "
                                                 << describeStop(s).toStdString() << "\nwalk:" << listed.toStdString();
        // A frame around other stops (a scrolling area) is nothing to type
        // into: a Tab that lands there looks lost.
        for (const TabStop& other : stops)
            if (other.widget && other.widget != s.widget && s.widget->isAncestorOf(other.widget))
                return ::testing::AssertionFailure()
                       << "stop " << i + 1 << " is a frame around other stops: " << describeStop(s).toStdString()
                       << "\nwalk:" << listed.toStdString();
    }
    // The walk is a circle: read from its first field, it may come round
    // once to what stands above that field (a back arrow in a title bar),
    // and then on to the field again. Any other step back is out of order.
    int wraps = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        const TabStop& from = stops[i];
        const TabStop& to = stops[(i + 1) % stops.size()];
        if (readsAfter(from.place, to.place, tolerance)) continue;
        if (++wraps > 1)
            return ::testing::AssertionFailure()
                   << "Tab goes from stop " << i + 1 << " to stop " << (i + 1) % stops.size() + 1
                   << " against the reading order: " << describeStop(from).toStdString() << " -> "
                   << describeStop(to).toStdString() << "\nwalk:" << listed.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The same for a dialog as a person sees it: shown first, so it is laid out
// and its first field has taken the focus.
inline ::testing::AssertionResult shownTabOrderFollowsTheEye(QWidget* dialog, QWidget* first = nullptr,
                                                             int atLeast = 2) {
    if (!dialog) return ::testing::AssertionFailure() << "no dialog";
    dialog->show();
    QApplication::processEvents();
    QApplication::processEvents();
    return tabOrderFollowsTheEye(dialog, first, atLeast);
}

} // namespace tillora::test
