#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tillora {

// The kit's own line icons, drawn at any size in any colour so that they
// follow the palette on every platform.
enum class DeskIcon {
    search,
    calendar,
    dropDown,
    chevronLeft,
    chevronRight,
    check,
    close,
    back,
    person,
    personSearch,
    personOff,
    medicine,
    inbox,
    money,
    chart,
    cart,
    box,
    warning,
    people,
};

QPixmap deskIconPixmap(DeskIcon icon, const QColor& color, int size);
QIcon deskIcon(DeskIcon icon, const QColor& color, int size = 20);

} // namespace tillora
