#pragma once

#include "desk/kit/grid.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;

namespace tillora {

// A grid column of small icon buttons, `width` wide, without a label: the
// buttons a row shows (buttonsOf) side by side in the middle of the cell; a
// click on one calls onPress with the row and the button's number (from 0).
// Written by no export.
DeskCol buttonsColumn(double width, std::function<std::vector<DeskCellButton>(const Json& row)> buttonsOf,
                      std::function<void(const Json& row, int button)> onPress);

// Where button `i` of `count` lies in a cell.
QRect cellButtonRect(const QRect& cell, int i, int count);
// The button of `count` under the point, -1 for none.
int cellButtonAt(const QRect& cell, int count, const QPoint& at);
// Draws the buttons in the cell.
void paintCellButtons(QPainter* painter, const QRect& cell, const std::vector<DeskCellButton>& buttons);

} // namespace tillora
