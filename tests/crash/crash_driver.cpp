// Drives a pharmacy through the store's routes without end: sales, returns,
// purchases, returns to suppliers, debt payments, expenses, income, stock
// counts, and expired batches returned against a credit note or written off.
// The crash test kills it at random moments and then checks the database.
//
//   crash_driver <folder> setup          make the pharmacy and stop
//   crash_driver <folder> run <seed>     post documents until killed; says
//                                        "writing" first and "wrote" after
//                                        each step
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/api.h"
#include "store/assets.h"
#include "store/documents.h"
#include "store/offline_db.h"
#include "store/register_rows.h"
#include "stock/stock_take_data.h"
#include "stock/supplier_return_data.h"
#include "store/pharmacy_logic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <random>

using namespace tillora;

namespace {

// Must run while Assets still points at its first root, because reference.json is copied from
// there. QFile::copy does not overwrite, so a later start on the same folder keeps the copy it
// has, while medicines.json is truncated and written afresh each time.
void writeAssets(const QString& folder) {
    QDir().mkpath(folder + "/seed");
    QFile::copy(Assets::path("seed/reference.json"), folder + "/seed/reference.json");
    Json catalogue = Json::array();
    // Gives "Medicine 1" to "Medicine 12". setup looks the first two up by exactly these names to
    // rename them.
    for (int i = 1; i <= 12; ++i)
        catalogue.push_back({"Medicine " + std::to_string(i), "Generic " + std::to_string(i), "", "Tablet", 0, 0});
    QFile f(folder + "/seed/medicines.json");
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(catalogue.dump()));
}

// Runs once, in a process of its own. The later run process signs nobody up and creates no
// business, so the token, parties, categories and stock it works with are those saved here.
void setup(Db& db) {
    const Json up = Api::publicPost("sign-up", {{"name", "Owner"}, {"email", "owner@crash.ke"}, {"password", "secret1"}});
    // The token is saved before the first signed-in call below, and synced because the process
    // that posts the documents is a different one.
    Prefs::instance().setString("token", QString::fromStdString(asText(up["token"])));
    Prefs::instance().sync();
    Api::form("business", {{"companyName", "Crash Chemist"}, {"shopOpeningBalance", "5000"}});
    const int64_t b = asInt(db.scalar("SELECT business_id FROM users WHERE email='owner@crash.ke'"));
    // Every medicine gets two batches with opening stock and prices; the
    // opening quantities are kept so the test can account for every unit.
    Json opening = Json::object();
    // The batches, the record of their opening quantities, the renamed medicines, the register's
    // first entry and the loyalty settings are committed together, so the record cannot be there
    // without the stock it describes.
    Db::Transaction tx(db);
    for (const Json& p : db.query("SELECT id FROM products WHERE business_id=?", {b})) {
        db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, sales_price, purchase_with_tax, "
               "expire_date) VALUES (?, ?, 'A', 200, 25, 15, '2030-01-01')",
               {b, p["id"]});
        db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, sales_price, purchase_with_tax, "
               "expire_date) VALUES (?, ?, 'B', 150, 30, 18, '2031-01-01')",
               {b, p["id"]});
    }
    // Read back after the inserts because the ids are needed: the object maps each stock id, as
    // text, to its quantity, 200 for an 'A' batch and 150 for a 'B' batch.
    for (const Json& s : db.query("SELECT id, productStock FROM stocks WHERE business_id=?", {b}))
        opening[asText(s["id"])] = s["productStock"];
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('crash_opening', ?)", {opening.dump()});
    // Two medicines need a prescription; one of them is controlled and
    // starts with a receipt on its register.
    db.run("UPDATE products SET productName='Pethidine 50mg', meta='{\"schedule\":\"DDA\"}' WHERE business_id=? AND "
           "productName='Medicine 1'",
           {b});
    // afterSale recognises the two prescription medicines by these exact new names, so a name
    // changed here must be changed there too.
    db.run("UPDATE products SET productName='Amoxil 500mg', meta='{\"schedule\":\"POM\"}' WHERE business_id=? AND "
           "productName='Medicine 2'",
           {b});
    // The receipt is far larger than the sales can use up soon: a sale has at most 4 lines of 3
    // units, so 12 units at most, and 1,000,000 units cover more than 83,000 such sales.
    appendControlledEntry(db, b,
                          Json{{"entry_date", "2026-03-01"}, {"drug_name", "Pethidine 50mg"}, {"direction", "Received"},
                               {"quantity", 1000000}, {"created_at", "2026-03-01 08:00:00"}});
    // The key carries the business id. Loyalty is enabled because afterSale spends a point for a
    // named customer.
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
           {"loyalty_" + std::to_string(b), Json{{"enabled", true}, {"spend", 50}, {"value", 1}}.dump()});
    tx.commit();
    // Opening debts run from 100 to 500, which gives duePayment something to pay before any sale
    // is made on credit. Customer 1 alone gets a non-zero limit, 300 with 100 already owed, so
    // that a credit limit can be among the refusals step expects.
    for (int i = 1; i <= 5; ++i)
        Api::post("parties", Json{{"name", "Customer " + std::to_string(i)}, {"phone", "07110000" + std::to_string(10 + i)},
                                  {"due", 100 * i}, {"credit_limit", i == 1 ? 300 : 0}});
    for (int i = 1; i <= 2; ++i)
        Api::post("parties", Json{{"name", "Supplier " + std::to_string(i)}, {"phone", "07220000" + std::to_string(10 + i)},
                                  {"type", "Supplier"}, {"due", 500}});
    // The supplier that takes expired stock back against credit notes; it
    // sells nothing here, so its balance is its opening balance less the
    // credits and the payments of it.
    Api::post("parties", Json{{"name", "Returns Depot"}, {"phone", "0722000099"}, {"type", "Supplier"}, {"due", 100000}});
    // money() takes whichever category its query finds first, so one of each kind has to exist
    // before the driver runs.
    Api::post("expense-categories", Json{{"categoryName", "Transport only"}});
    Api::post("income-categories", Json{{"categoryName", "Tests"}});
}

