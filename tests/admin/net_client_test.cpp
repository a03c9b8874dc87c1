// The network client of the online services against fake HTTPS servers on
// 127.0.0.1: what comes back, and every way a request may not get through.
#include "admin/net_client.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QTest>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tillora::test {
namespace {

// Runs NetClient against throwaway HTTPS servers on this machine and checks the outcome, status
// and body each request ends with. A test starts a server, gives it routes, calls the helper
// `send`, and then compares the answer with what the server recorded. The helper turns the
// callback into a return value by running the event loop until the answer is in. The trusted
// authority and the time scale are set through static calls and outlast a single request, so
// TearDown calls `reset` after each test.
class NetClientTest : public ::testing::Test {
protected:
    void SetUp() override { NetClientForTests::trust(FakeHttpsServer::authority()); }
    void TearDown() override { NetClientForTests::reset(); }

    // Sends and waits for the answer.
    static NetAnswer send(const QString& url, const NetClient::Limits& limits = {}, const QByteArray& body = "{}") {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(url);
        request.headers = {{"Content-Type", "application/json"}, {"tin", "P051234567X"}};
        request.body = body;
        QObject context;
        std::optional<NetAnswer> got;
        NetClient::send(request, limits, &context, [&](const NetAnswer& a) { got = a; });
        // The wait runs the event loop, which is what lets the answer arrive. On a timeout the
        // test is marked failed but goes on with a default NetAnswer. An answer later than that
        // cannot write to the dead `got`, because `context` is gone by then as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kHungMs));
        return got.value_or(NetAnswer{});
    }
};

TEST_F(NetClientTest, posts_the_request_as_given_and_hands_back_any_status) {
    FakeHttpsServer server;
    server.route("/api/x", [](const FakeRequest&) { return FakeAnswer::json(R"({"resultCd":"000"})"); });
    server.route("/api/down", [](const FakeRequest&) { return FakeAnswer::json("oops", 500); });
    // The route is registered without the query while the recorded path keeps it, so the path
    // check below shows that the client passed `?q=1` on.
    const NetAnswer ok = send(server.base() + "/api/x?q=1", {}, R"({"a":1})");
    ASSERT_EQ(ok.outcome, NetAnswer::Outcome::answered);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, R"({"resultCd":"000"})");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/x?q=1");
    EXPECT_EQ(seen[0].headers.value("tin"), "P051234567X");
    EXPECT_EQ(seen[0].body, R"({"a":1})");

    // A 500 is still `answered`: the outcome tells whether an exchange took place, and judging the
    // status is left to the caller.
    const NetAnswer down = send(server.base() + "/api/down");
    EXPECT_EQ(down.outcome, NetAnswer::Outcome::answered);
    EXPECT_EQ(down.status, 500);
    EXPECT_EQ(down.body, "oops");
}

TEST_F(NetClientTest, a_redirect_is_handed_back_and_never_followed) {
    FakeHttpsServer server;
    int followed = 0;
    server.route("/moved", [&](const FakeRequest&) {
        FakeAnswer a = FakeAnswer::json("", 302);
        // The target is a live route on the same server, so a client that followed the redirect
        // would raise `followed`.
        a.headers.append({"Location", (server.base() + "/elsewhere").toUtf8()});
        return a;
    });
    server.route("/elsewhere", [&](const FakeRequest&) {
        ++followed;
        return FakeAnswer::json("{}");
    });
    const NetAnswer a = send(server.base() + "/moved");
    EXPECT_EQ(a.outcome, NetAnswer::Outcome::answered);
    EXPECT_EQ(a.status, 302);
    EXPECT_EQ(followed, 0);
}

TEST_F(NetClientTest, addresses_that_are_not_https_with_a_host_are_refused_before_any_connection) {
    FakeHttpsServer server;
    const QString plain = QStringLiteral("http://127.0.0.1:%1/api").arg(server.port());
    for (const QString& url : {plain, QStringLiteral("https:///api"), QStringLiteral("ftp://127.0.0.1/x"),
                               QStringLiteral("https://user:pw@127.0.0.1:%1/api").arg(server.port()),
                               QStringLiteral("not an address"), QString()}) {
        // A refusal has to come through the callback too; if it were only dropped, the wait in
        // `send` would run out and fail.
        EXPECT_EQ(send(url).outcome, NetAnswer::Outcome::refused) << url.toStdString();
        EXPECT_FALSE(NetClient::addressProblem(QUrl(url)).isEmpty()) << url.toStdString();
    }
    EXPECT_EQ(server.requestCount(), 0);
    // The counter-check: an empty text means the address is fine, so a check that refused
    // everything would not pass.
    EXPECT_TRUE(NetClient::addressProblem(QUrl(server.base())).isEmpty());
}

