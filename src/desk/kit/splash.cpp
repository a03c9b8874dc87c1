/*
 * Paints the start-up screen: a drawn mark, lines of text, a loading bar and the name of the
 * running step. One endlessly looping animation drives it: each tick stores its value as the
 * shimmer position, reads the current StartProgress and hands both to the bar through follow. The
 * bar keeps only its two values and works out its rectangles afresh at each repaint, in
 * coordinates whose origin is the box's corner and not the widget's. With no step running the fill
 * follows the animation's clock; during a step it follows that step's own progress.
 */
#include "desk/kit/splash.h"

#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QtMath>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tillora {

namespace {

// The mark draws the first character and the bar's word mark cuts this after the fourth, so a
// different name needs that cut moved too.
const QString kName = QStringLiteral("Tillora");
// Kept in English here and put through tlCaption when the splash is built, unlike the name and the
// line below, which are shown as they stand.
const QString kTagline = TLT("Pharmacy sales, stock and books in one place");
const QString kMaker = QStringLiteral("Desktop POS \u00B7 Powered by Quorvel");

// Poppins at a weight with letter spacing in pixels.
QFont spaced(int weight, double size, double spacing) {
    QFont f = poppins(weight, size);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QLabel* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    // A style sheet colour wins over the palette, so the label keeps its colour under an
    // application-wide sheet; the transparent background lets the splash's blue through.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return label;
}

} // namespace

// ---- TilloraMark ----

TilloraMark::TilloraMark(double size, QWidget* parent) : QWidget(parent), edge(size) {
    // Rounded up, so a fractional size does not lose its last partial pixel.
    const int s = static_cast<int>(std::ceil(size));
    setFixedSize(s, s);
    setAttribute(Qt::WA_TranslucentBackground);
}

QRectF TilloraMark::badgeRect(double size) {
    const double d = 0.3 * size;
    const double inset = 0.12 * size;
    return {size - inset - d, inset, d, d};
}

// Works from its arguments alone, so the mark can be drawn on another painter at another place and
// size; save and restore leave that painter as it was.
void TilloraMark::paint(QPainter& p, const QPointF& topLeft, double size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(topLeft);
    const QRectF square(0, 0, size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(hue::brandBlue);
    p.drawRoundedRect(square, 0.26 * size, 0.26 * size);

    // The initial, centred with a line height of 1.1.
    QFont initial = poppins(800, 0.68 * size);
    p.setFont(initial);
    p.setPen(Qt::white);
    const QFontMetricsF fm(initial);
    const double lineHeight = 1.1 * 0.68 * size;
    // The line height cancels out: this equals size / 2 + (ascent - descent) / 2. With size 110,
    // ascent 80 and descent 20 the baseline is at 85, and changing the 1.1 moves nothing.
    const double baseline = (size - lineHeight) / 2 + (lineHeight - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    const QString letter = kName.left(1);
    p.drawText(QPointF((size - fm.horizontalAdvance(letter)) / 2, baseline), letter);

    // The badge with its cross.
    const QRectF badge = badgeRect(size);
    p.setPen(Qt::NoPen);
    p.setBrush(hue::amber);
    p.drawEllipse(badge);
    p.setBrush(hue::navy);
    const QPointF c = badge.center();
    // At size 110 each arm is 19.8 long and 5.5 thick, which fits the 33 wide badge.
    const double len = 0.18 * size;
    const double thick = 0.05 * size;
    const double r = 0.02 * size;
    p.drawRoundedRect(QRectF(c.x() - len / 2, c.y() - thick / 2, len, thick), r, r);
    p.drawRoundedRect(QRectF(c.x() - thick / 2, c.y() - len / 2, thick, len), r, r);
    p.restore();
}

void TilloraMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), edge);
}

// ---- TilloraLoadingBar ----

TilloraLoadingBar::TilloraLoadingBar(double fill, double shimmer, double width, QWidget* parent)
    : QWidget(parent), fillValue(fill), shimmerValue(shimmer), boxWidth(width) {
    setFixedSize(static_cast<int>(width + 2 * kGlowRoom), static_cast<int>(kHeight + 2 * kGlowRoom));
    setAttribute(Qt::WA_TranslucentBackground);
}

// Takes the values as they come; geometry is what bounds them. update only schedules a repaint, so
// several calls before the next one cost a single painting.
void TilloraLoadingBar::setValues(double fill, double shimmer) {
    fillValue = fill;
    shimmerValue = shimmer;
    update();
}

