/*
 * Settles which till this computer or a stored row belongs to: names are trimmed, and one left
 * empty, such as "  ", becomes the main till.
 */
#include "store/till_identity.h"

#include "platform/prefs.h"
#include "store/translatable.h"

namespace tillora {

namespace {

const QString kTillKey = QStringLiteral("till/name");

} // namespace

QString TillIdentity::mainTill() { return TLT("Main till"); }

QString TillIdentity::name() { return ofRow(Prefs::instance().getString(kTillKey)); }

QString TillIdentity::ofRow(const QString& stored) {
    const QString till = stored.trimmed();
    return till.isEmpty() ? mainTill() : till;
}

} // namespace tillora
