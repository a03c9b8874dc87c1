/*
 * Checks how an HTTP request is turned into a Req and how the router answers it. The parsing tests
 * hand a request straight to OfflineApi::parse and compare the method, body, query and files that
 * come out. The others go through OfflineApi::dispatch, called directly, on a database seeded with
 * one business, one user and one token. They compare statuses, messages and headers, and read the
 * same database to see what a request changed. Several tests build on their own earlier steps, so
 * the order of statements inside them matters.
 */
#include "store/api_config.h"
#include "store/errors.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DataFolderTest;

// The path is appended to kBaseUrl as it stands, so it may carry a query string. An empty type
// leaves the Content-Type header out altogether instead of sending a blank one.
HttpRequest formRequest(const std::string& method, const std::string& path, const QByteArray& body,
                        const std::string& type = "application/x-www-form-urlencoded") {
    HttpRequest r;
    r.method = method;
    r.url = QUrl(QString::fromStdString(kBaseUrl + path));
    r.body = body;
    if (!type.empty()) r.headers.emplace_back("Content-Type", type);
    return r;
}

// Passes the same second argument whatever the path is, so tests built on this helper look at the
// method, body, query and files, not at the segments.
Req parsed(const HttpRequest& r) { return OfflineApi::parse(r, {"x"}); }

TEST(RequestParsing, bodies_take_the_shape_the_handlers_read) {
    struct Case {
        const char* name;
        QByteArray body;
        std::string type;
        Json want;
    };
    // Form values stay strings, while JSON keeps its own types: id=1 gives "1", but {"a[b]":1}
    // gives the number 1. Keys that are all indexes become a list in key order, so r[2]=c&r[0]=a
    // gives ["a","c"] with no hole at 1, and the JSON map {"0":"x","1":"y"} becomes a list too.
    // Text that fails to parse as JSON falls back to the form rules: "{oops=1" splits at the
    // equals sign into the key "{oops" and the value "1".
    const std::vector<Case> cases = {
        {"nested brackets", "a[b][0]=x&a[b][1]=y", "application/x-www-form-urlencoded",
         Json{{"a", {{"b", {"x", "y"}}}}}},
        {"empty brackets append", "a[]=x&a[]=y", "application/x-www-form-urlencoded", Json{{"a", {"x", "y"}}}},
        {"lists of maps", "l[0][id]=1&l[0][qty]=2&l[1][id]=3", "application/x-www-form-urlencoded",
         Json{{"l", {{{"id", "1"}, {"qty", "2"}}, {{"id", "3"}}}}}},
        {"gaps close up in key order", "r[2]=c&r[0]=a", "application/x-www-form-urlencoded", Json{{"r", {"a", "c"}}}},
        {"plus is a blank", "name=Mary+Wanjiku&note=50%25+off", "application/x-www-form-urlencoded",
         Json{{"name", "Mary Wanjiku"}, {"note", "50% off"}}},
        {"a json object keeps bracket keys whole", R"({"a[b]":1,"n":{"0":"x","1":"y"}})", "application/json",
         Json{{"a[b]", 1}, {"n", {"x", "y"}}}},
        {"a json list is no body", "[1,2]", "application/json", Json::object()},
        {"broken json is read as a form", "{oops=1", "application/json", Json{{"{oops", "1"}}},
        {"no content type, json", R"({"k":"v"})", "", Json{{"k", "v"}}},
        {"empty body", "", "application/json", Json::object()},
        {"a key without a value", "flag&x=1", "application/x-www-form-urlencoded", Json{{"flag", ""}, {"x", "1"}}},
    };
    for (const auto& c : cases) {
        const Req req = parsed(formRequest("POST", "api/v1/x", c.body, c.type));
        EXPECT_EQ(req.body, c.want) << c.name;
    }
}

