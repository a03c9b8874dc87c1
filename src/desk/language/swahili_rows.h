#pragma once

#include "desk/language/swahili.h"

namespace tillora {

// The desk's rows from its screens' names on; tlTrDeskTable holds them
// after the desk's first rows.
std::span<const TlTrRow> tlTrScreenRows();

// The rows of the kit's messages, questions and forms (toasts, yes/no
// questions, form dialogs, the manager-PIN question); tlTrDeskTable holds
// them after the desk's own rows.
std::span<const TlTrRow> tlTrDialogRows();

} // namespace tillora
