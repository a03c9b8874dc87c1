/*
 * Tests the customer and medicine pickers at two levels. The row and line functions are called
 * directly on seeded tables, which fixes what a search finds and how a row reads; then the sheets
 * and the autocomplete field are driven by typed text, clicks and keys. Searches in the widgets
 * answer later, from a worker, so a test types, lets settlePicker run the event loop, and then
 * looks at the rows. A picker call holds the test until its sheet closes, so the handler that
 * plays the user is handed to answerNext before the call.
 */
#include "desk/formats.h"
#include "desk/worker.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "kit_fixture.h"
#include "picker_settle.h"
#include "support/tab_order.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QElapsedTimer>
#include <QListWidget>
#include <QThreadPool>

#include <mutex>
#include <optional>

namespace tillora::test {

namespace {

// Seeds two businesses but signs in to one, so a test can plant rows that match a search and must
// still stay out of the result. The static helpers write straight to the tables, past any checks
// the program makes when it saves.
class PickerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The session is copied after signIn because it is the signed-in one that the searches are
        // given.
        biz = signIn();
        other = business("Other Chemist");
        session = *state().session();
    }
    // Phone and allergies may be left out, and type may be passed as an empty Json() for a party
    // without a type.
    static int64_t party(int64_t businessId, const std::string& name, const Json& type, const Json& phone = Json(),
                         const Json& allergies = Json()) {
        db().run("INSERT INTO parties (business_id, name, type, phone, allergies) VALUES (?, ?, ?, ?, ?)",
                 {businessId, name, type, phone, allergies});
        return db().lastInsertId();
    }
    // The meta argument is passed as JSON text, not as a parsed object, which is what lets a
    // search look inside it as plain text. The id has to be read right after the insert, before
    // another insert replaces it.
    static int64_t product(int64_t businessId, const std::string& name, const std::string& code,
                           const Json& meta = Json()) {
        db().run("INSERT INTO products (business_id, productName, productCode, meta) VALUES (?, ?, ?, ?)",
                 {businessId, name, code, meta});
        return db().lastInsertId();
    }
    // Stock, cost and price are three doubles in a row, so a swapped pair would compile: cost goes
    // to purchase_with_tax and price to sales_price. An omitted expiry is bound as an empty
    // Json().
    static int64_t batch(int64_t businessId, int64_t productId, const Json& batchNo, double stock, double cost,
                         double price, const Json& expiry = Json()) {
        db().run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_with_tax, sales_price, "
                 "expire_date) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {businessId, productId, batchNo, stock, cost, price, expiry});
        return db().lastInsertId();
    }
    // Keeps the rows' order, so comparing with a list checks the sorting as well as which rows
    // were found.
    static std::vector<std::string> namesOf(const std::vector<Json>& rows, const char* key) {
        std::vector<std::string> out;
        for (const Json& r : rows) out.push_back(asText(r[key]));
        return out;
    }

    int64_t biz = 0;
    int64_t other = 0;
    TlSession session;
};

} // namespace

TEST_F(PickerTest, customer_search_lists_customers_of_this_business_only) {
    party(biz, "wanjiru", "Retailer", "0712 345678", " penicillin ");
    party(biz, "Amina", "Wholesaler", "0733 000111");
    // This party and the two after it also have phones starting 0712. Their type or business alone
    // keeps them out when "0712" is searched below, so that search must give just wanjiru.
    party(biz, "Dawa Suppliers", "Supplier", "0712 999999");
    party(biz, "No Type", Json(), "0712 000000");
    party(other, "Achieng", "Retailer", "0712 111111");

    EXPECT_EQ(namesOf(customerRows(session, ""), "name"), (std::vector<std::string>{"Amina", "wanjiru"}))
        << "by name without regard to case; never a supplier, a party without a type or another business's";
    EXPECT_EQ(namesOf(customerRows(session, "  0712 "), "name"), (std::vector<std::string>{"wanjiru"}))
        << "by phone, the text trimmed";
    EXPECT_EQ(namesOf(customerRows(session, "AMI"), "name"), (std::vector<std::string>{"Amina"}));
    EXPECT_TRUE(customerRows(session, "zzz").empty());
    const Json row = customerRows(session, "wanj").front();
    EXPECT_TRUE(row.contains("due")) << "every column of the row";

    // Allergies make the line warn and are added after the phone. They were stored as " penicillin
    // " with spaces around, and the line shows them trimmed.
    const PickerLine warns = customerLine(row);
    EXPECT_EQ(warns.title, "wanjiru");
    EXPECT_EQ(warns.detail, "0712 345678  |  penicillin");
    EXPECT_TRUE(warns.warns);
    // Without allergies the detail is the phone alone, with no separator left hanging.
    const PickerLine quiet = customerLine(customerRows(session, "Amina").front());
    EXPECT_EQ(quiet.detail, "0733 000111");
    EXPECT_FALSE(quiet.warns);

    // 70 parties match "Bulk" but the search stops at 60 rows.
    for (int i = 0; i < 70; ++i) party(biz, "Bulk " + std::to_string(i), "Retailer");
    EXPECT_EQ(customerRows(session, "Bulk").size(), 60u);
}

