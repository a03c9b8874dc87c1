#pragma once

#include <QColor>

namespace tillora {

// Colours for texts, beyond the palette's roles (theme.h).

// The colour at an opacity laid over an opaque background, as drawn.
QColor blendOver(const QColor& color, double opacity, const QColor& background);
// The contrast ratio of two opaque colours as WCAG defines it: from 1 (the
// same) to 21 (black on white).
double deskContrast(const QColor& a, const QColor& b);
// The colour for a text (or a fill under white text) on `background`: the
// same hue, darkened on a lighter background and lightened on a darker one
// until the contrast reaches `least` (4.5, what body text needs); unchanged
// when it already does. The shared hues (amber, teal, green) read too
// faintly on the light palette's surfaces as they are.
QColor deskReadableOn(const QColor& color, const QColor& background, double least = 4.5);
// A shared hue (hue::amber, hue::teal...) as a text on the current palette's
// cards and pages: amber itself reads at 1.8 to 1 on white.
QColor deskHueText(const QColor& hue);

// Every text that follows a palette role (setTextColor) in the current
// palette's colour. The theme calls it after a new style sheet: re-polishing
// a widget puts back the palette it had when last polished.
void deskRecolourRoleTexts();

} // namespace tillora
