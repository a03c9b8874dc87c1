#include "desk/devices/display_server.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace tillora {

namespace {

// What Qt itself reads ahead from the system for one connection: once that
// much waits unread, Qt stops reading and the client's own sending stalls.
constexpr qint64 kReadAhead = 4096;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// The whole answer: the head with the headers every answer carries, then
// the body unless the request was HEAD (the length is the body's all the same).
QByteArray response(int status, const QByteArray& type, const QByteArray& body, bool headOnly = false,
                    const QByteArray& extra = {}) {
    QByteArray out;
    out.reserve(512 + (headOnly ? 0 : body.size()));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Content-Security-Policy: " + customerDisplayPolicy() + "\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Connection: close\r\n";
    out += extra;
    out += "\r\n";
    if (!headOnly) out += body;
    return out;
}

// A refusal: its status as a short body, none when the request was HEAD.
QByteArray refusal(int status, const QByteArray& extra = {}, bool headOnly = false) {
    return response(status, "text/plain; charset=utf-8", QByteArray::number(status), headOnly, extra);
}

// The refusal of a connection over a cap, sent before any of the request is
// read (the method is not known yet): no body at all, so a HEAD gets none.
QByteArray busyRefusal() {
    return response(503, "text/plain; charset=utf-8", {}, true, "Retry-After: 1\r\n");
}

// The request is HEAD as far as its first bytes tell: a refusal of a head
// that could not be read whole (too large) still carries no body then.
bool startsAsHead(const QByteArray& head) { return head.startsWith("HEAD "); }

// A byte a Host value may not hold: NUL and every other control character
// (a tab included), and DEL. The trimmed value is checked, so the blanks
// around it do not count.
bool hasControl(const QByteArray& value) {
    return std::any_of(value.begin(), value.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7f;
    });
}

// The address a connection comes from, IPv4 written as IPv4 even when the
// system hands it over mapped into IPv6.
QString addressKey(const QHostAddress& address) {
    bool v4 = false;
    const quint32 four = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(four).toString() : address.toString();
}

// This computer's own page: a browser here opening the loopback address.
bool isPageAddress(const QString& key) {
    return key == QLatin1String("127.0.0.1") || key == QLatin1String("::1");
}

// The end of the request line and headers: the empty line after them
// (CRLF, or a bare LF as lenient clients send), or -1 while it has not come.
// The search starts at `from`, a little before the bytes that just came, so
// a head sent a byte at a time is still read in linear time.
qsizetype headEnd(const QByteArray& bytes, qsizetype from) {
    from = std::max<qsizetype>(0, from - 3);
    const qsizetype crlf = bytes.indexOf("\r\n\r\n", from);
    const qsizetype lf = bytes.indexOf("\n\n", from);
    if (crlf < 0) return lf < 0 ? -1 : lf + 2;
    if (lf < 0) return crlf + 4;
    return std::min(crlf + 4, lf + 2);
}

struct Request {
    bool valid = false;
    QByteArray method;
    QByteArray target;
    QByteArray host;
    int hosts = 0;
    bool body = false; // the client announced a body (a length above 0 or a transfer coding)
};

Request parseHead(const QByteArray& head) {
    Request r;
    const QList<QByteArray> lines = head.split('\n');
    QByteArray first = lines.front();
    if (first.endsWith('\r')) first.chop(1);
    const QList<QByteArray> parts = first.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1.")) return r;
    r.method = parts[0];
    r.target = parts[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) break;
        // A folded line (starting with white space) is obsolete and refused.
        if (line.front() == ' ' || line.front() == '\t') return r;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return r;
        const QByteArray name = line.left(colon).toLower();
        if (name.contains(' ') || name.contains('\t')) return r;
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host") {
            // "127.0.0.1" followed by a NUL and more is not this machine's
            // name: a Host with a control character in it is refused whole.
            if (hasControl(value)) return r;
            ++r.hosts;
            r.host = value;
        } else if (name == "content-length") {
            if (value != "0") r.body = true;
        } else if (name == "transfer-encoding") {
            r.body = true;
        }
    }
    r.valid = true;
    return r;
}

class DisplayConnection final : public QTcpSocket {
public:
    using QTcpSocket::QTcpSocket;
    QString from;          // the address it comes from (addressKey)
    QByteArray head;       // what has come of the request line and headers
    bool answered = false; // nothing more is read once the answer is written
    bool ended = false;
};

