#pragma once

#include "desk/kit/desk_icons.h"

#include <QColor>
#include <QString>

#include <vector>

namespace tillora {

// One thing in the pharmacy that needs doing today.
struct DeskAlert {
    QString title;
    QString detail;
    DeskIcon icon = DeskIcon::warning;
    QColor color;
    QString module; // the module that deals with it
    bool urgent = false;
};

// The preference holding the address of the download site that the New
// version alert names when the version file carries no notes.
inline constexpr const char* kUpdateDownloadSiteKey = "update_download_site";

// The attention list of the signed-in user's business, urgent alerts first.
// Reads only. Raises (UserError or DbError) when there is no session or a
// statement fails; the caller keeps its previous list then.
std::vector<DeskAlert> loadAlerts();

} // namespace tillora
