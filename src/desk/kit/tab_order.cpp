/*
 * Finds the Tab stops below a widget by a depth-first walk and links them with
 * QWidget::setTabOrder. Walk visits a widget's layout first and then the children no layout named,
 * collecting stops in `out`. deskReadingOrder only reports that list, while the other two entry
 * points also change focus policies and the Tab chain.
 */
#include "desk/kit/tab_order.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace tillora {

namespace {

// Focus policies are bit sets: StrongFocus and WheelFocus include the Tab bit and pass, ClickFocus
// does not.
bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// Widgets that are one stop whatever they hold inside.
bool whole(const QWidget* w) {
    // Stopping here keeps inner parts, such as the line edit of a spin box, from becoming stops of
    // their own.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

struct Walk {
    QWidget* root;
    bool fixScrollAreas;
    QList<QWidget*> out;

    // Nested layouts share one `seen` list, because their widgets are children of the same parent
    // widget and would otherwise be visited twice.
    void layout(QLayout* l, QList<QWidget*>& seen) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (QWidget* child = item->widget()) {
                seen << child;
                widget(child);
            } else if (QLayout* inner = item->layout()) {
                layout(inner, seen);
            }
        }
    }

    void widget(QWidget* w) {
        if (w != root && w->isWindow()) return; // a dialog or popup of its own
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // The content stands in for the area, which is left out of the list; an area without
            // content goes on below like an ordinary widget.
            if (QWidget* content = scroll->widget()) {
                if (fixScrollAreas) scroll->setFocusPolicy(Qt::NoFocus);
                widget(content);
                return;
            }
        }
        // Disabled and hidden ones too: they keep their places for when they show.
        if (w != root && takesTab(w)) out << w;
        if (whole(w)) return;
        QList<QWidget*> seen;
        if (QLayout* l = w->layout()) layout(l, seen);
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (child && !seen.contains(child)) widget(child);
        }
    }
};

// Links neighbours from front to back, as setTabOrder needs: a, b, c gives (a, b), then (b, c).
// Fewer than two stops change nothing.
void chain(const QList<QWidget*>& order) {
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace

QList<QWidget*> deskReadingOrder(QWidget* root) {
    if (!root) return {};
    Walk walk{root, false, {}};
    walk.widget(root);
    return walk.out;
}

void deskTabByReading(QWidget* root) {
    if (!root) return;
    Walk walk{root, true, {}};
    walk.widget(root);
    chain(walk.out);
}

void deskTabAfter(QWidget* anchor, QWidget* part) {
    if (!anchor || !part) return;
    Walk walk{part, true, {}};
    walk.widget(part);
    // With the anchor in front, the first link ties it to the part's first stop.
    walk.out.prepend(anchor);
    chain(walk.out);
}

} // namespace tillora