class DisplayListener final : public QTcpServer {
public:
    DisplayListener(bool lan, const DisplayLimits& limits, std::shared_ptr<DisplayFeed> feed,
                    std::shared_ptr<DisplayCounters> counters)
        : lan(lan), limits(limits), feed(std::move(feed)), counters(std::move(counters)),
          page(response(200, "text/html; charset=utf-8", customerDisplayPage())),
          pageHead(response(200, "text/html; charset=utf-8", customerDisplayPage(), true)) {
        // Out of descriptors or memory for a moment, Qt stops accepting:
        // take connections again a little later.
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            QTimer::singleShot(200, this, [this] { resumeAccepting(); });
        });
    }

    // Every connection still open ends here, while the listener whose
    // counts its handlers keep is whole: left to QObject's clean-up of the
    // children, a connected socket would close after the listener's members
    // were gone and its "disconnected" handler would read freed memory.
    ~DisplayListener() override {
        close();
        const auto open = findChildren<DisplayConnection*>(Qt::FindDirectChildrenOnly);
        for (DisplayConnection* c : open) {
            // Its handlers go first: the abort below must not call back.
            c->disconnect();
            if (!c->ended) {
                c->ended = true;
                --counters->open;
            }
            c->abort();
            delete c;
        }
        openFrom.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* c = new DisplayConnection(this);
        if (!c->setSocketDescriptor(descriptor)) {
            delete c;
            return;
        }
        c->from = addressKey(c->peerAddress());
        // Other addresses leave the last few connections to this computer's
        // own page; no address holds more than its share.
        const int room = limits.connections - (isPageAddress(c->from) ? 0 : std::max(0, limits.keptForPage));
        int& fromThere = openFrom[c->from];
        if (counters->open.load() >= room || fromThere >= limits.perAddress) {
            if (fromThere == 0) openFrom.remove(c->from);
            refuse(c);
            return;
        }
        ++fromThere;
        ++counters->open;
        c->setReadBufferSize(kReadAhead);
        auto* deadline = new QTimer(c);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, c, [this, c] {
            if (!c->answered) ++counters->timedOut;
            end(c);
        });
        deadline->start(limits.deadlineMs);
        connect(c, &QTcpSocket::readyRead, c, [this, c] { read(c); });
        connect(c, &QTcpSocket::disconnected, c, [this, c] { end(c); });
        connect(c, &QAbstractSocket::errorOccurred, c, [this, c](QAbstractSocket::SocketError) {
            if (c->state() == QAbstractSocket::UnconnectedState) end(c);
        });
    }

private:
    // Over the cap: a short answer and the connection closed at once, so a
    // crowd of clients holds no more descriptors than the cap.
    void refuse(DisplayConnection* c) {
        ++counters->refused;
        c->write(busyRefusal());
        c->flush();
        c->abort();
        delete c;
    }

    void end(DisplayConnection* c) {
        if (c->ended) return;
        c->ended = true;
        --counters->open;
        if (const auto at = openFrom.find(c->from); at != openFrom.end() && --at.value() <= 0) openFrom.erase(at);
        c->abort();
        c->deleteLater();
    }

    void answer(DisplayConnection* c, const QByteArray& bytes) {
        c->answered = true;
        c->head.clear();
        c->write(bytes);
        // Closes once the answer is out; the deadline ends it all the same
        // when the client does not take it.
        c->disconnectFromHost();
    }

    void reject(DisplayConnection* c, int status, const QByteArray& extra = {}) {
        ++counters->rejected;
        answer(c, refusal(status, extra, startsAsHead(c->head)));
    }

    void read(DisplayConnection* c) {
        if (c->answered || c->ended) return;
        const qsizetype before = c->head.size();
        c->head += c->read(limits.headBytes + 1 - before);
        const qsizetype end = headEnd(c->head, before);
        if (end < 0 || end > limits.headBytes) {
            if (c->head.size() > limits.headBytes) reject(c, 431);
            return;
        }
        serve(c, parseHead(c->head.left(end)));
    }

    void serve(DisplayConnection* c, const Request& r) {
        if (!r.valid || r.hosts > 1) return reject(c, 400);
        const bool headOnly = r.method == "HEAD";
        if (r.method != "GET" && !headOnly) return reject(c, 405, "Allow: GET, HEAD\r\n");
        // A body is never read: refused before any of it is taken.
        if (r.body) return reject(c, 413);
        if (!hostAllowed(r.host)) return reject(c, 421);
        ++counters->answered;
        if (QUrl::fromEncoded(r.target).path() == QLatin1String("/state"))
            answer(c, response(200, "application/json; charset=utf-8", feed->get(), headOnly));
        else
            answer(c, headOnly ? pageHead : page);
    }

    // The Host a browser sends for this machine: a loopback name or address,
    // this computer's name, or (with the network option) one of its
    // addresses; the port is not checked.
    bool hostAllowed(const QByteArray& header) const {
        QString host = QString::fromLatin1(header).trimmed().toLower();
        if (host.isEmpty()) return false;
        if (host.startsWith(QLatin1Char('['))) {
            const auto close = host.indexOf(QLatin1Char(']'));
            if (close < 0) return false;
            host = host.mid(1, close - 1);
        } else if (host.count(QLatin1Char(':')) == 1) {
            host = host.left(host.indexOf(QLatin1Char(':')));
        }
        if (host == QLatin1String("localhost")) return true;
        const QHostAddress address(host);
        if (!address.isNull()) {
            if (address.isLoopback()) return true;
            if (!lan) return false;
            for (const QHostAddress& own : QNetworkInterface::allAddresses())
                if (own.isEqual(address, QHostAddress::TolerantConversion)) return true;
            return false;
        }
        const QString name = QHostInfo::localHostName().toLower();
        return lan && !name.isEmpty() && (host == name || host == name + QLatin1String(".local"));
    }

    const bool lan;
    const DisplayLimits limits;
    const std::shared_ptr<DisplayFeed> feed;
    const std::shared_ptr<DisplayCounters> counters;
    // Connections open now by the address they come from (only addresses
    // with one open are kept).
    QHash<QString, int> openFrom;
    // The page's whole answer, made once.
    const QByteArray page;
    const QByteArray pageHead;
};

} // namespace

