#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace tillora {

// Opens a WhatsApp chat with the phone (in international form) and the text
// filled in; when the link cannot be opened, the red toast "WhatsApp could
// not be opened on this computer.".
void tlWhatsApp(const QObject* context, const QString& phone, const QString& text);

// What opens links (the system's default program); tests set their own and
// set none to go back. Answers whether the link was opened.
void setTlLinkOpener(std::function<bool(const QUrl&)> opener);

} // namespace tillora
