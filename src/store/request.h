#pragma once

#include "store/json.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

// One uploaded file of a multipart request.
struct Upload {
    std::string filename; // as the client named the file part
    QByteArray bytes;
};

// One parsed request, as every store handler receives it.
struct Req {
    std::string method;                      // upper case, after the "_method" override
    std::vector<std::string> segments{""};   // path segments after "api/v1"
    std::map<std::string, std::string> query;
    Json body = Json::object();
    std::vector<std::pair<std::string, Upload>> files; // field name -> file, in field order
    // What api_tokens keeps of the token this request was signed in with.
    std::string tokenDigest;
    int64_t userId = 0;
    int64_t businessId = 0; // 0 when the user has no business
    Json user = Json::object();
    std::optional<std::string> auditDetail;
    // The till the request came from (its header), none when it named none;
    // the rows it stores name it.
    std::optional<std::string> till;
    // The till as a column's value: null when none was named.
    Json tillValue() const { return till ? Json(*till) : Json(); }
    // Work that must wait until the request's writes are committed (removing
    // files that the deleted rows named); skipped when the request fails.
    std::vector<std::function<void()>> afterCommit;

    // The query parameter, or none when missing, empty or "null".
    std::optional<std::string> qv(const std::string& name) const;
    // The query parameter "search", "" when missing (not trimmed).
    std::string search() const;
    // The body member as text (a number gives its decimal text), or none when
    // missing, null, empty or "null".
    std::optional<std::string> s(const std::string& name) const;
    // The body member as a number, 0 when missing or not a number.
    double d(const std::string& name) const;
    // The body member as a list: a list; a map's values in order; a text that
    // reads as a JSON list; else an empty list.
    Json list(const std::string& name) const;
    // The record id of an address such as "sales/12"; 404 "Not found." when
    // missing or not an integer.
    int64_t idInt() const;
    // The uploaded files whose field is the name or begins with the name and "[".
    std::vector<const Upload*> uploads(const std::string& name) const;
};

} // namespace tillora
