/*
 * Writes what a sale or a receipt of goods leaves in the prescription and controlled-drug
 * registers, along with the loyalty points a sale redeems. Each controlled entry passes through
 * appendControlledEntry, which reads the drug's newest balance, works out the next one and stores
 * it on the new row. The register is thus a running total per business and drug name, and entries
 * have to be added one after another. A quantity that cannot be entered is thrown as UserError,
 * which leaves the enclosing transactions here uncommitted.
 */
#include "store/register_rows.h"

#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// "#,##0.##": at most two decimals, no trailing zeros.
QString quantityText(double value) {
    // The fixed two decimals guarantee a point that stops the loop, so a whole number keeps its
    // own zeros: 10 goes from "10.00" to "10." to "10", and 1234.5 ends as "1,234.5".
    QString s = QLocale(QLocale::English).toString(roundTo(value, 2), 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// The table and the keys of the row go into the SQL as plain text and only the values are bound,
// so names must come from code, not from input.
std::string insertRow(Db& db, const std::string& table, const Json& row) {
    std::string columns, marks;
    Args args;
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns += (columns.empty() ? "" : ", ") + it.key();
        marks += marks.empty() ? "?" : ", ?";
        args.push_back(it.value());
    }
    db.run("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", args);
    return columns;
}

} // namespace

// Trims the ends and folds inner runs of whitespace into one space, so a name typed with a double
// space still continues the same drug's balance.
QString controlledDrugName(const QString& name) { return name.simplified(); }

