#pragma once

#include <QList>

class QWidget;

namespace tillora {

// The widgets under `root` that Tab stops at, in the order the eye reads
// them: the layouts' own order (a row left to right, a column top to
// bottom), a scroll area's content in its place. Hidden widgets are listed
// too, in their places, so they fall in line when they show. Widgets that
// no layout holds come after their parent's laid-out ones.
QList<QWidget*> deskReadingOrder(QWidget* root);

// Sets the Tab order under `root` to deskReadingOrder. A scroll area that
// holds widgets of its own stops being a stop itself (it would be one that
// shows nothing): Tab goes to its fields, and it scrolls them into sight.
void deskTabByReading(QWidget* root);

// Puts the stops of `part` (in reading order) right after `anchor` in the
// Tab order, keeping what followed `anchor` after them: for a part added to
// a screen after it was built, such as a new line of a form.
void deskTabAfter(QWidget* anchor, QWidget* part);

} // namespace tillora