TEST_F(PickerTest, medicine_search_by_product_and_by_batch) {
    // Three batches of one product. By product they fold into one row with stock 10 + 5 + 0 = 15;
    // by batch they stay three rows.
    const int64_t amox = product(biz, "amoxil 500mg", "AMX500", R"({"generic":"amoxicillin"})");
    batch(biz, amox, "B1", 10, 8, 12, "2026-01-01");
    batch(biz, amox, "B2", 5, 9, 15, "2027-06-30");
    batch(biz, amox, Json(), 0, 7, 11);
    product(biz, "Zinc tablets", "ZN1");   // no batch at all
    // Its name matches "amox" and its code matches "AMX5", so the single-row results below also
    // show that the other business is left out.
    const int64_t foreign = product(other, "Amoxil other", "AMX501");
    batch(other, foreign, "X1", 50, 1, 2);

    const auto byProduct = medicineRows(session, "amox", false);
    EXPECT_EQ(namesOf(byProduct, "productName"), (std::vector<std::string>{"amoxil 500mg"}));
    EXPECT_DOUBLE_EQ(asNum(byProduct[0]["qty"]), 15);
    // Cost 9 and price 15 are both batch B2's figures, not an average and not those of the batch
    // inserted last (7 and 11).
    EXPECT_DOUBLE_EQ(asNum(byProduct[0]["cost"]), 9);
    EXPECT_DOUBLE_EQ(asNum(byProduct[0]["price"]), 15);
    EXPECT_EQ(medicineLine(byProduct[0], false).detail, "In stock 15  |  KSh 15.00");

    const auto zinc = medicineRows(session, "zinc", false);
    ASSERT_EQ(zinc.size(), 1u) << "a product without a batch is listed by product";
    // With no batch to add up, quantity and price read as zero instead of leaving gaps in the
    // line.
    EXPECT_EQ(medicineLine(zinc[0], false).detail, "In stock 0  |  KSh 0.00");
    EXPECT_TRUE(medicineRows(session, "zinc", true).empty()) << "and not by batch";

    const auto byBatch = medicineRows(session, "amox", true);
    ASSERT_EQ(byBatch.size(), 3u) << "every batch, empty and expired ones too";
    EXPECT_EQ(namesOf(medicineRows(session, "B2", true), "batch_no"), (std::vector<std::string>{"B2"}));
    // The word "generic" is a key inside the amoxil meta text and stands in no name, code or batch
    // number. All three batches come back because the match is on their product.
    EXPECT_EQ(medicineRows(session, "generic", true).size(), 3u) << "the meta text is searched";
    const Json b2 = medicineRows(session, "B2", true).front();
    // In a batch row, id is still the product's id; the batch itself is told by stock_id. Code
    // that takes a picked row must not mix the two up.
    EXPECT_EQ(b2["id"], amox);
    EXPECT_TRUE(b2.contains("stock_id"));
    EXPECT_EQ(medicineLine(b2, true).detail, "Batch B2  |  Exp 2027-06-30  |  Qty 5");
    // Changes a copy of the B2 row to cover both kinds of missing value: a null batch number and
    // an empty expiry text each show as a dash, while the quantity stays 5.
    Json none = b2;
    none["batch_no"] = Json();
    none["expire_date"] = "";
    EXPECT_EQ(medicineLine(none, true).detail, "Batch -  |  Exp -  |  Qty 5");
    // Here part of a code is enough: "AMX5" finds AMX500. The autocomplete tested next is stricter
    // and wants the whole code.
    EXPECT_EQ(medicineRows(session, "AMX5", false).size(), 1u) << "by code; other businesses' never";
}

