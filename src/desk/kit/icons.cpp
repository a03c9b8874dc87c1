/*
 * Draws the kit's icons as vector strokes on a 24 by 24 grid and hands them out as pixmaps or
 * icons of a wanted size and colour. A request goes from deskIcon to deskIconPixmap, which looks
 * in a shared cache and on a miss has drawPixmap scale a painter to the grid and draw() pick the
 * shapes. Shapes used by several icons are IconPen methods, which draw with whatever pen and brush
 * the painter holds at that moment. One mutex guards both cache tables and is not held while an
 * icon is drawn.
 */
#include "desk/kit/icons.h"

#include "desk/kit/icon_pen.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tillora::icons {

// A point at a distance and an angle from a centre; angles in degrees,
// counter-clockwise from three o'clock, as QPainter::drawArc takes them.
QPointF polar(const QPointF& centre, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because y grows downwards on the painter: radius 8 at 90 degrees from
    // (12, 12) gives (12, 4), straight above the centre.
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

QPolygonF poly(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

// The outline of a cloud resting on y = base, 19 wide and about 14 high.
QPainterPath cloudShape(double base) {
    QPainterPath big;
    big.addEllipse(QPointF(10, base - 8.5), 6, 6);
    QPainterPath right;
    right.addEllipse(QPointF(17, base - 4.5), 4.5, 4.5);
    QPainterPath left;
    left.addEllipse(QPointF(5.5, base - 3.5), 3.5, 3.5);
    QPainterPath bottom;
    bottom.addRect(QRectF(5.5, base - 6, 11.5, 6));
    // Uniting the four parts removes the lines where they overlap, so a stroke follows only the
    // outer edge. Each part has its lowest point at y = base, which gives the flat underside.
    return big.united(right).united(left).united(bottom).simplified();
}

// The point (x, y) lies between head and shoulders, and s scales both about it. With (12, 10, 1.0)
// the head is centred at y 6.5 and the shoulders run from x 5.5 to 18.5, ending at y 18. The body
// path stays open at the bottom.
void IconPen::person(double x, double y, double s) const {
    p.drawEllipse(QPointF(x, y - 3.5 * s), 3.6 * s, 3.6 * s);
    QPainterPath body;
    body.moveTo(x - 6.5 * s, y + 8 * s);
    body.cubicTo(x - 6.5 * s, y + 2 * s, x + 6.5 * s, y + 2 * s, x + 6.5 * s, y + 8 * s);
    p.drawPath(body);
}

void IconPen::dot(double x, double y, double r) const {
    // The outline pen and the empty brush come back afterwards, so an icon can go on stroking
    // after a dot.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), r, r);
    p.restore();
}

void IconPen::clear(const QPainterPath& area) const {
    p.save();
    // In this mode the shape's pixels become transparent whatever the brush colour is; black only
    // serves to fill the area. The restore is needed, or later strokes would erase too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(area);
    p.restore();
}

void IconPen::clearLine(const QLineF& line, double width) const {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line);
    p.restore();
}

void IconPen::slash() const {
    const QLineF line(QPointF(4, 4), QPointF(20, 20));
    // The gap must be cut before the line is drawn, or it would erase the line itself. With the 2
    // wide pen set in draw(), 5.5 leaves 1.75 clear on each side.
    clearLine(line, 5.5);
    p.drawLine(line);
}

void IconPen::arcArrow(const QPointF& c, double r, double start, double span) const {
    // drawArc counts in sixteenths of a degree, hence the factor 16; a positive span runs
    // counter-clockwise.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), qRound(start * 16), qRound(span * 16));
    const double end = (start + span) * std::numbers::pi / 180.0;
    const QPointF tip = polar(c, r, start + span);
    const double way = span > 0 ? 1.0 : -1.0;
    // A unit vector from the tip back against the direction of travel. For start 0 and span 90 the
    // arc reaches the top moving left, and back is (1, 0), pointing right.
    const QPointF back(way * std::sin(end), way * std::cos(end));
    auto turn = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        // Turns the backward vector by the given angle and makes it 3.6 long, so the two calls
        // below give the barbs on either side of the tip.
        return QPointF(back.x() * std::cos(a) - back.y() * std::sin(a),
                       back.x() * std::sin(a) + back.y() * std::cos(a)) *
               3.6;
    };
    p.drawPolyline(poly({tip + turn(45), tip, tip + turn(-45)}));
}

