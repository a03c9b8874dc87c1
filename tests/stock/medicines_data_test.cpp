// The medicines page's logic against a real store: the chips, the search,
// the day counts, the row cap against the export, and the batch editor's
// save with its refusals.
#include "desk/kit/dialog.h"
#include "desk/kit/kit_fixture.h"
#include "desk/state.h"
#include "stock/medicines_data.h"
#include "store/xlsx_reader.h"
#include "store/helpers.h"
#include "support/shop_builders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tillora::test {
namespace {

// Checks what the medicines page reads and writes: filtered lists, day counts, margins, the capped
// grid beside the full export, and the saving of one batch. Tests put products and batches into
// the store, load a list by search, chip and a fixed day, and compare the rows; the fixed day
// keeps expiry results independent of the clock. The derived fixture adds the batch editor, where
// a stored row and a typed form go to saveBatch, a refusal comes back as a FormatError, and the
// row is read again to see what changed.
class MedicinesDataTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // A set compares membership only, so the order of the rows is not checked here.
    std::set<std::string> names(const QString& chip, const QString& search = {}) {
        std::set<std::string> out;
        for (const Json& r : loadMedicineList(db(), biz, search, chip, kToday).rows) out.insert(asText(r["productName"]));
        return out;
    }
    // Gives null when no row has exactly that name. It looks through the capped rows, so it suits
    // only a small catalogue.
    Json row(const std::string& name) {
        for (const Json& r : loadMedicineList(db(), biz, {}, "All", kToday).rows)
            if (r["productName"] == name) return r;
        return Json();
    }
    int64_t biz = 0;
};

TEST_F(MedicinesDataTest, each_chip_keeps_the_medicines_it_names) {
    db().run("INSERT INTO products (productName, business_id) VALUES ('Bare', ?)", {biz}); // no batch at all
    addProduct("Expired", {{"E1", 4, "2026-03-09"}, {"E2", 0, "2026-04-10"}});
    addProduct("Low", {{"L1", 3, "2027-01-01"}}, 5);
    addProduct("AlertZero", {{"Z1", 0.5, "2027-01-01"}}, 0);
    addProduct("Edges", {{"T1", 2, "2026-03-10"}, {"T2", 2, "2026-06-08"}});
    addProduct("Later", {{"N1", 2, "2026-06-09"}});
    addProduct("Free", {{"F1", 5, "", 5, 0}});
    // Today is 10 March 2026. Edges holds day 0 and day 90 and counts as expiring, while Later at
    // day 91 does not. Expired has its other batch inside the window, but that batch is empty and
    // is passed over. Three units against a reorder level of 5 make Low low; half a unit against 0
    // is not low. Bare is out of stock rather than low, and expired goods still count as in stock.
    const std::vector<std::pair<QString, std::set<std::string>>> cases = {
        {"All", {"AlertZero", "Bare", "Edges", "Expired", "Free", "Later", "Low"}},
        {"In stock", {"AlertZero", "Edges", "Expired", "Free", "Later", "Low"}},
        {"Low stock", {"Low"}},
        {"Out of stock", {"Bare"}},
        {"Expiring 90 days", {"Edges"}},
        {"Expired", {"Expired"}},
        {"No price", {"Bare", "Free"}},
    };
    for (const auto& [chip, expected] : cases) EXPECT_EQ(names(chip), expected) << chip.toStdString();

    const Json bare = row("Bare");
    EXPECT_EQ(num(bare["stock"]), 0);
    EXPECT_TRUE(bare["nearest"].is_null());
    EXPECT_TRUE(bare["margin"].is_null());
    const Json expired = row("Expired");
    EXPECT_EQ(expired["nearest"], "2026-03-09") << "the empty batch does not count";
    EXPECT_EQ(num(expired["expired"]), 4);
}

