// The till's road from a typed name, a scan or a tap to a cart line: the
// search box, Enter, adding (merge, allergy check, batch, price, packs),
// alternatives, best sellers, interaction alerts and the loyalty redemption.
#include "desk/kit/kit_fixture.h"
#include "pharmacy/smart_logic.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "till/till_guard.h"
#include "till/till_refresh.h"
#include "till/till_search.h"
#include "support/waits.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "desk/kit/swahili.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The add flow's questions answered from a script; every question is noted.
class ScriptedAsk final : public TillAsk {
public:
    // What shown() answers, so a test can act as a till that is no longer on screen.
    bool open = true;
    std::deque<bool> allergyAnswers;
    std::deque<bool> uncheckedAnswers;
    std::deque<std::optional<double>> prices;
    std::deque<std::optional<PackChoice>> packs;
    std::deque<int> alternatives; // index of the row chosen, -1 for none
    QStringList asked;
    QStringList toasts;

    // Notes below join the question's parts with " / ", and tests compare them as whole texts, so
    // a changed separator or order breaks those tests.
    bool shown() const override { return open; }
    bool confirmAllergy(const QString& customer, const QStringList& hits, const QString& product,
                        const QString&) override {
        asked << QStringLiteral("allergy: ") + customer + QStringLiteral(" / ") + hits.join(QStringLiteral(", ")) +
                     QStringLiteral(" / ") + product;
        // With nothing scripted the answer is no, so a test that forgets to script a yes sees the
        // medicine refused and not sold.
        return next(allergyAnswers, false);
    }
    bool confirmUnchecked(const QString& customer, const QString&) override {
        asked << QStringLiteral("unchecked: ") + customer;
        return next(uncheckedAnswers, false);
    }
    std::optional<double> askPrice(const QString& title, const QString& hint) override {
        asked << title + QStringLiteral(" / ") + hint;
        return next(prices, std::optional<double>());
    }
    std::optional<PackChoice> choosePack(const TillLine& line, const std::vector<Json>& rows) override {
        asked << QStringLiteral("Sell ") + line.name + QStringLiteral(" as (%1 packs)").arg(rows.size());
        return next(packs, std::optional<PackChoice>());
    }
    std::optional<Json> chooseAlternative(const QString& title, const QString& lead,
                                          const std::vector<Json>& rows) override {
        QStringList names;
        for (const Json& r : rows) names << textOf(r["productName"]);
        asked << title + QStringLiteral(" / ") + lead + QStringLiteral(" ") + names.join(QStringLiteral(", "));
        const int i = next(alternatives, -1);
        // An index outside the rows offered, -1 among them, is the same as closing the dialog
        // without a choice.
        if (i < 0 || i >= static_cast<int>(rows.size())) return std::nullopt;
        return rows[static_cast<size_t>(i)];
    }
    void toast(const QString& text, bool red) override { toasts << (red ? QStringLiteral("red: ") : QString()) + text; }

private:
    template <typename T>
    static T next(std::deque<T>& queue, T fallback) {
        // An empty queue is not an error: the question gets the fallback, which for each question
        // here means declined or cancelled.
        if (queue.empty()) return fallback;
        // Copied before the pop, which destroys the front element.
        T v = queue.front();
        queue.pop_front();
        return v;
    }
};

