#include "store/offline_api.h"

#include "store/offline_db.h"

#include <memory>

namespace tillora {

namespace {
std::unique_ptr<OfflineApi>& slot() {
    static std::unique_ptr<OfflineApi> api;
    return api;
}
} // namespace

OfflineApi& OfflineApi::instance() {
    auto& api = slot();
    if (!api) api.reset(new OfflineApi());
    return *api;
}

void OfflineApi::reset() { slot().reset(); }

Db& OfflineApi::x() {
    if (executor) return *executor;
    return OfflineDb::open();
}

} // namespace tillora
