// The grid's columns: how each kind of column reads, shows, sorts and
// exports a row's value.
#include "desk/kit/columns.h"

#include "desk/formats.h"
#include "desk/kit/theme.h"
#include "store/db.h"

#include <QApplication>
#include <QFontMetrics>

namespace tillora {

// A row that is not an object and a row without the key both give null, so the columns below need
// no checks of their own. A stored null cannot be told apart from a missing key here.
Json rowValue(const Json& row, const std::string& key) {
    if (!row.is_object()) return Json();
    auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

Json exportValueOf(const DeskCol& column, const Json& row) {
    if (column.exportValue) {
        // Null means "nothing to say" and falls through to the sort key. In a text column whose
        // key is missing, for example, the raw value is null, so the sort key's text is written
        // instead.
        Json v = column.exportValue(row);
        if (!v.is_null()) return v;
    }
    if (column.sortKey) return column.sortKey(row);
    return Json();
}

namespace {

// A value's text on one line.
QString oneLine(const Json& value) {
    // Each break character becomes one space, so a Windows line ending (two characters) leaves two
    // spaces.
    QString text = textOf(value);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

DeskCol DeskCol::num(const QString& label, const std::string& key, std::optional<QColor> color, int flex,
                     bool isMoney) {
    DeskCol c;
    c.label = label;
    c.flex = flex;
    c.numeric = true;
    // The key, colour and flag are captured by copy because the column's functions outlive this
    // call.
    c.cell = [key, color, isMoney](const Json& row) {
        const Json v = rowValue(row, key);
        return DeskCell{isMoney ? money(v) : qty(v), color, false};
    };
    // Sorts by the number and not by the formatted text, so 9 comes before 10; the export takes
    // the same plain number.
    c.sortKey = [key](const Json& row) { return Json(asNum(rowValue(row, key))); };
    c.exportValue = c.sortKey;
    return c;
}

DeskCol DeskCol::text(const QString& label, const std::string& key, int flex) {
    DeskCol c;
    c.label = label;
    c.flex = flex;
    c.cell = [key](const Json& row) { return DeskCell{oneLine(rowValue(row, key)), std::nullopt, false}; };
    // Lower case keeps "apple" before "Banana", which a plain comparison of characters would
    // reverse.
    c.sortKey = [key](const Json& row) { return Json(oneLine(rowValue(row, key)).toLower().toStdString()); };
    // The export takes the value as stored, with its capitals and line breaks, unlike the cell and
    // the sort key.
    c.exportValue = [key](const Json& row) { return rowValue(row, key); };
    return c;
}

DeskCol DeskCol::phone(const QString& label, const std::string& key) {
    // Built on a text column, not a number column, so a leading plus or zero in stored text is
    // kept in the cell and in the export.
    DeskCol c = text(label, key, 1);
    // The grid's cells are drawn in the application's font with 10 pixels
    // each side (and a pixel or two of rounding).
    c.width = QFontMetrics(QApplication::font("QTableView")).horizontalAdvance(QStringLiteral("+254712345678")) + 22;
    c.whole = true;
    return c;
}

DeskCol DeskCol::date(const QString& label, const std::string& key) {
    DeskCol c;
    c.label = label;
    c.flex = 2;
    c.cell = [key](const Json& row) { return DeskCell{dayOf(rowValue(row, key)), std::nullopt, false}; };
    // The stored text is the key because the shown form begins with the day of the month: "05 Mar
    // 2026" would sort before "28 Jan 2026". A null becomes the empty string, which sorts ahead of
    // every date.
    c.sortKey = [key](const Json& row) {
        const Json v = rowValue(row, key);
        return Json(v.is_null() ? std::string() : asText(v));
    };
    c.exportValue = [key](const Json& row) { return Json(dayOf(rowValue(row, key)).toStdString()); };
    return c;
}

namespace {

// Whether a stored value means "on": true, or a number (or numeric text) other than 0.
bool isOn(const Json& value) {
    // Booleans are answered first; other values are judged as numbers, so 1 and "2" are on and 0
    // is off.
    if (value.is_boolean()) return value.get<bool>();
    return asNum(value) != 0;
}

} // namespace

// The box is read from the row whenever the cell is asked for, and the new state is not stored
// here. It is up to onCheck to change the row's value, or the box goes on showing the old one.
DeskCol DeskCol::check(const QString& label, const std::string& key,
                       std::function<void(const Json& row, bool checked)> onCheck) {
    DeskCol c;
    c.label = label;
    c.width = 64;
    c.cell = [key](const Json& row) {
        DeskCell cell;
        cell.checked = isOn(rowValue(row, key));
        return cell;
    };
    c.sortKey = [key](const Json& row) { return Json(isOn(rowValue(row, key)) ? 1 : 0); };
    c.exportValue = c.sortKey;
    c.onCheck = std::move(onCheck);
    return c;
}

// The ticks live with the caller, not in the row: isTicked and onTick must work on the same set of
// ids. Rows sharing an id would be ticked together.
DeskCol DeskCol::tick(std::function<bool(int64_t id)> isTicked, std::function<void(int64_t id, bool on)> onTick) {
    DeskCol c;
    c.width = 50;
    c.cell = [isTicked](const Json& row) {
        DeskCell cell;
        cell.checked = isTicked(asInt(rowValue(row, "id")));
        return cell;
    };
    c.onCheck = [onTick](const Json& row, bool on) { onTick(asInt(rowValue(row, "id")), on); };
    return c;
}

DeskCol DeskCol::toggle(const QString& label, std::function<bool(const Json& row)> isOnFn,
                        std::function<void(const Json& row, bool on)> onSwitch) {
    DeskCol c;
    c.label = label;
    c.width = 64;
    // The cell and the export ask the same function, so the file agrees with the switch on screen.
    c.cell = [isOnFn](const Json& row) {
        DeskCell cell;
        cell.checked = isOnFn(row);
        cell.asSwitch = true;
        return cell;
    };
    c.exportValue = [isOnFn](const Json& row) { return Json(isOnFn(row) ? 1 : 0); };
    c.onCheck = std::move(onSwitch);
    return c;
}

DeskCol DeskCol::editableNum(const QString& label, const std::string& key,
                             std::function<void(const Json& row, double value)> onEdit, bool isMoney, int flex) {
    DeskCol c = num(label, key, std::nullopt, flex, isMoney);
    // Only the editor's callback is added to the number column. The cell still reads the row, so
    // onEdit has to bring the new number into the row for it to show.
    c.onEdit = std::move(onEdit);
    return c;
}

DeskCol DeskCol::pill(const QString& label, const std::string& key, std::function<QColor(const Json& row)> colorOf,
                      int flex) {
    DeskCol c = text(label, key, flex);
    // Replaces the cell alone; sorting and export stay those of the text column. Without a colorOf
    // function the colour is left unset, and the pill takes the accent.
    c.cell = [key, colorOf = std::move(colorOf)](const Json& row) {
        DeskCell cell{oneLine(rowValue(row, key)), colorOf ? std::optional<QColor>(colorOf(row)) : std::nullopt, false};
        // An empty text gets no pill, which would otherwise be a coloured shape with nothing in
        // it.
        cell.pill = !cell.text.isEmpty();
        return cell;
    };
    return c;
}

DeskCol DeskCol::twoLines(const QString& label, const std::string& key, const std::string& subKey, int flex) {
    DeskCol c = text(label, key, flex);
    // Line breaks are taken out of both texts, so each stays on its single line.
    c.cell = [key, subKey](const Json& row) {
        DeskCell cell{oneLine(rowValue(row, key)), std::nullopt, false};
        cell.sub = oneLine(rowValue(row, subKey));
        return cell;
    };
    return c;
}

} // namespace tillora
