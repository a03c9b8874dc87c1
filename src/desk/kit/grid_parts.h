/*
 * Puts a DeskGrid on screen through Qt's model and view classes. The three classes hold a pointer
 * to the same grid and keep no rows, sort or selection of their own: the model answers counts and
 * texts from it, the delegate asks it for each cell while painting, and the view turns keys and
 * clicks into calls on it. Row and column numbers here are places among the shown rows and the
 * visible columns. An edit goes from a press in the view to the delegate's editor and back to the
 * grid through commitEdit, not through the model.
 */
#pragma once

// The grid's own view parts: the table model over the shown rows, the
// delegate that paints and edits each cell, and the table view with its keys.
// Only the grid includes this.

#include "desk/kit/grid.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/db.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace tillora {

namespace grid_detail {

class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(DeskGrid* owner) : QAbstractTableModel(owner), grid(owner) {}

    // A table has no child items, so a valid parent must report 0 rows, and likewise 0 columns
    // below.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid->rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid->visibleCount();
    }
    // Other roles get nothing: the delegate takes colour and weight straight from the cell.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return grid->cellAt(index.row(), index.column()).text;
        if (role == Qt::TextAlignmentRole) return alignment(index.column());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // The view's edit() opens no editor on a cell without this flag, so a column with onEdit
        // needs it.
        if (index.isValid() && grid->visibleColumn(index.column()).onEdit) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= grid->visibleCount()) return {};
        if (role == Qt::TextAlignmentRole) return alignment(section);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // A label wider than its column takes a second line, or ends
            // with an ellipsis and its tooltip says it whole.
            const QString shown = grid->shownHeader(section);
            const QString text = grid->headerText(section);
            // "Unit price" shown as "Unit\nprice" is not cut and gets no tooltip; shown with an
            // ellipsis on one line it is, and the tooltip gives the full text.
            const bool cut = shown != text && !shown.contains(QLatin1Char('\n'));
            if (role == Qt::ToolTipRole) return cut ? QVariant(text) : QVariant();
            return shown;
        }
        return {};
    }
    // The change to the grid's rows or columns has to run between the two calls: the attached view
    // then drops its indexes and open editors and reads the new counts afterwards, instead of
    // using places that may no longer exist.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    QVariant alignment(int column) const {
        // Header and cells share this, so a column of figures lines up with its label at the right
        // edge.
        const Qt::Alignment a = (grid->visibleColumn(column).numeric ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    DeskGrid* grid;
};

// Draws every cell itself: the row's background, then the text with 10
// pixels each side, cut with an ellipsis; never markup.
class GridDelegate final : public QStyledItemDelegate {
public:
    explicit GridDelegate(DeskGrid* owner) : QStyledItemDelegate(owner), grid(owner) {}

    // The special kinds are tried in a fixed order: check box or switch, pill, buttons, bar, then
    // plain text. A cell with several of them set is drawn as the first one only. Pill, bar and
    // text keep to the inset rectangle, while boxes and buttons are centred in the whole cell.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DeskColors& c = deskColors();
        const QRect r = option.rect;
        p->fillRect(r, grid->rowBackground(index.row()));
        p->setPen(withAlpha(c.border, 0.6));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const DeskCell cell = grid->cellAt(index.row(), index.column());
        const bool right = grid->visibleColumn(index.column()).numeric;
        const QRect text = r.adjusted(10, 0, -10, 0);
        // This asks whether the cell has a box at all, not whether it is ticked; an unticked one
        // is still drawn.
        if (cell.checked) {
            if (cell.asSwitch)
                paintSwitch(p, r, *cell.checked);
            else
                paintCheck(p, r, *cell.checked);
            return;
        }
        if (cell.pill) {
            paintPill(p, text, cell, right);
            return;
        }
        if (!cell.buttons.empty()) {
            paintCellButtons(p, r, cell.buttons);
            return;
        }
        if (cell.bar) {
            paintBar(p, text, cell, option.font);
            return;
        }
        QFont f = option.font;
        if (cell.bold) f.setWeight(QFont::DemiBold);
        const Qt::Alignment side = right ? Qt::AlignRight : Qt::AlignLeft;
        // Measured with the font after the bold weight is set, since bold text is wider and would
        // otherwise run past the edge.
        const QString shown = QFontMetrics(f).elidedText(cell.text, Qt::ElideRight, text.width());
        p->setFont(f);
        p->setPen(cell.color.value_or(c.ink));
        if (cell.sub.isEmpty()) {
            p->drawText(text, static_cast<int>(side | Qt::AlignVCenter), shown);
            return;
        }
        // Two lines, centred together: the text, then the muted line.
        const QFont small = deskFont(11.5);
        const int h1 = QFontMetrics(f).height();
        const int h2 = QFontMetrics(small).height();
        // With a row of 36 and line heights of 16 and 14, the first line starts 3 pixels down and
        // the second 19, leaving 3 below.
        const int top = r.top() + (r.height() - h1 - h2) / 2;
        p->drawText(QRect(text.left(), top, text.width(), h1), static_cast<int>(side | Qt::AlignVCenter), shown);
        p->setFont(small);
        p->setPen(c.muted);
        p->drawText(QRect(text.left(), top + h1, text.width(), h2), static_cast<int>(side | Qt::AlignVCenter),
                    QFontMetrics(small).elidedText(cell.sub, Qt::ElideRight, text.width()));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("deskGridEditor"));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The kit's number rules: a text that is no number is kept, shown in
        // error with a message naming the column, and never committed
        // ("1,200" is taken as it is).
        deskNumberInput(editor, {.what = tlCaption(grid, grid->visibleColumn(index.column()).label)});
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The plain figure, not the shown one with its thousands separators.
        const DeskCol& column = grid->visibleColumn(index.column());
        // The sort key supplies the number. At 15 significant digits 0.1 reads "0.1" rather than
        // showing its binary rounding, and 1234567.5 reads "1234567.5". A column without a sort
        // key, or with one that gives no number, falls back to the shown text.
        const Json value = column.sortKey ? column.sortKey(grid->shownRow(index.row())) : Json();
        static_cast<QLineEdit*>(editor)->setText(value.is_number() ? QString::number(value.get<double>(), 'g', 15)
                                                                   : grid->cellAt(index.row(), index.column()).text);
        static_cast<QLineEdit*>(editor)->selectAll();
    }
    // The model argument is unused because the model has no setData of its own. The casts here and
    // in setEditorData rely on createEditor making a QLineEdit.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        grid->commitEdit(index.row(), index.column(), static_cast<QLineEdit*>(editor)->text());
    }