// Gives each test an empty cart with one cash row and a search joined to it, with no till screen
// at all. Medicines, batches and holds are written straight into the database, rowOf() turns a
// medicine into a row to add, and the scripted questions stand in for the dialogs.
class TillSearchTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        setNow(QStringLiteral("2026-12-14 10:00:00"));
        biz = signIn();
        sale.payTypes = {Json{{"id", 1}, {"name", "Cash"}}};
        // Needs the payment types set just before; without this row there would be no front row
        // for the cash checks to read.
        sale.resetPays();
    }
    // These three outlive the test object, so an allergy confirmed or points set aside in one test
    // would otherwise carry over into the next.
    void TearDown() override {
        TillGuard::reset();
        TillRedemption::clear();
        setInteractionCheck({});
        KitTest::TearDown();
    }
    int64_t product(const std::string& name, const std::string& code = {}, const std::string& generic = {},
                    const std::string& meta = {}) {
        // A given meta wins over the generic. The generic is pasted into the JSON as it is, so it
        // must hold no quotes or backslashes.
        const std::string m = !meta.empty() ? meta : generic.empty() ? "{}" : R"({"generic_name":")" + generic + "\"}";
        db().run("INSERT INTO products (business_id, productName, productCode, meta, tax_type) VALUES (?, ?, ?, ?, "
                 "'exclusive')",
                 {biz, name, code.empty() ? Json() : Json(code), m});
        return db().lastInsertId();
    }
    // An empty expiry or batch number is stored as NULL and not as empty text. The wholesale price
    // is 0 throughout.
    int64_t batch(int64_t productId, double stock, const std::string& expiry, double price, double cost = 5,
                  const std::string& number = {}) {
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, "
                 "purchase_with_tax, wholesale_price, batch_no) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                 {biz, productId, stock, expiry.empty() ? Json() : Json(expiry), price, cost,
                  number.empty() ? Json() : Json(number)});
        return db().lastInsertId();
    }
    // The hold and the batch are tied by product and batch number, so a batch to be held has to be
    // created with the same number.
    void hold(int64_t productId, const std::string& number = {}) {
        db().run("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (?, ?, ?)",
                 {biz, productId, number.empty() ? Json() : Json(number)});
    }
    // The phone is a Json so that a customer can have none at all, which the allergy test needs.
    int64_t customer(const std::string& name, const Json& phone, const std::string& allergies) {
        db().run("INSERT INTO parties (business_id, name, phone, type, allergies) VALUES (?, ?, ?, 'Retailer', ?)",
                 {biz, name, phone, allergies});
        return db().lastInsertId();
    }
    // The search row of a medicine, as a tap on it gives.
    Json rowOf(int64_t id) {
        const std::string name = db().text("SELECT productName FROM products WHERE id = ?", {id});
        // A name may match several medicines, so the id picks the right row. The date is the one
        // SetUp sets the clock to.
        for (const Json& r : tillSearch(db(), biz, name, "2026-12-14"))
            if (asInt(r["id"]) == id) {
                Json row = r;
                // The search gives the meta text only; the add flow gets the generic as a field of
                // its own, so it is filled in here.
                row["generic"] = genericOf(r["meta"]).toStdString();
                return row;
            }
        ADD_FAILURE() << "no row for " << name;
        return Json();
    }
    QStringList names(const std::vector<Json>& rows) {
        QStringList out;
        for (const Json& r : rows) out << textOf(r["productName"]);
        return out;
    }

    int64_t biz = 0;
    TillSale sale;
    ScriptedAsk ask;
    // Declared after sale and ask because it is built on both: members are made in this order and
    // destroyed in reverse, so the search never outlives what it works on.
    TillSearch search{sale, ask};
};

TEST_F(TillSearchTest, a_scanner_types_a_code_and_enter_in_one_turn_and_the_pending_search_is_dropped) {
    const int64_t amoxil = product("Amoxil 500", "6161000001");
    batch(amoxil, 10, "2027-06-30", 120);
    // Taking the first match of a text search would sell this syrup, so the test fails unless a
    // full code match comes first.
    const int64_t before = product("Aaa 6161000001 syrup", "X1"); // its name holds the code and sorts first
    batch(before, 10, "2027-06-30", 50);
    QLineEdit box;
    // Wires the box up the way a screen would: each letter reports a change and starts the pause
    // again, Enter hands over the text, and the search clears the box after it has added.
    QObject::connect(&box, &QLineEdit::textChanged, &search, &TillSearch::onSearchChanged);
    QObject::connect(&box, &QLineEdit::returnPressed, &search, [&] { search.onSearchSubmit(box.text()); });
    QObject::connect(&search, &TillSearch::boxCleared, &box, &QLineEdit::clear);
    search.runSearch(QString());
    ASSERT_EQ(search.results.size(), 2u);

    QTest::keyClicks(&box, QStringLiteral("6161000001"));
    QTest::keyClick(&box, Qt::Key_Return);
    // Checked with no waiting in between: the code must be in the cart as soon as Enter returns,
    // long before the pause after the last key has run out.
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].name, QStringLiteral("Amoxil 500"));
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(sale.pays[0].amountText, QStringLiteral("120"));
    // Waits out what clearing the box set off, so that the list read next is the one that stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
    EXPECT_EQ(names(search.results), (QStringList{"Aaa 6161000001 syrup", "Amoxil 500"})) << "the in-stock list stays";
}

