// The printer choice the kit declares (desk/kit/print.h), defined here, where
// the business's saved printer and this computer's drawer printer are known.
#include "desk/kit/print.h"
#include "desk/devices/device_settings.h"
#include "desk/printing/print_settings.h"
#include "desk/state.h"
#include "store/db.h"

#include <exception>

namespace tillora {

QString deskDefaultPrinter() {
    QString saved;
    const auto& session = DeskState::instance().session();
    if (session && session->db) {
        // The saved choice only preselects: a settings row that cannot be
        // read leaves the choice to the system's printers, not the print.
        try {
            saved = PrintSettings::load(*session->db, session->businessId).printerUrl.value_or(QString());
        } catch (const std::exception&) {
            saved.clear();
        }
    }
    return deskChoosePrinter(deskPrinters(), saved, DeviceSettings::instance().drawerPrinter);
}

} // namespace tillora
