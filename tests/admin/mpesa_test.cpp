// The M-Pesa link against a fake Daraja on 127.0.0.1: what a push sends and
// keeps, every way a push is refused, what a query answers, the settings'
// safety (sealed secret and passkey, never in a log).
#include "admin/mpesa_daraja.h"
#include "desk/settings.h"
#include "desk/kit/kit_fixture.h"
#include "store/helpers.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

// Runs the M-Pesa link against a local HTTPS server, so a test sees both what the link sends and
// what it hands back. SetUp fixes the clock, points the link at the fake and starts keeping the
// log. A test then saves settings with linkOn and calls push or query, which wait for the
// callback. The fake takes scripted answers from two queues before falling back to fixed ones.
// Outcomes are checked in the callback, the recorded requests and the mpesa_stk table, and
// TearDown searches the kept log for the two marker values below and the token.
const QString kSecret = QStringLiteral("CANARY-SECRET-5d1f");
const QString kPasskey = QStringLiteral("CANARY-PASSKEY-77ab");

// A fake Daraja: a token for the right keys, pushes and queries answered from
// the test's script (or accepted / still waiting when nothing is scripted).
class MpesaTest : public KitTest {
public:
    // The clock is fixed because the push's Timestamp, its Password and the row's created_at
    // follow from it: 2026-12-14 10:15:30 is sent as 20261214101530. The fake's authority is
    // trusted before a connection is made, since the link speaks HTTPS to it.
    void SetUp() override {
        KitTest::SetUp();
        setNow(QStringLiteral("2026-12-14 10:15:30"));
        NetClientForTests::trust(FakeHttpsServer::authority());
        biz = signIn();
        daraja = std::make_unique<FakeHttpsServer>();
        Mpesa::Options o;
        o.base = daraja->base();
        // The answer limits short enough to wait out, long enough that a
        // busy machine answers in time; the slow answers come far later.
        // The connection limit stays whole.
        o.tokenMs = 5000;
        o.pushMs = 5000;
        o.queryMs = 5000;
        Mpesa::setOptionsForTests(o);
        daraja->route("/oauth/v1/generate", [this](const FakeRequest& r) {
            // The expected header is the base64 of key, colon and secret, so it fits the pair that
            // linkOn saves. A link that sent the sealed text in place of the secret would get the
            // 400.
            const QByteArray good = "Basic " + QByteArray("KEY-1:" + kSecret.toUtf8()).toBase64();
            // The flag is read on each request, so a test can turn good keys bad midway without
            // saving new settings.
            if (r.headers.value("authorization") != good || refuseKeys)
                return FakeAnswer::json(R"({"errorCode":"400.008.01","errorMessage":"Invalid Authentication passed"})", 400);
            return FakeAnswer::json(R"({"access_token":"TOKEN-9","expires_in":"3599"})");
        });
        daraja->route("/mpesa/stkpush/v1/processrequest", [this](const FakeRequest&) {
            return next(pushScript, FakeAnswer::json(R"({"MerchantRequestID":"29115","CheckoutRequestID":"ws_CO_141220261015301234","ResponseCode":"0","ResponseDescription":"Success. Request accepted for processing","CustomerMessage":"Success. Request accepted for processing"})"));
        });
        daraja->route("/mpesa/stkpushquery/v1/query", [this](const FakeRequest&) {
            // An error message with no ResultCode reads as still waiting, so an unscripted query
            // neither pays nor fails the push.
            return next(queryScript, FakeAnswer::json(R"({"requestId":"1","errorCode":"500.001.1001","errorMessage":"The transaction is being processed"})"));
        });
        logLines().clear();
        // Keeping starts last, on an emptied list, so the lines checked in TearDown belong to this
        // test. The handler it replaces is held for TearDown to put back.
        previous = qInstallMessageHandler(keepLog);
    }
    void TearDown() override {
        // The earlier handler goes back first, which ends the keeping before the loop walks the
        // lines.
        qInstallMessageHandler(previous);
        for (const QString& line : logLines()) {
            EXPECT_FALSE(line.contains(kSecret) || line.contains(kPasskey) || line.contains("TOKEN-9"))
                << "a secret reached the log: " << line.toStdString();
        }
        // The options are dropped before the server they point at, so the link is not left with
        // the address of a destroyed fake.
        Mpesa::setOptionsForTests(std::nullopt);
        daraja.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    // Takes one scripted answer per request, in order, and gives the fallback once the queue is
    // empty. The queue is changed in place, so an answer left unused would go to the next case.
    static FakeAnswer next(std::deque<FakeAnswer>& script, FakeAnswer otherwise) {
        if (script.empty()) return otherwise;
        FakeAnswer a = script.front();
        script.pop_front();
        return a;
    }

    // Entries in extra replace the working values of the same name or add new ones. An empty
    // passkey, for example, leaves the other four values alone and makes the link not ready.
    void linkOn(Json extra = Json::object()) {
        Json section{{"enabled", true}, {"key", "KEY-1"}, {"secret", sstr(kSecret)}, {"shortcode", "174379"},
                     {"passkey", sstr(kPasskey)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) section[it.key()] = it.value();
        MpesaConfig::save(section);
    }

    // An answered push fills one field. Both stay empty when the wait runs out, so a test must
    // check the optional before it reads it.
    struct PushResult {
        std::optional<DeskMpesa::Pushed> pushed;
        std::optional<QString> refused;
    };
    // Turns the callbacks into a return value by running the event loop until one of them sets
    // over or kHungMs has passed. The callbacks hold references to these locals; context is
    // declared after r and over, so it is destroyed before them.
    PushResult push(const QString& phone, double amount, const QString& reference = QStringLiteral("Afya Chemist")) {
        PushResult r;
        bool over = false;
        QObject context;
        Mpesa::instance().push(
            phone, reference, amount, &context,
            [&](const DeskMpesa::Pushed& p) {
                r.pushed = p;
                over = true;
            },
            [&](const QString& why) {
                r.refused = why;
                over = true;
            });
        // This is checked before the event loop runs again, so it also catches a refusal, such as
        // a bad phone, that is reported from inside the call.
        EXPECT_FALSE(over) << "the answer comes later, never inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return over; }, kHungMs));
        return r;
    }
    // Two levels of optional are needed: got tells whether the callback came, and the bool inside
    // is true for paid, false for failed and empty for still waiting. A wait that runs out returns
    // the same empty value as still waiting, but the expectation has failed the test by then.
    std::pair<std::optional<bool>, QString> query(const QString& checkout) {
        std::optional<std::pair<std::optional<bool>, QString>> got;
        QObject context;
        Mpesa::instance().query(checkout, &context, [&](std::optional<bool> paid, const QString& m) { got.emplace(paid, m); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kHungMs));
        return got.value_or(std::make_pair(std::optional<bool>(), QString()));
    }
    // The bodies keep the order of the recorded requests, so back() is the latest. The path must
    // match exactly, and a body that is not JSON throws from the parse.
    std::vector<Json> bodies(const QByteArray& path) const {
        std::vector<Json> out;
        for (const FakeRequest& r : daraja->requests())
            if (r.path == path) out.push_back(Json::parse(r.body.toStdString()));
        return out;
    }

    int64_t biz = 0;
    bool refuseKeys = false;
    std::deque<FakeAnswer> pushScript, queryScript;
    std::unique_ptr<FakeHttpsServer> daraja;
    QtMessageHandler previous = nullptr;
};

// The amount is rounded up, not to the nearest shilling: 99.01 becomes 100, and the callback, the
// request and the row must agree on it. In the request the phone loses its spaces and its leading
// 0 becomes 254.
TEST_F(MpesaTest, a_push_sends_the_daraja_request_and_records_what_the_customer_was_asked_for) {
    linkOn();
    const PushResult r = push(QStringLiteral(" 0712 345 678 "), 99.01, QStringLiteral("Afya Chemist Kilimani"));
    ASSERT_TRUE(r.pushed) << r.refused.value_or(QString()).toStdString();
    EXPECT_EQ(r.pushed->checkout, "ws_CO_141220261015301234");
    EXPECT_EQ(r.pushed->asked, 100) << "99.01 asks for 100 whole shillings";

    const std::vector<Json> sent = bodies("/mpesa/stkpush/v1/processrequest");
    ASSERT_EQ(sent.size(), 1u);
    const Json& b = sent[0];
    // Comparing the names as a list pins their order as well as their presence, so a missing,
    // extra or moved field fails here.
    std::vector<std::string> keys;
    for (auto it = b.begin(); it != b.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"BusinessShortCode", "Password", "Timestamp", "TransactionType", "Amount",
                                              "PartyA", "PartyB", "PhoneNumber", "CallBackURL", "AccountReference",
                                              "TransactionDesc"}));
    EXPECT_EQ(b["Timestamp"], "20261214101530");
    // The password is the base64 of short code, passkey and timestamp joined with no separator, so
    // it has to use the same moment as the Timestamp field.
    EXPECT_EQ(b["Password"], (QByteArray("174379") + kPasskey.toUtf8() + "20261214101530").toBase64().toStdString());
    EXPECT_EQ(b["TransactionType"], "CustomerPayBillOnline");
    EXPECT_EQ(b["Amount"], 100);
    // The comparison with 100 would also accept 100.0, so the integer type is checked on its own.
    EXPECT_TRUE(b["Amount"].is_number_integer());
    EXPECT_EQ(b["PartyA"], "254712345678");
    EXPECT_EQ(b["PhoneNumber"], "254712345678");
    EXPECT_EQ(b["PartyB"], "174379");
    EXPECT_EQ(b["CallBackURL"], "https://quorvel.co.ke/api/mpesa/callback");
    EXPECT_EQ(b["AccountReference"], "Afya Chemist") << "cut to 12 characters";
    EXPECT_EQ(b["TransactionDesc"], "Pharmacy");
    // The token is fetched before the push, so the last request is the push, and its bearer value
    // must be the access_token the fake gave out.
    const FakeRequest pushRequest = daraja->requests().back();
    EXPECT_EQ(pushRequest.headers.value("authorization"), "Bearer TOKEN-9");
    EXPECT_EQ(pushRequest.headers.value("content-type"), "application/json");