TEST(RequestParsing, method_override_segments_and_query) {
    // The override beats the real method and is put in upper case, so "post" with _method=put ends
    // as PUT. It is also taken out of the body, so that a handler does not find it among the
    // fields. The query follows the form rule for plus signs.
    const Req put = parsed(formRequest("post", "api/v1/taxes/3?page=2&search=blood+pressure", "_method=put&name=VAT"));
    EXPECT_EQ(put.method, "PUT");
    EXPECT_FALSE(put.body.contains("_method"));
    EXPECT_EQ(put.query.at("page"), "2");
    EXPECT_EQ(put.search(), "blood pressure");

    // The override works from a JSON body as well. It was the only key here, so an empty body
    // remains.
    const Req json = parsed(formRequest("POST", "api/v1/x", R"({"_method":"delete"})", "application/json"));
    EXPECT_EQ(json.method, "DELETE");
    EXPECT_TRUE(json.body.empty());

    // An empty segment list comes out as one empty string, not as an empty vector, so there is a
    // first segment to read even for the bare API address.
    EXPECT_EQ(OfflineApi::parse(formRequest("GET", "api/v1", ""), {}).segments, std::vector<std::string>{""});
}

TEST(RequestParsing, multipart_fields_nest_and_a_later_file_replaces_an_earlier) {
    // Multipart content arrives already split into fields and files, so the raw body and the
    // Content-Type stay empty and the flag selects this form.
    HttpRequest r = formRequest("POST", "api/v1/products", "", "");
    r.multipart = true;
    r.fields = {{"productName", "Amoxil"}, {"images[0]", "a"}, {"images[1]", "b"}};
    // Three files go in and two come out. The second "image" takes the slot of the first, which is
    // why files[0] is two.png and "logo[0]" is still kept.
    r.files = {{"image", "one.png", "1"}, {"logo[0]", "l.png", "L"}, {"image", "two.png", "2"}};
    const Req req = parsed(r);
    EXPECT_EQ(req.body, (Json{{"productName", "Amoxil"}, {"images", {"a", "b"}}}));
    ASSERT_EQ(req.files.size(), 2u);
    EXPECT_EQ(req.files[0].second.filename, "two.png");
    // Asking for "logo" finds the file sent as "logo[0]", yet a mere prefix such as "imag" finds
    // nothing.
    EXPECT_EQ(req.uploads("logo").size(), 1u);
    EXPECT_EQ(req.uploads("image").size(), 1u);
    EXPECT_TRUE(req.uploads("imag").empty());
}

// Seeds the least a signed-in request needs. The literal ids here and in the tests count on these
// being the first rows of their tables, so another insert placed ahead of them would break the
// links.
class RequestCoreTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        db->run("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
        db->run("INSERT INTO users (business_id, email, name, role) VALUES (1, 'owner@afya.ke', 'Owner', 'shop-owner')");
        // The table holds the digest of a token and the request carries the plain token. Storing
        // "good-token" itself would make the default sign-in fail with 401.
        db->run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("good-token")});
    }
    // Every body sent this way is labelled as a form, because formRequest gets no type. Pass an
    // empty auth to send no Authorization header at all, which differs from sending a bad one.
    HttpResponse send(const std::string& method, const std::string& path, const QByteArray& body = {},
                      const std::string& auth = "Bearer good-token") {
        HttpRequest r = formRequest(method, path, body);
        if (!auth.empty()) r.headers.emplace_back("Authorization", auth);
        return OfflineApi::instance().dispatch(r);
    }
    // Parsing runs with exceptions off, so a body that is not JSON gives a discarded value and a
    // failed comparison instead of a throw.
    static Json bodyOf(const HttpResponse& r) { return Json::parse(r.body.toStdString(), nullptr, false); }
    // Borrowed from OfflineDb::open and not owned here; null until SetUp has run.
    Db* db = nullptr;
};

