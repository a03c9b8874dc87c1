/*
 * Two button types take their state through the constructor, mirror parts of it in dynamic
 * properties, and derive everything they draw from it in paintEvent. For a module row, only the
 * active flag can change afterwards, through setActive; a header has no setters, so a new fold
 * state or count needs a new header. Opening a row goes through the ordinary button click, while
 * pinning goes through the onPin callback, reached from a context menu event or from a timer
 * started on press. The press, timeout, release and context menu handlers share one flag, so a
 * single long press toggles the pin once and does not also click.
 */
#pragma once

// The sidebar's painted rows: a module's row and a group's header. Drawn by
// hand so the sidebar keeps its dark brand look in both palettes.
#include "desk/screens/shell.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"

#include <QAbstractButton>
#include <QColor>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

#include <functional>
#include <optional>

namespace tillora::sidebar_rows {

inline const QColor kWhite{Qt::white};
inline const QColor kActiveBlue{0x3B, 0x8B, 0xEB};

inline QString notInThisVersion() { return tlCaption(nullptr, kNotInThisVersion); }

// One module in the sidebar. A click opens it; a right-click toggles its pin.
class SidebarRow : public QAbstractButton {
public:
    SidebarRow(const DeskModule& module, bool active, bool pinnedRow, bool pinned, bool collapsed, QWidget* parent)
        : QAbstractButton(parent), module(module), isActive(active), inPinned(pinnedRow), isPinned(pinned),
          narrow(collapsed) {
        // A pinned module can have a row in each place, so the prefix keeps the two object names
        // apart.
        setObjectName((pinnedRow ? QStringLiteral("deskPinned_") : QStringLiteral("deskNav_")) + module.id);
        setText(tlTr(parent, module.title));
        setFixedHeight(collapsed ? 42 : 38);
        setCursor(module.available() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Has Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
        // paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        QString tip = text();
        if (!module.keyLabel().isEmpty()) tip += QStringLiteral(" (") + module.keyLabel() + QLatin1Char(')');
        if (!module.available()) tip += QLatin1Char('\n') + notInThisVersion();
        setToolTip(tip);
        setProperty("available", module.available());
        setProperty("active", active);
        setProperty("pinned", pinned);
    }

    // Held by reference, not copied: the DeskModule must outlive the row, since paintEvent reads
    // it on each repaint.
    const DeskModule& module;
    // May be left empty; both the context menu and the long press test it before calling.
    std::function<void()> onPin;

    void setActive(bool active) {
        if (isActive == active) return;
        isActive = active;
        setProperty("active", active);
        update();
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        // A touch screen may follow a press-and-hold with a context menu
        // event of its own: the pin was toggled already.
        if (heldPress) return;
        if (onPin) onPin();
    }

    // Holding the button down (a long press, as on a touch screen) toggles
    // the pin too, and the release then opens nothing.
    void mousePressEvent(QMouseEvent* event) override {
        // Cleared on a press of any button, not on release. The flag thus outlives a long press to
        // catch a late context menu event, while a fresh right-click starts clean and toggles
        // again.
        heldPress = false;
        if (event->button() == Qt::LeftButton) {
            if (!hold) {
                hold = new QTimer(this);
                hold->setSingleShot(true);
                connect(hold, &QTimer::timeout, this, [this] {
                    // QAbstractButton drops its down state when the pointer is dragged off the
                    // row, so a hold that has left the row toggles nothing.
                    if (!isDown()) return;
                    heldPress = true;
                    if (onPin) onPin();
                });
            }
            hold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        }
        // The base class sets the down state that the timeout checks, so this call has to stay for
        // the left button.
        QAbstractButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release before the interval ends cancels the hold, leaving an ordinary click.
        if (hold) hold->stop();
        if (heldPress && event->button() == Qt::LeftButton) {
            // Skipping the base handler is what suppresses clicked(), so the down state it would
            // have reset is cleared here.
            setDown(false);
            event->accept();
            return;
        }
        QAbstractButton::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An expanded row 38 high gives a box from y 2 to 36; the amber bar of an active row then
        // starts at y 8 and is 22 high.
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (isActive) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kActiveBlue, 0.28));
            p.drawRoundedRect(box, 8, 8);
            p.setBrush(hue::amber);
            p.drawRoundedRect(QRectF(0, box.top() + 6, 3, box.height() - 12), 1.5, 1.5);
        } else if (underMouse() && module.available()) {
            p.setPen(Qt::NoPen);
            p.setBrush(kDeskSidebarHover());
            p.drawRoundedRect(box, 8, 8);
        }
        // Set after the background, so only the icon, key chip, pin and title fade.
        if (!module.available()) p.setOpacity(0.38);
        const QColor iconColor = isActive ? kWhite : withAlpha(DeskShell::groupColor(module.group), 0.9);
        const int iconSize = 18;
        if (narrow) {
            p.drawPixmap(QPointF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0),
                         deskIconPixmap(module.icon, iconColor, iconSize));
            return;
        }
        p.drawPixmap(QPointF(20, (height() - iconSize) / 2.0), deskIconPixmap(module.icon, iconColor, iconSize));
        // The free right edge, moved left by each item drawn. In a row 240 wide it starts at 224;
        // a key chip 30 wide moves it to 188, a pin to 170, leaving the title 122 from x 48.
        double right = box.right() - 8;
        const QString key = module.keyLabel();
        if (!key.isEmpty()) {
            QFont small = deskFont(10.5, 600);
            p.setFont(small);
            const QFontMetricsF fm(small);
            const double w = fm.horizontalAdvance(key) + 10;
            const QRectF chip(right - w, (height() - 18) / 2.0, w, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kWhite, 0.08));
            p.drawRoundedRect(chip, 4, 4);
            p.setPen(withAlpha(kWhite, 0.6));
            p.drawText(chip, Qt::AlignCenter, key);
            right = chip.left() - 6;
        }
        // Rows in the pinned group itself need no marker.
        if (isPinned && !inPinned) {
            const int pin = 12;
            p.drawPixmap(QPointF(right - pin, (height() - pin) / 2.0), deskIconPixmap(DeskIcon::pin, hue::amber, pin));
            right -= pin + 6;
        }
        QFont font = deskFont(13.5, isActive ? 600 : 400);
        p.setFont(font);
        p.setPen(isActive ? kWhite : withAlpha(kWhite, 0.82));
        // Clamped at zero because a very narrow row can push the right edge past the title's
        // start.
        const QRectF textBox(48, 0, std::max(0.0, right - 48), height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    bool isActive;
    bool inPinned;
    bool isPinned;
    bool narrow;
    QTimer* hold = nullptr;
    bool heldPress = false;
};

