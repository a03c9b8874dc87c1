// The customer display under load and under attack. Each run: clients on a
// thread of their own, while the program's thread turns its event loop, the
// till pushes a 30-line cart to the display every 50 ms, and a 5 ms heartbeat
// measures the UI thread's longest stall (wall and the thread's own CPU
// time); a third thread samples the resident memory. Printed per run: wall
// time, the process's CPU time, the load average at its start, the longest
// UI stall, the peak memory growth and what the clients saw.
//
// Goals: GET /state p99 under 5 ms, UI stall under 50 ms and memory growth
// under 16 MB during any attack.
#include "desk/devices/customer_display.h"
#include "support/resident_memory.h"
#include "ui_heartbeat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tillora;
using tillora::test::residentBytes;

namespace {

constexpr int64_t kMB = 1024 * 1024;
// Set once in main before the first client thread starts, then read by connectTo, getState and run
// without a lock. It stays the same for every run, so the request's Host line always names the
// port the display listens on.
uint16_t port = 0;

// The first number in the file is the one-minute average. A file that can't be opened or parsed
// gives 0.
double loadAverage() {
    double one = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = 0;
        std::fclose(f);
    }
    return one;
}

// Counts the CPU time of all the process's threads, so a run's figure holds the clients' and the
// sampler's work as well as the display's. 2 s and 500,000,000 ns give 2500 ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Gives a descriptor the caller must close, or -1. A non-blocking connect is usually still under
// way on return: EINPROGRESS counts as success, and poll's POLLOUT later tells that the attempt
// has ended.
int connectTo(bool blocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the data, so the loop moves on by what was taken. False means the
// connection failed or, on a non-blocking socket, that its buffer was full; some bytes may have
// gone out by then.
bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the whole benchmark.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads until the server closes; the bytes read.
std::string readToEnd(int fd) {
    std::string got;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A reset ends the read just as an orderly close does, and what arrived before it is still
        // returned.
        if (n <= 0) return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

std::string getState() { return "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"; }

std::string percentiles(std::vector<double> ms) {
    if (ms.empty()) return "no answers";
    std::sort(ms.begin(), ms.end());
    // The rank is rounded down and held to the last index. With 4 samples the median is index 2
    // and p99 is index 3, since 0.99 * 4 = 3.96.
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    char line[160];
    std::snprintf(line, sizeof line, "%zu answers, median %.3f ms, p99 %.3f ms, max %.3f ms", ms.size(), at(0.5),
                  at(0.99), ms.back());
    return line;
}

// GET /state one connection per request, back to back, for `seconds`.
std::string backToBack(int seconds) {
    std::vector<double> ms;
    int refused = 0;
    const std::string request = getState();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The deadline is checked between requests only, so the last one may end after it.
    while (std::chrono::steady_clock::now() < end) {
        const auto t0 = std::chrono::steady_clock::now();
        const int fd = connectTo(true);
        if (fd < 0) continue;
        sendAll(fd, request.data(), request.size());
        const std::string answer = readToEnd(fd);
        ::close(fd);
        // An answer counts only if it starts with status 200 and ends with the brace that closes
        // its JSON, so a body cut short is not timed. back() is never reached on an empty answer,
        // because the prefix test has already failed.
        if (answer.rfind("HTTP/1.1 200", 0) != 0 || answer.back() != '}') {
            ++refused;
            continue;
        }
        // The time covers the connect, the request, the read to the server's close and the
        // client's own close.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return percentiles(ms) + ", " + std::to_string(refused) + " not answered";
}

// `count` clients at once, each sending GET /state as soon as it connects.
std::string concurrentGets(int count) {
    std::vector<int> fds(count);
    // Non-blocking, so one connect doesn't wait for the one before it and the attempts overlap.
    for (int& fd : fds) fd = connectTo(false);
    std::vector<char> sent(count, 0), done(count, 0);
    std::vector<std::string> answers(count);
    const std::string request = getState();
    int finished = 0;
    std::vector<pollfd> p(count);
    while (finished < count) {
        // poll skips an entry whose descriptor is negative, so finished clients drop out while the
        // indexes stay aligned with fds. A client waits for POLLOUT until its request is sent,
        // then for POLLIN.
        for (int i = 0; i < count; ++i)
            p[i] = pollfd{done[i] || fds[i] < 0 ? -1 : fds[i], static_cast<short>(sent[i] ? POLLIN : POLLOUT), 0};
        if (::poll(p.data(), p.size(), 1000) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (done[i] || !p[i].revents) continue;
            // The first event means the connect attempt has ended, well or badly. A failed one
            // shows up as a failed send, which finishes that client.
            if (!sent[i]) {
                sent[i] = 1;
                if (!sendAll(fds[i], request.data(), request.size())) done[i] = 1, ++finished;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
            // Bytes are collected until the server closes; EAGAIN only means nothing is there yet,
            // so the client goes back to poll.
            if (n > 0) answers[i].append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN) done[i] = 1, ++finished;
        }
    }
    int ok = 0, busy = 0, none = 0;
    for (int i = 0; i < count; ++i) {
        if (fds[i] >= 0) ::close(fds[i]);
        if (answers[i].rfind("HTTP/1.1 200", 0) == 0) ++ok;
        else if (answers[i].rfind("HTTP/1.1 503", 0) == 0) ++busy;
        else ++none;
    }
    return std::to_string(ok) + " answered, " + std::to_string(busy) + " refused (503), " + std::to_string(none) +
           " closed without an answer";
}

// `count` connections that send nothing, opened in groups the listening
// queue can take, held until the server closes every one.
std::string idleConnections(int count) {
    std::vector<int> fds;
    while (static_cast<int>(fds.size()) < count) {
        for (int i = 0; i < 25 && static_cast<int>(fds.size()) < count; ++i)
            if (const int fd = connectTo(false); fd >= 0) fds.push_back(fd);
        for (;;) {
            const DisplayStats s = CustomerDisplay::instance().stats();
            // Each connection the server has taken is in one of the three counts, so the next
            // group waits until all earlier ones have left the listening queue. With 50 opened,
            // the sum must reach 50.
            if (s.open + s.refused + s.timedOut >= static_cast<int64_t>(fds.size())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const auto t0 = std::chrono::steady_clock::now();
    int stillOpen = count;
    std::vector<char> closed(count, 0);
    std::vector<pollfd> p(count);
    while (stillOpen > 0) {
        for (int i = 0; i < count; ++i) p[i] = pollfd{closed[i] ? -1 : fds[i], POLLIN, 0};
        if (::poll(p.data(), p.size(), 1000) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (closed[i] || !p[i].revents) continue;
            char buffer[1024];
            const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
            // Bytes received, such as a refusal, are dropped; only the end of the connection or an
            // error marks it closed.
            if (n == 0 || (n < 0 && errno != EAGAIN)) closed[i] = 1, --stillOpen;
        }
    }
    for (const int fd : fds) ::close(fd);
    const DisplayStats s = CustomerDisplay::instance().stats();
    char line[200];
    std::snprintf(line, sizeof line, "%lld refused at once, %lld closed at their deadline, the last %.1f s after all were open",
                  static_cast<long long>(s.refused), static_cast<long long>(s.timedOut),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return line;
}

// Sends `head`, then up to `bytes` of `filler` until the server closes.
std::string flood(const std::string& head, int64_t bytes, char filler) {
    const int fd = connectTo(true);
    sendAll(fd, head.data(), head.size());
    const std::string chunk(256 * 1024, filler);
    // Counts whole chunks the local socket accepted, leaving out one that failed partway. 50 MB is
    // 200 chunks of 256 KB.
    int64_t sent = 0;
    while (sent < bytes && sendAll(fd, chunk.data(), chunk.size())) sent += static_cast<int64_t>(chunk.size());
    // The server may answer before it closes, so the answer is read even after a failed send. A
    // reset can leave it empty.
    const std::string answer = readToEnd(fd);
    ::close(fd);
    char line[200];
    std::snprintf(line, sizeof line, "%.1f MB sent of %lld before the server closed; answer: %s",
                  static_cast<double>(sent) / kMB, static_cast<long long>(bytes / kMB),
                  answer.empty() ? "none (reset)" : answer.substr(0, answer.find('\r')).c_str());
    return line;
}

// `count` clients sending GET /state a byte a second until the server closes them.
std::string slowClients(int count) {
    const std::string request = getState();
    std::vector<int> fds(count);
    for (int& fd : fds) fd = connectTo(true);
    std::vector<char> closed(count, 0);
    int open = count;
    // Each turn sends the same single byte on every open connection and then sleeps a second. With
    // a five-digit port the request is 46 bytes, so the loop lasts about 46 s unless the server
    // closes all of them sooner.
    for (size_t at = 0; at < request.size() && open > 0; ++at) {
        for (int i = 0; i < count; ++i)
            if (!closed[i] && !sendAll(fds[i], request.data() + at, 1)) closed[i] = 1, --open;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (int i = 0; i < count; ++i) {
            if (closed[i]) continue;
            // A zero timeout looks without waiting. A closed connection also reports as readable,
            // so no read is needed to notice it.
            pollfd p{fds[i], POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) closed[i] = 1, --open;
        }
    }
    for (const int fd : fds) ::close(fd);
    return std::to_string(count - open) + " of " + std::to_string(count) + " closed by the server before they finished";
}

// Restarts the display on the shared port, then runs the attack on its own thread while this
// thread keeps turning the event loop that the till and the heartbeat depend on. If the display
// can't start, the run prints why and is skipped; later runs still go ahead.
void run(const char* name, const std::function<std::string()>& attack) {
    CustomerDisplay::instance().stop();
    if (const auto message = CustomerDisplay::instance().start(false, port)) {
        std::printf("%s: %s\n", name, qPrintable(*message));
        return;
    }
    const double load = loadAverage();
    const int64_t rss0 = residentBytes();
    // Starts at the base figure, so the growth printed can't be negative.
    std::atomic<int64_t> peak{rss0};
    std::atomic<bool> done{false};
    std::string outcome;

    // The till: a 30-line cart pushed to the display every 50 ms.
    Json items = Json::array();
    for (int i = 0; i < 30; ++i) items.push_back(Json{{"name", "Medicine " + std::to_string(i)}, {"qty", "2"}, {"total", 71}});
    QTimer till;
    int tick = 0;
    // The total changes on every push, so no two carts are equal: 30 lines of 71 make 2130, and
    // the first push shows 2131.
    QObject::connect(&till, &QTimer::timeout, [&] {
        CustomerDisplay::instance().show(
            Json{{"status", "sale"}, {"items", items}, {"total", 2130 + ++tick}, {"discount", 0}, {"tendered", 0}, {"change", 0}});
    });
    till.start(50);

    bench::UiHeartbeat heart;
    QEventLoop loop;
    QTimer watch;
    // The flag is polled on the loop's own thread. A quit() sent before exec() had begun would be
    // lost, while this timer still ends the loop if the attack finishes that early. It adds up to
    // about 10 ms to the wall time.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done) loop.quit();
    });
    watch.start(10);

    const double cpu0 = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    std::thread sampler([&] {
        while (!done) {
            // Only this thread writes peak, so the separate read and store can't lose an update.
            peak = std::max<int64_t>(peak, residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::thread clients([&] {
        // The outcome is stored before the flag is raised, and run reads it only after joining
        // this thread, so the plain string needs no lock.
        outcome = attack();
        done = true;
    });
    heart.start();
    loop.exec();
    heart.stop();
    clients.join();
    sampler.join();
    till.stop();
    std::printf("%s\n  %s\n  wall %.2f s, process CPU %.2f s, load average %.1f; longest UI stall %.1f ms (%.1f ms CPU); "
                "memory growth %.1f MB\n",
                name, outcome.c_str(), wall.nsecsElapsed() / 1e9, (processCpuMs() - cpu0) / 1000.0, load,
                heart.wallStallMs(), heart.cpuStallMs(), static_cast<double>(peak - rss0) / kMB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Clients and server share this process, so each connection takes two descriptors: 1,100 idle
    // ones need about 2,200. The soft limit becomes 8192, or the hard limit if that is lower.
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);

    // A port the system picks, kept for every run.
    if (const auto message = CustomerDisplay::instance().start(false, 0)) {
        std::fprintf(stderr, "%s\n", qPrintable(*message));
        return 1;
    }
    port = CustomerDisplay::instance().port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

    run("GET /state back to back for 10 s", [] { return backToBack(10); });
    run("1,000 concurrent GET /state", [] { return concurrentGets(1000); });
    run("GET /state back to back for 5 s after them", [] { return backToBack(5); });
    run("1,100 idle connections", [] { return idleConnections(1100); });
    // The head stops inside the X-Big value, so the filler extends that one header line and no
    // line end ever comes.
    run("a 50 MB header line", [&] { return flood("GET /state HTTP/1.1\r\n" + host + "X-Big: ", 50 * kMB, 'a'); });
    // After the blank line the server expects a chunk size in hex. The filler is all digits with
    // no line end, so the size line never finishes.
    run("a 300 MB chunked POST", [&] {
        return flood("POST /state HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 300 * kMB, '1');
    });
    run("an 800 MB chunked POST", [&] {
        return flood("POST /state HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 800 * kMB, '1');
    });
    // The declared length is exactly 400 * 1024 * 1024, the same number of bytes flood is asked to
    // send.
    run("a 400 MB POST from another site's page", [&] {
        return flood("POST /state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nOrigin: https://evil.example\r\nContent-Type: text/plain\r\nContent-Length: 419430400\r\n\r\n",
                     400 * kMB, 'x');
    });
    run("64 clients sending a byte a second", [] { return slowClients(64); });
    CustomerDisplay::instance().stop();
    return 0;
}
