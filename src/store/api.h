#pragma once

#include "store/errors.h"
#include "store/http.h"
#include "store/json.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

// The error the client raises for any answer but 200, and screens raise for
// their own input checks, carrying the words to show.
class ApiException : public UserError {
public:
    using UserError::UserError;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The client the screens call: it builds the address under the fixed base,
// adds the bearer token, sends through the app's default client (answered by
// the store in the process), decodes the JSON answer and raises ApiException
// with a readable message for any status but 200.
class Api {
public:
    // APIConfig::url() + "/" + path; a query in the path becomes the address's query.
    static QUrl u(const QString& path);

    static Json get(const QString& path);
    static Json post(const QString& path, const Json& map);
    // A POST answered by the program's database writer, the window live
    // while its commit syncs (the till's sale).
    // `before` runs first on the writer's connection (HttpClient::sendOnWriter).
    // A `requestId` names this attempt of the write: sent again with the same
    // id, it is answered as the first time and stored once.
    static Json postOnWriter(const QString& path, const Json& map, const std::function<void(Db&)>& before = {},
                             const QString& requestId = {});
    // A POST carrying "_method": "put", which the store handles as PUT.
    static Json put(const QString& path, const Json& map);
    static Json del(const QString& path);
    // A multipart POST of text fields (no files), with "_method": "put" when asked.
    static Json form(const QString& path, const FormFields& fields, bool asPut = false);
    // A form POST without token (sign-in, sign-up).
    static Json publicPost(const QString& path, const FormFields& fields);
    // The same answered by the database writer: the window's sign-in, whose
    // token and log entry are written and synced while the form waits.
    static Json publicPostOnWriter(const QString& path, const FormFields& fields);

    static Headers headers(bool json = false);
    // The decoded body of a 200 answer; ApiException otherwise.
    static Json decode(const HttpResponse& response);
    // The words of a refused answer.
    static QString message(const Json& body, int status);

    // The default client (OfflineHttpClient), or one set by a test.
    static HttpClient& client();
    static void setClient(std::unique_ptr<HttpClient> client);
    // Whether requests are answered in this process by the store (the
    // program's own client).
    static bool production();

private:
    static Json send(HttpRequest request);
};

// "Bearer " and the stored sign-in token ("" when signed out).
std::string getAuthToken();

// The pharmacy's name and phone for printed headers.
struct DeskBusinessInfo {
    QString name;
    QString phone;
};

// Computed on first read from the signed-in user's business and kept until
// marked stale; none while nobody is signed in or on any failure.
class BusinessInfoProvider {
public:
    static BusinessInfoProvider& instance();
    std::optional<DeskBusinessInfo> value();
    void markStale();

private:
    bool loaded = false;
    std::optional<DeskBusinessInfo> cached;
};

} // namespace tillora