TEST_F(TillSearchTest, the_box_answer_is_applied_only_while_the_box_still_shows_its_query) {
    batch(product("Panadol"), 5, "", 10);
    batch(product("Piriton"), 5, "", 10);
    // Typing only starts the pause; the list stays empty until it has run out. pausePending() is
    // true through the pause and through the read that follows, so waiting for it to turn false
    // waits for the answer.
    search.onSearchChanged(QStringLiteral("pan"));
    EXPECT_TRUE(search.pausePending());
    EXPECT_TRUE(search.results.empty()) << "nothing runs before the pause";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
    EXPECT_EQ(names(search.results), QStringList{"Panadol"});
    // Sets the text behind the search's back, as if the cashier had typed on while "pan" was still
    // being looked up.
    search.boxText = QStringLiteral("pir");
    search.runSearch(QStringLiteral("pan"));
    EXPECT_EQ(names(search.results), QStringList{"Panadol"}) << "an old query's answer is dropped";
    // Read on workers, only the newest text's answer lands, whichever ends first.
    search.searchNow(QStringLiteral("pir"));
    // The two reads can finish in either order. If the answer for "pir" were let in late, the list
    // would show Piriton.
    search.searchNow(QStringLiteral("pan"));
    EXPECT_TRUE(search.pausePending()) << "answered on a worker";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
    EXPECT_EQ(names(search.results), QStringList{"Panadol"});
}

TEST_F(TillSearchTest, enter_on_a_name_adds_the_first_match_only_when_it_has_stock) {
    // The 10mg tablets sort before the syrup by name but have no stock, so Enter on "cetiri" shows
    // that a medicine in stock is put ahead of one without.
    const int64_t a = product("Cetirizine 10mg", {}, "x");
    batch(product("Cetirizine syrup"), 5, "", 80);
    batch(a, 0, "", 10);
    // A name's search runs on a worker; Enter adds when it answers.
    const auto submit = [&](const QString& text) {
        search.onSearchSubmit(text);
        // An ASSERT inside the lambda leaves only the lambda, so the checks after each call still
        // run when the wait times out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
    };
    // Several matches: the first (in stock) is added.
    submit(QStringLiteral("cetiri"));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].name, QStringLiteral("Cetirizine syrup"));
    // One match without stock: it goes to the alternatives.
    submit(QStringLiteral("Cetirizine 10"));
    EXPECT_EQ(sale.lines.size(), 1u);
    // No other medicine shares its generic, so there is nothing to offer and the note alone tells
    // the cashier why the line is missing.
    EXPECT_EQ(ask.toasts, QStringList{QStringLiteral("red: Cetirizine 10mg is out of stock (or only expired or held "
                                                     "batches are left). Receive stock in New Purchase (F6).")});
    // A Swahili window finds the note whole and shows it in Swahili.
    EXPECT_EQ(tlTrFor("sw", ask.toasts.front().mid(5)),
              "Cetirizine 10mg imekwisha dukani (au zimebaki batch zilizoisha muda au zilizozuiwa tu). Pokea bidhaa "
              "kwenye Ununuzi Mpya (F6).");
    // Several matches, none in stock: nothing.
    batch(product("Zyrtec A"), 0, "", 1);
    batch(product("Zyrtec B"), 0, "", 1);
    // With several matches and no stock the till cannot know which one was meant, so unlike the
    // single match before it gives no note.
    submit(QStringLiteral("zyrtec"));
    EXPECT_EQ(sale.lines.size(), 1u);
    submit(QStringLiteral("nothing like it"));
    EXPECT_EQ(sale.lines.size(), 1u) << "a scan that matches nothing adds nothing";

    // Typing on before the answer: the Enter was for the text before, and adds nothing.
    search.onSearchSubmit(QStringLiteral("cetiri"));
    search.onSearchChanged(QStringLiteral("cetirizine s"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
    EXPECT_EQ(sale.lines.size(), 1u);
    // The list shown for the typed text answers Enter at once, reading nothing.
    search.onSearchSubmit(QStringLiteral("cetirizine s"));
    // No wait comes before this check: the list for the same text is already on show, so the first
    // match is taken from it. The syrup is in the cart from before, which makes its quantity 2.
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].qty(), 2) << "the syrup once more, before any read could answer";
    // Lets the pending work finish, so that nothing is still running when the fixture comes down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.pausePending(); }, kHungMs));
}

// The second add raises the quantity of the line it finds. The batch holds a single unit, so stock
// is no limit at this point, and the cash row goes from 45 to 90 with the line.
TEST_F(TillSearchTest, the_same_medicine_twice_is_one_line_and_the_cash_row_follows) {
    const int64_t id = product("Panadol");
    batch(id, 1, "", 45);
    search.add(rowOf(id));
    search.add(rowOf(id));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].qtyText, QStringLiteral("2"));
    EXPECT_EQ(sale.pays[0].amountText, QStringLiteral("90"));
    EXPECT_EQ(search.selected, 0);
}

