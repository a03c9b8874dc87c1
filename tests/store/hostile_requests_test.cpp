// Every route against requests a careless or hostile client could send: each
// must be answered with a status and a message, and a refused one must leave
// the database exactly as it was.
#include "store/sales_fixture.h"

#include "store/api_config.h"
#include "store/offline_api.h"

#include <QCryptographicHash>

#include <sqlite3.h>

namespace tillora {
namespace {

// A fingerprint of every row of every table (the till's search index is left
// out: it is kept from the products, which are in).
QByteArray databaseFingerprint(Db& db) {
    // Rows are fed in a fixed order, tables by name and rows by key, because the same content read
    // in another order would give another hash.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A table without rowid (the day sums) is read in the order of its key.
    for (const Json& t : db.query("SELECT name, sql LIKE '%WITHOUT ROWID' AS keyed FROM sqlite_master WHERE "
                                  "type='table' AND name NOT LIKE 'product\\_search%' ESCAPE '\\' ORDER BY name")) {
        const std::string name = asText(t["name"]);
        // Ordering by rowid would be an SQL error on a table that has none, hence the empty clause
        // for those.
        const std::string order = asInt(t["keyed"]) ? "" : " ORDER BY rowid";
        // The hostile bodies contain broken UTF-8 that may end up in a row, and dump throws on
        // that by default. The replace handler writes a substitute character instead, so the
        // fingerprint can still be taken.
        for (const Json& row : db.query("SELECT * FROM \"" + name + "\"" + order))
            hash.addData(QByteArray::fromStdString(row.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
    return hash.result();
}

// Builds the bodies sent to each route. Their order matters: the caller recognises the
// form-encoded one by its index 6 and gives it a different content type, so new bodies belong at
// the end.
std::vector<QByteArray> hostileBodies() {
    const std::string longText(5000, 'x');
    Json wrongTypes = Json::object();
    Json numbers = Json::object();
    // Field names gathered from many routes go into one body, so a route finds its own fields
    // among them whatever it reads.
    for (const char* field : {"products", "saleDate", "purchaseDate", "party_id", "dueAmount", "paidAmount", "totalAmount",
                              "payment_types", "sale_id", "purchase_id", "sale_detail_id", "purchase_detail_id",
                              "return_qty", "return_amount", "payDueAmount", "invoiceNumber", "name", "phone", "email",
                              "password", "rate", "tax_ids", "unitName", "categoryName", "productName", "amount",
                              "expense_category_id", "income_category_id", "companyName", "qty", "batch_no", "due",
                              "visibility", "code", "current_password"}) {
        // An array holding an object holding an array: neither text, number nor a plain list of
        // ids, and a null lies at the bottom.
        wrongTypes[field] = Json::array({Json::object({{"x", Json::array({1, nullptr})}})});
        // Still a finite double, so it passes as valid JSON, but it is far outside what a 64-bit
        // integer can hold.
        numbers[field] = -1e308;
    }
    // Mixes plausible dates and a party with broken lines: a product id no integer can hold, a
    // negative quantity, an object as batch number, then text and null where a line should be.
    Json lines = {{"products", Json::array({{{"product_id", 1e300}, {"quantities", -5}, {"batch_no", Json::object()}},
                                            "not a line", nullptr})},
                  {"saleDate", "2026-03-10"}, {"purchaseDate", "2026-03-10"}, {"party_id", "1"},
                  {"payment_types", Json::array({"cash", Json::object({{"payment_type_id", "DROP TABLE sales"}})})}};
    // Text of 5000 characters also stands in places where a date or a list is expected, so length
    // and wrong type are tried together.
    Json longs = {{"name", longText}, {"email", longText + "@x.ke"}, {"phone", longText}, {"invoiceNumber", longText},
                  {"saleDate", longText}, {"products", longText}};
    // Besides the generated ones there are an empty body, JSON with invalid UTF-8, a form body
    // with odd brackets, a huge index and broken percent escapes, and one that asks for a delete
    // through _method.
    return {
        QByteArray(),
        QByteArray::fromStdString(wrongTypes.dump()),
        QByteArray::fromStdString(numbers.dump()),
        QByteArray::fromStdString(lines.dump()),
        QByteArray::fromStdString(longs.dump()),
        QByteArray("{\"name\":\"\xff\xfe\xc3\x28\",\"phone\":\"07\xe2\x82\",\"saleDate\":\"\xf0\x28\x8c\x28\"}"),
        QByteArray("a[b]=1&a=2&products[0][product_id]=x&sale_detail_id[99999999999999999999]=1&%zz=%"),
        QByteArray("{\"_method\":\"delete\",\"id\":1}"),
    };
}

class HostileRequestsTest : public test::ShopTest {};

TEST_F(HostileRequestsTest, every_route_answers_and_a_refusal_changes_nothing) {
    // Some history for the routes to trip over.
    Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 5, customer));

    // Built once, because the same eight bodies are sent for each combination of route, method and
    // tail.
    const auto bodies = hostileBodies();
    int tried = 0, refused = 0, failed = 0;
    // The fingerprint is read again only when something may have changed: a
    // request that changed no row at all (SQLite counts every row changed,
    // rolled back or not) left the database as it was.
    QByteArray known = databaseFingerprint(*db);
    // Taking the names from the route table means a newly added route is covered without a change
    // here. Each name makes 5 methods x 4 tails x 8 bodies = 160 requests.
    for (const auto& route : OfflineApi::routeTable()) {
        const std::string name = route.name;
        if (name == "sign-out" || name == "business-delete") continue; // they end the session under test
        for (const std::string method : {"GET", "POST", "PUT", "DELETE", "PATCH"}) {
            // No id, an id that may exist, one that is not a number, and one too large for 64
            // bits.
            for (const std::string tail : {"", "/1", "/abc", "/99999999999999999999"}) {
                for (size_t b = 0; b < bodies.size(); ++b) {
                    HttpRequest r;
                    r.method = method;
                    r.url = QUrl(QString::fromStdString(std::string(kBaseUrl) + "api/v1/" + name + tail +
                                                        "?page=-7&search=%27%22&from_date=x&duration=y&party_id=zz"));
                    // Body 6 is form data, so the helper is called with false and the matching
                    // Content-Type is added below. Sent as JSON, it would not reach the form
                    // parser.
                    r.headers = Api::headers(b != 6);
                    if (b == 6) r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
                    r.body = bodies[b];
                    // Read right before the dispatch, so the difference afterwards belongs to this
                    // one request.
                    const int64_t changesBefore = sqlite3_total_changes64(db->raw());
                    // The request goes straight to the dispatcher, so the status and raw body can
                    // be inspected even for a refusal.
                    const HttpResponse res = OfflineApi::instance().dispatch(r);
                    const bool moved = sqlite3_total_changes64(db->raw()) != changesBefore;
                    ++tried;
                    // Names the exact combination, since a failure among so many requests could
                    // not be found again without it.
                    const std::string where = method + " " + name + tail + " body " + std::to_string(b);
                    // A 500 is accepted as an answer here and counted below; what must not happen
                    // is a status outside this list or an exception that escapes the dispatcher.
                    ASSERT_TRUE(res.status == 200 || res.status == 400 || res.status == 401 || res.status == 404 ||
                                res.status == 406 || res.status == 422 || res.status == 500)
                        << where << " -> " << res.status;
                    if (res.status == 200) {
                        // An accepted request may write, so the state it leaves becomes the
                        // baseline for later refusals. Without this, the next refusal that touched
                        // a row would be blamed for the earlier change.
                        if (moved) known = databaseFingerprint(*db);
                        continue;
                    }
                    ++refused;
                    if (res.status == 500) {
                        ++failed;
                        // Prints the failing combinations when the environment variable is set;
                        // the summary at the end gives their number alone.
                        if (getenv("HOSTILE_SHOW_FAILED")) std::fprintf(stderr, "500: %s\n", where.c_str());
                    }
                    // With exceptions turned off, a body that is not JSON gives a discarded value.
                    // That is no object, so the check below fails with the text shown.
                    const Json answer = Json::parse(res.body.toStdString(), nullptr, false);
                    ASSERT_TRUE(answer.is_object() && (answer.contains("message") || answer.contains("error")))
                        << where << " -> " << res.body.left(200).toStdString();
                    // Rows were touched on the way to a refusal, so the work has to have been
                    // rolled back in full. The fingerprint must equal the last accepted state, not
                    // merely show the same number of rows.
                    if (moved) {
                        ASSERT_EQ(databaseFingerprint(*db), known)
                            << where << " changed the database and answered " << res.status;
                    }
                }
            }
        }
    }
    // After all the accepted and rolled back writes the database file itself must still be sound.
    EXPECT_EQ(integrity(*db), "ok");
    std::printf("hostile requests: %d tried, %d refused, %d of them failed with 500\n", tried, refused, failed);
}

// The paged list of an answer, wherever the route puts it.
const Json* envelopeIn(const Json& answer) {
    // Lists are not searched, so rows inside a page can't be mistaken for the envelope.
    if (!answer.is_object()) return nullptr;
    // current_page marks the envelope. The pointer leads into the answer passed in, so that answer
    // has to outlive its use.
    if (answer.contains("current_page")) return &answer;
    // Goes down into each nested object and stops at the first envelope found, which covers a list
    // under "data" as well as one beside report totals.
    for (const auto& [key, value] : answer.items())
        if (const Json* found = envelopeIn(value)) return found;
    return nullptr;
}

// A page number of any size, sign or spelling gives a page; none may reach
// the page arithmetic unchecked (the sanitizer build stops on an overflow).
TEST_F(HostileRequestsTest, a_page_number_of_any_size_gives_a_page) {
    // One sale gives the sales lists something to show on page 1, so an empty page further on is
    // due to the page number.
    Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 5, customer));
    // Lists and reports are both here because each answers with a paged envelope and takes the
    // page number from the request.
    const std::vector<std::string> routes = {
        "sales",         "purchase",           "dues",          "dues-list",          "invoice-wise-dues",
        "expenses",      "incomes",            "products",      "stocks",             "stocks-with-product",
        "sales-report",  "purchase-report",    "due-collects-report", "loss-profit-report", "income-report",
        "expense-report", "sales-return-report", "purchase-return-report"};
    struct Case {
        std::string page;
        // Two kinds of expectation share this field: an exact page, or 0 when the page just has to
        // lie beyond the data.
        int64_t shown; // the current_page answered; 0: any page past the last
    };
    // The first two are the largest 64-bit integer and its neighbour, where adding one or
    // multiplying by a page size would overflow. 922337203685477580 is a tenth of that limit, so
    // times ten it just fits. Numbers below 1 and text that is no whole number, "1e3" included,
    // give page 1, while "2" is kept although there may be nothing on it.
    const std::vector<Case> pages = {{"9223372036854775807", 0}, {"9223372036854775806", 0},
                                     {"922337203685477580", 0},  {"99999999999999999999", 0},
                                     {"-9223372036854775808", 1}, {"-99999999999999999999", 1},
                                     {"0", 1},                    {"-1", 1},
                                     {"abc", 1},                  {"1e3", 1},
                                     {"", 1},                     {"2", 2}};
    for (const std::string& route : routes) {
        for (const Case& c : pages) {
            const std::string where = route + "?page=" + c.page;
            // Declared outside the assertion because the envelope pointer taken below leads into
            // it.
            Json answer;
            ASSERT_NO_THROW(answer = Api::get(QString::fromStdString(where))) << where;
            const Json* env = envelopeIn(answer);
            // Stops the test here, since the lines that follow dereference the pointer.
            ASSERT_NE(env, nullptr) << where;
            const int64_t current = asInt((*env)["current_page"]);
            // For an exact page the number is all that is compared; the checks below apply to
            // pages beyond the data.
            if (c.shown > 0) {
                EXPECT_EQ(current, c.shown) << where;
                continue;
            }
            // The exact number an oversized page is brought down to is left open, as long as it
            // stays far past the data.
            EXPECT_GT(current, 1000000) << where;
            // A page past the end is a normal answer, not an error: no rows, no range and no next
            // link.
            EXPECT_TRUE((*env)["data"].empty()) << where;
            EXPECT_TRUE((*env)["from"].is_null() && (*env)["to"].is_null()) << where;
            EXPECT_TRUE((*env)["next_page_url"].is_null()) << where;
            // The link back must be exactly one less than the page shown, so it has to be built
            // from the same checked number and not from the text that was sent.
            EXPECT_EQ(asText((*env)["prev_page_url"]), asText((*env)["path"]) + "?page=" + std::to_string(current - 1))
                << where;
        }
    }
}

// An amount too large to count in cents is still compared as the largest: a
// payment of 1e300 is more than any balance, a sale of 1e300 on credit is
// over any limit.
TEST_F(HostileRequestsTest, an_amount_past_any_count_of_cents_is_still_too_much) {
    // The limit of 100 leaves room above the 50 already owed, so the small credit sale below
    // passes (50 + 6 = 56) and the huge one can fail on its amount.
    db->run("UPDATE parties SET credit_limit=100, due=50, opening_balance=50 WHERE id=?", {customer});
    // 10 sold and 4 paid leaves the 6.00 that the refusal message quotes.
    const Json credit =
        Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 4, customer))["data"]["invoiceNumber"];
    // The same sale without a customer, for the walk-in route.
    const Json walkIn = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 4))["data"]["invoiceNumber"];
    struct Case {
        std::string path;
        Json body;
        // Empty means that any refusal will do, as for the sale on credit, whose message is not
        // fixed here.
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"dues", Json{{"party_id", customer}, {"invoiceNumber", credit}, {"payDueAmount", 1e300}},
         "Invoice due is 6.00. You can not pay more then the invoice due amount."},
        {"dues", Json{{"party_id", customer}, {"payDueAmount", 1e300}}, "You can pay only 50.00, without selecting an invoice."},
        {"collect-invoice-due", Json{{"invoiceNumber", walkIn}, {"payDueAmount", 1e300}},
         "Invoice due is 6.00. You cannot pay more than the invoice due amount."},
        {"sales", sale(Json::array({line(amoxil, nullptr, 1)}), 1e300, 0, customer), ""},
    };
    for (const Case& c : cases) {
        // Taken for each case, so a change is pinned to the request that made it.
        const QByteArray before = databaseFingerprint(*db);
        try {
            Api::post(QString::fromStdString(c.path), c.body);
            // Reaching this line means nothing was thrown. The failure doesn't end the test, so
            // the fingerprint is still compared and shows whether something was written as well.
            ADD_FAILURE() << c.path << " " << c.body.dump() << " was accepted";
        } catch (const ApiException& e) {
            // Other exception types are not caught, so a refusal of the wrong kind fails the test
            // too.
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(e.message(), c.refusal) << c.path;
            }
        }
        EXPECT_EQ(databaseFingerprint(*db), before) << c.path;
    }
}

