/*
 * Shows a list of records as a table that can be sorted, selected and worked by keyboard. The
 * records stay in `data` as they were given, and `order` maps each shown position to an index in
 * `data`, so a sort moves only numbers. New rows, new columns, a new key and a header click all
 * pass through rebuild, which sorts, finds the selected record again by its id, lays out the
 * columns and refreshes the footer and the empty text. The methods take shown positions and
 * visible columns, which shownRow and visibleColumn turn into places in `data` and `cols`. What
 * the user does ends in a callback of the screen or of a column; the grid does not change the
 * records itself.
 */
#include "desk/kit/grid.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"

#include "desk/kit/grid_parts.h"

#include "desk/worker.h"
#include "store/translatable.h"

#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <array>
#include <cmath>

namespace tillora {

using grid_detail::GridDelegate;
using grid_detail::GridModel;
using grid_detail::GridView;

namespace {
// From this many rows, the rows a grid lets go are freed on the thread pool.
constexpr size_t kRetireRows = 2000;
} // namespace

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
    // The view's own selection is off: the grid keeps `selected` itself and rowBackground colours
    // that row.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the table for the next widget instead of walking through its cells.
    table->setTabKeyNavigation(false);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    table->setFrameShape(QFrame::NoFrame);
    // Scrolling by pixel makes the bar's value a pixel offset, which scrollToShow and
    // showRowActions calculate with.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    table->verticalHeader()->setMinimumSectionSize(1);
    // Rows of one fixed height let the grid find a row's top as index times height, without asking
    // the view.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(static_cast<int>(rowHeight));
    QHeaderView* head = table->horizontalHeader();
    head->setFixedHeight(38);
    head->setSectionsClickable(true);
    head->setHighlightSections(false);
    // The arrow is part of the header's text instead (see headerText).
    head->setSortIndicatorShown(false);
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setMinimumSectionSize(24);
    // The model lays a header too long for its column on two lines or ends
    // it with "…" (see shownHeader), measured in the header's own font: the
    // view itself would cut the second line away.
    head->setTextElideMode(Qt::ElideNone);
    QFont bold = head->font();
    bold.setWeight(QFont::Bold);
    head->setFont(bold);
    connect(head, &QHeaderView::sectionClicked, this, [this](int section) { clickHeader(section); });
    layout->addWidget(table, 1);

    // A child of the viewport, so it lies over the area of the rows. No layout holds it;
    // refreshChrome places it.
    emptyLabel = plainLabel(emptyText(), table->viewport());
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLabel->setObjectName(QStringLiteral("deskGridEmpty"));
    setTextColor(emptyLabel, deskColors().muted);

    // Cut with an ellipsis where the grid is narrow: a long footer (the
    // count and the hint in Swahili) would otherwise set the grid's least
    // width and push what stands beside it out of the window.
    footer = cutLabel(QString(), 1, this);
    footer->setObjectName(QStringLiteral("deskGridFooter"));
    footer->setFixedHeight(30);
    footer->setFont(deskFont(12.5));
    layout->addWidget(footer);
    // Comes last because it uses the model, the table, the empty label and the footer.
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

// `shown` lists the places in `cols` of the visible columns: with the second of three hidden it is
// {0, 2}, so visible column 1 is cols[2]. The sort stays on its visible position, whichever column
// now stands there; setKey is what clears it.
void DeskGrid::setColumns(std::vector<DeskCol> columns) {
    cols = std::move(columns);
    shown.clear();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[static_cast<size_t>(i)].visible) shown.push_back(i);
    rebuild();
    layoutColumns();
}

void DeskGrid::setRows(std::vector<Json> rows) {
    // Thousands of rows take the UI thread long to free: the old ones go on
    // the thread pool.
    if (data.size() >= kRetireRows) deskRetire(std::move(data));
    // Gives `data` a known content again after the move above. With fewer than 2000 old rows, they
    // are freed here on the calling thread.
    data = std::move(rows);
    rebuild();
}

void DeskGrid::setOnOpen(std::function<void(const Json&)> f) {
    onOpen = std::move(f);
    // The footer mentions opening only while there is a handler, so it is written again.
    refreshChrome();
}

void DeskGrid::setOnSelect(std::function<void(const Json&)> f) { onSelect = std::move(f); }

// A highlight apart from the selection: it neither scrolls nor calls onSelect, and Enter does not
// open it. A null id turns it off.
void DeskGrid::setSelectedId(const Json& id) {
    highlightedId = id;
    table->viewport()->update();
}

