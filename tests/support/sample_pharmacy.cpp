/*
 * Posts a part return and an expense through the Api routes, then inserts a closed shift, two
 * documents and five register entries straight into their tables. It all hangs on the ids in
 * SampleParts, so the business, sale, parties, medicine and cash method must be stored before the
 * call. Nothing looks for earlier rows: a second call on the same database tries to add the whole
 * set again, with the same document numbers. The dates are fixed, mostly on 9 March 2026, so a
 * screen that filters by date has to cover those days.
 */
#include "support/sample_pharmacy.h"

#include "store/api.h"

#include <algorithm>

namespace tillora::test {

void fillEveryList(Db& db, const SampleParts& p) {
    // The rows inserted by hand below must carry the business id themselves; the bodies posted to
    // the routes leave it out.
    const int64_t b = p.businessId;
    // A return of one of the sale's units, refunded in cash.
    if (const auto line = db.queryOne("SELECT id, price FROM sale_details WHERE sale_id = ? LIMIT 1", {p.sale})) {
        // Read before the return is posted, since the totals sent with it are worked out from
        // these. The result is used unchecked, so the sale must exist; a sale without lines skips
        // the whole return.
        const Json sale = *db.queryOne("SELECT totalAmount, paidAmount, dueAmount FROM sales WHERE id = ?", {p.sale});
        const double price = asDouble(line->value("price", Json()));
        const double due = asDouble(sale.value("dueAmount", Json()));
        const double paid = asDouble(sale.value("paidAmount", Json()));
        // The returned unit first cancels what is still owed, and only the rest comes back as
        // money, never more than was paid. With a price of 90, 400 paid and 50 due, the refund is
        // 40: the sale is left with 360 paid and nothing due, and its total also falls by 90, from
        // 450 to 360.
        const double refund = std::min(std::max(price - due, 0.0), paid);
        Api::post("sales-return", Json{{"sale_id", p.sale},
                                       {"sale_detail_id", {line->value("id", Json())}},
                                       {"return_qty", {1}},
                                       {"return_amount", {price}},
                                       {"return_date", "2026-03-10"},
                                       {"totalAmount", asDouble(sale.value("totalAmount", Json())) - price},
                                       {"paidAmount", paid - refund},
                                       {"dueAmount", due - std::min(price, due)},
                                       {"discountAmount", 0}});
    }
    // An expense paid in cash.
    const Json category = Api::post("expense-categories", Json{{"categoryName", "Usafi"}});
    // Needs the category posted just before, as its id is taken from that answer.
    Api::post("expenses", Json{{"amount", 40},
                               {"expense_category_id", category.value("data", Json::object()).value("id", Json())},
                               {"expanseFor", "Sabuni"},
                               {"payment_type_id", p.cash},
                               {"expenseDate", "2026-03-09"}});
    // A shift closed yesterday.
    db.run("INSERT INTO shifts (business_id, opened_by, opened_at, opening_float, closed_by, closed_at, sales_total, "
           "cash_sales, expected_cash, counted_cash, variance) VALUES (?, 'Otieno', '2026-03-09T07:00:00', 500, "
           "'Otieno', '2026-03-09T19:00:00', 270, 100, 600, 590, -10)",
           {b});
    // An open order to the supplier and a quotation for the customer.
    const std::string lines =
        Json::array({Json{{"product_id", p.medicine}, {"name", "Amoksilini 500mg"}, {"qty", 5}, {"price", 60}}}).dump();
    // The total is written by hand and has to agree with the line above: 5 at 60 make 300.
    db.run("INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, total, "
           "created_by) VALUES (?, 'PO', 'PO-00001', ?, 'Dawa Bora Ltd', '2026-03-09', 'Open', ?, 300, 'Otieno')",
           {b, p.supplier, lines});
    db.run("INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, total, "
           "created_by) VALUES (?, 'QT', 'QT-00001', ?, 'Wanjiku Kamau', '2026-03-09', 'Open', ?, 450, 'Otieno')",
           {b, p.customer, lines});
    // The pharmacy's registers: a refill due, a fridge reading out of range,
    // a clinic check, an adverse reaction report, a batch held back.
    db.run("INSERT INTO refills (business_id, patient_name, phone, medicine, quantity, every_days, next_due, status, "
           "created_at) VALUES (?, 'Wanjiku Kamau', '0711234567', 'Amoksilini 500mg', '21', 30, '2026-03-08', 'Active', "
           "'2026-02-06T10:00:00')",
           {b});
    // The status is stored as text beside the temperature; nothing here works it out from the 9.5.
    db.run("INSERT INTO fridge_log (business_id, log_date, session, unit, temp_c, status, checked_by, created_at) "
           "VALUES (?, '2026-03-09', 'AM', 'Friji 1', 9.5, 'Out of range', 'Otieno', '2026-03-09T08:00:00')",
           {b});
    db.run("INSERT INTO health_checks (business_id, check_date, patient_name, phone, service, reading, fee, done_by, "
           "created_at) VALUES (?, '2026-03-09', 'Wanjiku Kamau', '0711234567', 'Blood pressure', '120/80', 100, "
           "'Otieno', '2026-03-09T11:00:00')",
           {b});
    db.run("INSERT INTO adr_reports (business_id, report_date, patient_name, phone, suspect_drug, batch_no, reaction, "
           "severity, outcome, reporter, created_at) VALUES (?, '2026-03-09', 'Wanjiku Kamau', '0711234567', "
           "'Amoksilini 500mg', ?, 'Upele', 'Mild', 'Recovered', 'Otieno', '2026-03-09T12:00:00')",
           {b, p.batchNo});
    // Bound to the same batch number as the reaction report, so both registers point at one batch.
    // The product name is a literal, so it agrees with the product id only if the caller's
    // medicine bears that name.
    db.run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no, reason, reference, held_by, held_at) "
           "VALUES (?, ?, 'Amoksilini 500mg', ?, 'Recall', 'PPB-01', 'Otieno', '2026-03-09T13:00:00')",
           {b, p.medicine, p.batchNo});
}

} // namespace tillora::test
