/*
 * Shows Json records in a table whose columns the screen describes with callbacks, and handles
 * sorting, selection, keys, number edits, check boxes and cell buttons. The grid owns the columns
 * and rows; model, delegate and view keep a pointer back to it and ask by shown position. `order`
 * maps shown rows to `data`, and `shown` maps visible columns to `cols`. New rows, columns, key or
 * sort order go through rebuild, which refills `order` inside a model reset. Input runs the other
 * way: events and the cell editor call grid methods, which check the position and pass the record
 * to the screen's callbacks.
 */
#include "desk/kit/desk_grid.h"

#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_grid_buttons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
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

// ---- the view's parts ----

namespace grid_detail {

// Holds no data of its own: answers come from the grid at the time of asking. Row and column
// numbers are shown positions, so they lose their meaning when the grid is sorted or its columns
// change, and such changes have to run inside reset().
class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(DeskGrid* owner) : QAbstractTableModel(owner), grid(owner) {}

    // A valid parent means a question about children of a cell. A flat table has none, so the
    // answer is 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid->rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid->visibleCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return grid->cellAt(index.row(), index.column()).text;
        if (role == Qt::TextAlignmentRole) return alignment(index.column());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // The view's edit() refuses an index without this flag, so a column becomes editable by
        // having an onEdit callback and needs no other switch.
        if (index.isValid() && grid->visibleColumn(index.column()).onEdit) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // headerText and visibleColumn index straight into the vectors without a range check, so a
        // section outside the visible columns has to be stopped here.
        if (orientation != Qt::Horizontal || section < 0 || section >= grid->visibleCount()) return {};
        if (role == Qt::DisplayRole) return grid->headerText(section);
        if (role == Qt::TextAlignmentRole) return alignment(section);
        return {};
    }
    // Runs the change between the begin and end signals, so the view drops its old indexes and
    // reads the row and column counts again afterwards. A change to `order` outside this call
    // would leave the view with stale positions.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    QVariant alignment(int column) const {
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

    // One kind of content is drawn per cell, and the first match wins: check box, pill, buttons,
    // bar, then text. A cell with both a pill and buttons thus shows the pill alone.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DeskColors& c = deskColors();
        const QRect r = option.rect;
        p->fillRect(r, grid->rowBackground(index.row()));
        p->setPen(withAlpha(c.border, 0.6));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const DeskCell cell = grid->cellAt(index.row(), index.column());
        const bool right = grid->visibleColumn(index.column()).numeric;
        const QRect text = r.adjusted(10, 0, -10, 0);
        // Tests whether there is a value, not what it is: false still draws a box, an unticked
        // one, and no value means the cell has no box.
        if (cell.checked) {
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
        // Elided with the font that draws it, after the bold weight is set; measuring with the
        // regular weight could let bold text run past its space.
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
        const int top = r.top() + (r.height() - h1 - h2) / 2;
        p->drawText(QRect(text.left(), top, text.width(), h1), static_cast<int>(side | Qt::AlignVCenter), shown);
        p->setFont(small);
        p->setPen(c.muted);
        p->drawText(QRect(text.left(), top + h1, text.width(), h2), static_cast<int>(side | Qt::AlignVCenter),
                    QFontMetrics(small).elidedText(cell.sub, Qt::ElideRight, text.width()));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("deskGridEditor"));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The kit's number rules: what cannot be part of a number is dropped
        // as it is typed or pasted ("1,200" arrives as 1200).
        editor->setValidator(new DeskNumberValidator(editor));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The plain figure, not the shown one with its thousands separators.
        const DeskCol& column = grid->visibleColumn(index.column());
        // The sort key doubles as the source of the editable figure. A column without one, or with
        // a key that is not a number, falls back to the text the cell shows.
        const Json value = column.sortKey ? column.sortKey(grid->shownRow(index.row())) : Json();
        // Up to 15 significant digits, without trailing zeros: 1200.50 is offered as "1200.5".
        static_cast<QLineEdit*>(editor)->setText(value.is_number() ? QString::number(value.get<double>(), 'g', 15)
                                                                   : grid->cellAt(index.row(), index.column()).text);
        static_cast<QLineEdit*>(editor)->selectAll();
    }
    // The typed text goes to the grid, not to the model, which has no setData. The cell keeps its
    // old figure until the screen's answer to onEdit changes what the cell callback returns.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        grid->commitEdit(index.row(), index.column(), static_cast<QLineEdit*>(editor)->text());
    }

