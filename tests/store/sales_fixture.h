/*
 * Seeds the shop with plain SQL before each test, then offers builders for the sale JSON and
 * readers for the figures a sale can change. The builders write nothing; a test has to post what
 * they return. The readers query the database on each call, so they can be compared before and
 * after a step. The ids of the seeded rows are kept in fields, and later inserts and the builders
 * refer to them.
 */
#pragma once

// A small pharmacy for the sale, return and purchase tests: an owner signed
// in, two payment methods, a customer and medicines with batches.
#include "store/api.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora::test {

class ShopTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        owner = ownerWithBusiness(*db);
        // Business 1 has to exist by now: an UPDATE that matches no row changes nothing and
        // reports no error.
        db->run("UPDATE businesses SET remainingShopBalance=1000 WHERE id=1");
        cash = insert("INSERT INTO payment_types (business_id, name) VALUES (1, 'Cash')");
        mpesa = insert("INSERT INTO payment_types (business_id, name) VALUES (1, 'M-Pesa')");
        customer = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Wanjiru', '0712345678', 'Retailer')");
        paracetamol = insert("INSERT INTO products (business_id, productName) VALUES (1, 'Paracetamol 500mg')");
        // Two batches of one medicine: the one that expires sooner holds only 5, so a sale of 6 is
        // more than it can cover, though the product has 25.
        batchA = insert("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) "
                        "VALUES (1, ?, 'A1', 5, '2027-01-31')",
                        {paracetamol});
        batchB = insert("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) "
                        "VALUES (1, ?, 'B2', 20, '2028-06-30')",
                        {paracetamol});
        amoxil = insert("INSERT INTO products (business_id, productName) VALUES (1, 'Amoxicillin 250mg')");
        // No batch number and no expiry date, for stock that is not tracked by batch.
        amoxilBatch = insert("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (1, ?, NULL, 10)",
                             {amoxil});
    }
    int64_t insert(const std::string& sql, const Args& args = {}) {
        db->run(sql, args);
        // Has to follow its own insert directly, as another insert on this connection would
        // replace the id.
        return db->lastInsertId();
    }
    Json line(int64_t product, const Json& batch, double qty, double price = 10, double profit = 4) const {
        // The profit is for the whole line, so the cost is worked out per unit: 2 at a price of 10
        // with a profit of 4 cost 10 - 4 / 2 = 8 each. The quantity must not be zero.
        Json l = {{"product_id", product}, {"quantities", qty}, {"price", price}, {"purchase_price", price - profit / qty},
                  {"lossProfit", profit}};
        // A null batch leaves the key out instead of sending null.
        if (!batch.is_null()) l["batch_no"] = batch;
        return l;
    }
    // A sale as the till posts it; paid in cash unless told otherwise.
    Json sale(const Json& lines, double total, double paid, const Json& party = nullptr) const {
        // What is not paid is due: a total of 100 with 60 paid leaves 40, and the single cash
        // entry carries the 60.
        Json s = {{"products", lines},          {"saleDate", "2026-03-10T09:30:00"},
                  {"totalAmount", total},        {"paidAmount", paid},
                  {"dueAmount", total - paid},   {"discountAmount", 0},
                  {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", paid}}})}};
        if (!party.is_null()) s["party_id"] = party;
        return s;
    }
    double stockOf(int64_t batch) { return asDouble(db->scalar("SELECT productStock FROM stocks WHERE id=?", {batch})); }
    double dueOf(int64_t party) { return asDouble(db->scalar("SELECT due FROM parties WHERE id=?", {party})); }
    double cashPosition() { return asDouble(db->scalar("SELECT remainingShopBalance FROM businesses WHERE id=1")); }
    void loyaltyOn(double spend = 100) {
        // Replaces the earlier settings, so a test may call this again with another spend.
        db->run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('loyalty_1', ?)",
                {Json{{"enabled", true}, {"spend", spend}, {"value", 1}}.dump()});
    }

    // Borrowed from OfflineDb, not owned here; null until SetUp has run.
    Db* db = nullptr;
    TestUser owner;
    int64_t cash = 0, mpesa = 0, customer = 0, paracetamol = 0, batchA = 0, batchB = 0, amoxil = 0, amoxilBatch = 0;
};

} // namespace tillora::test
