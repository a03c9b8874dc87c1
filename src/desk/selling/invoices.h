#pragma once

#include "store/json.h"

#include <cstdint>
#include <optional>

namespace tillora {

// What the till and its receipts ask of the eTIMS link: queue a stored sale
// for KRA, and KRA's answer to a sale once it was sent. The link lives above
// the desk and answers through this interface; the program's start-up
// installs it.
class DeskInvoices {
public:
    virtual ~DeskInvoices() = default;

    // Queues the sale of the signed-in business for KRA (once; nothing while
    // the link is off). Does not wait for the sending. A database failure raises.
    virtual bool queueSale(int64_t saleId) const = 0;
    // The queue row of the sale once KRA answered it (receipt_no, sdc_id,
    // internal_data, signature and the rest); none before.
    virtual std::optional<Json> receiptInfo(int64_t saleId) const = 0;

    // The installed answer; until one is installed, nothing is queued and no
    // sale has an answer.
    static const DeskInvoices& current();
    // Installs `invoices` (kept by the caller; none puts the empty answer back).
    static void install(const DeskInvoices* invoices);
};

} // namespace tillora
