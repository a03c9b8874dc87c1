#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

class Db;

// Header names compare without regard to letter case.
using Headers = std::vector<std::pair<std::string, std::string>>;
const std::string* findHeader(const Headers& headers, const std::string& name);

// A file part of a multipart request.
struct FilePart {
    std::string field;
    std::string filename;
    QByteArray bytes;
};

// One HTTP request as the app's clients make it: a method, an absolute
// address, headers and either a body or multipart text fields and files.
struct HttpRequest {
    std::string method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    bool multipart = false;
    std::vector<std::pair<std::string, std::string>> fields; // multipart text fields, in order
    std::vector<FilePart> files;                              // multipart file parts, in order
};

struct HttpResponse {
    int status = 200;
    Headers headers;
    QByteArray body;
};

// Sends requests. The app's default client answers them in the process
// (OfflineHttpClient); only the online services reach the network.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
    // A write whose commit and disk sync must not hold the window (the
    // till's sale): the program's client answers it on the database writer
    // while the window stays live, `before` run there first on the writer's
    // connection (what must be on the disk before the request is answered).
    // Any other client runs `before` in a transaction of the database
    // writer and sends the request as it is.
    virtual HttpResponse sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before);
};

// The default client: every request goes to the store's router, in order.
class OfflineHttpClient : public HttpClient {
public:
    HttpResponse send(const HttpRequest& request) override;
    HttpResponse sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) override;
};

} // namespace tillora
