// The customer display's server, read by a real HTTP client over loopback:
// what it serves, what it refuses (methods, foreign hosts, other interfaces)
// and that a bad request harms nothing.
#include "desk/devices/customer_display.h"
#include "store/clock.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tillora::test {
namespace {

// What came back from one request. The defaults tell failures apart: connected stays false when no
// connection was made, and status stays 0 when no status line could be read.
struct Answer {
    bool connected = false;
    int status = 0;
    QMap<QString, QString> headers; // lower-case names
    QByteArray body;
};

// Sends one raw request and reads the whole answer, running the event loop
// meanwhile (the server lives on this thread).
Answer exchange(const QString& address, uint16_t port, const QByteArray& request) {
    Answer a;
    QTcpSocket socket;
    socket.connectToHost(address, port);
    QElapsedTimer t;
    t.start();
    bool sent = false;
    QByteArray raw;
    // Ends when the connection closes, when a whole answer is in, or at the time limit. A timeout
    // is not reported as such: the caller gets whatever had arrived and its own checks fail on
    // that.
    while (t.elapsed() < kHungMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The connection comes up during one of the rounds, and the flag keeps the request from
        // being written again in the next ones.
        if (socket.state() == QAbstractSocket::ConnectedState && !sent) {
            a.connected = true;
            socket.write(request);
            sent = true;
        }
        raw += socket.readAll();
        // Checked after the read, so the last bytes before a close are kept. A refused connection
        // ends here too, with connected still false.
        if (socket.state() == QAbstractSocket::UnconnectedState) break;
        // A whole answer: its head, then as many body bytes as it announced
        // (none after HEAD); the server may keep the connection open.
        const auto end = raw.indexOf("\r\n\r\n");
        if (end >= 0) {
            static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
            const auto m = length.match(QString::fromLatin1(raw.left(end + 2)));
            // -1 stands for a length that was not announced; the loop then reads on until the
            // server closes.
            const qsizetype want = request.startsWith("HEAD") ? 0 : (m.hasMatch() ? m.captured(1).toLongLong() : -1);
            // The blank line takes 4 bytes: with end at 100 and 20 bytes announced, the answer is
            // whole once raw holds 124.
            if (want >= 0 && raw.size() - end - 4 >= want) break;
        }
    }
    raw += socket.readAll();
    const auto split = raw.indexOf("\r\n\r\n");
    // Without a blank line all that arrived is treated as the head, so a cut-off answer can still
    // yield its status. Splitting at the line feed leaves a carriage return on each line, which
    // trimmed() takes off.
    const QList<QByteArray> head = raw.left(split < 0 ? raw.size() : split).split('\n');
    if (!head.isEmpty()) {
        const QList<QByteArray> first = head.front().trimmed().split(' ');
        // "HTTP/1.1 200 OK" splits into three parts and the second is the status; a line of fewer
        // than two parts leaves it at 0.
        if (first.size() >= 2) a.status = first[1].toInt();
        for (qsizetype i = 1; i < head.size(); ++i) {
            const auto colon = head[i].indexOf(':');
            // Cuts at the first colon only, so a value may hold colons itself. A line without a
            // name before the colon is passed over.
            if (colon > 0)
                a.headers[QString::fromLatin1(head[i].left(colon)).trimmed().toLower()] =
                    QString::fromLatin1(head[i].mid(colon + 1)).trimmed();
        }
    }
    if (split >= 0) a.body = raw.mid(split + 4);
    return a;
}

// Builds the request text for exchange(). An empty host leaves the Host line out altogether, which
// is how a request without one is tested. The close header asks the server to end the connection
// after its answer.
QByteArray get(const QByteArray& path, const QByteArray& host, const QByteArray& method = "GET") {
    QByteArray r = method + " " + path + " HTTP/1.1\r\n";
    if (!host.isEmpty()) r += "Host: " + host + "\r\n";
    return r + "Connection: close\r\n\r\n";
}

// The display is one shared instance, so it is reset on both sides of each test: a server or a
// sale left over would change what the next test reads.
class CustomerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        CustomerDisplay::reset();
    }
    // Starts the display on the loopback on a port the system picks as it
    // listens (a port found free first could be taken before the start).
    void startOnFreePort() {
        // A failed ASSERT in here leaves only this helper, so tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(CustomerDisplay::instance().start(false, 0), std::nullopt);
        port = CustomerDisplay::instance().port();
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        CustomerDisplay::reset();
        // For the test that fixes the time; without this the later ones would run on its frozen
        // clock.
        Clock::reset();
    }
    // The Host value the server accepts for this address. It needs the port, so startOnFreePort()
    // comes first.
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }
    uint16_t port = 0;
};

