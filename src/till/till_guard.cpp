/*
 * Decides whether medicines may go to a customer with recorded allergies, and books the loyalty
 * points spent on a sale. confirmCart sends the products one by one through confirmMedicine, which
 * finds the patient, matches the names and asks through TillAsk when there is a new hit or the
 * lookup failed. Confirmed warnings and the pending redemption are static, so they outlive a sale
 * unless reset and clear are called. A redemption is set while the sale is open and committed
 * after posting, because its ledger row needs the sale id.
 */
#include "till/till_guard.h"
#include "store/translatable.h"

#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "desk/state.h"
#include "store/db_writer.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "till/till_ask.h"
#include "till/till_money.h"

#include <cmath>
#include <exception>

namespace tillora {

namespace {

// The customer whose allergies are checked: the chosen one by id, else by
// the typed phone (9 digits at least); none for a walk-in sale.
std::optional<Json> patientOf(const TlSession& s, const std::optional<Json>& customer, const QString& typedPhone) {
    // A chosen customer with an id above 0 settles the lookup: if that id has no row in this
    // business the result is none, and the typed phone is not tried.
    if (customer) {
        const int64_t id = asInt(customer->value("id", Json()));
        if (id > 0)
            return s.db->queryOne("SELECT id, name, allergies FROM parties WHERE id = ? AND business_id = ?",
                                  {id, s.businessId});
    }
    const QString key = phoneKey(typedPhone);
    if (key.size() < 9) return std::nullopt;
    return s.db->queryOne("SELECT id, name, allergies FROM parties WHERE business_id = ? AND "
                          "COALESCE(type, '') <> 'Supplier' AND phone LIKE ? LIMIT 1",
                          {s.businessId, "%" + key.toStdString()});
}

} // namespace

QSet<QString>& TillGuard::confirmed() {
    static QSet<QString> keys;
    return keys;
}

void TillGuard::reset() { confirmed().clear(); }

const QSet<QString>& TillGuard::acknowledged() { return confirmed(); }

bool TillGuard::confirmMedicine(TillAsk& ask, const std::optional<Json>& customer, const QString& typedPhone,
                                int64_t productId) {
    // Filled before the lookup, so that the question asked after a failure can still show the
    // chosen customer's name.
    QString customerName = customer ? textOf(customer->value("name", Json())) : QString();
    QString productName;
    QString generic;
    QStringList hits;
    QString key;
    TlSession session;
    try {
        session = signedIn();
        const auto patient = patientOf(session, customer, typedPhone);
        if (!patient) return true;
        customerName = textOf(patient->value("name", Json()));
        std::tie(productName, generic) = medicineNames(*session.db, productId);
        hits = allergyHits(textOf(patient->value("allergies", Json())), productName + QLatin1Char(' ') + generic);
        // Customer 12 and product 345 give "12-345"; the dash keeps that pair apart from customer
        // 1 and product 2345.
        key = QString::number(asInt(patient->value("id", Json()))) + QLatin1Char('-') + QString::number(productId);
    } catch (const std::exception&) {
        // Not knowing is no "yes": the pharmacist decides.
        if (!ask.shown()) return false;
        // A yes given here is not added to the confirmed set, so the same medicine is asked about
        // again if the next lookup fails too.
        return ask.confirmUnchecked(customerName, productName);
    }
    if (hits.isEmpty() || confirmed().contains(key)) return true;
    if (!ask.shown()) return false;
    if (!ask.confirmAllergy(customerName, hits, productName, generic)) return false;
    confirmed().insert(key);
    try {
        tlAudit(session, TLT("Allergy warning overridden"), customerName + QStringLiteral(": ") + productName);
    } catch (const std::exception&) {
        // The pharmacist has decided; a missing log row does not undo that.
    }
    return true;
}

bool TillGuard::confirmCart(TillAsk& ask, const std::optional<Json>& customer, const QString& typedPhone,
                            const std::vector<int64_t>& productIds) {
    // An empty list is accepted. shown() is tested before each product, so a cart is refused when
    // it is false, even for pairs already confirmed.
    for (const int64_t id : productIds) {
        if (!ask.shown()) return false;
        if (!confirmMedicine(ask, customer, typedPhone, id)) return false;
    }
    return true;
}

std::optional<int64_t> TillRedemption::partyId;
double TillRedemption::points = 0;
double TillRedemption::value = 0;

void TillRedemption::set(int64_t party, double wholePoints, double worth) {
    partyId = party;
    points = wholePoints;
    value = worth;
}

void TillRedemption::clear() {
    partyId.reset();
    points = 0;
    value = 0;
}

std::optional<double> TillRedemption::pointsFor(std::optional<int64_t> saleCustomer, double postedBillDiscount) {
    if (!partyId || !(points > 0) || !saleCustomer || *saleCustomer != *partyId) return std::nullopt;
    double spent = points;
    // Points are written only for the discount that reached the sale.
    const double posted = std::max(0.0, roundTo(postedBillDiscount, 2));
    // With 100 points worth 50 and a posted discount of 30, floor(100 * 30 / 50) books 60 points.
    // Up to half a cent of shortfall still spends them all, and 1e-9 keeps a quotient just under
    // 60 from dropping to 59.
    if (value > posted + 0.005) spent = value > 0 ? std::floor(points * posted / value + 1e-9) : 0;
    if (!(spent > 0)) return std::nullopt;
    return spent;
}

void TillRedemption::commit(int64_t saleId, std::optional<int64_t> saleCustomer, double postedBillDiscount) {
    const std::optional<double> spent = pointsFor(saleCustomer, postedBillDiscount);
    if (!spent) {
        clear();
        return;
    }
    const TlSession s = signedIn();
    // Spent points are stored negative: 60 points become -60. pointsFor has already checked that
    // partyId is the sale's customer.
    const Args row = {s.businessId, *partyId, saleId, -*spent, s.userName.toStdString(), tlNow().toStdString()};
    DbWriter::write(s.db->path(), [&row](Db& w) {
        w.run("INSERT INTO loyalty_ledger (business_id, party_id, sale_id, points, kind, note, created_by, created_at) "
              "VALUES (?, ?, ?, ?, 'redeem', NULL, ?, ?)",
              row);
    });
    clear();
}

void changeCustomer(TillSale& sale, const std::optional<Json>& customer, const QString& day) {
    TillRedemption::clear();
    // Must come before customerType() is read, or the lines would be priced for the previous
    // customer.
    sale.customer = customer;
    sale.applyLevel(sale.customerType(), day);
}

} // namespace tillora
