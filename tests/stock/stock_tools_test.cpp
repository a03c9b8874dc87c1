// Packs, bulk pricing and batch holds against the real store.
#include "desk/kit/desk_dialog.h"
#include "desk/kit/kit_fixture.h"
#include "stock/stock_card_data.h"
#include "stock/stock_tools_data.h"
#include "desk/formats.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class StockToolsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        by = {biz, asInt(db().scalar("SELECT id FROM users WHERE business_id = ?", {biz})), QStringLiteral("Otieno")};
    }
    int64_t audits(const char* action) {
        return db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {action});
    }
    int64_t biz = 0;
    AdjustBy by;
};

} // namespace
} // namespace tillora::test