TilloraLoadingBar::Geometry TilloraLoadingBar::geometry(double fill, double shimmer, double width) {
    Geometry g;
    // The finite check comes first because clamp would let a NaN through into every rectangle
    // below.
    const double f = std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0.0;
    g.box = QRectF(0, 0, width, kHeight);
    g.inner = g.box.adjusted(kInset, kInset, -kInset, -kInset);
    const double barWidth = f * g.inner.width();
    g.bar = barWidth > 0 ? QRectF(g.inner.left(), g.inner.top(), barWidth, g.inner.height()) : QRectF();
    // -1 puts the band's centre on the bar's left edge and +1 on its right
    // edge, so 3.2 * shimmer - 1.6 sweeps it from beyond the left to beyond the right.
    const double s = std::isfinite(shimmer) ? shimmer : 0.0;
    const double align = 3.2 * s - 1.6;
    // With shimmer 0 the centre lies 0.3 bar widths left of the bar, with 0.5 in its middle, with
    // 1 at 0.3 beyond its right end. The band is not cut to the bar here; painting clips it.
    const double centre = g.inner.left() + (align + 1) / 2 * barWidth;
    g.band = QRectF(centre - kBand / 2, g.inner.top(), kBand, g.inner.height());
    g.glowOpacity = 0.28 * f;
    return g;
}

void TilloraLoadingBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(kGlowRoom, kGlowRoom);
    const Geometry g = geometry(fillValue, shimmerValue, boxWidth);
    const double radius = std::min(32.0, g.box.height() / 2);

    // The teal glow: rings that fade outward, as bright as the bar is full.
    // Twelve antialiased rings cost more than the rest of the bar, so they
    // are drawn once at full strength and laid on each frame at its own.
    if (g.glowOpacity > 0) {
        // Dividing by the full bar's opacity gives back the fill: a half full bar has 0.14 of 0.28
        // and lays the pixmap on at 0.5.
        const double full = geometry(1, 0, boxWidth).glowOpacity;
        const qreal ratio = devicePixelRatioF();
        const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
        // Redrawn when the widget's size or the screen's pixel ratio changes, as when the window
        // moves to a screen with another scale; otherwise the old rings would be stretched.
        if (glow.size() != pixels || glow.devicePixelRatio() != ratio) {
            glow = QPixmap(pixels);
            glow.setDevicePixelRatio(ratio);
            // A new pixmap's content is undefined until it is filled.
            glow.fill(Qt::transparent);
            QPainter rings(&glow);
            rings.setRenderHint(QPainter::Antialiasing);
            rings.translate(kGlowRoom, kGlowRoom);
            rings.setBrush(Qt::NoBrush);
            const int steps = 12;
            for (int i = steps; i >= 1; --i) {
                // Ring 12 reaches out to kGlowRoom with a falloff of 1/12, and ring 1 lies closest
                // to the box with a falloff of 1; squaring it makes the outer rings fade faster.
                const double grow = 2 + (kGlowRoom - 2) * i / steps;
                const double falloff = 1.0 - static_cast<double>(i - 1) / steps;
                rings.setPen(QPen(withAlpha(hue::teal, full * falloff * falloff * 0.5), 2.2));
                const QRectF ring = g.box.adjusted(-grow, -grow, grow, grow);
                rings.drawRoundedRect(ring, radius + grow, radius + grow);
            }
        }
        p.save();
        p.setOpacity(std::clamp(g.glowOpacity / full, 0.0, 1.0));
        p.drawPixmap(QPointF(-kGlowRoom, -kGlowRoom), glow);
        p.restore();
    }

    // The box.
    p.setPen(QPen(withAlpha(Qt::white, 0.28), 1.4));
    p.setBrush(withAlpha(Qt::white, 0.08));
    p.drawRoundedRect(g.box, radius, radius);

    // The bar and its highlight, clipped to the inner rounded shape.
    if (!g.bar.isEmpty()) {
        p.save();
        QPainterPath clip;
        const double innerRadius = std::min(32.0, g.inner.height() / 2);
        clip.addRoundedRect(g.inner, innerRadius, innerRadius);
        p.setClipPath(clip);
        QPainterPath bar;
        // The horizontal radius is held to half the bar's width, so a bar 20 px wide gets at most
        // 10 and stays a rounded shape at small fills.
        bar.addRoundedRect(g.bar, std::min(innerRadius, g.bar.width() / 2), innerRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(hue::teal);
        p.drawPath(bar);
        // Intersecting keeps the inner outline in force as well; the band is a plain rectangle
        // that runs past the bar's ends.
        p.setClipPath(bar, Qt::IntersectClip);
        p.setBrush(withAlpha(Qt::white, 0.18));
        p.drawRect(g.band);
        p.restore();
    }

    // The word mark: "Till" heavy, "ora" medium, then "  POS" heavy.
    const QFont heavy = spaced(800, 23, 0.3);
    const QFont medium = spaced(500, 23, 0.3);
    const QString first = kName.left(4);
    const QString rest = kName.mid(4);
    const QString pos = QStringLiteral("  POS");
    const QFontMetricsF fh(heavy);
    const QFontMetricsF fmd(medium);
    // The three pieces are measured together so that the word is centred as a whole, then drawn
    // one after another from x.
    const double total = fh.horizontalAdvance(first) + fmd.horizontalAdvance(rest) + fh.horizontalAdvance(pos);
    double x = g.box.center().x() - total / 2;
    const double baseline = g.box.center().y() + (fh.ascent() - fh.descent()) / 2;
    p.setPen(Qt::white);
    p.setFont(heavy);
    p.drawText(QPointF(x, baseline), first);
    x += fh.horizontalAdvance(first);
    p.setFont(medium);
    p.drawText(QPointF(x, baseline), rest);
    x += fmd.horizontalAdvance(rest);
    p.setFont(heavy);
    p.drawText(QPointF(x, baseline), pos);
}

