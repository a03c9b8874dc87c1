/*
 * Turns the one flag deskDark() into the look of the whole application: it picks one of two fixed
 * colour sets, builds a QPalette and a style sheet from it, and puts both on the QApplication over
 * a proxy style based on Fusion. applyDeskTheme holds the order: fonts, style, body font, palette,
 * style sheet, then the repairs a new style sheet makes necessary. installDeskTheme runs that once
 * and again at each themeTickChanged. The colour functions towards the end turn opacities into
 * alpha or solid colours, and move a text colour until it contrasts enough with its background.
 */
#include "desk/kit/theme.h"

#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/text_colours.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// The values are matched to the fields of DeskColors by position: accent, ink, muted, then
// surface, page, field, then border, tooltip, sidebarHover. All nine are QColor, so a field added
// or moved in the struct shifts the colours here without a compile error.
const DeskColors kDark{
    QColor(0x3B, 0x8B, 0xEB), QColor(0xE6, 0xED, 0xF7), QColor(0x93, 0xA4, 0xBC),
    QColor(0x12, 0x1C, 0x2E), QColor(0x0B, 0x12, 0x20), QColor(0x0E, 0x17, 0x26),
    QColor(0x24, 0x32, 0x4C), QColor(0x2A, 0x3A, 0x57), QColor(0x15, 0x23, 0x3B),
};

// Same order as kDark. Surface and field are both white here, so a text field on a card is told
// apart by its border alone.
const DeskColors kLight{
    QColor(0x0B, 0x5C, 0xAB), QColor(0x14, 0x21, 0x3D), QColor(0x6B, 0x7A, 0x90),
    QColor(Qt::white),        QColor(0xF4, 0xF7, 0xFB), QColor(Qt::white),
    QColor(0xE3, 0xE9, 0xF2), QColor(0x14, 0x21, 0x3D), QColor(0x12, 0x30, 0x4F),
};

// Fusion with the few behaviours the theme asks of the toolkit itself.
class DeskStyle final : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it is given, so nothing here deletes it.
    DeskStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 500;
        if (hint == SH_ScrollBar_Transient) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Drop-down lists and number boxes take the mouse wheel only once they
    // have the keyboard: a wheel turned to scroll the page over one never
    // changes its value (the page scrolls instead), and the wheel alone
    // never gives one the keyboard.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // Done before the early return below, because the calendar's arrows are tool buttons and
        // would never get past the test for boxes.
        drawCalendarArrow(widget);
        if (!takesWheelWhenFocused(widget)) return;
        // StrongFocus is WheelFocus without the wheel: Tab and a click still give the keyboard. A
        // box that was given another policy, such as NoFocus, keeps it.
        if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        // Polishing happens again at each style sheet change. Installing a filter that is already
        // there only moves it to the front in Qt, so a wheel event is still filtered once.
        widget->installEventFilter(this);
    }
    void unpolish(QWidget* widget) override {
        // Uses the same test as polish(), so the filter is taken off exactly the kinds of widget
        // it was put on.
        if (takesWheelWhenFocused(widget)) widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            // The cast holds because polish() puts this filter on widgets only.
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->hasFocus()) {
                // Ignored and kept from the box: the wheel goes on to the
                // box's parents (the page's scroll area).
                event->ignore();
                return true;
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    // The month arrows of every calendar, drawn in the palette's ink (the
    // toolkit's own arrows are dark on the dark palette's surface). A widget
    // is polished again at every change of the style sheet, so the arrows
    // follow the theme.
    static void drawCalendarArrow(QWidget* widget) {
        auto* button = qobject_cast<QToolButton*>(widget);
        if (!button) return;
        // These are the object names Qt's own calendar gives its two month buttons. If neither
        // matches, the function leaves the button alone and the toolkit's arrow stays.
        const bool back = button->objectName() == QLatin1String("qt_calendar_prevmonth");
        if (!back && button->objectName() != QLatin1String("qt_calendar_nextmonth")) return;
        // The button sits in the calendar's navigation bar, not directly in the calendar, so the
        // whole chain of parents is searched. A button that merely has the same name outside a
        // calendar ends the walk at null and is left as it is.
        QWidget* above = button->parentWidget();
        while (above && !qobject_cast<QCalendarWidget*>(above)) above = above->parentWidget();
        if (!above) return;
        button->setIcon(deskIcon(back ? DeskIcon::chevronLeft : DeskIcon::chevronRight, deskColors().ink, 20));
    }

    // Goes by type alone, so subclasses count too: date and time edits are QAbstractSpinBox as
    // well.
    static bool takesWheelWhenFocused(const QWidget* widget) {
        return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
    }
};

