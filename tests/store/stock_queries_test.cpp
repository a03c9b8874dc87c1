// The stock reads every subsystem shares: which batches count as sellable
// and on hand, the low-stock list and its count, expiring batches, and the
// till's search.
#include "store/sales_fixture.h"
#include "store/stock_queries.h"

namespace tillora {
namespace {

class StockQueriesTest : public test::ShopTest {
protected:
    int64_t batch(int64_t product, const Json& number, double stock, const Json& expiry) {
        return insert("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) "
                      "VALUES (1, ?, ?, ?, ?)",
                      {product, number, stock, expiry});
    }
};

TEST_F(StockQueriesTest, sellable_leaves_out_expired_held_and_empty_batches_on_hand_only_empty_ones) {
    // The fixture's paracetamol: A1 5 (2027-01-31), B2 20 (2028-06-30).
    const int64_t zinc = insert("INSERT INTO products (business_id, productName, alert_qty) VALUES (1, 'Zinc', 10)");
    batch(zinc, "OLD", 7, "2026-03-09");          // expired yesterday
    batch(zinc, "TODAY", 3, "2026-03-10");        // expires today: still sellable
    batch(zinc, "HELD", 4, "2027-01-01");         // on hold
    batch(zinc, "NONE", 2, Json());                // no expiry
    batch(zinc, "NEG", -5, "2027-01-01");         // below zero adds nothing
    insert("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (1, ?, 'HELD')", {zinc});
    EXPECT_EQ(sellableStock(*db, zinc, "2026-03-10"), 5);
    EXPECT_EQ(stockOnHand(*db, zinc), 16);
    EXPECT_EQ(sellableStock(*db, paracetamol, "2026-03-10"), 25);

    EXPECT_EQ(expiredBatchCount(*db, 1, "2026-03-10"), 1);
    EXPECT_EQ(expiringBatchCount(*db, 1, "2026-03-10", "2027-01-01"), 2) << "today's and the held one";
    const auto soon = expiringBatches(*db, 1, "2027-01-31", 3);
    ASSERT_EQ(soon.size(), 3u);
    EXPECT_EQ(soon[0]["batch_no"], "OLD") << "soonest first, expired included";

    // Zinc (16 on hand) is above 10; lower the stock and it is low.
    EXPECT_EQ(lowStockCount(*db, 1), 0);
    db->run("UPDATE stocks SET productStock = 1 WHERE product_id = ? AND productStock > 0", {zinc});
    const LowStock low = lowStock(*db, 1, 8);
    EXPECT_EQ(low.total, 1);
    ASSERT_EQ(low.rows.size(), 1u);
    EXPECT_EQ(low.rows[0]["productName"], "Zinc");
    EXPECT_EQ(low.rows[0]["stock"], 4.0);
    EXPECT_FALSE(low.rows[0].contains("n"));
}

TEST_F(StockQueriesTest, till_search_lists_what_is_in_stock_or_what_matches) {
    const auto names = [](const std::vector<Json>& rows) {
        std::vector<std::string> out;
        for (const Json& r : rows) out.push_back(asText(r["productName"]));
        return out;
    };
    EXPECT_EQ(names(tillSearch(*db, 1, "  ", "2026-03-10")),
              (std::vector<std::string>{"Amoxicillin 250mg", "Paracetamol 500mg"}));
    EXPECT_EQ(names(tillSearch(*db, 1, "para", "2026-03-10")), std::vector<std::string>{"Paracetamol 500mg"});
    const auto rows = tillSearch(*db, 1, "amox", "2026-03-10");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["stock"], 10.0);
    EXPECT_TRUE(tillSearch(*db, 2, "para", "2026-03-10").empty()) << "another business's catalogue";
}

TEST(PastDay, the_text_just_above_every_text_of_the_day) {
    EXPECT_EQ(pastDay("2026-03-19"), "2026-03-1:");
    EXPECT_EQ(pastDay("2026-03-09"), "2026-03-0:");
    EXPECT_LT(std::string("2026-03-19 23:59:59"), pastDay("2026-03-19"));
    EXPECT_GT(std::string("2026-03-20"), pastDay("2026-03-19"));
    EXPECT_EQ(pastDay(""), "");
}

} // namespace
} // namespace tillora
