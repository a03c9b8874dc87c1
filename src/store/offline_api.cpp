/*
 * Answers requests in the process from the local database. handle splits the path, serves a file
 * for an address outside api/v1, and otherwise parses the request, checks its token unless the
 * route is open, and runs the handler found in the route table. A read is answered straight away,
 * while a write runs its handler, audit row and kept answer in one transaction. The row layer
 * reaches the database through x(), which depends on the executor that handle sets first. Errors
 * thrown on the way are turned into answers in handle.
 */
#include "store/offline_api.h"

#include "store/assets.h"
#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/request_answers.h"
#include "store/translatable.h"

#include <QRegularExpression>
#include <set>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace tillora {

namespace {

// The one place that holds the shared instance, so that instance() can fill it and reset() can
// empty it.
std::unique_ptr<OfflineApi>& slot() {
    static std::unique_ptr<OfflineApi> api;
    return api;
}

const QString kSaveFailed = QStringLiteral("Something went wrong while saving. Please try again.");

// The path is decoded before it is split, so an encoded slash separates segments too. Empty
// segments are dropped: "/api/v1//sales/" gives api, v1, sales.
std::vector<std::string> pathSegments(const QUrl& url) {
    std::vector<std::string> out;
    for (const QString& s : url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.push_back(s.toStdString());
    return out;
}

// Every method a client sends; anything else is refused before a handler
// could read it as "any other method", which the lists take for a delete.
bool knownMethod(const std::string& m) { return m == "GET" || m == "POST" || m == "PUT" || m == "DELETE"; }

} // namespace

OfflineApi& OfflineApi::instance() {
    auto& api = slot();
    if (!api) api.reset(new OfflineApi());
    return *api;
}

// A reference taken from instance() earlier dangles after this; the next instance() makes a new
// object with an empty column cache.
void OfflineApi::reset() { slot().reset(); }

// The executor stays set after a request until forgetDatabase or setExecutor changes it. The
// fallbacks serve helpers called before this instance has handled a request.
Db& OfflineApi::x() {
    if (executor) return *executor;
    if (connection) return *connection;
    return OfflineDb::open();
}

HttpResponse OfflineApi::dispatch(const HttpRequest& request) {
    if (busy) {
        // The path only: a query may carry a searched name or phone number,
        // and the log goes to support.
        qWarning().noquote() << "OfflineApi refused a request made while another was running:"
                             << QString::fromStdString(request.method) << request.url.path();
        return json(500, Json{{"message", kSaveFailed.toStdString()}});
    }
    busy = true;
    // Clears the flag on any way out, an exception included; left set, it would make this instance
    // refuse each later request.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy};
    return handle(request);
}

// The instance lives for this one request, so it shares neither the busy flag nor the column cache
// of the program's own.
HttpResponse OfflineApi::dispatchOn(Db& db, const HttpRequest& request) { return on(db)->answer(request); }

std::unique_ptr<OfflineApi> OfflineApi::on(Db& db) {
    // The constructor is private and out of reach for make_unique, hence the plain new. `db` is
    // borrowed and must outlive the instance.
    std::unique_ptr<OfflineApi> own(new OfflineApi());
    own->connection = &db;
    return own;
}

HttpResponse OfflineApi::answer(const HttpRequest& request) { return handle(request); }

HttpResponse OfflineApi::refused(const DbError& e, const HttpRequest& request) {
    qWarning().noquote() << "OfflineApi error on" << QString::fromStdString(request.method)
                         << request.url.path() + QStringLiteral(":") << QString::fromUtf8(e.what())
                         << "(system error" << DiskErrors::lastDatabaseErrno() << ")";
    // A full or read-only disk is named as it is: "try again" alone
    // would only fail again.
    const auto cause = DiskErrors::databaseRefusal(e.code(), DiskErrors::lastDatabaseErrno(), QString::fromUtf8(e.what()),
                                                   OfflineDb::dataDir());
    return json(500, Json{{"message", (cause ? *cause : kSaveFailed).toStdString()}});
}

HttpResponse OfflineApi::handle(const HttpRequest& request) {
    try {
        // Inside the try, so that an error thrown while opening the database is answered by the
        // catches below.
        Db& db = connection ? *connection : OfflineDb::open();
        executor = &db;
        const auto segments = pathSegments(request.url);
        if (segments.size() < 2 || segments[0] != "api" || segments[1] != "v1") return serveFile(segments);

        Req req = parse(request, std::vector<std::string>(segments.begin() + 2, segments.end()));
        // The token is checked before the route is looked up, so an unknown route without a valid
        // token answers 401, not 404.
        if (!isOpenRoute(req.segments[0])) auth(req, request);

        if (req.method == "GET") return json(200, route(req));

        // A write sent again with its id (its answer was lost on the way)
        // gets the first answer and runs no second time.
        const auto requestId = RequestAnswers::idOf(request);
        if (requestId)
            if (auto kept = RequestAnswers::find(db, *requestId)) return *kept;

        Db::Transaction tx(db);
        Json result = route(req);
        audit(req, result);
        HttpResponse answer = json(200, result);
        // Kept before the commit, so the write and its answer become lasting together. Kept after
        // it, a crash between the two would let a resend run the write twice.
        if (requestId) RequestAnswers::keep(db, *requestId, answer);
        tx.commit();
        // These steps wait for the commit because a throw above skips them: nothing here happens
        // for a write that failed.
        for (const auto& step : req.afterCommit) step();
        return answer;
    } catch (const ApiError& e) {
        // A refusal a handler chose itself keeps its own status and is not logged.
        return json(e.status(), e.body());
    } catch (const DbError& e) {
        return refused(e, request);
    } catch (const std::exception& e) {
        qWarning().noquote() << "OfflineApi error on" << QString::fromStdString(request.method)
                             << request.url.path() + QStringLiteral(":") << QString::fromUtf8(e.what());
        return json(500, Json{{"message", kSaveFailed.toStdString()}});
    }
}

// These are asked for before a token exists, so handle skips auth for them. The name must match
// whole and in letter case.
bool OfflineApi::isOpenRoute(const std::string& name) {
    static const std::set<std::string> open = {"sign-in",   "sign-up",    "send-reset-code", "verify-reset-code",
                                               "password-reset", "submit-otp", "resend-otp",    "otp-settings",
                                               "offline-reset"};
    return open.count(name) > 0;
}

const OfflineApi::Route* OfflineApi::findRoute(const std::string& name) {
    for (const Route& r : routeTable())
        if (name == r.name) return &r;
    return nullptr;
}

Json OfflineApi::route(Req& req) {
    const Route* r = findRoute(req.segments[0]);
    // The null test stands first because the later ones read through `r`. A handler is therefore
    // entered with one of the four known methods, and may treat what is left after three of them
    // as the fourth.
    if (!r || !r->handler || !knownMethod(req.method) || (r->writeOnly && req.method == "GET"))
        throw ApiError(404, QStringLiteral("This feature is not available offline."));
    return r->handler(*this, req);
}

void OfflineApi::auth(Req& req, const HttpRequest& request) {
    const std::string* header = findHeader(request.headers, "Authorization");
    // The last word of the header is taken as the token, so "Bearer abc" and "abc" read alike. A
    // missing header gives no pieces and ends in the 401.
    const QStringList pieces = QString::fromStdString(header ? *header : std::string())
                                   .trimmed()
                                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const std::string token = pieces.isEmpty() ? std::string() : pieces.last().toStdString();
    if (!token.empty()) {
        // The table is searched by digest, so the token sent is digested first. A token whose user
        // row is gone falls through to the same 401 as an unknown one.
        const Json userId = x().scalar("SELECT user_id FROM api_tokens WHERE token=?", {tokenDigest(token)});
        if (!userId.is_null()) {
            if (auto user = one("users", userId)) {
                req.user = std::move(*user);
                req.tokenDigest = tokenDigest(token);
                req.userId = asInt(req.user["id"]);
                req.businessId = asInt(req.user.value("business_id", Json()));
                return;
            }
        }
    }
    throw ApiError(401, QStringLiteral("Unauthenticated."));
}

// Runs after the handler, whose result names the record, and before the commit, so the row is
// stored with the write it describes.
void OfflineApi::audit(const Req& req, const Json& result) {
    const Route* r = findRoute(req.segments[0]);
    if (!r || !r->noun || req.userId == 0 || req.businessId == 0) return;
    // GET has returned before this and route refuses unknown methods, so what remains here is
    // POST.
    const std::string verb = req.method == "DELETE" ? "Deleted" : req.method == "PUT" ? "Changed" : "Added";

    std::vector<std::string> pieces;
    if (req.auditDetail) pieces.push_back(*req.auditDetail);
    if (result.is_object() && result.contains("data") && result["data"].is_object()) {
        const Json& data = result["data"];
        // The first key with a value wins, so a document goes by its number before any name.
        for (const char* key : {"invoiceNumber", "invoice_no", "productName", "name"})
            if (data.contains(key) && !data[key].is_null()) {
                pieces.push_back(asText(data[key]));
                break;
            }
    }
    static const std::vector<std::pair<const char*, const char*>> amounts = {
        {"totalAmount", "total"},       {"paidAmount", "paid"}, {"dueAmount", "on credit"},
        {"discountAmount", "discount"}, {"amount", "amount"},   {"payDueAmount", "paid"}};
    for (const auto& [key, label] : amounts) {
        // Missing, zero and negative amounts are left out: a body with totalAmount 500, paidAmount
        // 500 and dueAmount 0 adds a total and a paid piece, but none on credit.
        const double v = req.body.contains(key) ? num(req.body[key]) : 0.0;
        if (v > 0) pieces.push_back(std::string(label) + " " + sstr(moneyText(v)));
    }
    // With nothing else to name it, a delete is recorded by the segment after the route: DELETE
    // sales/12 gives "record 12".
    if (req.method == "DELETE" && pieces.empty() && req.segments.size() > 1) pieces.push_back("record " + req.segments[1]);

    std::string detail;
    for (const auto& p : pieces) detail += (detail.empty() ? "" : ", ") + p;
    x().run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail, till) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {req.businessId, stamp(), req.userId, req.user.value("name", Json()), verb + " " + r->noun, detail,
             req.tillValue()});
}

