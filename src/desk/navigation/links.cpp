/*
 * Turns a phone and a text into a link for the system's opener; a false answer is the one failure
 * noticed here, and it becomes an error toast for `context`.
 */
#include "desk/navigation/links.h"

#include "desk/kit/toast.h"
#include "desk/session/tools.h"
#include "platform/show_file.h"
#include "store/translatable.h"

namespace tillora {

void tlWhatsApp(const QObject* context, const QString& phone, const QString& text) {
    if (!Files::openLink(tlWhatsAppLink(phone, text)))
        tlToast(context, TLT("WhatsApp could not be opened on this computer."), true);
}

void tlSms(const QObject* context, const QString& phone, const QString& text) {
    if (!Files::openLink(tlSmsLink(phone, text)))
        tlToast(context, TLT("SMS could not be opened on this computer."), true);
}

} // namespace tillora