private:
    static void paintCheck(QPainter* p, const QRect& r, bool on) {
        const DeskColors& c = deskColors();
        const QRectF box(r.center().x() - 8.5, r.center().y() - 8.5, 17, 17);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(on ? c.accent : c.border, 1.5));
        p->setBrush(on ? c.accent : c.surface);
        p->drawRoundedRect(box, 4, 4);
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + 4, box.center().y());
            tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
            tick.lineTo(box.right() - 3.5, box.top() + 4.5);
            p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(tick);
        }
        p->restore();
    }
    // Splits the space into a track, a gap of 8 and a figure at the right of at most 40. A space
    // 148 wide gives a track of 100, so a share of 0.25 fills 25 pixels. In a space of 48 or less
    // no track is left, and the figure takes what there is.
    static void paintBar(QPainter* p, const QRect& space, const DeskCell& cell, const QFont& font) {
        const DeskColors& c = deskColors();
        const int figure = std::min(40, space.width());
        const double track = std::max(0, space.width() - figure - 8);
        // The share is a fraction from 0 to 1. A value of 1.4 fills the track without spilling
        // over the figure; a negative one leaves it empty.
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
        // QRect::right() is left + width - 1, so the + 1 makes the figure end exactly on the last
        // pixel of the space.
        const QRect figureRect(space.right() - figure + 1, space.top(), figure, space.height());
        p->drawText(figureRect, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, figure));
        p->restore();
    }
    // The pill is as wide as its text plus 10 at either end, but never wider than the space. The
    // text is cut to the space less those 20 first, so a long one keeps its padding: in a space of
    // 100 it gets at most 80.
    static void paintPill(QPainter* p, const QRect& space, const DeskCell& cell, bool right) {
        const QColor colour = cell.color.value_or(deskColors().accent);
        const QFont f = deskFont(11.5, 700);
        const QFontMetrics m(f);
        const int h = m.height() + 6;
        const QString shown = m.elidedText(cell.text, Qt::ElideRight, std::max(0, space.width() - 20));
        const int w = std::min(space.width(), m.horizontalAdvance(shown) + 20);
        const int x = right ? space.right() - w + 1 : space.left();
        const QRectF pillRect(x, space.center().y() - h / 2.0 + 0.5, w, h);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(colour, 0.13));
        // A radius of half the height turns the short sides into half circles.
        p->drawRoundedRect(pillRect, h / 2.0, h / 2.0);
        p->setFont(f);
        p->setPen(colour);
        p->drawText(pillRect, Qt::AlignCenter, shown);
        p->restore();
    }

private:
    DeskGrid* grid;
};

// Replaces the table's own mouse and key handling, so that selection lives in the grid alone.
// Overrides that do not call the base class leave Qt's current cell, drag selection and keyboard
// search out of play.
class GridView final : public QTableView {
public:
    explicit GridView(DeskGrid* owner) : QTableView(owner), grid(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The base class is not called for a key the grid declines: QTableView would use some of
        // those keys itself, and they would not reach the parent widgets.
        if (grid->handleKey(event->key()))
            event->accept();
        else
            event->ignore(); // left to the screen and the window
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid()) return;
        setFocus(Qt::MouseFocusReason);
        // Selection comes before the cell's own action, so a press on a check box, an editable
        // figure or a button also selects its row and tells the screen.
        grid->select(index.row(), true);
        const DeskCol& column = grid->visibleColumn(index.column());
        if (column.onCheck) grid->toggleCheck(index.row(), index.column());
        else if (column.onEdit) edit(index);
        else if (column.onButton) {
            const int count = static_cast<int>(grid->cellAt(index.row(), index.column()).buttons.size());
            // The same hit test, on the same cell rectangle, serves the tooltips below, so the tip
            // shown belongs to the button that a press would hit. A negative result means the
            // press fell beside the buttons.
            const int at = cellButtonAt(visualRect(index), count, event->position().toPoint());
            if (at >= 0) grid->pressButton(index.row(), index.column(), at);
        }
    }
    // Qt sends an ordinary press before the double click, so the row is already selected, and a
    // check box in the cell already toggled, when the record opens.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) grid->open(index.row());
    }
    void mouseMoveEvent(QMouseEvent*) override {}
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            QString tip;
            if (index.isValid()) {
                const auto buttons = grid->cellAt(index.row(), index.column()).buttons;
                const int at = cellButtonAt(visualRect(index), static_cast<int>(buttons.size()), help->pos());
                if (at >= 0) tip = buttons[at].tip;
            }
            // Outside a button the tip is hidden explicitly; otherwise one from a button just left
            // could stay up over another cell.
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        return QTableView::viewportEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    // The viewport can change size while the grid does not, as when the vertical scroll bar comes
    // or goes, so the columns and the empty text are laid out from here as well as from the grid's
    // resizeEvent.
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        grid->layoutColumns();
        grid->refreshChrome();
    }

