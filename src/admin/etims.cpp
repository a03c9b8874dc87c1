/*
 * Queues the signed-in business's sales in etims_queue and sends them to KRA one after another.
 * queueSale() adds a single sale and sweep() catches those it missed; sendPending() then starts a
 * run, which goes round next(), sendItem(), answered() and record() until the batch is used up, an
 * error ends it or the session changes. Batches are read and outcomes stored on a worker, requests
 * travel on a network thread, and the results come back to the link's own thread, where the run's
 * state is kept. initialise() stands apart: it fetches and stores the cmcKey that the sales
 * requests carry in their headers.
 */
#include "admin/etims.h"

#include "admin/etims_drain.h"
#include "desk/worker.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "platform/secrets.h"
#include "store/db_writer.h"
#include "store/api.h"
#include "store/translatable.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_db.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QUrl>

#include <atomic>

namespace tillora {

namespace {

// Held by pointer rather than as a plain static object, so that resetForTests() can destroy the
// link and the next instance() call makes a new one.
std::unique_ptr<Etims>& holder() {
    static std::unique_ptr<Etims> link;
    return link;
}

// Sales queued by one sweep at most; a larger backlog goes on at the next tick.
constexpr int kSweepChunk = 500;
// At 500 sales a round, 5000 allows ten rounds in one sweep.
constexpr int kSweepMax = 5000;

QString offlineText() { return QStringLiteral("No internet connection."); }

// The POST of `body` to the service's operation `path` with the settings'
// headers (the cmcKey one unless `withKey` is false).
HttpRequest etimsRequest(const EtimsConfig& config, const QString& path, const Json& body, bool withKey) {
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(config.baseUrl() + QLatin1Char('/') + path, QUrl::StrictMode);
    request.headers = {{"Content-Type", "application/json"},
                       {"tin", sstr(config.tin())},
                       {"bhfId", sstr(config.branch())}};
    if (withKey) request.headers.emplace_back("cmcKey", sstr(config.cmcKey()));
    // The replace handler puts a substitute character where text is not valid UTF-8. The default
    // handler would throw, and one bad name in a sale would end the run.
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return request;
}

NetClient::Limits etimsLimits() {
    NetClient::Limits limits;
    limits.connectMs = Etims::kConnectMs;
    limits.answerMs = Etims::kAnswerMs;
    return limits;
}

// How a request to KRA ended: `done` with the decoded answer when its
// resultCd is "000", else `failed` with the reason.
void readAnswer(const NetAnswer& a, const std::function<void(const Json&)>& done,
                const std::function<void(const IntegrationError&)>& failed) {
    using O = NetAnswer::Outcome;
    // The errors flagged true are those that end a send run, since answered() passes offline() on
    // as the stop signal. A timeout or an oversized answer is not flagged, so the run records it
    // and goes on to the next row.
    switch (a.outcome) {
    case O::noConnection: failed(IntegrationError(offlineText(), true)); return;
    case O::insecure:
        failed(IntegrationError(TLT("The secure connection to KRA could not be checked."), true));
        return;
    case O::refused: failed(IntegrationError(tlFill(TLT("eTIMS address: %1"), {a.detail}), true)); return;
    case O::timedOut: failed(IntegrationError(TLT("KRA did not answer in time."))); return;
    case O::tooLarge: failed(IntegrationError(TLT("KRA's answer was too large to read."))); return;
    case O::answered: break;
    }
    const Json answer = Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
    if (answer.is_discarded()) {
        failed(IntegrationError(tlFill(TLT("KRA's answer could not be read (HTTP %1)."), {QString::number(a.status)})));
        return;
    }
    if (answer.is_object()) {
        const QString code = textOf(jsonMember(answer, "resultCd"));
        // Once the body is a JSON object, resultCd alone decides; the HTTP status is not looked
        // at.
        if (code == QLatin1String("000")) {
            done(answer);
            return;
        }
        failed(IntegrationError(tlFill(
            TLT("KRA: %1 %2"), {code, quotedAnswer(QByteArray::fromStdString(asText(jsonMember(answer, "resultMsg"))))})));
        return;
    }
    failed(IntegrationError(tlFill(TLT("KRA: %1"), {quotedAnswer(a.body)})));
}

// The Device's session at this moment: business and user, or none.
struct Who {
    int64_t business = 0;
    int64_t user = 0;
};
std::optional<Who> whoIsSignedIn() {
    const TlSession* s = signedInOrNone();
    // A session with business 0 counts as nobody signed in, so callers can put the business into
    // their queries without a check of their own.
    if (!s || s->businessId == 0) return std::nullopt;
    return Who{s->businessId, s->userId};
}

} // namespace

// One batch on its way. The link holds at most one, in `run`, and the callbacks carry its address
// to tell whether the run they belong to is still the current one.
struct Etims::Run {
    Who who;
    EtimsConfig config;
    // The run's own connection, used by one worker job at a time.
    std::shared_ptr<EtimsConnection> connection;
    std::vector<EtimsOutgoing> outgoing;
    size_t index = 0;
    int sent = 0;
    std::function<void(int)> done;
    std::function<void(const QString&)> failed;
};

Etims::Etims() = default;

Etims::~Etims() { stopSender(); }

QObject* Etims::senderHome() {
    if (!netThread) {
        netThread = new QThread();
        netThread->setObjectName(QStringLiteral("eTIMS sender"));
        netHome = new QObject();
        // Work invoked on an object runs in the thread the object lives in, so moving this one is
        // what takes the requests off the calling thread.
        netHome->moveToThread(netThread);
        netThread->start();
        // The thread ends with the program's event loop, not after it.
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Etims::stopSender);
    }
    return netHome;
}