// Register quantities keep three decimals: 2.0004 becomes 2, and 0.0004 becomes 0, which callers
// treat as no quantity.
double roundRegisterQuantity(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

// The balance is not summed from the entries but taken from the row with the highest id, so a row
// inserted out of turn would shift every balance after it.
double controlledBalance(Db& db, int64_t businessId, const QString& drugName) {
    // lower(drug_name) is the expression of idx_controlled_drug, so the newest
    // row of the drug is one index step away however long the register is.
    const Json balance =
        db.scalar("SELECT balance FROM controlled_register WHERE business_id = ? AND lower(drug_name) = lower(?) "
                  "ORDER BY id DESC LIMIT 1",
                  {businessId, sstr(controlledDrugName(drugName))});
    return roundRegisterQuantity(num(balance));
}

double nextControlledBalance(double previous, const QString& direction, double quantity, const QString& drugName) {
    // The rounded value is tested, so 0.0004 is refused although it is above 0; otherwise it would
    // make an entry that moves nothing.
    if (!std::isfinite(quantity) || roundRegisterQuantity(quantity) <= 0)
        throw UserError(QStringLiteral("Enter a quantity above 0."));
    const double q = roundRegisterQuantity(quantity);
    if (const auto refusal = limitRefusal(NumberKind::Quantity, q, QStringLiteral("quantity")))
        throw UserError(*refusal);
    // Only the exact text "Received" adds; any other direction is taken out of the balance.
    if (direction == QLatin1String("Received")) return roundRegisterQuantity(previous + q);
    // The small slack lets the whole balance be dispensed even when floating-point noise puts the
    // quantity a hair above it.
    if (q > previous + 1e-9)
        throw UserError(tlFill(TLT("Only %1 of %2 is on the register. Record the receipt first."), {QString::number(std::llround(previous)), controlledDrugName(drugName)}));
    return roundRegisterQuantity(previous - q);
}

// Reading the balance and inserting the row are separate steps and no transaction is opened here,
// so the caller's should cover both. With 10 on the register, 2.5 dispensed stores a balance of
// 7.5.
Json appendControlledEntry(Db& db, int64_t businessId, Json row) {
    const QString name = controlledDrugName(textOf(row.value("drug_name", Json())));
    if (name.isEmpty()) throw UserError(QStringLiteral("Enter the drug and strength."));
    const double quantity = num(row.value("quantity", Json()));
    const double previous = controlledBalance(db, businessId, name);
    const double balance =
        nextControlledBalance(previous, textOf(row.value("direction", Json())), quantity, name);
    // These four replace whatever the caller put in the row, so the stored name and quantity match
    // the ones the balance was worked out from.
    row["business_id"] = businessId;
    row["drug_name"] = sstr(name);
    row["quantity"] = roundRegisterQuantity(quantity);
    row["balance"] = balance;
    insertRow(db, "controlled_register", row);
    return row;
}

bool isControlledMedicine(Db& db, int64_t businessId, int64_t productId) {
    const Json meta = db.scalar("SELECT meta FROM products WHERE id=? AND (business_id=? OR business_id IS NULL)",
                                {productId, businessId});
    if (!meta.is_string()) return false;
    const Json object = Json::parse(meta.get<std::string>(), nullptr, false);
    // Also turns away text that failed to parse; value() below throws on anything but an object.
    if (!object.is_object()) return false;
    const Json schedule = object.value("schedule", Json());
    return schedule.is_string() && schedule.get<std::string>() == "DDA";
}

void recordControlledReceipts(Db& db, const ControlledReceipt& how,
                              const std::vector<std::pair<int64_t, double>>& received) {
    // Lines of one product are added up first, in order of first appearance: (5, 10), (7, 3), (5,
    // 2) become 12 of product 5 and 3 of product 7, one entry each.
    std::vector<std::pair<int64_t, double>> totals;
    for (const auto& line : received) {
        const int64_t product = line.first;
        auto it = std::find_if(totals.begin(), totals.end(), [product](const auto& t) { return t.first == product; });
        if (it == totals.end()) totals.emplace_back(product, line.second);
        else it->second += line.second;
    }
    for (const auto& [product, quantity] : totals) {
        // A total that rounds to 0 or less is skipped here, since nextControlledBalance would
        // throw on it and stop the remaining products.
        if (!(roundRegisterQuantity(quantity) > 0) || !isControlledMedicine(db, how.businessId, product)) continue;
        const Json name = db.scalar("SELECT productName FROM products WHERE id=?", {product});
        appendControlledEntry(db, how.businessId,
                              Json{{"entry_date", sstr(how.stamp.left(10))},
                                   {"drug_name", asText(name)},
                                   {"schedule", "Narcotic (DDA)"},
                                   {"direction", QT_TRID_NOOP("Received")},
                                   {"quantity", quantity},
                                   {"supplier_invoice", sstr(how.supplierInvoice)},
                                   {"pharmacist", sstr(how.pharmacist)},
                                   {"notes", sstr(how.notes)},
                                   {"created_at", sstr(how.stamp)}});
    }
}

void recordSaleRegisters(Db& db, const SaleRegisterInput& sale) {
    const QString rxNo = sale.rxNo.trimmed().isEmpty() ? sale.invoiceNo : sale.rxNo.trimmed();
    const std::string day = sstr(sale.stamp.left(10));
    const std::string notes = "Sale " + sstr(sale.invoiceNo);
    QStringList items;
    for (const SaleRegisterLine& l : sale.lines) items << l.name + QStringLiteral(" x ") + quantityText(l.quantity);

    // writeAfterSale already holds a transaction when it calls this, so Db::Transaction has to
    // allow nesting.
    Db::Transaction tx(db);
    insertRow(db, "prescriptions",
              Json{{"business_id", sale.businessId},
                   {"rx_no", sstr(rxNo)},
                   {"rx_date", day},
                   {"patient_name", sstr(sale.patient)},
                   {"patient_phone", sstr(sale.phone)},
                   {"prescriber_name", sstr(sale.prescriber)},
                   {"prescriber_reg_no", sstr(sale.regNo)},
                   {"facility", sstr(sale.facility)},
                   {"diagnosis", sstr(sale.diagnosis)},
                   {"items", sstr(items.join(QLatin1Char('\n')))},
                   {"dispensed_by", sstr(sale.userName)},
                   {"status", "Dispensed"},
                   {"notes", notes},
                   {"party_id", sale.partyId},
                   {"created_at", sstr(sale.stamp)},
                   {"updated_at", sstr(sale.stamp)}});
    // Lines are not added up as receipts are: with a balance of 10, two lines of 4 and 3 of one
    // drug give two entries, with balances 6 and 3.
    for (const SaleRegisterLine& l : sale.lines) {
        if (!l.controlled) continue;
        appendControlledEntry(db, sale.businessId,
                              Json{{"entry_date", day},
                                   {"drug_name", sstr(l.name)},
                                   {"schedule", "Narcotic (DDA)"},
                                   {"direction", "Dispensed"},
                                   {"quantity", l.quantity},
                                   {"patient_name", sstr(sale.patient)},
                                   {"patient_id_no", sstr(sale.idNo)},
                                   {"patient_phone", sstr(sale.phone)},
                                   {"prescriber_name", sstr(sale.prescriber)},
                                   {"prescriber_reg_no", sstr(sale.regNo)},
                                   {"rx_no", sstr(rxNo)},
                                   {"pharmacist", sstr(sale.userName)},
                                   {"notes", notes},
                                   {"party_id", sale.partyId},
                                   {"created_at", sstr(sale.stamp)}});
    }
    tx.commit();
}

// Redemption, registers and audit record share one transaction, so a controlled line refused for
// lack of balance also keeps the loyalty row from being committed.
void writeAfterSale(Db& db, const AfterSaleRecord& record) {
    if (record.empty()) return;
    Db::Transaction tx(db);
    // Redeemed points are stored negative: 50 points redeemed become a row of -50.
    if (record.redeemParty && record.redeemPoints > 0)
        db.run("INSERT INTO loyalty_ledger (business_id, party_id, sale_id, points, kind, note, created_by, created_at) "
               "VALUES (?, ?, ?, ?, 'redeem', NULL, ?, ?)",
               {record.businessId, *record.redeemParty, record.saleId, -record.redeemPoints, sstr(record.userName),
                sstr(record.stamp)});
    if (record.registers) {
        recordSaleRegisters(db, *record.registers);
        auditRecord(db, TLT("Recorded prescription"), record.businessId,
                    record.invoiceNo + QStringLiteral(": ") + record.registers->patient + QStringLiteral(", Dr ") +
                        record.registers->prescriber,
                    record.userId, record.userName);
    }
    tx.commit();
}

} // namespace tillora
