/*
 * Builds a column of icon buttons and fixes where each button lies in its cell. Painting and hit
 * testing both go through cellButtonRect, so a click finds the square that was drawn. A button is
 * known by its position alone: the number passed to onPress is its index in the row's list.
 */
#include "desk/kit/grid_buttons.h"

#include "desk/kit/theme.h"

#include <QPainter>

namespace tillora {

namespace {
constexpr int kSide = 30; // each button's square
constexpr int kGap = 6;
} // namespace

DeskCol buttonsColumn(double width, std::function<std::vector<DeskCellButton>(const Json& row)> buttonsOf,
                      std::function<void(const Json& row, int button)> onPress) {
    DeskCol col;
    col.width = width;
    col.cell = [buttonsOf = std::move(buttonsOf)](const Json& row) {
        DeskCell cell;
        cell.buttons = buttonsOf(row);
        return cell;
    };
    col.onButton = std::move(onPress);
    col.exportValue = [](const Json&) { return Json(); };
    col.visible = true;
    return col;
}

QRect cellButtonRect(const QRect& cell, int i, int count) {
    if (count <= 0 || i < 0 || i >= count) return {};
    // Two buttons take 2 * 30 + 6 = 66 pixels, so in a cell 100 wide they start 17 and 53 pixels
    // in. In a cell narrower than the total they spill over both edges.
    const int total = count * kSide + (count - 1) * kGap;
    const int left = cell.left() + (cell.width() - total) / 2;
    return QRect(left + i * (kSide + kGap), cell.top() + (cell.height() - kSide) / 2, kSide, kSide);
}

int cellButtonAt(const QRect& cell, int count, const QPoint& at) {
    for (int i = 0; i < count; ++i)
        if (cellButtonRect(cell, i, count).contains(at)) return i;
    // A point in the gap between two squares ends here too.
    return -1;
}

void paintCellButtons(QPainter* p, const QRect& cell, const std::vector<DeskCellButton>& buttons) {
    const int count = static_cast<int>(buttons.size());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        const QRect r = cellButtonRect(cell, i, count);
        const QColor colour = buttons[i].color.value_or(deskColors().accent);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(colour, 0.12));
        p->drawRoundedRect(QRectF(r), 7, 7);
        // The inset of 6 on each side leaves 18 pixels, the size asked of the icon.
        p->drawPixmap(r.adjusted(6, 6, -6, -6), deskIconPixmap(buttons[i].icon, colour, kSide - 12));
    }
    p->restore();
}

} // namespace tillora
