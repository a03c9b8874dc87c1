#pragma once

#include "desk/navigation/nav.h"
#include "desk/manual/user_manual.h"

#include <QStringList>

#include <vector>

namespace tillora {

// The short built-in guide to the desktop program: 17 chapters, in English
// and in Swahili.
//
// Its paragraphs never spell out a screen's title or the key that opens it:
// they name the module, "{screen:<id>}" for its title and "{key:<id>}" for its
// key, and desktopManual() fills them in from the module table, so the guide
// always says what the sidebar and the keys really do.
const std::vector<ManualChapter>& desktopManualSource();
// The Swahili chapters: as many as the English ones, in their order, each with
// as many paragraphs naming the same screens and keys.
const std::vector<SwahiliChapter>& desktopManualSwahiliSource();

// The chapters in a language ("sw" and the like for Swahili, with the English
// chapters' icons and screens; English otherwise) with every screen and key
// filled in from `modules`, a screen by its title as the sidebar shows it in
// that language. A reference the table cannot fill (an unknown id, a key for
// a module without one) is left as it is written and listed in `unresolved`.
std::vector<ManualChapter> desktopManual(const std::vector<DeskModule>& modules, QStringList* unresolved = nullptr,
                                         const QString& language = QStringLiteral("en"));

} // namespace tillora
