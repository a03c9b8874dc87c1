#pragma once

// The rows of the pharmacy's record books that more than one writer adds: the
// register screens and the till both write prescriptions and controlled-drug
// movements, so both go through these functions and keep one running balance.

#include "store/db.h"
#include "store/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

// A drug name as the controlled-drug register keeps it: blanks at the ends
// dropped and every run of blanks inside made one space. Names that differ
// only in letter case or blanks share one balance.
QString controlledDrugName(const QString& name);

// Balances and quantities are kept to 3 decimals, so 0.1 + 0.2 is 0.3 and
// not 0.30000000000000004.
double roundRegisterQuantity(double value);

// The drug's balance on the register of the business: that of its newest row
// (by id), 0 when it has none. Names compare after controlledDrugName,
// without regard to ASCII letter case.
double controlledBalance(Db& db, int64_t businessId, const QString& drugName);

// The balance after a movement: "Received" adds the quantity, any other
// movement takes it off. UserError when the quantity is not above 0
// ("Enter a quantity above 0.") or above the shared limit of a quantity, or
// when more would leave than the register holds ("Only 12 of Pethidine 50mg
// is on the register. Record the receipt first.").
double nextControlledBalance(double previous, const QString& direction, double quantity, const QString& drugName);

// Adds one movement to the controlled-drug register: the name kept as
// controlledDrugName, the quantity rounded, the balance read from the
// previous row and worked out by nextControlledBalance, then the row
// inserted (its keys are column names; "balance" is set here). Must run
// inside the caller's transaction so that no other movement comes between
// the read and the insert. Answers the row as written.
Json appendControlledEntry(Db& db, int64_t businessId, Json row);

// Whether a medicine is controlled: its meta holds the schedule "DDA", as the
// till reads it. A medicine of another business counts as not controlled.
bool isControlledMedicine(Db& db, int64_t businessId, int64_t productId);

// Where controlled stock came in from, for its "Received" rows.
struct ControlledReceipt {
    int64_t businessId = 0;
    QString stamp; // "yyyy-MM-dd HH:mm:ss"; its day is the entry's date
    QString supplierInvoice;
    QString pharmacist; // the user who recorded the stock
    QString notes;      // what brought it in ("Purchase P-00012", "Price-list import")
};
// Adds one "Received" row per controlled medicine among `received` (medicine
// id and quantity in the smallest unit, in order; a medicine named twice
// counts once with both quantities), each carrying the register's balance
// on. Quantities not above 0 and medicines that are not controlled are left
// out. Runs in the caller's transaction: the stock and its register rows
// stand or fall together.
void recordControlledReceipts(Db& db, const ControlledReceipt& how,
                              const std::vector<std::pair<int64_t, double>>& received);

// What a sale that needed a prescription leaves in the registers.
struct SaleRegisterLine {
    int64_t productId = 0;
    QString name;
    double quantity = 0;
    bool controlled = false; // schedule "DDA"; else "POM"
};
struct SaleRegisterInput {
    int64_t businessId = 0;
    QString invoiceNo;
    QString stamp; // "yyyy-MM-dd HH:mm:ss"
    QString userName;
    Json partyId; // the customer's id, or null
    // The prescription details typed at the till.
    QString rxNo, patient, phone, idNo, prescriber, regNo, facility, diagnosis;
    std::vector<SaleRegisterLine> lines;
};

// Writes the prescription row of the sale and one controlled-drug row per
// controlled line, all in one transaction: all of them or none. The
// controlled rows follow the register's own running balance (the same rule
// as an entry typed on the register), so a dispensing that the register does
// not cover is refused like one typed there. The prescription number is the
// one typed, else the invoice number.
void recordSaleRegisters(Db& db, const SaleRegisterInput& sale);

// What follows a stored sale, written as one: the loyalty points spent (none
// or 0: no row), the prescription and controlled-drug rows with their
// activity row "Recorded prescription". All of it commits, or none of it.
struct AfterSaleRecord {
    int64_t businessId = 0;
    int64_t userId = 0;
    QString userName;
    int64_t saleId = 0;
    QString invoiceNo;
    QString stamp; // "yyyy-MM-dd HH:mm:ss"
    std::optional<int64_t> redeemParty;
    double redeemPoints = 0;
    std::optional<SaleRegisterInput> registers;
    bool empty() const { return !registers && !(redeemParty && redeemPoints > 0); }
};
void writeAfterSale(Db& db, const AfterSaleRecord& record);


} // namespace tillora
