#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tillora::test {

// The widgets a screen reader meets under `root`, walked through the
// accessibility tree as one does: the first editable one (a text, a number,
// a pick list) whose name is `name`, or none.
inline QWidget* accessibleField(QWidget* root, const QString& name) {
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(root);
    if (!top) return nullptr;
    QList<QAccessibleInterface*> open{top};
    while (!open.isEmpty()) {
        QAccessibleInterface* at = open.takeFirst();
        const QAccessible::Role role = at->role();
        if ((role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox) &&
            at->text(QAccessible::Name) == name)
            return qobject_cast<QWidget*>(at->object());
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface* child = at->child(i)) open << child;
    }
    return nullptr;
}

// The names of the editable widgets under `root`, for a failure's message.
inline QStringList accessibleFieldNames(QWidget* root) {
    QStringList names;
    QList<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(root)};
    while (!open.isEmpty()) {
        QAccessibleInterface* at = open.takeFirst();
        if (!at) continue;
        const QAccessible::Role role = at->role();
        if (role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox)
            names << at->text(QAccessible::Name);
        for (int i = 0; i < at->childCount(); ++i) open << at->child(i);
    }
    return names;
}

} // namespace tillora::test
