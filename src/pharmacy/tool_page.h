#pragma once

#include "desk/kit/icons.h"

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace tillora {

// A round icon button with a tooltip (also its accessible name).
QToolButton* toolIconButton(const QString& objectName, const QString& tip, DeskIcon icon, const QColor& colour,
                            QWidget* parent = nullptr);

} // namespace tillora