// ---- DeskSplash ----

DeskSplash::DeskSplash(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);

    auto* column = new QWidget(this);
    // Wide enough for the 520 px box plus the glow on both sides.
    column->setFixedWidth(520 + 2 * static_cast<int>(TilloraLoadingBar::kGlowRoom));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new TilloraMark(110, column), 0, Qt::AlignHCenter);
    col->addSpacing(22);
    col->addWidget(line(kName, poppins(800, 40), Qt::white, column));
    col->addWidget(line(tlCaption(this, kTagline), poppins(400, 16), Qt::white, column));
    // The bar carries its glow room above and below; the gaps are measured to the box.
    col->addSpacing(34 - static_cast<int>(TilloraLoadingBar::kGlowRoom));
    bar = new TilloraLoadingBar(fillAt(0), 0, 520, column);
    col->addWidget(bar, 0, Qt::AlignHCenter);
    col->addSpacing(18 - static_cast<int>(TilloraLoadingBar::kGlowRoom));
    col->addWidget(line(kMaker, poppins(600, 14), hue::amber, column));
    col->addSpacing(14);
    // Empty until a long step runs; its room is kept so nothing moves then.
    stepText = line(QString(), poppins(500, 13), withAlpha(Qt::white, 0.85), column);
    stepText->setObjectName(QStringLiteral("splashStep"));
    stepText->setWordWrap(false);
    // One line high even while empty, which is why wrapping is off: a second line would not fit.
    stepText->setFixedHeight(QFontMetrics(stepText->font()).height());
    col->addWidget(stepText);

    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    cycle = new QVariantAnimation(this);
    cycle->setStartValue(0.0);
    cycle->setEndValue(1.0);
    cycle->setDuration(kCycleMs);
    cycle->setLoopCount(-1);
    // follow writes to bar and stepText, so both must exist before the cycle starts. Ticks come
    // through the event loop: while the UI thread is blocked, neither the shimmer nor the progress
    // moves.
    connect(cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shimmerAt = v.toDouble();
        follow(StartSteps::now());
    });
    cycle->start();
}

// Runs from a quarter full to full: 0 gives 0.25, 0.5 gives 0.625 and 1 gives 1. The curve is
// built once, on the first call.
double DeskSplash::fillAt(double t) {
    // The standard ease-in-out: the cubic Bezier through (0.42, 0) and (0.58, 1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return 0.25 + 0.75 * curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Sets one moment of the idle animation and leaves the step text alone; while the cycle runs, its
// next tick replaces these values.
void DeskSplash::showAt(double t) { bar->setValues(fillAt(t), t); }

// Gives the English text, which follow translates; empty means there is no step to name.
QString DeskSplash::stepName(StartStep step) {
    switch (step) {
    case StartStep::checking: return TLT("Checking the database");
    case StartStep::buildingSums: return TLT("Building the day sums");
    case StartStep::none: break;
    }
    return {};
}

void DeskSplash::follow(const StartProgress& at) {
    // The caption is looked up and set only when the step changes, not on each tick.
    if (at.step != shownStep) {
        shownStep = at.step;
        const QString name = stepName(at.step);
        stepText->setText(name.isEmpty() ? QString() : tlCaption(this, name));
    }
    // A sliver shows from the step's start, so the bar never looks empty.
    bar->setValues(at.step == StartStep::none ? fillAt(shimmerAt) : std::max(0.04, at.done), shimmerAt);
}

void DeskSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), hue::deepBlue);
}

} // namespace tillora
