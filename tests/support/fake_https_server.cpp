#include "support/fake_https_server.h"

#include "admin/net_client.h"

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
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(TILLORA_TEST_CERT_SCRIPT), dir->path()});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            throw std::runtime_error("make_test_certs.sh failed: " + make.readAllStandardError().toStdString());
        path = dir->path();
    }
    return path;
}

QByteArray readFile(const QString& name) {
    QFile f(certificateFolder() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing test certificate " + name.toStdString());
    return f.readAll();
}

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

QList<QSslCertificate> FakeHttpsServer::authority() { return QSslCertificate::fromData(readFile(QStringLiteral("ca.pem"))); }

FakeHttpsServer::FakeHttpsServer(FakeCertificate certificate, QObject* parent)
    : QObject(parent), server(new QSslServer(this)) {
    const QString name = certificate == FakeCertificate::trusted     ? QStringLiteral("server")
                         : certificate == FakeCertificate::wrongHost ? QStringLiteral("wrong-host")
                                                                     : QStringLiteral("rogue");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(name + QStringLiteral(".pem"))));
    tls.setPrivateKey(QSslKey(readFile(name + QStringLiteral(".key")), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    server->setHandshakeTimeout(5000);
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpsServer::accept);
    if (!server->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("the fake server could not listen");
}

FakeHttpsServer::~FakeHttpsServer() = default;

quint16 FakeHttpsServer::port() const { return server->serverPort(); }

QString FakeHttpsServer::base() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

void FakeHttpsServer::route(const QByteArray& path, Handler handler) {
    QMutexLocker hold(&lock);
    routes[path] = std::move(handler);
}

std::vector<FakeRequest> FakeHttpsServer::requests() const {
    QMutexLocker hold(&lock);
    return received;
}

int FakeHttpsServer::requestCount() const {
    QMutexLocker hold(&lock);
    return static_cast<int>(received.size());
}

void FakeHttpsServer::accept() {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        buffers[socket] = QByteArray();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.erase(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpsServer::readFrom(QTcpSocket* socket) {
    auto it = buffers.find(socket);
    if (it == buffers.end()) return;
    QByteArray& buffer = it->second;
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    FakeRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers[name] = value;
        if (name == "content-length") length = value.toLongLong();
    }
    if (buffer.size() < headEnd + 4 + length) return;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    answer(socket, request);
}

void FakeHttpsServer::answer(QTcpSocket* socket, const FakeRequest& request) {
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
    if (a.silent) return;
    QPointer<QTcpSocket> guard(socket);
    auto write = [guard, a] {
        if (!guard) return;
        if (a.hangUp) {
            guard->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
        head += "Content-Type: " + a.contentType + "\r\n";
        if (!a.noLength) head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto& [name, value] : a.headers) head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        guard->write(head);
        guard->write(a.body);
        guard->disconnectFromHost();
    };
    if (a.delayMs > 0)
        QTimer::singleShot(a.delayMs, socket, write);
    else
        write();
}

} // namespace test
} // namespace tillora
