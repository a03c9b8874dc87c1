#include "store/errors.h"
#include "store/offline_api.h"

namespace tillora {} // namespace tillora
