// The customer display under load: a client on its own thread asks GET /state
// back to back for 10 s (one connection per request, as the page's polls
// arrive), while the program's thread serves them and a 1 ms timer measures
// its longest stall. Prints the requests served, the median and 99th
// percentile answer time (goal p99 under 5 ms) and the longest stall.
#include "desk/customer_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace tillora;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    CustomerDisplay& display = CustomerDisplay::instance();
    if (const auto message = display.start(false, port)) {
        std::fprintf(stderr, "%s\n", qPrintable(*message));
        return 1;
    }
    Json items = Json::array();
    for (int i = 0; i < 30; ++i) items.push_back(Json{{"name", "Medicine " + std::to_string(i)}, {"qty", "2"}, {"total", 71}});
    display.show(Json{{"status", "sale"}, {"items", items}, {"total", 2130}, {"discount", 0}, {"tendered", 0}, {"change", 0}});

    std::vector<double> latencies;
    std::atomic<bool> finished{false};
    QThread* client = QThread::create([&] {
        const QByteArray request = "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < 10000) {
            QElapsedTimer one;
            one.start();
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(1000)) continue;
            socket.write(request);
            QByteArray answer;
            while (socket.waitForReadyRead(1000)) {
                answer += socket.readAll();
                const auto end = answer.indexOf("\r\n\r\n");
                if (end >= 0 && answer.size() > end + 4 && answer.endsWith('}')) break;
            }
            latencies.push_back(one.nsecsElapsed() / 1e6);
        }
        finished = true;
    });
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
        if (finished) app.quit();
    });
    ticker.start();
    client->start();
    app.exec();
    client->wait();
    delete client;
    display.stop();
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return 1;
    const auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * latencies.size()))]; };
    std::printf("GET /state for 10 s: %zu answers, median %.3f ms, p99 %.3f ms, max %.3f ms; longest UI stall %lld ms\n",
                latencies.size(), at(0.5), at(0.99), latencies.back(), static_cast<long long>(longestStall));
    return 0;
}
