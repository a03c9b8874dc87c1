#pragma once

// What the Online Services page shows and stores, without widgets: the five
// settings sections of the online links, their fields and how each is stored.

#include "store/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace tillora {

// One text field of a section.
struct OnlineField {
    QString key;     // the page's own name of the field ("e_tin")
    QString label;
    QString setting; // the key in the section
    QString start;   // shown when the section holds no value
    bool masked = false;
    bool address = false; // must be an https address when not empty
};

// The sections in page order: "etims", "mpesa", "sms", "online_backup", "updates".
const QStringList& onlineSections();
const std::vector<OnlineField>& onlineFields(const QString& section);

// The text a field starts from: the section's value, or the field's starting
// text when the section has none. A secret shows in clear (it is shown only
// in a masked field), never in its sealed form: a sealed value that cannot
// be opened on this computer starts empty.
QString onlineFieldStart(const QString& section, const Json& map, const OnlineField& field);

// Whether the section's switch shows on: "updates" unless stored as false,
// the others only when stored as true.
bool onlineSwitchOn(const QString& section, const Json& map);

// Stores the section: every field's text, blanks around removed, into the
// map under its key, then the whole map through the link's own save (which
// checks the addresses and seals the secrets). Gives the section as stored.
// Raises UserError for an address that is not https.
Json saveOnlineSection(const QString& section, Json map, const QMap<QString, QString>& texts);

// Stores the switch of a section at once, into the section as stored (typed
// but unsaved fields stay unsaved). Gives the section as stored.
Json storeOnlineSwitch(const QString& section, bool on);

// The toast for a switch stored: "KRA eTIMS switched on." and the like.
QString onlineSwitchToast(const QString& section, bool on);

// The test message of the SMS section.
QString smsTestMessage(const QString& pharmacyName);

} // namespace tillora
