/*
 * Asks a server for a small JSON document and keeps it in memory when the version it names is
 * newer than this build's. check() takes the switch and address from the stored settings, sends
 * the request and returns; the answer arrives later in a callback, which compares versions through
 * isNewer() and versionParts(). The result lives in the one shared instance, where available()
 * reads it, and a check that finds nothing newer leaves an earlier result in place.
 */
#include "admin/update_checker.h"

#include "admin/net_client.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/product/maker_contact.h"
#include "store/db.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace tillora {

namespace {

constexpr int kUpdateConnectMs = 15000;
constexpr int kUpdateAnswerMs = 15000;

} // namespace

UpdateChecker& UpdateChecker::instance() {
    static UpdateChecker checker;
    return checker;
}

QString UpdateChecker::defaultUrl() {
    return QStringLiteral("https://") + QLatin1String(kMakerWebAddress) + QStringLiteral("/desktop/version.json");
}

std::vector<qint64> UpdateChecker::versionParts(const QString& version) {
    constexpr qint64 most = std::numeric_limits<qint32>::max();
    std::vector<qint64> parts;
    for (const QString& piece : version.split(QLatin1Char('.'))) {
        const QString digits = piece.trimmed();
        bool whole = !digits.isEmpty();
        for (const QChar c : digits) whole = whole && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A part that is not all digits still takes its place in the list, so "1.x.4" gives 1, 0,
        // 4 and the 4 stays the third part.
        if (!whole) {
            parts.push_back(0);
            continue;
        }
        // Digit by digit, stopping at the ceiling: no length of part overflows.
        qint64 n = 0;
        // n never passes 2147483647 before the next step, so n * 10 + 9 fits easily in 64 bits.
        for (const QChar c : digits) n = std::min(most, n * 10 + (c.unicode() - '0'));
        parts.push_back(n);
    }
    return parts;
}

bool UpdateChecker::isNewer(const QString& a, const QString& b) {
    const std::vector<qint64> x = versionParts(a);
    const std::vector<qint64> y = versionParts(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = i < x.size() ? x[i] : 0;
        const qint64 q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

void UpdateChecker::check(QObject* context, std::function<void()> done) {
    QObject* owner = context ? context : QCoreApplication::instance();
    // A null QPointer cannot tell "no context was given" from "the context has been deleted", so
    // the first case is remembered apart: then done still runs.
    const bool waited = context != nullptr;
    const auto finish = [done, waited, context = QPointer<QObject>(context)] {
        if (done && (!waited || context)) done();
    };
    Json section = Json::object();
    try {
        if (DeskState::instance().session()) section = DeskSettings::map(QLatin1String(kSection));
    } catch (const std::exception&) {
        section = Json::object();
    }
    const auto enabled = section.find("enabled");
    // Only a stored false stops the check; a missing value or one of another type counts as on.
    if (enabled != section.end() && enabled->is_boolean() && !enabled->get<bool>()) {
        finish();
        return;
    }
    QString address = defaultUrl();
    if (const auto url = section.find("url"); url != section.end() && url->is_string()) {
        const QString typed = qstr(url->get<std::string>()).trimmed();
        if (!typed.isEmpty()) address = typed;
    }
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address, QUrl::StrictMode);
    request.headers = {{"Accept", "application/json"}};
    NetClient::Limits limits;
    limits.connectMs = kUpdateConnectMs;
    limits.answerMs = kUpdateAnswerMs;
    limits.maxBody = kMaxFile;
    NetClient::send(request, limits, owner, [this, finish](const NetAnswer& a) {
        // The body is read whatever the status: a server may answer its
        // version file with any status.
        if (a.answered()) {
            // The last argument turns exceptions off: a body that is not JSON gives a discarded
            // value, which is_object() then refuses.
            const Json file = Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
            if (file.is_object() && file.contains("version") && !file["version"].is_null() &&
                isNewer(textOf(file["version"]), QLatin1String(kVersion)))
                newer = file;
        }
        finish();
    });
}

} // namespace tillora
