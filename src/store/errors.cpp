/*
 * Builds the errors that carry a message for people, passing std::runtime_error a text of its own
 * for what().
 */
#include "store/errors.h"

namespace tillora {

UserError::UserError(const QString& message)
    : std::runtime_error(message.toStdString()), text(message) {}

} // namespace tillora

namespace tillora {

namespace {
std::string apiErrorText(int status, const Json& body) {
    return "ApiError(" + std::to_string(status) + ", " + body.dump() + ")";
}
Json bodyOf(const QString& message, const std::string& key) {
    Json body = Json::object();
    body[key] = message.toStdString();
    return body;
}
} // namespace

// The body is built twice because the base class is constructed before `json` exists.
ApiError::ApiError(int status, const QString& message, const std::string& key)
    : std::runtime_error(apiErrorText(status, bodyOf(message, key))), code(status), json(bodyOf(message, key)) {}

// Takes the first text member whatever its key, so a custom key works too.
QString ApiError::message() const {
    for (const auto& [k, v] : json.items())
        if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return {};
}

} // namespace tillora
