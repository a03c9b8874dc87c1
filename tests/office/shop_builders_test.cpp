// The test data builders make what the till, the deliveries and the shop's
// forms would make: stock moves with each sale and delivery, dues follow.
#include "store/offline_db.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Runs the test data builders against an offline database and reads back the rows they leave. A
// single product goes through a shop's day: two batches are stocked, one is sold partly on credit
// and the other is topped up by a delivery. The steps build on one another, so the order matters:
// a later figure is right only if the earlier ones were.
class ShopBuildersTest : public DataFolderTest {};

TEST_F(ShopBuildersTest, a_pharmacy_its_medicines_parties_sales_and_deliveries_come_through_the_routes) {
    Db& db = OfflineDb::open();
    const Pharmacy shop = ownerWithPharmacy(db);
    ASSERT_GT(shop.businessId, 0);
    ASSERT_GT(shop.cash, 0);
    const int64_t amoxil = addProduct("Amoxil 500", {{"A1", 10, "2027-01-31"}, {"B2", 5, "2028-06-30"}}, 4);
    const int64_t customer = addParty("Wanjiru", "Retailer", "0712345678");
    const int64_t supplier = addParty("Dawa Ltd", "Supplier");
    const auto stock = [&](const char* batch) {
        return db.number("SELECT productStock FROM stocks WHERE product_id = ? AND batch_no = ?", {amoxil, batch});
    };
    EXPECT_EQ(stock("A1"), 10);
    EXPECT_EQ(db.number("SELECT alert_qty FROM products WHERE id = ?", {amoxil}), 4);

    // Three at 50 come to 150 and 100 is paid, so 50 is owed on both the sale and the customer.
    const int64_t sale = addSale({{amoxil, "A1", 3, 50}}, shop.cash, 100, customer);
    ASSERT_GT(sale, 0);
    EXPECT_EQ(stock("A1"), 7);
    EXPECT_EQ(db.number("SELECT dueAmount FROM sales WHERE id = ?", {sale}), 50);
    EXPECT_EQ(db.number("SELECT due FROM parties WHERE id = ?", {customer}), 50);

    // Twenty at 30 come to 600, paid in full; B2 goes from 5 to 25.
    const int64_t delivery = addPurchase(supplier, {{amoxil, "B2", 20, 30}}, shop.cash, 600);
    ASSERT_GT(delivery, 0);
    EXPECT_EQ(stock("B2"), 25);
    EXPECT_GE(db.count("SELECT COUNT(*) FROM audit_log"), 2) << "each route leaves its activity row";
    EXPECT_EQ(integrity(db), "ok");
}

} // namespace
} // namespace tillora::test