// Counted from 14 December 2026, 14 March is day 90. The table also expects the 15th to be
// flagged, and the 16th is the first that is not. A batch that expires on the day itself is still
// sold, with the flag.
TEST_F(TillSearchTest, the_batch_is_the_first_priced_one_and_near_expiry_is_flagged_to_90_days) {
    const struct {
        const char* expiry;
        bool near;
    } cases[] = {{"2027-03-14", true}, {"2027-03-15", true}, {"2027-03-16", false}, {"2026-12-14", true}};
    for (const auto& c : cases) {
        // A sale and a search of their own for each case, so that the first line is the one just
        // added.
        TillSale s;
        TillSearch t(s, ask);
        const int64_t id = product(std::string("Expiring ") + c.expiry);
        batch(id, 3, c.expiry, 70, 40);
        t.add(rowOf(id));
        ASSERT_EQ(s.lines.size(), 1u) << c.expiry;
        EXPECT_EQ(s.lines[0].nearExpiry.has_value(), c.near) << c.expiry;
    }
    // An earlier batch without a price is passed over for a later priced one.
    const int64_t id = product("Unpriced first");
    // The earlier batch would normally go first, but its price of 0 means no price was set. The
    // cost has to come from the same batch as the price, so 30 is expected and not 1.
    batch(id, 3, "2027-01-01", 0, 1);
    batch(id, 3, "2027-09-01", 55, 30);
    search.add(rowOf(id));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("55"));
    EXPECT_DOUBLE_EQ(sale.lines[0].cost, 30);
    EXPECT_TRUE(ask.asked.isEmpty());
}

// Closing the dialog, 0 and a negative price all count as no answer. The loop adds the same
// medicine four times, and as the first three leave nothing in the cart, the fourth gives one line
// at 75.
TEST_F(TillSearchTest, with_no_priced_batch_the_cashier_is_asked_and_a_cancel_adds_nothing) {
    const int64_t id = product("New arrival");
    batch(id, 4, "", 0, 12);
    const struct {
        std::optional<double> answer;
        size_t lines;
    } cases[] = {{std::nullopt, 0}, {0.0, 0}, {-5.0, 0}, {75.0, 1}};
    for (const auto& c : cases) {
        ask.prices.push_back(c.answer);
        search.add(rowOf(id));
        EXPECT_EQ(sale.lines.size(), c.lines);
    }
    EXPECT_EQ(ask.asked.front(),
              QStringLiteral("Selling price for New arrival / No price saved yet. It will be kept for next time."));
    EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("75"));
    // The answer becomes the retail price as well as the selling price, so the line has a retail
    // price to go back to after a change of level.
    EXPECT_DOUBLE_EQ(sale.lines[0].retail, 75);
}

// All four medicines share a generic, and "Metronidazole (BP)" must count as the same one. One has
// its batch held, one is expired and one more is held with the largest stock, so Metro 200 is the
// only one left to offer.
TEST_F(TillSearchTest, held_or_expired_stock_offers_the_alternatives_instead_of_a_price) {
    const int64_t held = product("Flagyl 400", {}, "Metronidazole");
    batch(held, 10, "2027-06-30", 30, 10, "H1");
    hold(held, "H1");
    const int64_t expired = product("Metrogyl", {}, "Metronidazole (BP)");
    batch(expired, 10, "2026-01-01", 25);
    const int64_t good = product("Metro 200", {}, "Metronidazole");
    batch(good, 8, "2027-06-30", 20);
    const int64_t heldOther = product("Metro held", {}, "Metronidazole");
    batch(heldOther, 50, "2027-06-30", 20, 5, "H2");
    hold(heldOther, "H2");

    // A tap on a row counted before the hold.
    Json stale = rowOf(held);
    // Claims stock that cannot be sold, so the add must go by what it reads itself and not by the
    // row it was given.
    stale["stock"] = 10;
    // Queued before the add because the question comes once the worker has answered, during the
    // wait below.
    ask.alternatives.push_back(0);
    search.add(stale);
    EXPECT_TRUE(search.alternativesPending()) << "looked for on a worker";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.alternativesPending(); }, kHungMs));
    EXPECT_EQ(ask.asked, QStringList{"Flagyl 400 is out of stock / Same generic (Metronidazole) in stock: Metro 200"});
    EXPECT_EQ(tlTrFor("sw", "Flagyl 400 is out of stock"), "Flagyl 400 imekwisha dukani");
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].name, QStringLiteral("Metro 200"));

    // Best sellers count only what can be sold.
    db().run("INSERT INTO sales (business_id, saleDate, invoiceNumber) VALUES (?, '2026-12-10 09:00:00', 'S-00001')",
             {biz});
    const int64_t saleId = db().lastInsertId();
    // Each medicine is sold in the same quantity, so the only thing that can keep three of them
    // off the list is that they cannot be sold now.
    for (const int64_t p : {held, expired, good, heldOther})
        db().run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?, ?, 2)", {saleId, p});
    search.loadQuick();
    EXPECT_EQ(names(search.quick), QStringList{"Metro 200"});
}

