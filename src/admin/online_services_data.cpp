/*
 * Keeps the table of text fields behind the Online Services page and turns stored JSON into field
 * text and back. A field's text comes out through onlineFieldStart; edited texts go in through
 * saveOnlineSection, which checks addresses, fills the section's map and passes it to the link's
 * own save. A switch takes a shorter path that starts from the section as stored. Both paths end
 * in store() and return the section read again from DeskSettings, so a caller should keep that
 * result in place of the map it passed in.
 */
#include "admin/online_services_data.h"

#include "admin/etims_config.h"
#include "admin/mpesa_daraja.h"
#include "admin/net_client.h"
#include "admin/backup/online_backup.h"
#include "admin/sms.h"
#include "admin/update_checker.h"
#include "desk/settings.h"
#include "store/db.h"
#include "store/errors.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QUrl>

namespace tillora {

namespace {

QString stored(const Json& map, const QString& key) {
    const auto it = map.find(sstr(key));
    if (it == map.end() || it->is_null()) return QString();
    return textOf(*it);
}

// A JSON null counts as no value, but an empty string is one. With "bhfId" stored as "" the branch
// field shows blank; with it missing or null the field shows its starting text "00".
bool has(const Json& map, const QString& key) {
    const auto it = map.find(sstr(key));
    return it != map.end() && !it->is_null();
}

} // namespace

// The screen walks this list to read the settings and to find a field by its key, so a section
// left out here would be neither loaded nor searched.
const QStringList& onlineSections() {
    static const QStringList list{QStringLiteral("etims"), QStringLiteral("mpesa"), QStringLiteral("sms"),
                                  QLatin1String(OnlineBackupConfig::kSection), QLatin1String(UpdateChecker::kSection)};
    return list;
}

// The table is built on the first call and lives until the program ends, so callers may keep a
// reference or pointer to a field. QT_TRID_NOOP only marks a label for translation; the text held
// here is still the source text. Field keys must differ across all sections, because the screen
// looks them up without naming the section.
const std::vector<OnlineField>& onlineFields(const QString& section) {
    static const std::map<QString, std::vector<OnlineField>> table{
        {QStringLiteral("etims"),
         {{"e_tin", "KRA PIN", "tin", {}},
          {"e_bhf", QT_TRID_NOOP("Branch ID"), "bhfId", "00"},
          {"e_serial", QT_TRID_NOOP("Device serial number (from KRA)"), "serial", {}},
          {"e_url", QT_TRID_NOOP("eTIMS address (sandbox or production)"), "url", QLatin1String(EtimsConfig::kSandboxUrl), false, true},
          {"e_cls", QT_TRID_NOOP("Default item class code"), "itemClass", QLatin1String(EtimsConfig::kDefaultItemClass)}}},
        {QStringLiteral("mpesa"),
         {{"m_key", "Consumer key", "key", {}},
          {"m_secret", "Consumer secret", "secret", {}, true},
          {"m_short", QT_TRID_NOOP("Business short code"), "shortcode", {}},
          {"m_till", QT_TRID_NOOP("Till number (Buy Goods only)"), "till", {}},
          {"m_pass", "Passkey", "passkey", {}, true},
          {"m_cb", QT_TRID_NOOP("Callback address (required by Safaricom)"), "callback", QLatin1String(MpesaConfig::kDefaultCallback),
           false, true}}},
        {QStringLiteral("sms"),
         {{"s_user", QT_TRID_NOOP("Username (\"sandbox\" to test)"), "username", {}},
          {"s_key", QT_TRID_NOOP("API key"), "apiKey", {}, true},
          {"s_from", QT_TRID_NOOP("Sender ID (optional)"), "sender", {}}}},
        {QLatin1String(OnlineBackupConfig::kSection),
         {{"b_url", QT_TRID_NOOP("Upload address"), "url", OnlineBackupConfig::suggestedUrl(), false, true},
          {"b_tok", QT_TRID_NOOP("Access token"), "token", {}, true}}},
        {QLatin1String(UpdateChecker::kSection),
         {{"u_url", QT_TRID_NOOP("Version file address"), "url", UpdateChecker::defaultUrl(), false, true}}},
    };
    // Static because a reference to it is returned: an unknown section gets an empty list that
    // outlives the call.
    static const std::vector<OnlineField> none;
    const auto it = table.find(section);
    return it == table.end() ? none : it->second;
}

QString onlineFieldStart(const QString& section, const Json& map, const OnlineField& field) {
    if (!has(map, field.setting)) return field.start;
    // Only masked fields go past this line. In "mpesa" a masked setting other than "secret" is
    // answered with the passkey, so a third secret there would need its own case.
    if (!field.masked) return stored(map, field.setting);
    // The secrets in clear, as each link opens them.
    if (section == QLatin1String("mpesa"))
        return field.setting == QLatin1String("secret") ? MpesaConfig(map).secret() : MpesaConfig(map).passkey();
    if (section == QLatin1String("sms")) return SmsConfig(map).apiKey();
    if (section == QLatin1String(OnlineBackupConfig::kSection)) return OnlineBackupConfig(map).token();
    // Reached by a masked field whose section has no branch above. A new section with a secret
    // needs one, or its field starts empty.
    return QString();
}

bool onlineSwitchOn(const QString& section, const Json& map) {
    const auto it = map.find("enabled");
    // A value of another type counts as not stored: "enabled": 0 leaves "updates" on and the other
    // sections off.
    const bool isBool = it != map.end() && it->is_boolean();
    if (section == QLatin1String(UpdateChecker::kSection)) return !(isBool && !it->get<bool>());
    return isBool && it->get<bool>();
}

namespace {

// Through the link's own save: its checks and its sealing.
void store(const QString& section, const Json& map) {
    // "updates" has no branch of its own and is written straight to the settings, with no sealing.
    // So is a section name not listed here.
    if (section == QLatin1String("etims"))
        EtimsConfig::save(map);
    else if (section == QLatin1String("mpesa"))
        MpesaConfig::save(map);
    else if (section == QLatin1String("sms"))
        SmsConfig::save(map);
    else if (section == QLatin1String(OnlineBackupConfig::kSection))
        OnlineBackupConfig::save(map);
    else
        DeskSettings::set(section, map);
}

} // namespace

Json saveOnlineSection(const QString& section, Json map, const QMap<QString, QString>& texts) {
    // Values are set by key below, which needs an object; anything else starts over as an empty
    // one.
    if (!map.is_object()) map = Json::object();
    for (const OnlineField& f : onlineFields(section)) {
        // A field missing from `texts` keeps its present text. For a secret that is the opened
        // value, so the map holds it in clear until the link's save seals it.
        const QString text = texts.contains(f.key) ? texts.value(f.key).trimmed() : onlineFieldStart(section, map, f).trimmed();
        // An empty address is allowed. StrictMode makes a malformed address invalid instead of
        // repairing it, so the check judges what was typed. The throw comes before store(), so one
        // bad address leaves the whole section as it was.
        if (f.address && !text.isEmpty()) {
            const QString problem = NetClient::addressProblem(QUrl(text, QUrl::StrictMode));
            if (!problem.isEmpty()) throw UserError(f.label + QStringLiteral(": ") + problem);
        }
        // Only the keys of the section's fields are replaced. Others in the map, such as
        // "enabled", "type" or "cmcKey", go on to the save unchanged.
        map[sstr(f.setting)] = sstr(text);
    }
    store(section, map);
    return DeskSettings::map(section);
}

Json storeOnlineSwitch(const QString& section, bool on) {
    Json map = DeskSettings::map(section);
    // The map still holds its secrets as stored, while saveOnlineSection passes them in clear, so
    // a link's save has to accept both forms.
    map["enabled"] = on;
    store(section, map);
    return DeskSettings::map(section);
}

QString onlineSwitchToast(const QString& section, bool on) {
    // The keys must match the names in onlineSections(); a section missing here would give a toast
    // with an empty name.
    static const QMap<QString, QString> names{{QStringLiteral("etims"), QStringLiteral("KRA eTIMS")},
                                              {QStringLiteral("mpesa"), TLT("M-Pesa payment prompt")},
                                              {QStringLiteral("sms"), QStringLiteral("SMS")},
                                              {QStringLiteral("online_backup"), TLT("Online backup")},
                                              {QStringLiteral("updates"), TLT("Update alerts")}};
    // Looked up whole by the toast, with the service's name in the window's language.
    return tlFill(on ? TLT("%1 switched on.") : TLT("%1 switched off."), {tlCaption(nullptr, names.value(section))});
}

QString smsTestMessage(const QString& pharmacyName) {
    return QStringLiteral("Tillora test message from ") + pharmacyName + QLatin1Char('.');
}

} // namespace tillora
