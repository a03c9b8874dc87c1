/*
 * Runs a small HTTP server inside the program that hands out the customer display page and, at
 * "/state", the JSON for it. show() replaces the stored state, and a later request reads it
 * through current(), so nothing is pushed to the browser. start() puts a listening socket under a
 * new server object and stop() drops both; the stored state outlives them. State and server are
 * shared without a lock, so calls belong on the thread whose event loop serves the requests.
 */
#include "desk/customer_display.h"

#include "store/clock.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHostInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

namespace tillora {

// Serves the page and "/state" on the program's event loop.
class DisplayServer final : public QAbstractHttpServer {
public:
    DisplayServer(CustomerDisplay& display, bool lan) : display(display), lan(lan) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto method = request.method();
        const bool head = method == QHttpServerRequest::Method::Head;
        if (method != QHttpServerRequest::Method::Get && !head) {
            refuse(responder, QHttpServerResponder::StatusCode::MethodNotAllowed, "GET, HEAD");
            return true;
        }
        // A web page from elsewhere whose name resolves to this machine still sends its own name
        // as Host, so it gets 421 before any state is read.
        if (!hostAllowed(request.value("Host"))) {
            refuse(responder, QHttpServerResponder::StatusCode::MisdirectedRequest, {});
            return true;
        }
        QByteArray body;
        QByteArray type;
        if (request.url().path() == QLatin1String("/state")) {
            // With the replace handler, bytes that are not valid UTF-8 become replacement
            // characters; the default handler would throw in the middle of a request.
            body = QByteArray::fromStdString(display.current().dump(-1, ' ', false, Json::error_handler_t::replace));
            type = "application/json; charset=utf-8";
        } else {
            // Any path other than "/state" gets the page, so an unknown address is not answered
            // with 404 here.
            body = customerDisplayPage();
            type = "text/html; charset=utf-8";
        }
        responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        writeCommonHeaders(responder, type, body.size());
        // HEAD keeps the Content-Length of the body that GET would send, but sends none of it.
        responder.writeBody(head ? QByteArray() : body);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        refuse(responder, QHttpServerResponder::StatusCode::NotFound, {});
    }

private:
    static void writeCommonHeaders(QHttpServerResponder& responder, const QByteArray& type, qsizetype length) {
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(length));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("Content-Security-Policy", customerDisplayPolicy());
        responder.writeHeader("Referrer-Policy", "no-referrer");
        responder.writeHeader("Connection", "close");
    }

    static void refuse(QHttpServerResponder& responder, QHttpServerResponder::StatusCode status, const QByteArray& allow) {
        // The body is the status number as text: 405 gives "405" with a length of 3.
        const QByteArray body = QByteArray::number(static_cast<int>(status));
        responder.writeStatusLine(status);
        if (!allow.isEmpty()) responder.writeHeader("Allow", allow);
        writeCommonHeaders(responder, "text/plain; charset=utf-8", body.size());
        responder.writeBody(body);
    }

    // The Host a browser sends for this machine: a loopback name or address,
    // this computer's name, or (with the network option) one of its
    // addresses; the port is not checked.
    bool hostAllowed(const QByteArray& header) const {
        QString host = QString::fromLatin1(header).trimmed().toLower();
        if (host.isEmpty()) return false;
        // "[::1]:8080" has its bracket end at index 4, so mid(1, 3) leaves "::1". "localhost:8080"
        // has a single colon and is cut there; a bare IPv6 address has more and stays whole.
        if (host.startsWith(QLatin1Char('['))) {
            const auto end = host.indexOf(QLatin1Char(']'));
            if (end < 0) return false;
            host = host.mid(1, end - 1);
        } else if (host.count(QLatin1Char(':')) == 1) {
            host = host.left(host.indexOf(QLatin1Char(':')));
        }
        if (host == QLatin1String("localhost")) return true;
        const QHostAddress address(host);
        if (!address.isNull()) {
            if (address.isLoopback()) return true;
            if (!lan) return false;
            // The tolerant comparison lets an IPv4 address match its IPv6-mapped form.
            for (const QHostAddress& own : QNetworkInterface::allAddresses())
                if (own.isEqual(address, QHostAddress::TolerantConversion)) return true;
            return false;
        }
        const QString name = QHostInfo::localHostName().toLower();
        // Without the check for an empty name, a Host of ".local" would match on a computer that
        // reports no name.
        return lan && !name.isEmpty() && (host == name || host == name + QLatin1String(".local"));
    }

    CustomerDisplay& display;
    bool lan;
};

CustomerDisplay::CustomerDisplay() : state(Json{{"status", "idle"}}) {}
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
}

// Returns nothing on success, otherwise the message to show. The old server is stopped first,
// which frees its port for reuse; after a failure none is running.
std::optional<QString> CustomerDisplay::start(bool lan, uint16_t port) {
    stop();
    try {
        auto tcp = std::make_unique<QTcpServer>();
        if (!tcp->listen(lan ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost), port))
            return QStringLiteral("Could not start the customer display on port %1: %2").arg(port).arg(tcp->errorString());
        auto http = std::make_unique<DisplayServer>(*this, lan);
        // The server object owns the socket before release() gives it up, so the two are deleted
        // together.
        tcp->setParent(http.get());
        http->bind(tcp.release());
        server = std::move(http);
        return std::nullopt;
    } catch (const std::exception& e) {
        server.reset();
        return QStringLiteral("Could not start the customer display on port %1: %2").arg(port).arg(QString::fromUtf8(e.what()));
    }
}

void CustomerDisplay::stop() {
    if (!server) return;
    for (QTcpServer* tcp : server->servers()) tcp->close();
    // Open connections are children of the server and close with it.
    server.reset();
}

bool CustomerDisplay::running() const { return server != nullptr; }

uint16_t CustomerDisplay::port() const {
    if (!server) return 0;
    const auto ports = server->serverPorts();
    return ports.isEmpty() ? 0 : ports.front();
}

Json CustomerDisplay::show(const Json& next) {
    // Anything but an object becomes an empty one, since setting a key on an array or string would
    // throw. Keys from the previous state do not carry over.
    Json copy = next.is_object() ? next : Json::object();
    copy["pharmacy"] = pharmacy.toStdString();
    copy["at"] = static_cast<int64_t>(Clock::now().toMSecsSinceEpoch());
    state = copy;
    return state;
}

Json CustomerDisplay::current() const {
    Json out = state;
    // The name is set again at each read, so a change since the last show() is seen; "at" keeps
    // the time of that show().
    out["pharmacy"] = pharmacy.toStdString();
    return out;
}

} // namespace tillora
