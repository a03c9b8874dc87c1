// The customer display's server against hostile clients: headers and bodies
// that would fill the memory, a client that sends a byte a second, more
// connections than the program has descriptors, a thousand requests at once.
// The clients are plain sockets on this thread, which never runs its event
// loop meanwhile: every answer comes from the server's own thread.
#include "desk/devices/customer_display.h"
#include "support/resident_memory.h"
#include "support/waits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tillora::test {
namespace {

constexpr int64_t kMB = 1024 * 1024;

// Lets this process hold `wanted` descriptors (the attacker's side needs
// more than the usual 1,024); false when the system's hard limit is lower.
bool allowDescriptors(rlim_t wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
    if (files.rlim_cur >= wanted) return true;
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < wanted) return false;
    files.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

// A plain TCP client socket to 127.0.0.1, closed with the object; from
// another loopback address (127.x.y.z, host order) when `from` is given, as
// a second device would come.
class Client {
public:
    explicit Client(uint16_t port, bool blocking = true, uint32_t from = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
        if (fd >= 0 && from != 0) {
            sockaddr_in own{};
            own.sin_family = AF_INET;
            own.sin_addr.s_addr = htonl(from);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
                ::close(fd);
                fd = -1;
                return;
            }
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Client() { shut(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    void shut() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool ok() const { return fd >= 0; }

    // Sends all of `bytes`; false once the server has closed the connection.
    bool send(const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at), MSG_NOSIGNAL);
            if (n < 0) return false;
            at += n;
        }
        return true;
    }
    // Waits up to `ms` for something to read (an answer or the close).
    bool readable(int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // Reads until the server closes the connection (or resets it);
    // `closed` says whether it did within the hung limit.
    QByteArray readToEnd(bool* closed = nullptr) {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        char buffer[16384];
        while (t.elapsed() < kHungMs) {
            if (!readable(1000)) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(buffer, n);
        }
        if (closed) *closed = false;
        return got;
    }

    int fd = -1;
};

int statusOf(const QByteArray& answer) {
    if (!answer.startsWith("HTTP/1.1 ")) return 0;
    return answer.mid(9, 3).toInt();
}

QByteArray getState(uint16_t port) {
    return "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
}

class DisplayLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CustomerDisplay::reset();
    }
    void start() {
        ASSERT_EQ(CustomerDisplay::instance().start(false, 0), std::nullopt);
        port = CustomerDisplay::instance().port();
    }
    void TearDown() override { CustomerDisplay::reset(); }
    // Waits until the server holds no connection (it counts one as closed
    // just after the client may already have seen the close).
    bool drained() {
        QElapsedTimer t;
        t.start();
        while (CustomerDisplay::instance().stats().open != 0) {
            if (t.elapsed() > kHungMs) return false;
            ::usleep(1000);
        }
        return true;
    }
    // A plain GET still answered: the server is alive and well.
    void stillServes() {
        Client c(port);
        ASSERT_TRUE(c.send(getState(port)));
        const QByteArray answer = c.readToEnd();
        EXPECT_EQ(statusOf(answer), 200) << answer.left(200).toStdString();
        EXPECT_TRUE(answer.endsWith("}"));
    }
    uint16_t port = 0;
};

TEST_F(DisplayLimitsTest, the_server_answers_while_the_ui_thread_is_busy) {
    ASSERT_NO_FATAL_FAILURE(start());
    // This thread (where the program's UI runs) serves no event meanwhile.
    stillServes();
    EXPECT_EQ(CustomerDisplay::instance().stats().answered, 1);
}

