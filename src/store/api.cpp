/*
 * Builds the requests that screens make to the store and turns each answer into JSON or an
 * ApiException. A call assembles an HttpRequest with its address and headers, hands it to the one
 * client kept in clientSlot, and passes the response through decode. The OnWriter variants differ
 * only in going through sendOnWriter instead of send. BusinessInfoProvider stands apart: it reads
 * the database directly and keeps its result, even an empty one, until markStale is called.
 */
#include "store/api.h"

#include "platform/secrets.h"
#include "store/api_config.h"
#include "store/db.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/request_answers.h"
#include "store/till_identity.h"

namespace tillora {

namespace {

std::unique_ptr<HttpClient>& clientSlot() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

// A space becomes "+", which stays unambiguous because a typed plus is already encoded as %2B: the
// value "a b+c" goes out as "a+b%2Bc".
QByteArray formEncode(const FormFields& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(QString::fromStdString(k)).replace("%20", "+");
        out += '=';
        out += QUrl::toPercentEncoding(QString::fromStdString(v)).replace("%20", "+");
    }
    return out;
}

} // namespace

std::string getAuthToken() { return "Bearer " + SignInToken::load().toStdString(); }

// The slash is added here, so a path starting with its own slash would give a double one.
QUrl Api::u(const QString& path) { return QUrl(QString::fromStdString(APIConfig::url()) + QLatin1Char('/') + path); }

// The default client is made on first use. The reference dies when setClient replaces the client,
// so fetch it for each request rather than keeping it.
HttpClient& Api::client() {
    auto& c = clientSlot();
    if (!c) c = std::make_unique<OfflineHttpClient>();
    return *c;
}

void Api::setClient(std::unique_ptr<HttpClient> client) { clientSlot() = std::move(client); }

// An empty slot counts as production, because the next client() call would fill it with the
// OfflineHttpClient.
bool Api::production() { return !clientSlot() || dynamic_cast<OfflineHttpClient*>(clientSlot().get()); }

Headers Api::headers(bool json) {
    Headers h = {{"Authorization", getAuthToken()},
                 {"Accept", "application/json"},
                 {kTillHeader, TillIdentity::name().toStdString()}};
    if (json) h.emplace_back("Content-Type", "application/json");
    return h;
}

Json Api::send(HttpRequest request) { return decode(client().send(request)); }

Json Api::get(const QString& path) {
    HttpRequest r;
    r.method = "GET";
    r.url = u(path);
    r.headers = headers();
    return send(std::move(r));
}

namespace {

HttpRequest jsonPost(const QString& path, const Json& map) {
    HttpRequest r;
    r.method = "POST";
    r.url = Api::u(path);
    r.headers = Api::headers(true);
    // With the replace handler, invalid UTF-8 in a string turns into the replacement character;
    // the default handler would throw.
    r.body = QByteArray::fromStdString(map.dump(-1, ' ', false, Json::error_handler_t::replace));
    return r;
}

} // namespace

Json Api::post(const QString& path, const Json& map) { return send(jsonPost(path, map)); }

Json Api::postOnWriter(const QString& path, const Json& map, const std::function<void(Db&)>& before,
                       const QString& requestId) {
    HttpRequest request = jsonPost(path, map);
    if (!requestId.isEmpty()) request.headers.emplace_back(kRequestIdHeader, requestId.toStdString());
    return decode(client().sendOnWriter(request, before));
}

Json Api::put(const QString& path, const Json& map) {
    // Anything but an object is replaced by an empty one, since a string key cannot be set on an
    // array or a plain value. The caller's map is left unchanged.
    Json copy = map.is_object() ? map : Json::object();
    copy["_method"] = "put";
    return post(path, copy);
}

Json Api::del(const QString& path) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = u(path);
    r.headers = headers();
    return send(std::move(r));
}

Json Api::form(const QString& path, const FormFields& fields, bool asPut) {
    HttpRequest r;
    r.method = "POST";
    r.url = u(path);
    // No Content-Type is set here; the multipart flag tells the client what kind of body the
    // fields make.
    r.headers = headers();
    r.multipart = true;
    r.fields = fields;
    if (asPut) r.fields.emplace_back("_method", "put");
    return send(std::move(r));
}

namespace {

HttpRequest publicForm(const QString& path, const FormFields& fields) {
    HttpRequest r;
    r.method = "POST";
    r.url = Api::u(path);
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                 {kTillHeader, TillIdentity::name().toStdString()}};
    r.body = formEncode(fields);
    return r;
}

} // namespace

Json Api::publicPost(const QString& path, const FormFields& fields) { return send(publicForm(path, fields)); }

Json Api::publicPostOnWriter(const QString& path, const FormFields& fields) {
    return decode(client().sendOnWriter(publicForm(path, fields), {}));
}

// An empty body decodes to null, and text that is not JSON is kept as a string instead of raising
// a parse error. Even 201 or 204 raises ApiException, so routes must answer success with exactly
// 200.
Json Api::decode(const HttpResponse& response) {
    const std::string text = response.body.toStdString();
    Json value;
    if (!text.empty()) {
        value = Json::parse(text, nullptr, false);
        if (value.is_discarded()) value = text;
    }
    if (response.status == 200) return value;
    throw ApiException(message(value, response.status));
}

// Field errors win over "message", which wins over "error". For {"errors": {"name": ["Required",
// "Too short"]}} only "Required" is used. An empty errors object or a null message falls through
// to the next choice, and at last to wording chosen by status.
QString Api::message(const Json& body, int status) {
    if (body.is_object()) {
        auto errors = body.find("errors");
        if (errors != body.end() && errors->is_object() && !errors->empty()) {
            Json first = errors->begin().value();
            if (first.is_array() && !first.empty()) first = first[0];
            return QString::fromStdString(asText(first));
        }
        for (const char* key : {"message", "error"}) {
            auto it = body.find(key);
            if (it != body.end() && !it->is_null()) return QString::fromStdString(asText(*it));
        }
    }
    if (status == 401) return QStringLiteral("Please sign in again.");
    return QStringLiteral("Something went wrong (code %1).").arg(status);
}

BusinessInfoProvider& BusinessInfoProvider::instance() {
    static BusinessInfoProvider provider;
    return provider;
}

std::optional<DeskBusinessInfo> BusinessInfoProvider::value() {
    if (loaded) return cached;
    cached.reset();
    try {
        const std::string token = SignInToken::load().toStdString();
        if (!token.empty()) {
            Db& db = OfflineDb::open();
            // The token is matched by its digest, not its plain text. The inner joins give no row
            // when the user or business is gone, which leaves the result empty.
            auto row = db.queryOne(
                "SELECT b.companyName, b.phoneNumber FROM api_tokens t JOIN users u ON u.id = t.user_id "
                "JOIN businesses b ON b.id = u.business_id WHERE t.token = ?",
                {tokenDigest(token)});
            if (row)
                cached = DeskBusinessInfo{QString::fromStdString(asText((*row)["companyName"])),
                                          QString::fromStdString(asText((*row)["phoneNumber"]))};
        }
    } catch (...) {
        cached.reset();
    }
    // Set after a failure or a signed-out read as well, so an empty result is not retried until
    // markStale.
    loaded = true;
    return cached;
}

void BusinessInfoProvider::markStale() {
    loaded = false;
    cached.reset();
}

} // namespace tillora
