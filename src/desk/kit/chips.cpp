#include "desk/kit/chips.h"

#include "desk/state.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace tillora {

DeskChips::DeskChips(const QStringList& labels, const QString& chosen, std::function<void(const QString&)> onChoose,
                     QWidget* parent)
    : QWidget(parent), names(labels), current(labels.contains(chosen) ? chosen : labels.value(0)),
      onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("deskChips"));
    // A row that goes on onto a further line when the chips' words (longer
    // in Swahili) do not fit the width: never one chip drawn over another.
    auto* row = new DeskFlowLayout(this, 8, 8);
    for (const QString& label : names) {
        // Shown in the desk's language; the chip is still known by its label.
        auto* b = new QPushButton(this);
        tlKeepCaption(b, label);
        b->setObjectName(QStringLiteral("deskChip"));
        b->setCursor(Qt::PointingHandCursor);
        b->setCheckable(true);
        b->setFixedHeight(32);
        connect(b, &QPushButton::clicked, this, [this, label] { choose(label); });
        buttons.append(b);
        row->addWidget(b);
    }
    restyle();
    // The chips carry the palette's colours: a screen that lives on through a
    // theme switch keeps chips that match it.
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, [this] { restyle(); });
}

void DeskChips::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chips have taken the new language's words (tlKeepCaption): widths to match.
    if (event->type() == QEvent::LocaleChange) restyle();
}

QPushButton* DeskChips::chip(const QString& label) const {
    const int i = names.indexOf(label);
    return i < 0 ? nullptr : buttons.at(i);
}

void DeskChips::choose(const QString& label) {
    if (!names.contains(label)) return;
    if (label == current) {
        restyle(); // a click unchecks a checkable button: put it back
        return;
    }
    current = label;
    restyle();
    if (onChoose) onChoose(label);
}

void DeskChips::restyle() {
    const DeskColors& c = deskColors();
    // The theme gives every button a 40 px minimum, which would beat the fixed 32 px and push the chip's
    // bottom edge out of its row; the content box is 30 px inside the 1 px border.
    const QString height = QStringLiteral("min-height: 30px; max-height: 30px;");
    for (int i = 0; i < buttons.size(); ++i) {
        const bool on = names.at(i) == current;
        buttons[i]->setChecked(on);
        buttons[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1; border-radius: 16px; "
                                "padding: 0 14px; font-weight: 600; %3 }")
                     .arg(css(c.accent), css(withAlpha(c.accent, 0.13)), height)
               : QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                                "border-radius: 16px; padding: 0 14px; %3 }")
                     .arg(css(c.ink), css(c.border), height));
        // As wide as when chosen (its text in bold), chosen or not: choosing
        // a chip moves no other chip from under the pointer. The text as
        // shown (in the desk's language), the
        // 14 px padding each side, the border and a little slack.
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        buttons[i]->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(buttons[i]->text()) + 2 * 14 + 2 + 6);
    }
}

// ---- DeskFlowLayout ----

DeskFlowLayout::DeskFlowLayout(QWidget* parent, int gap, int lineGap) : QLayout(parent), gap(gap), lineGap(lineGap) {
    setContentsMargins(0, 0, 0, 0);
}

DeskFlowLayout::~DeskFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void DeskFlowLayout::addItem(QLayoutItem* item) {
    items.append(item);
    invalidate();
}

QLayoutItem* DeskFlowLayout::takeAt(int index) {
    if (index < 0 || index >= items.size()) return nullptr;
    QLayoutItem* item = items.takeAt(index);
    invalidate();
    return item;
}

int DeskFlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize DeskFlowLayout::minimumSize() const {
    // Any width: a narrower row takes more lines, and an item wider than a
    // whole line gets the line (its owner cuts its text). The height follows
    // from the width (heightForWidth); here one line's.
    int height = 0;
    for (const QLayoutItem* item : items)
        if (!item->isEmpty()) height = std::max(height, item->sizeHint().height());
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize DeskFlowLayout::sizeHint() const {
    // All on one line.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ ? gap : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void DeskFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int DeskFlowLayout::place(const QRect& rect, bool apply) const {
    const QRect room = rect.marginsRemoved(contentsMargins());
    const int right = room.x() + std::max(1, room.width());
    int x = room.x(), y = room.y(), lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem* item : items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), std::max(1, room.width()));
        if (!lineEmpty && x + gap + width > right) {
            x = room.x();
            y += lineHeight + lineGap;
            lineHeight = 0;
            lineEmpty = true;
        }
        if (!lineEmpty) x += gap;
        if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width;
        lineHeight = std::max(lineHeight, hint.height());
        lineEmpty = false;
    }
    const QMargins m = contentsMargins();
    return y + lineHeight - room.y() + m.top() + m.bottom();
}

} // namespace tillora
