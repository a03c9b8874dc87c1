#pragma once

// The columns of the kit's grid: what one cell shows, and how each kind of
// column reads, shows, sorts and exports a row's value (columns.cpp).
#include "desk/kit/icons.h"
#include "store/json.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

// A small icon button drawn in a cell (a column with onButton); its tooltip
// says what it does.
struct DeskCellButton {
    DeskIcon icon = DeskIcon::check;
    QString tip;
    std::optional<QColor> color; // none: the accent
};

// What one cell shows: plain text on one line, cut with an ellipsis; or the
// text as a pill; or a check box.
struct DeskCell {
    DeskCell(QString text = {}, std::optional<QColor> color = std::nullopt, bool bold = false)
        : text(std::move(text)), color(std::move(color)), bold(bold) {}

    QString text;
    std::optional<QColor> color; // none: the ink colour (the accent for a pill)
    bool bold = false;
    // A second line under the text, smaller and muted ("" for none). Give
    // the grid rows of 44 or more for it.
    QString sub;
    // The text drawn as the kit's pill: the colour on 13 % of it.
    bool pill = false;
    // A check box in place of the text, in this state.
    std::optional<bool> checked;
    // The state above drawn as an on/off switch instead of a box.
    bool asSwitch = false;
    // Icon buttons in place of the text (see grid_buttons.h).
    std::vector<DeskCellButton> buttons;
    // A bar 10 high filled to this share (0 to 1) in the colour (the accent
    // without one), then the text right-aligned in the last 40 pixels.
    std::optional<double> bar;
};

// One column of a DeskGrid, and of its spreadsheet export (exportGrid).
struct DeskCol {
    bool visible = true; // false: written by exportGrid only
    QString label;
    std::function<DeskCell(const Json& row)> cell;
    int flex = 1;                // share of the free width, when no width is set
    std::optional<double> width; // fixed width in pixels
    bool numeric = false;        // right-aligned
    // A code read whole (a batch or document number): like a column of
    // figures, it takes the width its widest text needs from the columns of
    // names where they have room; cut with an ellipsis only when they have
    // none, whole in the tooltip then.
    bool whole = false;
    // Sorts the column (none: the column cannot be sorted); also the export
    // value when exportValue is none or gives null.
    std::function<Json(const Json& row)> sortKey;
    std::function<Json(const Json& row)> exportValue;
    // A check box column: a click on the cell (or Space on the selected row)
    // calls it with the row and the box's new state.
    std::function<void(const Json& row, bool checked)> onCheck;
    // An editable number: a click on the cell opens an editor with the kit's
    // number rules (deskNumber). Text that is not a number is refused with a
    // message and nothing is called; a number calls it.
    std::function<void(const Json& row, double value)> onEdit;
    // A column of icon buttons: a click on the cell's button number `button`
    // (from 0) calls it with the row.
    std::function<void(const Json& row, int button)> onButton;

    // Money (isMoney) or a quantity at `key`, right-aligned, in figures of
    // equal width, in `color` when one is given; sorts and exports the number.
    static DeskCol num(const QString& label, const std::string& key, std::optional<QColor> color = std::nullopt,
                       int flex = 1, bool isMoney = true);
    // The value's text; sorts by its lower case; exports the raw value.
    static DeskCol text(const QString& label, const std::string& key, int flex = 1);
    // A phone number at `key`, read whole: a fixed width that holds 13
    // characters ("+254712345678") in the grid's font, so columns of figures
    // never squeeze it; a longer number takes more from the names as a code
    // read whole does.
    static DeskCol phone(const QString& label, const std::string& key);
    // The day of a stored date ("05 Mar 2026"); sorts by the stored text, so
    // dates and times sort by time; exports the day as shown.
    static DeskCol date(const QString& label, const std::string& key);
    // A check box showing whether `key` holds a true value (true, or a number
    // other than 0); sorts unchecked first; exports 1 or 0.
    static DeskCol check(const QString& label, const std::string& key,
                         std::function<void(const Json& row, bool checked)> onCheck);
    // The tick column of a list whose rows are picked by their "id": 50 wide,
    // no header, a check box ticked while `isTicked` holds for the row's id;
    // a click (or Space) calls onTick with the id and the state wanted. No
    // sort and nothing exported.
    static DeskCol tick(std::function<bool(int64_t id)> isTicked, std::function<void(int64_t id, bool on)> onTick);
    // An on/off switch showing what `isOn` gives for the row; a click (or
    // Space) calls onSwitch with the row and the position wanted. Fixed
    // width, no sort; exports 1 or 0.
    static DeskCol toggle(const QString& label, std::function<bool(const Json& row)> isOn,
                          std::function<void(const Json& row, bool on)> onSwitch);
    // A number at `key` that is edited in place (see onEdit).
    static DeskCol editableNum(const QString& label, const std::string& key,
                               std::function<void(const Json& row, double value)> onEdit, bool isMoney = false,
                               int flex = 1);
    // The text at `key` as a pill in the colour `colorOf` gives for the row.
    static DeskCol pill(const QString& label, const std::string& key,
                        std::function<QColor(const Json& row)> colorOf, int flex = 1);
    // The text at `key` with the text at `subKey` as a muted second line;
    // sorts and exports by the first.
    static DeskCol twoLines(const QString& label, const std::string& key, const std::string& subKey, int flex = 1);
};

// The value of a row at a key (null when the row has none).
Json rowValue(const Json& row, const std::string& key);
// What exportGrid writes for a column: the export value when it gives one,
// else the sort value, else null.
Json exportValueOf(const DeskCol& column, const Json& row);

} // namespace tillora