void DeskGrid::setEmptyText(const QString& text) {
    empty = text;
    emptyLabel->setText(emptyText());
}

// `empty` keeps the text as it was given and the caption is looked up on each call, so a change of
// language can translate it afresh.
QString DeskGrid::emptyText() const { return tlCaption(this, empty); }

void DeskGrid::setRowHeight(double height) {
    // At least 1 pixel. The fraction is dropped for the view (30.6 gives 30), and the scrolling
    // code makes the same cast so that its positions agree with the view's.
    rowHeight = std::max(1.0, height);
    table->verticalHeader()->setDefaultSectionSize(static_cast<int>(rowHeight));
}

void DeskGrid::setRowColor(std::function<std::optional<QColor>(const Json&)> rowColor) {
    colorOf = std::move(rowColor);
    table->viewport()->update();
}

// The key stands for what the list is about. The same key again changes nothing, so rows can be
// refreshed without losing the sort or the place; another key drops the sort, the selection, the
// scroll position and the focus, without calling onSelect.
void DeskGrid::setKey(const QString& k) {
    if (k == key) return;
    key = k;
    sortIndex = -1;
    up = true;
    selected = -1;
    // Cleared before rebuild, which would otherwise look for the old record and select it again.
    selectedRecord = Json();
    rebuild();
    // Must follow rebuild, which puts the old scroll value back.
    table->verticalScrollBar()->setValue(0);
    table->clearFocus();
}

// Lets one field at a time hand its Down and Enter keys to the list. The field before it is
// released first, and a null field only releases.
void DeskGrid::takeDownFrom(QWidget* field) {
    if (downFrom) downFrom->removeEventFilter(this);
    downFrom = field;
    if (field) {
        field->installEventFilter(this);
        connect(field, &QObject::destroyed, this, [this, field] {
            // This connection outlives a switch to another field, so it clears `downFrom` only
            // while that still names the dying one.
            if (downFrom == field) downFrom = nullptr;
        });
    }
}

// Returning true keeps the key from the field. With no rows or a hidden table the key goes on to
// the field as usual.
bool DeskGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == downFrom && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && rowCount() > 0 &&
            table->isVisible()) {
            table->setFocus(Qt::TabFocusReason);
            // Moves on from the present selection: with none (-1) it selects row 0, with row 3
            // selected it goes to row 4.
            handleKey(Qt::Key_Down);
            return true;
        }
        // Enter after a search goes to the list too, on its first row (the
        // next Enter opens it).
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the number pad carries the keypad modifier and still counts; Enter with Ctrl,
        // Shift or Alt does not.
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && rowCount() > 0 && table->isVisible()) {
            table->setFocus(Qt::TabFocusReason);
            // A row that is already selected stays selected.
            if (selected < 0 || selected >= rowCount()) handleKey(Qt::Key_Down);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Does not check its range: callers make sure that the index is from 0 to visibleCount() - 1.
const DeskCol& DeskGrid::visibleColumn(int index) const {
    return cols[static_cast<size_t>(shown[static_cast<size_t>(index)])];
}

// Outside the range it gives one shared null record, which is why callers test is_object before
// reading an id. The reference points into `data`, so it must not be used after the rows are
// replaced.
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
    // Headers show in the grid's language where the Swahili table has them.
    const QString label = tlCaption(this, c.label);
    if (visibleColumn != sortIndex || !c.sortKey) return label;
    return label + (up ? QStringLiteral(" \u2191") : QStringLiteral(" \u2193"));
}

// Runs the column's function on each call and keeps nothing, so the cell follows the present row.
DeskCell DeskGrid::cellAt(int index, int visibleColumn) const {
    const DeskCol& c = this->visibleColumn(visibleColumn);
    if (!c.cell) return {};
    return c.cell(shownRow(index));
}

// Gives a tip only for text that does not fit its column; cells with a check box, buttons or a bar
// have none.
QString DeskGrid::cellTip(int index, int visibleColumn) const {
    if (index < 0 || index >= rowCount() || visibleColumn < 0 || visibleColumn >= visibleCount()) return {};
    const DeskCell cell = cellAt(index, visibleColumn);
    if (cell.text.isEmpty() || cell.checked || !cell.buttons.empty() || cell.bar) return {};
    // A column 120 pixels wide has room for 100 pixels of text, and a pill in it for 80.
    const int room = table->horizontalHeader()->sectionSize(visibleColumn) - 20;
    // A pill keeps 10 pixels each side of its text (see paintPill).
    if (cell.pill) return QFontMetrics(deskFont(11.5, 700)).horizontalAdvance(cell.text) > room - 20 ? cell.text : QString();
    QFont f = table->font();
    if (cell.bold) f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const bool cut = fm.horizontalAdvance(cell.text) > room ||
                     (!cell.sub.isEmpty() &&
                      QFontMetrics(deskFont(11.5)).elidedText(cell.sub, Qt::ElideRight, room) != cell.sub);
    if (!cut) return {};
    return cell.sub.isEmpty() ? cell.text : cell.text + QLatin1Char('\n') + cell.sub;
}

