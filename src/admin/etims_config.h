#pragma once

#include "store/json.h"

#include <QString>

namespace tillora {

// The eTIMS settings of the signed-in business (the settings section
// "etims"), read fresh for every operation. The cmcKey is kept sealed by the
// secret layer and opened only to build a request.
class EtimsConfig {
public:
    // The tax authority's sandbox service; the production address is typed
    // on the Online Services page.
    static constexpr const char* kSandboxUrl = "https://etims-api-sbx.kra.go.ke/etims-api";
    static constexpr const char* kDefaultItemClass = "5110170000";
    // Which sales the start-up and tick sweep queues: those of the business
    // with an id above "after". Kept in a settings section of its own, so that
    // saving the settings never moves it back.
    static constexpr const char* kSweepSection = "etims_sweep";

    explicit EtimsConfig(Json section = Json::object());
    // The current section (an empty one when missing, unreadable or not an
    // object). Needs a signed-in session.
    static EtimsConfig load();
    // Stores the section for the signed-in business: refuses (UserError) an
    // address that is not https; seals a cmcKey held in clear (refuses when
    // it cannot be sealed, so it is never stored in clear); drops the stored
    // cmcKey when the PIN, branch, serial or address changes; and when the link
    // is switched on here, records which sales it covers: those made from now.
    static void save(Json section);

    bool enabled() const;
    QString tin() const;
    QString branch() const;
    QString serial() const;
    QString baseUrl() const;
    QString itemClass() const;
    // The key in clear; "" when none is stored or a sealed one cannot be
    // opened on this computer (see keyUnreadable).
    QString cmcKey() const;
    bool keyUnreadable() const { return unreadable; }
    const Json& map() const { return section; }

    // Switched on, with PIN, serial and a readable key, and an https address.
    bool ready() const;
    // Why the link cannot send ("" when ready), in words for the user.
    QString notReadyReason() const;

    // The line the queue page shows when the link is off or not initialised.
    static QString offText();

private:
    QString text(const char* key) const;

    Json section;
    QString key;
    bool unreadable = false;
};

} // namespace tillora