    const Json row = *db().queryOne("SELECT business_id, checkout_id, phone, amount, status, created_at FROM mpesa_stk");
    EXPECT_EQ(asInt(row["business_id"]), biz);
    EXPECT_EQ(row["checkout_id"], "ws_CO_141220261015301234");
    EXPECT_EQ(row["phone"], " 0712 345 678 ") << "the phone as the till passed it";
    EXPECT_EQ(asDouble(row["amount"]), 100) << "the row records what the customer was asked for";
    EXPECT_EQ(row["status"], "Sent");
    EXPECT_EQ(row["created_at"], "2026-12-14 10:15:30");
}

TEST_F(MpesaTest, buy_goods_sends_the_till_number_or_the_short_code_when_it_has_none) {
    struct Case {
        const char* till;
        const char* partyB;
    };
    // The settings are saved afresh in each round. Till 5551234 becomes PartyB as it stands, while
    // an empty till falls back to the short code 174379 from linkOn.
    for (const Case& c : {Case{"5551234", "5551234"}, Case{"", "174379"}}) {
        linkOn(Json{{"type", "till"}, {"till", c.till}});
        ASSERT_TRUE(push(QStringLiteral("0712345678"), 50).pushed);
        const Json b = bodies("/mpesa/stkpush/v1/processrequest").back();
        EXPECT_EQ(b["TransactionType"], "CustomerBuyGoodsOnline");
        EXPECT_EQ(b["PartyB"], c.partyB);
    }
}

