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

// A fingerprint of every row of every table.
QByteArray databaseFingerprint(Db& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Json& t : db.query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        const std::string name = asText(t["name"]);
        for (const Json& row : db.query("SELECT * FROM \"" + name + "\" ORDER BY rowid"))
            hash.addData(QByteArray::fromStdString(row.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
    return hash.result();
}

std::vector<QByteArray> hostileBodies() {
    const std::string longText(5000, 'x');
    Json wrongTypes = Json::object();
    Json numbers = Json::object();
    for (const char* field : {"products", "saleDate", "purchaseDate", "party_id", "dueAmount", "paidAmount", "totalAmount",
                              "payment_types", "sale_id", "purchase_id", "sale_detail_id", "purchase_detail_id",
                              "return_qty", "return_amount", "payDueAmount", "invoiceNumber", "name", "phone", "email",
                              "password", "rate", "tax_ids", "unitName", "categoryName", "productName", "amount",
                              "expense_category_id", "income_category_id", "companyName", "qty", "batch_no", "due",
                              "visibility", "code", "current_password"}) {
        wrongTypes[field] = Json::array({Json::object({{"x", Json::array({1, nullptr})}})});
        numbers[field] = -1e308;
    }
    Json lines = {{"products", Json::array({{{"product_id", 1e300}, {"quantities", -5}, {"batch_no", Json::object()}},
                                            "not a line", nullptr})},
                  {"saleDate", "2026-03-10"}, {"purchaseDate", "2026-03-10"}, {"party_id", "1"},
                  {"payment_types", Json::array({"cash", Json::object({{"payment_type_id", "DROP TABLE sales"}})})}};
    Json longs = {{"name", longText}, {"email", longText + "@x.ke"}, {"phone", longText}, {"invoiceNumber", longText},
                  {"saleDate", longText}, {"products", longText}};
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

    const auto bodies = hostileBodies();
    int tried = 0, refused = 0, failed = 0;
    // The fingerprint is read again only when something may have changed: a
    // request that changed no row at all (SQLite counts every row changed,
    // rolled back or not) left the database as it was.
    QByteArray known = databaseFingerprint(*db);
    for (const auto& route : OfflineApi::routeTable()) {
        const std::string name = route.name;
        if (name == "sign-out" || name == "business-delete") continue; // they end the session under test
        for (const std::string method : {"GET", "POST", "PUT", "DELETE", "PATCH"}) {
            for (const std::string tail : {"", "/1", "/abc", "/99999999999999999999"}) {
                for (size_t b = 0; b < bodies.size(); ++b) {
                    HttpRequest r;
                    r.method = method;
                    r.url = QUrl(QString::fromStdString(std::string(kBaseUrl) + "api/v1/" + name + tail +
                                                        "?page=-7&search=%27%22&from_date=x&duration=y&party_id=zz"));
                    r.headers = Api::headers(b != 6);
                    if (b == 6) r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
                    r.body = bodies[b];
                    const int64_t changesBefore = sqlite3_total_changes64(db->raw());
                    const HttpResponse res = OfflineApi::instance().dispatch(r);
                    const bool moved = sqlite3_total_changes64(db->raw()) != changesBefore;
                    ++tried;
                    const std::string where = method + " " + name + tail + " body " + std::to_string(b);
                    ASSERT_TRUE(res.status == 200 || res.status == 400 || res.status == 401 || res.status == 404 ||
                                res.status == 406 || res.status == 422 || res.status == 500)
                        << where << " -> " << res.status;
                    if (res.status == 200) {
                        if (moved) known = databaseFingerprint(*db);
                        continue;
                    }
                    ++refused;
                    if (res.status == 500) {
                        ++failed;
                        if (getenv("HOSTILE_SHOW_FAILED")) std::fprintf(stderr, "500: %s\n", where.c_str());
                    }
                    const Json answer = Json::parse(res.body.toStdString(), nullptr, false);
                    ASSERT_TRUE(answer.is_object() && (answer.contains("message") || answer.contains("error")))
                        << where << " -> " << res.body.left(200).toStdString();
                    if (moved) {
                        ASSERT_EQ(databaseFingerprint(*db), known)
                            << where << " changed the database and answered " << res.status;
                    }
                }
            }
        }
    }
    EXPECT_EQ(integrity(*db), "ok");
    std::printf("hostile requests: %d tried, %d refused, %d of them failed with 500\n", tried, refused, failed);
}

} // namespace
} // namespace tillora
