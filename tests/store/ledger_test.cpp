// Long random runs of every kind of money request through the store's routes,
// with amounts in awkward cents: after each request every balance, the shop's
// cash and every document must still add up, to the cent. Sales also come
// from the till's own payment model, several ways of paying typed in random
// order, and shifts open and close among them: the cash each sale kept, the
// change it gave and the cash the drawer should hold (day and shift alike)
// must agree with the cash movements the test summed itself. The sales' day
// sums, which the reports read, must stay what the lines add up to.
#include "desk/formats.h"
#include "desk/session/session.h"
#include "office/day_end_data.h"
#include "office/drawer_cash.h"
#include "office/shift_data.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/day_sums_check.h"
#include "store/sales_fixture.h"
#include "till/till_complete.h"
#include "till/till_money.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace tillora {
namespace {

int64_t centsOf(const Json& v) { return std::llround(asDouble(v) * 100.0); }
double twoDecimals(double v) { return std::round(v * 100.0) / 100.0; }

class LedgerTest : public test::ShopTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        rng.seed(GetParam());
        // Durability is not what this test is about: no waiting on the disk
        // after each of its thousands of requests.
        db->run("PRAGMA synchronous=OFF");
        for (const char* name : {"Otieno", "Akinyi", "Mwangi"})
            customers.push_back(asInt(Api::post("parties", Json{{"name", name},
                                                                 {"phone", "07" + std::to_string(between(10000000, 99999999))},
                                                                 {"due", "123.45"}})["data"]["id"]));
        customers.push_back(customer);
        for (const char* name : {"Dawa Ltd", "Pharma Hub"})
            suppliers.push_back(asInt(Api::post("parties", Json{{"name", name},
                                                                 {"phone", "07" + std::to_string(between(10000000, 99999999))},
                                                                 {"type", "Supplier"},
                                                                 {"due", "1000.10"}})["data"]["id"]));
        db->run("UPDATE stocks SET productStock=100000");
        expenseCat = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Rent')");
        incomeCat = insert("INSERT INTO income_categories (business_id, categoryName) VALUES (1, 'Consultation')");
        cashStart = centsOf(db->scalar("SELECT remainingShopBalance FROM businesses WHERE id=1"));
        db->run("CREATE TEMP TABLE made (kind TEXT, id INTEGER, total INTEGER, PRIMARY KEY (kind, id))");
        db->run("CREATE TEMP TABLE made_lines (kind TEXT, id INTEGER, net REAL, PRIMARY KEY (kind, id))");
        card = insert("INSERT INTO payment_types (business_id, name) VALUES (1, 'Card')");
        session = TlSession::current();
        dayFloat = between(0, 500000) / 100.0;
    }

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template <typename T>
    const T& any(const std::vector<T>& v) { return v[static_cast<size_t>(between(0, static_cast<int>(v.size()) - 1))]; }
    std::vector<Json> rows(const std::string& sql, const Args& args = {}) { return db->query(sql, args); }
    // One row, picked at random, of "SELECT <columns> FROM <rest>" (read one
    // row only: the lists grow long).
    std::optional<Json> pick(const std::string& columns, const std::string& rest, const Args& args = {}) {
        const int64_t n = asInt(db->scalar("SELECT COUNT(*) FROM " + rest, args));
        if (n == 0) return std::nullopt;
        Args withOffset = args;
        withOffset.push_back(static_cast<int64_t>(between(0, static_cast<int>(n) - 1)));
        return db->queryOne("SELECT " + columns + " FROM " + rest + " LIMIT 1 OFFSET ?", withOffset);
    }

    // Prices of medicines as pharmacies have them: odd cents, small and large.
    double price() {
        static const std::vector<double> known = {436.67, 380.20, 1920.31, 99.99, 12.34, 0.05, 7.77, 1665.35, 254.96};
        return rng() % 2 ? any(known) : between(1, 250000) / 100.0;
    }
    double quantity() {
        static const std::vector<double> known = {1, 2, 3, 5, 2.5, 0.5, 1.25, 7};
        return any(known);
    }

    // --- the operations ---

    Json saleBody(const Json& party, int mode) {
        Json lines = Json::array();
        double nets = 0;
        for (int n = between(1, 3); n > 0; --n) {
            const auto found = pick("id, product_id, batch_no", "stocks WHERE business_id=1 AND productStock>=10 ORDER BY id");
            if (!found) break;
            const Json& b = *found;
            const double q = quantity(), p = price();
            const double discount = rng() % 3 == 0 ? twoDecimals(q * p * between(1, 30) / 100.0) : 0.0;
            Json l = {{"product_id", b["product_id"]}, {"quantities", q},         {"price", p},
                      {"discount", discount},          {"purchase_price", p / 2}, {"lossProfit", twoDecimals(q * p / 2 - discount)}};
            if (!b["batch_no"].is_null()) l["batch_no"] = b["batch_no"];
            lines.push_back(l);
            nets += q * p - discount;
        }
        const double bill = rng() % 3 == 0 ? twoDecimals(nets * between(1, 10) / 100.0) : 0.0;
        const double total = twoDecimals(nets - bill);
        double paid = total;
        if (mode == 1) paid = twoDecimals(total * between(0, 90) / 100.0); // on credit, part paid
        Json pays = Json::array({{{"payment_type_id", cash}, {"amount", paid}}});
        if (mode == 2) { // split over two ways of paying
            const double first = twoDecimals(paid * between(10, 90) / 100.0);
            pays = Json::array({{{"payment_type_id", mpesa}, {"amount", first}}, {{"payment_type_id", cash}, {"amount", paid - first}}});
        }
        // The due as the till's arithmetic leaves it, floating-point noise and all.
        Json body = {{"products", lines},       {"saleDate", "2026-03-10T10:00:00"}, {"totalAmount", total},
                     {"paidAmount", paid},      {"dueAmount", total - paid},         {"discountAmount", bill},
                     {"payment_types", pays.dump()}};
        if (!party.is_null()) body["party_id"] = party;
        return body;
    }
    Json partyForSale(int mode) {
        if (mode == 1) return rng() % 4 ? Json(any(customers)) : Json(); // a walk-in may owe too
        return rng() % 2 ? Json(any(customers)) : Json();
    }
    void sale() {
        const int mode = between(0, 2); // cash, on credit, split
        const Json body = saleBody(partyForSale(mode), mode);
        const int64_t id = asInt(Api::post("sales", body)["data"]["id"]);
        drawer.sales[id] = {cashRows(body), step};
    }
    void saleEdit() {
        const auto s = pick("id, party_id", "sales WHERE business_id=1 ORDER BY id");
        if (!s) return;
        const int64_t id = asInt((*s)["id"]);
        const Json body = saleBody((*s)["party_id"], between(0, 2));
        Api::put("sales/" + QString::number(id), body);
        // The edit keeps the sale's time of recording: it stays in the shift
        // it was rung up in.
        drawer.sales.at(id).cents = cashRows(body);
    }
    void saleDelete() {
        const auto s = pick("id", "sales WHERE business_id=1 ORDER BY id");
        if (!s) return;
        const int64_t id = asInt((*s)["id"]);
        Api::del("sales/" + QString::number(id));
        // Its payments and its returns go with it.
        drawer.sales.erase(id);
        drawer.refunds.erase(id);
    }

    // A sale rung up at the till: the cart, then the payments typed in a
    // random order, each step as the till screen takes it (the amount typed,
    // then the cash row following what the other rows leave), and posted as
    // the till posts it.
    void tillSale() {
        const QString day = sqlDay(Clock::now().date());
        TillSale t;
        t.payTypes = {Json{{"id", cash}, {"name", "Cash"}}, Json{{"id", mpesa}, {"name", "M-Pesa"}},
                      Json{{"id", card}, {"name", "Card"}}};
        t.resetPays();
        for (int n = between(1, 3); n > 0; --n) {
            const auto found = pick("id, productName", "products WHERE business_id=1 AND EXISTS (SELECT 1 FROM stocks "
                                                       "WHERE product_id=products.id AND productStock>=10) ORDER BY id");
            if (!found) return;
            TillLineFields f;
            f.productId = asInt((*found)["id"]);
            f.name = textOf((*found)["productName"]);
            f.qty = quantity();
            // Part packs at any price give totals with a fraction of a cent.
            f.price = f.retail = price();
            f.cost = f.price / 2;
            f.stock = 10;
            TillLine line(f);
            if (rng() % 4 == 0) {
                line.discText = fmt(twoDecimals(line.qty() * line.price() * between(1, 20) / 100.0));
                line.discEdited = true;
            }
            t.lines.push_back(line);
        }
        if (rng() % 4 == 0) t.billDiscText = fmt(twoDecimals(t.total() * between(1, 10) / 100.0));
        t.syncCash(day);

        // What a cashier types into a row: what is left to pay, a part of
        // it, a note above it, more than it, or nothing.
        auto amountFor = [&](size_t row) {
            const double rest = std::max(0.0, t.pays[row].amount() + t.due() - t.change());
            switch (between(0, 5)) {
            case 0: return rest;
            case 1: return twoDecimals(rest * between(5, 95) / 100.0);
            case 2: return std::ceil(rest / 100.0) * 100.0;
            case 3: return std::ceil(rest / 1000.0) * 1000.0;
            case 4: return twoDecimals(rest + between(1, 50000) / 100.0);
            default: return 0.0;
            }
        };
        auto typeInto = [&](size_t row, double amount) {
            const QString text = rng() % 3 == 0 ? QLocale(QLocale::English).toString(amount, 'f', 2) : fmt(amount);
            t.typePay(row, text);
        };
        for (int n = between(1, 5); n > 0; --n) {
            if (t.pays.size() < 3 && rng() % 2) {
                // Another way of paying: its row starts at what is due.
                const bool mpesaRow = rng() % 2;
                t.addPay(mpesaRow ? mpesa : card, mpesaRow ? "M-Pesa" : "Card");
            } else {
                const size_t row = static_cast<size_t>(between(0, static_cast<int>(t.pays.size()) - 1));
                typeInto(row, amountFor(row));
            }
        }
        Json party;
        if (t.due() > 0.009) {
            if (rng() % 3) {
                t.customer = *db->queryOne("SELECT * FROM parties WHERE id=?", {any(customers)});
                party = (*t.customer)["id"];
            } else {
                typeInto(0, twoDecimals(t.pays[0].amount() + t.due())); // the rest in cash
            }
        }
        if (const auto refused = saleRefusal(t)) {
            // The till stops the sale; change out of cash that was never
            // tendered, or cash the other rows leave nothing to pay, are the
            // refusals these payments may meet.
            if (!refused->startsWith("Change of ") && !refused->startsWith("The other payments cover"))
                ADD_FAILURE() << "the till refused: " << refused->toStdString();
            return;
        }
        Json products;
        try {
            products = splitOverBatches(*db, t, day);
        } catch (const UserError&) {
            return; // not that much sellable stock left
        }
        const Json body = saleRequest(t, products, Clock::now().toString(Qt::ISODate));
        const int64_t id = asInt(Api::post("sales", body)["data"]["id"]);

        // The cash, the change and what the drawer kept agree to the cent.
        int64_t cashTyped = 0;
        for (const TillPay& p : t.pays)
            if (p.typeName == "Cash") cashTyped += std::llround(p.amount() * 100.0);
        const int64_t change = centsOf(body["change_amount"]);
        const int64_t kept = cashRows(body);
        if (change > cashTyped)
            ADD_FAILURE() << "the till gave change of " << change << " cents from " << cashTyped
                          << " cents of cash: " << body.dump();
        else if (kept != cashTyped - change)
            ADD_FAILURE() << "cash typed " << cashTyped << " less change " << change << " is not the cash row " << kept
                          << " (cents): " << body.dump();
        const Json stored = *db->queryOne("SELECT change_amount, paidAmount, (SELECT TOTAL(amount) FROM sale_payment_types "
                                          "WHERE sale_id=sales.id) rows FROM sales WHERE id=?",
                                          {id});
        EXPECT_EQ(centsOf(stored["change_amount"]), change);
        EXPECT_EQ(centsOf(stored["rows"]), centsOf(stored["paidAmount"])) << "the payments add up to what was paid";
        drawer.sales[id] = {cashTyped - change, step};
        if (Json::parse(body["payment_types"].get<std::string>()).size() > 1) ++splitTillSales;
    }

    // The return form as the sales history builds it: every line, the amounts
    // from the unit net price of what is left, the new figures unrounded.
    void saleReturn() {
        const auto open = pick("id", "sales x WHERE EXISTS (SELECT 1 FROM sale_details WHERE sale_id=x.id AND quantities>0) ORDER BY id");
        if (!open) return;
        const Json sale = *db->queryOne("SELECT * FROM sales WHERE id=?", {(*open)["id"]});
        Json ids = Json::array(), qtys = Json::array(), amounts = Json::array(), profits = Json::array();
        double sum = 0;
        for (const Json& l : rows("SELECT * FROM sale_details WHERE sale_id=? ORDER BY id", {sale["id"]})) {
            const double q = asDouble(l["quantities"]);
            double v = 0;
            if (q > 0 && rng() % 2) v = rng() % 2 ? q : std::min(q, any(std::vector<double>{0.5, 1, 2}));
            const double u = q > 0 ? (asDouble(l["price"]) * q - asDouble(l["discount"])) / q : asDouble(l["price"]);
            ids.push_back(l["id"]);
            qtys.push_back(v);
            amounts.push_back(twoDecimals(u * v));
            profits.push_back(q > 0 ? twoDecimals(asDouble(l["lossProfit"]) * (q - v) / q) : 0.0);
            sum += u * v;
        }
        if (sum <= 0) return;
        const double d = asDouble(sale["dueAmount"]), p = asDouble(sale["paidAmount"]);
        const double refund = sum > d ? sum - d : 0;
        const Json stored =
            Api::post("sales-return", Json{{"sale_id", std::to_string(asInt(sale["id"]))}, {"sale_detail_id", ids},
                                           {"return_qty", qtys}, {"return_amount", amounts}, {"lossProfit", profits},
                                           {"return_date", "2026-03-10T15:00:00.123"},
                                           {"dueAmount", std::max(0.0, d - sum)}, {"paidAmount", std::max(0.0, p - refund)},
                                           {"totalAmount", std::max(0.0, asDouble(sale["totalAmount"]) - sum)},
                                           {"discountAmount", sale["discountAmount"]}})["data"];
        // What the store says it handed back comes out of the drawer: never
        // more than the sale brought in, at the till and by debt payments.
        const int64_t back = centsOf(stored["refund"]);
        EXPECT_GE(back, 0);
        EXPECT_LE(back, centsOf(sale["paidAmount"]) +
                            centsOf(db->scalar("SELECT TOTAL(payDueAmount) FROM due_collects WHERE sale_id=?", {sale["id"]})));
        drawer.refunds.insert({asInt(sale["id"]), {back, step}});
        if (shift && back > 0) ++refundsInShifts;
    }

    Json purchaseBody(const Json& supplier) {
        Json lines = Json::array();
        double sub = 0;
        for (int n = between(1, 3); n > 0; --n) {
            const double q = between(5, 40), free = rng() % 4 == 0 ? between(1, 3) : 0;
            const double c = between(100, 90000) / 100.0;
            const double unit = std::round(q * c / (q + free) * 10000.0) / 10000.0;
            lines.push_back({{"product_id", (*pick("id", "products WHERE business_id=1 ORDER BY id"))["id"]},
                             {"batch_no", "L" + std::to_string(between(1, 6))},
                             {"quantities", q + free},
                             {"purchase_with_tax", unit},
                             {"purchase_without_tax", unit},
                             {"sales_price", c * 1.4},
                             {"expire_date", "2030-06-30"}});
            sub += q * c;
        }
        const double discount = rng() % 3 == 0 ? between(1, 5000) / 100.0 : 0.0;
        const double total = twoDecimals(std::max(0.0, sub - discount));
        const double paid = twoDecimals(total * between(0, 100) / 100.0);
        return Json{{"products", lines},    {"purchaseDate", "2026-03-10T11:00:00.000"}, {"party_id", supplier},
                    {"totalAmount", total}, {"paidAmount", paid}, {"dueAmount", twoDecimals(total - paid)},
                    {"discountAmount", discount},
                    {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", paid}}}).dump()}};
    }
    void purchase() { Api::post("purchase", purchaseBody(any(suppliers))); }
    void purchaseEdit() {
        if (const auto p = pick("id, party_id", "purchases WHERE business_id=1 ORDER BY id"))
            Api::put("purchase/" + QString::number(asInt((*p)["id"])), purchaseBody((*p)["party_id"]));
    }
    void purchaseDelete() {
        if (const auto p = pick("id", "purchases WHERE business_id=1 ORDER BY id"))
            Api::del("purchase/" + QString::number(asInt((*p)["id"])));
    }
    // The purchase history's form: only the lines returned, priced at cost.
    void purchaseReturn() {
        const auto found = pick("d.*, s.productStock", "purchase_details d JOIN stocks s ON s.id=d.stock_id "
                                                       "WHERE d.quantities>0 AND s.productStock>0 ORDER BY d.id");
        if (!found) return;
        const Json& l = *found;
        const Json p = *db->queryOne("SELECT * FROM purchases WHERE id=?", {l["purchase_id"]});
        const double most = std::min(asDouble(l["quantities"]), asDouble(l["productStock"]));
        const double v = rng() % 2 ? most : std::min(most, static_cast<double>(between(1, 5)));
        const double sum = v * asDouble(l["purchase_with_tax"]);
        const double d = asDouble(p["dueAmount"]), paid = asDouble(p["paidAmount"]);
        Api::post("purchases-return", Json{{"purchase_id", std::to_string(asInt(p["id"]))}, {"purchase_detail_id", {l["id"]}},
                                           {"return_qty", {v}}, {"return_amount", {twoDecimals(sum)}},
                                           {"return_date", "2026-03-10T16:00:00.000"},
                                           {"dueAmount", std::max(0.0, d - sum)},
                                           {"paidAmount", std::max(0.0, paid - std::max(0.0, sum - d))},
                                           {"totalAmount", asDouble(p["totalAmount"]) - sum},
                                           {"discountAmount", p["discountAmount"]}});
    }

    // A payment as the party screen takes it: spread over the open invoices,
    // oldest first, the rest against the opening balance, one request a piece.
    void payment(bool supplier) {
        const int64_t party = supplier ? any(suppliers) : any(customers);
        const Json row = *db->queryOne("SELECT due, opening_balance FROM parties WHERE id=?", {party});
        const double due = asDouble(row["due"]);
        if (due <= 0) return;
        double remaining = rng() % 3 == 0 ? due : due * between(1, 100) / 100.0;
        const auto invoices = rows(std::string("SELECT invoiceNumber, dueAmount FROM ") + (supplier ? "purchases" : "sales") +
                                       " WHERE party_id=? AND dueAmount>0 ORDER BY id",
                                   {party});
        const int64_t type = rng() % 3 ? cash : mpesa;
        auto piece = [&](double amount, const Json& invoice) {
            const std::string typed = QString::number(amount, 'f', 2).toStdString();
            Json form = {{"party_id", std::to_string(party)}, {"payment_type_id", std::to_string(type)},
                         {"paymentDate", "2026-03-10T12:00:00.000"}, {"payDueAmount", typed}};
            if (!invoice.is_null()) form["invoiceNumber"] = invoice;
            Api::post("dues", form);
            // A customer's cash comes into the drawer; a supplier is paid
            // from elsewhere.
            if (!supplier && type == cash) drawer.debts.push_back({centsOf(Json(std::stod(typed))), step});
            check("payment piece");
        };
        for (const Json& inv : invoices) {
            if (remaining <= 0.009) break;
            const double owed = asDouble(inv["dueAmount"]);
            const double part = remaining >= owed ? owed : remaining;
            piece(part, inv["invoiceNumber"]);
            remaining -= part;
        }
        if (remaining > 0.009) piece(remaining, nullptr);
    }
    void collect() {
        const auto open = pick("invoiceNumber, dueAmount", "sales WHERE party_id IS NULL AND dueAmount>0 ORDER BY id");
        if (!open) return;
        const Json& s = *open;
        const double amount =
            rng() % 2 ? asDouble(s["dueAmount"]) : std::max(0.01, asDouble(s["dueAmount"]) * between(1, 99) / 100.0);
        const std::string typed = QString::number(amount, 'f', 2).toStdString();
        const int64_t type = rng() % 3 ? cash : mpesa;
        Api::post("collect-invoice-due", Json{{"invoiceNumber", s["invoiceNumber"]}, {"payDueAmount", typed},
                                              {"payment_type_id", type}, {"paymentDate", "2026-03-10T13:00:00"}});
        if (type == cash) drawer.debts.push_back({centsOf(Json(std::stod(typed))), step});
    }
    void moneyEntry() {
        const bool income = rng() % 2;
        const std::string route = income ? "incomes" : "expenses";
        const auto entry = pick("id", route + " ORDER BY id");
        const int kind = entry ? between(0, 3) : 0;
        const double amount = between(1, 500000) / 100.0 + (rng() % 4 == 0 ? 0.004 : 0.0);
        auto& entries = income ? drawer.incomes : drawer.expenses;
        if (kind <= 1) {
            const int64_t type = any(std::vector<int64_t>{cash, cash, mpesa, card});
            const Json made = Api::post(QString::fromStdString(route),
                                        Json{{"amount", amount},
                                             {"payment_type_id", type},
                                             {income ? "incomeDate" : "expenseDate", "2026-03-10T14:00:00"},
                                             {income ? "income_category_id" : "expense_category_id",
                                              income ? incomeCat : expenseCat}})["data"];
            if (type == cash) entries[asInt(made["id"])] = {std::llround(roundTo(amount) * 100.0), step};
        } else if (kind == 2) {
            const int64_t id = asInt((*entry)["id"]);
            Api::put(QString::fromStdString(route + "/" + std::to_string(id)), Json{{"amount", amount}});
            if (entries.count(id)) entries[id].cents = std::llround(roundTo(amount) * 100.0);
        } else {
            const int64_t id = asInt((*entry)["id"]);
            Api::del(QString::fromStdString(route + "/" + std::to_string(id)));
            entries.erase(id);
        }
    }

    // --- the shift ---

    void shiftOpen() {
        if (shift) return;
        const double openingFloat = between(0, 3000000) / 100.0;
        const QString typed = rng() % 2 ? QLocale(QLocale::English).toString(openingFloat, 'f', 2)
                                        : QString::number(openingFloat, 'f', 2);
        shift = Shift{openShift(session, typed), openingFloat, step};
    }
    void shiftClose() {
        if (!shift) return;
        const int64_t want = std::llround(shift->openingFloat * 100.0) + drawer.since(shift->openedStep);
        const int64_t counted = std::max<int64_t>(0, want + (rng() % 3 ? 0 : between(-5000, 5000)));
        const ClosedShift c = closeShift(session, shift->id, QString::number(counted / 100.0, 'f', 2), "counted");
        EXPECT_EQ(std::llround(c.expected * 100.0), want);
        EXPECT_EQ(std::llround(c.variance * 100.0), counted - want);
        const Json row = *db->queryOne("SELECT opening_float, cash_in, cash_out, expected_cash, counted_cash, variance "
                                       "FROM shifts WHERE id=?",
                                       {shift->id});
        EXPECT_EQ(centsOf(row["expected_cash"]), want);
        EXPECT_EQ(centsOf(row["opening_float"]) + centsOf(row["cash_in"]) - centsOf(row["cash_out"]), want);
        EXPECT_EQ(centsOf(row["variance"]), counted - want) << Json(row).dump();
        shift.reset();
    }

    // The drawer's expected cash, for the day and for the open shift, is the
    // float and the cash movements the test summed as it made them.
    void checkDrawer() {
        if (::testing::Test::HasFailure()) return;
        const int64_t dayWant = std::llround(dayFloat * 100.0) + drawer.since(-1);
        const int64_t dayGot = std::llround(loadDayFigures(*db, 1, QDate(2026, 3, 10)).expected(dayFloat) * 100.0);
        if (dayGot != dayWant)
            ADD_FAILURE() << "the day end expects " << dayGot << " cents, the movements give " << dayWant;
        if (!shift) return;
        const int64_t want = std::llround(shift->openingFloat * 100.0) + drawer.since(shift->openedStep);
        const ShiftView v = loadShiftView(*db, 1);
        ASSERT_TRUE(v.open);
        const int64_t got = std::llround(v.takings.expected(shift->openingFloat) * 100.0);
        if (got != want) ADD_FAILURE() << "the shift expects " << got << " cents, the movements give " << want;
    }
    // Edits of a party: the whole row sent back as read (its due unchanged),
    // or a new balance for a party with nothing unpaid.
    void partyEdit() {
        const int64_t id = rng() % 2 ? any(customers) : any(suppliers);
        Json row = *db->queryOne("SELECT name, phone, type, due, email FROM parties WHERE id=?", {id});
        if (rng() % 2) row["due"] = QString::number(asDouble(row["due"]) + between(0, 50000) / 100.0, 'f', 2).toStdString();
        Api::put("parties/" + QString::number(id), row);
    }

    // --- what must hold after every request ---

    // The checks run in SQL and answer only what is wrong, so they stay cheap
    // when run after every request.
    void expectNone(const std::string& what, const std::string& sql, const Args& args = {}) {
        const auto wrong = rows(sql, args);
        if (!wrong.empty()) ADD_FAILURE() << what << ": " << Json(wrong).dump();
    }
    static std::string offCent(const std::string& column) {
        return "ABS(" + column + "*100-ROUND(" + column + "*100))>1e-6";
    }

    void check(const std::string& after) {
        SCOPED_TRACE("after " + after + " (operation " + std::to_string(step) + ")");
        if (::testing::Test::HasFailure()) return; // the first failure tells the story

        // The day sums the reports read: what the lines add up to now, to the cent.
        if (const auto apart = test::daySumsApartFromLines(*db); !apart.empty())
            ADD_FAILURE() << "day sums apart from the lines: " << Json(apart).dump();

        // Each balance: what is left of the opening balance plus the party's unpaid documents.
        expectNone("a balance apart from its documents",
                   "SELECT p.id, p.type, p.due, p.opening_balance, o.c owed FROM parties p LEFT JOIN "
                   "(SELECT party_id, SUM(ROUND(dueAmount*100)) c FROM (SELECT party_id, dueAmount FROM sales UNION ALL "
                   "SELECT party_id, dueAmount FROM purchases) GROUP BY party_id) o ON o.party_id=p.id "
                   "WHERE p.business_id=1 AND (" + offCent("p.due") + " OR " + offCent("p.opening_balance") +
                       " OR ROUND(p.due*100) <> ROUND(p.opening_balance*100)+COALESCE(o.c,0))");

        // The cash: where it started and every movement since.
        expectNone("the cash apart from its movements",
                   "SELECT b.remainingShopBalance have, ? + "
                   "(SELECT TOTAL(ROUND(paidAmount*100)) FROM sales WHERE business_id=b.id) "
                   "- (SELECT TOTAL(ROUND(paidAmount*100)) FROM purchases WHERE business_id=b.id) "
                   "+ (SELECT TOTAL(ROUND(amount*100)) FROM incomes WHERE business_id=b.id) "
                   "- (SELECT TOTAL(ROUND(amount*100)) FROM expenses WHERE business_id=b.id) "
                   "+ (SELECT TOTAL(CASE WHEN p.type='Supplier' THEN -ROUND(d.payDueAmount*100) ELSE ROUND(d.payDueAmount*100) END) "
                   "   FROM due_collects d LEFT JOIN parties p ON p.id=d.party_id WHERE d.business_id=b.id) want "
                   "FROM businesses b WHERE b.id=1 AND (" + offCent("b.remainingShopBalance") +
                       " OR ROUND(b.remainingShopBalance*100) <> want)",
                   {cashStart});

        // Each document: its total is what it was made with less what came
        // back; what is unpaid, paid and paid since adds up to its total; a
        // document returned in full is worth nothing; and every line
        // returned in full gave back its share of the total, to the cent.
        for (const char* kind : {"S", "P"}) {
            const bool isSale = std::string(kind) == "S";
            const std::string doc = isSale ? "sales" : "purchases", fk = isSale ? "sale_id" : "purchase_id",
                              lines = isSale ? "sale_details" : "purchase_details",
                              back = isSale ? "sale_return_details" : "purchase_return_details",
                              lineKey = isSale ? "sale_detail_id" : "purchase_detail_id",
                              made = isSale ? "'S'" : "'P'";
            // A line's worth as made: a return takes its share of the line's
            // discount with the units, so the line no longer holds it.
            const std::string perLine =
                "SELECT l.id, l." + fk + " doc, l.quantities, ml.net net, TOTAL(ROUND(r.return_amount*100)) back FROM " +
                lines + " l JOIN made_lines ml ON ml.kind=" + made + " AND ml.id=l.id LEFT JOIN " + back + " r ON r." +
                lineKey + "=l.id GROUP BY l.id";
            expectNone(std::string(isSale ? "a sale" : "a purchase") + " that does not add up",
                       "WITH ln AS (" + perLine + "), per AS (SELECT doc, SUM(back) back, SUM(quantities>1e-9) open, "
                       "MIN(quantities) least FROM ln GROUP BY doc), later AS (SELECT " + fk + " doc, "
                       "SUM(ROUND(payDueAmount*100)) c FROM due_collects WHERE " + fk + " IS NOT NULL GROUP BY " + fk + ") "
                       "SELECT x.id, x.totalAmount, x.paidAmount, x.dueAmount, m.total made, per.back, later.c later "
                       "FROM " + doc + " x LEFT JOIN made m ON m.kind=? AND m.id=x.id LEFT JOIN per ON per.doc=x.id "
                       "LEFT JOIN later ON later.doc=x.id WHERE m.total IS NULL OR " + offCent("x.totalAmount") + " OR " +
                           offCent("x.paidAmount") + " OR " + offCent("x.dueAmount") +
                           " OR ROUND(x.totalAmount*100) <> m.total-COALESCE(per.back,0) OR x.dueAmount<0 "
                           "OR ROUND(x.dueAmount*100)+ROUND(x.paidAmount*100)+COALESCE(later.c,0) <> ROUND(x.totalAmount*100) "
                           "OR per.least<-1e-9 OR (per.open=0 AND ROUND(x.totalAmount*100)<>0)",
                       {kind});
            expectNone(std::string("a line of ") + (isSale ? "a sale" : "a purchase") + " returned in full for another amount",
                       "WITH ln AS (" + perLine + "), nets AS (SELECT doc, SUM(net) nets FROM ln GROUP BY doc) "
                       "SELECT ln.*, nets.nets, m.total FROM ln JOIN nets ON nets.doc=ln.doc JOIN made m ON m.kind=? AND "
                       "m.id=ln.doc WHERE ln.quantities<=1e-9 AND nets.nets>0 AND ABS(ln.back-ln.net*m.total/nets.nets)>2",
                       {kind});
        }
    }

    // Totals of each document as made, in cents, kept beside the store's
    // tables: a document can change only until its first return.
    void remember() {
        db->run("INSERT OR REPLACE INTO made SELECT 'S', id, ROUND(totalAmount*100) FROM sales "
                "WHERE id NOT IN (SELECT sale_id FROM sale_returns)");
        db->run("INSERT OR REPLACE INTO made SELECT 'P', id, ROUND(totalAmount*100) FROM purchases "
                "WHERE id NOT IN (SELECT purchase_id FROM purchase_returns)");
        db->run("INSERT OR REPLACE INTO made_lines SELECT 'S', id, price*quantities-discount FROM sale_details "
                "WHERE sale_id NOT IN (SELECT sale_id FROM sale_returns)");
        db->run("INSERT OR REPLACE INTO made_lines SELECT 'P', id, purchase_with_tax*quantities FROM purchase_details "
                "WHERE purchase_id NOT IN (SELECT purchase_id FROM purchase_returns)");
    }

    // The cash movements of the drawer as the test made them, in cents, each
    // with the step that recorded it.
    struct Move {
        int64_t cents = 0;
        int step = 0;
    };
    struct Drawer {
        std::map<int64_t, Move> sales;          // by sale: the cash it kept
        std::multimap<int64_t, Move> refunds;   // by sale: cash handed back for its returns
        std::vector<Move> debts;                // customers' debt payments in cash
        std::map<int64_t, Move> incomes, expenses; // by entry, those paid in cash
        // In minus out, of the moves recorded from `fromStep` on.
        int64_t since(int fromStep) const {
            int64_t sum = 0;
            auto add = [&](const Move& m, int sign) {
                if (m.step >= fromStep) sum += sign * m.cents;
            };
            for (const auto& [id, m] : sales) add(m, 1);
            for (const Move& m : debts) add(m, 1);
            for (const auto& [id, m] : incomes) add(m, 1);
            for (const auto& [id, m] : expenses) add(m, -1);
            for (const auto& [id, m] : refunds) add(m, -1);
            return sum;
        }
    };
    struct Shift {
        int64_t id = 0;
        double openingFloat = 0;
        int openedStep = 0;
    };
    // The cash rows of a sale's body, in cents.
    int64_t cashRows(const Json& body) const {
        const Json rows = body["payment_types"].is_string() ? Json::parse(body["payment_types"].get<std::string>())
                                                            : body["payment_types"];
        int64_t sum = 0;
        for (const Json& r : rows)
            if (asInt(r["payment_type_id"]) == cash) sum += std::llround(roundTo(asDouble(r["amount"])) * 100.0);
        return sum;
    }

    std::mt19937 rng;
    std::vector<int64_t> customers, suppliers;
    int64_t expenseCat = 0, incomeCat = 0, cashStart = 0, card = 0;
    int step = 0;
    TlSession session;
    double dayFloat = 0;
    Drawer drawer;
    std::optional<Shift> shift;
    int splitTillSales = 0, refundsInShifts = 0;
};

TEST_P(LedgerTest, every_balance_and_the_cash_add_up_to_the_cent_after_each_request) {
    struct Op {
        const char* name;
        int weight;
        std::function<void()> run;
    };
    const std::vector<Op> ops = {
        {"sale", 10, [&] { sale(); }},
        {"till sale", 14, [&] { tillSale(); }},
        {"shift open", 4, [&] { shiftOpen(); }},
        {"shift close", 2, [&] { shiftClose(); }},
        {"sale edit", 3, [&] { saleEdit(); }},
        {"sale delete", 2, [&] { saleDelete(); }},
        {"customer return", 10, [&] { saleReturn(); }},
        {"purchase", 9, [&] { purchase(); }},
        {"purchase edit", 3, [&] { purchaseEdit(); }},
        {"purchase delete", 3, [&] { purchaseDelete(); }},
        {"supplier return", 6, [&] { purchaseReturn(); }},
        {"customer payment", 10, [&] { payment(false); }},
        {"supplier payment", 7, [&] { payment(true); }},
        {"walk-in payment", 4, [&] { collect(); }},
        {"expense or income", 7, [&] { moneyEntry(); }},
        {"party edit", 5, [&] { partyEdit(); }},
    };
    // The refusals a random request may meet; anything else is a fault.
    const std::set<QString> expected = {
        "This sale has returns and cannot be changed.",
        "This sale has debt payments on record and cannot be changed.",
        "This sale has debt payments on record and cannot be deleted.",
        "This purchase has returns and cannot be changed.",
        "This purchase has debt payments on record and cannot be changed.",
        "This purchase has debt payments on record and cannot be deleted.",
        "Some of this purchase has already been sold, so it cannot be changed.",
        "Some of this purchase has already been sold, so it cannot be deleted.",
        "Not enough stock left to return that quantity.",
        "Cannot update due while there are pending sales or purchases.",
    };
    int total = 0;
    for (const Op& op : ops) total += op.weight;
    std::map<std::string, int> done;
    for (step = 0; step < 1000 && !HasFailure(); ++step) {
        // One second a step: what a step records is after what the one
        // before it did, as a shift's window on the times of recording needs.
        setNow(QDateTime::fromString(test::kTestNow, "yyyy-MM-dd HH:mm:ss").addSecs(step).toString("yyyy-MM-dd HH:mm:ss"));
        int pick = between(1, total);
        const Op* op = &ops.front();
        for (const Op& o : ops)
            if ((pick -= o.weight) <= 0) {
                op = &o;
                break;
            }
        try {
            op->run();
            ++done[op->name];
        } catch (const ApiException& e) {
            if (!expected.count(e.message()) && !e.message().contains(": only "))
                ADD_FAILURE() << op->name << " refused: " << e.message().toStdString();
        }
        remember();
        check(op->name);
        SCOPED_TRACE("after " + std::string(op->name) + " (operation " + std::to_string(step) + ")");
        checkDrawer();
    }
    shiftClose();
    for (const Op& op : ops) EXPECT_GT(done[op.name], 0) << op.name << " never went through";
    EXPECT_GT(splitTillSales, 0) << "no till sale was paid more than one way";
    EXPECT_GT(refundsInShifts, 0) << "no cash went back for a return during a shift";
    EXPECT_EQ(integrity(*db), "ok");
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerTest, ::testing::Values(7u, 2024u, 90210u));

// Part packs at any price leave a total with a fraction of a cent
// (5,118.265 here); the change must come from the total the sale records
// (5,118.27), so the cash row and the change add up to the cash tendered.
TEST(TillCashAndChange, the_cash_row_and_the_change_add_up_to_the_cash_tendered) {
    TillSale t;
    t.payTypes = {Json{{"id", 1}, {"name", "Cash"}}, Json{{"id", 2}, {"name", "M-Pesa"}}};
    t.resetPays();
    for (const auto& [qty, unit] : {std::pair{3.0, 1665.35}, std::pair{1.25, 268.38}}) {
        TillLineFields f;
        f.productId = 1;
        f.name = "Paracetamol 500mg";
        f.qty = qty;
        f.price = f.retail = unit;
        t.lines.emplace_back(f);
    }
    t.billDiscText = "213.26";
    t.syncCash("2026-03-10");
    t.typePay(0, "5200");
    t.syncCash("2026-03-10");
    t.addPay(2, "M-Pesa", 15.22);
    t.syncCash("2026-03-10");
    ASSERT_FALSE(saleRefusal(t));

    const Json body = saleRequest(t, Json::array(), "2026-03-10T09:30:35");
    int64_t cashRow = 0;
    for (const Json& r : Json::parse(body["payment_types"].get<std::string>()))
        if (asInt(r["payment_type_id"]) == 1) cashRow += centsOf(r["amount"]);
    EXPECT_EQ(cashRow + centsOf(body["change_amount"]), 520000) << body.dump();
    EXPECT_EQ(centsOf(body["paidAmount"]) + centsOf(body["change_amount"]), 521522) << body.dump();
}

} // namespace
} // namespace tillora