TEST_F(MpesaTest, phones_are_checked_before_anything_is_sent) {
    linkOn();
    struct Case {
        const char* typed;
        const char* sent; // "" when refused
    };
    // Spaces, dashes and the plus are dropped before the digits are judged: 0110-123-456 becomes
    // 0110123456 and then 254110123456. The refused numbers have no digits, the wrong length, or
    // an 8 where a 7 or 1 is accepted.
    const Case cases[] = {
        {"abc", ""},
        {"0712", ""},
        {"07123456789", ""},
        {"0812345678", ""},
        {"+254 712 345 678", "254712345678"},
        {"254712345678", "254712345678"},
        {"0110-123-456", "254110123456"},
        {"712345678", "254712345678"},
    };
    for (const Case& c : cases) {
        // The count includes token requests, so an unchanged count shows that the phone is judged
        // before the keys are used.
        const int before = daraja->requestCount();
        const PushResult r = push(QString::fromUtf8(c.typed), 10);
        if (*c.sent == 0) {
            ASSERT_TRUE(r.refused) << c.typed;
            EXPECT_EQ(*r.refused, "Type the customer's M-Pesa number, e.g. 0712 345 678.") << c.typed;
            EXPECT_EQ(daraja->requestCount(), before) << c.typed << ": nothing was sent";
        } else {
            ASSERT_TRUE(r.pushed) << c.typed;
            EXPECT_EQ(bodies("/mpesa/stkpush/v1/processrequest").back()["PartyA"], c.sent) << c.typed;
        }
    }
}

