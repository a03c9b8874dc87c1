/*
 * Gives handlers tolerant access to an already parsed request. A missing member never has to be
 * checked for first: text reads give none, number reads 0 and list reads an empty array. The
 * record id is the exception and ends the request with a 404.
 */
#include "store/request.h"

#include "store/errors.h"
#include "store/helpers.h"

#include <QString>

namespace tillora {

std::optional<std::string> Req::qv(const std::string& name) const {
    auto it = query.find(name);
    if (it == query.end() || it->second.empty() || it->second == "null") return std::nullopt;
    return it->second;
}

std::string Req::search() const {
    auto it = query.find("search");
    return it == query.end() ? std::string() : it->second;
}

std::optional<std::string> Req::s(const std::string& name) const {
    if (!body.is_object() || !body.contains(name)) return std::nullopt;
    const Json& v = body[name];
    if (v.is_null()) return std::nullopt;
    // Numbers, booleans and nested values are given as JSON text, so false reads as "false". The
    // replace handler puts a substitute for broken UTF-8, where dump would otherwise throw.
    std::string text = v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.empty() || text == "null") return std::nullopt;
    return text;
}

double Req::d(const std::string& name) const {
    if (!body.is_object() || !body.contains(name)) return 0.0;
    return num(body[name]);
}

Json Req::list(const std::string& name) const {
    if (!body.is_object() || !body.contains(name)) return Json::array();
    const Json& v = body[name];
    if (v.is_array()) return v;
    if (v.is_object()) {
        Json out = Json::array();
        for (const auto& [k, item] : v.items()) out.push_back(item);
        return out;
    }
    if (v.is_string() && !v.get<std::string>().empty()) {
        // Parsed without exceptions: "[1,2]" gives two items, while "12" or broken JSON falls
        // through to the empty list.
        Json parsed = Json::parse(v.get<std::string>(), nullptr, false);
        if (!parsed.is_discarded() && parsed.is_array()) return parsed;
    }
    return Json::array();
}

int64_t Req::idInt() const {
    if (segments.size() < 2) throw ApiError(404, QStringLiteral("Not found."));
    bool ok = false;
    // The whole segment must be a number, so "12x" is refused, though "-3" passes.
    const qlonglong id = QString::fromStdString(segments[1]).toLongLong(&ok);
    if (!ok) throw ApiError(404, QStringLiteral("Not found."));
    return id;
}

// The pointers lead into files, so they hold only while this request lives and its files stay
// unchanged. "photo" finds "photo[0]" but not "photos".
std::vector<const Upload*> Req::uploads(const std::string& name) const {
    std::vector<const Upload*> out;
    const std::string prefix = name + "[";
    for (const auto& [field, upload] : files)
        if (field == name || field.rfind(prefix, 0) == 0) out.push_back(&upload);
    return out;
}

} // namespace tillora