TEST_F(CustomerDisplayTest, state_before_and_after_the_first_show) {
    CustomerDisplay& d = CustomerDisplay::instance();
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    Answer a = exchange(QStringLiteral("127.0.0.1"), port, get("/state", host()));
    EXPECT_EQ(a.status, 200);
    // Compares the whole object: before the first show there is no time and no item list, just
    // these two fields.
    EXPECT_EQ(Json::parse(a.body.toStdString()), (Json{{"status", "idle"}, {"pharmacy", "Tillora"}}));
    EXPECT_EQ(a.headers.value("content-type"), QStringLiteral("application/json; charset=utf-8"));

    // Fixes the clock so that the "at" field, in milliseconds, can be compared exactly.
    Clock::set(QDateTime::fromMSecsSinceEpoch(1773135000000, Qt::UTC));
    d.pharmacy = QStringLiteral("Afya <Chemist>");
    // The pharmacy given inside the sale must lose to the member set above, as the check on the
    // name shows.
    d.show(Json{{"status", "sale"}, {"items", Json::array({Json{{"name", "<img src=x onerror=alert(1)>"}, {"qty", "2"}, {"total", 20}}})},
                {"total", 20}, {"pharmacy", "ignored"}});
    a = exchange(QStringLiteral("127.0.0.1"), port, get("/state", host()));
    const Json s = Json::parse(a.body.toStdString());
    EXPECT_EQ(s["status"], "sale");
    EXPECT_EQ(s["pharmacy"], "Afya <Chemist>");
    EXPECT_EQ(s["at"], 1773135000000);
    // The JSON carries the name unchanged; keeping it from becoming an element is the page's work,
    // tested with a browser below.
    EXPECT_EQ(s["items"][0]["name"], "<img src=x onerror=alert(1)>");
}

TEST_F(CustomerDisplayTest, every_other_path_serves_the_page_with_safe_headers) {
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    // The paths go out exactly as written, with no client tidying "/../" first. "/state/x" shows
    // that the state is served for its exact path and not for whatever begins with it.
    for (const QByteArray& path : {QByteArray("/"), QByteArray("/anything"), QByteArray("/../"), QByteArray("/state/x")}) {
        const Answer a = exchange(QStringLiteral("127.0.0.1"), port, get(path, host()));
        EXPECT_EQ(a.status, 200) << path.toStdString();
        EXPECT_TRUE(a.body.contains("<title>Customer display</title>")) << path.toStdString();
        EXPECT_EQ(a.headers.value("content-type"), QStringLiteral("text/html; charset=utf-8"));
        EXPECT_EQ(a.headers.value("cache-control"), QStringLiteral("no-store"));
        EXPECT_EQ(a.headers.value("x-content-type-options"), QStringLiteral("nosniff"));
        EXPECT_TRUE(a.headers.value("content-security-policy").startsWith(QLatin1String("default-src 'none'")));
        EXPECT_EQ(a.headers.value("content-length").toLongLong(), a.body.size());
    }
    const QByteArray page = customerDisplayPage();
    EXPECT_FALSE(page.contains("innerHTML")) << "data reaches the page as text only";
}

