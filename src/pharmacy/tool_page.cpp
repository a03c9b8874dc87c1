/*
 * Builds the icon-only tool buttons that the VAT summary uses for its export and month steps; the
 * object name lets each be found, and the tip stands in for a caption.
 */
#include "pharmacy/tool_page.h"

#include "desk/kit/ui.h"

#include <QFrame>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

QToolButton* toolIconButton(const QString& objectName, const QString& tip, DeskIcon icon, const QColor& colour,
                            QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    deskSetAccessibleName(b, tip);
    b->setIcon(deskIcon(icon, colour, 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace tillora
