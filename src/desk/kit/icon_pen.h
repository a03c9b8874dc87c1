#pragma once

#include "desk/kit/icons.h"

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <initializer_list>

class QPainter;

// The drawing tools the kit's icons share; not part of the kit's interface.
namespace tillora::icons {

// A point at a distance and an angle from a centre; angles in degrees,
// counter-clockwise from three o'clock, as QPainter::drawArc takes them.
QPointF polar(const QPointF& centre, double radius, double degrees);
QPolygonF poly(std::initializer_list<QPointF> points);
// The outline of a cloud resting on y = base, 19 wide and about 14 high.
QPainterPath cloudShape(double base);

// A painter set up for one icon on a 24 by 24 grid, with the shapes several
// icons are made of.
struct IconPen {
    QPainter& p;
    QColor color;

    void person(double x, double y, double s) const;
    // A small filled dot.
    void dot(double x, double y, double r) const;
    // Clears what is drawn so far under a shape, so that a stroke drawn next
    // stands apart from the lines it crosses. The pixmap holds only this
    // icon, so nothing else is cleared.
    void clear(const QPainterPath& area) const;
    void clearLine(const QLineF& line, double width) const;
    // The slash of the "off" icons, with a gap cut into what it crosses.
    void slash() const;
    // An arc with an arrowhead at its end, pointing the way it runs.
    void arcArrow(const QPointF& c, double r, double start, double span) const;
    void calendarFrame() const;
    void eyeShape() const;
};

// The icons of the modules, the main window, the alerts and the manual.
void drawShellIcon(const IconPen& pen, DeskIcon icon);
// The icons of page actions (add a person, copy, open a folder, go on, ...).
void drawActionIcon(const IconPen& pen, DeskIcon icon);

} // namespace tillora::icons