TEST_F(TillSearchTest, packs_set_units_and_unit_price_and_a_pack_line_is_never_merged) {
    const int64_t id = product("Amoxyl caps");
    batch(id, 500, "", 15);
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES (?, ?, 'Strip', 10, 130)",
             {biz, id});
    // Two strips of 10 at 130 each: 20 units at 130 / 10, which is 13 a unit.
    ask.packs.push_back(PackChoice{20, 13});
    search.add(rowOf(id));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].qtyText, QStringLiteral("20"));
    EXPECT_EQ(sale.lines[0].priceText, QStringLiteral("13"));
    EXPECT_EQ(sale.lines[0].pack, QStringLiteral("pack"));
    ask.packs.push_back(std::nullopt); // the dialog cancelled
    // A pack line has its own unit price, so adding one more at 15 to it would be charged wrongly.
    // A new line starts instead, and with the pack dialog cancelled it stays at one unit.
    search.add(rowOf(id));
    ASSERT_EQ(sale.lines.size(), 2u) << "a pack line is not merged into";
    EXPECT_EQ(ask.asked.size(), 2) << "the packs are offered again";
    EXPECT_FALSE(sale.lines[1].pack);
    EXPECT_EQ(sale.lines[1].qtyText, QStringLiteral("1"));
    // Zero units would leave a line that sells nothing, so the choice is ignored and the line
    // stays as it was.
    ask.packs.push_back(PackChoice{0, 0}); // a pack of 0 units
    search.choosePack(1);
    EXPECT_FALSE(sale.lines[1].pack);
    // 20 units at 13 and one at 15 make 275.
    EXPECT_DOUBLE_EQ(sale.total(), 260 + 15);
}

// Baba Otieno and Otieno Jr share one phone, written in two ways, and only the first has an
// allergy. With a customer chosen the id decides, so Otieno Jr raises no question. The typed
// number counts only when no customer is chosen, and then the whole number has to match: 12000111
// finds nobody.
TEST_F(TillSearchTest, the_allergy_check_asks_about_the_chosen_customer_by_id) {
    const int64_t amox = product("Amoxil 250", {}, "Amoxicillin");
    batch(amox, 10, "", 20);
    const int64_t noPhone = customer("Achieng", Json(), "Penicillin");
    const int64_t sharedA = customer("Baba Otieno", "0712000111", "Penicillin");
    const int64_t sharedB = customer("Otieno Jr", "+254712000111", "none");
    const struct {
        int64_t customerId;
        const char* typed;
        bool asked;
    } cases[] = {{noPhone, "", true}, {sharedB, "", false}, {sharedA, "", true}, {0, "0712000111", true},
                 {0, "12000111", false}};
    for (const auto& c : cases) {
        // Clears confirmations kept from the case before, so that each case is judged alone.
        TillGuard::reset();
        ask.asked.clear();
        std::optional<Json> who;
        if (c.customerId) who = Json{{"id", c.customerId}, {"name", "x"}};
        // Checks the answer only where a question is due: with nothing scripted it must be a
        // refusal. For the other cases the count below is the check.
        EXPECT_FALSE(TillGuard::confirmMedicine(ask, who, QString::fromUtf8(c.typed), amox) && c.asked)
            << c.customerId;
        EXPECT_EQ(ask.asked.size(), c.asked ? 1 : 0) << c.customerId << " " << c.typed;
    }
    TillGuard::reset();
    ask.asked.clear();
    // The phone is null here, so only the id can lead to the allergy.
    sale.customer = Json{{"id", noPhone}, {"name", "Achieng"}, {"phone", nullptr}};
    search.add(rowOf(amox));
    EXPECT_TRUE(sale.lines.empty()) << "Do not sell";
    EXPECT_EQ(ask.asked, QStringList{"allergy: Achieng / Penicillin / Amoxil 250"});
    // Saying yes puts the line in the cart and also writes an audit row with the customer and the
    // medicine, so that the override can be traced later.
    ask.allergyAnswers.push_back(true);
    search.add(rowOf(amox));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Allergy warning overridden' "
                         "AND detail = 'Achieng: Amoxil 250'"),
              1);
    // Emptying the cart does not end the sale for the guard: the confirmation is kept until
    // reset(). After that the same medicine is asked about again, and with no answer scripted it
    // is refused.
    sale.lines.clear();
    search.add(rowOf(amox));
    EXPECT_EQ(ask.asked.size(), 2) << "confirmed once in a sale, not asked again";
    // The medicine is listed twice and was confirmed earlier, so the check of the whole cart
    // passes without a question.
    EXPECT_TRUE(TillGuard::confirmCart(ask, sale.customer, {}, {amox, amox}));
    TillGuard::reset();
    EXPECT_FALSE(TillGuard::confirmCart(ask, sale.customer, {}, {amox}));
    EXPECT_EQ(ask.asked.size(), 3) << "after the sale ends it asks again";
}

