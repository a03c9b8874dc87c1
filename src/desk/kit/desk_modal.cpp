#include "desk/kit/desk_modal.h"

#include <QDialog>

namespace tillora {

namespace {
DeskModal::Driver& driverSlot() {
    static DeskModal::Driver d;
    return d;
}
} // namespace

int DeskModal::exec(QDialog& dialog) {
    if (!driverSlot()) return dialog.exec();
    // A copy: the driver may install another driver for the dialogs it opens.
    const Driver driver = driverSlot();
    dialog.setResult(QDialog::Rejected);
    driver(dialog);
    const int result = dialog.result();
    if (dialog.isVisible()) dialog.hide();
    return result;
}

void DeskModal::setDriver(Driver driver) { driverSlot() = std::move(driver); }

bool DeskModal::driven() { return static_cast<bool>(driverSlot()); }

} // namespace tillora