void IconPen::calendarFrame() const {
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
    p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
    p.drawLine(QPointF(8, 3), QPointF(8, 7));
    p.drawLine(QPointF(16, 3), QPointF(16, 7));
}

void IconPen::eyeShape() const {
    QPainterPath eye;
    eye.moveTo(2.5, 12);
    eye.cubicTo(4.5, 7.5, 8, 5, 12, 5);
    eye.cubicTo(16, 5, 19.5, 7.5, 21.5, 12);
    eye.cubicTo(19.5, 16.5, 16, 19, 12, 19);
    eye.cubicTo(8, 19, 4.5, 16.5, 2.5, 12);
    eye.closeSubpath();
    p.drawPath(eye);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

} // namespace tillora::icons

namespace tillora {

namespace {

using namespace icons;

// Draws an icon on a 24 by 24 grid.
void draw(QPainter& p, DeskIcon icon, const QColor& color) {
    // The helpers and the cases below count on this pen and an empty brush. The round cap also
    // matters for drawPoint, which then leaves a round dot 2 wide.
    QPen line(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    const IconPen pen{p, color};
    switch (icon) {
    case DeskIcon::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case DeskIcon::calendar:
        pen.calendarFrame();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(8 + i * 4, 14.5), 1.1, 1.1);
        break;
    case DeskIcon::dropDown:
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        break;
    case DeskIcon::chevronLeft:
        p.drawPolyline(QPolygonF({QPointF(14.5, 6.5), QPointF(9, 12), QPointF(14.5, 17.5)}));
        break;
    case DeskIcon::chevronRight:
        p.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(15, 12), QPointF(9.5, 17.5)}));
        break;
    case DeskIcon::check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
        break;
    case DeskIcon::close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case DeskIcon::back:
        p.drawLine(QPointF(19.5, 12), QPointF(5, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        break;
    case DeskIcon::person:
        pen.person(12, 10, 1.0);
        break;
    case DeskIcon::personSearch:
        pen.person(9.5, 10, 0.85);
        p.drawEllipse(QPointF(17, 15), 3, 3);
        p.drawLine(QPointF(19.2, 17.2), QPointF(21.5, 19.5));
        break;
    case DeskIcon::personOff:
        pen.person(12, 10, 1.0);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case DeskIcon::medicine: {
        // The capsule is laid out level around the origin, then moved to the middle of the grid
        // and tilted by 45 degrees with its right end up.
        p.save();
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-9, -4, 18, 8), 4, 4);
        p.drawLine(QPointF(0, -4), QPointF(0, 4));
        p.restore();
        break;
    }
    case DeskIcon::inbox:
        p.drawPolyline(QPolygonF({QPointF(3.5, 13), QPointF(6.5, 5), QPointF(17.5, 5), QPointF(20.5, 13)}));
        p.drawRoundedRect(QRectF(3.5, 13, 17, 7), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 13), QPointF(8.5, 13), QPointF(10, 15.5), QPointF(14, 15.5),
                                  QPointF(15.5, 13), QPointF(20.5, 13)}));
        break;
    case DeskIcon::money:
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        p.drawLine(QPointF(5.5, 9.5), QPointF(6.5, 9.5));
        p.drawLine(QPointF(17.5, 14.5), QPointF(18.5, 14.5));
        break;
    case DeskIcon::chart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(7, 17), QPointF(7, 12));
        p.drawLine(QPointF(12, 17), QPointF(12, 6));
        p.drawLine(QPointF(17, 17), QPointF(17, 9));
        break;
    case DeskIcon::cart:
        p.drawPolyline(QPolygonF({QPointF(3, 4.5), QPointF(5.5, 4.5), QPointF(7.5, 15), QPointF(18, 15),
                                  QPointF(20, 7.5), QPointF(6.5, 7.5)}));
        p.drawEllipse(QPointF(9, 19), 1.4, 1.4);
        p.drawEllipse(QPointF(17, 19), 1.4, 1.4);
        break;
    case DeskIcon::box:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 7.5), QPointF(20, 16.5), QPointF(12, 21),
                                 QPointF(4, 16.5), QPointF(4, 7.5)}));
        p.drawPolyline(QPolygonF({QPointF(4, 7.5), QPointF(12, 12), QPointF(20, 7.5)}));
        p.drawLine(QPointF(12, 12), QPointF(12, 21));
        break;
    case DeskIcon::warning:
        p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21, 19.5), QPointF(3, 19.5)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
        p.drawPoint(QPointF(12, 16.5));
        break;
    case DeskIcon::people:
        pen.person(9, 10, 0.85);
        p.drawEllipse(QPointF(16.5, 7.5), 2.8, 2.8);
        // Runs from 20 to 160 degrees over the top, so only the shoulders of the second person
        // show.
        p.drawArc(QRectF(13, 11, 9, 9), 20 * 16, 140 * 16);
        break;
    default:
        // Passes on the same pen, with the outline stroke and empty brush set above still in
        // force.
        drawShellIcon(pen, icon);
        break;
    }
}

} // namespace

