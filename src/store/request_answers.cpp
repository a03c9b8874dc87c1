/*
 * Stores the answer of a write under its request id and rebuilds it for a retry. Only the status
 * and the body are stored, and a blank id counts as none.
 */
#include "store/request_answers.h"

#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"

#include <QString>

namespace tillora {

std::optional<std::string> RequestAnswers::idOf(const HttpRequest& request) {
    const std::string* header = findHeader(request.headers, kRequestIdHeader);
    if (!header) return std::nullopt;
    const std::string id = trimmed(*header);
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<HttpResponse> RequestAnswers::find(Db& db, const std::string& id) {
    const auto row = db.queryOne("SELECT status, body FROM request_answers WHERE request_id = ?", {id});
    if (!row) return std::nullopt;
    HttpResponse answer;
    answer.status = static_cast<int>(asInt((*row)["status"]));
    answer.body = QByteArray::fromStdString(asText((*row)["body"]));
    // Headers are not stored, so they are made anew; the length counts the bytes of the body, not
    // its characters.
    answer.headers = {{"content-type", "application/json"}, {"content-length", std::to_string(answer.body.size())}};
    return answer;
}

void RequestAnswers::keep(Db& db, const std::string& id, const HttpResponse& answer) {
    // Each new answer clears out those past kKeptDays, so the table is trimmed as it is used. find
    // does not look at the age.
    db.run("DELETE FROM request_answers WHERE at < ?", {sstr(storedTime(Clock::now().addDays(-kKeptDays)))});
    db.run("INSERT INTO request_answers (request_id, status, body, at) VALUES (?, ?, ?, ?)",
           {id, answer.status, answer.body.toStdString(), stamp()});
}

} // namespace tillora
