#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace tillora {

// The colours of one palette, by role.
struct DeskColors {
    QColor accent;       // filled buttons, focused field borders, text buttons, selections
    QColor ink;          // body text, titles, outlined button text
    QColor muted;        // labels, hints, icons of fields and lists
    QColor surface;      // cards, dialogs, menus, bars
    QColor page;         // behind pages
    QColor field;        // fill of text fields
    QColor border;       // dividers, outlines
    QColor tooltip;      // tooltip background
    QColor sidebarHover; // the sidebar's hover
};

// Colours both palettes share.
namespace hue {
inline const QColor teal{0x12, 0xB5, 0xA6};      // secondary; the loading bar
inline const QColor red{0xE5, 0x48, 0x4D};       // errors
inline const QColor amber{0xFF, 0xB0, 0x20};     // warnings, tab indicator, the mark's badge
inline const QColor green{0x1B, 0xA6, 0x72};     // good news, profit
inline const QColor brandBlue{0x0B, 0x5C, 0xAB}; // seed colour, the mark's square
inline const QColor deepBlue{0x0A, 0x3D, 0x73};  // the splash
inline const QColor navy{0x0A, 0x25, 0x40};      // the cross in the mark's badge
inline const QColor toastNavy{0x14, 0x21, 0x3D}; // the toast's dark ground
} // namespace hue

const DeskColors& deskColorsFor(bool dark);
// The palette of the current deskDark().
const DeskColors& deskColors();

// A font with its colour.
struct DeskTextStyle {
    QFont font;
    QColor color;
    // Sets the font and the text colour of a widget.
    void applyTo(QWidget* widget) const;
};

// Poppins semi-bold (600) at the size, in the ink colour.
DeskTextStyle deskTitle(double size);
// Size 12.5 in the muted colour; made afresh on each call.
DeskTextStyle deskMuted();
// The sidebar's hover colour of the current palette.
QColor kDeskSidebarHover();

// The whole look for the current deskDark(): a palette for the Fusion style
// and the style sheet that shapes fields, buttons, menus, scroll bars, cards,
// tooltips and the kit's own parts.
struct DeskTheme {
    bool dark = true;
    DeskColors colors;
    QPalette palette;
    QString styleSheet;
};
DeskTheme deskTheme();

// Fusion with the kit's hints (tooltips after 500 ms, scroll bars that always
// show), the palette, the style sheet and the body font (size 14). Loads the
// Poppins fonts first.
void applyDeskTheme(QApplication& app);
// applyDeskTheme, and again every time DeskState changes the palette.
void installDeskTheme(QApplication& app);

// The colour at an opacity (0 to 1).
QColor withAlpha(const QColor& color, double opacity);
// The colour for a style sheet: "rgba(r, g, b, a)".
QString css(const QColor& color);

} // namespace tillora
