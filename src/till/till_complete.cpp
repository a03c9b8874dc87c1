/*
 * Turns a cart into either a refusal to show the cashier or the JSON body of a stored sale.
 * saleRefusal looks at the cart alone and comes first, because the later steps divide, round and
 * subtract figures that it has found to be finite and in range. The register, price and credit
 * checks then compare the cart with the database as it stands. splitOverBatches makes the product
 * lines that saleRequest wraps with totals and payments, and SaleAttempt picks the id for the
 * finished body. Amounts are mostly compared in whole cents, so that binary fractions do not
 * decide.
 */
#include "till/till_complete.h"

#include "desk/formats.h"
#include "desk/kit/swahili.h"
#include "desk/selling/payment_kinds.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <QUuid>

#include <cmath>

namespace tillora {

namespace {

// Rounds to the nearest cent: 0.1 + 0.2 and 0.3 differ as doubles but both become 30. The amount
// must be finite, which saleRefusal checks before it calls this.
int64_t cents(double amount) { return std::llround(amount * 100.0); }
double fromCents(int64_t c) { return static_cast<double>(c) / 100.0; }

// Money as the request carries it: written with 2 decimals and read back.
double r2(double amount) { return roundTo(amount, 2); }

} // namespace

// Text of blanks alone counts as missing. The ID number is asked for after the three common
// fields, and phone, facility, prescription number and diagnosis are never a reason to refuse.
std::optional<QString> PrescriptionDetails::refusal(bool controlled) const {
    if (patient.trimmed().isEmpty() || prescriber.trimmed().isEmpty() || regNo.trimmed().isEmpty())
        return TLT("Patient, prescriber and registration number are required.");
    if (controlled && idNo.trimmed().isEmpty())
        return TLT("A patient ID number is required for controlled medicines.");
    return std::nullopt;
}

std::vector<RegisterLine> registerLines(const TillSale& sale) {
    std::vector<RegisterLine> out;
    for (const TillLine& l : sale.lines) {
        if (l.schedule == QLatin1String("OTC")) continue;
        // Any schedule other than "OTC" and "DDA", an empty one included, is recorded as "POM".
        out.push_back({l.productId, l.name, l.qty(), l.schedule == QLatin1String("DDA") ? l.schedule : QStringLiteral("POM")});
    }
    return out;
}

// Uses the same test as registerLines, so it is true exactly when that list would have a line.
// Change the two together.
bool needsPrescription(const TillSale& sale) {
    for (const TillLine& l : sale.lines)
        if (l.schedule != QLatin1String("OTC")) return true;
    return false;
}

bool hasControlled(const TillSale& sale) {
    for (const TillLine& l : sale.lines)
        if (l.schedule == QLatin1String("DDA")) return true;
    return false;
}

// The order of the checks matters: quantities and prices are tested on the whole cart first, so
// the discount and bill sums below work on finite numbers. Writing !(qty > 0) also catches a NaN,
// which qty <= 0 would let through.
std::optional<QString> saleRefusal(const TillSale& sale) {
    for (const TillLine& l : sale.lines) {
        const QStringList bad = l.unreadable();
        if (bad.contains(QStringLiteral("qty")) || bad.contains(QStringLiteral("price")) || !(l.qty() > 0) ||
            l.price() < 0 || !std::isfinite(l.qty() * l.price()))
            return TLT("Check the quantity and price on every line.");
    }
    for (const TillLine& l : sale.lines) {
        if (l.unreadable().contains(QStringLiteral("disc")) || l.disc() < 0)
            return tlFill(TLT("%1: the discount is not an amount."), {l.name});
        // A discount equal to the line's amount passes: 2 at 50.00 allows 100.00 but refuses
        // 100.01.
        if (cents(l.disc()) > cents(l.qty() * l.price()))
            return tlFill(TLT("%1: the discount of %2 is more than the line's amount of %3."),
                          {l.name, kes(l.disc()), kes(l.qty() * l.price())});
    }
    if (sale.billDiscUnreadable()) return TLT("The bill discount is not an amount.");
    // An unreadable text has been refused just above, so a missing number here means no discount.
    const double typed = tillNumber(sale.billDiscText).value_or(0);
    if (typed < 0) return TLT("The bill discount is not an amount.");
    if (sale.billPercent && typed > 100) return TLT("The bill discount cannot be more than 100%.");
    // The bill before its own discount: gross 1,000 less line discounts of 100 with no tax is 900,
    // so a flat 900 passes and 900.01 is refused.
    const double bill = std::max(0.0, sale.gross() - sale.lineDisc() + sale.tax());
    if (!sale.billPercent && cents(typed) > cents(bill))
        return tlFill(TLT("The bill discount of %1 is more than the bill of %2."), {kes(typed), kes(bill)});
    for (const TillPay& p : sale.pays)
        if (!p.readable() || p.amount() < 0 || !std::isfinite(p.amount()))
            return tlFill(TLT("%1: the amount is not a number."), {p.typeName});
    // The margin of 0.009 keeps a leftover smaller than a cent from demanding a customer.
    if (sale.due() > 0.009 && !sale.customer)
        return TLT("This sale is not fully paid. Choose a customer to put the balance on their account.");
    // Change is handed out of the drawer, so only cash gives it: money paid
    // over the total another way is refused, not turned into change.
    const double overpaid = sale.tendered() - sale.total() - sale.change();
    if (overpaid > 0.009)
        return tlFill(TLT("Change of %1 can only be given from cash. Lower the other payments to the amount due."),
                      {kes(overpaid)});
    // Cash that pays none of the sale would all go back as change, and the
    // sale would show change with no cash paid.
    if (sale.change() > 0.009 && sale.cashTendered() - sale.change() < 0.005)
        return tlFill(TLT("The other payments cover the whole sale: give back the cash of %1 and set the cash to 0."),
                      {kes(sale.cashTendered())});
    return std::nullopt;
}

// Adds up the wanted quantity per drug before comparing: lines of 6 and 5 against a balance of 10
// would each pass alone, but 11 is refused. The first drug in cart order that fails gives the
// message.
std::optional<QString> registerRefusal(Db& db, int64_t businessId, const std::vector<RegisterLine>& lines,
                                       const QString& language) {
    // Lines of one drug draw on one balance.
    QStringList order;
    // Hashes have no fixed order, hence the separate list of keys. The key is lower case, while
    // the last line's name is kept for the balance lookup and the message.
    QHash<QString, double> wanted;
    QHash<QString, QString> shown;
    for (const RegisterLine& l : lines) {
        if (l.schedule != QLatin1String("DDA")) continue;
        const QString key = controlledDrugName(l.name).toLower();
        if (!wanted.contains(key)) order << key;
        wanted[key] += l.qty;
        shown[key] = l.name;
    }
    for (const QString& key : order) {
        const double balance = controlledBalance(db, businessId, shown[key]);
        // Called for its exception alone; the new balance is dropped, as nothing is dispensed yet.
        // If the quantity does fit the balance, the refusal had another cause and its own message
        // is passed on.
        try {
            nextControlledBalance(balance, QStringLiteral("Dispensed"), wanted[key], shown[key]);
        } catch (const UserError& e) {
            // The register's own refusal is made of its figures; the till's
            // names where the receipt goes, in the till's language.
            if (roundRegisterQuantity(wanted[key]) <= balance + 1e-9) return e.message();
            return tlTrFor(language, QString::fromUtf8(kRegisterShortText))
                .arg(QString::number(std::llround(balance)), controlledDrugName(shown[key]));
        }
    }
    return std::nullopt;
}

// Walks the batches as splitOverBatches does, so an unpriced batch counts only if the sale reaches
// it: 10 wanted from a priced batch of 10 never gets to the next one. Stock running short is not
// reported here; splitOverBatches throws for it.
QStringList unpricedLines(Db& db, const TillSale& sale, const QString& today) {
    QStringList names;
    for (const TillLine& l : sale.lines) {
        double need = l.qty();
        for (const Json& b : sellableBatches(db, l.productId, today.toStdString())) {
            if (!(need > 0)) break;
            const double stock = asDouble(b.value("productStock", Json()));
            if (!(stock > 0)) continue;
            if (!(asNum(b.value("sales_price", Json())) > 0)) {
                names << l.name;
                break;
            }
            need -= std::min(need, stock);
        }
    }
    return names;
}

std::optional<QString> creditLimitRefusal(Db& db, int64_t businessId, const TillSale& sale, const QString& language) {
    // The same sum as dueAmount in saleRequest, so this check and the posted body agree. Capping
    // the payment at the total makes an overpaid sale leave 0.
    const int64_t leftOn = cents(r2(sale.total()) - r2(std::min(sale.tendered(), r2(sale.total()))));
    if (leftOn <= 0 || !sale.customer) return std::nullopt;
    const auto party = db.queryOne("SELECT name, due, credit_limit FROM parties WHERE id=? AND business_id=?",
                                   {sale.customer->value("id", Json()), businessId});
    if (!party) return std::nullopt;
    const int64_t limit = cents(asNum(party->value("credit_limit", Json())));
    const int64_t owed = cents(asNum(party->value("due", Json()))) + leftOn;
    // A limit of 0 or less means no limit, and reaching it exactly is allowed. With 4,500 owed and
    // 600 left on account, 5,100 is above a limit of 5,000 and refused.
    if (limit <= 0 || owed <= limit) return std::nullopt;
    // The store's refusal, word for word: the sale would meet it after the PIN.
    return tlTrFor(language, QString::fromUtf8(kCreditLimitText))
        .arg(textOf(party->value("name", Json())), moneyText(fromCents(owed)), moneyText(fromCents(limit)));
}

// Both conditions are strict: 3,000 received for 1,000 does not ask, though the change is 2,000.
bool changeNeedsConfirming(const TillSale& sale) {
    return sale.change() > 1000 && sale.tendered() > 3 * sale.total();
}

Json splitOverBatches(Db& db, const TillSale& sale, const QString& today) {
    Json products = Json::array();
    for (const TillLine& l : sale.lines) {
        const double qty = l.qty();
        double need = qty;
        const double price = l.price();
        // Kept unrounded so that each batch gets its share by quantity: a discount of 50 on 10
        // units taken as 4 and 6 becomes 20 and 30. The guard avoids dividing by zero.
        const double unitDisc = qty > 0 ? l.disc() / qty : 0;
        for (const Json& b : sellableBatches(db, l.productId, today.toStdString())) {
            if (!(need > 0)) break;
            const double stock = asDouble(b.value("productStock", Json()));
            if (!(stock > 0)) continue;
            // Takes the whole batch or just what is still needed, so a batch never gives more than
            // its stock.
            const double take = need >= stock ? stock : need;
            const double cost = asNum(b.value("purchase_with_tax", Json()));
            const double disc = unitDisc * take;
            products.push_back(Json{{"product_id", l.productId},
                                    {"batch_no", b.value("batch_no", Json())},
                                    {"expire_date", b.value("expire_date", Json())},
                                    {"quantities", take},
                                    {"price", price},
                                    {"purchase_price", cost},
                                    {"discount", r2(disc)},
                                    {"discount_type", "flat"},
                                    {"lossProfit", r2((price - cost) * take - disc)}});
            need -= take;
        }
        // The margin absorbs what repeated subtraction of fractional quantities can leave. With 10
        // wanted and 7 in stock, need ends at 3 and the message says 7. The throw drops the lines
        // already built, so no partial split is returned.
        if (need > 0.0001)
            throw UserError(tlFill(TLT("%1: only %2 left in sellable stock."), {l.name, fmt(qty - need)}));
    }
    return products;
}

// With cash 700 and M-Pesa 500 on a total of 1,000, the change of 200 comes off the cash, and 500
// and 500 are posted.
Json postedPayments(const TillSale& sale) {
    double change = sale.change();
    struct Row {
        int64_t first;  // type id
        int64_t second; // cents
        QString code;   // the M-Pesa code typed with it
    };
    std::vector<Row> rows;
    for (const TillPay& p : sale.pays) {
        double a = p.amount();
        if (change > 0 && isCashPayment(p.typeName)) {
            // Change larger than one cash row carries on to the next: with 200 to give, cash rows
            // of 100 and 500 become 0, which is left out, and 400.
            const double c = std::min(change, a);
            a -= c;
            change -= c;
        }
        const bool mpesa = p.typeName.toLower().contains(QStringLiteral("pesa"));
        if (a > 0 && cents(a) > 0) rows.push_back({p.typeId, cents(a), mpesa ? p.refText.trimmed().toUpper() : QString()});
    }
    // The rows add up to the amount paid to the cent: a fraction of a cent
    // lost to rounding each row goes onto the largest row.
    const int64_t paid = cents(std::min(sale.tendered(), r2(sale.total())));
    int64_t sum = 0;
    for (const auto& r : rows) sum += r.second;
    if (!rows.empty() && sum != paid) {
        auto largest = rows.begin();
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (it->second > largest->second) largest = it;
        // Two rows of 10.004 on a total of 20.01 round to 2,000 cents against 2,001 paid, so the
        // first of the equal rows gets the extra cent. The difference may be negative, and the
        // test keeps the row above 0.
        if (largest->second + (paid - sum) > 0) largest->second += paid - sum;
    }
    Json list = Json::array();
    for (const auto& r : rows) {
        Json row{{"payment_type_id", r.first}, {"amount", fromCents(r.second)}};
        // Kept in the payment's own field; the notes still carry it too.
        if (!r.code.isEmpty()) row["mpesa_code"] = sstr(r.code);
        list.push_back(row);
    }
    return list;
}

// Amounts are not looked at, so a reference typed on a row that postedPayments leaves out is still
// listed.
QStringList mpesaReferences(const TillSale& sale) {
    QStringList refs;
    for (const TillPay& p : sale.pays) {
        if (!p.typeName.toLower().contains(QStringLiteral("pesa"))) continue;
        const QString ref = p.refText.trimmed();
        if (!ref.isEmpty()) refs << ref.toUpper();
    }
    return refs;
}

namespace {

// What makes a sale the same sale again: its body without what each sending
// takes afresh.
Json attemptOf(const Json& body) {
    Json sale = body;
    // A body field that changes with each sending must be named here, or a retry would look like a
    // different sale and get a fresh id.
    for (const char* key : {"saleDate", "sold_at", "approvals"}) sale.erase(key);
    return sale;
}

} // namespace

QString SaleAttempt::idFor(const Json& body) {
    Json next = attemptOf(body);
    // The rest of the body is compared whole, so a changed quantity, payment or batch split gets a
    // new id, while an unchanged sale keeps its own.
    if (id.isEmpty() || next != sale) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sale = std::move(next);
    }
    return id;
}

