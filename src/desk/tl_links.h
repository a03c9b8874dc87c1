#pragma once

#include <QString>

class QObject;

namespace tillora {

// Opens a WhatsApp chat with the phone (in international form) and the text
// filled in, through the platform's one link opener (Files::openLink); when
// the link cannot be opened, the red toast "WhatsApp could
// not be opened on this computer.".
void tlWhatsApp(const QObject* context, const QString& phone, const QString& text);

} // namespace tillora
