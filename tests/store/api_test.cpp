/*
 * Checks what the store's client API puts on the wire and how it reads answers. The fixture plants
 * a recording fake as the HTTP client and a token in the preferences, so request tests can call
 * Api and then inspect the fake's list in call order. Tests that need real answers set the client
 * back to null, which sends the same calls through the in-process store and its offline database.
 * Message and decoding checks need neither and run without the fixture.
 */
#include "platform/prefs.h"
#include "store/api.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

// Records what the client sends and answers what the test says.
class FakeClient : public HttpClient {
public:
    HttpResponse send(const HttpRequest& request) override {
        sent.push_back(request);
        return answer;
    }
    std::vector<HttpRequest> sent;
    HttpResponse answer{200, {}, "{\"ok\":true}"};
};

class ApiTest : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        auto f = std::make_unique<FakeClient>();
        // Ownership passes to Api with the move below, so the raw pointer is taken first. It must
        // not be used once a test has set another client.
        fake = f.get();
        Api::setClient(std::move(f));
        Prefs::instance().setString("token", "tok123");
    }
    void TearDown() override {
        Api::setClient(nullptr);
        DataFolderTest::TearDown();
    }
    FakeClient* fake = nullptr;
};

TEST(ApiMessage, words_of_a_refused_answer) {
    struct Case {
        Json body;
        int status;
        QString want;
    };
    // The cases run down the order of preference: the first text of a field error, then message,
    // then error. An empty errors object or a null message falls through to the next. With no
    // words at all, 401 has a sentence of its own and other codes are quoted as numbers.
    const std::vector<Case> cases = {
        {Json{{"errors", {{"email", {"The email is taken.", "x"}}}}, {"message", "m"}}, 422, "The email is taken."},
        {Json{{"errors", {{"name", "Name needed."}}}}, 422, "Name needed."},
        {Json{{"errors", Json::object()}, {"message", "Fallback."}}, 422, "Fallback."},
        {Json{{"message", "Unauthenticated."}}, 401, "Unauthenticated."},
        {Json{{"message", nullptr}, {"error", "Batch not found."}}, 406, "Batch not found."},
        {Json(), 401, "Please sign in again."},
        {Json("<html>bad gateway</html>"), 502, "Something went wrong (code 502)."},
        {Json{{"other", 1}}, 500, "Something went wrong (code 500)."},
    };
    for (const auto& c : cases) EXPECT_EQ(Api::message(c.body, c.status), c.want) << c.body.dump();
}

TEST(ApiDecode, answers_of_200_and_the_rest) {
    EXPECT_TRUE(Api::decode({200, {}, ""}).is_null());
    EXPECT_EQ(Api::decode({200, {}, "plain text"}), "plain text");
    EXPECT_EQ(Api::decode({200, {}, "{\"a\":1}"}), (Json{{"a", 1}}));
    try {
        Api::decode({406, {}, "{\"error\":\"Batch not found.\"}"});
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Batch not found.");
    }
}

TEST_F(ApiTest, requests_carry_the_shape_the_store_reads) {
    Api::put("taxes/3", Json{{"name", "VAT"}});
    Api::get("sales?page=2");
    Api::form("parties", {{"name", "Amina"}}, true);
    Api::publicPost("sign-in", {{"email", "a b@x.ke"}, {"password", "p&q=1"}});
    Api::del("parties/7");
    // Must stop the test on failure, because the checks below index into the list.
    ASSERT_EQ(fake->sent.size(), 5u);

    const HttpRequest& put = fake->sent[0];
    EXPECT_EQ(put.method, "POST");
    EXPECT_EQ(put.url.toString(), "https://tillora.invalid/api/v1/taxes/3");
    // An update travels as POST with the real verb in _method, merged into the caller's own
    // fields.
    EXPECT_EQ(Json::parse(put.body.toStdString()), (Json{{"name", "VAT"}, {"_method", "put"}}));
    EXPECT_EQ(*findHeader(put.headers, "content-type"), "application/json");
    EXPECT_EQ(*findHeader(put.headers, "authorization"), "Bearer tok123");
    EXPECT_EQ(*findHeader(put.headers, "accept"), "application/json");

    EXPECT_EQ(fake->sent[1].url.query(), "page=2");
    EXPECT_EQ(findHeader(fake->sent[1].headers, "content-type"), nullptr);

    const HttpRequest& form = fake->sent[2];
    EXPECT_TRUE(form.multipart);
    EXPECT_TRUE(form.files.empty());
    EXPECT_EQ(form.fields, (FormFields{{"name", "Amina"}, {"_method", "put"}}));
    EXPECT_NE(findHeader(form.headers, "authorization"), nullptr);

    const HttpRequest& pub = fake->sent[3];
    EXPECT_EQ(findHeader(pub.headers, "authorization"), nullptr);
    // Form encoding: the space becomes +, and @, & and = are escaped, so the password's p&q=1
    // can't split into a second field.
    EXPECT_EQ(pub.body, QByteArray("email=a+b%40x.ke&password=p%26q%3D1"));

    EXPECT_EQ(fake->sent[4].method, "DELETE");
    EXPECT_TRUE(fake->sent[4].body.isEmpty());
}

TEST_F(ApiTest, through_the_store_a_signed_out_client_hears_unauthenticated) {
    Api::setClient(nullptr); // back to the in-process client
    Prefs::instance().remove("token");
    try {
        Api::get("currencies");
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Unauthenticated.");
    }
    EXPECT_EQ(getAuthToken(), "Bearer ");
}

TEST_F(ApiTest, the_business_info_is_read_once_until_marked_stale) {
    Api::setClient(nullptr);
    Db& db = OfflineDb::open();
    db.run("INSERT INTO businesses (companyName, phoneNumber) VALUES ('Afya Chemist', NULL)");
    db.run("INSERT INTO users (business_id, name) VALUES (1, 'Owner')");
    // The table holds a digest while the client sends the plain token from SetUp. The chain is
    // token to user 1 to business 1, so these rows must be the first in their tables.
    db.run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("tok123")});
    auto& provider = BusinessInfoProvider::instance();
    // The provider is one shared instance and may still hold a value from an earlier test.
    provider.markStale();
    auto info = provider.value();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Afya Chemist");
    EXPECT_EQ(info->phone, "");
    // Changed behind the provider's back: the old name must be served until markStale is called.
    db.run("UPDATE businesses SET companyName='Afya Pharmacy'");
    EXPECT_EQ(provider.value()->name, "Afya Chemist");
    provider.markStale();
    EXPECT_EQ(provider.value()->name, "Afya Pharmacy");
    Prefs::instance().remove("token");
    provider.markStale();
    EXPECT_FALSE(provider.value());
}

} // namespace
} // namespace tillora
