/*
 * Holds the one pointer through which the desk reaches the eTIMS link, and answers with an object
 * that queues nothing and knows no receipt while that pointer is null.
 */
#include "desk/selling/invoices.h"

namespace tillora {

namespace {

class NoInvoices final : public DeskInvoices {
public:
    bool queueSale(int64_t) const override { return false; }
    std::optional<Json> receiptInfo(int64_t) const override { return std::nullopt; }
};

const DeskInvoices*& installed() {
    static const DeskInvoices* invoices = nullptr;
    return invoices;
}

} // namespace

const DeskInvoices& DeskInvoices::current() {
    static const NoInvoices none;
    const DeskInvoices* invoices = installed();
    return invoices ? *invoices : none;
}

void DeskInvoices::install(const DeskInvoices* invoices) { installed() = invoices; }

} // namespace tillora
