#pragma once

#include <QString>

namespace tillora {

class Db;
struct TlSession;

// The session's database for a write, checked by TlSession::forWrite; UserError
// "Not signed in" when the session has no database.
Db& tlWriteDb(const TlSession& session);

// One audit row for the session's user and business, committed on the
// database writer; called from a job already on the writer, it joins that
// job's transaction.
void tlAudit(const TlSession& session, const QString& action, const QString& detail);

// The business's "companyName"; "your pharmacy" when the row is missing or the
// name is null (an empty name stays empty).
QString tlPharmacyName(const TlSession& session);

// The WhatsApp chat address for a phone and a message: the number in
// international form ("254" and the 9-digit key) and the message as a URI
// component ("https://wa.me/254712345678?text=Habari%20yako").
QString tlWhatsAppLink(const QString& phone, const QString& message);

// The "sms:" address that opens the messages app with the message ready:
// the phone as given (characters a link cannot carry are escaped) and the
// message as a URI component.
QString tlSmsLink(const QString& phone, const QString& message);

// A text percent-encoded as a URI component (UTF-8; a blank becomes %20).
QString uriComponent(const QString& text);

} // namespace tillora
