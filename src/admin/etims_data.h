#pragma once

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;
class EtimsConfig;

// What the KRA eTIMS Invoices page shows.
struct EtimsQueuePage {
    static constexpr int kShown = 2000;

    std::vector<Json> rows; // the newest kShown rows of the queue (every column but the request), newest first
    int64_t waiting = 0;    // the business's rows not yet sent, all of them
    int64_t total = 0;      // the business's rows
    bool ready = false;     // the link can send
    QString notReady;       // why not, when not ready
};

// Reads the business's queue: the rows shown, and the counts by SQL (the
// queue's indexes), not from the rows shown.
EtimsQueuePage loadEtimsQueue(Db& db, int64_t businessId, const EtimsConfig& config);

// The line under the title: how many wait, or why the link cannot send; and
// how many rows are listed when not all of them are.
QString etimsSubtitle(const EtimsQueuePage& page);

// "3 sent to KRA."
QString etimsSentText(int count);

} // namespace tillora