void Etims::stopSender() {
    if (!netThread) return;
    // A request still on its way is dropped with the thread; its run never
    // hears of it (the run ends with the link).
    netHome->deleteLater();
    netThread->quit();
    // Blocks the caller until the thread has ended. It must come before the delete, because
    // destroying a QThread that still runs aborts the program.
    netThread->wait();
    delete netThread;
    netThread = nullptr;
    netHome = nullptr;
}

Etims& Etims::instance() {
    if (!holder()) holder().reset(new Etims());
    return *holder();
}

void Etims::resetForTests() { holder().reset(); }

void Etims::start() {
    // Makes a second start() harmless: the old timer goes, so ticks do not double. The first sweep
    // follows at once, but sending waits for a tick or a queued sale.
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
    // Reached even when the sweep failed, so rows queued earlier can still go out.
    sendPending({}, [](const QString& why) { qWarning("eTIMS: a send run failed: %s", qUtf8Printable(why)); });
}

bool Etims::queueSale(int64_t saleId) {
    const auto who = whoIsSignedIn();
    if (!who || !EtimsConfig::load().enabled()) return false;
    Db& db = *DeskState::instance().session()->db;
    const auto sale =
        db.queryOne("SELECT id, invoiceNumber FROM sales WHERE id = ? AND business_id = ?", {saleId, who->business});
    if (!sale) return false;
    int64_t added = 0;
    DbWriter::write(db.path(), [&](Db& w) {
        // An insert that would break a unique key is skipped instead of throwing, so queueSale()
        // and sweep() may both come upon the same sale. The result is taken as the number of rows
        // added.
        added = w.run("INSERT OR IGNORE INTO etims_queue (business_id, sale_id, invoice, created_at) VALUES (?, ?, ?, ?)",
                      {who->business, saleId, (*sale)["invoiceNumber"], stamp()});
    });
    // Sending starts from the event loop, after the caller has finished with its sale. If a run is
    // already going, sendPending() does nothing and the row waits for a later call.
    QTimer::singleShot(0, this, [this] {
        sendPending({}, [](const QString& why) { qWarning("eTIMS: a send run failed: %s", qUtf8Printable(why)); });
    });
    return added > 0;
}

int Etims::sweep() {
    const auto who = whoIsSignedIn();
    if (!who || !EtimsConfig::load().enabled()) return 0;
    Db& db = *DeskState::instance().session()->db;
    const QString section = QLatin1String(EtimsConfig::kSweepSection);
    Json state = DeskSettings::map(section);
    const std::string sweepKey = DeskSettings::key(section);
    if (!state.contains("after") || !state["after"].is_number_integer()) {
        // Switched on without the switch being recorded: the sales from now.
        const Json last = db.scalar("SELECT MAX(id) FROM sales WHERE business_id = ?", {who->business});
        // With 340 as the highest sale id, 341 is the first one a later sweep can queue. A
        // business without sales starts at 0.
        DeskSettings::set(section, Json{{"after", last.is_null() ? 0 : asInt(last)}});
        return 0;
    }
    int64_t after = state["after"].get<int64_t>();
    int added = 0;
    // With the mark at 1200 and sales 1201 to 1900 waiting, the first round takes 500 and moves
    // the mark to 1700. The second finds 200, moves it to 1900 and stops, since a round that is
    // not full means nothing is left.
    for (int done = 0; done < kSweepMax; done += kSweepChunk) {
        const std::vector<Json> sales = db.query(
            "SELECT id, invoiceNumber FROM sales WHERE business_id = ? AND id > ? ORDER BY id LIMIT ?",
            {who->business, after, kSweepChunk});
        if (sales.empty()) break;
        const std::string now = stamp();
        after = asInt(sales.back()["id"]);
        DbWriter::write(db.path(), [&](Db& w) {
            for (const Json& s : sales)
                added += static_cast<int>(
                    w.run("INSERT OR IGNORE INTO etims_queue (business_id, sale_id, invoice, created_at) VALUES (?, ?, ?, ?)",
                          {who->business, s["id"], s["invoiceNumber"], now}));
            // The mark goes through the same writer as the rows it covers. Saved without them, it
            // would make later sweeps pass over those sales, because they read only ids above it.
            DeskSettings::setOn(w, sweepKey, Json{{"after", after}});
        });
        if (static_cast<int>(sales.size()) < kSweepChunk) break;
    }
    return added;
}

