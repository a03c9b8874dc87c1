/*
 * Carries requests to open screens from anywhere in the program to the main window, and checks the
 * table of modules those requests name. DeskNav holds one pointer to the attached window and
 * forwards to it; without one, open() does nothing and openPage() deletes its screen. Buttons and
 * links look the window up again when they run, so they follow whichever is attached then.
 */
#include "desk/navigation/nav.h"

#include "desk/kit/ui.h"

#include <QAbstractButton>
#include <QHash>
#include <QKeySequence>
#include <QSet>
#include <QWidget>

namespace tillora {

// The flags come in a fixed order, so equal shortcuts give equal text, which
// deskModuleTableProblems compares: F2 with shift gives "Shift+F2".
QString DeskModule::keyLabel() const {
    if (!shortcut) return {};
    QString label;
    if (shortcut->control) label += QStringLiteral("Ctrl+");
    if (shortcut->shift) label += QStringLiteral("Shift+");
    return label + QKeySequence(shortcut->key).toString(QKeySequence::PortableText);
}

// The pointer leads into `modules` itself and holds only while that vector lives and is not
// resized.
const DeskModule* findModule(const std::vector<DeskModule>& modules, const QString& id) {
    for (const DeskModule& m : modules)
        if (m.id == id) return &m;
    return nullptr;
}

std::vector<QString> deskModuleTableProblems(const std::vector<DeskModule>& modules) {
    std::vector<QString> problems;
    QSet<QString> ids;
    QHash<QString, QString> keys;
    for (const DeskModule& m : modules) {
        // A row without an id is named by its quoted title, so the sentences can still point to
        // it.
        const QString name = m.id.isEmpty() ? QStringLiteral("\"%1\"").arg(m.title) : m.id;
        if (m.id.isEmpty()) problems.push_back(QStringLiteral("The row %1 has no id.").arg(name));
        if (m.title.isEmpty()) problems.push_back(QStringLiteral("The row %1 has no title.").arg(name));
        if (m.id != m.id.toLower() || m.id == kDeskPageId)
            problems.push_back(QStringLiteral("The id %1 is not one a row may take.").arg(name));
        if (!m.id.isEmpty() && ids.contains(m.id))
            problems.push_back(QStringLiteral("The id %1 stands on two rows.").arg(m.id));
        ids.insert(m.id);
        if (!m.available()) problems.push_back(QStringLiteral("The row %1 builds no screen.").arg(name));
        if (m.shortcut) {
            const QString key = m.keyLabel();
            // Only the first row on a key is stored, so a third row is reported against the first,
            // not the second.
            if (keys.contains(key))
                problems.push_back(QStringLiteral("The rows %1 and %2 share the key %3.").arg(keys.value(key), name, key));
            else
                keys.insert(key, name);
        }
    }
    return problems;
}

DeskNav& DeskNav::instance() {
    static DeskNav nav;
    return nav;
}

void DeskNav::open(const QString& id, const DeskNavArgs& args) {
    if (target) target->openModule(id, args);
}

bool DeskNav::built(const QString& id) const { return target && target->built(id); }

// Without a window this answers true while built() answers false, so a caller needing both must
// ask both.
bool DeskNav::mayOpen(const QString& id) const { return !target || target->mayOpen(id); }

// Id and arguments are copied into the function, which may outlive the caller's own.
std::function<void()> DeskNav::opener(const QString& id, const DeskNavArgs& args) const {
    if (!built(id)) return {};
    return [id, args] { DeskNav::instance().open(id, args); };
}

void DeskNav::wire(QAbstractButton* button, const QString& id, const DeskNavArgs& args) const {
    if (!button) return;
    // Asked once, at wiring: a button disabled here stays so until other code enables it, and has
    // no click connected.
    const bool can = built(id);
    button->setEnabled(can);
    if (!can) {
        button->setToolTip(tlCaption(button, kNotInThisVersion));
        // A disabled button shows its tooltip only when asked to.
        button->setAttribute(Qt::WA_AlwaysShowToolTips);
        return;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [id, args] { DeskNav::instance().open(id, args); });
}

// Takes over `screen` in either case, so the caller must not use it after a call without a window.
void DeskNav::openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) {
    if (!target) {
        delete screen;
        return;
    }
    target->openPage(title, icon, screen, belongsTo);
}

} // namespace tillora