TEST_F(DisplayLimitsTest, headers_past_the_limit_are_refused_without_being_kept) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray before = getState(port).chopped(2);
    // Just past the limit, all of it sent: the answer says why.
    {
        Client c(port);
        ASSERT_TRUE(c.send(before + "X-Big: " + QByteArray(9 * 1024, 'a') + "\r\n\r\n"));
        const QByteArray answer = c.readToEnd();
        EXPECT_EQ(statusOf(answer), 431) << answer.left(200).toStdString();
    }
    // 50 MB in one header line, and 50 MB of small headers: the server closes
    // the connection long before they are sent, and keeps none of it.
    for (const bool oneLine : {true, false}) {
        const int64_t rss = residentBytes();
        Client c(port);
        ASSERT_TRUE(c.send(before + (oneLine ? "X-Big: " : "")));
        const QByteArray chunk = oneLine ? QByteArray(64 * 1024, 'a') : QByteArray("X-A: b\r\n").repeated(8 * 1024);
        int64_t sent = 0;
        while (sent < 50 * kMB && c.send(chunk)) sent += chunk.size();
        EXPECT_LT(sent, 50 * kMB) << "the server took the whole header";
        EXPECT_LT(residentBytes() - rss, 16 * kMB);
    }
    ASSERT_TRUE(drained());
    EXPECT_EQ(CustomerDisplay::instance().stats().rejected, 3);
    stillServes();
}

TEST_F(DisplayLimitsTest, a_request_with_a_body_is_refused_before_the_body_is_read) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    struct Case {
        QByteArray head;
        int status;
    } cases[] = {
        {"POST /state HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 405},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 314572800\r\n\r\n", 405},
        {"PUT /state HTTP/1.1\r\n" + host + "Content-Length: 314572800\r\n\r\n", 405},
        {"GET /state HTTP/1.1\r\n" + host + "Content-Length: 314572800\r\n\r\n", 413},
        {"GET /state HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 413},
        {"HEAD / HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\n", 413},
    };
    const QByteArray chunk(256 * 1024, 'z');
    for (const Case& k : cases) {
        const int64_t rss = residentBytes();
        Client c(port);
        ASSERT_TRUE(c.send(k.head));
        // The answer comes as soon as the head is in, before any body byte.
        ASSERT_TRUE(c.readable(kHungMs)) << k.head.toStdString();
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0) << k.head.toStdString();
        EXPECT_EQ(statusOf(QByteArray(buffer, n)), k.status) << k.head.toStdString();
        // The connection is closed: 300 MB of body cannot be sent.
        int64_t sent = 0;
        while (sent < 300 * kMB && c.send(chunk)) sent += chunk.size();
        EXPECT_LT(sent, 300 * kMB) << k.head.toStdString();
        EXPECT_LT(residentBytes() - rss, 16 * kMB) << k.head.toStdString();
    }
    stillServes();
}

TEST_F(DisplayLimitsTest, a_client_sending_a_byte_a_second_is_closed_at_the_deadline) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray request = getState(port);
    Client slow(port);
    ASSERT_TRUE(slow.ok());
    qsizetype at = 0;
    bool closed = false;
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (at < request.size() && t.elapsed() < kHungMs) {
        if (!slow.send(request.mid(at, 1))) {
            closed = true;
            break;
        }
        ++at;
        // A second between bytes, unless the server closes first.
        if (slow.readable(1000)) {
            got = slow.readToEnd(&closed);
            break;
        }
        if (at == 1) stillServes(); // others are served meanwhile
    }
    EXPECT_TRUE(closed) << "the slow client was never closed";
    EXPECT_LT(at, request.size()) << "the slow client finished its request";
    EXPECT_FALSE(got.contains("200 OK"));
    EXPECT_EQ(CustomerDisplay::instance().stats().timedOut, 1);
    EXPECT_TRUE(drained());
}

