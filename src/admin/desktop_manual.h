#pragma once

#include "desk/navigation/nav.h"
#include "desk/manual/user_manual.h"

#include <QStringList>

#include <vector>

namespace tillora {

// The short built-in guide to the desktop program: 17 chapters, English only.
//
// Its paragraphs never spell out a screen's title or the key that opens it:
// they name the module, "{screen:<id>}" for its title and "{key:<id>}" for its
// key, and desktopManual() fills them in from the module table, so the guide
// always says what the sidebar and the keys really do.
const std::vector<ManualChapter>& desktopManualSource();

// The chapters with every screen and key filled in from `modules`. A
// reference the table cannot fill (an unknown id, a key for a module without
// one) is left as it is written and listed in `unresolved`.
std::vector<ManualChapter> desktopManual(const std::vector<DeskModule>& modules, QStringList* unresolved = nullptr);

} // namespace tillora
