/*
 * Pulls the generic name out of a medicine's meta, whether that comes as a JSON object or as text
 * still to be parsed.
 */
#include "store/product_meta.h"

namespace tillora {

QString genericOf(const Json& meta) {
    Json object;
    if (meta.is_object()) {
        object = meta;
    } else if (meta.is_string()) {
        // With false as the last argument, malformed text gives a discarded value instead of an
        // exception.
        object = Json::parse(meta.get_ref<const std::string&>(), nullptr, false);
        if (object.is_discarded()) return {};
    } else {
        return {};
    }
    if (!object.is_object()) return {};
    const auto it = object.find("generic_name");
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return qstr(it->get<std::string>());
    return qstr(it->dump());
}

} // namespace tillora
