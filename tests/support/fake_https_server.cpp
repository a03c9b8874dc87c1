/*
 * Serves prepared answers over TLS on a loopback port and records what clients sent. accept() ties
 * each socket to readFrom(), which gathers bytes until a request is complete and passes it to
 * answer(); for a path given to sink() it sets up a Stream instead, and feed() takes the body
 * piece by piece. Both ways end in write(). The mutex guards routes, sinks and records, and
 * handlers run with it released, so they may call the server's own methods. The NetClientForTests
 * functions change settings that NetClient holds in common for its users.
 */
#include "support/fake_https_server.h"

#include "admin/net_client.h"
#include "support/waits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace tillora {

void NetClientForTests::trust(const QList<QSslCertificate>& authorities) { NetClient::extraAuthorities() = authorities; }

void NetClientForTests::setTimeScale(double scale) { NetClient::timeScale() = scale; }

void NetClientForTests::setLoopbackOnly(bool only) { NetClient::loopbackOnly() = only; }

// Puts back the authorities and the time scale; loopbackOnly keeps the value it was last given.
void NetClientForTests::reset() {
    NetClient::extraAuthorities().clear();
    NetClient::timeScale() = 1.0;
}

namespace test {

namespace {

// The certificates, made by the script in a folder that lives as long as the
// test program.
const QString& certificateFolder() {
    static QMutex once;
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    QMutexLocker hold(&once);
    // The first caller runs the script, with the folder as its argument; the mutex makes callers
    // on other threads wait until the files are there.
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(TILLORA_TEST_CERT_SCRIPT), dir->path()});
        if (!make.waitForFinished(kHungMs) || make.exitCode() != 0)
            throw std::runtime_error("make_test_certs.sh failed: " + make.readAllStandardError().toStdString());
        path = dir->path();
    }
    return path;
}

