#pragma once

// The SMS link: text messages to customers through the SMS gateway's
// messaging API, every attempt logged in sms_log.

#include "store/json.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace tillora {

// The SMS settings of the signed-in business (the settings section "sms"),
// read fresh for every send. The API key is kept sealed by the secret layer
// and opened only to build a request or to fill the masked settings field.
class SmsConfig {
public:
    // The gateway's services; "url" and "sandboxUrl" in the section replace
    // them (a pharmacy's own relay, or a test server).
    static constexpr const char* kLiveUrl = "https://api.africastalking.com";
    static constexpr const char* kSandboxUrl = "https://api.sandbox.africastalking.com";

    explicit SmsConfig(Json section = Json::object());
    // The current section (empty when missing or not an object). Needs a
    // signed-in session.
    static SmsConfig load();
    // Stores the section for the signed-in business; seals an API key held in
    // clear (refuses, UserError, when it cannot be sealed, so it is never
    // stored in clear) and refuses a service address that is not https.
    static void save(Json section);

    bool enabled() const;
    QString username() const;
    // The key in clear; "" when none is stored or a sealed one cannot be
    // opened on this computer.
    QString apiKey() const { return key; }
    QString sender() const;
    bool sandbox() const { return username() == QLatin1String("sandbox"); }
    // Switched on, with a user name and a readable key.
    bool ready() const;
    // The messaging address of the service in use.
    QString messagingUrl() const;
    const Json& map() const { return section; }

private:
    QString text(const char* name) const;

    Json section;
    QString key;
};

// The number a phone is sent to: "+" and phoneInternational of it.
QString smsNumber(const QString& phone);
// Whether a phone can take a message: its key (the last 9 digits of 10 or
// more) is 9 digits starting with 7 or 1, a Kenyan mobile number. Anything
// else (a 5-digit short code, a land line, a foreign number) is not sent.
bool smsNumberValid(const QString& phone);

// Every place holder "{word}" (letters, digits, "_") whose word is among the
// values is replaced by its value; any other stays as written. One pass: a
// value that itself holds "{word}" is not filled again.
QString fillTemplate(const QString& text, const QMap<QString, QString>& values);

class Sms {
public:
    // The status an invalid number is logged with (nothing is sent).
    static QString invalidNumber() { return QStringLiteral("Invalid number"); }
    static QString noConnection() { return QStringLiteral("No internet connection"); }

    // Sends one message and calls `done` with the delivery status, later, on
    // this thread, unless `context` is gone by then; the sms_log row is
    // written either way. Raises IntegrationError "Set up SMS in Online
    // Services first." at once (nothing sent or logged) when the settings
    // are not ready, and UserError without a signed-in session.
    static void send(QObject* context, const QString& phone, const QString& message, const QString& name,
                     std::function<void(const QString& status)> done);

    // The status a gateway's answer gives (see the messaging API): the first
    // recipient's status, else the message data's "Message", else "Failed".
    // An answer that is not a JSON object gives "Failed: " and why.
    static QString statusOf(int httpStatus, const QByteArray& body);
    // Whether a status means the gateway took the message.
    static bool accepted(const QString& status) { return status.toLower().contains(QLatin1String("success")); }
};

} // namespace tillora