TEST_F(RequestCoreTest, malformed_requests_get_a_status_and_a_message) {
    // Nesting this deep could exhaust the stack of a parser that recurses once per bracket, so the
    // case needs a normal answer, not just a particular one.
    const std::string deepJson = std::string(200000, '[') + std::string(200000, ']');
    std::string deepKey = "a";
    // Makes a key with 40 levels of brackets, which is refused with 500.
    for (int i = 0; i < 40; ++i) deepKey += "[x]";
    struct Case {
        const char* name;
        std::string method, path;
        QByteArray body;
        std::string auth;
        int status;
        Json body_;
    };
    const Json unauth = {{"message", "Unauthenticated."}};
    const Json offline = {{"message", "This feature is not available offline."}};
    const Json failed = {{"message", "Something went wrong while saving. Please try again."}};
    // The 401 cases use a route that needs a token; open routes get past that check without one,
    // so an open route that is not offline answers 404. In "a=1&a[b]=2" the first pair makes a
    // plain value of a, leaving no map for b to go into, and the request fails as a whole.
    const std::vector<Case> cases = {
        {"no token", "GET", "api/v1/currencies", {}, "", 401, unauth},
        {"garbage token", "GET", "api/v1/currencies", {}, "Bearer \x01nonsense", 401, unauth},
        {"bearer alone", "GET", "api/v1/currencies", {}, "Bearer", 401, unauth},
        {"token without a user", "GET", "api/v1/currencies", {}, "Bearer orphan", 401, unauth},
        {"unknown route", "GET", "api/v1/warp-drive", {}, "Bearer good-token", 404, offline},
        {"nothing after api/v1", "GET", "api/v1", {}, "Bearer good-token", 404, offline},
        {"unknown method", "PATCH", "api/v1/lang", {}, "Bearer good-token", 404, offline},
        {"unknown method by override", "POST", "api/v1/lang", "_method=purge", "Bearer good-token", 404, offline},
        {"write-only route read", "GET", "api/v1/sign-out", {}, "Bearer good-token", 404, offline},
        {"key collides with a plain value", "POST", "api/v1/lang", "a=1&a[b]=2", "Bearer good-token", 500, failed},
        {"brackets too deep", "POST", "api/v1/lang", QByteArray::fromStdString(deepKey + "=1"), "Bearer good-token",
         500, failed},
        {"very deep json", "POST", "api/v1/lang", QByteArray::fromStdString(deepJson), "Bearer good-token", 200,
         Json{{"message", "Language updated successfully."}}},
        {"open route without token", "GET", "api/v1/otp-settings", {}, "", 200,
         Json{{"message", "Data fetched successfully."}, {"data", {{"otp_status", "off"}}}}},
        {"open route that is not offline", "POST", "api/v1/send-reset-code", {}, "", 404, offline},
    };
    for (const auto& c : cases) {
        const HttpResponse r = send(c.method, c.path, c.body, c.auth);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(bodyOf(r), c.body_) << c.name;
        // This must be an ASSERT, since the lines below dereference the result. The differing
        // spellings also show that header lookup ignores case.
        ASSERT_NE(findHeader(r.headers, "Content-Type"), nullptr) << c.name;
        EXPECT_EQ(*findHeader(r.headers, "content-type"), "application/json");
        EXPECT_EQ(*findHeader(r.headers, "content-length"), std::to_string(r.body.size()));
    }
    // A failed request never stops the ones behind it.
    EXPECT_EQ(send("GET", "api/v1/banners").status, 200);
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(RequestCoreTest, routes_without_their_handler_yet_answer_as_unknown_routes) {
    // Each of these answers 401 without a token and 404 with one, until its
    // handler is built.
    for (const char* route : {"summary", "dashboard", "business", "business-delete", "parties", "units", "categories",
                              "manufacturer", "box-sizes", "medicine-types", "payment-types", "expense-categories",
                              "income-categories", "taxes", "product-settings", "products", "stocks-with-product",
                              "stocks", "stock-update", "bulk-uploads", "sales", "sales-return", "purchase",
                              "purchases-return", "new-invoice", "invoices", "dues", "dues-list", "invoice-wise-dues",
                              "collect-invoice-due", "expenses", "incomes", "purchase-report", "sales-report",
                              "due-collects-report", "loss-profit-report", "income-report", "expense-report",
                              "sales-return-report", "purchase-return-report"}) {
        const auto* r = OfflineApi::findRoute(route);
        ASSERT_NE(r, nullptr) << route;
        // A route with a handler is skipped, so the list need not shrink as handlers are added.
        if (r->handler) continue; // built since
        EXPECT_EQ(send("POST", std::string("api/v1/") + route, {}, "").status, 401) << route;
        EXPECT_EQ(send("POST", std::string("api/v1/") + route).status, 404) << route;
    }
    // Adding or removing a route means changing this number too.
    EXPECT_EQ(OfflineApi::routeTable().size(), 54u);
}

TEST_F(RequestCoreTest, empty_segments_are_dropped) {
    // The double slash would leave an empty segment before "currencies"; the request must still
    // reach that route.
    const HttpResponse r = send("GET", "api/v1//currencies");
    EXPECT_EQ(r.status, 200);
    const Json data = bodyOf(r)["data"];
    // Indexing a const JSON array past its end is undefined, so an empty list has to stop the test
    // here.
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data[0]["code"], "KES"); // the default first
    EXPECT_EQ(data[0]["is_default"], true);
    EXPECT_EQ(data[1]["is_default"], false);
}

