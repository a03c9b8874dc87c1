#pragma once

#include "desk/kit/desk_icons.h"

#include <QColor>
#include <QList>
#include <QString>

class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tillora {

class TlPage;

// The frame of the pharmacy's phone-derived tool screens: a TlPage with its
// actions whose body is one scrolling column (16 around, 12 between).
struct ToolPage {
    TlPage* page = nullptr;
    QVBoxLayout* column = nullptr;
};
ToolPage toolPage(const QString& title, const QList<QWidget*>& actions = {});

// Puts `next` into `holder` in place of `current` (deleted later: the swap
// may run inside a click on one of its buttons) and keeps `next`.
void swapToolPage(QVBoxLayout* holder, TlPage*& current, TlPage* next);

// A round icon button with a tooltip (also its accessible name).
QToolButton* toolIconButton(const QString& objectName, const QString& tip, DeskIcon icon, const QColor& colour,
                            QWidget* parent = nullptr);

} // namespace tillora
