#pragma once

// The database side of an eTIMS send run, done on a worker thread with a
// connection of its own so that the UI thread neither reads the queue nor
// waits on a commit: one batch of queued sales read and turned into the
// requests KRA gets (each request stored before it is first sent), and the
// outcome of each send recorded in a transaction of its own.

#include "admin/etims_config.h"
#include "store/http.h"
#include "store/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

class Db;

// A sale of the queue ready to go: its queue row's id and its request.
struct EtimsOutgoing {
    Json rowId;
    Json request;
};

// What one batch is sent from, taken on the UI thread as values.
struct EtimsBatchAsk {
    int64_t business = 0;
    int limit = 30;
    EtimsConfig config;
    QString userName;
    // The signed-in headers, for reading each sale through the store's route.
    Headers headers;
};

// Reads up to `limit` unsent rows of the business (fewest failures first,
// then the oldest), builds the request of each that has none stored yet and
// stores those in one short transaction, together with the failure of each
// row whose sale can no longer be read ("The sale could not be read: ...").
// The rows to send, in order.
std::vector<EtimsOutgoing> prepareEtimsBatch(Db& db, const EtimsBatchAsk& ask);

// How one send ended, to be kept on its queue row.
struct EtimsOutcome {
    Json rowId;
    bool sent = false;
    Json answer;        // KRA's whole answer, when sent
    QString error;      // the reason, when it failed
    std::string sentAt; // when the answer came, when sent
};

// Records the outcome in a transaction of its own (one row's update).
void recordEtimsOutcome(Db& db, const EtimsOutcome& outcome);

// A writable connection of a send run to the database file, opened on the
// first use on the worker and used by one worker job at a time.
class EtimsConnection {
public:
    // `busyTimeoutMs`: how long a write waits for another connection's lock
    // (the store's own time-out).
    EtimsConnection(QString path, int busyTimeoutMs) : file(std::move(path)), busyMs(busyTimeoutMs) {}
    ~EtimsConnection();
    Db& db();

private:
    QString file;
    int busyMs;
    std::unique_ptr<Db> handle;
};

} // namespace tillora
