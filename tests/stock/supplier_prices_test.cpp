// Supplier prices: each supplier's last, lowest and highest cost of one
// medicine, the newest line fixed by date then line id, free lines counting
// only for the last price; and the page with its card and list.
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/grid.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/pickers.h"
#include "stock/supplier_prices_data.h"
#include "stock/supplier_prices_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class SupplierPricesTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500mg", {{"A1", 0, "2028-01-31", 40, 100}});
    }
    void TearDown() override {
        Clock::reset();
        KitTest::TearDown();
    }
    void buy(int64_t supplier, double cost, double qty, const std::string& day) {
        addPurchase(supplier, {{amoxil, "A1", qty, cost}}, cash, 0, day);
    }
    SupplierPricesScreen* shown(QSize size = QSize(1100, 700)) {
        auto* screen = new SupplierPricesScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    int64_t biz = 0, cash = 0, amoxil = 0;
};

TEST_F(SupplierPricesTest, each_supplier_with_its_newest_line_fixed_and_free_lines_only_in_the_last_price) {
    const int64_t dawa = addParty("Dawa Distributors Ltd", "Supplier", "0711000001");
    const int64_t harley = addParty("Harleys Kenya", "Supplier", "0711000002");
    const int64_t kenton = addParty("Kentons", "Supplier", "0711000003");
    const int64_t free = addParty("Free Samples Co", "Supplier", "0711000004");
    const int64_t gift = addParty("Gift Pharma", "Supplier", "0711000005");
    // Dawa: two deliveries on the newest day, the one entered later cheaper.
    buy(dawa, 50, 10, "2026-03-01T09:00:00");
    buy(dawa, 45, 5, "2026-03-05T09:00:00");
    buy(dawa, 42, 4, "2026-03-05T09:00:00");
    // Harleys: the same, the one entered later dearer.
    buy(harley, 38, 20, "2026-03-06T09:00:00");
    buy(harley, 48, 2, "2026-03-06T09:00:00");
    buy(harley, 30, 6, "2026-02-01T09:00:00"); // entered last, but older
    // Kentons: a free line is its newest: last price 0, ranked first.
    buy(kenton, 44, 3, "2026-03-02T09:00:00");
    buy(kenton, 0, 1, "2026-03-08T09:00:00");
    // Known only from free lines: not listed.
    buy(free, 0, 5, "2026-03-09T09:00:00");
    (void)gift; // never sold the medicine: not listed

    const std::vector<Json> rows = supplierPrices(db(), biz, amoxil);
    ASSERT_EQ(rows.size(), 3u);
    struct Want {
        int64_t id;
        const char* name;
        const char* phone;
        int64_t times;
        double low, high, last;
        const char* lastDate;
        double bought;
    } want[] = {
        {kenton, "Kentons", "0711000003", 1, 44, 44, 0, "2026-03-02 09:00:00", 3},
        {dawa, "Dawa Distributors Ltd", "0711000001", 3, 42, 50, 42, "2026-03-05 09:00:00", 19},
        {harley, "Harleys Kenya", "0711000002", 3, 30, 48, 48, "2026-03-06 09:00:00", 28},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Json& r = rows[i];
        const Want& w = want[i];
        EXPECT_EQ(asInt(r["party_id"]), w.id) << i;
        EXPECT_EQ(r["supplier"], w.name) << i;
        EXPECT_EQ(r["phone"], w.phone) << i;
        EXPECT_EQ(asInt(r["times"]), w.times) << w.name;
        EXPECT_DOUBLE_EQ(num(r["low"]), w.low) << w.name;
        EXPECT_DOUBLE_EQ(num(r["high"]), w.high) << w.name;
        EXPECT_DOUBLE_EQ(num(r["last"]), w.last) << w.name << ": the newest date, then the line entered last";
        EXPECT_EQ(r["lastDate"], w.lastDate) << w.name << ": the newest line above 0";
        EXPECT_DOUBLE_EQ(num(r["bought"]), w.bought) << w.name;
    }

    // Another business's purchases of its own medicine never show here.
    EXPECT_TRUE(supplierPrices(db(), biz + 1, amoxil).empty());
    // A supplier whose party row is gone leaves the list with its purchases.
    db().run("PRAGMA foreign_keys=OFF");
    db().run("DELETE FROM parties WHERE id=?", {kenton});
    db().run("PRAGMA foreign_keys=ON");
    const std::vector<Json> left = supplierPrices(db(), biz, amoxil);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["supplier"], "Dawa Distributors Ltd");
}

TEST_F(SupplierPricesTest, the_page_names_the_cheapest_last_price_and_lists_every_supplier) {
    const int64_t dawa = addParty("Dawa Distributors Ltd", "Supplier");
    const int64_t harley = addParty("Harleys Kenya", "Supplier");
    buy(dawa, 45.5, 5, "2026-03-05T09:00:00");
    buy(harley, 39, 2, "2026-03-06T09:00:00");
    SupplierPricesScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    auto* choose = screen->findChild<QLabel*>("pricesChoose");
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->text(), "Choose a medicine to compare suppliers.");
    EXPECT_FALSE(screen->findChild<Kpi*>("pricesCheapest"));

    screen->choose(Json{{"id", amoxil}, {"productName", "Amoxil 500mg"}});
    settleScreen(screen); // read on a worker
    auto* card = screen->findChild<Kpi*>("pricesCheapest");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<ElidedLabel*>("kpiLabel")->text(), "Cheapest last price for Amoxil 500mg");
    EXPECT_EQ(card->valueLabel()->text(), QString::fromUtf8("Harleys Kenya \u00B7 KSh 39.00"));
    ASSERT_EQ(screen->grid()->rowCount(), 2);
    EXPECT_EQ(screen->rows().front()["supplier"], "Harleys Kenya");
    EXPECT_EQ(screen->pickerField()->text(), "Amoxil 500mg");
    EXPECT_FALSE(screen->findChild<QLabel*>("pricesChoose"));

    // A medicine never bought: the list's empty text, no card.
    const int64_t zinc = addProduct("Zinc");
    screen->choose(Json{{"id", zinc}, {"productName", "Zinc"}});
    settleScreen(screen);
    EXPECT_FALSE(screen->findChild<Kpi*>("pricesCheapest"));
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    delete screen;
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names, left in the build folder (screenshots/).
TEST_F(SupplierPricesTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t product =
        addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets, blister of 14",
                   {{"L1", 0, "2028-01-31", 1234.5, 1999}});
    const char* names[] = {"Mission for Essential Drugs and Supplies Kenya Limited", "Dawa Distributors Ltd",
                           "Harleys Kenya", "Surgipharm Limited East Africa Wholesale Division", "Kentons"};
    for (int i = 0; i < 5; ++i) {
        const int64_t s = addParty(names[i], "Supplier");
        for (int k = 0; k < 3; ++k)
            addPurchase(s, {{product, "L1", 100.0 + 10 * k, 1234.5 + 37 * i + 11 * k}}, cash, 0,
                        "2026-0" + std::to_string(1 + k) + "-1" + std::to_string(i) + "T09:00:00");
    }
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            SupplierPricesScreen* screen = shown(QSize(size.width() - 256, size.height() - 56 - 40 - 26));
            screen->choose(Json{{"id", product},
                                {"productName", "Amoxicillin and Clavulanate Potassium 625mg film-coated tablets, "
                                                "blister of 14"}});
            settleScreen(screen);
            const QString name =
                QStringLiteral("supprices-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
