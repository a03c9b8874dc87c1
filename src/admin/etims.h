#pragma once

#include "admin/etims_config.h"
#include "admin/net_client.h"
#include "desk/selling/invoices.h"
#include "store/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tillora {

struct EtimsOutcome;

// The eTIMS link: every sale of the signed-in business goes, through the
// queue table etims_queue, to KRA's eTIMS service as a tax invoice, and KRA's
// answer (receipt number, signature, internal data, control unit id and time)
// is kept for the receipt. Sales never wait for it: a sale is queued, and a
// run sends up to 30 queued sales one after the other, right after each
// queued sale, every 120 seconds and on "Send now". A run holds the UI
// thread for none of its database work: a worker with a connection of its
// own reads the batch, builds and stores the requests, and records each
// answer in a short transaction of its own; the requests go out one after
// the other, asynchronously, from a network thread of the link's own, so
// the UI thread only hands each one on and hears how it ended.
class Etims : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 120000;
    static constexpr int kBatch = 30;
    static constexpr int kAnswerMs = 30000;
    static constexpr int kConnectMs = 15000;

    static Etims& instance();
    ~Etims() override;
    // Tests: a fresh link (no timer, no run; answers of an old run are dropped).
    static void resetForTests();

    // Replaces the timer with one that every 120 s queues the sales the
    // till did not queue (sweep) and starts a run. Queues those sales now
    // as well, but sends nothing now.
    void start();
    QTimer* timer() const { return ticker; }

    // Queues the sale (an id of the signed-in business) when the link is
    // switched on: one row per sale, however often it is asked. Then starts
    // a run on the next turn of the event loop, without waiting for it.
    // Nothing without a session, with the link off or for a sale that is
    // not the business's. A database failure raises. True when a row was added.
    bool queueSale(int64_t saleId);

    // Queues every sale made since the link was switched on that has no
    // row yet (the till's queueing may have failed, or the program stopped
    // in between). The number of rows added.
    int sweep();

    // One send run; `done` hears how many sales it sent (0 when another run
    // is under way, there is no session or the link is not ready). A failure
    // of the whole run (the database) goes to `failed` instead. Either runs
    // once, possibly before sendPending returns.
    void sendPending(std::function<void(int)> done = {}, std::function<void(const QString&)> failed = {});
    bool busy() const { return run != nullptr; }
    // Whether the newest run's reads and writes of the database ran on a
    // worker thread (false before any run has read); tests hold it.
    bool lastRunOffUiThread() const { return lastOffUi; }

    // Asks KRA for the device's CMC key and stores it sealed in the settings.
    // `done` gets the key; `failed` the IntegrationError (or UserError).
    void initialise(std::function<void(const QString&)> done, std::function<void(const UserError&)> failed);

    // The queue row (without the stored request) of the sale of the
    // signed-in business once it was sent; none before, or without a session.
    static std::optional<Json> receiptInfo(int64_t saleId);

    // Posts `body` to the service's operation `path` with the settings'
    // headers (the cmcKey one unless `withKey` is false). `done` gets the
    // decoded answer when its resultCd is "000"; `failed` an IntegrationError
    // for anything else (no connection, no answer in time, a refusal, an
    // answer too large or not JSON).
    void post(const EtimsConfig& config, const QString& path, const Json& body, bool withKey,
              std::function<void(const Json&)> done, std::function<void(const IntegrationError&)> failed);

private:
    struct Run;
    Etims();
    void tick();
    void next();
    void sendItem(const Json& rowId, const Json& request);
    // KRA's answer to one sale of the run `started` (none: another run now).
    void answered(const Run* started, const Json& rowId, const NetAnswer& answer);
    // The object living on the network thread the runs send from; made on
    // first use.
    QObject* senderHome();
    // Ends the network thread (at quit, or with the link).
    void stopSender();
    // Records how a send ended (on the run's worker), then goes on: the
    // next sale, or the end of the run when `stop`.
    void record(const EtimsOutcome& outcome, bool stop);
    void finish(const QString& failure = {});
    bool sameSession() const;

    QTimer* ticker = nullptr;
    std::unique_ptr<Run> run;
    bool lastOffUi = false;
    QThread* netThread = nullptr;
    QObject* netHome = nullptr;
};

// The link as the desk's DeskInvoices: what the till and its receipts call.
class EtimsInvoices final : public DeskInvoices {
public:
    static const EtimsInvoices& instance();
    bool queueSale(int64_t saleId) const override { return Etims::instance().queueSale(saleId); }
    std::optional<Json> receiptInfo(int64_t saleId) const override { return Etims::receiptInfo(saleId); }
};

} // namespace tillora
