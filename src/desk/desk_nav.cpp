/*
 * Forwards requests to open a module or page to whatever target is set, and spells out a module's
 * shortcut as text.
 */
#include "desk/desk_nav.h"

#include <QKeySequence>
#include <QWidget>

namespace tillora {

QString DeskModule::keyLabel() const {
    if (!shortcut) return {};
    QString label;
    if (shortcut->control) label += QStringLiteral("Ctrl+");
    if (shortcut->shift) label += QStringLiteral("Shift+");
    return label + QKeySequence(shortcut->key).toString(QKeySequence::PortableText);
}

DeskNav& DeskNav::instance() {
    static DeskNav nav;
    return nav;
}

void DeskNav::open(const QString& id) {
    if (target) target->openModule(id);
}

void DeskNav::openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) {
    // With no target nobody takes the screen over, so it is deleted here and the caller's pointer
    // dangles.
    if (!target) {
        delete screen;
        return;
    }
    target->openPage(title, icon, screen, belongsTo);
}

} // namespace tillora