TEST_F(RequestCoreTest, routes_the_router_answers_itself) {
    EXPECT_EQ(bodyOf(send("GET", "api/v1/banners"))["data"], Json::array());
    EXPECT_EQ(bodyOf(send("GET", "api/v1/lang"))["data"], Json::array());
    const Json cats = bodyOf(send("GET", "api/v1/business-categories"))["data"];
    ASSERT_FALSE(cats.empty());
    EXPECT_EQ(cats[0]["id"], 1);

    // The route exists but its record does not, so the 404 carries a different message from that
    // of an unknown route. Once the row is there, data is the logo path itself, not the settings
    // object.
    const HttpResponse none = send("GET", "api/v1/business-settings");
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(bodyOf(none)["message"], "No matching record found.");
    db->run("INSERT INTO app_kv (k, v) VALUES ('biz_settings_1', '{\"invoice_logo\":\"uploads/l.png\"}')");
    EXPECT_EQ(bodyOf(send("GET", "api/v1/business-settings"))["data"], "uploads/l.png");

    EXPECT_EQ(send("POST", "api/v1/lang", "lang=sw").status, 200);
    EXPECT_EQ(db->scalar("SELECT lang FROM users WHERE id=1"), "sw");

    // A second token for the same user shows that signing out with the first one ends both.
    db->run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("second-token")});
    const HttpResponse out = send("POST", "api/v1/sign-out");
    EXPECT_EQ(bodyOf(out), (Json{{"message", "Sign out successfully"}}));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM api_tokens"), 0); // every sign-in of the user ends
    EXPECT_EQ(send("GET", "api/v1/banners", {}, "Bearer second-token").status, 401);
    // Neither the language change nor the sign-out is an audited action.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(RequestCoreTest, damaged_settings_text_is_a_failed_request_not_a_crash) {
    // The list is never closed, so reading the stored value fails; dispatch must turn that into a
    // 500 instead of letting the error out.
    db->run("INSERT INTO app_kv (k, v) VALUES ('biz_settings_1', '[1,2')");
    EXPECT_EQ(send("GET", "api/v1/business-settings").status, 500);
}

// Adds nothing to the fixture; it only gives the file tests a suite name of their own.
class ServeFileTest : public RequestCoreTest {};

TEST_F(ServeFileTest, only_files_inside_uploads_are_served) {
    const QString uploads = QDir(OfflineDb::dataDir()).filePath("uploads");
    QDir().mkpath(uploads + "/rx");
    QFile f(uploads + "/rx/scan.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("JPEGDATA");
    f.close();
    // The link's own path lies inside uploads but its target does not, so a check on the path text
    // alone would let the database out.
    QFile::link(OfflineDb::databasePath(), uploads + "/escape.db");

    const HttpResponse ok = send("GET", "uploads/rx/scan.jpg", {}, "");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("JPEGDATA"));
    // Unlike the JSON answers, a served file comes without a content type.
    EXPECT_EQ(findHeader(ok.headers, "content-type"), nullptr);

    // The price-list template answers at any address that ends with its name.
    const HttpResponse tpl = send("GET", "templates/x/purchase_product_bulk_upload.xlsx", {}, "");
    EXPECT_EQ(tpl.status, 200);
    EXPECT_TRUE(tpl.body.startsWith("PK")); // a workbook is a zip archive

    // Covers a missing file, a step to the parent folder written plainly and as %2e%2e, the link
    // made above, the folder itself and names outside uploads. All get the same bare 404, so the
    // answer does not tell a forbidden file from a missing one.
    for (const char* path : {"uploads/x.png", "uploads/../tillora_offline.db", "uploads/%2e%2e/tillora_offline.db",
                             "uploads/escape.db", "uploads", "tillora_offline.db", "favicon.ico"}) {
        const HttpResponse r = send("GET", path, {}, "");
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_TRUE(r.body.isEmpty()) << path;
        EXPECT_TRUE(r.headers.empty()) << path;
    }
}

} // namespace
} // namespace tillora