// Without this, an identical sale to the next customer would go out under the id of the one
// already stored.
void SaleAttempt::stored() {
    id.clear();
    sale = Json();
}

Json saleRequest(const TillSale& sale, const Json& products, const QString& saleDate, const QString& soldAt) {
    const double t = r2(sale.total());
    // Built from the rounded total, so dueAmount cannot fall below 0: 1,200 received on 1,000
    // gives 1,000 paid and 0 due.
    const double p = r2(std::min(sale.tendered(), t));
    const QStringList refs = mpesaReferences(sale);
    // Stays null for a sale without a customer, and is sent as such.
    Json party;
    if (sale.customer) party = asInt(sale.customer->value("id", Json()));
    const QString phone = sale.customer ? textOf(sale.customer->value("phone", Json())) : QString();
    // The payments travel as JSON text inside the body, not as a nested list, while the products
    // are nested. The percentage is sent as 0 for a flat discount.
    return Json{{"party_id", party},
                {"saleDate", sstr(saleDate)},
                {"sold_at", sstr(soldAt.isEmpty() ? saleDate : soldAt)},
                {"discountAmount", r2(sale.billDisc())},
                {"discount_type", sale.billPercent ? "percentage" : "flat"},
                {"discount_percent", sale.billPercent ? tillNumber(sale.billDiscText).value_or(0) : 0.0},
                {"totalAmount", t},
                {"actual_total_amount", t},
                {"paidAmount", p},
                {"dueAmount", r2(t - p)},
                {"change_amount", r2(sale.change())},
                {"tax_amount", r2(sale.tax())},
                {"isPaid", t - p <= 0.009},
                {"notes", refs.isEmpty() ? std::string() : "Ref: " + sstr(refs.join(QStringLiteral(", ")))},
                {"customer_phone", sstr(phone)},
                {"products", products},
                {"payment_types", postedPayments(sale).dump()}};
}

SaleRegisterInput saleRegisters(int64_t businessId, const QString& invoiceNo, const QString& stamp,
                                const QString& userName, const Json& partyId, const PrescriptionDetails& d,
                                const std::vector<RegisterLine>& lines) {
    // Copies the details as they stand, so they must have passed refusal() before. The schedule
    // shrinks to a flag that is true for "DDA".
    SaleRegisterInput in;
    in.businessId = businessId;
    in.invoiceNo = invoiceNo;
    in.stamp = stamp;
    in.userName = userName;
    in.partyId = partyId;
    in.rxNo = d.rxNo;
    in.patient = d.patient;
    in.phone = d.phone;
    in.idNo = d.idNo;
    in.prescriber = d.prescriber;
    in.regNo = d.regNo;
    in.facility = d.facility;
    in.diagnosis = d.diagnosis;
    for (const RegisterLine& l : lines)
        in.lines.push_back({l.productId, l.name, l.qty, l.schedule == QLatin1String("DDA")});
    return in;
}

} // namespace tillora