TEST_F(PickerTest, autocomplete_offers_from_two_characters_and_exact_codes) {
    product(biz, "Panadol Extra", "6001234");
    product(biz, "Paracetamol syrup", "PCM-S");
    // One character offers nothing, although both product names start with it. From two
    // characters, "pa" finds both without regard to case.
    EXPECT_TRUE(medicineFieldRows(session, "P").empty());
    EXPECT_EQ(medicineFieldRows(session, "pa").size(), 2u);
    EXPECT_EQ(namesOf(medicineFieldRows(session, "6001234"), "productName"), (std::vector<std::string>{"Panadol Extra"}))
        << "a full code that is in no name";
    // Six of the seven digits of 6001234 find nothing.
    EXPECT_TRUE(medicineFieldRows(session, "600123").empty()) << "codes match whole";

    std::vector<Json> chosen;
    MedicinePickerField field([&](const Json& row) { chosen.push_back(row); }, "Find a medicine");
    EXPECT_EQ(field.placeholderText(), "Find a medicine");
    // The letters are typed in two steps, so the field holds "p" and then "pa". Settling in
    // between shows that the first step alone brings no offers.
    type(&field, "p");
    settlePicker(&field);
    EXPECT_TRUE(field.offers().empty());
    type(&field, "a");
    settlePicker(&field);
    ASSERT_EQ(field.offers().size(), 2u);
    // The popup's model must hold as many rows as offers(), because choose() takes an index into
    // that list.
    EXPECT_EQ(field.offerList()->model()->rowCount(), 2);
    // Index 1 is the second offer, Paracetamol after Panadol. Choosing puts its name in the field
    // and calls the callback once with the row.
    field.choose(1);
    EXPECT_EQ(field.text(), "Paracetamol syrup");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]["productCode"], "PCM-S");
    // An autocomplete row carries exactly four columns, so a column added to or dropped from the
    // query shows up here.
    EXPECT_EQ(chosen[0].size(), 4u);
}

TEST_F(PickerTest, picker_sheets_search_as_typed_and_return_the_clicked_row) {
    party(biz, "Wanjiru", "Retailer", "0712 345678");
    party(biz, "Amina", "Retailer", "0733 000111");
    answerNext([](QDialog& d) {
        auto& sheet = dynamic_cast<PickerSheet&>(d);
        EXPECT_EQ(sheet.searchField()->placeholderText(), "Search customer by name or phone");
        // The sheet reads its first rows without anything being typed, so even these have to be
        // waited for.
        settlePicker(&sheet);
        EXPECT_EQ(sheet.rows().size(), 2u) << "the first customers on opening";
        type(sheet.searchField(), "zz");
        settlePicker(&sheet);
        EXPECT_TRUE(sheet.showsEmptyBlock());
        auto* empty = sheet.findChild<TlEmpty*>();
        // A failed ASSERT inside the handler leaves the handler only; the test body goes on after
        // the picker call.
        ASSERT_TRUE(empty);
        // Typing adds to what the field holds, so "zz" is cleared first; otherwise the search
        // would be for "zzwan".
        sheet.searchField()->clear();
        type(sheet.searchField(), "wan");
        settlePicker(&sheet);
        EXPECT_FALSE(sheet.showsEmptyBlock());
        ASSERT_EQ(sheet.rows().size(), 1u);
        auto* list = sheet.findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 1);
        // Emits the list's own signal in place of a mouse click. The sheet then closes with this
        // row, which tlPickCustomer returns.
        emit list->itemClicked(list->item(0));
    });
    const auto picked = tlPickCustomer(window.get(), session);
    ASSERT_TRUE(picked);
    EXPECT_EQ((*picked)["name"], "Wanjiru");

    answerNext([](QDialog& d) { d.reject(); });
    EXPECT_FALSE(tlPickCustomer(window.get(), session)) << "closed without a choice";

    product(biz, "Zinc", "ZN");
    answerNext([](QDialog& d) {
        auto& sheet = dynamic_cast<PickerSheet&>(d);
        EXPECT_EQ(sheet.searchField()->placeholderText(), "Search medicine, code or batch");
        type(sheet.searchField(), "nothing here");
        settlePicker(&sheet);
        EXPECT_TRUE(sheet.rows().empty());
        EXPECT_FALSE(sheet.showsEmptyBlock()) << "the medicine list is simply empty";
        // Clearing the text searches again with an empty one, which lists Zinc, so there is a row
        // 0 to choose.
        sheet.searchField()->clear();
        settlePicker(&sheet);
        sheet.choose(0);
    });
    const auto medicine = tlPickMedicine(window.get(), session);
    ASSERT_TRUE(medicine);
    EXPECT_EQ((*medicine)["productName"], "Zinc");
}

