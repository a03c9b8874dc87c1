#pragma once

#include "store/api.h"
#include "store/json.h"
#include "store/translatable.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// ---- a payment against a party's balance ----

// One unpaid invoice of the party, its due in whole cents.
struct OpenInvoice {
    std::string number;
    int64_t dueCents = 0;
};

// What the payment dialog reads once when it opens.
struct PaymentSetup {
    int64_t partyId = 0;
    QString name;
    bool supplier = false;
    std::vector<Json> paymentTypes; // id, name; lowest id first
    std::vector<OpenInvoice> invoices; // oldest (lowest id) first
    int64_t dueCents = 0;              // the party's row, read fresh
    int64_t openingCents = 0;
};
// Reads the setup for a party row of the caller (only its id, name and type
// count); the balance comes from the stored row of the business.
PaymentSetup loadPaymentSetup(Db& db, int64_t businessId, const Json& party);

// "Pay Dawa" for a supplier, "Payment from Wanjiru" for a customer.
QString paymentTitle(const PaymentSetup& setup);
// "Balance KSh 3,000.00 across 2 invoice(s) and an opening balance of KSh 500.00."
QString paymentBalanceLine(const PaymentSetup& setup);

// One piece of a payment: on an invoice, or (none) on the opening balance.
struct PaymentPiece {
    int64_t cents = 0;
    std::optional<std::string> invoice;
    bool operator==(const PaymentPiece&) const = default;
};
// The typed amount in whole cents (half a cent and more rounds up); UserError
// "Enter the amount." when it is empty, not a number, 0 or less.
int64_t typedCents(const QString& typed);
// The amount spread over the open invoices, oldest first, the rest on the
// opening balance. UserError when the amount is not above 0 or is more than
// the balance ("That is more than the balance of KSh 3,000.00.").
std::vector<PaymentPiece> planPayment(const PaymentSetup& setup, const QString& typed);
// Records the pieces in one request (all of them or none), taken at `when`;
// UserError when no payment type is chosen; the store's refusal raises as
// ApiException. Raises the data tick after.
void recordPaymentPieces(const PaymentSetup& setup, const Json& paymentTypeId, const std::vector<PaymentPiece>& pieces,
                         const QDateTime& when);

// The message when the business has no payment type at all.
QString noPaymentTypeText();
// Local ISO-8601 time with fractional seconds and no zone, as payments carry it.
QString paymentStamp(const QDateTime& when);

// ---- the customers and suppliers list ----

struct PartiesQuery {
    bool suppliers = false;
    QString search; // trimmed
    QString chip = TLT("All"); // "All", "Owing", "Allergies", "Over limit"
};
// Every column of the business's parties of the mode matching the chip and
// the search, with "spent" and "last"; by name, letter case aside.
std::vector<Json> loadParties(Db& db, int64_t businessId, const PartiesQuery& query);
// The chips of a mode, in order.
QStringList partyChips(bool suppliers);
// Whether an allergies text names a real allergy (not empty, "none", "nil", "no").
bool realAllergy(const QString& allergies);
// "Retail" for "Retailer", else the type as stored.
QString priceLevelText(const Json& type);
// "12 customers · owed to us KSh 4,500.00".
QString partiesSubtitle(bool suppliers, const std::vector<Json>& rows);
// The same from the count of the rows and the sum of their "due".
QString partiesSubtitle(bool suppliers, qint64 count, double due);
// The value of a row's column as trimmed text ("" when missing or null).
QString partyText(const Json& row, const char* key);

// What the party form holds.
struct PartyForm {
    std::map<std::string, QString> fields; // the twelve text fields by name
    QString creditLimit;
    QString openingBalance;
    QString priceLevel; // "Retailer", "Wholesaler", "Dealer" (customers)
    QString sex;
};
// The twelve text fields of the form, in order.
const std::vector<std::string>& partyTextFields();
// The form's starting values for a party row (null: a new party).
PartyForm startingPartyForm(const Json& party, bool suppliers);
// The fields sent for the form; UserError with the form's message when the
// name or phone is empty, the birth date is unreadable, before 1900 or after
// `now`, or a number is not one (a credit limit below 0 is refused).
FormFields partyFormBody(const PartyForm& form, bool suppliers, bool isNew, const QDateTime& now);
// Adds (party null) or changes the party through the store; raises the data tick.
void savePartyForm(const PartyForm& form, bool suppliers, const Json& party, const QDateTime& now);
// Deletes the party through the store; raises the data tick.
void deleteParty(const Json& party);
// The WhatsApp text of the panel's "Remind".
QString panelReminderText(const Json& party, const QString& pharmacy);

// ---- debts and ageing ----

// The business's parties of the view that owe (or are owed), with their open
// invoices aged on `today` into d30 (0 to 30 days, and invoices dated later
// than today or with no readable date), d60, d90 and d90plus; most owed first.
std::vector<Json> loadAgeing(Db& db, int64_t businessId, bool suppliers, const QDate& today);
// The business's unpaid walk-in receipts, newest first.
std::vector<Json> loadWalkIns(Db& db, int64_t businessId);
// The sum of a column over rows, to the cent.
double columnSum(const std::vector<Json>& rows, const char* key);
// The WhatsApp text of the debts list's reminder.
QString debtReminderText(const Json& party, const QString& pharmacy);
// Collects on a walk-in receipt: the typed amount rounded to the cent;
// UserError "Enter the amount." when it is no amount above 0. Raises the data tick.
void collectWalkIn(const Json& receipt, const QString& typed, const Json& paymentTypeId, const QDateTime& when);

// ---- the health card and medical history ----

// The customer's row of the business (none when there is none).
std::optional<Json> loadHealthRow(Db& db, int64_t businessId, int64_t partyId);
// The card's warning: allergies not empty and not "none" or "nil".
bool healthAllergyWarning(const QString& allergies);
// The card's detail lines ("Date of birth", value) in order, empty ones left out.
std::vector<std::pair<QString, QString>> healthLines(const Json& row);

struct MedicalHistory {
    std::vector<Json> purchases;     // saleDate, invoiceNumber, productName, quantities
    std::vector<Json> prescriptions; // rx_no, rx_date, prescriber_name, items
    std::vector<Json> services;      // check_date, service, reading
    std::vector<Json> reactions;     // report_date, suspect_drug, severity, reaction
    bool empty() const { return purchases.empty() && prescriptions.empty() && services.empty() && reactions.empty(); }
};
// The customer's history in the business: register rows linked to them, or
// unlinked with a phone ending in their phone's key (9 digits or more).
MedicalHistory loadMedicalHistory(Db& db, int64_t businessId, int64_t partyId, const QString& phone);

} // namespace tillora