private:
    DeskGrid* grid;
};

} // namespace grid_detail

using grid_detail::GridDelegate;
using grid_detail::GridModel;
using grid_detail::GridView;

// ---- DeskGrid ----

DeskGrid::DeskGrid(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("deskGrid"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    model = new GridModel(this);
    table = new GridView(this);
    table->setModel(model);
    table->setItemDelegate(new GridDelegate(this));
    // Qt's selection is off because rowBackground paints the selected row from the grid's own
    // state.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // No gesture opens an editor by itself; mousePressEvent calls edit() for columns with onEdit.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::StrongFocus);
    // Tab moves on to the next widget instead of from cell to cell.
    table->setTabKeyNavigation(false);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    // Qt's default minimum would override a small value given to setRowHeight, and scrollToShow
    // would then reckon with a different height from the one on screen.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(static_cast<int>(rowHeight));
    QHeaderView* head = table->horizontalHeader();
    head->setFixedHeight(38);
    head->setSectionsClickable(true);
    head->setHighlightSections(false);
    head->setSortIndicatorShown(false);
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setMinimumSectionSize(24);
    head->setTextElideMode(Qt::ElideRight);
    connect(head, &QHeaderView::sectionClicked, this, [this](int section) { clickHeader(section); });
    layout->addWidget(table, 1);

    // A child of the viewport rather than part of the layout, so it lies over the row area below
    // the header. refreshChrome has to place it by hand.
    emptyLabel = plainLabel(empty, table->viewport());
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLabel->setObjectName(QStringLiteral("deskGridEmpty"));
    setTextColor(emptyLabel, deskColors().muted);

    footer = plainLabel(QString(), this);
    footer->setObjectName(QStringLiteral("deskGridFooter"));
    footer->setFixedHeight(30);
    footer->setFont(deskFont(12.5));
    layout->addWidget(footer);
    // Comes last because rebuild uses the model, the table, the footer and the empty label.
    rebuild();
}

DeskGrid::DeskGrid(std::vector<DeskCol> columns, std::vector<Json> rows, QWidget* parent) : DeskGrid(parent) {
    setColumns(std::move(columns));
    setRows(std::move(rows));
}

DeskGrid::~DeskGrid() {
    // The view goes first: it asks the model about the columns while it hides,
    // and the columns die before the base class deletes the children.
    delete table;
}

QTableView* DeskGrid::view() const { return table; }

void DeskGrid::setColumns(std::vector<DeskCol> columns) {
    cols = std::move(columns);
    shown.clear();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[static_cast<size_t>(i)].visible) shown.push_back(i);
    // The model reset gives the header its new number of sections, so it has to come before
    // layoutColumns, which sets their widths one by one.
    rebuild();
    layoutColumns();
}

void DeskGrid::setRows(std::vector<Json> rows) {
    data = std::move(rows);
    rebuild();
}

void DeskGrid::setOnOpen(std::function<void(const Json&)> f) {
    onOpen = std::move(f);
    // The footer mentions opening just while a callback is set, so it is written again here.
    refreshChrome();
}

void DeskGrid::setOnSelect(std::function<void(const Json&)> f) { onSelect = std::move(f); }

void DeskGrid::setSelectedId(const Json& id) {
    highlightedId = id;
    table->viewport()->update();
}

