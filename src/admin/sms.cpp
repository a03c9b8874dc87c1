/*
 * Reads and stores the SMS settings, checks phone numbers, fills message templates and posts
 * single messages to the gateway. A send loads the settings, builds a form-encoded request and
 * hands it to NetClient; statusOf turns the gateway's answer into a status text. Once the settings
 * have passed, the outcomes, an invalid number included, meet in one closure that writes the
 * sms_log row first and calls the caller back second. The API key is opened when the settings are
 * read, sealed when they are saved, and blanked out of what is logged.
 */
#include "admin/sms.h"

#include "admin/net_client.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "platform/secrets.h"
#include "store/db_writer.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace tillora {

namespace {

// Limits in milliseconds handed to NetClient with the request: 15 seconds to connect, 30 for the
// answer.
constexpr int kConnectMs = 15000;
constexpr int kAnswerMs = 30000;

// The form body, fields in the given order, each value percent-encoded as a
// whole: "+" goes as %2B and a space as %20, so no server reads a "+" as a
// blank.
QByteArray formBody(const std::vector<std::pair<QByteArray, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // The body is still empty only before the first field, so the separator goes between
        // fields and not in front. For example, "to" with "+254" and "message" with "a b" give
        // to=%2B254&message=a%20b. Names are written unencoded and must therefore be plain words.
        if (!body.isEmpty()) body += '&';
        body += name + '=' + value.toUtf8().toPercentEncoding();
    }
    return body;
}

// Text that may reach the log, with every copy of the key blanked out.
QString withoutKey(QString text, const QString& key) {
    // An empty key would match between all characters and fill the text with stars, and a very
    // short one would blank out ordinary words, so keys under four characters are not searched
    // for.
    if (key.size() >= 4) text.replace(key, QStringLiteral("***"));
    return text;
}

} // namespace

// A map that is not an object becomes an empty one, so the lookups in the section can rely on
// having an object.
SmsConfig::SmsConfig(Json map) : section(map.is_object() ? std::move(map) : Json::object()) {
    const QString stored = textOf(section, "apiKey").trimmed();
    if (stored.isEmpty() || !Secrets::isProtected(stored)) {
        // A key stored in clear is read as it is and sealed at the next save.
        key = stored;
        return;
    }
    // When the seal cannot be opened the key stays empty. The sealed text is not used in its
    // place, so ready() is false and Sms::send raises before building a request.
    if (const auto open = Secrets::unprotect(stored)) key = QString::fromUtf8(*open).trimmed();
}

SmsConfig SmsConfig::load() { return SmsConfig(DeskSettings::map(QStringLiteral("sms"))); }

// The addresses are checked and the key sealed before the one write at the end, so a refusal
// leaves the stored section as it was.
void SmsConfig::save(Json map) {
    if (!map.is_object()) map = Json::object();
    for (const char* address : {"url", "sandboxUrl"}) {
        const QString typed = textOf(map, address).trimmed();
        // A blank address is allowed, because messagingUrl then falls back to the built-in one.
        if (typed.isEmpty()) continue;
        const QString problem = NetClient::addressProblem(QUrl(typed, QUrl::StrictMode));
        if (!problem.isEmpty()) throw UserError(tlFill(TLT("SMS address: %1"), {problem}));
    }
    const QString stored = textOf(map, "apiKey").trimmed();
    // A key that is already sealed is stored unchanged. Sealing it again would leave the
    // constructor, which opens one layer, with sealed text as the key.
    if (!stored.isEmpty() && !Secrets::isProtected(stored)) {
        const auto sealed = Secrets::protect(stored.toUtf8());
        if (!sealed) throw UserError(TLT("The SMS API key could not be stored safely on this computer."));
        map["apiKey"] = sstr(*sealed);
    }
    DeskSettings::set(QStringLiteral("sms"), map);
}

QString SmsConfig::text(const char* name) const { return textOf(section, name).trimmed(); }

bool SmsConfig::enabled() const {
    const auto it = section.find("enabled");
    // Only a JSON true switches SMS on; a missing entry, the number 1 or the text "true" counts as
    // off. The type is tested first because get<bool> throws on other types.
    return it != section.end() && it->is_boolean() && it->get<bool>();
}

QString SmsConfig::username() const { return text("username"); }
QString SmsConfig::sender() const { return text("sender"); }

bool SmsConfig::ready() const { return enabled() && !username().isEmpty() && !key.isEmpty(); }

// The user name "sandbox" selects the sandbox address, any other the live one. Trailing slashes
// are removed from the base, so one typed with a slash at its end does not give a double slash
// before the path.
QString SmsConfig::messagingUrl() const {
    QString base = text(sandbox() ? "sandboxUrl" : "url");
    if (base.isEmpty()) base = QString::fromLatin1(sandbox() ? kSandboxUrl : kLiveUrl);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/version1/messaging");
}

QString smsNumber(const QString& phone) { return QStringLiteral("+") + phoneInternational(phone); }

bool smsNumberValid(const QString& phone) {
    const QString key = phoneKey(phone);
    // The length is tested first, so front() is not reached on an empty key.
    return key.size() == 9 && (key.front() == QLatin1Char('7') || key.front() == QLatin1Char('1'));
}

