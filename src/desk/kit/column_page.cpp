/*
 * Builds the common pieces of a card screen: a titled page whose body scrolls as one column, a
 * line with a label and an amount, and a thin rule. The scrolling body is nested from body to
 * scroll area to inner widget, and the innermost layout is handed back beside the page so that the
 * caller can fill it. Colours are read from the theme once, when a line or rule is built.
 */
#include "desk/kit/column_page.h"

#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

TlColumnPage tlColumnPage(const QString& title, const QList<QWidget*>& actions) {
    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("tlColumnScroll"));
    // Lets the inner widget follow the viewport's width. The horizontal bar is off, so content
    // kept wider than the view would have no bar to reach it by.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    TlColumnPage out;
    out.page = tlPage(title, body, actions);
    out.column = column;
    return out;
}

QWidget* figureLine(const QString& label, const QString& value, bool strong, QWidget* parent) {
    const DeskColors& c = deskColors();
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("figureLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    // The caption is kept in a variable so that the label shown and the "label" property below
    // hold the same text.
    const QString shownLabel = tlCaption(line, label);
    auto* left = new ElidedLabel(shownLabel, 2, line);
    left->setFont(deskFont(strong ? 14.5 : 13.5, strong ? 600 : 400));
    setTextColor(left, strong ? c.ink : c.muted);
    // The label takes all the spare width and is the part that gives way on a narrow card; the
    // amount, with stretch 0, keeps its own width.
    row->addWidget(left, 1);
    QLabel* right = plainLabel(value, deskFont(strong ? 15 : 13.5, 600), c.ink, line);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(right, 0);
    line->setProperty("label", shownLabel);
    line->setProperty("amount", value);
    return line;
}

QWidget* cardRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(deskColors().border)));
    return rule;
}

} // namespace tillora