void DeskGrid::setEmptyText(const QString& text) {
    empty = text;
    emptyLabel->setText(text);
}

void DeskGrid::setRowHeight(double height) {
    // The height may have a fraction, but rows are laid out in whole pixels: 38.7 gives rows of
    // 38. scrollToShow cuts it the same way, and the two must agree.
    rowHeight = std::max(1.0, height);
    table->verticalHeader()->setDefaultSectionSize(static_cast<int>(rowHeight));
}

void DeskGrid::setRowColor(std::function<std::optional<QColor>(const Json&)> rowColor) {
    colorOf = std::move(rowColor);
    table->viewport()->update();
}

// A new key marks different content: sort order, selection and scroll position start afresh. The
// same key again changes nothing, so a screen can pass it at each refresh without losing the
// user's place.
void DeskGrid::setKey(const QString& k) {
    if (k == key) return;
    key = k;
    sortIndex = -1;
    up = true;
    selected = -1;
    // Must be cleared before rebuild, which would otherwise look the old record up in the current
    // rows and select it again.
    selectedRecord = Json();
    rebuild();
    // After rebuild, because rebuild puts the former scroll position back.
    table->verticalScrollBar()->setValue(0);
    table->clearFocus();
}

const DeskCol& DeskGrid::visibleColumn(int index) const {
    return cols[static_cast<size_t>(shown[static_cast<size_t>(index)])];
}

// Returns a reference into `data`, valid until the rows are replaced; callers that run a screen
// callback copy the record first. A position out of range gives a null record instead of failing.
const Json& DeskGrid::shownRow(int index) const {
    static const Json none;
    if (index < 0 || index >= rowCount()) return none;
    return data[static_cast<size_t>(order[static_cast<size_t>(index)])];
}

std::vector<Json> DeskGrid::shownRows() const {
    std::vector<Json> out;
    out.reserve(order.size());
    for (int i : order) out.push_back(data[static_cast<size_t>(i)]);
    return out;
}

QString DeskGrid::headerText(int visibleColumn) const {
    const DeskCol& c = this->visibleColumn(visibleColumn);
    if (visibleColumn != sortIndex || !c.sortKey) return c.label;
    return c.label + (up ? QStringLiteral(" \u2191") : QStringLiteral(" \u2193"));
}

// Runs the column's callback anew at every call, for painting, tooltips and clicks alike. The
// callback should therefore be quick and free of side effects.
DeskCell DeskGrid::cellAt(int index, int visibleColumn) const {
    const DeskCol& c = this->visibleColumn(visibleColumn);
    if (!c.cell) return {};
    return c.cell(shownRow(index));
}

// isHidden() reports the label's own setting, so this also holds before the window is on screen,
// when isVisible() would still be false.
bool DeskGrid::showsEmptyText() const { return order.empty() && !emptyLabel->isHidden(); }

QString DeskGrid::footerText() const {
    QString text = qty(Json(static_cast<int64_t>(order.size()))) + QStringLiteral(" rows");
    if (onOpen) text += QStringLiteral("  \u00B7  double-click or Enter to open");
    return text;
}

// The order of the tests is the order of precedence: the selected row or the one with the
// highlighted id, then the screen's row colour, then the alternating stripe. The stripe follows
// the shown position, so it stays regular after a sort.
QColor DeskGrid::rowBackground(int index) const {
    const DeskColors& c = deskColors();
    const Json& row = shownRow(index);
    const bool byIndex = index == selected;
    const bool byId = !highlightedId.is_null() && row.is_object() && row.contains("id") && row["id"] == highlightedId;
    if (byIndex || byId) return withAlpha(c.accent, deskDark() ? 0.30 : 0.16);
    if (colorOf) {
        if (const auto colour = colorOf(row)) return *colour;
    }
    return index % 2 == 0 ? c.surface : (deskDark() ? QColor(0x15, 0x20, 0x34) : QColor(0xF7, 0xF9, 0xFC));
}