// The routes hold numbers to the limits the forms hold to: a negative stock
// or a price of 2e13 is refused with the figure named, and nothing is written.
TEST_F(HostileRequestsTest, numbers_outside_the_shared_limits_are_refused_and_write_nothing) {
    // The purchase cases need a valid supplier and the expense case a valid category; with either
    // missing, the refusal could come from that and not from the number.
    const int64_t supplier =
        insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Dawa Ltd', '0700111222', 'Supplier')");
    const int64_t rent = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Rent')");
    const std::string product = "products/" + std::to_string(amoxil);
    // Builds a purchase that adds up, 5 x 10 = 50 with nothing paid, and then lays the changes
    // over it. Each case thus differs from a consistent request in a single figure, and the
    // message must name that one.
    auto purchase = [&](const Json& changes, const Json& lineChanges) {
        Json l = {{"product_id", amoxil}, {"batch_no", "P1"}, {"quantities", 5}, {"purchase_without_tax", 10},
                  {"purchase_with_tax", 10}, {"sales_price", 15}};
        // update replaces the keys given and keeps the others, for the line here and for the body
        // below.
        l.update(lineChanges);
        Json body = {{"party_id", supplier}, {"purchaseDate", "2026-03-10"}, {"totalAmount", 50}, {"paidAmount", 0},
                     {"dueAmount", 50}, {"products", Json::array({l})}};
        body.update(changes);
        return body;
    };
    struct Case {
        std::string method, path;
        Json body;
        QString refusal;
    };
    // Quantities and prices run from 0 to 10,000,000, amounts of money go up to 1,000,000,000, a
    // rate up to 100, and a balance may be negative down to -1,000,000,000. The limit holds for a
    // number sent as text too, as "1e15" shows. In a purchase the message names the product, since
    // there can be several lines.
    const std::vector<Case> cases = {
        {"POST", "products", Json{{"productName", "Zinc"}, {"productStock", -7}}, "The quantity cannot be below 0."},
        {"POST", "products", Json{{"productName", "Zinc"}, {"sales_price", 2e13}},
         "The sale price cannot be above 10,000,000."},
        {"PUT", product, Json{{"purchase_with_tax", -80}}, "The cost price cannot be below 0."},
        {"PUT", product, Json{{"alert_qty", "1e15"}}, "The reorder level cannot be above 10,000,000."},
        {"POST", "stock-update/" + std::to_string(amoxil), Json{{"qty", -7}}, "The quantity cannot be below 0."},
        {"POST", "purchase", purchase(Json::object(), {{"purchase_without_tax", 2e13}}),
         "The cost price of Amoxicillin 250mg cannot be above 10,000,000."},
        {"POST", "purchase", purchase(Json::object(), {{"quantities", 1e15}}),
         "The quantity of Amoxicillin 250mg cannot be above 10,000,000."},
        {"POST", "purchase", purchase({{"paidAmount", 2e9}}, Json::object()), "The amount paid cannot be above 1,000,000,000."},
        {"POST", "expenses", Json{{"expense_category_id", rent}, {"amount", 1e25}},
         "The amount cannot be above 1,000,000,000."},
        {"POST", "taxes", Json{{"name", "VAT"}, {"rate", 160}}, "The rate cannot be above 100."},
        {"PUT", "parties/" + std::to_string(customer), Json{{"due", -2e9}},
         "The balance cannot be below -1,000,000,000."},
    };
    // The full body goes into the trace because several cases share one route and differ in a
    // single field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body.dump());
        const QByteArray before = databaseFingerprint(*db);
        try {
            if (c.method == "POST")
                Api::post(QString::fromStdString(c.path), c.body);
            else
                Api::put(QString::fromStdString(c.path), c.body);
            // Without this a request that was let through would raise nothing and could pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        // Compared after an accepted request as well as after a refused one, so a partial write
        // shows in either case.
        EXPECT_EQ(databaseFingerprint(*db), before);
    }
    // The edges themselves are taken.
    Api::put(QString::fromStdString(product), Json{{"sales_price", 10000000}, {"productStock", 0}});
    Api::post("taxes", Json{{"name", "Full"}, {"rate", 100}});
}

