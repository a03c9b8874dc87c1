#pragma once

#include "store/db.h"

#include <cstdint>

namespace tillora {

// Gives a new business its starting lists and medicine catalogue.
class OfflineSeed {
public:
    // Writes through the executor it is given (the request's transaction).
    static void seedNewBusiness(Db& x, int64_t businessId);
    // The product form's options a new business starts with.
    static Json productModules();
};

} // namespace tillora