TEST_F(MpesaTest, refused_pushes_say_why_and_leave_no_row) {
    struct Case {
        const char* name;
        // The test body belongs to a class derived from MpesaTest, and C++ bars it from protected
        // members reached through a plain MpesaTest&. That is why the fixture's members are
        // public.
        std::function<void(MpesaTest&)> arrange;
        QString message;
    };
    // The cases go from the earliest refusal to the latest: settings, token, then the push's own
    // answer or its absence. The text "true" for enabled counts as off, because a real boolean is
    // needed. The service's errorMessage is shown even with HTTP 500, and CustomerMessage serves
    // when there is no errorMessage.
    const std::vector<Case> cases = {
        {"switched on without a passkey", [](MpesaTest& t) { t.linkOn(Json{{"passkey", ""}}); },
         QStringLiteral("Set up M-Pesa in Online Services first.")},
        {"switched off", [](MpesaTest& t) { t.linkOn(Json{{"enabled", "true"}}); },
         QStringLiteral("Set up M-Pesa in Online Services first.")},
        {"keys refused",
         [](MpesaTest& t) {
             t.linkOn();
             t.refuseKeys = true;
         },
         QStringLiteral("Safaricom refused the keys: {\"errorCode\":\"400.008.01\",\"errorMessage\":\"Invalid "
                        "Authentication passed\"}")},
        {"a 500 with the service's message",
         [](MpesaTest& t) {
             t.linkOn();
             t.pushScript.push_back(FakeAnswer::json(R"({"requestId":"1","errorCode":"500.001.1001","errorMessage":"Merchant does not exist"})", 500));
         },
         QStringLiteral("Merchant does not exist")},
        {"a refusal with only the customer message",
         [](MpesaTest& t) {
             t.linkOn();
             t.pushScript.push_back(FakeAnswer::json(R"({"ResponseCode":"1","CustomerMessage":"Unable to lock subscriber"})"));
         },
         QStringLiteral("Unable to lock subscriber")},
        {"an answer that is not JSON",
         [](MpesaTest& t) {
             t.linkOn();
             t.pushScript.push_back(FakeAnswer::json("<html>Bad gateway</html>", 502));
         },
         QStringLiteral("M-Pesa's answer could not be read (HTTP 502). Check the customer's phone before sending "
                        "the prompt again.")},
        {"accepted without a checkout id",
         [](MpesaTest& t) {
             t.linkOn();
             // A ResponseCode of 0 is not enough by itself. Without a CheckoutRequestID there is
             // nothing to pass to query, so the push counts as refused and no row is kept.
             t.pushScript.push_back(FakeAnswer::json(R"({"ResponseCode":"0","CustomerMessage":"Success"})"));
         },
         QStringLiteral("M-Pesa accepted the prompt without a checkout number, so its payment cannot be followed. "
                        "Check the M-Pesa message before completing.")},
        {"slower than the limit",
         [](MpesaTest& t) {
             t.linkOn();
             FakeAnswer slow = FakeAnswer::json(R"({"ResponseCode":"0","CheckoutRequestID":"ws_late"})");
             // The delay of 60000 is far past the push limit of 5000, so the limit ends the wait
             // although the scripted answer is an acceptance.
             slow.delayMs = 60000;
             t.pushScript.push_back(slow);
         },
         QStringLiteral("M-Pesa did not answer in time. Ask the customer whether a prompt came to their phone; if "
                        "none came, send it again, else check the M-Pesa message before completing.")},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so a switch or an answer left by one would change what the
        // next one meets.
        refuseKeys = false;
        pushScript.clear();
        c.arrange(*this);
        const PushResult r = push(QStringLiteral("0712345678"), 250);
        ASSERT_TRUE(r.refused) << c.name;
        EXPECT_EQ(*r.refused, c.message) << c.name;
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM mpesa_stk"), 0) << c.name;
    }
    // Not set up: not even a token was asked for.
    const std::vector<FakeRequest> all = daraja->requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().path.left(18), "/oauth/v1/generate");
    // Of the eight cases, two stop at the settings and one at the token, which leaves five that
    // reach the push address. A silent second try would raise the count.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const FakeRequest& r) { return r.path.startsWith("/mpesa/stkpush"); }),
              5);
}

