#pragma once

#include <QString>

class QObject;

namespace tillora {

// Opens a WhatsApp chat with the phone (in international form) and the text
// filled in, through the platform's one link opener (Files::openLink); when
// the link cannot be opened, the red toast "WhatsApp could
// not be opened on this computer.".
void tlWhatsApp(const QObject* context, const QString& phone, const QString& text);

// Opens the messaging program with an SMS to the phone and the text filled
// in, through the same opener; when it cannot be opened, the red toast "SMS
// could not be opened on this computer.".
void tlSms(const QObject* context, const QString& phone, const QString& text);

} // namespace tillora
