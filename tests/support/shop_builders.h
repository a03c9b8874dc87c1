#pragma once

// Test data made the way the program makes it: through the store's own
// routes (Api), never by writing rows by hand, so what a test reads back is
// what a real pharmacy would hold. Each builder needs a signed-in owner (see
// ownerWithPharmacy) and answers the new record's id.
#include "store/db.h"
#include "support/test_support.h"

#include <string>
#include <vector>

namespace tillora::test {

// A business with its owner signed in, and the payment methods "Cash" and
// "M-Pesa" made through the store.
struct Pharmacy {
    int64_t businessId = 0;
    TestUser owner;
    int64_t cash = 0;
    int64_t mpesa = 0;
};
Pharmacy ownerWithPharmacy(Db& db, const std::string& company = "Afya Chemist");

// One batch of a new medicine.
struct BatchSpec {
    std::string batchNo;
    double stock = 0;
    std::string expiry; // "yyyy-MM-dd"; "" for none
    double cost = 5;
    double price = 10;
};
// A medicine with its batches (none: one batch row without number and stock).
int64_t addProduct(const std::string& name, const std::vector<BatchSpec>& batches = {}, double alertQty = 0);

// A customer ("Retailer") or a supplier ("Supplier"); without a phone, a
// made-up one of its own.
int64_t addParty(const std::string& name, const std::string& type = "Retailer", const std::string& phone = {});

// One line of a sale or a purchase.
struct LineSpec {
    int64_t productId = 0;
    std::string batchNo; // "" for the medicine's batch without number
    double quantity = 1;
    double price = 10;
};
// A sale as the till posts it, paid `paid` in `paymentTypeId` (the rest owed
// by `partyId`, 0 for a walk-in customer), dated `saleDate` (ISO-8601).
int64_t addSale(const std::vector<LineSpec>& lines, int64_t paymentTypeId, double paid, int64_t partyId = 0,
                const std::string& saleDate = "2026-03-10T09:30:00");
// A delivery from a supplier, paid `paid` in `paymentTypeId`; the lines'
// price is the unit cost.
int64_t addPurchase(int64_t supplierId, const std::vector<LineSpec>& lines, int64_t paymentTypeId, double paid,
                    const std::string& purchaseDate = "2026-03-10T09:30:00");

} // namespace tillora::test