TEST_F(MedicinesDataTest, search_finds_names_codes_generics_and_batches_and_takes_wildcards_literally) {
    const int64_t a = addProduct("Amoxil 250", {{"LOT-77", 1, ""}});
    db().run("UPDATE products SET meta = ? WHERE id = ?",
             {"{\"generic_name\":\"Amoxicillin\",\"medicine_details\":\"\"}", a});
    const int64_t b = addProduct("Cough 100% syrup", {});
    db().run("UPDATE products SET productCode = 'CX_9' WHERE id = ?", {b});
    addProduct("Cough drops", {});
    addProduct(sstr(QString::fromUtf8("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xB0\xD1\x86\xD0\xB5\xD1\x82\xD0\xB0\xD0\xBC\xD0\xBE\xD0\xBB")), {});
    // As a wildcard, % would match every medicine, and X_ would also find Amoxil through its "xi".
    // Taken literally, X_ finds only the code CX_9. Lower-case lot-7 finds LOT-77, and blanks
    // around the search are dropped.
    const std::vector<std::pair<QString, std::set<std::string>>> cases = {
        {"lot-7", {"Amoxil 250"}},
        {"oxicill", {"Amoxil 250"}},
        {"100%", {"Cough 100% syrup"}},
        {"%", {"Cough 100% syrup"}},
        {"X_", {"Cough 100% syrup"}},
        {"  cough  ", {"Cough 100% syrup", "Cough drops"}},
        {QString::fromUtf8("\xD1\x86\xD0\xB5\xD1\x82"), {sstr(QString::fromUtf8("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xB0\xD1\x86\xD0\xB5\xD1\x82\xD0\xB0\xD0\xBC\xD0\xBE\xD0\xBB"))}},
        {"nothing like it", {}},
    };
    for (const auto& [q, expected] : cases) EXPECT_EQ(names("All", q), expected) << q.toStdString();
}

TEST(DaysLeft, counts_calendar_days_whatever_the_hour) {
    // From 10 March to 8 June is 21 + 30 + 31 + 8 = 90 days. A well-formed date that does not
    // exist gives no count, just like empty text.
    const std::vector<std::pair<Json, std::optional<int>>> cases = {
        {Json("2026-03-10"), 0},  {Json("2026-03-11"), 1},          {Json("2026-03-09"), -1},
        {Json("2026-06-08"), 90}, {Json("2026-03-11 08:00:00"), 1}, {Json("2027-02-30"), std::nullopt},
        {Json(""), std::nullopt}, {Json(), std::nullopt},           {Json("soon"), std::nullopt}};
    for (const auto& [expiry, expected] : cases) EXPECT_EQ(daysLeft(expiry, kToday), expected) << expiry.dump();
}

TEST_F(MedicinesDataTest, margins_and_the_totals_of_the_whole_business) {
    addProduct("Thin", {{"A", 2, "", 91, 100}});
    addProduct("Fair", {{"B", 1, "", 90, 100}, {"C", 0, "", 95, 50}});
    const MedicineList list = loadMedicineList(db(), biz, "thin", "All", kToday);
    ASSERT_EQ(list.rows.size(), 1u);
    // Margin is a share of the selling price, (100 - 91) / 100 = 9 percent, unlike profit_percent,
    // which is a share of cost.
    EXPECT_NEAR(num(list.rows[0]["margin"]), 9, 1e-9);
    EXPECT_EQ(list.products, 2) << "totals ignore the search";
    // Stock times cost, batch by batch. C holds nothing, so it adds nothing to either total.
    EXPECT_EQ(list.cost, 2 * 91 + 90);
    EXPECT_EQ(list.retail, 300);
    const Json fair = row("Fair");
    EXPECT_EQ(num(fair["cost"]), 95) << "the highest cost of any batch";
    EXPECT_NEAR(num(fair["margin"]), 5, 1e-9);
    EXPECT_EQ(num(fair["value"]), 90);
}

