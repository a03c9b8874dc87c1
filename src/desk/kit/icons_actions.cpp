/*
 * Draws the icons of page actions as plain strokes on a grid whose coordinates run from about 2 to
 * 22. It is the second link of a chain: drawShellIcon passes on the values it has no case for, and
 * a value without a case here either leaves the canvas as it was.
 */
#include "desk/kit/icon_pen.h"

#include <QPainter>
#include <QPainterPath>

namespace tillora::icons {

void drawActionIcon(const IconPen& pen, DeskIcon icon) {
    QPainter& p = pen.p;
    switch (icon) {
    case DeskIcon::searchOff:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        p.drawLine(QPointF(13, 8), QPointF(8, 13));
        break;
    case DeskIcon::personAdd:
        pen.person(9.5, 10, 0.85);
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
        break;
    case DeskIcon::flag:
        // A pole with a flag waving from its top.
        p.drawLine(QPointF(5, 21.5), QPointF(5, 3));
        p.drawPath([] {
            QPainterPath cloth;
            cloth.moveTo(5, 4);
            cloth.cubicTo(9, 1.5, 12, 6.5, 19.5, 4);
            cloth.lineTo(19.5, 13);
            // The lower edge is the upper curve moved down by 9 and run backwards. The path stays
            // open on the left, where the pole covers the gap.
            cloth.cubicTo(12, 15.5, 9, 10.5, 5, 13);
            return cloth;
        }());
        break;
    case DeskIcon::copy:
        // Two sheets, the front one whole.
        p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12.5), 2, 2);
        // The back sheet's ends stop on the front sheet's top and left edges, so nothing has to be
        // erased.
        p.drawPolyline(poly({{15.5, 8.5}, {15.5, 5}, {13.5, 3}, {5.5, 3}, {3.5, 5}, {3.5, 15.5}, {5.5, 17}, {8.5, 17}}));
        break;
    case DeskIcon::folderOpen:
        p.drawPolyline(poly({{3, 18.5}, {3, 5}, {9, 5}, {11, 7.5}, {18, 7.5}, {18, 10.5}}));
        p.drawPolygon(poly({{3, 18.5}, {6.5, 10.5}, {21.5, 10.5}, {18, 18.5}}));
        break;
    case DeskIcon::forward:
        p.drawLine(QPointF(4.5, 12), QPointF(19, 12));
        p.drawPolyline(poly({{13, 6}, {19, 12}, {13, 18}}));
        break;
    default:
        // The kit's own icons are drawn by the kit.
        break;
    }
}

} // namespace tillora::icons