private:
    static void paintCheck(QPainter* p, const QRect& r, bool on) {
        const DeskColors& c = deskColors();
        // Half of 17 on each side of the centre keeps the box in the middle whatever the row
        // height or column width.
        const QRectF box(r.center().x() - 8.5, r.center().y() - 8.5, 17, 17);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(on ? c.accent : c.border, 1.5));
        p->setBrush(on ? c.accent : c.surface);
        p->drawRoundedRect(box, 4, 4);
        if (on) {
            QPainterPath tick;
            // Measured from the box's corner, the stroke runs from (4, 8.5) down to (7.5, 12.5)
            // and up to (13.5, 4.5).
            tick.moveTo(box.left() + 4, box.center().y());
            tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
            tick.lineTo(box.right() - 3.5, box.top() + 4.5);
            p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(tick);
        }
        p->restore();
    }
    // The kit's switch (ToggleSwitch), smaller: a rounded track in the
    // accent when on, the border colour when off, the white knob right when on.
    static void paintSwitch(QPainter* p, const QRect& r, bool on) {
        const DeskColors& c = deskColors();
        const QRectF track(r.center().x() - 17, r.center().y() - 9.5, 34, 19);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(on ? c.accent : c.border);
        p->drawRoundedRect(track, 9.5, 9.5);
        const double knob = 15;
        // The knob keeps 2 pixels from the track's edge: it starts 2 pixels in when off and 34 -
        // 15 - 2 = 17 when on.
        const double x = on ? track.right() - knob - 2 : track.left() + 2;
        p->setBrush(Qt::white);
        p->drawEllipse(QRectF(x, track.top() + 2, knob, knob));
        p->restore();
    }
    static void paintBar(QPainter* p, const QRect& space, const DeskCell& cell, const QFont& font) {
        const DeskColors& c = deskColors();
        // The figure's place is reserved first and the track gets the rest after a gap of 8: a
        // space of 120 gives 40 for the figure and 72 for the track. At 48 or less no track is
        // left.
        const int figure = std::min(40, space.width());
        const double track = std::max(0, space.width() - figure - 8);
        // A share above 1 fills the track and one below 0 leaves it empty, while the text still
        // shows what the cell says. A share of 0.25 on a track of 72 fills 18 pixels.
        const double share = std::clamp(*cell.bar, 0.0, 1.0);
        const QRectF whole(space.left(), space.center().y() - 4.5, track, 10);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(c.border, 0.7));
        p->drawRoundedRect(whole, 3, 3);
        if (share > 0) {
            p->setBrush(cell.color.value_or(c.accent));
            p->drawRoundedRect(QRectF(whole.left(), whole.top(), track * share, whole.height()), 3, 3);
        }
        p->setFont(font);
        p->setPen(c.ink);
        // QRect::right() is the last pixel inside, left + width - 1, so the + 1 makes the figure
        // end exactly at the edge.
        const QRect figureRect(space.right() - figure + 1, space.top(), figure, space.height());
        p->drawText(figureRect, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, figure));
        p->restore();
    }
    static void paintPill(QPainter* p, const QRect& space, const DeskCell& cell, bool right) {
        const QColor colour = cell.color.value_or(deskColors().accent);
        const QFont f = deskFont(11.5, 700);
        const QFontMetrics m(f);
        const int h = m.height() + 6;
        // The text is cut before the pill is sized, with 10 pixels kept free at each end. In a
        // space of 100, a text 50 wide gives a pill of 70, and a longer one is cut to fit 80 so
        // the pill stays within 100.
        const QString shown = m.elidedText(cell.text, Qt::ElideRight, std::max(0, space.width() - 20));
        const int w = std::min(space.width(), m.horizontalAdvance(shown) + 20);
        const int x = right ? space.right() - w + 1 : space.left();
        const QRectF pillRect(x, space.center().y() - h / 2.0 + 0.5, w, h);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(colour, 0.13));
        p->drawRoundedRect(pillRect, h / 2.0, h / 2.0);
        p->setFont(f);
        p->setPen(colour);
        p->drawText(pillRect, Qt::AlignCenter, shown);
        p->restore();
    }