QByteArray certificateFile(const QString& name) {
    QFile f(certificateFolder() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing test certificate " + name.toStdString());
    return f.readAll();
}

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

QList<QSslCertificate> FakeHttpsServer::authority() { return QSslCertificate::fromData(certificateFile(QStringLiteral("ca.pem"))); }

FakeHttpsServer::FakeHttpsServer(FakeCertificate certificate, QObject* parent)
    : QObject(parent), server(new QSslServer(this)) {
    // The certificate's kind picks a pair of files, such as server.pem and server.key.
    const QString name = certificate == FakeCertificate::trusted     ? QStringLiteral("server")
                         : certificate == FakeCertificate::wrongHost ? QStringLiteral("wrong-host")
                                                                     : QStringLiteral("rogue");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificateFile(name + QStringLiteral(".pem"))));
    tls.setPrivateKey(QSslKey(certificateFile(name + QStringLiteral(".key")), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    server->setHandshakeTimeout(5000);
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpsServer::accept);
    // Port 0 lets the system pick a free one, so servers can run side by side; port() tells which
    // it was.
    if (!server->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("the fake server could not listen");
}

FakeHttpsServer::~FakeHttpsServer() = default;

quint16 FakeHttpsServer::port() const { return server->serverPort(); }

// Uses the address and not a host name, so a matching certificate has to name 127.0.0.1.
QString FakeHttpsServer::base() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

// The path is matched without its query string, and a second handler for the same path replaces
// the first.
void FakeHttpsServer::route(const QByteArray& path, Handler handler) {
    QMutexLocker hold(&lock);
    routes[path] = std::move(handler);
}

// Returns a copy made under the lock, so the caller can read it while more requests arrive.
std::vector<FakeRequest> FakeHttpsServer::requests() const {
    QMutexLocker hold(&lock);
    return received;
}

int FakeHttpsServer::requestCount() const {
    QMutexLocker hold(&lock);
    return static_cast<int>(received.size());
}

void FakeHttpsServer::sink(const QByteArray& path, UploadHandler handler) {
    QMutexLocker hold(&lock);
    sinks[path] = std::move(handler);
}

std::vector<FakeUpload> FakeHttpsServer::uploads() const {
    QMutexLocker hold(&lock);
    return taken;
}

// One upload on its way in: the parts' heads until the file part begins,
// then only the last few bytes (which may be the closing boundary) are held.
struct FakeHttpsServer::Stream {
    FakeUpload upload;
    UploadHandler handler;
    QByteArray boundary; // "--" and the boundary
    qint64 length = 0;
    QByteArray head;     // the body before the file's bytes (capped)
    QByteArray tail;     // bytes not yet known to be the file's
    bool inFile = false;
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

// Takes the next piece of a multipart body. Until the file part's head is complete the bytes
// gather in st.head; after that they go through st.tail into the hash. Once the announced length
// has arrived, the upload is recorded and answered.
void FakeHttpsServer::feed(QTcpSocket* socket, Stream& st, QByteArray data) {
    FakeUpload& up = st.upload;
    up.bodyBytes += data.size();
    const QByteArray closing = "\r\n" + st.boundary + "--\r\n";
    if (!st.inFile) {
        st.head += data;
        data.clear();
        up.mostHeld = std::max<qint64>(up.mostHeld, st.head.size());
        const qsizetype file = st.head.indexOf("filename=");
        // Searching from "filename=" finds the blank line that ends the file part's own head, not
        // that of an earlier text part.
        const qsizetype headEnd = file < 0 ? -1 : st.head.indexOf("\r\n\r\n", file);
        if (headEnd >= 0) {
            // The text parts before the file part.
            const qsizetype fileStart = st.head.lastIndexOf(st.boundary, file);
            up.fileHead = st.head.mid(fileStart + st.boundary.size(), headEnd - fileStart - st.boundary.size()).trimmed();
            qsizetype at = 0;
            while (true) {
                const qsizetype start = st.head.indexOf(st.boundary, at);
                if (start < 0 || start >= fileStart) break;
                const qsizetype partHead = st.head.indexOf("\r\n\r\n", start);
                const qsizetype next = st.head.indexOf("\r\n" + st.boundary, partHead);
                if (partHead < 0 || next < 0) break;
                const QByteArray heads = st.head.mid(start, partHead - start);
                const qsizetype name = heads.indexOf("name=\"");
                // The 6 is the length of name=" so the key runs from there to the next quote:
                // name="note" gives note.
                const QByteArray key = heads.mid(name + 6, heads.indexOf('"', name + 6) - name - 6);
                up.fields[key] = st.head.mid(partHead + 4, next - partHead - 4);
                // Steps over the line break only, so the next search starts right at the following
                // boundary.
                at = next + 2;
            }
            // What follows the blank line already belongs to the file and goes on into the step
            // below.
            data = st.head.mid(headEnd + 4);
            st.head.clear();
            st.inFile = true;
        } else if (st.head.size() > (1 << 16)) {
            // No complete file head within 65536 bytes: the connection ends and no upload is
            // recorded.
            socket->disconnectFromHost();
            return;
        }
    }
    if (st.inFile && !data.isEmpty()) {
        st.tail += data;
        up.mostHeld = std::max<qint64>(up.mostHeld, st.tail.size());
        if (st.tail.size() > closing.size()) {
            // The last closing.size() bytes may be the closing boundary, so they stay back. With
            // the boundary "--B" closing is 9 bytes long: of a 100 byte tail, 91 are hashed and 9
            // kept.
            const qsizetype sure = st.tail.size() - closing.size();
            st.hash.addData(QByteArrayView(st.tail).first(sure));
            up.fileBytes += sure;
            st.tail.remove(0, sure);
        }
    }
    if (up.bodyBytes < st.length) return;
    // A body that does not end in the closing boundary counts as not closed, and its held bytes
    // are then counted as the file's.
    up.closed = st.tail == closing;
    if (!up.closed) {
        st.hash.addData(st.tail);
        up.fileBytes += st.tail.size();
    }
    up.fileSha256 = st.hash.result().toHex();
    {
        QMutexLocker hold(&lock);
        taken.push_back(up);
    }
    // The upload is recorded before its handler runs, so a handler that calls uploads() finds it
    // there.
    const FakeAnswer a = st.handler(up);
    // Erasing drops the map's share of the Stream; the caller's shared_ptr keeps st alive until
    // feed() returns.
    streams.erase(socket);
    write(socket, a);
}

void FakeHttpsServer::accept() {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        buffers[socket] = QByteArray();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.erase(socket);
            streams.erase(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each arrival of bytes, which may hold just part of a request, so it returns and waits
// whenever something is still lacking.
void FakeHttpsServer::readFrom(QTcpSocket* socket) {
    if (auto s = streams.find(socket); s != streams.end()) {
        const std::shared_ptr<Stream> stream = s->second;
        feed(socket, *stream, socket->readAll());
        return;
    }
    auto it = buffers.find(socket);
    if (it == buffers.end()) return;
    QByteArray& buffer = it->second;
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    FakeRequest request;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        // Names are kept in lower case, so lookups such as "content-type" work however the client
        // wrote them.
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers[name] = value;
        if (name == "content-length") length = value.toLongLong();
    }
    {
        QMutexLocker hold(&lock);
        const QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size()
                                                                                 : request.path.indexOf('?'));
        if (auto sinkIt = sinks.find(path); sinkIt != sinks.end()) {
            auto stream = std::make_shared<Stream>();
            stream->handler = sinkIt->second;
            stream->upload.request = request;
            stream->length = length;
            const QByteArray type = request.headers.value("content-type");
            // The 9 is the length of "boundary=" and quotes are dropped: boundary="abc" gives
            // --abc.
            stream->boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace('"', "");
            received.push_back(request);
            streams[socket] = stream;
            // feed() locks the same mutex when the upload is complete, so it has to be free before
            // the call below.
            hold.unlock();
            const QByteArray rest = buffer.mid(headEnd + 4);
            buffer.clear();
            // Read in pieces from here on, as a server with a small buffer does.
            socket->setReadBufferSize(1 << 16);
            // Body bytes that came along with the head are fed at once, since no further readyRead
            // would announce them.
            feed(socket, *stream, rest);
            return;
        }
    }
    // The 4 is the blank line after the head: with headEnd at 50 and a length of 10, the request
    // is complete at 64 bytes.
    if (buffer.size() < headEnd + 4 + length) return;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    answer(socket, request);
}

void FakeHttpsServer::answer(QTcpSocket* socket, const FakeRequest& request) {
    // The handler is copied out under the lock and called after it, so it may use route() or
    // requests() itself.
    Handler handler;
    {
        QMutexLocker hold(&lock);
        received.push_back(request);
        const QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size()
                                                                                 : request.path.indexOf('?'));
        if (auto r = routes.find(path); r != routes.end()) handler = r->second;
    }
    FakeAnswer a;
    if (handler)
        a = handler(request);
    else {
        a.status = 404;
        a.body.clear();
    }
    write(socket, a);
}

void FakeHttpsServer::write(QTcpSocket* socket, const FakeAnswer& a) {
    // The connection stays open without an answer, which lets a test see the client's own timeout.
    if (a.silent) return;
    // The socket may be deleted before a delayed answer is due; the guard is then null and nothing
    // is written.
    QPointer<QTcpSocket> guard(socket);
    auto write = [guard, a] {
        if (!guard) return;
        if (a.hangUp) {
            guard->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        head += "Content-Type: " + a.contentType + "\r\n";
        // Without a length the client can tell the end of the body only by the connection closing.
        if (!a.noLength) head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto& [name, value] : a.headers) head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        guard->write(head);
        guard->write(a.body);
        // Qt sends what is still waiting to be written before it closes the connection.
        guard->disconnectFromHost();
    };
    if (a.delayMs > 0)
        QTimer::singleShot(a.delayMs, socket, write);
    else
        write();
}

} // namespace test
} // namespace tillora
