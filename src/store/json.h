#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace tillora {

// Rows, request bodies and answers: members keep their order, and integers stay
// integers beside reals.
using Json = nlohmann::ordered_json;

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
// The member `key` of a JSON object; null when absent or when the value is
// not an object (an answer of another shape than expected never throws).
inline Json jsonMember(const Json& object, const char* key) {
    if (!object.is_object()) return Json();
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}
inline std::string sstr(const QString& s) { return s.toStdString(); }

} // namespace tillora
