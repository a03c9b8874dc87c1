// The medicine editor's logic: the meta object and its compact text, the
// two small formatters, and both saves with their refusals, against a real
// store.
#include "desk/kit/dialog.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/files.h"
#include "stock/medicine_data.h"
#include "stock/price_list.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "support/shop_builders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks how a typed medicine form becomes stored rows: texts and prices are read, filled in or
// refused, then written to the store. The plain tests call the formatters and meta functions
// without a store. The fixture signs in before each of its tests and reads the tables back after a
// save. A new medicine goes straight from a form to saveNewMedicine. An edit loads a start,
// prefills a form from it, changes a field and hands both to saveMedicineChanges with a callback
// that grants or denies a price change. A refusal arrives as a FormatError.
TEST(GenericOf, reads_only_a_generic_name_of_an_object_and_never_raises) {
    // Json built from text holds that text as one string, so most of these cases are meta still
    // unparsed. The last one hands over a ready object, and the number 5 comes back as its digits.
    const std::vector<std::pair<Json, QString>> cases = {
        {Json(), ""},
        {Json("not json"), ""},
        {Json("[]"), ""},
        {Json("{}"), ""},
        {Json(""), ""},
        {Json("{\"generic_name\":null}"), ""},
        {Json("{\"generic_name\":\"Paracetamol 500mg\"}"), "Paracetamol 500mg"},
        {Json("{\"generic_name\":5}"), "5"},
        {Json{{"generic_name", "Amoksisilini"}}, "Amoksisilini"},
    };
    for (const auto& [meta, expected] : cases) EXPECT_EQ(genericOf(meta), expected) << meta.dump();
}

TEST(Plain, writes_whole_numbers_bare_and_others_with_two_decimals) {
    // Text that reads as a number is formatted like one, while other text and null give 0. The tie
    // in 7.125 is exact in binary, where rounding to even would give 7.12.
    const std::vector<std::pair<Json, QString>> cases = {
        {Json(12), "12"}, {Json(12.5), "12.50"}, {Json("abc"), "0"}, {Json(), "0"}, {Json("7.125"), "7.13"},
        {Json(0.1), "0.10"},
        // Halves of a cent round away from zero, also where the binary double
        // sits a hair below them.
        {Json(1.005), "1.01"}, {Json(2.675), "2.68"}, {Json(-2.675), "-2.68"}, {Json(1234567.5), "1234567.50"}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(plain(value), expected) << value.dump();
}

TEST(ProductMeta, keeps_stored_keys_in_place_appends_the_missing_and_writes_compact_text) {
    // The seed's order, with strength and no schedule.
    const Json seeded("{\"generic_name\":\"Ibuprofen\",\"strength\":\"\",\"shelf\":\"\",\"medicine_details\":\"Ibuprofen\"}");
    // The generic name and the shelf are trimmed and replaced where they stand, and schedule,
    // missing from the stored object, goes to the end. The stored medicine_details keeps its text
    // although the generic name changes; only a fresh object takes it from the generic name.
    const Json meta = productMeta(seeded, QString::fromUtf8(" Ibuprofène 400mg "), " A3 ", "POM");
    EXPECT_EQ(compactMeta(meta),
              "{\"generic_name\":\"Ibuprof\xC3\xA8ne 400mg\",\"strength\":\"\",\"shelf\":\"A3\","
              "\"medicine_details\":\"Ibuprofen\",\"schedule\":\"POM\"}");
    // Nothing stored, unreadable, or not an object: a fresh object of four keys.
    for (const Json& stored : {Json(), Json("{broken"), Json("[1,2]")})
        EXPECT_EQ(compactMeta(productMeta(stored, "Zinc", "", "OTC")),
                  "{\"generic_name\":\"Zinc\",\"medicine_details\":\"Zinc\",\"shelf\":\"\",\"schedule\":\"OTC\"}");
    // A text that needs escaping stays one JSON string.
    EXPECT_EQ(compactMeta(productMeta(Json(), "a\"b\\c", "", "OTC")).rfind("{\"generic_name\":\"a\\\"b\\\\c\",", 0), 0u);
}

// XYZ is stored yet gives OTC, so an unknown schedule is not passed through. Unreadable text gives
// empty fields and raises nothing.
TEST(ReadMeta, falls_back_to_empty_texts_and_otc) {
    EXPECT_EQ(readMeta(Json("{\"schedule\":\"DDA\",\"shelf\":\"B1\"}")).schedule, "DDA");
    EXPECT_EQ(readMeta(Json("{\"schedule\":\"XYZ\"}")).schedule, "OTC");
    EXPECT_EQ(readMeta(Json("garbage")).shelf, "");
}

class MedicineSaveTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // The id has to be that of a stored medicine of this business, because the result is
    // dereferenced.
    MedicineStart startOf(int64_t id) {
        auto s = loadMedicineStart(db(), biz, id);
        EXPECT_TRUE(s.has_value());
        return *s;
    }
    std::vector<Json> stocks(int64_t product) {
        return db().query("SELECT * FROM stocks WHERE product_id = ? ORDER BY id", {product});
    }
    static bool yes(const QString&) { return true; }
    int64_t biz = 0;
};