// Fills all three colour groups explicitly. Active and inactive windows look alike; the disabled
// group differs only in its texts and its highlight, which keep their colour at 45% opacity and so
// fade towards whatever lies behind them.
QPalette paletteFor(const DeskColors& c) {
    QPalette p;
    const QColor white(Qt::white);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        const QColor text = off ? withAlpha(c.ink, 0.45) : c.ink;
        p.setColor(group, QPalette::Window, c.page);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c.field);
        p.setColor(group, QPalette::AlternateBase, c.surface);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, white);
        p.setColor(group, QPalette::Highlight, off ? withAlpha(c.accent, 0.45) : c.accent);
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::ToolTipBase, c.tooltip);
        p.setColor(group, QPalette::ToolTipText, white);
        p.setColor(group, QPalette::PlaceholderText, withAlpha(c.muted, 0.8));
        p.setColor(group, QPalette::Link, c.accent);
        p.setColor(group, QPalette::LinkVisited, c.accent);
        // Light to Shadow are the shades the style uses for the frames and edges it draws itself.
        // Deriving the first four from surface and border keeps them in step with the palette.
        p.setColor(group, QPalette::Light, c.surface.lighter(115));
        p.setColor(group, QPalette::Midlight, c.surface);
        p.setColor(group, QPalette::Mid, c.border);
        p.setColor(group, QPalette::Dark, c.border.darker(120));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
    }
    return p;
}

// The style sheet, with the palette's colours put in for the @names.
// The drop-down arrow of a combo box. A style sheet that gives the box a
// border of its own leaves the arrow undrawn unless it names an image, and
// the program carries no image files: it is drawn once per colour into the
// temporary folder and named there.
QString arrowImage(const QColor& colour) {
    // The colour is part of the name as eight hex digits, alpha first: the light palette's muted
    // colour gives tillora-arrow-ff6b7a90.png. The two palettes therefore never share a file.
    const QString path = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("tillora-arrow-%1.png").arg(colour.rgba(), 8, 16, QLatin1Char('0')));
    // Only the existence of the file is checked, not what it holds. A change to the drawing below
    // needs a change of the name too, or an arrow drawn earlier stays in use.
    if (!QFileInfo::exists(path)) {
        // Twice the 10 by 10 pixels the style sheet gives the arrow. The stroke is 3 wide with
        // round ends, so it spans 1.5 to 18.5 across and is not cut off at the sides.
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(10, 14), QPointF(17, 7)}));
        // Ends the painting before the image is saved, so the drawing is complete and the painter
        // no longer holds the image.
        p.end();
        image.save(path, "PNG");
    }
    return path;
}

