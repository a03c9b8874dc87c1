// Medicines, their batches and the stock views.
#include "store/errors.h"
#include "store/offline_api.h"

namespace tillora {

Json OfflineApi::products(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }
Json OfflineApi::productSettings(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }
Json OfflineApi::stocks(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }
Json OfflineApi::stocksWithProduct(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }
Json OfflineApi::stockUpdate(Req&) { throw ApiError(404, QStringLiteral("This feature is not available offline.")); }

} // namespace tillora
