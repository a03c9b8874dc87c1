#pragma once

// The pieces the purchase entry's screen and its view share: column widths,
// the pill, the text boxes and the completer.

#include <QColor>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStandardItemModel>

#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"

#include "desk/kit/fields.h"

namespace tillora::purchaseparts {

// Widths of the line columns, shared by the heads and the rows.
constexpr int kBatchW = 88, kExpiryW = 104, kNumW = 70, kAmountW = 92;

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