// A string value becomes the body as it stands, without quotes; anything else is dumped on one
// line. The length is taken from the bytes, not the characters.
HttpResponse OfflineApi::json(int status, const Json& value) {
    HttpResponse res;
    res.status = status;
    // Text that is not valid UTF-8 (an old import, say) must not stop an answer.
    const std::string text = value.is_string() ? value.get<std::string>()
                                               : value.dump(-1, ' ', false, Json::error_handler_t::replace);
    res.body = QByteArray::fromStdString(text);
    res.headers = {{"content-type", "application/json"}, {"content-length", std::to_string(res.body.size())}};
    return res;
}

HttpResponse OfflineApi::serveFile(const std::vector<std::string>& segments) {
    HttpResponse missing;
    missing.status = 404;
    auto found = [](const QString& path) {
        QFile f(path);
        // A file that is there but cannot be opened is an error with its path, not a 404.
        if (!f.open(QIODevice::ReadOnly))
            throw UserError(tlFill(TLT("The file \"%1\" could not be read."), {path}));
        HttpResponse res;
        res.body = f.readAll();
        res.headers = {{"content-length", std::to_string(res.body.size())}};
        return res;
    };
    // The import template is known by its last segment, whatever comes before it, and is read from
    // the program's assets.
    if (!segments.empty() && segments.back() == "purchase_product_bulk_upload.xlsx") {
        const QString asset = Assets::path(QStringLiteral("seed/purchase_product_bulk_upload.xlsx"));
        return QFileInfo(asset).isFile() ? found(asset) : missing;
    }
    if (segments.empty() || segments.front() != "uploads") return missing;

    // Only a file that really lies inside the uploads folder is served: ".."
    // and links that lead out of it count as missing.
    const QString dataDir = OfflineDb::dataDir();
    // canonicalFilePath resolves links and "..", and is empty for a path that does not exist,
    // which the test below counts as missing.
    const QString uploads = QFileInfo(QDir(dataDir).filePath(QStringLiteral("uploads"))).canonicalFilePath();
    QString rel;
    for (const auto& s : segments) rel += (rel.isEmpty() ? "" : "/") + QString::fromStdString(s);
    const QFileInfo target(QDir(dataDir).filePath(rel));
    const QString real = target.canonicalFilePath();
    // The slash after the folder matters: without it "uploads/../uploads-old/a.png" would pass, as
    // its resolved path also starts with the folder's name.
    if (uploads.isEmpty() || real.isEmpty() || !real.startsWith(uploads + QLatin1Char('/')) || !target.isFile())
        return missing;
    // Opens the resolved path, the same one that was just checked.
    return found(real);
}

Json OfflineApi::businessSettings(int64_t businessId) {
    const Json v = x().scalar("SELECT v FROM app_kv WHERE k=?", {"biz_settings_" + std::to_string(businessId)});
    if (v.is_null()) return Json::object();
    // With exceptions off, bad text gives a discarded value. It is refused rather than read as
    // empty, since saving settings built on an empty object would overwrite what is stored.
    Json settings = Json::parse(asText(v), nullptr, false);
    if (settings.is_discarded() || !settings.is_object())
        throw UserError(QStringLiteral("The stored receipt settings of this pharmacy are damaged."));
    return settings;
}

// Replaces the whole stored object, so a caller changing one setting must pass the others along.
// The key has to match the one businessSettings reads: "biz_settings_7" for business 7.
void OfflineApi::saveBusinessSettings(int64_t businessId, const Json& settings) {
    x().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
            {"biz_settings_" + std::to_string(businessId), settings.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

} // namespace tillora
