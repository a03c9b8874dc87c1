// The export gate the kit declares (desk/kit/files.h), defined here, where the
// rights and the manager's PIN are known: the kit asks, the session answers.
#include "desk/kit/files.h"
#include "desk/kit/toast.h"
#include "desk/session/perms.h"
#include "store/translatable.h"

namespace tillora {

namespace {
const QString kNotAllowed = TLT("Your account is not allowed to export. Ask the owner.");
}

std::optional<DeskExportPass> deskMayExport(const QObject* context, const QString& what) {
    const QObject* asking = context ? context : deskToastHost();
    const QString right = deskRightKey(DeskRight::exportLists);
    // The question names what is being written: the right's own name speaks
    // of spreadsheets, a PDF, a printed file or a backup is asked for as what
    // it is.
    const bool sheet = what.isEmpty() || what.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
                       what.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const QString label = sheet ? DeskPerms::actionLabel(right) : TLT("Saving pharmacy data to a file");
    if (DeskPerms::check(asking, right, what, label)) return DeskExportPass();
    deskToast(kNotAllowed, true);
    return std::nullopt;
}

} // namespace tillora
