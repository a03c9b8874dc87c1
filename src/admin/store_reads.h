#pragma once

#include "store/http.h"
#include "store/json.h"

#include <QString>

namespace tillora {

class Db;

// A GET of the store's route `path` answered on `db` (a worker's own
// connection) with `headers` (Api::headers(), taken on the UI thread): the
// decoded answer as Api::get gives it; ApiException with the store's words
// for any answer but 200.
Json storeGetOn(Db& db, const QString& path, const Headers& headers);

} // namespace tillora
