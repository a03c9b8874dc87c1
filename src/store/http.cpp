#include "store/http.h"

#include "store/db_writer.h"
#include "store/offline_api.h"
#include "store/offline_db.h"

#include <QString>

namespace tillora {

const std::string* findHeader(const Headers& headers, const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const auto& [k, v] : headers)
        if (QString::fromStdString(k).compare(wanted, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

HttpResponse OfflineHttpClient::send(const HttpRequest& request) { return OfflineApi::instance().dispatch(request); }

HttpResponse HttpClient::sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) {
    if (before) before(OfflineDb::open());
    return send(request);
}

HttpResponse OfflineHttpClient::sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) {
    // The database is opened (and checked, and migrated) by the program's
    // own connection first; the writer opens the same file.
    return DbWriter::dispatch(OfflineDb::open().path(), request, before);
}

} // namespace tillora