bool Etims::sameSession() const {
    const auto who = whoIsSignedIn();
    return run && who && who->business == run->who.business && who->user == run->who.user;
}

void Etims::sendPending(std::function<void(int)> done, std::function<void(const QString&)> failed) {
    const auto who = whoIsSignedIn();
    // One run at a time: a call during a run, or with nobody signed in, reports 0 sent through
    // `done` and is not kept for later.
    if (run || !who) {
        if (done) done(0);
        return;
    }
    auto r = std::make_unique<Run>();
    r->who = *who;
    r->done = std::move(done);
    r->failed = std::move(failed);
    // Set before the settings are read, because finish() takes the callbacks from `run`; an early
    // end below would otherwise tell the caller nothing.
    run = std::move(r);
    EtimsBatchAsk ask;
    try {
        run->config = EtimsConfig::load();
        if (!run->config.ready()) {
            finish();
            return;
        }
        const auto& session = *DeskState::instance().session();
        run->connection = std::make_shared<EtimsConnection>(session.db->path(), OfflineDb::busyTimeout());
        ask.business = who->business;
        ask.limit = kBatch;
        ask.config = run->config;
        ask.userName = session.userName;
        ask.headers = Api::headers();
    } catch (const std::exception& e) {
        finish(QString::fromUtf8(e.what()));
        return;
    }
    // The batch is read, and its new requests stored, on a worker.
    Run* const started = run.get();
    // Written by the worker and read later on this thread, hence atomic, and shared so that it
    // lives as long as either callback needs it.
    auto offUi = std::make_shared<std::atomic<bool>>(false);
    deskOnWorker<std::vector<EtimsOutgoing>>(
        this,
        [connection = run->connection, ask, offUi] {
            offUi->store(deskOffUiThread());
            return prepareEtimsBatch(connection->db(), ask);
        },
        [this, started, offUi](std::vector<EtimsOutgoing> outgoing) {
            if (run.get() != started) return;
            lastOffUi = offUi->load();
            run->outgoing = std::move(outgoing);
            next();
        },
        [this, started](const QString& why) {
            if (run.get() == started) finish(why);
        });
}

void Etims::finish(const QString& failure) {
    // The run is taken out of the member before a callback is called, so the callback may start a
    // new run through sendPending(). A failure reports only its reason; the sales already sent in
    // that run are not counted to the caller.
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
    if (!sameSession() || run->index >= run->outgoing.size()) {
        finish();
        return;
    }
    // The index moves on before the send, so the next() that follows the stored outcome takes the
    // row after this one.
    const EtimsOutgoing& item = run->outgoing[run->index++];
    try {
        sendItem(item.rowId, item.request);
    } catch (const std::exception& e) {
        finish(QString::fromUtf8(e.what()));
    }
}

