/*
 * Opens a WhatsApp chat link through one replaceable opener kept for the whole program, and
 * reports a failed opening as a toast.
 */
#include "desk/tl_links.h"

#include "desk/kit/desk_toast.h"
#include "desk/tl_tools.h"

#include <QDesktopServices>

namespace tillora {

namespace {
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> open;
    return open;
}
} // namespace

void setTlLinkOpener(std::function<bool(const QUrl&)> open) { opener() = std::move(open); }

void tlWhatsApp(const QObject* context, const QString& phone, const QString& text) {
    const QUrl link(tlWhatsAppLink(phone, text));
    // Until an opener is set the std::function is empty and tests false, so QDesktopServices takes
    // the link.
    const bool opened = opener() ? opener()(link) : QDesktopServices::openUrl(link);
    if (!opened) tlToast(context, QStringLiteral("WhatsApp could not be opened on this computer."), true);
}

} // namespace tillora