namespace {

// Drawing an icon's paths costs far more than copying a pixmap, and lists
// ask for the same few icons in the same colours hundreds of times: each
// size and colour is drawn once. Pixmaps are implicitly shared, so a copy
// out of the cache costs nothing. The number of sizes and colours is small
// (the palette's colours of two themes); the cap only guards against a
// caller that keeps making new colours.
struct IconKey {
    int icon;
    QRgb rgba;
    int size;
    // Part of the key because the same logical size needs a different number of pixels at another
    // screen ratio.
    qreal ratio;
    bool operator==(const IconKey&) const = default;
};

// QHash finds this by argument lookup. It must use no field that equality ignores, as equal keys
// have to hash alike.
size_t qHash(const IconKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.icon, k.rgba, k.size, k.ratio);
}

// Applies to each of the two tables separately.
constexpr qsizetype kIconCacheCap = 4096;

struct IconCache {
    QMutex lock;
    QHash<IconKey, QPixmap> pixmaps;
    QHash<IconKey, QIcon> icons;
};

IconCache& iconCache() {
    static IconCache cache;
    return cache;
}

// Falls back to 1.0 while no application object exists.
qreal screenRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

QPixmap drawPixmap(DeskIcon icon, const QColor& color, int size, qreal ratio) {
    // The pixmap has size times ratio pixels but keeps its logical size: 16 at ratio 1.5 gives 24
    // pixels, and the painter still works in 16 units, scaled by 16/24 to the grid.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it must be filled before painting; the transparent
    // fill also gives it the alpha channel that the clearing strokes need.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, icon, color);
    return pm;
}

} // namespace

QPixmap deskIconPixmap(DeskIcon icon, const QColor& color, int size) {
    const qreal ratio = screenRatio();
    const IconKey key{static_cast<int>(icon), color.rgba(), size, ratio};
    IconCache& cache = iconCache();
    {
        const QMutexLocker locked(&cache.lock);
        const auto found = cache.pixmaps.constFind(key);
        // The copy is made while the lock is held, since another thread's insert or clear could
        // invalidate the iterator.
        if (found != cache.pixmaps.constEnd()) return *found;
    }
    // Drawn without the lock, so other threads can use the cache meanwhile. Two threads missing
    // the same key may both draw it; the second insert replaces an equal pixmap.
    QPixmap pm = drawPixmap(icon, color, size, ratio);
    const QMutexLocker locked(&cache.lock);
    // A full table is emptied as a whole before the insert. Pixmaps already handed out stay valid,
    // as they share ownership of their data.
    if (cache.pixmaps.size() >= kIconCacheCap) cache.pixmaps.clear();
    cache.pixmaps.insert(key, pm);
    return pm;
}

QIcon deskIcon(DeskIcon icon, const QColor& color, int size) {
    const IconKey key{static_cast<int>(icon), color.rgba(), size, screenRatio()};
    IconCache& cache = iconCache();
    {
        // This lock must end with the block: deskIconPixmap takes the same mutex, which is not
        // recursive, so calling it with the lock held would deadlock.
        const QMutexLocker locked(&cache.lock);
        const auto found = cache.icons.constFind(key);
        if (found != cache.icons.constEnd()) return *found;
    }
    QIcon out;
    out.addPixmap(deskIconPixmap(icon, color, size));
    // A second pixmap at double size lets the icon be shown larger without stretching the small
    // one: size 16 holds 16 and 32.
    out.addPixmap(deskIconPixmap(icon, color, size * 2));
    const QMutexLocker locked(&cache.lock);
    if (cache.icons.size() >= kIconCacheCap) cache.icons.clear();
    cache.icons.insert(key, out);
    return out;
}

} // namespace tillora
