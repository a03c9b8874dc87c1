#pragma once

#include "desk/navigation/nav.h"
#include "till/till_search.h"

#include <vector>

namespace tillora {

// Every screen the main window can open, in the order the sidebar, the
// command palette and the staff permission editor list them. Built once on
// first use; the only place that knows every screen.
const std::vector<DeskModule>& deskModules();

// The first row whose id is exactly `id`; none for any other text.
const DeskModule* moduleById(const QString& id);

// Installs what the desk reads from the subsystems above it (the backup and
// update state). Called once at start-up, before the first screen.
void wireDesk();

// Tests: replace the builder of one row (an empty one makes it unavailable);
// the original comes back with restoreDeskModuleBuilders().
void setDeskModuleBuilderForTests(const QString& id, std::function<QWidget*()> builder);
// Tests: one more row at the end of the table, as a new screen's row would
// stand; restoreDeskModuleBuilders() takes it away again.
void addDeskModuleForTests(DeskModule row);
void restoreDeskModuleBuilders();
// Whether every row builds the program's own screen.
bool deskModuleBuildersProduction();

// The program's hooks that wireDesk installs, named so that a test can tell
// them in place: the online upload of each automatic backup and the till's
// interaction alerts by the pharmacy's rules.
void uploadBackupOnline(const QString& archive);
std::vector<CartAlert> pharmacyInteractionAlerts(const std::vector<std::pair<QString, QString>>& medicines);

} // namespace tillora