void Etims::sendItem(const Json& rowId, const Json& request) {
    // Built here, sent and read from the network thread; the answer comes
    // back to this thread.
    const HttpRequest http = etimsRequest(run->config, QStringLiteral("saveTrnsSalesOsdc"), request, true);
    QObject* home = senderHome();
    const QPointer<Etims> self(this);
    const Run* started = run.get();
    // Two queued hops: this one to the network thread, the inner one back through qApp. The link
    // may be gone by the time an answer arrives, so it is held by QPointer and tested after the
    // return, and `started` is compared but not followed.
    QMetaObject::invokeMethod(
        home,
        [home, http, self, started, rowId] {
            NetClient::send(http, etimsLimits(), home, [self, started, rowId](const NetAnswer& answer) {
                QMetaObject::invokeMethod(
                    qApp,
                    [self, started, rowId, answer] {
                        if (self) self->answered(started, rowId, answer);
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

void Etims::answered(const Run* started, const Json& rowId, const NetAnswer& answer) {
    // An answer for a run that has ended is dropped here, and its outcome is not recorded.
    if (!run || run.get() != started) return;
    readAnswer(
        answer,
        [this, rowId](const Json& kept) {
            EtimsOutcome outcome;
            outcome.rowId = rowId;
            outcome.sent = true;
            outcome.answer = kept;
            outcome.sentAt = stamp();
            record(outcome, false);
        },
        [this, rowId](const IntegrationError& e) {
            EtimsOutcome outcome;
            outcome.rowId = rowId;
            outcome.error = e.message();
            // Without a connection every later row would fail alike.
            record(outcome, e.offline());
        });
}

void Etims::record(const EtimsOutcome& outcome, bool stop) {
    // The next row is taken only after this write has come back, which keeps the run's connection
    // with one job at a time. A sale is counted as sent once its outcome is stored; if storing
    // fails, the run ends with that reason.
    Run* const started = run.get();
    deskOnWorker<bool>(
        this,
        [connection = run->connection, outcome] {
            recordEtimsOutcome(connection->db(), outcome);
            return outcome.sent;
        },
        [this, started, stop](bool sent) {
            if (run.get() != started) return;
            if (sent) ++run->sent;
            if (stop) finish();
            else next();
        },
        [this, started](const QString& why) {
            if (run.get() == started) finish(why);
        });
}

void Etims::post(const EtimsConfig& config, const QString& path, const Json& body, bool withKey,
                 std::function<void(const Json&)> done, std::function<void(const IntegrationError&)> failed) {
    // Goes out from the link's own thread, not the sender's. Both callbacks must be set, because
    // readAnswer() calls them without a test.
    NetClient::send(etimsRequest(config, path, body, withKey), etimsLimits(), this,
                    [done, failed](const NetAnswer& a) { readAnswer(a, done, failed); });
}

void Etims::initialise(std::function<void(const QString&)> done, std::function<void(const UserError&)> failed) {
    const auto who = whoIsSignedIn();
    if (!who) {
        failed(UserError(TLT("Not signed in")));
        return;
    }
    const EtimsConfig config = EtimsConfig::load();
    if (config.tin().isEmpty() || config.serial().isEmpty()) {
        failed(IntegrationError(TLT("Enter the KRA PIN and the device serial number first.")));
        return;
    }
    Json body;
    body["tin"] = sstr(config.tin());
    body["bhfId"] = sstr(config.branch());
    body["dvcSrlNo"] = sstr(config.serial());
    const Who asked = *who;
    // Sent without the cmcKey header, since this request is the one that obtains the key. The
    // answer is stored only if the same business is still signed in; another user of that business
    // is accepted.
    post(config, QStringLiteral("selectInitOsdcInfo"), body, false,
         [asked, done, failed](const Json& answer) {
             const Json key = jsonMember(jsonMember(jsonMember(answer, "data"), "info"), "cmcKey");
             const QString text = key.is_null() ? QString() : textOf(key);
             if (text.isEmpty()) {
                 failed(IntegrationError(TLT("KRA did not return a CMC key.")));
                 return;
             }
             const auto now = whoIsSignedIn();
             if (!now || now->business != asked.business) {
                 failed(UserError(TLT("Another pharmacy signed in meanwhile. Initialise the device again.")));
                 return;
             }
             const auto sealed = Secrets::protect(text.toUtf8());
             if (!sealed) {
                 failed(IntegrationError(TLT("The CMC key could not be stored safely on this computer.")));
                 return;
             }
             try {
                 // Read again now rather than before the request, so settings saved while KRA was
                 // answering are kept. The key goes in sealed, while `done` receives it in plain
                 // form.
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

// Gives nothing for a sale that is not queued, still waiting or failed, and nothing when nobody is
// signed in; the business filter keeps out other businesses' sales.
std::optional<Json> Etims::receiptInfo(int64_t saleId) {
    const auto who = whoIsSignedIn();
    if (!who) return std::nullopt;
    return DeskState::instance().session()->db->queryOne(
        "SELECT id, business_id, sale_id, invoice, status, attempts, last_error, receipt_no, signature, "
        "internal_data, sdc_id, sdc_time, created_at, sent_at FROM etims_queue "
        "WHERE sale_id = ? AND business_id = ? AND status = 'Sent'",
        {saleId, who->business});
}

} // namespace tillora
