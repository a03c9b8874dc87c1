#include "desk/kit/sheet.h"

#include "desk/kit/modal.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QKeyEvent>

namespace tillora {

DeskSheet::DeskSheet(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setModal(true);
    deskDialogKeys(*this);
}

void DeskSheet::setDefaultAction(QAbstractButton* button) {
    if (!button || button->property("kind").toString() == QLatin1String("danger")) return;
    deskSetDefaultAction(button);
    // Drawn as the default too, as a default push button is.
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setDefault(true);
}

void DeskSheet::keyPressEvent(QKeyEvent* event) {
    // Enter was the kit's to answer (its filter saw it first); what it left
    // is not passed to QDialog, which would press a default push button of
    // its own choosing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tillora