void DeskGrid::rebuild() {
    const int scroll = table->verticalScrollBar()->value();
    model->reset([this] {
        order.resize(data.size());
        std::iota(order.begin(), order.end(), 0);
        // sortIndex is a visible position kept across setColumns, so it may be out of range or
        // point to a column without a sort key. The rows then stay in the order they were given.
        if (sortIndex >= 0 && sortIndex < visibleCount() && visibleColumn(sortIndex).sortKey) {
            const auto& key = visibleColumn(sortIndex).sortKey;
            // Keys are worked out once per row, up front, rather than at every comparison. They
            // are indexed by position in `data`, which is what `order` holds.
            std::vector<Json> keys;
            keys.reserve(data.size());
            for (const Json& row : data) keys.push_back(key(row));
            if (up)
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
                });
            else
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    // Descending swaps the operands instead of reversing an ascending result, so
                    // rows with equal keys keep their given order both ways. Keys 5, 7, 5 give the
                    // order 1, 0, 2 here; a reversal would give 1, 2, 0.
                    return keys[static_cast<size_t>(b)] < keys[static_cast<size_t>(a)];
                });
        }
        // The selection stays on its record; a record that has gone takes the selection with it.
        if (!selectedRecord.is_null()) {
            selected = -1;
            // Searches the new order by id, since a sort or new rows may have moved the record.
            // With duplicate ids the first one shown is taken. The screen is not told through
            // onSelect when the position changes or the selection is lost.
            for (int i = 0; i < rowCount(); ++i) {
                const Json& row = shownRow(i);
                if (row.is_object() && row.contains("id") && row["id"] == selectedRecord) {
                    selected = i;
                    break;
                }
            }
            if (selected < 0) selectedRecord = Json();
        }
    });
    // The reset can move the view, so the position is put back; the scroll bar limits it to its
    // range if there are now fewer rows.
    table->verticalScrollBar()->setValue(scroll);
    refreshChrome();
}

void DeskGrid::refreshChrome() {
    footer->setText(footerText());
    emptyLabel->setGeometry(table->viewport()->rect().adjusted(16, 0, -16, 0));
    emptyLabel->setVisible(order.empty());
}

// Columns with a width take it; the others share what is left in proportion to their flex. In a
// viewport of 600 with one fixed column of 100 and flexes of 2 and 3, the free 500 is split into
// 200 and 300.
void DeskGrid::layoutColumns() {
    if (shown.empty()) return;
    const int total = table->viewport()->width();
    double fixed = 0;
    int flexSum = 0;
    for (int i = 0; i < visibleCount(); ++i) {
        const DeskCol& c = visibleColumn(i);
        if (c.width)
            fixed += *c.width;
        else
            flexSum += std::max(0, c.flex);
    }
    const double free = std::max(0.0, total - fixed);
    QHeaderView* head = table->horizontalHeader();
    for (int i = 0; i < visibleCount(); ++i) {
        const DeskCol& c = visibleColumn(i);
        // The flexSum test avoids a division by zero when the columns without a width have no
        // positive flex; they fall to the minimum of 24. The minimum can also make the columns
        // wider together than the viewport, which then scrolls sideways.
        double w = c.width ? *c.width : (flexSum > 0 ? free * std::max(0, c.flex) / flexSum : 0);
        head->resizeSection(i, std::max(24, static_cast<int>(w)));
    }
}

void DeskGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutColumns();
    refreshChrome();
}

// Another column starts ascending, and the same one flips: clicks on columns 2, 2 and 0 sort by 2
// up, 2 down and 0 up. Columns without a sort key ignore the click.
void DeskGrid::clickHeader(int visibleColumn) {
    if (visibleColumn < 0 || visibleColumn >= visibleCount() || !this->visibleColumn(visibleColumn).sortKey) return;
    if (visibleColumn == sortIndex) {
        up = !up;
    } else {
        sortIndex = visibleColumn;
        up = true;
    }
    rebuild();
}

void DeskGrid::select(int index, bool notify) {
    if (index < 0 || index >= rowCount()) return;
    selected = index;
    const Json& row = shownRow(index);
    // The id lets rebuild find the record again. A record without one leaves this null, and
    // rebuild then keeps the bare position.
    selectedRecord = row.is_object() && row.contains("id") ? row["id"] : Json();
    table->viewport()->update();
    if (notify && onSelect) {
        const Json copy = row; // the screen may hand the grid new rows in its answer
        onSelect(copy);
    }
}

