#pragma once

#include "store/http.h"

#include <optional>
#include <string>

namespace tillora {

class Db;

// The header a client names one attempt of a write with: a write retried
// with the same id (its answer was lost on the way) is answered as the
// first time, and stored once.
inline constexpr const char* kRequestIdHeader = "X-Request-Id";

// The answers the store gave to writes sent with a request id, each kept
// beside its id for a week. An answer is kept in the transaction of its
// write, so a write that did not last leaves no answer and a kept answer
// always names a write that did.
class RequestAnswers {
public:
    // How long an answer is kept for a retry.
    static constexpr int kKeptDays = 7;

    // The request's id: the header's text trimmed, none when it is missing
    // or blank.
    static std::optional<std::string> idOf(const HttpRequest& request);
    // The answer kept for `id`, if any.
    static std::optional<HttpResponse> find(Db& db, const std::string& id);
    // Keeps `answer` for `id` and forgets the answers older than a week.
    // Runs inside the write's own transaction.
    static void keep(Db& db, const std::string& id, const HttpResponse& answer);
};

} // namespace tillora
