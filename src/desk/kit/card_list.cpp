#include "desk/kit/card_list.h"

#include "desk/kit/card_list_parts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace tillora {

DeskCardList::DeskCardList(const DeskCardLook& look, QWidget* parent) : QListView(parent), shape(look) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // The keys scroll to the current card themselves; a reload or a click
    // leaves the list where it is.
    setAutoScroll(false);
    if (look.tileWidth > 0) {
        // Tiles side by side, wrapping into rows as wide as the list.
        setFlow(QListView::LeftToRight);
        setWrapping(true);
    }
    cardModel = new card_list_detail::CardModel(this);
    setModel(cardModel);
    delegate = new card_list_detail::CardDelegate(look, cardModel, this);
    setItemDelegate(delegate);
}

DeskCardList::~DeskCardList() = default;

void DeskCardList::setCards(std::vector<DeskCardItem> cards) {
    delegate->refresh();
    const int scrolled = verticalScrollBar()->value();
    const int wasRow = currentCard();
    const QVariant wasKey = wasRow >= 0 ? card(wasRow).key : QVariant();
    cardModel->setCards(std::move(cards));
    if (cardModel->rowCount() > 0) {
        doItemsLayout();
        verticalScrollBar()->setValue(scrolled);
    }
    if (wasRow >= 0 && count() > 0) {
        const int byKey = wasKey.isValid() ? rowOfKey(wasKey) : -1;
        setCurrentCard(byKey >= 0 ? byKey : std::min(wasRow, count() - 1));
    }
}

int DeskCardList::currentCard() const {
    const QModelIndex index = currentIndex();
    return index.isValid() && index.row() < count() ? index.row() : -1;
}

void DeskCardList::setCurrentCard(int row) {
    const QModelIndex index = row >= 0 && row < count() ? cardModel->index(row) : QModelIndex();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int DeskCardList::rowOfKey(const QVariant& key) const {
    for (int row = 0; row < count(); ++row)
        if (card(row).key == key) return row;
    return -1;
}

int DeskCardList::count() const { return cardModel->rowCount(); }

const DeskCardItem& DeskCardList::card(int row) const { return cardModel->at(row); }

// The first card whose top is on screen, else the one the screen's top cuts.
static int firstOnScreen(const DeskCardList& list) {
    const QModelIndex top = list.indexAt(QPoint(1, 0));
    if (!top.isValid()) return list.count() > 0 ? 0 : -1;
    if (list.visualRect(top).top() < 0 && top.row() + 1 < list.count()) {
        const QRect next = list.visualRect(list.model()->index(top.row() + 1, 0));
        if (next.bottom() < list.viewport()->height()) return top.row() + 1;
    }
    return top.row();
}

void DeskCardList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore(); // left to the screen and the window
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = currentCard();
        if (row < 0) {
            event->ignore();
            return;
        }
        event->accept();
        emit cardClicked(row);
        return;
    }
    enum class Move { up, down, left, right, pageUp, pageDown, home, end } move;
    const bool tiles = shape.tileWidth > 0;
    switch (key) {
    case Qt::Key_Up: move = Move::up; break;
    case Qt::Key_Down: move = Move::down; break;
    case Qt::Key_Left:
        if (!tiles) {
            event->ignore();
            return;
        }
        move = Move::left;
        break;
    case Qt::Key_Right:
        if (!tiles) {
            event->ignore();
            return;
        }
        move = Move::right;
        break;
    case Qt::Key_PageUp: move = Move::pageUp; break;
    case Qt::Key_PageDown: move = Move::pageDown; break;
    case Qt::Key_Home: move = Move::home; break;
    case Qt::Key_End: move = Move::end; break;
    default: event->ignore(); return; // left to the screen and the window
    }
    event->accept();
    if (count() == 0) return;
    int row = currentCard();
    const bool fresh = row < 0;
    // No current card yet: the moves start from the first one on screen, and
    // an arrow picks that one itself.
    if (fresh) row = firstOnScreen(*this);
    const int last = count() - 1;
    auto rectOf = [this](int r) { return visualRect(cardModel->index(r)); };
    const int screen = viewport()->height();
    // Up and Down move a row of tiles.
    const int step = across();
    switch (move) {
    case Move::up: if (!fresh) row = row - step >= 0 ? row - step : row; break;
    case Move::down: if (!fresh) row = row + step <= last ? row + step : row; break;
    case Move::left: if (!fresh) row = std::max(row - 1, 0); break;
    case Move::right: if (!fresh) row = std::min(row + 1, last); break;
    case Move::home: row = 0; break;
    case Move::end: row = last; break;
    case Move::pageDown: {
        // The card a screen lower: the last that starts within a screen of
        // the current card's top, at least the next one.
        const int from = rectOf(row).top();
        int to = std::min(row + 1, last);
        while (to < last && rectOf(to + 1).top() - from < screen) ++to;
        row = to;
        break;
    }
    case Move::pageUp: {
        const int from = rectOf(row).bottom();
        int to = std::max(row - 1, 0);
        while (to > 0 && from - rectOf(to - 1).bottom() < screen) --to;
        row = to;
        break;
    }
    }
    setCurrentCard(row);
    scrollTo(cardModel->index(row));
}

void DeskCardList::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentCard() >= 0;
    QListView::focusInEvent(event);
    // Reached by the keyboard: a current card to show and to move from, the
    // first on screen (the view itself would take the top one).
    if (!hadCurrent && event->reason() != Qt::MouseFocusReason && count() > 0) setCurrentCard(firstOnScreen(*this));
    viewport()->update();
}

QRect DeskCardList::cardRect(int row) const {
    if (row < 0 || row >= count()) return {};
    return delegate->placesOf(row, visualRect(cardModel->index(row))).card;
}

QRect DeskCardList::actionRect(int row, int action) const {
    if (row < 0 || row >= count()) return {};
    const auto at = delegate->placesOf(row, visualRect(cardModel->index(row)));
    if (action < 0 || action >= static_cast<int>(at.actions.size())) return {};
    return at.actions[static_cast<size_t>(action)];
}

int DeskCardList::across() const { return delegate->across(viewport()->width()); }

bool DeskCardList::showsPicture(int row) const { return row >= 0 && row < count() && cardModel->pictureShown(row); }

void DeskCardList::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    pressedRow = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    if (pressedRow >= 0) setCurrentCard(pressedRow);
}

// A tap is a press and a release on the same card: on one of its action
// buttons an actionClicked, elsewhere on the card a cardClicked (not in the
// gap below it).
void DeskCardList::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressedRow;
    pressedRow = -1;
    if (event->button() != Qt::LeftButton || pressed < 0) return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.row() != pressed) return;
    const auto at = delegate->placesOf(pressed, visualRect(index));
    for (size_t i = 0; i < at.actions.size(); ++i) {
        if (at.actions[i].contains(pos)) {
            emit actionClicked(pressed, static_cast<int>(i));
            return;
        }
    }
    if (at.card.contains(pos)) emit cardClicked(pressed);
}
void DeskCardList::mouseDoubleClickEvent(QMouseEvent*) {}
void DeskCardList::mouseMoveEvent(QMouseEvent*) {}

bool DeskCardList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? delegate->tipAt(index, visualRect(index), help->pos()) : QString();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void DeskCardList::updateGeometries() {
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(24);
}

} // namespace tillora