// Scrolls no further than needed. With rows of 40 and a viewport of 300 at position 0, row 10
// spans 400 to 440, so the bar moves to 140 and the row ends at the bottom edge. A row already in
// full view moves nothing.
void DeskGrid::scrollToShow(int index) {
    QScrollBar* bar = table->verticalScrollBar();
    const int h = static_cast<int>(rowHeight);
    const int top = index * h;
    const int visible = table->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + h > bar->value() + visible)
        bar->setValue(top + h - visible);
}

// Returns whether the key was used; false lets the view pass it on to its parents, so Enter
// without a selected row can still reach the window.
bool DeskGrid::handleKey(int k) {
    if (k == Qt::Key_Down || k == Qt::Key_Up) {
        if (rowCount() == 0) return true;
        const int step = k == Qt::Key_Down ? 1 : -1;
        // With nothing selected, `selected` is -1: Down gives 0, and Up gives -2, which is clamped
        // to 0, so either key starts at the first row. At the ends the selection stays put.
        const int next = std::clamp(selected + step, 0, rowCount() - 1);
        // Selects silently and scrolls first; the screen is told last, because its answer may
        // replace the rows and make `next` point elsewhere.
        select(next, false);
        scrollToShow(next);
        if (onSelect) {
            const Json copy = shownRow(next);
            onSelect(copy);
        }
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (selected < 0 || selected >= rowCount()) return false;
        open(selected);
        return true;
    }
    // Space ticks the first check box of the selected row.
    if (k == Qt::Key_Space && selected >= 0 && selected < rowCount()) {
        for (int i = 0; i < visibleCount(); ++i)
            if (visibleColumn(i).onCheck) return toggleCheck(selected, i);
    }
    return false;
}

// Hands the screen the opposite of the state shown and does not flip the box itself: the tick
// changes when the cell callback returns the new state.
bool DeskGrid::toggleCheck(int index, int visibleColumnIndex) {
    if (index < 0 || index >= rowCount() || visibleColumnIndex < 0 || visibleColumnIndex >= visibleCount()) return false;
    const DeskCol& column = visibleColumn(visibleColumnIndex);
    const DeskCell cell = cellAt(index, visibleColumnIndex);
    if (!column.onCheck || !cell.checked) return false;
    // Copies: the call may replace the rows and the columns.
    const auto run = column.onCheck;
    const Json row = shownRow(index);
    run(row, !*cell.checked);
    return true;
}

bool DeskGrid::commitEdit(int index, int visibleColumnIndex, const QString& typed) {
    if (index < 0 || index >= rowCount() || visibleColumnIndex < 0 || visibleColumnIndex >= visibleCount()) return false;
    const DeskCol& column = visibleColumn(visibleColumnIndex);
    if (!column.onEdit) return false;
    // Reads the text again at commit, since a half-typed entry such as "-" may stand in the editor
    // but is no number. It is reported in a toast, and onEdit does not run.
    const std::optional<double> value = deskNumber(typed);
    if (!value) {
        tlToast(this, QStringLiteral("\"") + typed.trimmed() + QStringLiteral("\" is not a number."), true);
        return false;
    }
    const auto run = column.onEdit;
    const Json row = shownRow(index);
    run(row, *value);
    return true;
}

bool DeskGrid::pressButton(int index, int visibleColumnIndex, int button) {
    if (index < 0 || index >= rowCount() || visibleColumnIndex < 0 || visibleColumnIndex >= visibleCount()) return false;
    const DeskCol& column = visibleColumn(visibleColumnIndex);
    // The number is checked against the buttons the cell has now, as they come from the callback
    // and can differ from row to row.
    if (!column.onButton || button < 0 ||
        button >= static_cast<int>(cellAt(index, visibleColumnIndex).buttons.size()))
        return false;
    const auto run = column.onButton;
    const Json row = shownRow(index);
    run(row, button);
    return true;
}

void DeskGrid::open(int index) {
    if (!onOpen || index < 0 || index >= rowCount()) return;
    const Json copy = shownRow(index);
    // The callback is copied along with the record, so it stays alive while it runs even if the
    // screen calls setOnOpen from inside it.
    const auto run = onOpen;
    run(copy);
}

} // namespace tillora