// Closing the program, or Save on Till Devices (which starts the server
// anew), stops it while devices hold connections in every state: each is
// closed, and nothing of the stopped server is touched afterwards (the
// sanitizer build catches a handler that runs on a freed listener).
TEST_F(DisplayLimitsTest, stopping_with_connections_in_every_state_closes_them_all) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(start());
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
        Client idle(port);
        Client half(port);
        ASSERT_TRUE(half.send("GET /state HTTP/1.1\r\nHo"));
        Client keepAlive(port);
        ASSERT_TRUE(keepAlive.send("GET /state HTTP/1.1\r\n" + host + "Connection: keep-alive\r\n\r\n"));
        // A reader that takes nothing, with the least room the system gives.
        Client slow(port, false);
        const int least = 1;
        ::setsockopt(slow.fd, SOL_SOCKET, SO_RCVBUF, &least, sizeof least);
        pollfd writable{slow.fd, POLLOUT, 0};
        ASSERT_GT(::poll(&writable, 1, kHungMs), 0);
        ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\n" + host + "\r\n"));
        ASSERT_TRUE(idle.ok() && half.ok() && keepAlive.ok());
        // Every connection taken in and both whole requests answered.
        QElapsedTimer t;
        t.start();
        while ((CustomerDisplay::instance().stats().answered < 2 || CustomerDisplay::instance().stats().open < 2) &&
               t.elapsed() < kHungMs)
            ::usleep(1000);
        ASSERT_EQ(CustomerDisplay::instance().stats().answered, 2);
        ASSERT_GE(CustomerDisplay::instance().stats().open, 2);

        CustomerDisplay::instance().stop();
        EXPECT_FALSE(CustomerDisplay::instance().running());
        // The devices see their connections closed, none left hanging.
        for (Client* c : {&idle, &half}) {
            bool closed = false;
            c->readToEnd(&closed);
            EXPECT_TRUE(closed);
        }
    }
    // Started again, as Save does: the new server serves.
    ASSERT_NO_FATAL_FAILURE(start());
    stillServes();
}