// Posts one randomly chosen document per step. The methods keep no record of what they posted:
// each reads the database afresh for something it can act on, so a driver started after a kill
// carries on from whatever was left there.
class Driver {
public:
    // The business id must be looked up first, as both payment type queries use it. All three ids
    // are read once, since nothing in the driver changes them afterwards.
    Driver(Db& db, unsigned seed) : db(db), rng(seed) {
        business = asInt(db.scalar("SELECT business_id FROM users WHERE email='owner@crash.ke'"));
        cash = asInt(db.scalar("SELECT id FROM payment_types WHERE business_id=? AND name='Cash'", {business}));
        mpesa = asInt(db.scalar("SELECT id FROM payment_types WHERE business_id=? AND name='M-Pesa'", {business}));
    }

    // The limits are cumulative out of 100: 45 sales, 10 sale returns, 10 purchases, 5 orders, 5
    // purchase returns, 12 debt payments, 5 collections, 2 expenses or incomes, 2 counts and 4
    // returns or write-offs. A pick of 86 is a debt payment and 87 a collection. An exception
    // other than UserError is not caught here or in main, so it ends the driver.
    void step() {
        const int pick = static_cast<int>(rng() % 100);
        try {
            if (pick < 45) sale();
            else if (pick < 55) saleReturn();
            else if (pick < 65) purchase();
            else if (pick < 70) receiveOrder();
            else if (pick < 75) purchaseReturn();
            else if (pick < 87) duePayment();
            else if (pick < 92) collect();
            else if (pick < 94) money();
            else if (pick < 96) count();
            else giveBack();
        } catch (const UserError&) {
            // Refused (short stock, a credit limit, nothing to do): the next one.
        }
    }

private:
    // Both ends are included: between(10, 50) adds 0 to 40 to 10. hi must not be below lo; with hi
    // one less than lo the remainder would be taken by zero.
    int between(int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); }
    // The vector must not be empty, as the index is a remainder by its size. The result refers
    // into the vector, so callers either keep the vector in a variable or copy the value out
    // within the same expression.
    template <typename T>
    const T& any(const std::vector<T>& v) { return v[rng() % v.size()]; }
    std::vector<Json> rows(const std::string& sql, const Args& args = {}) { return db.query(sql, args); }
    // The two parts always add up to what was paid, because cash takes whatever the rounded-down
    // half leaves: 75 becomes 37 by M-Pesa and 38 in cash, and 1 becomes 0 and 1. With nothing
    // paid there is still one cash row, of 0.
    Json payments(double paid) {
        if (paid <= 0) return Json::array({{{"payment_type_id", cash}, {"amount", 0}}});
        const double part = std::floor(paid / 2);
        return Json::array({{{"payment_type_id", mpesa}, {"amount", part}}, {{"payment_type_id", cash}, {"amount", paid - part}}});
    }

    void sale() {
        // At least 3 in stock covers the largest single line. The list is not updated between
        // lines, so several lines may draw on the same batch and together ask for more than it
        // holds; that is one way to a refusal for short stock.
        const auto batches = rows("SELECT id, product_id, batch_no, sales_price FROM stocks WHERE business_id=? AND productStock>=3",
                                  {business});
        if (batches.empty()) return;
        Json lines = Json::array();
        double total = 0;
        for (int n = between(1, 4); n > 0; --n) {
            const Json& b = any(batches);
            const int qty = between(1, 3);
            // The price is kept at 1 or more, so a batch with no sales price still gives a sale
            // with a total above zero.
            const double price = std::max(1.0, asDouble(b["sales_price"]));
            lines.push_back({{"product_id", b["product_id"]}, {"batch_no", b["batch_no"]}, {"quantities", qty},
                             {"price", price}, {"purchase_price", 10}, {"lossProfit", qty * (price - 10)}});
            total += qty * price;
        }
        Json party;
        double paid = total;
        // Half the sales go to a named customer who pays 0 to 100 percent, a sixth to a walk-in
        // who pays 50 to 100 percent, and the remaining third are walk-ins who pay in full. A
        // total of 75 with 40 percent drawn gives 30 paid and 45 due.
        if (rng() % 2) {
            party = any(rows("SELECT id FROM parties WHERE business_id=? AND type<>'Supplier'", {business}))["id"];
            paid = std::floor(total * between(0, 100) / 100.0);
        } else if (rng() % 3 == 0) {
            paid = std::floor(total * between(50, 100) / 100.0); // a walk-in who pays the rest later
        }
        Json body = {{"products", lines},  {"saleDate", "2026-03-10T10:00:00"}, {"totalAmount", total},
                     {"paidAmount", paid}, {"dueAmount", total - paid},        {"payment_types", payments(paid)}};
        // For a walk-in the field is left out. collect later finds such sales by their empty
        // party_id.
        if (!party.is_null()) body["party_id"] = party;
        // A refused sale throws here and skips afterSale, so no register rows are written for it.
        // The two are separate writes, and a kill may fall between them.
        const Json saved = Api::post("sales", body)["data"];
        afterSale(saved, lines, party);
    }

    // What the till writes after a sale that needed a prescription: the
    // points spent, the register rows and their activity row, as one write.
    void afterSale(const Json& saved, const Json& lines, const Json& party) {
        AfterSaleRecord record;
        record.businessId = business;
        // The user is found by the e-mail address that setup signed up with.
        record.userId = asInt(db.scalar("SELECT id FROM users WHERE email='owner@crash.ke'"));
        record.userName = QStringLiteral("Owner");
        record.saleId = asInt(saved["id"]);
        record.invoiceNo = QString::fromStdString(asText(saved["invoiceNumber"]));
        record.stamp = QStringLiteral("2026-03-10 10:00:00");
        SaleRegisterInput registers;
        registers.businessId = business;
        registers.invoiceNo = record.invoiceNo;
        registers.stamp = record.stamp;
        registers.userName = record.userName;
        registers.partyId = party;
        registers.patient = QStringLiteral("Patient");
        registers.prescriber = QStringLiteral("Kamau");
        registers.regNo = QStringLiteral("A1");
        registers.idNo = QStringLiteral("1234");
        for (const Json& l : lines) {
            // The sale's lines carry no name, so it is read from the product. Both named medicines
            // go on a register; the last field of the row is true for Pethidine alone.
            const std::string name = asText(db.scalar("SELECT productName FROM products WHERE id=?", {l["product_id"]}));
            if (name != "Pethidine 50mg" && name != "Amoxil 500mg") continue;
            registers.lines.push_back({asInt(l["product_id"]), QString::fromStdString(name), asDouble(l["quantities"]),
                                       name == "Pethidine 50mg"});
        }
        // A sale with neither medicine ends here, so it spends no points either, even when it has
        // a named customer.
        if (registers.lines.empty()) return;
        record.registers = registers;
        // Points belong to a customer, so a walk-in's record leaves both fields as they were.
        if (!party.is_null()) {
            record.redeemParty = asInt(party);
            record.redeemPoints = 1;
        }
        writeAfterSale(db, record);
    }

    // Returns part or all of one sold line. The value returned first cancels what is still due on
    // the sale, and only the rest is refunded out of what was paid. With a total of 75, 60 paid
    // and 15 due, returning 2 units at 25 gives a value of 50 and a refund of 35, leaving a total
    // of 25, 25 paid and 0 due.
    void saleReturn() {
        const auto lines = rows("SELECT d.id, d.sale_id, d.quantities, d.price FROM sale_details d JOIN sales s ON "
                                "s.id=d.sale_id WHERE s.business_id=? AND d.quantities>=1",
                                {business});
        if (lines.empty()) return;
        const Json& l = any(lines);
        const Json s = *db.queryOne("SELECT * FROM sales WHERE id=?", {l["sale_id"]});
        // The query's floor of 1 on the quantity keeps this range valid after the cast drops any
        // fraction.
        const int qty = between(1, static_cast<int>(asDouble(l["quantities"])));
        const double t = qty * asDouble(l["price"]);
        const double d = asDouble(s["dueAmount"]), p = asDouble(s["paidAmount"]);
        const double refund = std::min(std::max(t - d, 0.0), p);
        // The balances sent are those after the return, worked out from the sale as just read. The
        // detail id, quantity and amount are lists of one, as a single line is returned.
        Api::post("sales-return", Json{{"sale_id", s["id"]}, {"sale_detail_id", {l["id"]}}, {"return_qty", {qty}},
                                       {"return_amount", {t}}, {"return_date", "2026-03-10"},
                                       {"totalAmount", asDouble(s["totalAmount"]) - t}, {"paidAmount", p - refund},
                                       {"dueAmount", d - std::min(t, d)}, {"discountAmount", 0}});
    }

    void purchase() {
        const auto products = rows("SELECT id FROM products WHERE business_id=?", {business});
        Json lines = Json::array();
        double total = 0;
        for (int n = between(1, 2); n > 0; --n) {
            const int qty = between(10, 50);
            // Two lines in three name batch A or B, the numbers setup used, and the rest one of N1
            // to N9, so purchases both meet existing batch numbers and bring new ones.
            const std::string batch = rng() % 3 ? std::string(rng() % 2 ? "A" : "B") : "N" + std::to_string(between(1, 9));
            lines.push_back({{"product_id", any(products)["id"]}, {"batch_no", batch}, {"quantities", qty},
                             {"purchase_with_tax", 15}, {"purchase_without_tax", 13}, {"sales_price", 25},
                             {"expire_date", "2030-06-30"}});
            total += qty * 15;
        }
        // The id is copied into a value because the list it comes from is gone at the end of this
        // statement.
        const Json supplier = any(rows("SELECT id FROM parties WHERE business_id=? AND type='Supplier' AND name<>'Returns Depot'",
                                  {business}))["id"];
        const double paid = std::floor(total * between(0, 100) / 100.0);
        Api::post("purchase", Json{{"products", lines}, {"purchaseDate", "2026-03-10"}, {"party_id", supplier},
                                   {"totalAmount", total}, {"paidAmount", paid}, {"dueAmount", total - paid},
                                   {"payment_types", payments(paid).dump()}});
    }

    // A purchase order written, then received (now and then twice, as from
    // two tabs): the purchase and the order's status go in one transaction.
    void receiveOrder() {
        // An order whose receipt was cut off by a kill is still Open and can be picked up here by
        // a later run. Even with open orders waiting, half the calls write a new one.
        const auto open = rows("SELECT * FROM documents WHERE business_id=? AND doc_type='PO' AND status='Open'", {business});
        Json order;
        if (open.empty() || rng() % 2) {
            const auto products = rows("SELECT id, productName FROM products WHERE business_id=?", {business});
            const Json supplier = any(rows("SELECT id FROM parties WHERE business_id=? AND type='Supplier' AND "
                                           "name<>'Returns Depot'",
                                           {business}))["id"];
            NewDocument d;
            d.businessId = business;
            d.docType = QStringLiteral("PO");
            d.partyId = asInt(supplier);
            d.partyName = QStringLiteral("Supplier");
            d.docDate = QStringLiteral("2026-03-10");
            d.status = QStringLiteral("Open");
            for (int n = between(1, 3); n > 0; --n) {
                const Json& p = any(products);
                d.lines.push_back(DocLine{asInt(p["id"]), QString::fromStdString(asText(p["productName"])),
                                          static_cast<double>(between(5, 20)), 15});
            }
            // The order is committed by itself before the purchase is posted, so a kill in between
            // leaves an open order. It is read back as a full row so that both branches hand on
            // the same fields.
            Db::Transaction tx(db);
            order = *db.queryOne("SELECT * FROM documents WHERE id=?", {insertDocument(db, d).id});
            tx.commit();
        } else {
            order = any(open);
        }
        Json lines = Json::array();
        double total = 0;
        // Lines that cannot be read count as none, which gives a purchase with no products and a
        // total of 0.
        const std::vector<DocLine> ordered = docLinesOf(order["lines"]).value_or(std::vector<DocLine>{});
        for (const DocLine& l : ordered) {
            lines.push_back({{"product_id", l.productId}, {"batch_no", "R"}, {"quantities", l.qty},
                             {"purchase_with_tax", 15}, {"purchase_without_tax", 15}, {"sales_price", 25},
                             {"expire_date", "2030-06-30"}});
            // 15 is the price the order's lines were written with, so 10 units come to 150, all of
            // it left owing.
            total += l.qty * 15;
        }
        const Json body = {{"products", lines}, {"purchaseDate", "2026-03-10 10:00:00"}, {"party_id", order["party_id"]},
                           {"totalAmount", total}, {"paidAmount", 0}, {"dueAmount", total},
                           {"note", "From " + asText(order["doc_no"])}, {"order_id", order["id"]}};
        // One time in four the same body is posted twice. If the second post is refused, the
        // exception goes up to step and the first stays posted.
        for (int times = rng() % 4 == 0 ? 2 : 1; times > 0; --times) Api::post("purchase", body);
    }

    void purchaseReturn() {
        // The batch must still hold the whole quantity of the line, so whatever part of it is
        // drawn below can leave the stock.
        const auto lines = rows("SELECT d.id, d.purchase_id, d.quantities, d.purchase_with_tax FROM purchase_details d JOIN "
                                "purchases p ON p.id=d.purchase_id JOIN stocks s ON s.id=d.stock_id WHERE p.business_id=? "
                                "AND d.quantities>=1 AND s.productStock>=d.quantities",
                                {business});
        if (lines.empty()) return;
        const Json& l = any(lines);
        const Json p = *db.queryOne("SELECT * FROM purchases WHERE id=?", {l["purchase_id"]});
        const int qty = between(1, static_cast<int>(asDouble(l["quantities"])));
        const double t = qty * asDouble(l["purchase_with_tax"]);
        const double d = asDouble(p["dueAmount"]), paid = asDouble(p["paidAmount"]);
        // Same rule as in saleReturn, with the supplier refunding. With 200 paid and 100 due,
        // returning 10 units at 15 is worth 150: 100 clears the debt and 50 comes back, leaving
        // 150 paid and 0 due.
        const double refund = std::min(std::max(t - d, 0.0), paid);
        Api::post("purchases-return", Json{{"purchase_id", p["id"]}, {"purchase_detail_id", {l["id"]}},
                                           {"return_qty", {qty}}, {"return_amount", {t}}, {"return_date", "2026-03-10"},
                                           {"totalAmount", asDouble(p["totalAmount"]) - t}, {"paidAmount", paid - refund},
                                           {"dueAmount", d - std::min(t, d)}, {"discountAmount", 0}});
    }

    // Pays part of one party's debt, to a supplier or from a customer, either against a single
    // invoice or against the opening balance.
    void duePayment() {
        const auto parties = rows("SELECT id, type, due, opening_balance FROM parties WHERE business_id=? AND due>0", {business});
        if (parties.empty()) return;
        const Json& party = any(parties);
        const bool supplier = asText(party["type"]) == "Supplier";
        const auto docs = rows(std::string("SELECT invoiceNumber, dueAmount FROM ") + (supplier ? "purchases" : "sales") +
                                   " WHERE party_id=? AND dueAmount>0",
                               {party["id"]});
        Json form = {{"party_id", party["id"]}, {"payment_type_id", cash}, {"paymentDate", "2026-03-10T11:00:00"}};
        // Three times in four an invoice is used if there is one, and about half of it is paid: 22
        // of 45. The minimum of 1 avoids a payment of 0 when the half rounds down to nothing.
        if (!docs.empty() && rng() % 4) {
            const Json& doc = any(docs);
            form["invoiceNumber"] = doc["invoiceNumber"];
            form["payDueAmount"] = std::max(1.0, std::floor(asDouble(doc["dueAmount"]) / 2));
        } else if (asDouble(party["opening_balance"]) >= 1) {
            // The added 1 lets the balance reach zero: 500 pays 251, and a last 1 pays 1 where the
            // rounded half would be 0. From a balance of 1 upwards the result is never more than
            // the balance.
            form["payDueAmount"] = std::floor(asDouble(party["opening_balance"]) / 2) + 1;
        } else {
            // What is owed is on invoices that the draw passed over, or the opening balance is
            // below 1, so this step posts nothing.
            return;
        }
        Api::post("dues", form);
    }

    // Settles the rest of a walk-in's part-paid sale, in whole units: 45 due is cleared, 45.5
    // leaves 0.5. The query asks for at least 1 so that the rounded amount is not 0.
    void collect() {
        const auto sales = rows("SELECT invoiceNumber, dueAmount FROM sales WHERE business_id=? AND party_id IS NULL AND "
                                "dueAmount>=1",
                                {business});
        if (sales.empty()) return;
        const Json& s = any(sales);
        Api::post("collect-invoice-due", Json{{"invoiceNumber", s["invoiceNumber"]},
                                              {"payDueAmount", std::floor(asDouble(s["dueAmount"]))},
                                              {"payment_type_id", cash}, {"paymentDate", "2026-03-10T12:00:00"}});
    }

    void money() {
        if (rng() % 2) {
            const Json cat = db.scalar("SELECT id FROM expense_categories WHERE business_id=? LIMIT 1", {business});
            Api::post("expenses", Json{{"amount", between(10, 300)}, {"expense_category_id", cat}, {"expenseDate", "2026-03-10"}});
        } else {
            const Json cat = db.scalar("SELECT id FROM income_categories WHERE business_id=? LIMIT 1", {business});
            Api::post("incomes", Json{{"amount", between(10, 300)}, {"income_category_id", cat}, {"incomeDate", "2026-03-10"}});
        }
    }

    // A shelf count of one batch: the batch, its correction and activity rows
    // in one write.
    void count() {
        // Empty batches are included, unlike in sale and giveBack. The figure of 0 to 60 passed
        // below is drawn without looking at what the batch holds.
        const auto batches = rows("SELECT id FROM stocks WHERE business_id=?", {business});
        if (batches.empty()) return;
        const int64_t owner = asInt(db.scalar("SELECT id FROM users WHERE email='owner@crash.ke'"));
        applyAdjustment(db, {business, owner, QStringLiteral("Owner")}, asInt(any(batches)["id"]),
                        QStringLiteral("Count correction"), between(0, 60));
    }

    // Batches in stock returned to the depot against a credit note that it
    // takes whole (never more than is owed), or written off: the note, the
    // balance, every adjustment and batch and the activity row in one write.
    void giveBack() {
        const auto batches = rows("SELECT id FROM stocks WHERE business_id=? AND productStock>0", {business});
        if (batches.empty()) return;
        ReturnRequest request;
        // Each draw is made from the full list, so the same batch may appear more than once in a
        // request.
        for (int n = between(1, 10); n > 0; --n) request.stockIds.push_back(asInt(any(batches)["id"]));
        const Json depot = *db.queryOne("SELECT id, due FROM parties WHERE business_id=? AND name='Returns Depot'", {business});
        // With less than 1 owed to the depot the request is a write-off whatever the draw, because
        // the credit below would round down to 0.
        request.toSupplier = rng() % 2 && asDouble(depot["due"]) >= 1;
        request.supplierId = asInt(depot["id"]);
        // Rounding the debt down keeps the credit within it: with 30.5 owed, a draw of 50 becomes
        // 30.
        request.credit = std::min<double>(between(1, 50), std::floor(asDouble(depot["due"])));
        const int64_t owner = asInt(db.scalar("SELECT id FROM users WHERE email='owner@crash.ke'"));
        // recordReturn and the activity row share this transaction. If recordReturn refuses, the
        // exception leaves before the commit is reached.
        Db::Transaction tx(db);
        const ReturnOutcome out = recordReturn(db, {business, owner, QStringLiteral("Owner")}, request);
        auditRecord(db, returnAction(request.toSupplier), business, returnDetail(out, request.toSupplier), owner,
                    QStringLiteral("Owner"));
        tx.commit();
    }

    // Not owned; the database must outlive the driver.
    Db& db;
    // One generator makes the choices and the amounts, so an added or removed draw changes all
    // that follows for a given seed. What a seed produces also depends on the rows already in the
    // database.
    std::mt19937 rng;
    int64_t business = 0, cash = 0, mpesa = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_driver <folder> setup | run <seed>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The order of these calls matters. The folder root is set before the database is opened, so
    // that it is the test's own, and the assets are written before Assets is pointed at them,
    // since reference.json comes from the root in use until then.
    AppFolders::setRoot(folder);
    writeAssets(folder + "/assets");
    Assets::setRoot(folder + "/assets");
    Db& db = OfflineDb::open();
    // The setup ends with exit code 0. A second argument other than "setup" starts the endless
    // run.
    if (std::string(argv[2]) == "setup") {
        setup(db);
        return 0;
    }
    // Without a seed argument the driver uses 1.
    Driver driver(db, argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u);
    // The test counts from these lines, not from a clock: it kills after a
    // number of finished steps, so a busy machine only makes a round slower.
    std::printf("writing\n");
    // Output to a pipe is normally held in a buffer, so without the flush the reader would get the
    // line late, or not at all after a kill.
    std::fflush(stdout);
    for (;;) {
        driver.step();
        // Printed after refused steps and those that found nothing to do as well, so these lines
        // count steps and not documents.
        std::printf("wrote\n");
        std::fflush(stdout);
    }
}
