// The price-list import.
#include "store/errors.h"
#include "store/offline_api.h"

namespace tillora {

Json OfflineApi::bulkUpload(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }

} // namespace tillora
