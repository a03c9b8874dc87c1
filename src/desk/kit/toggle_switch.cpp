#include "desk/kit/toggle_switch.h"

#include "desk/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tillora {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setGate(std::function<bool(bool)> gate) { gateFn = std::move(gate); }

QSize ToggleSwitch::sizeHint() const { return {kWidth + 4, kHeight + 4}; }

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::nextCheckState() {
    const bool wanted = !isChecked();
    // The gate may show a message or even delete other widgets; it decides
    // alone whether the switch moves.
    if (gateFn && !gateFn(wanted)) return;
    setChecked(wanted);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const DeskColors& c = deskColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - kHeight) / 2.0, kWidth, kHeight);
    QColor fill = isChecked() ? c.accent : c.border;
    if (!isEnabled()) fill = withAlpha(fill, 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(c.accent, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), kHeight / 2.0 + 1, kHeight / 2.0 + 1);
    }
    const double knob = kHeight - 6;
    const double x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    // Off, the knob carries a thin ring so it stands out on a light track.
    p.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(withAlpha(c.muted, 0.45), 1));
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

} // namespace tillora
