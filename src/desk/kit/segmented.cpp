#include "desk/kit/segmented.h"

#include "desk/state.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace tillora {

DeskSegmented::DeskSegmented(const QStringList& labels, int current, std::function<void(int)> onSwitch, QWidget* parent)
    : QWidget(parent), index(std::clamp(current, 0, std::max(0, static_cast<int>(labels.size()) - 1))),
      onSwitch(std::move(onSwitch)) {
    setObjectName(QStringLiteral("deskSegmented"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        // Shown in the desk's language; the choice is by place, not by text.
        auto* b = new QPushButton(this);
        tlKeepCaption(b, labels.at(i));
        b->setObjectName(QStringLiteral("deskSegment"));
        b->setCursor(Qt::PointingHandCursor);
        b->setCheckable(true);
        b->setFixedHeight(36);
        connect(b, &QPushButton::clicked, this, [this, i] { setCurrent(i); });
        buttons.append(b);
        row->addWidget(b);
    }
    restyle();
    // The segments carry the palette's colours in their style sheets: a form
    // that lives on through a theme switch keeps a switch that matches it.
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, [this] { restyle(); });
    // A new language gives new captions: measured again once they are in.
    connect(&DeskState::instance(), &DeskState::changed, this, [this] {
        QMetaObject::invokeMethod(this, [this] { fitWidths(); }, Qt::QueuedConnection);
    });
}

void DeskSegmented::setCurrent(int segment) {
    if (segment < 0 || segment >= buttons.size()) return;
    if (segment == index) {
        restyle();
        return;
    }
    index = segment;
    restyle();
    if (onSwitch) onSwitch(segment);
}

void DeskSegmented::restyle() {
    const DeskColors& c = deskColors();
    const int last = static_cast<int>(buttons.size()) - 1;
    // min/max-height hold the fixed 36 px (34 inside the border) against the theme's 40 px button minimum,
    // which would push the bottom edge out of the row.
    for (int i = 0; i <= last; ++i) {
        const bool on = i == index;
        const QString radius = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px; "
                                              "border-top-right-radius: %2px; border-bottom-right-radius: %2px;")
                                   .arg(i == 0 ? 8 : 0)
                                   .arg(i == last ? 8 : 0);
        buttons[i]->setChecked(on);
        buttons[i]->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                                 "padding: 0 14px; font-weight: %4; %5 min-height: 34px; max-height: 34px; }")
                                      .arg(css(on ? QColor(Qt::white) : c.ink), css(on ? c.accent : c.surface),
                                           css(on ? c.accent : c.border), on ? QStringLiteral("600") : QStringLiteral("400"),
                                           radius));
    }
    fitWidths();
}

void DeskSegmented::fitWidths() {
    // As wide as when on (its text in bold), on or not: switching moves
    // neither the switch nor what stands beside it. The text as shown, the
    // 14 px padding each side, the border and a little slack.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    for (QPushButton* b : buttons)
        b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(b->text()) + 2 * 14 + 2 + 6);
}

} // namespace tillora