TEST_F(CustomerDisplayTest, methods_and_hosts_it_refuses) {
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    const QByteArray p = QByteArray::number(port);
    // One raw request, the status it must get, and whether a body is expected; HEAD is the case
    // without one.
    struct Case {
        QByteArray request;
        int status;
        bool body;
    } cases[] = {
        {get("/state", "127.0.0.1:" + p), 200, true},
        {get("/state", "localhost:" + p), 200, true},
        {get("/state", "localhost"), 200, true},
        {get("/state", "[::1]:" + p), 200, true},
        {get("/state", "127.0.0.1:" + p, "HEAD"), 200, false},
        {get("/state", "127.0.0.1:" + p, "POST"), 405, true},
        {get("/", "127.0.0.1:" + p, "PUT"), 405, true},
        {get("/", "127.0.0.1:" + p, "DELETE"), 405, true},
        {get("/state", "evil.example:" + p), 421, true},
        {get("/state", "192.0.2.7"), 421, true},
        {get("/state", ""), 421, true},
        {"GET /state HTTP/1.0\r\n\r\n", 421, true},
    };
    for (const Case& c : cases) {
        const Answer a = exchange(QStringLiteral("127.0.0.1"), port, c.request);
        EXPECT_EQ(a.status, c.status) << c.request.toStdString();
        // Nothing has been shown yet, so the state in an accepted answer is the idle one.
        if (c.status == 200 && c.body) {
            EXPECT_TRUE(a.body.contains("idle")) << c.request.toStdString();
        }
        if (!c.body) {
            EXPECT_TRUE(a.body.isEmpty()) << c.request.toStdString();
        }
        if (c.status == 405) {
            EXPECT_EQ(a.headers.value("allow"), QStringLiteral("GET, HEAD"));
        }
    }
}

TEST_F(CustomerDisplayTest, a_huge_header_harms_nothing) {
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    // The padding is 1 << 20 = 1,048,576 bytes in a single header, with a correct Host line so
    // that the host check is not what turns it away.
    const QByteArray huge = "GET /state HTTP/1.1\r\nHost: " + host() + "\r\nX-Big: " + QByteArray(1 << 20, 'a') +
                            "\r\nConnection: close\r\n\r\n";
    const Answer bad = exchange(QStringLiteral("127.0.0.1"), port, huge);
    // A refusal with an error status passes, and so does a connection dropped without an answer,
    // which leaves 0.
    EXPECT_NE(bad.status, 200);
    // A new connection after the bad one shows that the server is still listening and answering.
    const Answer after = exchange(QStringLiteral("127.0.0.1"), port, get("/state", host()));
    EXPECT_EQ(after.status, 200);
}

TEST_F(CustomerDisplayTest, loopback_only_unless_the_network_option_is_on) {
    CustomerDisplay& d = CustomerDisplay::instance();
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    const QByteArray other = "127.0.0.2:" + QByteArray::number(port);
    EXPECT_FALSE(exchange(QStringLiteral("127.0.0.2"), port, get("/state", other)).connected);
    // Starts again while already running: the same port has to be given up and taken anew, this
    // time on the wider address. The host check must then let the other address through too.
    ASSERT_EQ(d.start(true, port), std::nullopt);
    const Answer a = exchange(QStringLiteral("127.0.0.2"), port, get("/state", other));
    EXPECT_TRUE(a.connected);
    EXPECT_EQ(a.status, 200);
    d.stop();
    EXPECT_FALSE(d.running());
    EXPECT_FALSE(exchange(QStringLiteral("127.0.0.1"), port, get("/state", host())).connected);
}

