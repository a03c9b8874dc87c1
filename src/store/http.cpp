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

HttpResponse OfflineHttpClient::send(const HttpRequest& request) {
    // Only reads are answered on the program's own connection, which writes
    // nothing: every request that can write commits on the database writer.
    // A request made from the writer's thread stays there (and is refused
    // as a nested request while another runs).
    if (DbWriter::onWriterThread()) return DbWriter::dispatch(OfflineDb::databasePath(), request);
    if (request.method == "GET") return OfflineApi::instance().dispatch(request);
    // The database is opened (and checked, and migrated) by the program's
    // own connection first; the writer opens the same file.
    return DbWriter::dispatch(OfflineDb::open().path(), request);
}

HttpResponse HttpClient::sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) {
    // The window's connection writes nothing: what must be on the disk first
    // is written by the database writer all the same.
    if (before) DbWriter::write(OfflineDb::open().path(), before);
    return send(request);
}

HttpResponse OfflineHttpClient::sendOnWriter(const HttpRequest& request, const std::function<void(Db&)>& before) {
    // The database is opened (and checked, and migrated) by the program's
    // own connection first; the writer opens the same file.
    return DbWriter::dispatch(OfflineDb::open().path(), request, before);
}

} // namespace tillora