// Every id in a body that names a row must name one of the caller's own
// rows (or a shared one): a link to another pharmacy's VAT rate, payment
// method or category is refused and nothing is written.
TEST_F(HostileRequestsTest, a_link_to_another_pharmacys_row_is_refused) {
    // The inserts below name this pharmacy as business 2, so the test relies on it being the
    // second row.
    db->run("INSERT INTO businesses (companyName) VALUES ('Elsewhere')");
    const int64_t theirTax = insert("INSERT INTO taxes (business_id, name, rate) VALUES (2, 'Their VAT', 16)");
    const int64_t theirPay = insert("INSERT INTO payment_types (business_id, name) VALUES (2, 'Their till')");
    const int64_t theirExpense = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (2, 'Rent')");
    const int64_t theirIncome = insert("INSERT INTO income_categories (business_id, categoryName) VALUES (2, 'Fees')");
    // A NULL business_id marks a row that every pharmacy may use. These rows make sure the
    // ownership check doesn't shut them out.
    const int64_t sharedTax = insert("INSERT INTO taxes (business_id, name, rate) VALUES (NULL, 'VAT', 16)");
    const int64_t sharedPay = insert("INSERT INTO payment_types (business_id, name) VALUES (NULL, 'Card')");
    const int64_t ownExpense = insert("INSERT INTO expense_categories (business_id, categoryName) VALUES (1, 'Rent')");
    const int64_t ownIncome = insert("INSERT INTO income_categories (business_id, categoryName) VALUES (1, 'Fees')");
    const int64_t supplier =
        insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Dawa Ltd', '0733000111', 'Supplier')");
    // Gives the customer an opening balance, so the payments of 5 below fail on the payment method
    // or not at all.
    db->run("UPDATE parties SET due=50, opening_balance=50 WHERE id=?", {customer});
    // Supplies the record that the PUT cases edit; the expense and income below do the same for
    // their routes.
    const int64_t saleId = asInt(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10))["data"]["id"]);
    // Leaves 6 owing, so the collection of 1 is within the due and can be refused for the foreign
    // payment method alone.
    const Json walkIn = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 4))["data"]["invoiceNumber"];
    const int64_t expense =
        asInt(Api::post("expenses", Json{{"amount", 5}, {"expense_category_id", ownExpense}})["data"]["id"]);
    const int64_t income = asInt(Api::post("incomes", Json{{"amount", 5}, {"income_category_id", ownIncome}})["data"]["id"]);

    // Takes the body by value, so the shared templates below stay unchanged from case to case.
    const auto withField = [](Json body, const char* key, const Json& value) {
        body[key] = value;
        return body;
    };
    // A valid sale, paid in full; each case changes one link in it.
    const Json aSale = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
    Json unpaidList = aSale;
    // With the list emptied, the payment_type_id set on the body itself is the one that has to be
    // checked.
    unpaidList["payment_types"] = Json::array();
    // The payment list names the caller's own cash. A foreign payment_type_id beside it must be
    // refused even so.
    const Json aPurchase = {{"products", Json::array({{{"product_id", paracetamol}, {"quantities", 1}, {"batch_no", "P1"}}})},
                            {"purchaseDate", "2026-03-10"},
                            {"party_id", supplier},
                            {"totalAmount", 5},
                            {"paidAmount", 5},
                            {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 5}}})}};
    const QString tax = QStringLiteral("The chosen VAT rate was not found.");
    const QString payment = QStringLiteral("The chosen payment method was not found.");
    const QString category = QStringLiteral("The chosen category was not found.");
    const std::string saleAt = "sales/" + std::to_string(saleId);
    struct Case {
        std::string method, path;
        Json body;
        QString refusal; // empty: accepted
    };
    // Covers creating and editing, since an edit could bring in a foreign link after a valid
    // start. One id is sent as text to show that the check doesn't depend on the type. The
    // category id raised by 1000 stands for a row that is missing, and it gets the same answer as
    // a foreign one, so the reply doesn't reveal that another pharmacy's row exists.
    const std::vector<Case> cases = {
        {"POST", "sales", withField(aSale, "tax_id", theirTax), tax},
        {"POST", "sales", withField(aSale, "tax_id", std::to_string(theirTax)), tax},
        {"POST", "sales", withField(unpaidList, "payment_type_id", theirPay), payment},
        {"PUT", saleAt, withField(aSale, "tax_id", theirTax), tax},
        {"PUT", saleAt, withField(aSale, "payment_type_id", theirPay), payment},
        {"POST", "purchase", withField(aPurchase, "tax_id", theirTax), tax},
        {"POST", "purchase", withField(aPurchase, "payment_type_id", theirPay), payment},
        {"POST", "expenses", Json{{"amount", 5}, {"expense_category_id", theirExpense}}, category},
        {"POST", "expenses", Json{{"amount", 5}, {"expense_category_id", ownExpense}, {"payment_type_id", theirPay}},
         payment},
        {"PUT", "expenses/" + std::to_string(expense), Json{{"expense_category_id", theirExpense}}, category},
        {"POST", "incomes", Json{{"amount", 5}, {"income_category_id", theirIncome}}, category},
        {"POST", "incomes", Json{{"amount", 5}, {"income_category_id", ownExpense + 1000}}, category},
        {"PUT", "incomes/" + std::to_string(income), Json{{"income_category_id", theirIncome}}, category},
        {"POST", "dues", Json{{"party_id", customer}, {"payDueAmount", 5}, {"payment_type_id", theirPay}}, payment},
        {"POST", "collect-invoice-due", Json{{"invoiceNumber", walkIn}, {"payDueAmount", 1}, {"payment_type_id", theirPay}},
         payment},
        // The caller's own rows and the shared ones stay usable.
        {"POST", "sales", withField(withField(unpaidList, "tax_id", sharedTax), "payment_type_id", sharedPay), ""},
        {"POST", "sales", withField(aSale, "tax_id", nullptr), ""},
        {"POST", "purchase", withField(aPurchase, "payment_type_id", cash), ""},
        {"POST", "expenses", Json{{"amount", 5}, {"expense_category_id", ownExpense}, {"payment_type_id", sharedPay}}, ""},
        {"POST", "dues", Json{{"party_id", customer}, {"payDueAmount", 5}, {"payment_type_id", mpesa}}, ""},
    };
    for (const Case& c : cases) {
        const std::string where = c.method + " " + c.path + " " + c.body.dump();
        // Taken again for each case because the accepted ones at the end do write.
        const QByteArray before = databaseFingerprint(*db);
        const QString path = QString::fromStdString(c.path);
        // The method decides between put and post. The call is wrapped so that both the accepting
        // and the refusing check can run it.
        const auto send = [&] { return c.method == "PUT" ? Api::put(path, c.body) : Api::post(path, c.body); };
        if (c.refusal.isEmpty()) {
            // The accepted cases keep the rule from being too strict: shared rows, the caller's
            // own rows and a null tax_id must pass.
            EXPECT_NO_THROW(send()) << where;
            continue;
        }
        test::expectRefused(send, c.refusal);
        EXPECT_EQ(databaseFingerprint(*db), before) << where;
    }
    // Nothing written anywhere names the other pharmacy's rows.
    EXPECT_EQ(db->scalar("SELECT (SELECT COUNT(*) FROM sales WHERE tax_id=? OR payment_type_id=?) + "
                         "(SELECT COUNT(*) FROM purchases WHERE tax_id=? OR payment_type_id=?) + "
                         "(SELECT COUNT(*) FROM expenses WHERE expense_category_id=? OR payment_type_id=?) + "
                         "(SELECT COUNT(*) FROM incomes WHERE income_category_id=?) + "
                         "(SELECT COUNT(*) FROM due_collects WHERE payment_type_id=?)",
                         {theirTax, theirPay, theirTax, theirPay, theirExpense, theirPay, theirIncome, theirPay}),
              0);
    // Foreign links were refused and valid ones written, so the file is checked once more after
    // this mix.
    EXPECT_EQ(integrity(*db), "ok");
}

} // namespace
} // namespace tillora
