#pragma once

// The pieces the purchase entry's screen and its view share: column widths,
// the pill, the text boxes and the completer.

#include <QColor>
#include <QRect>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStandardItemModel>

#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"

#include "desk/kit/fields.h"

#include <algorithm>

namespace tillora::purchaseparts {

// Widths of the line columns, shared by the heads and the rows (the expiry
// box may need more: see expiryWidth).
constexpr int kBatchW = 88, kExpiryW = 104, kNumW = 70, kAmountW = 92;

// The width a text box of the theme needs to show `text` whole: the text in
// the box's font, the style's frame and padding, and the box's own margins.
inline int boxWidthFor(const QString& text) {
    QLineEdit probe;
    probe.ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(&probe);
    option.rect = QRect(0, 0, 1000, 40);
    option.lineWidth = probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &probe);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const int room = probe.style()->subElementRect(QStyle::SE_LineEditContents, &option, &probe).width();
    const QMargins margins = probe.textMargins();
    // The box keeps 2 pixels each side of its text inside that room.
    return probe.fontMetrics().horizontalAdvance(text) + (1000 - room) + margins.left() + margins.right() + 4 + 2;
}

// The expiry box's width: its hint, and a date typed in that form, whole.
inline int expiryWidth() {
    return std::max(kExpiryW, boxWidthFor(QStringLiteral("YYYY-MM-DD")));
}

inline QLabel* pillLabel(const QString& text, const QColor& colour, const char* name) {
    auto* pill = new QLabel(text);
    pill->setObjectName(QLatin1String(name));
    pill->setFont(deskFont(12.5, 600));
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                            .arg(css(colour), css(withAlpha(colour, 0.13))));
    return pill;
}

inline QLineEdit* box(const QString& text, const QString& hint, bool number, int width, const char* name,
                      const QString& what = {}) {
    auto* e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(hint);
    // A narrow box may cut its hint: the tooltip says it whole.
    if (!number) e->setToolTip(hint);
    if (width > 0) e->setFixedWidth(width);
    if (number) {
        // A text that is no number is kept and shown in error with a message
        // naming the column; saving refuses it, it is never read as 0.
        deskNumberInput(e, {.what = what, .negatives = false});
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return e;
}

// A completer whose list the caller fills at each change of the text.
inline QCompleter* listCompleter(QLineEdit* edit, QStandardItemModel* model) {
    auto* c = new QCompleter(model, edit);
    c->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setWidget(edit);
    return c;
}

} // namespace tillora::purchaseparts
