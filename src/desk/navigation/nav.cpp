#include "desk/navigation/nav.h"

#include <QAbstractButton>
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

const DeskModule* findModule(const std::vector<DeskModule>& modules, const QString& id) {
    for (const DeskModule& m : modules)
        if (m.id == id) return &m;
    return nullptr;
}

DeskNav& DeskNav::instance() {
    static DeskNav nav;
    return nav;
}

void DeskNav::open(const QString& id, const DeskNavArgs& args) {
    if (target) target->openModule(id, args);
}

bool DeskNav::built(const QString& id) const { return target && target->built(id); }

bool DeskNav::mayOpen(const QString& id) const { return !target || target->mayOpen(id); }

std::function<void()> DeskNav::opener(const QString& id, const DeskNavArgs& args) const {
    if (!built(id)) return {};
    return [id, args] { DeskNav::instance().open(id, args); };
}

void DeskNav::wire(QAbstractButton* button, const QString& id, const DeskNavArgs& args) const {
    if (!button) return;
    const bool can = built(id);
    button->setEnabled(can);
    if (!can) {
        button->setToolTip(kNotInThisVersion);
        // A disabled button shows its tooltip only when asked to.
        button->setAttribute(Qt::WA_AlwaysShowToolTips);
        return;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [id, args] { DeskNav::instance().open(id, args); });
}

void DeskNav::openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) {
    if (!target) {
        delete screen;
        return;
    }
    target->openPage(title, icon, screen, belongsTo);
}

} // namespace tillora
