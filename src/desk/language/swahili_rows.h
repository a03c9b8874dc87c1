#pragma once

#include "desk/language/swahili.h"

namespace tillora {

// The rows of the kit's messages, questions and forms (toasts, yes/no
// questions, form dialogs, the manager-PIN question); tlTrDeskTable holds
// them after the desk's own rows.
std::span<const TlTrRow> tlTrDialogRows();

} // namespace tillora