TEST_F(MedicinesDataTest, the_grid_stops_at_its_cap_and_says_so_while_the_export_writes_every_row) {
    {
        Db::Transaction tx(db());
        for (int i = 0; i < kMedicineRowCap + 7; ++i)
            db().run("INSERT INTO products (productName, business_id) VALUES (?, ?)",
                     {"Med " + std::to_string(100000 + i), biz});
        tx.commit();
    }
    const MedicineList list = loadMedicineList(db(), biz, {}, "All", kToday);
    EXPECT_EQ(list.rows.size(), size_t(kMedicineRowCap));
    EXPECT_EQ(list.matched, kMedicineRowCap + 7);
    EXPECT_EQ(cappedText(list),
              "Showing the first 5,000 of 5,007 medicines. Search to narrow the list; Excel exports all of them.");
    // This search matches only 100000 to 100099, well under the cap, and a list shown whole needs
    // no notice.
    EXPECT_EQ(cappedText(loadMedicineList(db(), biz, "Med 1000", "All", kToday)), "");
    // In the window's language: a Swahili pharmacy reads it in Swahili.
    DeskState::instance().setLocale(QStringLiteral("sw"));
    EXPECT_EQ(cappedText(list),
              "Inaonyesha dawa 5,000 za kwanza kati ya 5,007. Tafuta ili kupunguza orodha; Excel inatoa zote.");
    // DeskState is one shared instance, so the language has to be put back for later tests.
    DeskState::instance().setLocale(QStringLiteral("en"));

    QTemporaryDir dir;
    const QString path = dir.filePath("m.xlsx");
    writeMedicinesExport(db(), biz, {}, "Out of stock", kToday, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    XlsxReader reader(f.readAll());
    const auto rows = reader.rows(0);
    // The two extra rows are the title and the column labels. None of these medicines has a batch,
    // so the Out of stock chip keeps them all.
    ASSERT_EQ(rows.size(), size_t(kMedicineRowCap + 7 + 2));
    EXPECT_EQ(rows[0][0].text, "Medicines - Out of stock");
    EXPECT_EQ(rows[1][1].text, "Generic") << "the hidden column is written";
    EXPECT_EQ(rows.back()[0].text, QString("Med %1").arg(100000 + kMedicineRowCap + 6));
}

class BatchEditTest : public MedicinesDataTest {
protected:
    // The number alone picks the row, so it must exist and be unique in the test's store.
    Json batch(const std::string& number) {
        return *db().queryOne("SELECT * FROM stocks WHERE batch_no = ?", {number});
    }
    static BatchForm form(const QString& number, const QString& expiry, const QString& cost, const QString& retail,
                          const QString& wholesale, const QString& dealer) {
        return {number, expiry, cost, retail, wholesale, dealer};
    }
};

TEST_F(BatchEditTest, saves_and_refuses_as_typed) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "2027-01-01", 60, 100}, {"B2", 5, "2027-06-01", 80, 100}});
    db().run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no) VALUES (?, ?, 'Amoxil', 'B2')",
             {biz, id});
    struct Case {
        std::string batchNo;
        BatchForm form;
        QString refusal; // "" when it saves
    };
    // An empty dealer price takes the typed retail price here, so retail 50 with wholesale 40 is
    // refused for a dealer price of 50. 2027-02-30 has the right shape but is no date. Only the
    // last case saves: its number is trimmed, the time of day is cut off and zero is accepted as a
    // price.
    const std::vector<Case> cases = {
        {"B1", form("B1", "2027-02-30", "", "", "", ""), "Type the expiry as YYYY-MM-DD, e.g. 2027-03-31."},
        {"B1", form("B1", "31/03/2027", "", "", "", ""), "Type the expiry as YYYY-MM-DD, e.g. 2027-03-31."},
        {"B1", form("B1", "", "", "50", "60", ""), "The retail price (50.00) cannot be below the wholesale price (60.00)."},
        {"B1", form("B1", "", "", "50", "40", ""), "The dealer price (50.00) should not be above the wholesale price (40.00)."},
        {"B1", form("B1", "", "-1", "50", "", ""), "The cost price cannot be below 0."},
        {"B1", form("B2", "", "", "50", "", ""), "Another batch of this medicine already has the number \"B2\"."},
        {"B2", form("B9", "", "", "50", "", ""), "This batch is on hold. Release the hold before changing its number."},
        {"B1", form(" B1 ", "2027-03-31 10:00", "", "0", "0", ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        const Json before = batch(c.batchNo);
        try {
            saveBatch(before, "Amoxil", c.form);
            EXPECT_TRUE(c.refusal.isEmpty()) << "saved";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.refusal);
            EXPECT_EQ(batch(c.batchNo), before) << "nothing written";
        }
    }
    const Json saved = batch("B1");
    EXPECT_EQ(saved["expire_date"], "2027-03-31");
    EXPECT_EQ(num(saved["sales_price"]), 0);
    EXPECT_EQ(num(saved["profit_percent"]), 0);
    EXPECT_EQ(num(saved["productStock"]), 10) << "the quantity never changes here";
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM batch_holds WHERE batch_no = 'B2'"), 1) << "the hold stands";

    // The number stays B2, so the hold does not stop the save. The profit is (50 - 40) / 40 = 25
    // percent.
    saveBatch(batch("B2"), "Amoxil", form("B2", "", "40", "50", "", ""));
    EXPECT_EQ(num(batch("B2")["profit_percent"]), 25) << "a held batch's prices may change";
    EXPECT_EQ(db().text("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1"), "Amoxil B2: price 100.00 to 50.00");
}

TEST_F(BatchEditTest, held_batches_are_counted_with_an_empty_and_a_null_number_alike) {
    // Even with an empty list addProduct leaves one batch without a number, as the size below
    // shows, and the hold's empty text has to match it.
    const int64_t id = addProduct("Zinc", {});
    db().run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no) VALUES (?, ?, 'Zinc', '')",
             {biz, id});
    const auto batches = loadMedicineBatches(db(), id);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(asInt(batches[0]["held"]), 1);
}

} // namespace
} // namespace tillora::test
