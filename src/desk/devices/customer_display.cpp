#include "desk/devices/customer_display.h"

#include "desk/devices/display_server.h"
#include "store/clock.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <vector>

namespace tillora {

namespace {

DisplayLimits& limitsInUse() {
    static DisplayLimits limits;
    return limits;
}

// Whether a customer display of this program answers on the loopback
// address at `port`: its "/state" is a JSON object with "status" and
// "pharmacy". Asked only when the usual port could not be taken; a program
// that keeps the connection without answering is given a short time.
bool displayAnswersAt(uint16_t port) {
    constexpr int kWaitMs = 500;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write("GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (answer.size() < 64 * 1024 && t.elapsed() < kWaitMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(kWaitMs - t.elapsed()))) break;
        answer += socket.readAll();
    }
    socket.abort();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || split < 0) return false;
    const Json body = Json::parse(answer.mid(split + 4).toStdString(), nullptr, false);
    return body.is_object() && body.contains("status") && body.contains("pharmacy");
}

} // namespace

CustomerDisplay::CustomerDisplay() : state(Json{{"status", "idle"}}), feed(std::make_shared<DisplayFeed>()) {
    publish();
}
CustomerDisplay::~CustomerDisplay() = default;

CustomerDisplay& CustomerDisplay::instance() {
    static CustomerDisplay display;
    return display;
}

void CustomerDisplay::reset() {
    CustomerDisplay& d = instance();
    d.stop();
    d.state = Json{{"status", "idle"}};
    d.pharmacy = QStringLiteral("Tillora");
    limitsInUse() = DisplayLimits{};
    d.publish();
}

void CustomerDisplay::setLimitsForTests(const DisplayLimits& limits) { limitsInUse() = limits; }

std::optional<QString> CustomerDisplay::start(bool lan, std::optional<uint16_t> port) {
    stop();
    std::vector<uint16_t> ports;
    if (port) {
        ports.push_back(*port);
    } else {
        for (uint16_t i = 0; i < kPortCount; ++i) ports.push_back(static_cast<uint16_t>(kPort + i));
    }
    // The name may have changed since the last show.
    publish();
    QString error;
    try {
        server = DisplayServer::start(lan, ports, limitsInUse(), feed, error);
    } catch (const std::exception& e) {
        server.reset();
        error = QString::fromUtf8(e.what());
    }
    // The usual port taken: a tablet bookmarked to it shows whoever holds
    // it, so the settings page says who that is.
    if (!port && (!server || server->port() != kPort))
        holder = displayAnswersAt(kPort) ? PortHolder::tillora : PortHolder::other;
    if (server) return std::nullopt;
    failure = ports.size() == 1
                  ? QStringLiteral("Could not start the customer display on port %1: %2").arg(ports.front()).arg(error)
                  : QStringLiteral("Could not start the customer display on ports %1 to %2: %3")
                        .arg(ports.front())
                        .arg(ports.back())
                        .arg(error);
    return failure;
}

void CustomerDisplay::stop() {
    failure.reset();
    holder = PortHolder::none;
    // Ends the server's thread; the open connections close with it.
    server.reset();
}

bool CustomerDisplay::running() const { return server != nullptr; }

uint16_t CustomerDisplay::port() const { return server ? server->port() : 0; }

DisplayStats CustomerDisplay::stats() const { return server ? server->stats() : DisplayStats{}; }

Json CustomerDisplay::show(const Json& next) {
    Json copy = next.is_object() ? next : Json::object();
    copy["pharmacy"] = pharmacy.toStdString();
    copy["at"] = static_cast<int64_t>(Clock::now().toMSecsSinceEpoch());
    state = copy;
    publish();
    return state;
}

Json CustomerDisplay::current() const {
    Json out = state;
    out["pharmacy"] = pharmacy.toStdString();
    return out;
}

void CustomerDisplay::publish() {
    feed->set(QByteArray::fromStdString(current().dump(-1, ' ', false, Json::error_handler_t::replace)));
}

} // namespace tillora
