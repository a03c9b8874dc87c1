/*
 * Reads and stores the eTIMS settings section as a value object. The constructor opens the sealed
 * key once, and the getters normalise the raw JSON each time they are asked, so callers compare
 * and send trimmed values. Saving runs in a fixed order: check the address, seal the key, compare
 * with the stored section, then write. Whether the link can send is worked out in one place, as a
 * reason text that is empty when nothing stands in the way.
 */
#include "admin/etims_config.h"

#include "admin/net_client.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "platform/secrets.h"
#include "store/db_writer.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QUrl>

namespace tillora {

// Anything but a JSON object becomes an empty object, so the getters can look up members without
// checking the type again.
EtimsConfig::EtimsConfig(Json map) : section(map.is_object() ? std::move(map) : Json::object()) {
    const QString stored = text("cmcKey");
    if (stored.isEmpty() || !Secrets::isProtected(stored)) {
        // A value stored in clear is read as it is and sealed at the next save.
        key = stored;
        return;
    }
    // A sealed key that won't open leaves the key empty and sets the flag, which lets
    // notReadyReason tell this case from a key that was never stored.
    if (const auto open = Secrets::unprotect(stored))
        key = QString::fromUtf8(*open);
    else
        unreadable = true;
}

EtimsConfig EtimsConfig::load() { return EtimsConfig(DeskSettings::map(QStringLiteral("etims"))); }

// The map replaces the whole stored section and is not merged into it, so a caller must pass the
// members it wants to keep. Every refusal throws before the write, which leaves the old settings
// as they were.
void EtimsConfig::save(Json map) {
    if (!map.is_object()) map = Json::object();
    const TlSession* session = &signedIn();
    // Built before the key is sealed below, so its cmcKey() is the clear text whether the map came
    // in with a clear or a sealed key.
    const EtimsConfig typed(map);
    if (map.contains("url")) {
        const QString problem = NetClient::addressProblem(QUrl(typed.baseUrl(), QUrl::StrictMode));
        if (!problem.isEmpty())
            throw UserError(tlFill(TLT("eTIMS address: %1"), {problem}));
    }
    if (map.contains("cmcKey") && map["cmcKey"].is_string()) {
        const QString stored = qstr(map["cmcKey"].get<std::string>());
        if (!stored.isEmpty() && !Secrets::isProtected(stored)) {
            const auto sealed = Secrets::protect(stored.toUtf8());
            if (!sealed) throw UserError(TLT("The CMC key could not be stored safely on this computer."));
            map["cmcKey"] = sstr(*sealed);
        }
    }
    const EtimsConfig before = EtimsConfig::load();
    // The CMC key belongs to the PIN, branch, serial and service it was issued
    // for: once any of them changes, the key is dropped (a sandbox key never
    // reaches production) and the device must be initialised again. A key
    // given with this save (the initialisation's own) is kept.
    const bool sameKey = !typed.cmcKey().isEmpty() && typed.cmcKey() == before.cmcKey();
    // Both sides went through the getters, so a change of case in the PIN, outer spaces or a
    // trailing slash on the address does not cost the device its key.
    if (sameKey && (typed.tin() != before.tin() || typed.serial() != before.serial() ||
                    typed.branch() != before.branch() || typed.baseUrl() != before.baseUrl())) {
        map.erase("cmcKey");
        map.erase("initialised_at");
    }
    const bool wasOn = before.enabled();
    const std::string settingsKey = DeskSettings::key(QStringLiteral("etims"));
    const std::string sweepKey = DeskSettings::key(QLatin1String(kSweepSection));
    const int64_t businessId = session->businessId;
    const bool switchedOn = typed.enabled() && !wasOn;
    // The settings and the sweep's starting point go through one write call. If the newest sale is
    // 41, "after" becomes 41 and sale 42 is the first one covered; with no sales MAX gives null
    // and the mark is 0. Saving again while the link is on leaves the mark alone.
    DbWriter::write(session->db->path(), [&](Db& db) {
        DeskSettings::setOn(db, settingsKey, map);
        if (switchedOn) {
            const Json last = db.scalar("SELECT MAX(id) FROM sales WHERE business_id = ?", {businessId});
            DeskSettings::setOn(db, sweepKey, Json{{"after", last.is_null() ? 0 : asInt(last)}});
        }
    });
}

QString EtimsConfig::text(const char* name) const {
    const auto it = section.find(name);
    if (it == section.end() || it->is_null()) return QString();
    return textOf(*it);
}

// Only a JSON true switches the link on; a missing member, the number 1 or the text "true" counts
// as off.
bool EtimsConfig::enabled() const {
    const auto it = section.find("enabled");
    return it != section.end() && it->is_boolean() && it->get<bool>();
}

QString EtimsConfig::tin() const { return text("tin").trimmed().toUpper(); }

// The default covers a missing or null branch only; an empty text stays empty.
QString EtimsConfig::branch() const {
    return section.contains("bhfId") && !section["bhfId"].is_null() ? text("bhfId").trimmed() : QStringLiteral("00");
}

QString EtimsConfig::serial() const { return text("serial").trimmed(); }

QString EtimsConfig::baseUrl() const {
    if (!section.contains("url") || section["url"].is_null()) return QLatin1String(kSandboxUrl);
    QString url = text("url");
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QString EtimsConfig::itemClass() const {
    return section.contains("itemClass") && !section["itemClass"].is_null() ? text("itemClass")
                                                                            : QLatin1String(kDefaultItemClass);
}

QString EtimsConfig::cmcKey() const { return key; }

bool EtimsConfig::ready() const { return notReadyReason().isEmpty(); }

QString EtimsConfig::offText() {
    return QStringLiteral("eTIMS is off or not initialised. Set it up in Online Services.");
}

QString EtimsConfig::notReadyReason() const {
    if (!enabled()) return offText();
    // Must come before the test for an empty key: an unreadable key is empty too, and the user
    // would get the general text instead of being told to initialise again.
    if (unreadable)
        return QStringLiteral("The saved CMC key cannot be read on this computer. Initialise the device again in "
                              "Online Services.");
    if (tin().isEmpty() || serial().isEmpty() || key.isEmpty()) return offText();
    const QString problem = NetClient::addressProblem(QUrl(baseUrl(), QUrl::StrictMode));
    if (!problem.isEmpty()) return QStringLiteral("eTIMS address: ") + problem + QStringLiteral(" Correct it in Online Services.");
    return QString();
}

} // namespace tillora