// The cases poll one checkout and one row, so their order matters. Those without a result come
// first and must leave the row at Sent; the cancellation then makes it Failed, and the last answer
// makes it Paid.
TEST_F(MpesaTest, queries_answer_paid_failed_or_still_waiting_and_mark_the_row) {
    linkOn();
    const QString checkout = push(QStringLiteral("0712345678"), 120).pushed.value().checkout;
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::optional<bool> paid;
        QString message;
        const char* status;
    };
    // This answer says paid but comes after the query limit of 5000, so it must read as still
    // waiting and leave the row alone.
    FakeAnswer slow = FakeAnswer::json(R"({"ResultCode":"0","ResultDesc":"late"})");
    slow.delayMs = 60000;
    // The result code is accepted both as text, as in "1032", and as a number, as in 0. An answer
    // without a usable code gives an empty paid value, with the service's message if it sent one
    // and the standard waiting text if not.
    const std::vector<Case> cases = {
        {"still processing", FakeAnswer::json(R"({"errorCode":"500.001.1001","errorMessage":"The transaction is being processed"})", 500),
         std::nullopt, QStringLiteral("The transaction is being processed"), "Sent"},
        {"no code, no message", FakeAnswer::json(R"({})"), std::nullopt, QStringLiteral("Waiting for the customer"), "Sent"},
        {"garbage", FakeAnswer::json("not json at all"), std::nullopt, QStringLiteral("Waiting for the customer"), "Sent"},
        {"slow", slow, std::nullopt, QStringLiteral("Waiting for the customer"), "Sent"},
        {"cancelled", FakeAnswer::json(R"({"ResultCode":"1032","ResultDesc":"Request cancelled by user"})"), false,
         QStringLiteral("Request cancelled by user"), "Failed"},
        {"paid", FakeAnswer::json(R"({"ResultCode":0,"ResultDesc":"The service request is processed successfully."})"),
         true, QStringLiteral("The service request is processed successfully."), "Paid"},
    };
    for (const Case& c : cases) {
        queryScript = {c.answer};
        const auto [paid, message] = query(checkout);
        EXPECT_EQ(paid, c.paid) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(db().text("SELECT status FROM mpesa_stk"), c.status) << c.name;
    }
    EXPECT_EQ(db().text("SELECT result FROM mpesa_stk"), "The service request is processed successfully.");
    const Json q = bodies("/mpesa/stkpushquery/v1/query").back();
    std::vector<std::string> keys;
    for (auto it = q.begin(); it != q.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"BusinessShortCode", "Password", "Timestamp", "CheckoutRequestID"}));
    EXPECT_EQ(q["CheckoutRequestID"], sstr(checkout));

    // A failed token step must give the empty value, not false: false would report the payment as
    // failed when the trouble lies with the keys.
    refuseKeys = true;
    EXPECT_EQ(query(checkout), std::make_pair(std::optional<bool>(), QStringLiteral("Waiting for the customer")))
        << "refused keys never stop the polling";
}