TEST_F(DisplayLimitsTest, a_thousand_gets_at_once_are_each_answered_or_refused_and_none_hangs) {
    if (!allowDescriptors(4096)) GTEST_SKIP() << "this system allows fewer than 4,096 open files";
    ASSERT_NO_FATAL_FAILURE(start());
    CustomerDisplay::instance().show(Json{{"status", "sale"}, {"total", 120}});
    constexpr int kClients = 1000;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<QByteArray> answers(kClients);
    std::vector<char> sent(kClients, 0), done(kClients, 0);
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Client>(port, false));
        ASSERT_TRUE(clients.back()->ok());
    }
    const QByteArray request = getState(port);
    int finished = 0;
    QElapsedTimer t;
    t.start();
    std::vector<pollfd> fds(kClients);
    while (finished < kClients && t.elapsed() < kHungMs) {
        for (int i = 0; i < kClients; ++i)
            fds[i] = pollfd{done[i] ? -1 : clients[i]->fd, static_cast<short>(sent[i] ? POLLIN : POLLOUT), 0};
        if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
        for (int i = 0; i < kClients; ++i) {
            if (done[i] || !fds[i].revents) continue;
            if (!sent[i]) {
                // Connected (or refused already): send the whole request.
                sent[i] = 1;
                if (::send(clients[i]->fd, request.constData(), request.size(), MSG_NOSIGNAL) != request.size()) {
                    done[i] = 1;
                    ++finished;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(clients[i]->fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                answers[i].append(buffer, n);
            } else if (n == 0 || errno != EAGAIN) {
                done[i] = 1;
                ++finished;
                clients[i]->shut();
            }
        }
    }
    ASSERT_EQ(finished, kClients) << "some requests hung";
    int ok = 0, busy = 0, other = 0;
    for (const QByteArray& a : answers) {
        const int status = statusOf(a);
        if (status == 200 && a.endsWith("}") && a.contains("\"total\":120")) ++ok;
        else if (status == 503) ++busy;
        else if (!a.isEmpty()) ++other;
    }
    EXPECT_EQ(other, 0) << "every answer is the state or a refusal";
    EXPECT_GT(ok, 0);
    ASSERT_TRUE(drained());
    const DisplayStats s = CustomerDisplay::instance().stats();
    EXPECT_EQ(s.answered, ok);
    EXPECT_EQ(s.answered + s.refused, kClients) << "each was answered or refused at once";
    EXPECT_GE(s.refused, busy);
    stillServes();
}

// One device that reconnects each connection as soon as it is closed, 64
// of them at once, beside this computer's own page polling "/state": the
// device holds no more than its share, so every poll of the page is answered.
// The device comes from 127.0.0.2, the page from 127.0.0.1.
TEST_F(DisplayLimitsTest, a_device_reconnecting_64_connections_leaves_the_polling_page_its_state) {
    ASSERT_NO_FATAL_FAILURE(start());
    CustomerDisplay::instance().show(Json{{"status", "sale"}, {"total", 250}});
    constexpr int kGreedy = 64;
    constexpr uint32_t kDevice = (127u << 24) | 2u;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread device([&] {
        std::vector<std::unique_ptr<Client>> held(kGreedy);
        for (auto& c : held) c = std::make_unique<Client>(port, false, kDevice);
        std::vector<pollfd> fds(kGreedy);
        QElapsedTimer t;
        t.start();
        while (!stop && t.elapsed() < kHungMs) {
            for (int i = 0; i < kGreedy; ++i) fds[i] = pollfd{held[i]->fd, POLLIN, 0};
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (int i = 0; i < kGreedy; ++i) {
                if (!fds[i].revents) continue;
                char buffer[1024];
                const ssize_t n = ::recv(held[i]->fd, buffer, sizeof buffer, 0);
                if (n > 0 || (n < 0 && errno == EAGAIN)) continue;
                // Closed by the server: straight back in.
                held[i] = std::make_unique<Client>(port, false, kDevice);
                if (!held[i]->ok()) ++failures;
            }
        }
    });
    // The server has heard all 64 (kept or refused) before the page polls.
    QElapsedTimer t;
    t.start();
    for (;;) {
        const DisplayStats s = CustomerDisplay::instance().stats();
        if (s.open + s.refused >= kGreedy) break;
        if (t.elapsed() > kHungMs) break;
        ::usleep(1000);
    }
    int answered = 0;
    for (int poll = 0; poll < 40; ++poll) {
        Client page(port);
        if (!page.send(getState(port))) continue;
        const QByteArray answer = page.readToEnd();
        if (statusOf(answer) == 200 && answer.contains("\"total\":250")) ++answered;
    }
    const DisplayStats during = CustomerDisplay::instance().stats();
    stop = true;
    device.join();
    EXPECT_EQ(answered, 40) << "the page's polls are answered while the device reconnects";
    EXPECT_LE(during.open, DisplayLimits{}.perAddress + 1) << "the device holds no more than its share";
    EXPECT_GT(during.refused, 0);
    EXPECT_EQ(failures.load(), 0);
    ASSERT_TRUE(drained());
    stillServes();
}

// A HEAD is answered without a body, refused or not; a Host with a control
// character in it (a NUL after this machine's address) is refused.
TEST_F(DisplayLimitsTest, head_refusals_carry_no_body_and_a_host_with_a_control_character_is_refused) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray p = QByteArray::number(port);
    const QByteArray host = "Host: 127.0.0.1:" + p + "\r\n";
    struct Case {
        QByteArray request;
        int status;
        bool body;
    } cases[] = {
        {"HEAD /state HTTP/1.1\r\nHost: evil.example\r\n\r\n", 421, false},
        {"HEAD / HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\n", 413, false},
        {"HEAD / HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(9 * 1024, 'a') + "\r\n\r\n", 431, false},
        {"HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n", 400, false},
        {"HEAD /state HTTP/1.1\r\nHost: 127.0.0.1" + QByteArray(1, '\0') + "evil.example\r\n\r\n", 400, false},
        {"HEAD /state HTTP/1.1\r\n" + host + "\r\n", 200, false},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1" + QByteArray(1, '\0') + "evil.example\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + p + QByteArray(1, '\0') + "\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1\x01x\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\nHost: local\x1b[2Jhost\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1\x7f\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\nHost: 127.0.0.1\tx\r\n\r\n", 400, true},
        {"GET /state HTTP/1.1\r\n" + host + "\r\n", 200, true},
    };
    for (const Case& k : cases) {
        Client c(port);
        ASSERT_TRUE(c.send(k.request));
        const QByteArray answer = c.readToEnd();
        const std::string what = QByteArray(k.request).replace('\0', "\\0").left(120).toStdString();
        EXPECT_EQ(statusOf(answer), k.status) << what;
        const qsizetype split = answer.indexOf("\r\n\r\n");
        ASSERT_GE(split, 0) << what;
        EXPECT_EQ(answer.size() - split - 4 > 0, k.body) << what << "\n" << answer.toStdString();
    }
    stillServes();
}

