#include "admin/etims.h"

#include "admin/etims_sale.h"
#include "desk/desk_settings.h"
#include "desk/desk_state.h"
#include "platform/secrets.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <QDebug>
#include <QUrl>

namespace tillora {

namespace {

std::unique_ptr<Etims>& holder() {
    static std::unique_ptr<Etims> link;
    return link;
}

constexpr const char* kSweepSection = "etims_sweep";
// Sales queued by one sweep at most; a larger backlog goes on at the next tick.
constexpr int kSweepChunk = 500;
constexpr int kSweepMax = 5000;
// Raw answers quoted in a refusal are cut to this many characters.
constexpr int kQuoteMax = 300;

QString offlineText() { return QStringLiteral("No internet connection."); }

Json member(const Json& object, const char* key) {
    if (!object.is_object()) return Json();
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

QString quoted(const QByteArray& raw) {
    QString text = QString::fromUtf8(raw).simplified();
    if (text.size() > kQuoteMax) text = text.left(kQuoteMax) + QStringLiteral("…");
    return text;
}

// The Device's session at this moment: business and user, or none.
struct Who {
    int64_t business = 0;
    int64_t user = 0;
};
std::optional<Who> signedIn() {
    const auto& s = DeskState::instance().session();
    if (!s || !s->db || s->businessId == 0) return std::nullopt;
    return Who{s->businessId, s->userId};
}

} // namespace

struct Etims::Run {
    Who who;
    Db* db = nullptr; // the session's connection, kept for answers that come after a sign-out
    QString userName;
    EtimsConfig config;
    Json business;
    std::vector<Json> rows;
    size_t index = 0;
    int sent = 0;
    std::function<void(int)> done;
    std::function<void(const QString&)> failed;
};

Etims::Etims() = default;

Etims::~Etims() = default;

Etims& Etims::instance() {
    if (!holder()) holder().reset(new Etims());
    return *holder();
}

void Etims::resetForTests() { holder().reset(); }

void Etims::start() {
    delete ticker;
    ticker = new QTimer(this);
    ticker->setInterval(kTickMs);
    connect(ticker, &QTimer::timeout, this, &Etims::tick);
    ticker->start();
    try {
        sweep();
    } catch (const std::exception& e) {
        qWarning("eTIMS: the start-up sweep failed: %s", e.what());
    }
}

void Etims::tick() {
    try {
        sweep();
    } catch (const std::exception& e) {
        qWarning("eTIMS: the sweep failed: %s", e.what());
    }
    sendPending({}, [](const QString& why) { qWarning("eTIMS: a send run failed: %s", qUtf8Printable(why)); });
}

bool Etims::queueSale(int64_t saleId) {
    const auto who = signedIn();
    if (!who || !EtimsConfig::load().enabled()) return false;
    Db& db = *DeskState::instance().session()->db;
    const auto sale =
        db.queryOne("SELECT id, invoiceNumber FROM sales WHERE id = ? AND business_id = ?", {saleId, who->business});
    if (!sale) return false;
    const int64_t added =
        db.run("INSERT OR IGNORE INTO etims_queue (business_id, sale_id, invoice, created_at) VALUES (?, ?, ?, ?)",
               {who->business, saleId, (*sale)["invoiceNumber"], stamp()});
    QTimer::singleShot(0, this, [this] {
        sendPending({}, [](const QString& why) { qWarning("eTIMS: a send run failed: %s", qUtf8Printable(why)); });
    });
    return added > 0;
}

int Etims::sweep() {
    const auto who = signedIn();
    if (!who || !EtimsConfig::load().enabled()) return 0;
    Db& db = *DeskState::instance().session()->db;
    const QString section = QLatin1String(kSweepSection);
    Json state = DeskSettings::map(section);
    if (!state.contains("after") || !state["after"].is_number_integer()) {
        // Switched on without the switch being recorded: the sales from now.
        const Json last = db.scalar("SELECT MAX(id) FROM sales WHERE business_id = ?", {who->business});
        DeskSettings::set(section, Json{{"after", last.is_null() ? 0 : asInt(last)}});
        return 0;
    }
    int64_t after = state["after"].get<int64_t>();
    int added = 0;
    for (int done = 0; done < kSweepMax; done += kSweepChunk) {
        const std::vector<Json> sales = db.query(
            "SELECT id, invoiceNumber FROM sales WHERE business_id = ? AND id > ? ORDER BY id LIMIT ?",
            {who->business, after, kSweepChunk});
        if (sales.empty()) break;
        Db::Transaction tx(db);
        const std::string now = stamp();
        for (const Json& s : sales)
            added += static_cast<int>(
                db.run("INSERT OR IGNORE INTO etims_queue (business_id, sale_id, invoice, created_at) VALUES (?, ?, ?, ?)",
                       {who->business, s["id"], s["invoiceNumber"], now}));
        after = asInt(sales.back()["id"]);
        DeskSettings::set(section, Json{{"after", after}});
        tx.commit();
        if (static_cast<int>(sales.size()) < kSweepChunk) break;
    }
    return added;
}

bool Etims::sameSession() const {
    const auto who = signedIn();
    return run && who && who->business == run->who.business && who->user == run->who.user;
}

void Etims::sendPending(std::function<void(int)> done, std::function<void(const QString&)> failed) {
    const auto who = signedIn();
    if (run || !who) {
        if (done) done(0);
        return;
    }
    auto r = std::make_unique<Run>();
    r->who = *who;
    r->done = std::move(done);
    r->failed = std::move(failed);
    run = std::move(r);
    try {
        run->config = EtimsConfig::load();
        if (!run->config.ready()) {
            finish();
            return;
        }
        const auto& session = *DeskState::instance().session();
        run->userName = session.userName;
        run->db = session.db;
        Db& db = *session.db;
        // Fewest failures first, then the oldest: rows KRA refuses for good
        // sink to the end and never hold up newer sales.
        run->rows = db.query("SELECT * FROM etims_queue WHERE business_id = ? AND status IS NOT 'Sent' "
                             "ORDER BY attempts, id LIMIT ?",
                             {who->business, kBatch});
        const auto business = db.queryOne("SELECT * FROM businesses WHERE id = ?", {who->business});
        run->business = business ? *business : Json::object();
    } catch (const std::exception& e) {
        finish(QString::fromUtf8(e.what()));
        return;
    }
    next();
}

void Etims::finish(const QString& failure) {
    std::unique_ptr<Run> ended = std::move(run);
    if (!ended) return;
    if (!failure.isEmpty()) {
        if (ended->failed) ended->failed(failure);
        return;
    }
    if (ended->done) ended->done(ended->sent);
}

void Etims::next() {
    if (!run) return;
    // A run works for the session it started in; it ends when another
    // user or business signs in.
    if (!sameSession() || run->index >= run->rows.size()) {
        finish();
        return;
    }
    const Json row = run->rows[run->index++];
    try {
        sendRow(row);
    } catch (const std::exception& e) {
        finish(QString::fromUtf8(e.what()));
    }
}

Json Etims::requestFor(const Json& row) {
    // A sale is sent with the same request every time: KRA may hold a sale
    // whose answer never came back, and must see the same invoice again.
    const Json stored = member(row, "request");
    if (stored.is_string() && !stored.get<std::string>().empty()) {
        Json request = Json::parse(stored.get<std::string>(), nullptr, false);
        if (request.is_object()) return request;
    }
    Db& db = *run->db;
    const int64_t saleId = asInt(member(row, "sale_id"));
    const Json sale = Api::get(QStringLiteral("sales/%1").arg(saleId)).value("data", Json::object());
    std::map<int64_t, double> rates;
    const Json details = member(sale, "details");
    if (details.is_array())
        for (const Json& line : details) {
            const int64_t productId = asInt(member(line, "product_id"));
            if (rates.count(productId)) continue;
            const auto tax = db.queryOne(
                "SELECT t.rate FROM products p JOIN taxes t ON t.id = p.tax_id WHERE p.id = ?", {productId});
            rates[productId] = tax ? num((*tax)["rate"]) : 0.0;
        }
    const QDateTime queued =
        QDateTime::fromString(qstr(asText(member(row, "created_at"))), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Json request = buildEtimsSale(sale, run->config, run->business, run->userName, rates, queued);
    db.run("UPDATE etims_queue SET request = ? WHERE id = ?",
           {request.dump(-1, ' ', false, Json::error_handler_t::replace), member(row, "id")});
    return request;
}

void Etims::sendRow(const Json& row) {
    const Json rowId = member(row, "id");
    Db& db = *run->db;
    const auto markFailed = [&db, rowId](const QString& message) {
        db.run("UPDATE etims_queue SET status = 'Failed', attempts = COALESCE(attempts, 0) + 1, last_error = ? "
               "WHERE id = ?",
               {sstr(message), rowId});
    };
    Json request;
    try {
        request = requestFor(row);
    } catch (const ApiException& e) {
        // The sale cannot be read any more (deleted, not this business's):
        // that row fails and the others go on.
        markFailed(QStringLiteral("The sale could not be read: ") + e.message());
        QTimer::singleShot(0, this, &Etims::next);
        return;
    }
    post(run->config, QStringLiteral("saveTrnsSalesOsdc"), request, true,
         [this, rowId](const Json& answer) {
             if (!run) return;
             try {
                 Db& db = *run->db;
                 Json data = member(answer, "data");
                 if (!data.is_object()) data = Json::object();
                 const auto text = [&data](const char* key) { return asText(member(data, key)); };
                 const Json when = member(data, "vsdcRcptPbctDate");
                 db.run("UPDATE etims_queue SET status = 'Sent', receipt_no = ?, signature = ?, internal_data = ?, "
                        "sdc_id = ?, sdc_time = ?, sent_at = ?, last_error = NULL WHERE id = ?",
                        {text("rcptNo"), text("rcptSign"), text("intrlData"), text("sdcId"),
                         when.is_null() ? text("sdcDateTime") : asText(when), stamp(), rowId});
                 ++run->sent;
             } catch (const std::exception& e) {
                 finish(QString::fromUtf8(e.what()));
                 return;
             }
             next();
         },
         [this, rowId](const IntegrationError& e) {
             if (!run) return;
             try {
                 run->db->run(
                     "UPDATE etims_queue SET status = 'Failed', attempts = COALESCE(attempts, 0) + 1, last_error = ? "
                     "WHERE id = ?",
                     {sstr(e.message()), rowId});
             } catch (const std::exception& dbError) {
                 finish(QString::fromUtf8(dbError.what()));
                 return;
             }
             // Without a connection every later row would fail alike.
             if (e.offline()) {
                 finish();
                 return;
             }
             next();
         });
}

void Etims::post(const EtimsConfig& config, const QString& path, const Json& body, bool withKey,
                 std::function<void(const Json&)> done, std::function<void(const IntegrationError&)> failed) {
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(config.baseUrl() + QLatin1Char('/') + path, QUrl::StrictMode);
    request.headers = {{"Content-Type", "application/json"},
                       {"tin", sstr(config.tin())},
                       {"bhfId", sstr(config.branch())}};
    if (withKey) request.headers.emplace_back("cmcKey", sstr(config.cmcKey()));
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    NetClient::Limits limits;
    limits.connectMs = kConnectMs;
    limits.answerMs = kAnswerMs;
    NetClient::send(request, limits, this, [done, failed](const NetAnswer& a) {
        using O = NetAnswer::Outcome;
        switch (a.outcome) {
        case O::noConnection: failed(IntegrationError(offlineText(), true)); return;
        case O::insecure:
            failed(IntegrationError(QStringLiteral("The secure connection to KRA could not be checked."), true));
            return;
        case O::refused: failed(IntegrationError(QStringLiteral("eTIMS address: ") + a.detail, true)); return;
        case O::timedOut: failed(IntegrationError(QStringLiteral("KRA did not answer in time."))); return;
        case O::tooLarge: failed(IntegrationError(QStringLiteral("KRA's answer was too large to read."))); return;
        case O::answered: break;
        }
        const Json answer = Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
        if (answer.is_discarded()) {
            failed(IntegrationError(QStringLiteral("KRA's answer could not be read (HTTP %1).").arg(a.status)));
            return;
        }
        if (answer.is_object()) {
            const QString code = qstr(asText(member(answer, "resultCd")));
            if (code == QLatin1String("000")) {
                done(answer);
                return;
            }
            failed(IntegrationError(QStringLiteral("KRA: ") + code + QLatin1Char(' ') +
                                    quoted(QByteArray::fromStdString(asText(member(answer, "resultMsg"))))));
            return;
        }
        failed(IntegrationError(QStringLiteral("KRA: ") + quoted(a.body)));
    });
}

void Etims::initialise(std::function<void(const QString&)> done, std::function<void(const UserError&)> failed) {
    const auto who = signedIn();
    if (!who) {
        failed(UserError(QStringLiteral("Not signed in")));
        return;
    }
    const EtimsConfig config = EtimsConfig::load();
    if (config.tin().isEmpty() || config.serial().isEmpty()) {
        failed(IntegrationError(QStringLiteral("Enter the KRA PIN and the device serial number first.")));
        return;
    }
    Json body;
    body["tin"] = sstr(config.tin());
    body["bhfId"] = sstr(config.branch());
    body["dvcSrlNo"] = sstr(config.serial());
    const Who asked = *who;
    post(config, QStringLiteral("selectInitOsdcInfo"), body, false,
         [asked, done, failed](const Json& answer) {
             const Json key = member(member(member(answer, "data"), "info"), "cmcKey");
             const QString text = key.is_null() ? QString() : qstr(asText(key));
             if (text.isEmpty()) {
                 failed(IntegrationError(QStringLiteral("KRA did not return a CMC key.")));
                 return;
             }
             const auto now = signedIn();
             if (!now || now->business != asked.business) {
                 failed(UserError(QStringLiteral("Another pharmacy signed in meanwhile. Initialise the device again.")));
                 return;
             }
             const auto sealed = Secrets::protect(text.toUtf8());
             if (!sealed) {
                 failed(IntegrationError(QStringLiteral("The CMC key could not be stored safely on this computer.")));
                 return;
             }
             try {
                 Json section = DeskSettings::map(QStringLiteral("etims"));
                 section["cmcKey"] = sstr(*sealed);
                 section["initialised_at"] = sstr(Clock::now().toString(Qt::ISODate));
                 DeskSettings::set(QStringLiteral("etims"), section);
             } catch (const UserError& e) {
                 failed(e);
                 return;
             } catch (const std::exception& e) {
                 failed(UserError(QString::fromUtf8(e.what())));
                 return;
             }
             done(text);
         },
         [failed](const IntegrationError& e) { failed(e); });
}

const EtimsInvoices& EtimsInvoices::instance() {
    static const EtimsInvoices invoices;
    return invoices;
}

std::optional<Json> Etims::receiptInfo(int64_t saleId) {
    const auto who = signedIn();
    if (!who) return std::nullopt;
    return DeskState::instance().session()->db->queryOne(
        "SELECT id, business_id, sale_id, invoice, status, attempts, last_error, receipt_no, signature, "
        "internal_data, sdc_id, sdc_time, created_at, sent_at FROM etims_queue "
        "WHERE sale_id = ? AND business_id = ? AND status = 'Sent'",
        {saleId, who->business});
}

} // namespace tillora
