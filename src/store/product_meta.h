#pragma once

// A medicine's meta object (products.meta): the generic name read from it,
// for the till, the medicines page and purchases alike.
#include "store/json.h"

#include <QString>

namespace tillora {

// The generic name of a stored meta value (JSON text, an object, or null):
// "" when it is not a JSON object or has no such key or it is null; a value
// that is not text as its text form. Never raises.
QString genericOf(const Json& meta);

} // namespace tillora