TEST_F(NetClientTest, certificates_that_do_not_check_out_are_never_accepted) {
    for (const FakeCertificate cert : {FakeCertificate::untrusted, FakeCertificate::wrongHost}) {
        FakeHttpsServer server(cert);
        server.route("/api", [](const FakeRequest&) { return FakeAnswer::json("{}"); });
        const NetAnswer a = send(server.base() + "/api");
        EXPECT_EQ(a.outcome, NetAnswer::Outcome::insecure) << int(cert);
        // The handshake ends before the request is written, so neither headers nor body have left
        // the client.
        EXPECT_EQ(server.requestCount(), 0);
    }
}

TEST_F(NetClientTest, each_request_has_its_own_client_so_trust_does_not_outlive_it) {
    // A manager kept between requests would reuse the first one's checked
    // connection and let the second through without the authority.
    FakeHttpsServer server;
    server.route("/api", [](const FakeRequest&) { return FakeAnswer::json("{}"); });
    EXPECT_EQ(send(server.base() + "/api").outcome, NetAnswer::Outcome::answered);
    // Takes the authority away while the same server keeps running on the same port, so trust is
    // all that differs between the two requests.
    NetClientForTests::reset();
    EXPECT_EQ(send(server.base() + "/api").outcome, NetAnswer::Outcome::insecure);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(NetClientTest, limits_of_time_and_size) {
    FakeHttpsServer server;
    server.route("/silent", [](const FakeRequest&) {
        FakeAnswer a;
        a.silent = true;
        return a;
    });
    server.route("/slow", [](const FakeRequest&) {
        FakeAnswer a = FakeAnswer::json("{}");
        // Has to stay longer than the scaled time limit, or the answer would arrive and the case
        // would end as `answered`.
        a.delayMs = 6000;
        return a;
    });
    server.route("/huge", [](const FakeRequest&) { return FakeAnswer::json(QByteArray(10 << 20, 'x')); });
    server.route("/huge-unsized", [](const FakeRequest&) {
        FakeAnswer a = FakeAnswer::json(QByteArray(10 << 20, 'x'));
        // Without an announced length the size limit has to work on the bytes as they arrive, not
        // on a header.
        a.noLength = true;
        return a;
    });
    server.route("/hang-up", [](const FakeRequest&) {
        FakeAnswer a;
        a.hangUp = true;
        return a;
    });
    // The time limits shortened, the size cases on the real ones (writing
    // 10 MB through TLS on this thread takes a while).
    const struct {
        const char* path;
        double scale;
        NetAnswer::Outcome outcome;
    } cases[] = {{"/silent", 0.1, NetAnswer::Outcome::timedOut},
                 {"/slow", 0.1, NetAnswer::Outcome::timedOut},
                 {"/huge", 1, NetAnswer::Outcome::tooLarge},
                 {"/huge-unsized", 1, NetAnswer::Outcome::tooLarge},
                 {"/hang-up", 1, NetAnswer::Outcome::noConnection}};
    for (const auto& c : cases) {
        // The scale stays set until changed, so each case sets its own; otherwise `/huge` would
        // run with the 0.1 of `/slow`.
        NetClientForTests::setTimeScale(c.scale);
        const NetAnswer a = send(server.base() + c.path);
        EXPECT_EQ(a.outcome, c.outcome) << c.path;
        // What had arrived before the limit struck is not handed on as if it were a body.
        EXPECT_TRUE(a.body.isEmpty()) << c.path;
    }
}

TEST_F(NetClientTest, no_server_or_no_such_host_is_no_connection) {
    NetClientForTests::setTimeScale(0.05);
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener again leaves a number on which
    // a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(send(QStringLiteral("https://127.0.0.1:%1/api").arg(port)).outcome, NetAnswer::Outcome::noConnection);
    // The `.invalid` ending is reserved and never resolves, so this covers a failed name lookup.
    EXPECT_EQ(send(QStringLiteral("https://no-such-host.invalid/api")).outcome, NetAnswer::Outcome::noConnection);
}

TEST_F(NetClientTest, the_answer_is_dropped_when_its_requester_is_gone) {
    FakeHttpsServer server;
    server.route("/api", [](const FakeRequest&) { return FakeAnswer::json("{}"); });
    bool called = false;
    {
        QObject context;
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(server.base() + "/api");
        // `send` only starts the request; `context` is destroyed at the end of this block, before
        // the event loop runs again.
        NetClient::send(request, {}, &context, [&](const NetAnswer&) { called = true; });
    }
    // A whole exchange after it: the loop has run long enough for the first
    // answer, had it been kept.
    EXPECT_EQ(send(server.base() + "/api").outcome, NetAnswer::Outcome::answered);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace tillora::test