// The server's thread: binds, says how that went, then runs its own event
// loop until it is told to quit; the listener and every connection are
// made and destroyed on it.
class DisplayThread final : public QThread {
public:
    struct Bound {
        uint16_t port = 0; // 0: it could not listen
        QString error;
    };

    DisplayThread(bool lan, std::vector<uint16_t> ports, const DisplayLimits& limits,
                  std::shared_ptr<DisplayFeed> feed, std::shared_ptr<DisplayCounters> counters)
        : lan(lan), ports(std::move(ports)), limits(limits), feed(std::move(feed)), counters(std::move(counters)) {
        setObjectName(QStringLiteral("customer display"));
    }

    std::promise<Bound> bound;

protected:
    void run() override {
        bool told = false;
        try {
            DisplayListener listener(lan, limits, feed, counters);
            const QHostAddress address(lan ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
            // A burst of connections waits in the system's queue rather than
            // being dropped; the server takes them in (or refuses them) at once.
            listener.setListenBacklogSize(128);
            QString error;
            for (const uint16_t port : ports) {
                if (listener.listen(address, port)) break;
                error = listener.errorString();
            }
            told = true;
            if (!listener.isListening()) {
                bound.set_value(Bound{0, error});
                return;
            }
            bound.set_value(Bound{listener.serverPort(), {}});
            exec();
        } catch (const std::exception& e) {
            if (!told) bound.set_value(Bound{0, QString::fromUtf8(e.what())});
        }
    }

private:
    const bool lan;
    const std::vector<uint16_t> ports;
    const DisplayLimits limits;
    const std::shared_ptr<DisplayFeed> feed;
    const std::shared_ptr<DisplayCounters> counters;
};

std::unique_ptr<DisplayServer> DisplayServer::start(bool lan, const std::vector<uint16_t>& ports,
                                                    const DisplayLimits& limits, std::shared_ptr<DisplayFeed> feed,
                                                    QString& error) {
    auto counters = std::make_shared<DisplayCounters>();
    auto thread = std::make_unique<DisplayThread>(lan, ports, limits, std::move(feed), counters);
    auto answer = thread->bound.get_future();
    thread->start();
    // A thread the system would not start never answers.
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        if (!thread->isRunning() && answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            error = QStringLiteral("its thread could not start");
            return nullptr;
        }
    }
    const DisplayThread::Bound result = answer.get();
    if (result.port == 0) {
        thread->wait();
        error = result.error;
        return nullptr;
    }
    std::unique_ptr<DisplayServer> server(new DisplayServer());
    server->thread = std::move(thread);
    server->counters = std::move(counters);
    server->bound = result.port;
    return server;
}

DisplayServer::~DisplayServer() {
    // Quitting before the loop has begun still ends it: exec() then returns at once.
    thread->quit();
    thread->wait();
}

DisplayStats DisplayServer::stats() const {
    DisplayStats s;
    s.open = counters->open.load();
    s.answered = counters->answered.load();
    s.refused = counters->refused.load();
    s.rejected = counters->rejected.load();
    s.timedOut = counters->timedOut.load();
    return s;
}

} // namespace tillora