TEST_F(TillSearchTest, a_failed_allergy_check_asks_the_pharmacist) {
    const int64_t amox = product("Amoxil 250", {}, "Amoxicillin");
    batch(amox, 10, "", 20);
    const int64_t who = customer("Achieng", Json(), "Penicillin");
    // Takes the table away so that reading the allergies fails. A failed read must not pass for
    // "no allergies": it gets a question of its own, and a no stops the sale just as it does for a
    // known allergy.
    db().exec("ALTER TABLE parties RENAME TO parties_away");
    const std::optional<Json> chosen = Json{{"id", who}, {"name", "Achieng"}};
    EXPECT_FALSE(TillGuard::confirmMedicine(ask, chosen, {}, amox));
    ask.uncheckedAnswers.push_back(true);
    EXPECT_TRUE(TillGuard::confirmMedicine(ask, chosen, {}, amox));
    EXPECT_EQ(ask.asked, (QStringList{"unchecked: Achieng", "unchecked: Achieng"}));
    // Put back before the base fixture comes down.
    db().exec("ALTER TABLE parties_away RENAME TO parties");
}

TEST_F(TillSearchTest, a_redemption_goes_with_its_customer_and_never_past_the_posted_discount) {
    const int64_t a = customer("Achieng", "0711000001", "");
    const int64_t b = customer("Baraka", "0711000002", "");
    const auto redeemed = [&] {
        // A sum over no rows is NULL in SQL, so COALESCE turns it into 0 for the check before
        // anything is redeemed.
        return db().number("SELECT COALESCE(SUM(points), 0) FROM loyalty_ledger WHERE kind = 'redeem'");
    };
    // Walk-in chosen after points were used: nothing is taken from anyone.
    TillRedemption::set(a, 12, 12);
    changeCustomer(sale, std::nullopt, QStringLiteral("2026-12-14"));
    EXPECT_FALSE(TillRedemption::partyId);
    TillRedemption::commit(1, std::nullopt, 12);
    EXPECT_DOUBLE_EQ(redeemed(), 0);

    const struct {
        int64_t party;
        std::optional<int64_t> saleCustomer;
        double posted;
        double written;
    } cases[] = {{a, b, 12, 0}, {a, a, 12, -12}, {a, a, 7.5, -7}, {a, a, 0, 0}};
    // The ledger is never emptied between cases, so the sum is compared with a running total: 0,
    // then -12, then -19, then -19 again. A posted discount of 7.5 takes 7 whole points, rounded
    // down so that no more is taken than was given.
    double total = 0;
    for (const auto& c : cases) {
        TillRedemption::set(c.party, 12, 12);
        TillRedemption::commit(5, c.saleCustomer, c.posted);
        total += c.written;
        EXPECT_DOUBLE_EQ(redeemed(), total) << c.posted;
        // Cleared even when nothing was written, so that points left over cannot be charged to the
        // next sale.
        EXPECT_FALSE(TillRedemption::partyId);
    }
}

