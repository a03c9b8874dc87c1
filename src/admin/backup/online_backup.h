#pragma once

// The online copy of the backups: each archive the automatic backup has just
// written is posted to the owner's server, streamed from its file.

#include "store/json.h"
#include "store/translatable.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tillora {

// The settings section "online_backup" of the signed-in business. The access
// token is kept sealed by the secret layer and opened only to build the
// request or to fill the masked settings field.
class OnlineBackupConfig {
public:
    static constexpr const char* kSection = "online_backup";
    // The upload address the settings page offers when none is stored.
    static QString suggestedUrl();

    explicit OnlineBackupConfig(Json section = Json::object());
    // The current section (empty when missing or not an object). Needs a
    // signed-in session.
    static OnlineBackupConfig load();
    // Stores the section: refuses (UserError) an address that is not https
    // and seals a token held in clear (refused when it cannot be sealed, so
    // it is never stored in clear; a sealed one is stored as it is).
    static void save(Json section);

    // On only when stored as the boolean true.
    bool enabled() const;
    QString url() const;
    // The token in clear; "" when none is stored or a sealed one cannot be
    // opened on this computer (see tokenUnreadable).
    QString token() const { return tokenValue; }
    bool tokenUnreadable() const { return unreadable; }
    // The time and outcome of the last upload the server answered.
    QString last() const;
    // The time and outcome of the last upload that failed, in any way, since
    // the last one that was taken; "" when the last one was taken.
    QString lastFailure() const;
    const Json& map() const { return section; }

private:
    QString text(const char* name) const;

    Json section;
    QString tokenValue;
    bool unreadable = false;
};

class OnlineBackup {
public:
    // The outcomes that are always worded the same.
    static QString offText() { return TLT("Online backup is off."); }
    static QString offlineText() { return TLT("No internet connection; will try with the next backup."); }

    // Posts the archive (multipart: the text field "pharmacy" and the file
    // part "backup") to the stored address with the Bearer token and the
    // Device ID, and runs `done` with the outcome, once, on this thread,
    // unless `context` is gone by then (at once when nothing is sent). An
    // answer from the server is stored as "last"; every failure as
    // "lastFailure", which a later upload that is taken clears. Never raises.
    static void upload(const QString& archive, QObject* context, std::function<void(const QString&)> done = {});
};

} // namespace tillora
