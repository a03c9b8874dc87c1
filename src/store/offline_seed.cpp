#include "store/offline_seed.h"

namespace tillora {

void OfflineSeed::seedNewBusiness(Db&, int64_t) {}

} // namespace tillora