// 1,100 idle connections against the program running under the usual limit
// of 1,024 open files: the server keeps no more than its cap and refuses
// the rest at once, so the program can still open files; once the attacker
// lets go, the display serves again.
TEST(DisplayDescriptors, eleven_hundred_idle_connections_leave_the_program_able_to_open_files) {
    if (!allowDescriptors(4096)) GTEST_SKIP() << "this system allows fewer than 4,096 open files";
    QProcess child;
    child.start(QStringLiteral(DISPLAY_LIMITS_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(kHungMs));
    const auto line = [&child]() -> QByteArray {
        QElapsedTimer t;
        t.start();
        while (!child.canReadLine() && t.elapsed() < kHungMs)
            if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning) break;
        return child.readLine().trimmed();
    };
    const auto ask = [&](const QByteArray& command) {
        child.write(command + "\n");
        return line();
    };
    const QByteArray ready = line();
    ASSERT_TRUE(ready.startsWith("port ")) << ready.toStdString() << child.readAllStandardError().toStdString();
    const uint16_t port = static_cast<uint16_t>(ready.mid(5).toUInt());
    // Spread over many addresses (no one address may hold more than its
    // share), they reach the cap less the room kept for this computer's page.
    const DisplayLimits limits;
    const int cap = limits.connections - limits.keptForPage;
    const auto source = [&limits](int i) { return (127u << 24) | (1u << 8) | static_cast<uint32_t>(1 + i / limits.perAddress); };

    constexpr int kIdle = 1100;
    // In groups the listening queue can take, each taken in (kept or
    // refused) before the next: a connection that overflowed the system's
    // queue, and then sends nothing, is one the server never hears of.
    constexpr int kGroup = 25;
    std::vector<std::unique_ptr<Client>> idle;
    const auto seen = [&] {
        const QList<QByteArray> s = ask("stats").split(' ');
        return s.value(1).toInt() + s.value(2).toInt();
    };
    QElapsedTimer t;
    t.start();
    while (static_cast<int>(idle.size()) < kIdle) {
        for (int i = 0; i < kGroup && static_cast<int>(idle.size()) < kIdle; ++i) {
            idle.push_back(std::make_unique<Client>(port, false, source(static_cast<int>(idle.size()))));
            ASSERT_TRUE(idle.back()->ok());
        }
        while (seen() < static_cast<int>(idle.size())) ASSERT_LT(t.elapsed(), kHungMs) << "connections never taken in";
    }
    // Every connection over the cap was closed by the server.
    std::vector<char> closed(kIdle, 0);
    int closedCount = 0;
    std::vector<pollfd> fds(kIdle);
    while (closedCount < kIdle - cap && t.elapsed() < kHungMs) {
        for (int i = 0; i < kIdle; ++i) fds[i] = pollfd{closed[i] ? -1 : idle[i]->fd, POLLIN, 0};
        if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
        for (int i = 0; i < kIdle; ++i) {
            if (closed[i] || !fds[i].revents) continue;
            char buffer[1024];
            const ssize_t n = ::recv(idle[i]->fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                closed[i] = 1;
                ++closedCount;
            }
        }
    }
    ASSERT_EQ(closedCount, kIdle - cap);
    EXPECT_EQ(ask("stats").split(' ').value(1).toInt(), cap) << "the server holds its cap of connections";

    // While the attacker holds them all, the program opens files.
    EXPECT_EQ(ask("open 200"), "opened 200");

    idle.clear();
    QByteArray stats;
    t.restart();
    do {
        stats = ask("stats");
    } while (stats.split(' ').value(1) != "0" && t.elapsed() < kHungMs);
    EXPECT_EQ(stats.split(' ').value(1), "0") << "the connections let go are closed";
    {
        Client c(port);
        ASSERT_TRUE(c.send(getState(port)));
        EXPECT_EQ(statusOf(c.readToEnd()), 200);
    }
    child.write("quit\n");
    ASSERT_TRUE(child.waitForFinished(kHungMs));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

} // namespace
} // namespace tillora::test
