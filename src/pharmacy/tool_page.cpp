#include "pharmacy/tool_page.h"

#include "desk/kit/tl_ui.h"

#include <QFrame>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

ToolPage toolPage(const QString& title, const QList<QWidget*>& actions) {
    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("toolScroll"));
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
    return {new TlPage(title, body, actions), column};
}

void swapToolPage(QVBoxLayout* holder, TlPage*& current, TlPage* next) {
    if (current) {
        holder->removeWidget(current);
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
    holder->addWidget(next);
}

QToolButton* toolIconButton(const QString& objectName, const QString& tip, DeskIcon icon, const QColor& colour,
                            QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(deskIcon(icon, colour, 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace tillora
