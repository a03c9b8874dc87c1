#pragma once

// The contrast of texts as the window draws them: for every visible,
// enabled text label (QLabel, the kit's ElidedLabel and FitLabel) and
// button with a text, the colour behind the text and the text's own are read
// from a picture of the window, and their contrast ratio is measured as WCAG
// defines it.
//
// The threshold is 3.0, WCAG's least contrast for large text and for the
// parts of a control a person must see (1.4.11), rather than the 4.5 of its
// body text: the walk cannot tell a text's size from its pixels cheaply, and
// the colour it reads as "the text" is the glyphs' darkest (or brightest)
// pixel, where antialiasing of small text already pulls the figure down.
// Under 3.0 a text reads poorly at any size, as muted text in a colour of
// the other palette does. Disabled widgets are left out (their dimmed look is
// their message); line edits are not measured, so neither are placeholders.

#include "desk/kit/labels.h"
#include "desk/kit/toast.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tillora::test {

constexpr double kLeastTextContrast = 3.0;

// WCAG's relative luminance of a colour.
inline double relativeLuminance(QRgb colour) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

// WCAG's contrast ratio, from 1 (the same) to 21 (black on white).
inline double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextContrast {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 21;
};

// The contrast inside `rect` of a picture: the most common colour is the
// background; the text's colour is the pixel of the highest contrast with it
// (the core of a glyph; its antialiased edges lie between). A rect of one
// colour shows its text not at all: ratio 1. None for a rect outside the
// picture.
inline std::optional<TextContrast> measureContrast(const QImage& shot, const QRect& rect) {
    const QRect r = rect & shot.rect();
    if (r.width() < 2 || r.height() < 2) return std::nullopt;
    QHash<QRgb, int> counts;
    counts.reserve(64);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) ++counts[line[x] | 0xFF000000u];
    }
    TextContrast found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            found.background = it.key();
        }
    found.text = found.background;
    found.ratio = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(it.key(), found.background);
        if (ratio > found.ratio) {
            found.ratio = ratio;
            found.text = it.key();
        }
    }
    return found;
}

// Whether a widget shows a text to measure: a visible, enabled label or
// button with a text, outside any toast (a toast comes and goes).
inline bool measuresText(const QWidget* w) {
    if (!w->isEnabled()) return false;
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (auto* e = qobject_cast<const ElidedLabel*>(w)) text = e->text();
    else if (auto* f = qobject_cast<const FitLabel*>(w)) text = f->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else return false;
    if (text.trimmed().isEmpty()) return false;
    for (const QWidget* up = w; up; up = up->parentWidget())
        if (qobject_cast<const DeskToast*>(up)) return false;
    return true;
}

struct LowContrast {
    const QWidget* widget;
    TextContrast contrast;
};

// Every text of a window (the main one or a dialog) drawn with too little
// contrast, measured in `shot`, a picture of the window as it shows now.
inline std::vector<LowContrast> lowContrastTexts(const QWidget* window, const QImage& shot) {
    std::vector<LowContrast> low;
    const double scale = shot.devicePixelRatio();
    const QImage image = shot.format() == QImage::Format_RGB32 || shot.format() == QImage::Format_ARGB32
                             ? shot
                             : shot.convertToFormat(QImage::Format_RGB32);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isVisibleTo(window) || w->window() != window || !measuresText(w)) continue;
        // Only a text the window shows whole: one partly scrolled away (a tab
        // at the strip's end, a chip under a panel's edge) may show nothing
        // of its text but its frame.
        const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
        QRect r = whole & window->rect();
        for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            r &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        if (r != whole || r.width() < 4 || r.height() < 4) continue;
        const QRect pixels(QPoint(qRound(r.left() * scale), qRound(r.top() * scale)),
                           QSize(qRound(r.width() * scale), qRound(r.height() * scale)));
        const auto measured = measureContrast(image, pixels);
        if (measured && measured->ratio < kLeastTextContrast) low.push_back({w, *measured});
    }
    return low;
}

} // namespace tillora::test