QString sheetFor(const DeskColors& c, bool dark) {
    // A focused box must not shift its text, so the padding gives up what the border gains. A
    // field has 1 + 7 above and 1 + 10 beside the text, focused 2 + 6 and 2 + 9. At the sides, a
    // plain button has 1 + 16, then 2 + 15; a filled one 0 + 16, then 2 + 14; a text one 0 + 10,
    // then 2 + 8. Change both rules together. The selectors on kind, deskError and deskCard read
    // dynamic properties: Qt needs a re-polish of the widget when one changes later.
    QString s = QStringLiteral(R"(
QToolTip { color: white; background: @tooltip; border: none; padding: 5px 8px; font-size: 9pt; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
  background: @field; color: @ink; border: 1px solid @border; border-radius: 10px;
  padding: 7px 10px; selection-background-color: @accent; selection-color: white; }
QPlainTextEdit, QTextEdit { padding: 4px 6px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: 2px solid @accent; padding: 6px 9px; }
QPlainTextEdit:focus, QTextEdit:focus { padding: 3px 5px; }
QLineEdit:disabled, QPlainTextEdit:disabled { color: @muted; }
QLineEdit[deskError="true"] { border: 1px solid @red; }
QLineEdit[deskError="true"]:focus { border: 2px solid @red; padding: 6px 9px; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 24px; }
QComboBox::down-arrow { image: url(@arrow); width: 10px; height: 10px; }
QComboBox QAbstractItemView { background: @surface; color: @ink; border: 1px solid @border;
  selection-background-color: @selection; selection-color: @ink; }
QComboBox QAbstractItemView::item { padding: 4px 10px; }
QPushButton { min-height: 40px; border-radius: 10px; padding: 0 16px; border: 1px solid @border;
  color: @ink; background: transparent; font-size: 10.5pt; }
QPushButton:hover { background: @hover; }
QPushButton:disabled { color: @muted; }
QPushButton[kind="filled"] { background: @accent; color: white; border: none; font-weight: 600; }
QPushButton[kind="filled"]:hover { background: @accentHover; }
QPushButton[kind="filled"]:disabled { background: @accentOff; color: rgba(255, 255, 255, 200); }
QPushButton[kind="danger"] { background: @red; color: white; border: none; font-weight: 600; }
QPushButton[kind="danger"]:disabled { background: @redOff; color: rgba(255, 255, 255, 200); }
QPushButton[kind="text"] { border: none; color: @accent; background: transparent; padding: 0 10px; }
QPushButton[kind="text"]:hover { background: @hover; }
QPushButton { outline: none; }
QPushButton:focus { border: 2px solid @accent; padding: 0 15px; }
QPushButton[kind="filled"]:focus, QPushButton[kind="danger"]:focus { border: 2px solid @ring; padding: 0 14px; }
QPushButton[kind="text"]:focus { border: 2px solid @accent; padding: 0 8px; }
QToolButton { color: @ink; }
QMenu { background: @surface; color: @ink; border: 1px solid @border; padding: 6px; }
QMenu::item { padding: 7px 22px 7px 14px; border-radius: 6px; }
QMenu::item:selected { background: @selection; }
QMenu::separator { height: 1px; background: @border; margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 11px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 11px; margin: 2px; }
QScrollBar::handle { background: @thumb; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QDialog { background: @surface; border: 1px solid @border; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QFrame[deskCard="true"] { background: @surface; border: 1px solid @border; border-radius: 12px; }
QFrame#deskGrid { background: @surface; border: 1px solid @border; border-radius: 10px; }
QFrame#deskGrid QTableView { background: @surface; border: none; color: @ink; }
QFrame#deskGrid QHeaderView::section { background: @band; color: @ink; border: none;
  border-bottom: 1px solid @border; padding: 0 10px; }
QLabel#deskGridFooter { color: @muted; border-top: 1px solid @border; padding: 0 12px; }
QTabBar#tlTabs { background: transparent; }
QTabBar#tlTabs::tab { color: white; background: transparent; padding: 10px 18px; border: none;
  border-bottom: 3px solid transparent; }
QTabBar#tlTabs::tab:selected { border-bottom: 3px solid @amber; font-weight: 600; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: @surface; }
QCalendarWidget QToolButton { color: @ink; background: transparent; border: none; padding: 4px 8px;
  border-radius: 6px; min-height: 28px; font-weight: 600; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QSpinBox { min-height: 0; padding: 2px 6px; }
QCalendarWidget QToolButton:hover { background: @hover; }
QCalendarWidget QAbstractItemView { background: @surface; color: @ink; selection-background-color: @accent;
  selection-color: white; }
)");
    // Used for the focus ring of filled buttons. An accent ring would vanish on the accent fill,
    // so the ring is nearly opaque white in the dark palette and ink in the light one.
    const QColor white(Qt::white);
    // The order matters, because the names are replaced as plain text: a name that begins with
    // another must come before it. With @accent first, @accentHover would turn into a colour
    // followed by "Hover" and its rule would break. The same holds for @redOff and @red.
    const QList<std::pair<QString, QColor>> names = {
        {QStringLiteral("@accentHover"), dark ? c.accent.lighter(112) : c.accent.darker(112)},
        {QStringLiteral("@accentOff"), withAlpha(c.accent, 0.45)},
        {QStringLiteral("@accent"), c.accent},
        {QStringLiteral("@ink"), c.ink},
        {QStringLiteral("@muted"), c.muted},
        {QStringLiteral("@surface"), c.surface},
        {QStringLiteral("@page"), c.page},
        {QStringLiteral("@field"), c.field},
        {QStringLiteral("@border"), c.border},
        {QStringLiteral("@tooltip"), c.tooltip},
        {QStringLiteral("@hover"), withAlpha(c.accent, dark ? 0.14 : 0.08)},
        {QStringLiteral("@selection"), withAlpha(c.accent, dark ? 0.35 : 0.16)},
        {QStringLiteral("@thumb"), withAlpha(c.muted, 0.45)},
        {QStringLiteral("@band"), dark ? QColor(0x17, 0x24, 0x3A) : QColor(0xEE, 0xF3, 0xF9)},
        {QStringLiteral("@redOff"), withAlpha(hue::red, 0.45)},
        {QStringLiteral("@red"), hue::red},
        {QStringLiteral("@amber"), hue::amber},
        {QStringLiteral("@ring"), dark ? withAlpha(white, 0.85) : c.ink},
    };
    for (const auto& [name, colour] : names) s.replace(name, css(colour));
    // Kept out of the list because its value is a file path, not a colour. Coming last, the path
    // is never searched for the other names.
    s.replace(QStringLiteral("@arrow"), arrowImage(c.muted));
    return s;
}

} // namespace

// The references point at constants that live as long as the program, so they may be kept. One
// kept from deskColors() stays with its palette, though, and does not follow a later switch.
const DeskColors& deskColorsFor(bool dark) { return dark ? kDark : kLight; }

const DeskColors& deskColors() { return deskColorsFor(deskDark()); }