TEST_F(TillSearchTest, interacting_medicines_in_the_cart_give_one_alert) {
    // The till takes the check as a function and this one adapts the pharmacy's rules to it,
    // copying each finding into the till's own alert type. TearDown takes it out again.
    setInteractionCheck([](const std::vector<std::pair<QString, QString>>& medicines) {
        std::vector<CartAlert> out;
        for (const DrugAlert& a : checkInteractions(medicines))
            out.push_back({a.rule->severity, a.nameA, a.nameB, a.rule->effect, a.rule->advice});
        return out;
    });
    const int64_t s = product("Viagra 50", {}, "Sildenafil");
    const int64_t n = product("Angised", {}, "Glyceryl trinitrate");
    batch(s, 5, "", 100);
    batch(n, 5, "", 100);
    search.add(rowOf(s));
    EXPECT_TRUE(search.alerts().empty());
    TillLine again = sale.lines[0];
    // Pushed in directly, because add() would merge it into the first line and the cart would
    // never hold the medicine twice.
    sale.lines.push_back(again);
    EXPECT_TRUE(search.alerts().empty()) << "the same medicine twice counts once";
    search.add(rowOf(n));
    const auto alerts = search.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].severity, QStringLiteral("Contraindicated"));
}

TEST_F(TillSearchTest, what_a_sale_changed_is_read_again_and_lowers_the_rows_chips_and_lines_it_shows) {
    const int64_t panadol = product("Panadol 500", "P1");
    // The batches add up to 55, but 7 are expired and 3 are held, so 45 can be sold. The nearest
    // expiry must be 2026-12-31: the expired batch has an earlier date but no longer counts.
    batch(panadol, 40, "2027-03-31", 10, 5, "PA1");
    batch(panadol, 5, "2026-12-31", 10, 5, "PA0");
    batch(panadol, 7, "2026-01-01", 10, 5, "OLD"); // expired
    batch(panadol, 3, "2027-01-31", 10, 5, "H1");
    hold(panadol, "H1");
    const int64_t brufen = product("Brufen 400", "B1");
    batch(brufen, 0, "2027-06-30", 20);
    const int64_t amoxil = product("Amoxil 500", "A1");
    batch(amoxil, 9, "2027-06-30", 30);
    const int64_t achieng = customer("Achieng", "0712000001", "None");
    const int64_t baraka = customer("Baraka", "0712000002", "None");
    const int64_t chebet = customer("chebet", "0712000003", "None");
    const int64_t supplier = customer("Dawa Ltd", "0712000004", "None");
    db().run("UPDATE parties SET type='Supplier' WHERE id=?", {supplier});

    // As the till showed them before the sale: Panadol 52, Brufen 3.
    const auto stale = [&](int64_t id, double stock) {
        // Overwrites the stock in a row just read, which gives a list from before the sale without
        // having to sell anything.
        Json r = rowOf(id);
        r["stock"] = stock;
        return r;
    };
    const std::vector<Json> before{stale(amoxil, 9), stale(brufen, 3), stale(panadol, 52)};
    std::vector<Json> customers;
    // The customer list as it stood before: Chebet is missing, to be added later, and the supplier
    // is in it, to be taken out.
    for (const int64_t id : {achieng, baraka, supplier})
        customers.push_back(*db().queryOne("SELECT id, name, phone, type, due, credit_limit, allergies FROM parties "
                                           "WHERE id = ?",
                                           {id}));

    // The sale: Achieng owes 110 now; Baraka is deleted meanwhile.
    db().run("UPDATE parties SET due=110 WHERE id=?", {achieng});
    db().run("DELETE FROM parties WHERE id=?", {baraka});
    TillChanges changes;
    changes.products = {panadol, brufen};
    changes.parties = {achieng, baraka, chebet, supplier};
    // The till's day comes first, then the day 30 days before it.
    const TillFresh fresh = readTillChanges(db(), biz, changes, "2026-12-14", "2026-11-14");
    // Sellable stock only: not the expired batch, not the held one.
    EXPECT_DOUBLE_EQ(fresh.stock.at(panadol).stock, 45);
    EXPECT_EQ(fresh.stock.at(panadol).nearest, Json("2026-12-31"));
    EXPECT_DOUBLE_EQ(fresh.stock.at(brufen).stock, 0);
    EXPECT_TRUE(fresh.stock.at(brufen).nearest.is_null());
    EXPECT_FALSE(fresh.bestSellers) << "read only when asked";
    ASSERT_TRUE(fresh.parties.at(achieng));
    EXPECT_DOUBLE_EQ(num(fresh.parties.at(achieng)->value("due", Json())), 110);
    // The id is there but holds no row. That is how a customer who is gone differs from one who
    // was never asked about, and it tells applyTillFresh to take the name off the list.
    EXPECT_FALSE(fresh.parties.at(baraka));
    EXPECT_FALSE(fresh.parties.at(supplier)) << "a supplier is not a customer of the till";

    struct Case {
        const char* box;
        QStringList results; // names, with their stock
    };
    // The empty box lists medicines in stock: a medicine sold out leaves it;
    // a typed search lists it with 0.
    for (const Case& c : {Case{"", {"Amoxil 500 9", "Panadol 500 45"}},
                          Case{"0", {"Amoxil 500 9", "Brufen 400 0", "Panadol 500 45"}}}) {
        SCOPED_TRACE(c.box);
        search.boxText = QString::fromLatin1(c.box);
        search.results = before;
        search.quick = before;
        search.customers = customers;
        // The line is built by hand with the old stock of 52, since add() would read the present
        // stock and leave nothing to correct.
        sale.lines.clear();
        TillLineFields line;
        line.productId = panadol;
        line.name = QStringLiteral("Panadol 500");
        line.price = line.retail = 10;
        line.stock = 52;
        sale.lines.emplace_back(line);
        sale.customer = customers[0];

        // Applies the same read a second time to restored lists in the next round, so it may not
        // use up or change what was read.
        const TillApplied applied = applyTillFresh(search, sale, fresh);
        EXPECT_TRUE(applied.results && applied.quick && applied.lines && applied.customer);
        QStringList shown;
        for (const Json& r : search.results)
            shown << textOf(r["productName"]) + " " + QString::number(num(r["stock"]));
        EXPECT_EQ(shown, c.results);
        // Panadol sorts last in both lists, and its expiry date has to be renewed along with its
        // stock.
        EXPECT_EQ(search.results.back()["nearest"], Json("2026-12-31"));
        // A best seller with no stock left is not offered.
        EXPECT_EQ(names(search.quick), (QStringList{"Amoxil 500", "Panadol 500"}));
        EXPECT_DOUBLE_EQ(num(search.quick.back()["stock"]), 45);
        EXPECT_DOUBLE_EQ(sale.lines[0].stock, 45);
        // Customers: the balance now, one gone, one new in name order.
        QStringList people;
        for (const Json& r : search.customers)
            people << textOf(r["name"]) + " " + QString::number(num(r["due"]));
        EXPECT_EQ(people, (QStringList{"Achieng 110", "chebet 0"}));
        EXPECT_DOUBLE_EQ(num(sale.customer->value("due", Json())), 110) << "the customer chosen again meanwhile";
    }

    // The best sellers when asked: read whole.
    db().run("INSERT INTO sales (business_id, saleDate, invoiceNumber) VALUES (?, '2026-12-14 09:00:00', 'S-00001')",
             {biz});
    const int64_t saleId = db().lastInsertId();
    db().run("INSERT INTO sale_details (sale_id, product_id, quantities) VALUES (?, ?, 2), (?, ?, 5)",
             {saleId, amoxil, saleId, panadol});
    TillChanges withBest;
    withBest.bestSellers = true;
    const TillFresh best = readTillChanges(db(), biz, withBest, "2026-12-14", "2026-11-14");
    // Five Panadol against two Amoxil put Panadol first, the reverse of the name order the list
    // had before. That shows it was replaced whole and not merely updated.
    ASSERT_TRUE(best.bestSellers);
    EXPECT_EQ(names(*best.bestSellers), (QStringList{"Panadol 500", "Amoxil 500"}));
    applyTillFresh(search, sale, best);
    EXPECT_EQ(names(search.quick), (QStringList{"Panadol 500", "Amoxil 500"}));
    // The field is there even for a medicine without a generic, since a tap on a best seller hands
    // this row to the add flow.
    EXPECT_EQ(asText(search.quick.front()["generic"]), "");

    // What a read covered is forgotten; what came after it stays.
    TillChanges pending;
    pending.products = {panadol, brufen, amoxil};
    pending.parties = {achieng};
    pending.bestSellers = true;
    // Takes away just the ids that the finished read had asked for. Amoxil was noted besides them
    // and must stay, or its new stock would never be read.
    pending.covered(changes);
    EXPECT_EQ(pending.products, (std::set<int64_t>{amoxil}));
    EXPECT_TRUE(pending.parties.empty());
    // That read did not include the best sellers, so the wish for them stays open until one that
    // does is covered.
    EXPECT_TRUE(pending.bestSellers);
    pending.covered(withBest);
    EXPECT_FALSE(pending.bestSellers);
}

} // namespace
} // namespace tillora::test