// The usual port taken by another program: the display takes the next free
// one of its range; all of them taken: a message, kept for the settings
// page, and no server.
TEST_F(CustomerDisplayTest, a_taken_port_moves_the_display_up_its_range_and_a_full_range_is_a_message) {
    CustomerDisplay& d = CustomerDisplay::instance();
    std::vector<std::unique_ptr<QTcpServer>> squatters;
    for (uint16_t i = 0; i < CustomerDisplay::kPortCount; ++i) {
        auto s = std::make_unique<QTcpServer>();
        // A port some other program holds on this machine is taken all the same.
        s->listen(QHostAddress::LocalHost, static_cast<uint16_t>(CustomerDisplay::kPort + i));
        squatters.push_back(std::move(s));
    }
    // No port is named, so the display tries its range; each port in it is now held by this test
    // or by another program.
    const auto message = d.start(false);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QLatin1String("Could not start the customer display on ports 8765 to 8774: ")))
        << message->toStdString();
    // The opening text is 60 characters long, so more than 61 means that a reason follows it.
    EXPECT_GT(message->size(), 61);
    EXPECT_FALSE(d.running());
    EXPECT_EQ(d.lastError(), message);

    // One port of the range set free (the first one this test held): the display takes it.
    int freed = -1;
    // Stops at the first port this test really holds; those it failed to get are not its to
    // release.
    for (size_t i = 0; i < squatters.size() && freed < 0; ++i)
        if (squatters[i]->isListening()) {
            squatters[i]->close();
            freed = static_cast<int>(CustomerDisplay::kPort + i);
        }
    if (freed < 0) GTEST_SKIP() << "every port of the range is held by another program";
    ASSERT_EQ(d.start(false), std::nullopt);
    // A start that succeeds clears the message of the earlier failure, so the settings page does
    // not go on showing it.
    EXPECT_EQ(d.lastError(), std::nullopt);
    EXPECT_GE(d.port(), CustomerDisplay::kPort);
    // A range and not an exact port: another program may have let go of a lower one in the
    // meantime, and the display would rightly take that.
    EXPECT_LE(d.port(), freed);
    port = d.port();
    EXPECT_EQ(exchange(QStringLiteral("127.0.0.1"), port, get("/state", host())).status, 200);

    // A port asked for alone is that port or a message naming it.
    squatters.clear();
    // Listens on a port the system picks, so the port is certainly taken when the display asks for
    // it.
    QTcpServer one;
    ASSERT_TRUE(one.listen(QHostAddress::LocalHost, 0));
    // With a port named the range is not tried, even though its other ports may be free.
    const auto alone = d.start(false, one.serverPort());
    ASSERT_TRUE(alone.has_value());
    EXPECT_TRUE(alone->startsWith(QStringLiteral("Could not start the customer display on port %1: ").arg(one.serverPort())));
}

// The page's script run by a real browser: the hostile name is on the page
// as its characters, and no element was made of it.
TEST_F(CustomerDisplayTest, a_browser_shows_a_hostile_name_as_text) {
    QString browser;
    for (const char* name : {"chromium", "chromium-browser"})
        if (browser.isEmpty()) browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (browser.isEmpty()) GTEST_SKIP() << "no headless Chromium (Debian package chromium): the page script is not run";
    CustomerDisplay& d = CustomerDisplay::instance();
    ASSERT_NO_FATAL_FAILURE(startOnFreePort());
    // The total has one decimal and more than three digits, so the 1,234.50 expected below shows
    // both the grouping and the padding done by the page.
    d.show(Json{{"status", "sale"},
                {"items", Json::array({Json{{"name", "<img src=x onerror=alert(1)>"}, {"qty", "2"}, {"total", 1234.5}}})},
                {"total", 1234.5}, {"discount", 0}, {"tendered", 0}, {"change", 0}});
    // A profile of its own keeps the run apart from a user's browser. Declared before the process,
    // it is deleted after the process object is gone.
    QTemporaryDir profile;
    QProcess chromium;
    // The virtual time budget lets the page's timers run ahead so that its script can fetch the
    // state, and the DOM is printed as it stands after that.
    chromium.start(browser, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--user-data-dir=") + profile.path(),
                             QStringLiteral("--virtual-time-budget=3000"), QStringLiteral("--dump-dom"),
                             QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    // The server answers on this thread: keep its loop running meanwhile.
    QElapsedTimer t;
    t.start();
    // Waits in short turns: one long waitForFinished would block this thread, the server could not
    // answer, and the browser would wait for the page in vain.
    while (chromium.state() != QProcess::NotRunning && t.elapsed() < kHungMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        chromium.waitForFinished(10);
    }
    if (chromium.state() != QProcess::NotRunning) {
        chromium.kill();
        // Waits for the killed process to end before FAIL leaves the test and destroys its object.
        chromium.waitForFinished();
        FAIL() << "Chromium did not finish";
    }
    const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
    // The dump writes text with its angle brackets escaped, so the name appears in this form only
    // if it was put in as text; an element would show up as a plain <img.
    EXPECT_TRUE(dom.contains(QLatin1String("&lt;img src=x onerror=alert(1)&gt;"))) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QLatin1String("<img"))) << "no element made from data";
    EXPECT_TRUE(dom.contains(QLatin1String("Total to pay")));
    EXPECT_TRUE(dom.contains(QLatin1String("1,234.50")));
}

} // namespace
} // namespace tillora::test