void DeskTextStyle::applyTo(QWidget* widget) const {
    widget->setFont(font);
    // Through the kit's text colour, so a colour of a palette role follows the theme.
    setTextColor(widget, color);
}

DeskTextStyle deskTitle(double size) { return {poppins(600, size), deskColors().ink}; }

DeskTextStyle deskMuted() { return {deskFont(12.5), deskColors().muted}; }

QColor kDeskSidebarHover() { return deskColors().sidebarHover; }

// The flag is read once, so the colours, the palette and the style sheet of one DeskTheme belong
// to the same palette.
DeskTheme deskTheme() {
    const bool dark = deskDark();
    const DeskColors& c = deskColorsFor(dark);
    return {dark, c, paletteFor(c), sheetFor(c, dark)};
}

void applyDeskTheme(QApplication& app) {
    loadDeskFonts();
    // The application takes ownership of the style passed to setStyle.
    if (!dynamic_cast<DeskStyle*>(app.style())) app.setStyle(new DeskStyle());
    const DeskTheme theme = deskTheme();
    QFont body = app.font();
    // Without a shipped body font the application keeps the family it has, and only the size is
    // set.
    if (deskBodyFontShipped()) body.setFamilies({deskBodyFamily()});
    body.setPointSizeF(deskPt(14));
    app.setFont(body);
    app.setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
    // A new style sheet sets a new style, and Qt then gives lists, tables,
    // menus, tooltips and message boxes the system's own fonts again where
    // the system names some (Windows does): the body font once more clears
    // them, so every widget measures as the screens were laid out.
    if (QApplication::font("QAbstractItemView") != body || QApplication::font("QMenu") != body) app.setFont(body);
    // The style sheet's re-polish gave every widget back the palette it was
    // polished with: texts that follow a palette role take the new one again.
    deskRecolourRoleTexts();
}

void installDeskTheme(QApplication& app) {
    applyDeskTheme(app);
    // With the application as context, Qt drops the connection when it is destroyed, so the
    // captured reference is never used after that.
    QObject::connect(&DeskState::instance(), &DeskState::themeTickChanged, &app, [&app] { applyDeskTheme(app); });
}

// Replaces the colour's own alpha instead of multiplying it. An opacity outside 0 to 1 is clamped;
// 0.45 comes out as an alpha of 115 of 255.
QColor withAlpha(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// Mixes channel by channel and returns an opaque colour; the alpha of both inputs is ignored. A
// channel of 20 at 0.45 over 255 gives 9 + 140.25, rounded to 149.
QColor blendOver(const QColor& color, double opacity, const QColor& background) {
    const double a = std::clamp(opacity, 0.0, 1.0);
    const auto mix = [a](int top, int under) { return static_cast<int>(std::lround(top * a + under * (1 - a))); };
    return {mix(color.red(), background.red()), mix(color.green(), background.green()),
            mix(color.blue(), background.blue())};
}

namespace {

// Relative luminance, from 0 for black to 1 for white, without regard to alpha. The channels are
// made linear before they are weighted: a value up to 10 takes the straight part of the curve, 11
// and above the power. The weights add up to 1.
double luminance(const QColor& c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

// The order of the two colours does not matter, as the lighter is always divided by the darker.
// The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
double deskContrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor deskReadableOn(const QColor& color, const QColor& background, double least) {
    if (deskContrast(color, background) >= least) return color;
    // The direction is settled once, from the original colour, so the loop cannot turn back
    // halfway.
    const bool darken = luminance(background) > luminance(color);
    QColor c = color.toHsl();
    int lightness = c.lightness();
    // Moves the HSL lightness by 3 a step and ends at black or white at the latest, after at most
    // 85 steps, even if `least` is out of reach on that background. The clamp keeps the last step
    // in range: 2 becomes 0, not -1, which setHsl would reject.
    while (deskContrast(c, background) < least && lightness > 0 && lightness < 255) {
        lightness = std::clamp(lightness + (darken ? -3 : 3), 0, 255);
        c.setHsl(c.hslHue(), c.hslSaturation(), lightness, c.alpha());
    }
    return c.toRgb();
}

// The second pass does not undo the first. In the light palette the page is darker than the white
// surface, so darkening further for the page only adds contrast on the surface. In the dark
// palette the page is the darker ground, so a light text that reads on the surface already passes
// there.
QColor deskHueText(const QColor& hue) {
    const DeskColors& c = deskColors();
    // Readable on the page, the darker of the two in the light palette.
    return deskReadableOn(deskReadableOn(hue, c.surface), c.page);
}

// The alpha is written from 0 to 255, which Qt style sheets accept, not as the fraction used in
// web CSS. The light accent at 0.45 gives "rgba(11, 92, 171, 115)".
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace tillora
