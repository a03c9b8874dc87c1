#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace tillora {

// Rows, request bodies and answers: members keep their order, and integers stay
// integers beside reals.
using Json = nlohmann::ordered_json;

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }

} // namespace tillora
