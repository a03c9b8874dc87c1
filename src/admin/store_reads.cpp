/*
 * Answers a GET from the store itself, on the caller's connection, and hands back the decoded
 * result.
 */
#include "admin/store_reads.h"

#include "store/api.h"
#include "store/offline_api.h"

namespace tillora {

Json storeGetOn(Db& db, const QString& path, const Headers& headers) {
    HttpRequest r;
    r.method = "GET";
    r.url = Api::u(path);
    r.headers = headers;
    return Api::decode(OfflineApi::dispatchOn(db, r));
}

} // namespace tillora