TEST_F(MedicineSaveTest, a_new_medicine_takes_its_fallback_prices_and_unrounded_profit) {
    struct Case {
        const char *cost, *retail, *wholesale, *dealer;
        double w, d, profit;
    };
    // An empty wholesale price takes the retail price and an empty dealer price takes the
    // wholesale one: retail 0 with wholesale 50 gives dealer 50, not 0. Profit is measured on
    // cost, so 80 and 100 give 20 / 80 = 25 percent, and without a cost it is 0 rather than a
    // division by zero. A retail price of 0 is accepted below a wholesale price of 50.
    const std::vector<Case> cases = {
        {"", "", "", "", 0, 0, 0},
        {"", "100", "", "", 100, 100, 0},
        {"80", "100", "", "", 100, 100, 25},
        {"3", "10", "", "", 10, 10, 7.0 / 3.0 * 100},
        {"", "0", "50", "", 50, 50, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        MedicineForm f;
        f.name = QStringLiteral("Med %1").arg(++n);
        f.cost = c.cost;
        f.retail = c.retail;
        f.wholesale = c.wholesale;
        f.dealer = c.dealer;
        saveNewMedicine(f);
        const auto row = db().queryOne(
            "SELECT s.* FROM stocks s JOIN products p ON p.id = s.product_id WHERE p.productName = ?", {sstr(f.name)});
        ASSERT_TRUE(row) << n;
        EXPECT_DOUBLE_EQ(num((*row)["wholesale_price"]), c.w) << n;
        EXPECT_DOUBLE_EQ(num((*row)["dealer_price"]), c.d) << n;
        // The tolerance is tight enough to tell 7 / 3 * 100 from 233.33, so a profit rounded to
        // two decimals fails here.
        EXPECT_NEAR(num((*row)["profit_percent"]), c.profit, 1e-9) << n;
        EXPECT_EQ(num((*row)["productStock"]), 0) << n;
    }
}

TEST_F(MedicineSaveTest, refusals_write_nothing) {
    struct Case {
        MedicineForm form;
        QString message;
    };
    auto form = [](QString name, QString retail, QString wholesale, QString dealer, QString quantity = "0",
                   QString cost = "") {
        MedicineForm f;
        f.name = name;
        f.retail = retail;
        f.wholesale = wholesale;
        f.dealer = dealer;
        f.quantity = quantity;
        f.cost = cost;
        return f;
    };
    // With retail at 0 the comparison with wholesale is passed over, so 0, 50 and 60 get as far as
    // the dealer check and are refused there because 60 is above 50. A name of blanks counts as no
    // name.
    const std::vector<Case> cases = {
        {form("  ", "", "", ""), "Type the medicine name."},
        {form("A", "40", "50", ""), "The retail price cannot be below the wholesale price."},
        {form("A", "0", "50", "60"), "The dealer price should not be above the wholesale price."},
        {form("A", "-5", "", ""), "The retail price cannot be below 0."},
        {form("A", "10", "", "", "-3"), "The quantity cannot be below 0."},
        {form("A", "10", "", "", "0", "1.2.3"), "The cost price \"1.2.3\" is not a number."},
    };
    for (const Case& c : cases) {
        try {
            saveNewMedicine(c.form);
            ADD_FAILURE() << "not refused: " << c.message.toStdString();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // One count after the loop is enough: the cases share a store, so a product left by any of
    // them would show.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM products"), 0);
}

// The editor and the price-list import hold to one set of limits: a value
// just inside is taken by both, one just outside is refused by both.
TEST_F(MedicineSaveTest, the_editor_and_the_price_list_import_take_and_refuse_the_same_values) {
    struct Case {
        // A pointer to member lets one loop fill whichever form field matches the column under
        // test.
        QString MedicineForm::*field;
        int column; // of the price list
        double value;
        bool taken;
    };
    const int stockQty = 6, cost = 8, sale = 9, alert = 15;
    const std::vector<Case> cases = {
        {&MedicineForm::cost, cost, kMaxPrice, true},
        {&MedicineForm::cost, cost, kMaxPrice + 0.01, false},
        {&MedicineForm::cost, cost, -0.01, false},
        {&MedicineForm::retail, sale, kMaxPrice, true},
        {&MedicineForm::retail, sale, kMaxPrice + 0.01, false},
        {&MedicineForm::quantity, stockQty, kMaxQuantity, true},
        {&MedicineForm::quantity, stockQty, kMaxQuantity + 0.01, false},
        {&MedicineForm::quantity, stockQty, -0.01, false},
        {&MedicineForm::alert, alert, kMaxQuantity + 0.01, false},
        {&MedicineForm::alert, alert, 0, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edge.xlsx"));
    // The import gets a second connection to the same store file, which is already there and so is
    // not to be created.
    Db::Options options;
    options.create = false;
    const auto worker = Db::open(db().path(), options);
    int n = 0;
    for (const Case& c : cases) {
        // Fixed notation with two decimals keeps the last cent of a value just over the limit; the
        // default format has six significant digits and could drop it.
        const QString typed = QString::number(c.value, 'f', 2);
        SCOPED_TRACE(typed.toStdString() + " in column " + std::to_string(c.column));
        const QString name = QStringLiteral("Edge %1").arg(++n);

        MedicineForm f;
        f.name = name;
        f.*c.field = typed;
        bool editorTook = true;
        try {
            saveNewMedicine(f);
        } catch (const FormatError&) {
            editorTook = false;
        }

        // The row is as wide as the header, with null in the columns the case leaves alone. The
        // import's name differs from the editor's, so the two routes make two separate products.
        ExportRow row(static_cast<size_t>(priceListHeader().size()), Json());
        row[0] = sstr(name + QStringLiteral(" import"));
        row[static_cast<size_t>(c.column)] = c.value;
        writeWorkbook(path, std::nullopt, priceListHeader(), {row});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ImportAnswer answer =
            uploadPriceList(*worker, file.readAll(), priceListFileName(), QString::fromStdString(getAuthToken()));

        EXPECT_EQ(editorTook, c.taken);
        EXPECT_EQ(answer.status == 200, c.taken) << answer.message.toStdString();
        // Two products mean that both routes wrote, none that neither did; a count of 1 would mean
        // that they disagree.
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM products WHERE productName IN (?, ?)",
                             {sstr(name), sstr(name + QStringLiteral(" import"))}),
                  c.taken ? 2 : 0);
    }
}

TEST_F(MedicineSaveTest, a_new_medicine_reads_thousands_separators_and_keeps_a_long_name_with_percent) {
    MedicineForm f;
    // 498 letters and two signs make 500 characters. Percent and underscore are wildcards in SQL
    // LIKE, but must be stored as they are.
    f.name = QString(498, QLatin1Char('x')) + QStringLiteral("%_");
    f.retail = "1,200";
    f.generic = QString::fromUtf8("\xE6\x89\x91\xE7\x83\xAD\xE6\x81\xAF\xE7\x97\x9B"); // non-Latin
    saveNewMedicine(f);
    EXPECT_EQ(db().text("SELECT productName FROM products"), sstr(f.name));
    EXPECT_EQ(db().number("SELECT sales_price FROM stocks"), 1200);
    EXPECT_EQ(genericOf(db().scalar("SELECT meta FROM products")), f.generic);
}

TEST_F(MedicineSaveTest, changing_only_the_retail_price_keeps_every_batchs_own_cost) {
    // Each batch is number, quantity, expiry, cost and selling price. B1 expires first, so it
    // fills the form.
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "2027-01-01", 60, 100}, {"B2", 5, "2027-06-01", 80, 100}});
    MedicineStart start = startOf(id);
    MedicineForm f = startingMedicineForm(start);
    EXPECT_EQ(f.cost, "60") << "prefilled from the batch sold first";
    f.retail = "120";
    // The approval is asked once for the whole save, not once per batch.
    int asked = 0;
    saveMedicineChanges(db(), biz, start, f, [&](const QString& name) {
        ++asked;
        EXPECT_EQ(name, "Amoxil");
        return true;
    });
    EXPECT_EQ(asked, 1);
    const auto rows = stocks(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(num(rows[0]["sales_price"]), 120);
    EXPECT_EQ(num(rows[1]["sales_price"]), 120);
    EXPECT_EQ(num(rows[0]["purchase_with_tax"]), 60);
    EXPECT_EQ(num(rows[1]["purchase_with_tax"]), 80) << "the second batch keeps its own cost";
    // Profit is worked out from each batch's own cost: (120 - 60) / 60 gives 100 percent and (120
    // - 80) / 80 gives 50.
    EXPECT_EQ(num(rows[0]["profit_percent"]), 100);
    EXPECT_EQ(num(rows[1]["profit_percent"]), 50);
    EXPECT_EQ(db().text("SELECT action FROM audit_log ORDER BY id DESC LIMIT 1"), "Changed medicine prices");
}

TEST_F(MedicineSaveTest, a_changed_cost_is_written_to_every_batch_with_its_profit_rounded) {
    const int64_t id = addProduct("Brufen", {{"B1", 10, "", 60, 10}, {"B2", 5, "", 80, 10}});
    MedicineStart start = startOf(id);
    MedicineForm f = startingMedicineForm(start);
    // Typing a cost levels the batches: 3 replaces both 60 and 80. With a selling price of 10 the
    // profit is 7 / 3 * 100, stored here as 233.33, while a new medicine keeps it unrounded.
    f.cost = "3";
    saveMedicineChanges(db(), biz, start, f, yes);
    for (const Json& r : stocks(id)) {
        EXPECT_EQ(num(r["purchase_with_tax"]), 3);
        EXPECT_EQ(num(r["purchase_without_tax"]), 3);
        EXPECT_DOUBLE_EQ(num(r["profit_percent"]), 233.33);
    }
}

TEST_F(MedicineSaveTest, editing_the_name_or_schedule_never_asks_for_the_price_right_nor_touches_batches) {
    const int64_t id = addProduct("Panadol", {{"B1", 10, "", 5, 10}, {"B2", 5, "", 7, 12}});
    // The two batches differ in cost and price, so writing the form's single set of prices to both
    // would alter at least one of them.
    const auto before = stocks(id);
    MedicineStart start = startOf(id);
    MedicineForm f = startingMedicineForm(start);
    f.name = "Panadol Extra";
    f.schedule = "POM";
    saveMedicineChanges(db(), biz, start, f, [](const QString&) -> bool {
        ADD_FAILURE() << "asked for the price right";
        return false;
    });
    EXPECT_EQ(stocks(id), before);
    EXPECT_EQ(readMeta(db().scalar("SELECT meta FROM products WHERE id = ?", {id})).schedule, "POM");
    EXPECT_EQ(db().text("SELECT action FROM audit_log ORDER BY id DESC LIMIT 1"), "Changed medicine");
}

TEST_F(MedicineSaveTest, prices_of_a_medicine_without_batches_make_one) {
    db().run("INSERT INTO products (productName, business_id) VALUES ('Zinc', ?)", {biz});
    const int64_t id = db().lastInsertId();
    MedicineStart start = startOf(id);
    MedicineForm f = startingMedicineForm(start);
    f.retail = "100";
    f.cost = "80";
    saveMedicineChanges(db(), biz, start, f, yes);
    // The batch made to hold the prices has neither number nor quantity. Its profit is (100 - 80)
    // / 80 = 25 percent.
    const auto rows = stocks(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(num(rows[0]["productStock"]), 0);
    EXPECT_EQ(num(rows[0]["profit_percent"]), 25);
    EXPECT_TRUE(rows[0]["batch_no"].is_null());
}

TEST_F(MedicineSaveTest, edit_refusals_leave_the_medicine_as_it_was) {
    addProduct("Other", {{"X", 1, "", 1, 2}});
    db().run("UPDATE products SET productCode = 'C1' WHERE productName = 'Other'");
    const int64_t id = addProduct("Panadol", {{"B1", 10, "", 5, 10}});
    struct Case {
        std::function<void(MedicineForm&)> change;
        std::function<bool(const QString&)> approve;
        QString message;
    };
    // The form starts from the stored prices, so wholesale 12 is above the stored retail 10, and
    // dealer 11 above wholesale 10. Retail 11 breaks no price rule and is stopped only by the
    // callback. An emptied retail price is refused here, though a new medicine may leave it empty.
    // The code is trimmed before it is compared.
    const std::vector<Case> cases = {
        {[](MedicineForm& f) { f.code = " C1 "; }, yes, "Other already uses code C1."},
        {[](MedicineForm& f) { f.retail = ""; }, yes, "Type the retail price."},
        {[](MedicineForm& f) { f.wholesale = "12"; }, yes,
         "The retail price (10.00) cannot be below the wholesale price (12.00)."},
        {[](MedicineForm& f) { f.dealer = "11"; }, yes,
         "The dealer price (11.00) should not be above the wholesale price (10.00)."},
        {[](MedicineForm& f) { f.retail = "11"; }, [](const QString&) { return false; }, "Price change not approved."},
        {[](MedicineForm& f) { f.cost = "-1"; }, yes, "The cost price cannot be below 0."},
        {[](MedicineForm& f) { f.alert = "-4"; }, yes, "The reorder level cannot be below 0."},
    };
    const auto before = stocks(id);
    for (const Case& c : cases) {
        MedicineStart start = startOf(id);
        MedicineForm f = startingMedicineForm(start);
        c.change(f);
        try {
            saveMedicineChanges(db(), biz, start, f, c.approve);
            ADD_FAILURE() << "not refused: " << c.message.toStdString();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(stocks(id), before);
    // Its own code stays its own.
    db().run("UPDATE products SET productCode = 'P1' WHERE id = ?", {id});
    // Loaded after the code was set, so the form carries P1 and the duplicate check has to pass
    // over the medicine's own row.
    MedicineStart start = startOf(id);
    MedicineForm f = startingMedicineForm(start);
    f.name = "Panadol 500";
    saveMedicineChanges(db(), biz, start, f, yes);
    EXPECT_EQ(db().text("SELECT productName FROM products WHERE id = ?", {id}), "Panadol 500");
}

} // namespace
} // namespace tillora::test