private:
    DeskGrid* grid;
};

// Mouse presses, moves, releases and double-clicks are not passed on to QTableView, so its own
// click and drag selection never starts and the grid's single selected row is the one that counts.
// As a friend of DeskGrid, this class may call its private select, open, handleKey and
// layoutColumns.
class GridView final : public QTableView {
public:
    explicit GridView(DeskGrid* owner) : QTableView(owner), grid(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The selected row's icon buttons, by keyboard.
        const bool menuKey = event->key() == Qt::Key_Menu ||
                             (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
        if (menuKey && grid->showRowActions()) {
            event->accept();
            return;
        }
        if (grid->handleKey(event->key()))
            event->accept();
        else
            event->ignore(); // left to the screen and the window
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press outside the cells, such as below the last row, keeps the current selection and
        // focus.
        if (!index.isValid()) return;
        setFocus(Qt::MouseFocusReason);
        grid->select(index.row(), true);
        const DeskCol& column = grid->visibleColumn(index.column());
        // The row is selected before its cell acts. Only one action runs per press: a column with
        // onCheck does not reach onEdit, and one with onEdit does not reach onButton.
        if (column.onCheck) grid->toggleCheck(index.row(), index.column());
        else if (column.onEdit) edit(index);
        else if (column.onButton) {
            const int count = static_cast<int>(grid->cellAt(index.row(), index.column()).buttons.size());
            // visualRect and the event position are both in viewport coordinates, as the hit test
            // needs. A press beside the buttons only selects the row.
            const int at = cellButtonAt(visualRect(index), count, event->position().toPoint());
            if (at >= 0) grid->pressButton(index.row(), index.column(), at);
        }
    }
    // Qt sends this in place of the second press, so the first press has already selected the row
    // and run its cell's action, and that action does not run twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) grid->open(index.row());
    }
    // Left empty so that dragging over the rows selects nothing.
    void mouseMoveEvent(QMouseEvent*) override {}
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            QString tip;
            if (index.isValid()) {
                // Kept as its own list because cellAt returns a temporary cell. A cell without
                // buttons gives a count of 0, so the hit test returns -1 and the cell's text tip
                // is used.
                const auto buttons = grid->cellAt(index.row(), index.column()).buttons;
                const int at = cellButtonAt(visualRect(index), static_cast<int>(buttons.size()), help->pos());
                if (at >= 0) tip = buttons[at].tip;
                // A text cut at the column's width is whole in the tooltip.
                else tip = grid->cellTip(index.row(), index.column());
            }
            // Hiding matters when the pointer moves from a cell with a tip to one without: the old
            // tip would otherwise stay up.
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), tip, viewport());
            // Handled fully here, so the base class does not go on to ask the model for a cell
            // tooltip.
            return true;
        }
        return QTableView::viewportEvent(event);
    }
    // The press has done all the work already; the base class would add its own click handling
    // here.
    void mouseReleaseEvent(QMouseEvent*) override {}
    void resizeEvent(QResizeEvent* event) override {
        // The base class goes first so that the table's own layout is up to date before the
        // columns share out the new width. A scroll bar that appears or goes also resizes the
        // viewport and leads here.
        QTableView::resizeEvent(event);
        grid->layoutColumns();
        grid->refreshChrome();
    }

private:
    DeskGrid* grid;
};

} // namespace grid_detail

} // namespace tillora
