#include "app/install_program.h"

#include "admin/backup/backup_data.h"
#include "admin/mpesa_daraja.h"
#include "admin/net_client.h"
#include "app/window.h"
#include "app/modules.h"
#include "app/tillora_desktop.h"
#include "desk/dialogs.h"
#include "desk/selling/mpesa.h"
#include "desk/kit/files.h"
#include "desk/kit/modal.h"
#include "desk/kit/pin_dialog.h"
#include "desk/kit/print.h"
#include "desk/screens/shell.h"
#include "platform/app_folders.h"
#include "platform/app_log.h"
#include "platform/device_id.h"
#include "platform/show_file.h"
#include "platform/printer_list.h"
#include "platform/raw_print.h"
#include "platform/restart.h"
#include "store/api.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/http.h"
#include "store/offline_db.h"
#include "store/reset_codes.h"

#include <memory>

namespace tillora {

// The seams, each with what the program puts behind it:
// - modal questions (DeskDialogs): the kit's manager-approval dialog
// - the kit's dialogs (DeskModal): exec(), no driver
// - save, open and print dialogs (DeskSaveDialog, DeskOpenDialog,
//   DeskPrintDialog) and the backup pages' pickers (BackupFilePickers): the
//   system's dialogs
// - the request road (Api client): the store in this process, every write
//   on the database writer, the window's own connection read-only
//   (OfflineDb::setReadOnly)
// - the online services' client (NetClient): the system's authorities, real
//   time limits, any address
// - the clock (Clock): running; the Device ID (DeviceId): the platform's source
// - the offline reset codes (ResetCodes): the maker's compiled-in key
// - restart (Restart), raw print jobs (RawPrint), the printer list
//   (PrinterList), opening files (Files): real
// - M-Pesa (Mpesa options, DeskMpesa schedule): the real addresses and times
// - folders and assets (AppFolders, Assets roots): the platform's places
// - Qt's message handler: the rotating log in the data folder (AppLog)
// - the window (AppWindow): the automatic backup on close, 20 s at most
// - the root view (TilloraDesktop): the 1.4 s splash and the cross-fade
// - the module table: every row builds its own screen
// - the shell's alerts (DeskShell): loadAlerts
// - wireDesk: the desk's links to the subsystems above it (DeskUpkeep,
//   DeskInvoices, DeskMpesa), the backup upload hook, the interaction check
// Not here: the runner's native window hooks (NativeWindow::setHooks), which
// the Windows runner installs before it starts the app and elsewhere are none.
void installProgram() {
    DeskDialogs::set(std::make_unique<DeskPinDialogs>());
    DeskModal::setDriver({});
    DeskSaveDialog::set(nullptr);
    DeskOpenDialog::set(nullptr);
    DeskPrintDialog::set(nullptr);
    BackupFilePickers::set(nullptr);

    // Every request the screens make is answered in this process by the store.
    Api::setClient(std::make_unique<OfflineHttpClient>());
    OfflineDb::setReadOnly(true);
    NetClient::useProduction();
    Clock::reset();
    DeviceId::setSourceForTests({});
    ResetCodes::setPublicKeyForTests({});
    Restart::setForTests({}, {});
    RawPrint::setSpoolerForTests({});
    PrinterList::setReaderForTests({});
    Files::setLauncherForTests({});
    Mpesa::setOptionsForTests(std::nullopt);
    DeskMpesa::setScheduleForTests(std::nullopt);
    AppFolders::setRoot({});
    Assets::setRoot({});
    AppLog::install();

    // Closing the window makes a fresh backup when the switch is on; the
    // window waits for it up to the close limit.
    AppWindow::setCloseWork(&AppWindow::backupOnClose);
    AppWindow::setCloseLimitForTests(-1);
    TilloraDesktop::setSplashMinimumForTests(-1);
    TilloraDesktop::setCrossFadeForTests(true);
    restoreDeskModuleBuilders();
    DeskShell::setAlertsLoaderForTests({});
    wireDesk();
}

} // namespace tillora
