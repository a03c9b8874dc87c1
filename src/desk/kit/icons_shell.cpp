/*
 * Draws the desk's larger set of icons, one switch case to an icon, as strokes on a grid centred
 * on (12, 12). A case either strokes shapes directly with the painter carried by the pen or builds
 * a path first, where an outline has curves or must be merged from several shapes. Line style and
 * scale are never set here, so they have to be in place before the call. Within a case the order
 * matters wherever one shape covers another: the back shape is drawn, an area is cleared, and the
 * front shape follows. Values without a case go on to drawActionIcon.
 */
#include "desk/kit/icon_pen.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace tillora::icons {

// The painter is borrowed from the pen and shared with the caller, so a case that changes its
// state has to put it back, as the hourglass does with save and restore.
void drawShellIcon(const IconPen& pen, DeskIcon icon) {
    QPainter& p = pen.p;
    const QColor& color = pen.color;
    switch (icon) {
    case DeskIcon::dashboard:
        // Four tiles of two heights.
        p.drawRoundedRect(QRectF(3.5, 3.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 3.5, 7, 5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 11.5, 7, 9), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 15.5, 7, 5), 1.5, 1.5);
        break;
    case DeskIcon::till:
        // A cash register: the display on its stand, the keys, the drawer.
        p.drawRoundedRect(QRectF(8, 2.5, 8, 4), 1, 1);
        p.drawLine(QPointF(12, 6.5), QPointF(12, 9));
        // The sloping key panel is left open below: both its ends, at x 4.5 and 19.5, stand on the
        // drawer's top edge at y 15.
        p.drawPolyline(poly({{4.5, 15}, {5.5, 9}, {18.5, 9}, {19.5, 15}}));
        p.drawRoundedRect(QRectF(2.5, 15, 19, 6), 1.5, 1.5);
        pen.dot(9, 12, 1.1);
        pen.dot(12, 12, 1.1);
        pen.dot(15, 12, 1.1);
        p.drawLine(QPointF(10, 18), QPointF(14, 18));
        break;
    case DeskIcon::receipt: {
        QPainterPath paper;
        paper.moveTo(5, 21);
        paper.lineTo(5, 3);
        paper.lineTo(19, 3);
        paper.lineTo(19, 21);
        // Tears the lower edge into a zigzag from right to left, odd steps up at 18.5 and even
        // ones down at 21. Step 1 lands at x 16.67 and step 6 at 19 - 14 = 5, back on the starting
        // point, so the outline closes by itself. The 14.0 keeps the division fractional; whole
        // numbers would make the teeth uneven.
        for (int i = 1; i <= 6; ++i) paper.lineTo(19 - i * 14.0 / 6, i % 2 ? 18.5 : 21);
        p.drawPath(paper);
        p.drawLine(QPointF(8.5, 7.5), QPointF(15.5, 7.5));
        p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(8.5, 14.5), QPointF(12.5, 14.5));
        break;
    }
    // Both icons share the page outline and its fold; only the marks inside differ, chosen by the
    // test further down.
    case DeskIcon::prescription:
    case DeskIcon::document: {
        // A page with its top right corner folded.
        QPainterPath page;
        page.moveTo(14, 2.5);
        page.lineTo(6.5, 2.5);
        page.quadTo(4.5, 2.5, 4.5, 4.5);
        page.lineTo(4.5, 19.5);
        page.quadTo(4.5, 21.5, 6.5, 21.5);
        page.lineTo(17.5, 21.5);
        page.quadTo(19.5, 21.5, 19.5, 19.5);
        page.lineTo(19.5, 8);
        // Closing draws the slanted edge from (19.5, 8) back to (14, 2.5), the cut corner. The
        // polyline after it adds the other two sides of the folded flap.
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(poly({{14, 2.5}, {14, 8}, {19.5, 8}}));
        if (icon == DeskIcon::document) {
            p.drawLine(QPointF(8, 9), QPointF(10, 9));
            p.drawLine(QPointF(8, 13), QPointF(16, 13));
            p.drawLine(QPointF(8, 17), QPointF(16, 17));
        } else {
            // "Rx": the R's stem and bowl, its leg crossed by a short stroke.
            QPainterPath r;
            r.moveTo(8, 18);
            r.lineTo(8, 9);
            r.lineTo(10.5, 9);
            // The box has its centre at (10.5, 11.25) and a radius of 2.25, so the arc begins at
            // (10.5, 9), just where the path stands. The negative sweep runs clockwise and ends at
            // (10.5, 13.5). arcTo joins any gap with a straight line, so the box must move
            // together with the points around it.
            r.arcTo(QRectF(8.25, 9, 4.5, 4.5), 90, -180);
            r.lineTo(8, 13.5);
            p.drawPath(r);
            p.drawLine(QPointF(10.5, 13.5), QPointF(16, 19));
            p.drawLine(QPointF(16, 14.5), QPointF(12, 18.5));
        }
        break;
    }
    case DeskIcon::swap:
        p.drawLine(QPointF(4, 7.5), QPointF(19.5, 7.5));
        p.drawPolyline(poly({{8, 3.5}, {4, 7.5}, {8, 11.5}}));
        p.drawLine(QPointF(20, 16.5), QPointF(4.5, 16.5));
        p.drawPolyline(poly({{16, 12.5}, {20, 16.5}, {16, 20.5}}));
        break;
    case DeskIcon::clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(poly({{12, 7}, {12, 12}, {15.5, 14}}));
        break;
    case DeskIcon::phone:
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case DeskIcon::tag:
        p.drawPolygon(poly({{3, 3}, {11.5, 3}, {21, 12.5}, {12.5, 21}, {3, 11.5}}));
        pen.dot(7.5, 7.5, 1.6);
        break;
    case DeskIcon::truck:
        // The chassis line breaks at the wheels. With radius 2 they span x 5 to 9 and 15 to 19,
        // and the lines end at exactly those values, so none crosses a wheel.
        p.drawPolyline(poly({{5, 17.5}, {2.5, 17.5}, {2.5, 6}, {14, 6}, {14, 17.5}, {9, 17.5}}));
        p.drawPolyline(poly({{14, 9.5}, {18, 9.5}, {21.5, 13}, {21.5, 17.5}, {19, 17.5}}));
        p.drawLine(QPointF(14, 17.5), QPointF(15, 17.5));
        p.drawEllipse(QPointF(7, 17.5), 2, 2);
        p.drawEllipse(QPointF(17, 17.5), 2, 2);
        break;
    case DeskIcon::history:
        // A clock face whose rim runs back, counter-clockwise.
        pen.arcArrow(QPointF(12, 12), 9, -100, 300);
        p.drawPolyline(poly({{12, 7.5}, {12, 12}, {15, 14}}));
        break;
    case DeskIcon::clipboard: {
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 17), 2, 2);
        QPainterPath clip;
        // One unit larger on each side than the clip drawn below. Clearing it after the board and
        // before the clip removes the board's top edge there and leaves a narrow gap round the
        // clip.
        clip.addRoundedRect(QRectF(7.5, 1.5, 9, 6), 1, 1);
        pen.clear(clip);
        p.drawRoundedRect(QRectF(8.5, 2.5, 7, 4), 1, 1);
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 16), QPointF(13, 16));
        break;
    }
    case DeskIcon::ledger: {
        // A bound book with ruled lines.
        QPainterPath book;
        // The cover stays open at the bottom right: it starts at (19.5, 16.5), where the foot's
        // upper edge ends, and its spine runs down to meet the foot's rounded left side.
        book.moveTo(19.5, 16.5);
        book.lineTo(19.5, 3);
        book.lineTo(7, 3);
        book.cubicTo(5.6, 3, 4.5, 4.1, 4.5, 5.5);
        book.lineTo(4.5, 19);
        p.drawPath(book);
        QPainterPath foot;
        foot.moveTo(19.5, 21);
        foot.lineTo(7, 21);
        foot.cubicTo(5.6, 21, 4.5, 19.9, 4.5, 18.75);
        foot.cubicTo(4.5, 17.6, 5.6, 16.5, 7, 16.5);
        foot.lineTo(19.5, 16.5);
        // Returns to the foot's first point, which closes the strip without closeSubpath.
        foot.lineTo(19.5, 21);
        p.drawPath(foot);
        p.drawLine(QPointF(8.5, 7.5), QPointF(15.5, 7.5));
        p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        break;
    }
    case DeskIcon::trendUp:
        p.drawPolyline(poly({{2.5, 17.5}, {9, 11}, {13.5, 15.5}, {21, 8}}));
        p.drawPolyline(poly({{15.5, 8}, {21, 8}, {21, 13.5}}));
        break;
    case DeskIcon::trendDown:
        // The rising line mirrored top to bottom, each y replaced by 24 - y: 17.5 becomes 6.5 and
        // 8 becomes 16. A change to one of the two needs the same change in the other.
        p.drawPolyline(poly({{2.5, 6.5}, {9, 13}, {13.5, 8.5}, {21, 16}}));
        p.drawPolyline(poly({{15.5, 16}, {21, 16}, {21, 10.5}}));
        break;
    case DeskIcon::compare: {
        // A balance: the post, the beam and two pans.
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
        p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        // The two values are the ends of the beam, from which the pans hang. For x = 5 the cords
        // run from (5, 7) to (2, 14) and (8, 14). The bowl's control point at y 17 pulls the curve
        // down only halfway, to 15.5.
        for (const double x : {5.0, 19.0}) {
            QPainterPath pan;
            pan.moveTo(x - 3, 14);
            pan.lineTo(x, 7);
            pan.lineTo(x + 3, 14);
            pan.quadTo(x, 17, x - 3, 14);
            p.drawPath(pan);
        }
        break;
    }
    case DeskIcon::trash:
        p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
        p.drawPolyline(poly({{8.5, 6}, {8.5, 3.5}, {15.5, 3.5}, {15.5, 6}}));
        {
            QPainterPath bin;
            // The bin is open at the top, where the lid line at y 6 already closes it. Its sides
            // lean in by one unit on the way down.
            bin.moveTo(5.5, 6);
            bin.lineTo(6.5, 19.5);
            bin.quadTo(6.6, 21, 8, 21);
            bin.lineTo(16, 21);
            bin.quadTo(17.4, 21, 17.5, 19.5);
            bin.lineTo(18.5, 6);
            p.drawPath(bin);
        }
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case DeskIcon::checklist:
        p.drawPolyline(poly({{3, 6.5}, {5, 8.5}, {8.5, 5}}));
        p.drawPolyline(poly({{3, 16.5}, {5, 18.5}, {8.5, 15}}));
        p.drawLine(QPointF(12, 7), QPointF(21, 7));
        p.drawLine(QPointF(12, 12), QPointF(21, 12));
        p.drawLine(QPointF(12, 17), QPointF(21, 17));
        break;
    case DeskIcon::hourglass:
        p.drawLine(QPointF(5, 3), QPointF(19, 3));
        p.drawLine(QPointF(5, 21), QPointF(19, 21));
        p.drawPolyline(poly({{7, 3}, {7, 6.5}, {12, 12}, {7, 17.5}, {7, 21}}));
        p.drawPolyline(poly({{17, 3}, {17, 6.5}, {12, 12}, {17, 17.5}, {17, 21}}));
        // The sand is a filled shape without an outline, so pen and brush change for this one
        // polygon. The restore keeps the fill from spreading to whatever is drawn next with the
        // same painter.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(poly({{12, 15.5}, {15.5, 19.5}, {8.5, 19.5}}));
        p.restore();
        break;
    case DeskIcon::gauge: {
        const QPointF c(12, 13.5);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from -35 to 215 degrees and leaves a gap of 110 degrees centred at the bottom. As the
        // lower part is missing, the centre sits at 13.5 rather than 12 to keep the visible shape
        // near the middle.
        p.drawArc(QRectF(c.x() - 9, c.y() - 9, 18, 18), -35 * 16, 250 * 16);
        p.drawLine(c, polar(c, 5.5, 45));
        pen.dot(c.x(), c.y(), 1.6);
        break;
    }
    case DeskIcon::block:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The two angles are 180 degrees apart at the circle's own radius, so the bar is a
        // diameter with both ends on the rim.
        p.drawLine(polar({12, 12}, 9, 135), polar({12, 12}, 9, -45));
        break;
    case DeskIcon::layers:
        p.drawPolygon(poly({{12, 3}, {21.5, 7.5}, {12, 12}, {2.5, 7.5}}));
        // Only the front edges of the lower sheets show. They repeat the lower half of the top
        // sheet, moved down by 4.5 and by 9.
        p.drawPolyline(poly({{2.5, 12}, {12, 16.5}, {21.5, 12}}));
        p.drawPolyline(poly({{2.5, 16.5}, {12, 21}, {21.5, 16.5}}));
        break;
    case DeskIcon::spreadsheet:
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        p.drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        p.drawLine(QPointF(3.5, 15), QPointF(20.5, 15));
        p.drawLine(QPointF(9.5, 3.5), QPointF(9.5, 20.5));
        break;
    case DeskIcon::percent:
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
        break;
    case DeskIcon::factory:
        p.drawPolygon(poly({{3, 21}, {3, 3.5}, {7.5, 3.5}, {7.5, 12.5}, {14, 8.5}, {14, 12.5}, {21, 8.5}, {21, 21}}));
        p.drawLine(QPointF(7, 16.5), QPointF(8, 16.5));
        p.drawLine(QPointF(11.5, 16.5), QPointF(12.5, 16.5));
        p.drawLine(QPointF(16, 16.5), QPointF(17, 16.5));
        break;
    case DeskIcon::creditCard:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
        p.drawLine(QPointF(6, 15), QPointF(9.5, 15));
        break;
    case DeskIcon::star: {
        QPolygonF star;
        // Ten points 36 degrees apart, even ones on the outer radius 9.6 and odd ones on the inner
        // 4.4, which gives five tips 72 degrees apart. drawPolygon joins the last point to the
        // first.
        for (int i = 0; i < 10; ++i) star << polar({12, 12.8}, i % 2 ? 4.4 : 9.6, 90 - i * 36);
        p.drawPolygon(star);
        break;
    }
    case DeskIcon::repeat: {
        QPainterPath top;
        top.moveTo(3.5, 11);
        top.lineTo(3.5, 10);
        // A quarter circle of radius 4 round (7.5, 10), swept clockwise from (3.5, 10) to (7.5,
        // 6). It starts at the path's current point, so no extra joining line appears.
        top.arcTo(QRectF(3.5, 6, 8, 8), 180, -90);
        top.lineTo(20, 6);
        p.drawPath(top);
        p.drawPolyline(poly({{16.5, 2.5}, {20, 6}, {16.5, 9.5}}));
        QPainterPath bottom;
        // The lower arrow is the upper one turned half round the centre: each point (x, y) becomes
        // (24 - x, 24 - y), so (3.5, 11) turns into (20.5, 13). Edit both together to keep the
        // loop even.
        bottom.moveTo(20.5, 13);
        bottom.lineTo(20.5, 14);
        bottom.arcTo(QRectF(12.5, 10, 8, 8), 0, -90);
        bottom.lineTo(4, 18);
        p.drawPath(bottom);
        p.drawPolyline(poly({{7.5, 14.5}, {4, 18}, {7.5, 21.5}}));
        break;
    }
    case DeskIcon::message: {
        QPainterPath box;
        box.addRoundedRect(QRectF(3, 4, 18, 13), 2.5, 2.5);
        QPainterPath tail;
        // The tail starts at y 15, two units above the bubble's lower edge at 17. The overlap lets
        // the union merge them into one outline; stroked separately, the bubble's edge would cut
        // across the tail.
        tail.addPolygon(poly({{6.5, 15}, {6.5, 21}, {12.5, 15}}));
        tail.closeSubpath();
        p.drawPath(box.united(tail).simplified());
        break;
    }
    case DeskIcon::shield: {
        QPainterPath shield;
        // Runs from the top point down the right side to the tip and back up the left. The left
        // half repeats the right one's points with x replaced by 24 - x, in reverse order.
        shield.moveTo(12, 2.5);
        shield.quadTo(15.5, 5.2, 19.5, 5.5);
        shield.lineTo(19.5, 12);
        shield.cubicTo(19.5, 17, 16, 19.8, 12, 21.5);
        shield.cubicTo(8, 19.8, 4.5, 17, 4.5, 12);
        shield.lineTo(4.5, 5.5);
        shield.quadTo(8.5, 5.2, 12, 2.5);
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    case DeskIcon::heartPulse: {
        QPainterPath heart;
        // Starts in the notch between the lobes and goes round by the left lobe and the tip at
        // (12, 20.5). The right half mirrors the left about x 12.
        heart.moveTo(12, 6);
        heart.cubicTo(10.5, 4.2, 9.2, 3.5, 7.5, 3.5);
        heart.cubicTo(4.5, 3.5, 2.5, 5.8, 2.5, 8.6);
        heart.cubicTo(2.5, 11, 4, 12.8, 5.5, 14.3);
        heart.lineTo(12, 20.5);
        heart.lineTo(18.5, 14.3);
        heart.cubicTo(20, 12.8, 21.5, 11, 21.5, 8.6);
        heart.cubicTo(21.5, 5.8, 19.5, 3.5, 16.5, 3.5);
        heart.cubicTo(14.8, 3.5, 13.5, 4.2, 12, 6);
        heart.closeSubpath();
        p.drawPath(heart);
        // At y 12 the heart's sides lie close to x 3.5 and 20.5, so the pulse line ends on the
        // outline. A change to the heart's curves would leave it short or sticking out.
        p.drawPolyline(poly({{3.5, 12}, {8, 12}, {10, 8.5}, {13.5, 15.5}, {15.5, 12}, {20.5, 12}}));
        break;
    }
    case DeskIcon::bolt:
        // The shape looks the same after half a turn about (12, 12): (4, 14) pairs with (20, 10),
        // and the upper tip with the lower one.
        p.drawPolygon(poly({{13.5, 2.5}, {4, 14}, {12, 14}, {10.5, 21.5}, {20, 10}, {12, 10}}));
        break;
    case DeskIcon::scale: {
        // A weighing scale: the platform and its dial.
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
        const QPointF c(12, 14);
        // An arc from 35 to 145 degrees, centred on the top, in the sixteenths drawArc expects.
        // The needle's length of 4 stays inside its radius of 6.
        p.drawArc(QRectF(c.x() - 6, c.y() - 6, 12, 12), 35 * 16, 110 * 16);
        p.drawLine(c, polar(c, 4, 65));
        break;
    }
    case DeskIcon::label:
        p.drawPolygon(poly({{3.5, 6.5}, {15.5, 6.5}, {21, 12}, {15.5, 17.5}, {3.5, 17.5}}));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        p.drawLine(QPointF(7, 14), QPointF(11, 14));
        break;
    case DeskIcon::translate:
        // A character above on the left, an "A" below on the right.
        p.drawLine(QPointF(3, 5.5), QPointF(13.5, 5.5));
        p.drawLine(QPointF(7.5, 3), QPointF(8.5, 3));
        p.drawPolyline(poly({{4.5, 14}, {10, 8.5}, {11.8, 5.5}}));
        p.drawLine(QPointF(5.5, 8.5), QPointF(11, 14));
        p.drawPolyline(poly({{12, 21.5}, {16.5, 12}, {21, 21.5}}));
        // At y 18 the legs of the "A" stand at about x 13.7 and 19.3, so the bar ends just inside
        // them.
        p.drawLine(QPointF(13.8, 18), QPointF(19.2, 18));
        break;
    case DeskIcon::camera: {
        QPainterPath body;
        body.addRoundedRect(QRectF(2.5, 7, 19, 13.5), 2, 2);
        QPainterPath top;
        // Its base at y 8 lies one unit inside the body, whose top is at 7, so the union gives a
        // single outline with no line between the two parts.
        top.addPolygon(poly({{7.5, 8}, {9.5, 4.5}, {14.5, 4.5}, {16.5, 8}}));
        top.closeSubpath();
        p.drawPath(body.united(top).simplified());
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        break;
    }
    case DeskIcon::stethoscope: {
        QPainterPath tube;
        tube.moveTo(6.5, 3);
        tube.lineTo(4.5, 3);
        tube.lineTo(4.5, 9);
        // The lower half of a circle of radius 5 round (9.5, 9). The positive sweep goes
        // anticlockwise from the left end through the bottom to (14.5, 9), which joins the two ear
        // tubes.
        tube.arcTo(QRectF(4.5, 4, 10, 10), 180, 180);
        tube.lineTo(14.5, 3);
        tube.lineTo(12.5, 3);
        // A second subpath, begun at the lowest point of the first arc. Its own arc starts half a
        // unit below the line's end, and arcTo bridges that. The tube finishes at (19.5, 13), the
        // bottom of the chest piece's circle.
        tube.moveTo(9.5, 14);
        tube.lineTo(9.5, 15.5);
        tube.arcTo(QRectF(9.5, 11, 10, 10), 180, 180);
        tube.lineTo(19.5, 13);
        p.drawPath(tube);
        p.drawEllipse(QPointF(19.5, 10.5), 2.5, 2.5);
        break;
    }
    case DeskIcon::snowflake: {
        // Six arms, each with a pair of twigs.
        const QPointF c(12, 12);
        for (int i = 0; i < 6; ++i) {
            const double a = 90 + i * 60;
            p.drawLine(c, polar(c, 9.5, a));
            const QPointF apex = polar(c, 5.5, a);
            // The twigs are one stroke bent at the apex, each turned 45 degrees from its arm. The
            // arm at 150 degrees gets twigs at 195 and 105.
            p.drawPolyline(poly({polar(apex, 3, a + 45), apex, polar(apex, 3, a - 45)}));
        }
        break;
    }
    case DeskIcon::wallet: {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 15), 2.5, 2.5);
        QPainterPath pocket;
        pocket.moveTo(21, 10);
        pocket.lineTo(17, 10);
        // A half circle of radius 2.5 round (17, 12.5), from the top through the left side to the
        // bottom. The flap's open ends lie on the wallet's right edge at x 21, and the dot marks
        // the arc's centre.
        pocket.arcTo(QRectF(14.5, 10, 5, 5), 90, 180);
        pocket.lineTo(21, 15);
        p.drawPath(pocket);
        pen.dot(17, 12.5, 1.1);
        break;
    }
    case DeskIcon::coins: {
        // Two coins, the front one hiding part of the back one.
        p.drawEllipse(QPointF(15, 15), 6, 6);
        QPainterPath front;
        // The radius of 7.5 is 1.5 more than that of the front coin, so clearing it leaves a
        // visible gap between the coins. It has to come after the back coin and before the front
        // one.
        front.addEllipse(QPointF(9, 9), 7.5, 7.5);
        pen.clear(front);
        p.drawEllipse(QPointF(9, 9), 6, 6);
        p.drawEllipse(QPointF(9, 9), 2.5, 2.5);
        break;
    }
    case DeskIcon::cloudUpload:
        p.drawPath(cloudShape(19.5));
        p.drawLine(QPointF(12, 17), QPointF(12, 10));
        p.drawPolyline(poly({{9, 13}, {12, 10}, {15, 13}}));
        break;
    case DeskIcon::lightbulb: {
        QPainterPath bulb;
        bulb.moveTo(9, 14.5);
        bulb.cubicTo(8.7, 13, 6, 11.5, 6, 8.5);
        bulb.cubicTo(6, 5.2, 8.7, 2.5, 12, 2.5);
        bulb.cubicTo(15.3, 2.5, 18, 5.2, 18, 8.5);
        bulb.cubicTo(18, 11.5, 15.3, 13, 15, 14.5);
        bulb.lineTo(15, 17.5);
        bulb.lineTo(9, 17.5);
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(QPointF(10, 21), QPointF(14, 21));
        break;
    }
    case DeskIcon::gear: {
        const QPointF c(12, 12);
        QPolygonF gear;
        for (int i = 0; i < 8; ++i) {
            const double a = i * 45;
            // Four points to a tooth: up from the inner radius, across the tip and down again. The
            // tooth at 0 degrees spans -19 to 19 and the next begins at 26, leaving a valley of 7
            // degrees. Offsets of 22.5 or more would make neighbouring teeth meet or overlap.
            gear << polar(c, 7.2, a - 19) << polar(c, 9.6, a - 10) << polar(c, 9.6, a + 10) << polar(c, 7.2, a + 19);
        }
        p.drawPolygon(gear);
        p.drawEllipse(c, 3, 3);
        break;
    }
    case DeskIcon::badge: {
        // An identity card: a face on the left, lines on the right.
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawEllipse(QPointF(8.5, 10.5), 2, 2);
        QPainterPath shoulders;
        shoulders.moveTo(5.5, 16);
        shoulders.cubicTo(5.5, 13, 11.5, 13, 11.5, 16);
        p.drawPath(shoulders);
        p.drawLine(QPointF(14.5, 10), QPointF(18, 10));
        p.drawLine(QPointF(14.5, 14), QPointF(18, 14));
        break;
    }
    case DeskIcon::printer: {
        p.drawPolyline(poly({{6.5, 9}, {6.5, 3}, {17.5, 3}, {17.5, 9}}));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 8.5), 2, 2);
        QPainterPath paper;
        // Reaches past the sheet drawn below on all sides, so the printer's lower edge at y 17.5
        // is wiped where the paper comes out. The body has to be drawn before this and the sheet
        // after it.
        paper.addRect(QRectF(5.5, 13, 13, 10));
        pen.clear(paper);
        p.drawRect(QRectF(6.5, 14, 11, 7.5));
        break;
    }
    case DeskIcon::cloud:
        p.drawPath(cloudShape(18.5));
        break;
    case DeskIcon::cloudOff:
        p.drawPath(cloudShape(18.5));
        pen.slash();
        break;
    case DeskIcon::backup:
        // A storage drum with a layer to keep.
        p.drawEllipse(QPointF(12, 5.5), 8, 3);
        p.drawLine(QPointF(4, 5.5), QPointF(4, 18.5));
        p.drawLine(QPointF(20, 5.5), QPointF(20, 18.5));
        // Both arcs are the lower halves of ellipses as wide as the lid. The second has its centre
        // at y 18.5, where the side lines end, so it forms the drum's base.
        p.drawArc(QRectF(4, 9, 16, 6), 180 * 16, 180 * 16);
        p.drawArc(QRectF(4, 15.5, 16, 6), 180 * 16, 180 * 16);
        break;
    case DeskIcon::book: {
        QPainterPath pages;
        // Draws the left page and then its mirror image, as side flips the sign of each distance
        // from the spine at x 12. The outer edges come out at 2.5 and 21.5.
        for (const double side : {-1.0, 1.0}) {
            pages.moveTo(12, 7.5);
            pages.cubicTo(12, 5.3, 12 + side * 1.8, 4, 12 + side * 4, 4);
            pages.lineTo(12 + side * 9.5, 4);
            pages.lineTo(12 + side * 9.5, 17.5);
            pages.lineTo(12 + side * 3, 17.5);
            pages.cubicTo(12 + side * 1.3, 17.5, 12, 18.8, 12, 20.5);
        }
        p.drawPath(pages);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 20.5));
        break;
    }
    case DeskIcon::info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        pen.dot(12, 7.8, 1.3);
        break;
    case DeskIcon::sun: {
        const QPointF c(12, 12);
        p.drawEllipse(c, 4, 4);
        for (int i = 0; i < 8; ++i) p.drawLine(polar(c, 7.5, i * 45), polar(c, 9.5, i * 45));
        break;
    }
    case DeskIcon::moon: {
        QPainterPath whole;
        whole.addEllipse(QPointF(12, 12), 9, 9);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 7.5), 6.4, 6.4);
        // The bite's centre is about 6.4 from the moon's, and its radius of 6.4 carries it well
        // past the rim at 9. The difference is therefore an open crescent and not a disc with a
        // hole.
        p.drawPath(whole.subtracted(bite).simplified());
        break;
    }
    case DeskIcon::bell: {
        QPainterPath bell;
        bell.moveTo(3.5, 17);
        bell.cubicTo(5, 15.5, 6, 14, 6, 9);
        bell.cubicTo(6, 5.7, 8.7, 3, 12, 3);
        bell.cubicTo(15.3, 3, 18, 5.7, 18, 9);
        bell.cubicTo(18, 14, 19, 15.5, 20.5, 17);
        // Closing draws the straight lower rim from (20.5, 17) back to (3.5, 17).
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawArc(QRectF(10, 18, 4, 4), 210 * 16, 120 * 16);
        break;
    }
    case DeskIcon::lock: {
        p.drawRoundedRect(QRectF(4.5, 11, 15, 10.5), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(7.5, 11);
        shackle.lineTo(7.5, 7.5);
        // The negative sweep takes the half circle over the top, from (7.5, 7.5) to (16.5, 7.5); a
        // positive one would hang it downwards. The legs end at y 11, on the body's upper edge.
        shackle.arcTo(QRectF(7.5, 3, 9, 9), 180, -180);
        shackle.lineTo(16.5, 11);
        p.drawPath(shackle);
        pen.dot(12, 16.2, 1.5);
        break;
    }
    case DeskIcon::pin:
        p.drawLine(QPointF(7.5, 3), QPointF(16.5, 3));
        p.drawPolyline(poly({{9, 3}, {9, 10}, {6, 13.5}, {6, 16}, {18, 16}, {18, 13.5}, {15, 10}, {15, 3}}));
        p.drawLine(QPointF(12, 16), QPointF(12, 21.5));
        break;
    case DeskIcon::filter:
        p.drawPolygon(poly({{3, 4}, {21, 4}, {14, 12.5}, {14, 18.5}, {10, 20.5}, {10, 12.5}}));
        break;
    case DeskIcon::menu:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(4, 18), QPointF(20, 18));
        break;
    case DeskIcon::key:
        p.drawEllipse(QPointF(7.5, 16.5), 4.5, 4.5);
        // The shaft begins on the ring, at 45 degrees on its radius of 4.5: 7.5 + 3.2 and 16.5 -
        // 3.2. Both teeth start on the shaft, where x + y is 24.
        p.drawLine(QPointF(10.7, 13.3), QPointF(20.5, 3.5));
        p.drawLine(QPointF(18.5, 5.5), QPointF(21, 8));
        p.drawLine(QPointF(15.5, 8.5), QPointF(17.5, 10.5));
        break;
    case DeskIcon::logout: {
        QPainterPath door;
        door.moveTo(9, 3.5);
        door.lineTo(5.5, 3.5);
        // Rounds the upper left corner with a radius of 2, anticlockwise from (5.5, 3.5) to (3.5,
        // 5.5). The second arc does the same below, and the right side stays open for the arrow.
        door.arcTo(QRectF(3.5, 3.5, 4, 4), 90, 90);
        door.lineTo(3.5, 18.5);
        door.arcTo(QRectF(3.5, 16.5, 4, 4), 180, 90);
        door.lineTo(9, 20.5);
        p.drawPath(door);
        p.drawLine(QPointF(9.5, 12), QPointF(20.5, 12));
        p.drawPolyline(poly({{16, 7.5}, {20.5, 12}, {16, 16.5}}));
        break;
    }
    case DeskIcon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case DeskIcon::calendarOff:
        pen.calendarFrame();
        pen.slash();
        break;
    // The sweep has the opposite sign to that of the history icon, so the two rims turn opposite
    // ways.
    case DeskIcon::update:
        // A circling arrow round a downward one.
        pen.arcArrow(QPointF(12, 12), 9, 60, -300);
        p.drawLine(QPointF(12, 8), QPointF(12, 15.5));
        p.drawPolyline(poly({{9, 12.5}, {12, 15.5}, {15, 12.5}}));
        break;
    case DeskIcon::eye:
        pen.eyeShape();
        break;
    case DeskIcon::eyeOff:
        pen.eyeShape();
        pen.slash();
        break;
    case DeskIcon::mail:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawPolyline(poly({{3, 7}, {12, 13}, {21, 7}}));
        break;
    case DeskIcon::shop: {
        // A storefront: a scalloped awning over a door.
        QPainterPath awning;
        awning.moveTo(2.5, 8.5);
        awning.lineTo(4, 3.5);
        awning.lineTo(20, 3.5);
        awning.lineTo(21.5, 8.5);
        // Hangs three scallops from right to left, each 19 / 3 wide, starting at x 21.5, 15.17 and
        // 8.83. The last one ends at 2.5, where the awning began, and so closes it. Each dips to y
        // 10.5, halfway to its control point.
        for (int i = 0; i < 3; ++i) {
            const double x = 21.5 - i * 19.0 / 3;
            awning.quadTo(x - 19.0 / 6, 12.5, x - 19.0 / 3, 8.5);
        }
        p.drawPath(awning);
        // The walls start at y 11.5, one unit below the scallops' lowest points, so the awning
        // stays clear of them.
        p.drawPolyline(poly({{4.5, 11.5}, {4.5, 20.5}, {19.5, 20.5}, {19.5, 11.5}}));
        p.drawPolyline(poly({{10, 20.5}, {10, 15.5}, {14, 15.5}, {14, 20.5}}));
        break;
    }
    case DeskIcon::location: {
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(9, 19, 4.5, 14.5, 4.5, 10);
        // The head is close to a circle of radius 7.5 round (12, 10), the same centre as the hole,
        // so the ring between them looks even.
        pin.cubicTo(4.5, 5.9, 7.9, 2.5, 12, 2.5);
        pin.cubicTo(16.1, 2.5, 19.5, 5.9, 19.5, 10);
        pin.cubicTo(19.5, 14.5, 15, 19, 12, 21.5);
        pin.closeSubpath();
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 10), 3, 3);
        break;
    }
    // Because of this default, compilers do not warn about an icon that has no case. A new one
    // needs its case here or in drawActionIcon, unless the kit draws it.
    default:
        // The page actions' icons, then the kit's own.
        drawActionIcon(pen, icon);
        break;
    }
}

} // namespace tillora::icons