// A group header: colour dot (or icon), name, count while folded, chevron.
// In the collapsed sidebar only a thin divider.
class SidebarGroupHeader : public QAbstractButton {
public:
    SidebarGroupHeader(const QString& name, const QColor& colour, std::optional<DeskIcon> icon, int count, bool foldable,
                bool folded, bool collapsed, QWidget* parent)
        : QAbstractButton(parent), colour(colour), icon(icon), count(count), foldable(foldable), folded(folded),
          narrow(collapsed) {
        // Built from the untranslated name, so it stays the same in every language.
        setObjectName(QStringLiteral("deskGroup_") + name);
        setText(tlTr(parent, name).toUpper());
        setFixedHeight(collapsed ? 9 : 30);
        setFocusPolicy(Qt::NoFocus);
        if (foldable && !collapsed) setCursor(Qt::PointingHandCursor);
        setProperty("folded", folded);
        setProperty("count", count);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (narrow) {
            // At height 9 the line sits at y 4.5, the middle of a pixel row, so at a scale of 1
            // antialiasing does not smear it over two.
            p.setPen(QPen(withAlpha(kWhite, 0.12), 1));
            p.drawLine(QPointF(16, height() / 2.0), QPointF(width() - 16, height() / 2.0));
            return;
        }
        const double mid = height() / 2.0 + 2;
        if (icon) {
            p.drawPixmap(QPointF(18, mid - 7), deskIconPixmap(*icon, colour, 14));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(24, mid), 3.5, 3.5);
        }
        QFont font = deskFont(11, 600);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p.setFont(font);
        p.setPen(withAlpha(kWhite, 0.5));
        const QFontMetricsF fm(font);
        const double x = 38;
        // The y given here is the baseline: half a capital's height below mid centres the
        // upper-case name.
        p.drawText(QPointF(x, mid + fm.capHeight() / 2), text());
        double right = width() - 18;
        if (foldable) {
            p.drawPixmap(QPointF(right - 14, mid - 7),
                         deskIconPixmap(folded ? DeskIcon::chevronRight : DeskIcon::dropDown, withAlpha(kWhite, 0.5), 14));
            // Makes room for the 14 wide chevron and a gap of 6; without a chevron the count chip
            // moves to the edge.
            right -= 20;
        }
        if (folded && count > 0) {
            const QString n = QString::number(count);
            QFont small = deskFont(10.5, 600);
            p.setFont(small);
            const double w = QFontMetricsF(small).horizontalAdvance(n) + 12;
            const QRectF chip(right - w, mid - 9, w, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colour, 0.18));
            p.drawRoundedRect(chip, 9, 9);
            p.setPen(colour);
            p.drawText(chip, Qt::AlignCenter, n);
        }
    }

private:
    QColor colour;
    std::optional<DeskIcon> icon;
    int count;
    bool foldable;
    bool folded;
    bool narrow;
};

} // namespace tillora::sidebar_rows
