#pragma once

// The pharmacy's regulatory details (KRA PIN, PPB licence, pharmacist) and the
// monthly VAT figures with the sales register. Plain logic over the database.

#include "store/api.h"
#include "store/db.h"
#include "store/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tillora {

// The regulator record as typed on the profile page.
struct PharmacyProfile {
    QString kraPin;
    QString licence;
    QString superintendent;
    QString registration;
};

// The app_kv key of a business's regulator record ("ppb_" + id).
std::string ppbKey(int64_t businessId);

// The stored text: licence, superintendent and registration number, each
// trimmed, joined by line feeds; always three parts.
QString ppbRecordValue(const PharmacyProfile& p);

// The profile of a business: the KRA PIN from the business row's tax_no and
// the rest from the regulator record (the second and third parts only when
// the record holds more than two).
PharmacyProfile loadPharmacyProfile(Db& db, int64_t businessId);

// The receipt note: "PPB Licence: L" and "Pharmacist: S R" (only with a
// superintendent), joined by two spaces; empty with neither.
QString regulatoryNote(const PharmacyProfile& p);

// The KRA PIN as sent: trimmed, upper case.
QString kraPinOf(const QString& typed);

// Whether a PIN has the shape KRA issues: a letter, nine digits and a letter
// ("A123456789B"). An empty PIN counts as right (nothing to check).
bool kraPinLooksRight(const QString& pin);

// The form fields of the business update that carries the PIN and the note.
FormFields profileBusinessFields(const PharmacyProfile& p);

// Saves the profile: the business update first through the store's route
// (so that a refused update leaves nothing half-saved), then the regulator
// record. Raises the route's or the database's error.
void savePharmacyProfile(Db& db, int64_t businessId, const PharmacyProfile& p);

// One calendar month's VAT figures and its sales register.
struct VatMonth {
    QString key; // "yyyy-MM"
    double sales = 0;
    double outputVat = 0;
    double purchases = 0;
    double inputVat = 0;
    int64_t count = 0; // the month's sales

    double difference() const { return outputVat - inputVat; }
};

// "yyyy-MM" of the month holding `day`.
QString monthKey(const QDate& day);
// The first day of the month `by` months from the one holding `day`.
QDate shiftMonth(const QDate& day, int by);

// A sale's VAT after its customer returns: a return lowers the sale's total
// in place but leaves tax_amount as sold, so the VAT is scaled by the share
// of the sold value that was kept (total now / (total now + returned)).
// A sale returned whole keeps no VAT.
double vatAfterReturns(double taxAmount, double totalNow, double returned);

// The month's figures of a business, from the sales' day sums; the sales VAT
// is net of customer returns (vatAfterReturns).
VatMonth loadVatMonth(Db& db, int64_t businessId, const QString& key);

// The month's sales register: invoiceNumber, day, customer, totalAmount,
// tax_amount (net of returns, as the figures), paymentType; by id. Read for
// the export, which holds every sale of the month.
std::vector<Json> loadSalesRegister(Db& db, int64_t businessId, const QString& key);

// The register's header and cells, as the workbook holds them.
QStringList salesRegisterHeader();
std::vector<std::vector<Json>> salesRegisterCells(const std::vector<Json>& rows);

// "Sales_Register_" + key + ".xlsx".
QString salesRegisterFileName(const QString& key);

} // namespace tillora