// The sheet from the keyboard alone: the first row stands highlighted, Down
// and Up move the highlight from the search field (stopping at the ends),
// Enter chooses the highlighted row, Enter with nothing found keeps the sheet
// open, and Esc closes it without a choice.
TEST_F(PickerTest, picker_sheets_choose_with_enter_and_move_with_up_and_down) {
    // The names are already in alphabetical order, so rows 0, 1 and 2 are Amoxil, Brufen and
    // Cetrizine.
    for (const char* name : {"Amoxil", "Brufen", "Cetrizine"}) product(biz, name, "");
    struct Case {
        const char* what;
        std::vector<int> keys; // pressed in the search field
        // Checked before the last key because that key, Enter or Esc, is the one that ends the
        // sheet.
        int highlighted;       // before the last key
        std::optional<std::string> chosen;
    };
    // Three rows make index 2 the last. Three Downs go 0, 1, 2 and stay at 2; Down, Up, Up goes 0,
    // 1, 0 and stays at 0.
    const Case cases[] = {
        {"Enter on the first row", {Qt::Key_Return}, 0, "Amoxil"},
        {"Down twice, then Enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, 2, "Cetrizine"},
        {"Down past the end stays on the last", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2,
         "Cetrizine"},
        {"Down, Up, Up stays on the first", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, 0, "Amoxil"},
        {"Down, then Esc", {Qt::Key_Down, Qt::Key_Escape}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerNext([&c](QDialog& d) {
            auto& sheet = dynamic_cast<PickerSheet&>(d);
            // The sheet is shown and its events run before focus is asked about. Settling then
            // makes sure there are rows for the keys to move through.
            d.show();
            QApplication::processEvents();
            settlePicker(&sheet);
            EXPECT_EQ(d.focusWidget(), sheet.searchField());
            EXPECT_EQ(sheet.highlighted(), 0) << "the first row stands ready";
            for (size_t i = 0; i < c.keys.size(); ++i) {
                if (i + 1 == c.keys.size()) {
                    EXPECT_EQ(sheet.highlighted(), c.highlighted);
                }
                // Keys go to the widget that has the focus, as on a real keyboard, and to the
                // search field if none has it.
                QWidget* to = d.focusWidget() ? d.focusWidget() : sheet.searchField();
                press(to, c.keys[i]);
            }
        });
        const auto picked = tlPickMedicine(window.get(), session);
        // An empty expected value stands for the Esc case, where the picker must return nothing
        // although a row was highlighted.
        if (c.chosen) {
            ASSERT_TRUE(picked);
            EXPECT_EQ(asText((*picked)["productName"]), *c.chosen);
        } else {
            EXPECT_FALSE(picked);
        }
    }

    // Nothing found: Enter chooses nothing and the sheet stays open.
    answerNext([](QDialog& d) {
        auto& sheet = dynamic_cast<PickerSheet&>(d);
        type(sheet.searchField(), "nothing here");
        settlePicker(&sheet);
        // With no rows the highlight is -1, and Down must not move it to a row that does not exist
        // before Enter is pressed.
        EXPECT_EQ(sheet.highlighted(), -1);
        press(sheet.searchField(), Qt::Key_Down);
        press(sheet.searchField(), Qt::Key_Return);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_FALSE(sheet.chosen());
    });
    EXPECT_FALSE(tlPickMedicine(window.get(), session));

    // From the list itself, Enter chooses the highlighted row too.
    answerNext([](QDialog& d) {
        settlePicker(&dynamic_cast<PickerSheet&>(d));
        auto* list = d.findChild<QListWidget*>();
        // The highlight starts on row 0, so one Down in the list reaches Brufen.
        list->setFocus();
        press(list, Qt::Key_Down);
        press(list, Qt::Key_Return);
    });
    const auto fromList = tlPickMedicine(window.get(), session);
    ASSERT_TRUE(fromList);
    EXPECT_EQ((*fromList)["productName"], "Brufen");
}

// The sheet reads on a worker, off the UI thread: typing goes on while a
// read runs, only the answer of the text typed last is shown, and an Enter
// pressed before that answer has come chooses from it, not from the rows of
// an older text.
TEST_F(PickerTest, picker_sheets_read_on_a_worker_and_show_the_newest_text_only) {
    for (const char* name : {"Amoxil", "Brufen", "Cetrizine", "Zinc"}) product(biz, name, "");
    std::vector<bool> offUi;
    std::vector<QString> asked;
    // Built directly, not through tlPickMedicine, so that the test can pass its own read function
    // and note the thread and the text of each read.
    PickerSheet sheet(
        window.get(), session, "Search", DeskIcon::search,
        [&offUi, &asked](const TlSession& s, const QString& q) {
            // Only the test's thread looks at these after the read lands.
            static std::mutex lock;
            // The mutex is static so that reads running at the same time on different threads
            // share one lock while they add to the two vectors.
            const std::lock_guard<std::mutex> hold(lock);
            offUi.push_back(deskOffUiThread());
            asked.push_back(q);
            return medicineRows(s, q, false);
        },
        [](const Json& row) { return medicineLine(row, false); });
    EXPECT_TRUE(sheet.searching()) << "the first rows are read after the sheet is built";
    settlePicker(&sheet);
    EXPECT_EQ(namesOf(sheet.rows(), "productName"),
              (std::vector<std::string>{"Amoxil", "Brufen", "Cetrizine", "Zinc"}));

    // Four keys typed at once: what lands is the last text's answer.
    type(sheet.searchField(), "zinc");
    EXPECT_TRUE(sheet.searching());
    settlePicker(&sheet);
    EXPECT_EQ(namesOf(sheet.rows(), "productName"), (std::vector<std::string>{"Zinc"}));
    ASSERT_FALSE(offUi.empty());
    for (const bool off : offUi) EXPECT_TRUE(off) << "every read runs off the UI thread";
    // How many of the four keys led to a read is left open; what counts is that the last read
    // asked for the full text.
    EXPECT_EQ(asked.back(), "zinc");

    // Enter right after a key: the rows of "bru", once they come.
    sheet.searchField()->clear();
    type(sheet.searchField(), "bru");
    // Makes sure Enter is pressed while the answer is still on its way; with the rows already
    // there, the test would prove nothing about waiting.
    ASSERT_TRUE(sheet.searching());
    press(sheet.searchField(), Qt::Key_Return);
    EXPECT_FALSE(sheet.chosen()) << "nothing is chosen from the rows of an older text";
    // The early Enter is remembered: once the rows of "bru" land, the sheet chooses the first one
    // without another key.
    settlePicker(&sheet);
    ASSERT_TRUE(sheet.chosen());
    EXPECT_EQ((*sheet.chosen())["productName"], "Brufen");
}

// The autocomplete reads on a worker too; a text cut below 2 characters
// drops an answer still on its way.
TEST_F(PickerTest, autocomplete_shows_only_the_newest_text_offers) {
    product(biz, "Panadol Extra", "6001234");
    product(biz, "Paracetamol syrup", "PCM-S");
    MedicinePickerField field([](const Json&) {}, "Find a medicine");
    type(&field, "pan");
    EXPECT_TRUE(field.searching());
    // Two Backspaces take "pan" to "pa" and then to "p". At one character the field stops
    // searching at once, though a read may still be running.
    press(&field, Qt::Key_Backspace);
    press(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "p");
    EXPECT_FALSE(field.searching());
    EXPECT_TRUE(field.offers().empty());
    QElapsedTimer waited;
    waited.start();
    // settlePicker would return immediately here, as searching() is already false. So the test
    // waits for the worker pool to run dry, and then handles events once more so that a late
    // answer gets its chance to arrive.
    while (deskWorkerPool()->activeThreadCount() > 0 && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    EXPECT_TRUE(field.offers().empty()) << "the answer for \"pan\" came after the text changed and is dropped";
}

// The sheet's Tab order: the search field, then the list.
TEST_F(PickerTest, picker_sheet_tab_order_follows_the_eye) {
    product(biz, "Amoxil", "");
    answerNext([](QDialog& d) {
        // Shown with its events run first, so that the order is checked on a sheet that has been
        // laid out.
        d.show();
        QApplication::processEvents();
        EXPECT_TRUE(tabOrderFollowsTheEye(&d, dynamic_cast<PickerSheet&>(d).searchField()));
    });
    tlPickMedicine(window.get(), session);
}

} // namespace tillora::test