// Asks isHidden rather than isVisible, so the answer holds even before the window is shown.
bool DeskGrid::showsEmptyText() const { return order.empty() && !emptyLabel->isHidden(); }

QString DeskGrid::footerText() const {
    QString text = tlCount(this, static_cast<qint64>(order.size()), QStringLiteral("row"), QStringLiteral("rows"));
    if (onOpen) text += QStringLiteral("  \u00B7  ") + tlCaption(this, TLT("double-click or Enter to open"));
    return text;
}

// The selection and the highlighted id win over the screen's row colour, and that wins over the
// stripes. A colour function that returns none leaves the stripe.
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
    // Read before the reset, which may move the bar.
    const int scroll = table->verticalScrollBar()->value();
    model->reset([this] {
        order.resize(data.size());
        std::iota(order.begin(), order.end(), 0);
        // After setColumns the sorted position may lie past the last visible column or on one
        // without a sort key; the rows then keep the order given.
        if (sortIndex >= 0 && sortIndex < visibleCount() && visibleColumn(sortIndex).sortKey) {
            const auto& key = visibleColumn(sortIndex).sortKey;
            // Each key is worked out once per row, not in every comparison. The keys are indexed
            // like `data`, as are the numbers being sorted.
            std::vector<Json> keys;
            keys.reserve(data.size());
            for (const Json& row : data) keys.push_back(key(row));
            // Descending swaps the operands instead of reversing the result, so equal keys keep
            // their given order both ways: keys 2, 1, 2 give the order 1, 0, 2 going up and 0, 2,
            // 1 going down.
            if (up)
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
                });
            else
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return keys[static_cast<size_t>(b)] < keys[static_cast<size_t>(a)];
                });
        }
        // The selection stays on its record; a record that has gone takes the selection with it.
        if (!selectedRecord.is_null()) {
            selected = -1;
            for (int i = 0; i < rowCount(); ++i) {
                // Reads through the new order, so this search has to come after the sort. A
                // selected row without an id is not searched for: its selection stays on the
                // position.
                const Json& row = shownRow(i);
                if (row.is_object() && row.contains("id") && row["id"] == selectedRecord) {
                    selected = i;
                    break;
                }
            }
            if (selected < 0) selectedRecord = Json();
        }
    });
    table->verticalScrollBar()->setValue(scroll);
    // New figures may need wider columns.
    figuresMeasured = false;
    layoutColumns();
    refreshChrome();
}

void DeskGrid::refreshChrome() {
    footer->setText(footerText());
    // Follows the viewport's present size, with 16 pixels free on each side.
    emptyLabel->setGeometry(table->viewport()->rect().adjusted(16, 0, -16, 0));
    emptyLabel->setVisible(order.empty());
}

void DeskGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutColumns();
    refreshChrome();
}

void DeskGrid::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::LocaleChange) return;
    // A new language: the headers, the empty text and the footer read in it,
    // and the columns share out the room for the new headers.
    emptyLabel->setText(emptyText());
    // Without columns the last section would be -1, hence the check.
    if (visibleCount() > 0) emit model->headerDataChanged(Qt::Horizontal, 0, visibleCount() - 1);
    layoutColumns();
    refreshChrome();
}

// The first click on a column sorts up, the next down, the third up again. No click brings back
// the given order; a new key does.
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
    // The id lets rebuild find the record after a sort or new rows; a record without one leaves
    // null here.
    selectedRecord = row.is_object() && row.contains("id") ? row["id"] : Json();
    table->viewport()->update();
    if (notify && onSelect) {
        const Json copy = row; // the screen may hand the grid new rows in its answer
        onSelect(copy);
    }
}

// Moves the bar no further than needed. With rows of 30 pixels, a viewport of 300 and the bar at
// 0, row 10 ends at 330, so the bar goes to 30; a row in full view moves nothing.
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

