/*
 * Turns a raw HTTP request into the Req that handlers read. Multipart fields, form text and JSON
 * all end in one JSON object: setNested files bracketed form names into nested maps, and listify
 * then turns maps with integer keys into lists. Method, path segments, till and query are filled
 * in last, because the method may come from the body.
 */
#include "store/errors.h"
#include "store/helpers.h"
#include "store/till_identity.h"
#include "store/offline_api.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

namespace tillora {

namespace {

// How deep bracketed keys and nested maps may go; deeper requests are malformed.
constexpr int kMaxDepth = 32;

// "a=1&b=x+y" as the web encodes forms: '+' is a blank, %XX a byte.
std::vector<std::pair<std::string, std::string>> decodeForm(const QByteArray& text) {
    std::vector<std::pair<std::string, std::string>> out;
    for (QByteArray part : text.split('&')) {
        if (part.isEmpty()) continue;
        // Blanks are restored before the percent decoding, so an escaped plus, "%2B", stays a
        // plus.
        part.replace('+', ' ');
        // Only the first "=" divides, so "a=b=c" gives the value "b=c"; a part without one gets an
        // empty value.
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.emplace_back(QByteArray::fromPercentEncoding(name).toStdString(),
                         QByteArray::fromPercentEncoding(value).toStdString());
    }
    return out;
}

QString bodyText(const HttpRequest& request) {
    const std::string* type = findHeader(request.headers, "Content-Type");
    QString charset = QStringLiteral("utf-8");
    if (type) {
        static const QRegularExpression re(QStringLiteral("charset=\"?([A-Za-z0-9_\\-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(QString::fromStdString(*type));
        if (m.hasMatch()) charset = m.captured(1);
    }
    QStringDecoder decoder(charset.toUtf8().constData());
    // A charset that Qt does not know is read as UTF-8 rather than refused.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(request.body);
}

// Works from the innermost maps outwards and changes only members, so the outermost map stays an
// object whatever its keys are. Maps below kMaxDepth are left as they are.
void listifyAt(Json& map, int depth) {
    if (depth > kMaxDepth) return;
    for (auto& [key, value] : map.items()) {
        if (!value.is_object()) continue;
        listifyAt(value, depth + 1);
        // Without this an empty map would pass as having only integer keys and become a list.
        if (value.empty()) continue;
        std::vector<std::pair<long long, Json*>> keyed;
        bool allIntegers = true;
        for (auto& [k, v] : value.items()) {
            bool ok = false;
            const long long n = QString::fromStdString(k).toLongLong(&ok);
            if (!ok) {
                allIntegers = false;
                break;
            }
            keyed.emplace_back(n, &v);
        }
        if (!allIntegers) continue;
        // Sorted by number, so "10" comes after "2", which text order would reverse. Gaps close
        // up: the keys 0, 2 and 5 give a list of three. Keys with the same number, such as "1" and
        // "01", keep the order of the map.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Json list = Json::array();
        // The pointers lead into value, so the items are moved out before value is replaced.
        for (auto& [n, v] : keyed) list.push_back(std::move(*v));
        value = std::move(list);
    }
}

} // namespace

// A name without brackets overwrites an earlier value. With brackets, "items[0][qty]" becomes the
// parts items, 0 and qty; each part but the last steps into a map, made when missing.
void OfflineApi::setNested(Json& map, const std::string& key, Json value) {
    if (key.find('[') == std::string::npos) {
        map[key] = std::move(value);
        return;
    }
    std::vector<std::string> parts{key.substr(0, key.find('['))};
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
    auto it = bracket.globalMatch(QString::fromStdString(key));
    while (it.hasNext()) parts.push_back(it.next().captured(1).toStdString());
    // The name before the first bracket counts as a part too, so at most 31 brackets may follow
    // it.
    if (static_cast<int>(parts.size()) > kMaxDepth) throw std::runtime_error("form key nested too deeply: " + key);

    Json* at = &map;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Json& member = (*at)[parts[i]];
        if (member.is_null()) member = Json::object();
        // Happens for "a=1&a[b]=2", where a already holds text and cannot take members.
        if (!member.is_object()) throw std::runtime_error("form key " + key + " collides with a plain value");
        at = &member;
    }
    std::string last = parts.back();
    // An empty last bracket takes the map's size as its key: two "tags[]" fields get "0" and "1",
    // which listify later makes a list.
    if (last.empty()) last = std::to_string(at->size());
    (*at)[last] = std::move(value);
}

void OfflineApi::listify(Json& map) {
    if (map.is_object()) listifyAt(map, 0);
}

Req OfflineApi::parse(const HttpRequest& request, const std::vector<std::string>& segments) {
    Req req;
    if (request.multipart) {
        for (const auto& [name, text] : request.fields) setNested(req.body, name, Json(text));
        for (const auto& f : request.files) {
            // A repeated file field replaces the earlier file but keeps its place in the order.
            auto same = std::find_if(req.files.begin(), req.files.end(), [&](const auto& e) { return e.first == f.field; });
            Upload up{f.filename, f.bytes};
            if (same != req.files.end())
                same->second = std::move(up);
            else
                req.files.emplace_back(f.field, std::move(up));
        }
    } else {
        const QString text = bodyText(request);
        if (!text.isEmpty()) {
            const std::string* type = findHeader(request.headers, "Content-Type");
            const QByteArray utf8 = text.toUtf8();
            bool asForm = type && type->find("x-www-form-urlencoded") != std::string::npos;
            if (!asForm) {
                Json parsed = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
                // Text that is not JSON is read as a form even when the header does not say so.
                // Valid JSON other than an object, such as a list, leaves the body empty.
                if (parsed.is_discarded())
                    asForm = true;
                else if (parsed.is_object())
                    for (auto& [k, v] : parsed.items()) req.body[k] = std::move(v);
            }
            if (asForm)
                for (auto& [name, value] : decodeForm(utf8)) setNested(req.body, name, Json(value));
        }
    }
    // Must wait until every field is in, because setNested can only step into maps and would throw
    // on a list.
    listify(req.body);

    if (req.body.contains("_method")) {
        // The override is taken out of the body so that handlers do not meet it as a field; "put"
        // in a POST gives "PUT".
        const Json m = req.body["_method"];
        req.method = QString::fromStdString(m.is_string() ? m.get<std::string>() : m.dump()).toUpper().toStdString();
        req.body.erase("_method");
    } else {
        req.method = QString::fromStdString(request.method).toUpper().toStdString();
    }
    // At least one segment is kept, so segments[0] can be read even for an empty path.
    req.segments = segments.empty() ? std::vector<std::string>{""} : segments;
    if (const std::string* till = findHeader(request.headers, kTillHeader))
        if (const std::string name = trimmed(*till); !name.empty()) req.till = name;
    // The query is taken still encoded, so an escaped "&" inside a value does not split it. Names
    // stay flat, brackets included, and the last of a repeated name wins.
    for (auto& [name, value] : decodeForm(request.url.query(QUrl::FullyEncoded).toUtf8())) req.query[name] = value;
    return req;
}

} // namespace tillora
