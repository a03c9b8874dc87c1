/*
 * Helpers that act for a session, and builders of links that open a message already filled in. The
 * session helpers refuse a session without a database before they use its pointer, while the link
 * builders need no session and only assemble text.
 */
#include "desk/session/tools.h"

#include "desk/session/session.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <QUrl>

namespace tillora {

Db& tlWriteDb(const TlSession& session) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    return session.forWrite();
}

void tlAudit(const TlSession& session, const QString& action, const QString& detail) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    DbWriter::write(session.db->path(), [&](Db& db) {
        // Uses the writer's db, not session.db, so the row belongs to the writer's transaction.
        // The job holds the arguments by reference, so they must live until it has run.
        auditRecord(db, action, session.businessId, detail, session.userId, session.userName);
    });
}

QString tlPharmacyName(const TlSession& session) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    const auto row = session.db->queryOne("SELECT companyName FROM businesses WHERE id = ?", {session.businessId});
    if (!row || (*row)["companyName"].is_null()) return QStringLiteral("your pharmacy");
    return textOf((*row)["companyName"]);
}

QString uriComponent(const QString& text) {
    // The characters a URI component keeps as they are, beside letters and digits.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("-_.!~*'()")));
}

QString tlWhatsAppLink(const QString& phone, const QString& message) {
    return QStringLiteral("https://wa.me/") + phoneInternational(phone) + QStringLiteral("?text=") +
           uriComponent(message);
}

QString tlSmsLink(const QString& phone, const QString& message) {
    // Keeps the usual phone punctuation readable: "+254 712" becomes "+254%20712".
    const QString number = QString::fromLatin1(QUrl::toPercentEncoding(phone, QByteArrayLiteral("+-.()")));
    return QStringLiteral("sms:") + number + QStringLiteral("?body=") + uriComponent(message);
}

} // namespace tillora
