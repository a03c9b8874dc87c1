#pragma once

#include "desk/kit/columns.h"
#include "desk/kit/icons.h"
#include "store/json.h"
#include "store/translatable.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTableView;

namespace tillora {

namespace grid_detail {
class GridModel;
class GridView;
class GridDelegate;
} // namespace grid_detail

// The list view of the desktop screens: a header that sorts by a clicked
// column, rows of equal height drawn only when on screen, arrow keys to move,
// double-click or Enter to open, and a footer with the row count.
//
// The sort, the selection and the scroll position survive new rows. The
// selection follows its record by "id" through re-sorts and reloads (rows
// without an id keep the selected place); a record that is gone leaves no
// selection. A new key starts all of it afresh.
class DeskGrid : public QFrame {
    Q_OBJECT
public:
    explicit DeskGrid(QWidget* parent = nullptr);
    DeskGrid(std::vector<DeskCol> columns, std::vector<Json> rows, QWidget* parent = nullptr);
    ~DeskGrid() override;

    void setColumns(std::vector<DeskCol> columns);
    void setRows(std::vector<Json> rows);
    void setOnOpen(std::function<void(const Json&)> onOpen);
    void setOnSelect(std::function<void(const Json&)> onSelect);
    // Rows whose "id" equals it are drawn as selected (null: none).
    void setSelectedId(const Json& id);
    void setEmptyText(const QString& text);
    void setRowHeight(double height);
    void setRowColor(std::function<std::optional<QColor>(const Json&)> rowColor);
    // The grid's identity: a different key starts sort, selection and scroll afresh.
    void setKey(const QString& key);
    // Down in `field` (the page's search box) brings the keyboard to the list
    // and moves the selection one row down, as Down in the list does; Enter
    // brings it to the list on its selected (else first) row; with no rows
    // the field keeps the key.
    void takeDownFrom(QWidget* field);

    const std::vector<DeskCol>& columns() const { return cols; }
    const std::vector<Json>& rows() const { return data; }
    // Index among the visible columns, -1 for none.
    int sortColumn() const { return sortIndex; }
    bool ascending() const { return up; }
    // Index in the shown (sorted) rows, -1 for none.
    int selectedIndex() const { return selected; }
    int rowCount() const { return static_cast<int>(order.size()); }
    // The row shown at a place (null when out of range).
    const Json& shownRow(int index) const;
    std::vector<Json> shownRows() const;
    // The header text of a visible column in the grid's language, with its
    // sort arrow.
    QString headerText(int visibleColumn) const;
    // The header as its column draws it: whole, on two lines ("\n") where
    // the column is narrower than it, or cut with an ellipsis.
    QString shownHeader(int visibleColumn) const;
    // The empty list's text as shown, in the grid's language.
    QString emptyText() const;
    bool showsEmptyText() const;
    QString footerText() const;
    // The background a shown row is drawn with.
    QColor rowBackground(int index) const;
    QTableView* view() const;

    // A click on the header of a visible column.
    void clickHeader(int visibleColumn);
    // A click on the check box of a shown row: calls the column's onCheck
    // with the opposite of the box's state. False when the cell is no box.
    bool toggleCheck(int index, int visibleColumn);
    // What the editor of an editable number commits: `typed` read as a
    // number calls the column's onEdit; false (with the message shown) when
    // it is not a number or the cell is not editable.
    bool commitEdit(int index, int visibleColumn, const QString& typed);
    // A click on a cell's icon button: calls the column's onButton. False
    // when the cell has no such button.
    bool pressButton(int index, int visibleColumn, int button);
    // The icon buttons of a shown row, as the keyboard reaches them: the
    // menu key or Shift+F10 in the list opens a menu of the selected row's
    // buttons, each named by its tooltip.
    struct RowAction {
        QString text;
        int visibleColumn = 0;
        int button = 0;
    };
    std::vector<RowAction> rowActions(int index) const;
    // Opens that menu for the selected row; false when it has no buttons.
    bool showRowActions();
    // The cell a visible column shows for a shown row.
    DeskCell cellAt(int index, int visibleColumn) const;
    // The tooltip of a text cell drawn cut at its column's width: its whole
    // text (and second line); "" for a cell shown whole.
    QString cellTip(int index, int visibleColumn) const;
    const DeskCol& visibleColumn(int index) const;
    int visibleCount() const { return static_cast<int>(shown.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class grid_detail::GridView;

    void rebuild();
    void refreshChrome();
    void layoutColumns();
    // The widest figure (or whole code) of each visible column of figures
    // (or codes) over the first rows shown, measured once per new rows,
    // columns or sort (a resize only shares the width out again).
    void measureFigures();
    // The last share of layoutColumns (grid_widths.cpp): headers and short
    // texts read whole where the row has room, or take it from the names.
    void shareTextRoom(std::vector<double>& widths) const;
    void select(int index, bool notify);
    void scrollToShow(int index);
    bool handleKey(int key);
    void open(int index);

    std::vector<DeskCol> cols;
    std::vector<int> shown; // indexes of the visible columns
    std::vector<Json> data;
    std::vector<int> order; // the rows in display order
    std::function<void(const Json&)> onOpen;
    std::function<void(const Json&)> onSelect;
    std::function<std::optional<QColor>(const Json&)> colorOf;
    Json highlightedId;
    // The English of the empty text; the columns keep their English labels
    // too: both are shown through the translation where they are drawn, so
    // they follow every change of the window's language.
    QString empty = TLT("Nothing to show yet.");
    double rowHeight = 36;
    QString key;
    QWidget* downFrom = nullptr;

    std::vector<int> figureWidths; // per visible column; 0 for a text column
    // Per visible column, the width its widest cell needs drawn whole (with
    // its padding); 0 for a column of buttons, boxes or bars, which fit any.
    std::vector<int> cellNeeds;
    bool figuresMeasured = false;
    QFont measuredFont;

    int sortIndex = -1;
    bool up = true;
    int selected = -1;
    Json selectedRecord; // the selected row's "id", null when it has none

    grid_detail::GridModel* model;
    grid_detail::GridView* table;
    QLabel* emptyLabel;
    QLabel* footer;
};

} // namespace tillora