// Answers whether the key was used. Arrows count as used even in an empty list.
bool DeskGrid::handleKey(int k) {
    if (k == Qt::Key_Down || k == Qt::Key_Up) {
        if (rowCount() == 0) return true;
        const int step = k == Qt::Key_Down ? 1 : -1;
        // With nothing selected both arrows land on row 0. At either end the row stays, and
        // onSelect is called for it again.
        const int next = std::clamp(selected + step, 0, rowCount() - 1);
        // Silent, so that the scrolling is done before onSelect runs below and perhaps replaces
        // the rows.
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
        // Only the first visible column with an onCheck is tried: if its cell has no box in this
        // row, the key is not used.
        for (int i = 0; i < visibleCount(); ++i)
            if (visibleColumn(i).onCheck) return toggleCheck(selected, i);
    }
    return false;
}

// Hands the column the opposite of the state its cell shows. The grid stores no state of its own,
// so the box changes once the column's cell function gives the new one.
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

// Hands the typed number to the column and leaves the row as it is. False means that nothing was
// handed over.
bool DeskGrid::commitEdit(int index, int visibleColumnIndex, const QString& typed) {
    if (index < 0 || index >= rowCount() || visibleColumnIndex < 0 || visibleColumnIndex >= visibleCount()) return false;
    const DeskCol& column = visibleColumn(visibleColumnIndex);
    if (!column.onEdit) return false;
    const std::optional<double> value = deskNumber(typed);
    if (!value) {
        tlToast(this, tlTr(this, TLT("\"%1\" is not a number.")).arg(typed.trimmed()), true);
        return false;
    }
    const auto run = column.onEdit;
    const Json row = shownRow(index);
    run(row, *value);
    return true;
}

// Buttons can differ from row to row, so the number is checked against the cell built for this
// row.
bool DeskGrid::pressButton(int index, int visibleColumnIndex, int button) {
    if (index < 0 || index >= rowCount() || visibleColumnIndex < 0 || visibleColumnIndex >= visibleCount()) return false;
    const DeskCol& column = visibleColumn(visibleColumnIndex);
    if (!column.onButton || button < 0 ||
        button >= static_cast<int>(cellAt(index, visibleColumnIndex).buttons.size()))
        return false;
    const auto run = column.onButton;
    const Json row = shownRow(index);
    run(row, button);
    return true;
}

// Lists the row's buttons by column, then by place in the cell, each with the two numbers
// pressButton needs.
std::vector<DeskGrid::RowAction> DeskGrid::rowActions(int index) const {
    std::vector<RowAction> out;
    if (index < 0 || index >= rowCount()) return out;
    for (int c = 0; c < visibleCount(); ++c) {
        if (!visibleColumn(c).onButton) continue;
        const DeskCell cell = cellAt(index, c);
        for (int b = 0; b < static_cast<int>(cell.buttons.size()); ++b)
            out.push_back({tlTr(this, cell.buttons[static_cast<size_t>(b)].tip), c, b});
    }
    return out;
}

// False only when the selected row offers no action or no row is selected; a menu closed without a
// choice still counts as handled.
bool DeskGrid::showRowActions() {
    // Kept in a local because the menu runs its own event loop, in which the selection may change.
    // pressButton checks the range again afterwards.
    const int index = selected;
    const std::vector<RowAction> actions = rowActions(index);
    if (actions.empty()) return false;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("deskGridRowActions"));
    for (size_t i = 0; i < actions.size(); ++i) menu.addAction(actions[i].text)->setData(static_cast<int>(i));
    const int h = static_cast<int>(rowHeight);
    // The menu opens at the row's lower edge: row 3 of 30 pixels with the bar at 40 gives 90 - 40
    // + 30 = 80 in the viewport.
    const QPoint at = table->viewport()->mapToGlobal(QPoint(0, index * h - table->verticalScrollBar()->value() + h));
    // Makes the first action current, so Enter alone runs it.
    menu.setActiveAction(menu.actions().front());
    const QAction* chosen = menu.exec(at);
    if (!chosen) return true;
    const RowAction& action = actions[static_cast<size_t>(chosen->data().toInt())];
    pressButton(index, action.visibleColumn, action.button);
    return true;
}

void DeskGrid::open(int index) {
    if (!onOpen || index < 0 || index >= rowCount()) return;
    const Json copy = shownRow(index);
    // Both the record and the handler are copied, since the handler may replace the rows or itself
    // while it runs.
    const auto run = onOpen;
    run(copy);
}

} // namespace tillora
