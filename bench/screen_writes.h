#pragma once

// The three writes a shown screen must take without holding the window, made
// as the program makes them: a sale as the till posts it, a delivery as
// purchase entry posts it and a customer's debt payment as the customers
// screen records it; each through the store on the session's connection,
// then the data tick its committed write raises. Used by the benchmark of
// the screens (on the benchmark pharmacy) and by the test that checks each
// screen rereads off the UI thread after them.

#include "sale_body.h"

#include "desk/state.h"
#include "office/parties_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/offline_db.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <QString>

#include <cmath>
#include <string>

namespace tillora::bench {

class ScreenWrites {
public:
    enum class Kind { sale, purchase, payment };
    static const char* name(Kind kind) {
        switch (kind) {
        case Kind::sale: return "sale";
        case Kind::purchase: return "purchase";
        case Kind::payment: return "payment";
        }
        return "";
    }

    // What the writes need, read from the business: a batch the till can
    // sell (its stock topped up so the writes never run it dry), a supplier,
    // a customer who owes and a payment method. UserError when one is missing.
    ScreenWrites(Db& db, int64_t businessId) : db(db), business(businessId) {
        const auto batch = db.queryOne(
            "SELECT s.id, s.product_id, s.batch_no, s.expire_date, s.sales_price, s.purchase_with_tax FROM stocks s "
            "WHERE s.business_id = ? AND s.batch_no IS NOT NULL AND s.batch_no <> '' AND s.productStock > 0 "
            "AND s.sales_price > 0 AND (s.expire_date IS NULL OR s.expire_date = '' OR s.expire_date > ?) "
            "AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id = s.product_id) ORDER BY s.id LIMIT 1",
            {businessId, sstr(Clock::now().date().addDays(400).toString(QStringLiteral("yyyy-MM-dd")))});
        const auto supplierRow = db.queryOne(
            "SELECT id FROM parties WHERE business_id = ? AND type = 'Supplier' ORDER BY id LIMIT 1", {businessId});
        const auto customerRow = db.queryOne("SELECT id, name, type FROM parties WHERE business_id = ? AND "
                                             "type <> 'Supplier' AND due >= 100 ORDER BY id LIMIT 1",
                                             {businessId});
        const auto method = db.queryOne(
            "SELECT id FROM payment_types WHERE business_id = ? OR business_id IS NULL ORDER BY id LIMIT 1",
            {businessId});
        if (!batch || !supplierRow || !customerRow || !method)
            throw UserError(QStringLiteral("The pharmacy lacks a batch to sell, a supplier, a customer who owes or a "
                                           "payment method."));
        // On the program's writer: the window's own connection only reads.
        const Json topped = (*batch)["id"];
        DbWriter::write(OfflineDb::databasePath(), [&topped](Db& w) {
            w.run("UPDATE stocks SET productStock = productStock + 100000 WHERE id = ?", {topped});
        });
        sold = *batch;
        supplier = (*supplierRow)["id"];
        customer = *customerRow;
        paymentType = (*method)["id"];
    }

    void write(Kind kind) {
        switch (kind) {
        case Kind::sale: sale(); break;
        case Kind::purchase: purchase(); break;
        case Kind::payment: payment(); break;
        }
    }

    // Two units of the batch, paid in full.
    void sale() {
        const double price = num(sold["sales_price"]), cost = num(sold["purchase_with_tax"]);
        const double total = price * 2;
        const Json line = saleLine(sold["product_id"], sold["batch_no"], 2, price, cost, sold["expire_date"]);
        Api::post(QStringLiteral("sales"), paidSale(Json::array({line}), total, paymentType));
        DeskState::instance().touch();
    }

    // Ten units of the same medicine in a new batch, paid in full.
    void purchase() {
        const double cost = std::max(1.0, num(sold["purchase_with_tax"]));
        const double price = roundTo(cost * 1.35);
        const double total = cost * 10;
        const Json line = {{"product_id", sold["product_id"]},
                           {"batch_no", "SW" + std::to_string(++round)},
                           {"quantities", 10},
                           {"purchase_without_tax", cost},
                           {"purchase_with_tax", cost},
                           {"profit_percent", 35},
                           {"sales_price", price},
                           {"wholesale_price", price},
                           {"dealer_price", price},
                           {"expire_date", "2029-09-30"}};
        Api::post(QStringLiteral("purchase"),
                  Json{{"products", Json::array({line})},
                       {"party_id", supplier},
                       {"purchaseDate", sstr(Clock::now().toString(Qt::ISODate))},
                       {"totalAmount", total},
                       {"paidAmount", total},
                       {"dueAmount", 0},
                       {"discountAmount", 0},
                       {"payment_types", Json::array({{{"payment_type_id", paymentType}, {"amount", total}}})}});
        DeskState::instance().touch();
    }

    // One shilling of the customer's debt (it raises the data tick itself).
    void payment() {
        const PaymentSetup setup = loadPaymentSetup(db, business, customer);
        recordPaymentPieces(setup, paymentType, planPayment(setup, QStringLiteral("1")), Clock::now());
    }

private:
    Db& db;
    int64_t business;
    Json sold, supplier, customer, paymentType;
    int round = 0;
};

} // namespace tillora::bench