QString fillTemplate(const QString& text, const QMap<QString, QString>& values) {
    static const QRegularExpression holder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    auto it = holder.globalMatch(text);
    // Copies the text between matches, then the value or the untouched place holder. In "Hi
    // {name}, {x}" with name = Ann, the first match spans 3 to 9: "Hi " and "Ann" are added and
    // from becomes 9. {x} has no value and is copied back, giving "Hi Ann, {x}".
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const auto value = values.constFind(m.captured(1));
        out += value != values.constEnd() ? *value : m.captured(0);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString Sms::statusOf(int httpStatus, const QByteArray& body) {
    // The last argument turns parse exceptions off; a body that is not JSON comes back as a
    // discarded value.
    const Json answer = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return QStringLiteral("Failed: the gateway's answer could not be read (HTTP %1)").arg(httpStatus);
    const auto data = answer.find("SMSMessageData");
    if (data == answer.end() || !data->is_object()) return QStringLiteral("Failed");
    const auto recipients = data->find("Recipients");
    // An empty list of recipients falls through to "Message" below, but a first recipient without
    // a status gives "Failed" and "Message" is not looked at. The first one is enough because send
    // puts a single number in the request.
    if (recipients != data->end() && recipients->is_array() && !recipients->empty()) {
        const Json& first = recipients->front();
        const auto status = first.is_object() ? first.find("status") : first.end();
        if (first.is_object() && status != first.end() && !status->is_null()) return textOf(*status);
        return QStringLiteral("Failed");
    }
    const auto message = data->find("Message");
    if (message != data->end() && !message->is_null()) return textOf(*message);
    return QStringLiteral("Failed");
}

void Sms::send(QObject* context, const QString& phone, const QString& message, const QString& name,
               std::function<void(const QString& status)> done) {
    const TlSession* session = &signedIn();
    const SmsConfig config = SmsConfig::load();
    if (!config.ready()) throw IntegrationError(TLT("Set up SMS in Online Services first."));

    // Copied now because finish runs on a later turn of the loop, when the session may have
    // changed or ended.
    Db* db = session->db;
    const int64_t business = session->businessId;
    const QString user = session->userName;
    const QString number = smsNumber(phone);
    const QString key = config.apiKey();
    QPointer<QObject> caller(context);
    // Writes the attempt's row, then tells the caller (when still there).
    auto finish = [=](const QString& status, const QByteArray& response) {
        const QString logged = withoutKey(status, key);
        const auto& now = DeskState::instance().session();
        // Signed out or another database opened meanwhile: the row has no
        // place to go, and the caller learns the status all the same.
        if (now && now->db == db && now->businessId == business) {
            const Args row = {business, sstr(number), sstr(name), sstr(message), sstr(logged),
                              sstr(withoutKey(QString::fromUtf8(response), key)), sstr(user), sstr(tlNow())};
            DbWriter::write(db->path(), [&row](Db& w) {
                w.run("INSERT INTO sms_log (business_id, phone, name, message, status, response, sent_by, "
                      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      row);
            });
        }
        if (caller && done) done(logged);
    };

    // Calling finish directly would run done before send returned. A caller that starts its next
    // message from done would then nest one send inside another for each bad number in a row.
    if (!smsNumberValid(phone)) {
        // Logged on the next turn of the loop, as every other outcome is.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [finish] { finish(invalidNumber(), {}); },
                                  Qt::QueuedConnection);
        return;
    }

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(config.messagingUrl(), QUrl::StrictMode);
    request.headers.emplace_back("apiKey", sstr(key));
    request.headers.emplace_back("Accept", "application/json");
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    std::vector<std::pair<QByteArray, QString>> fields = {
        {"username", config.username()}, {"to", number}, {"message", message}};
    // Without a sender the field is left out altogether, not sent blank.
    if (!config.sender().isEmpty()) fields.emplace_back("from", config.sender());
    request.body = formBody(fields);
    NetClient::Limits limits;
    limits.connectMs = kConnectMs;
    limits.answerMs = kAnswerMs;
    // The application, not the caller, holds the request: a screen closed
    // meanwhile still leaves its log row.
    NetClient::send(request, limits, QCoreApplication::instance(), [finish](const NetAnswer& a) {
        using O = NetAnswer::Outcome;
        switch (a.outcome) {
        // The reminders screen compares the status with this exact text to stop its run, so no
        // detail is added to it.
        case O::noConnection: finish(noConnection(), {}); return;
        case O::insecure: finish(QStringLiteral("Failed: the secure connection could not be checked"), {}); return;
        case O::refused: finish(QStringLiteral("Failed: ") + a.detail, {}); return;
        // A timeout logs a.body along with the status; the other failures here log an empty
        // response.
        case O::timedOut: finish(QStringLiteral("Failed: the gateway did not answer in time"), a.body); return;
        case O::tooLarge: finish(QStringLiteral("Failed: the gateway's answer was too large"), {}); return;
        case O::answered: break;
        }
        // An answer in readable JSON is judged by its content alone. The HTTP status appears only
        // in the text for an unreadable one.
        finish(statusOf(a.status, a.body), a.body);
    });
}

} // namespace tillora