TEST_F(MpesaTest, settings_read_as_the_link_needs_and_secrets_are_stored_sealed) {
    struct Case {
        Json section;
        bool ready;
        bool live;
        const char* base;
    };
    const Json full{{"enabled", true}, {"key", "K"}, {"secret", "S"}, {"shortcode", "1"}, {"passkey", "P"}};
    auto with = [&](Json extra) {
        Json s = full;
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        return s;
    };
    // The env value is compared with its case, so "Production" stays on the sandbox. A key of
    // blanks counts as missing, the number 1 does not switch the link on, and an empty till does
    // no harm. A section that is not an object reads as not ready.
    const Case cases[] = {
        {full, true, false, MpesaConfig::kSandboxBase},
        {with({{"env", "production"}}), true, true, MpesaConfig::kLiveBase},
        {with({{"env", "Production"}}), true, false, MpesaConfig::kSandboxBase},
        {with({{"key", "  "}}), false, false, MpesaConfig::kSandboxBase},
        {with({{"enabled", 1}}), false, false, MpesaConfig::kSandboxBase},
        {with({{"till", ""}}), true, false, MpesaConfig::kSandboxBase},
        {Json::array(), false, false, MpesaConfig::kSandboxBase},
    };
    // SetUp pointed the link at the fake server, and that override is removed so that the
    // addresses checked are the ones the settings choose.
    Mpesa::setOptionsForTests(std::nullopt);
    for (const Case& c : cases) {
        const MpesaConfig config(c.section);
        EXPECT_EQ(config.ready(), c.ready) << c.section.dump();
        EXPECT_EQ(config.live(), c.live) << c.section.dump();
        EXPECT_EQ(config.base(), c.base) << c.section.dump();
    }

    linkOn();
    // The whole section is searched as text, so a readable secret would be found under whatever
    // name it was stored.
    const std::string stored = DeskSettings::map(QStringLiteral("mpesa")).dump();
    EXPECT_EQ(stored.find(kSecret.toStdString()), std::string::npos) << "the secret is sealed";
    EXPECT_EQ(stored.find(kPasskey.toStdString()), std::string::npos) << "the passkey is sealed";
    const MpesaConfig loaded = MpesaConfig::load();
    EXPECT_EQ(loaded.secret(), kSecret);
    EXPECT_EQ(loaded.passkey(), kPasskey);
    EXPECT_TRUE(loaded.ready());
    // A callback address with plain http makes save throw, so the caller has to be ready for a
    // UserError.
    EXPECT_THROW(MpesaConfig::save(Json{{"callback", "http://example.com/cb"}}), UserError);
}

} // namespace
} // namespace tillora::test
