#pragma once

// A fake HTTPS server on 127.0.0.1 for the online services' tests: TLS with a
// test authority made at test time (make_test_certs.sh), routes answered by
// the test, every request recorded.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSslServer;
class QTcpSocket;

namespace tillora {

// The network client's test seams: the test authority trusted beside the
// system's, and the answer limit scaled (0.01: a 30 s limit lasts 300 ms; the
// connection limit stays whole, so a slow connection on a busy machine never
// passes for a server that did not answer).
class NetClientForTests {
public:
    static void trust(const QList<QSslCertificate>& authorities);
    static void setTimeScale(double scale);
    // Only this computer's addresses: a test that starts the whole program
    // never reaches the internet (the update check at start-up).
    static void setLoopbackOnly(bool only);
    // Back to no extra authority and real time.
    static void reset();
};

namespace test {

struct FakeRequest {
    QByteArray method;
    QByteArray path; // with the query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;       // answer this much later
    bool silent = false;   // never answer (the connection stays open)
    bool hangUp = false;   // close the connection without answering
    bool noLength = false; // no Content-Length: the body ends when the connection closes

    static FakeAnswer json(const QByteArray& body, int status = 200) {
        FakeAnswer a;
        a.status = status;
        a.body = body;
        return a;
    }
};

// A multipart upload as a sink route saw it: counted and hashed as it came
// in, never held whole. The file part is the body's last part.
struct FakeUpload {
    FakeRequest request;                 // method, path and headers; no body
    QMap<QByteArray, QByteArray> fields; // the text parts before the file part
    QByteArray fileHead;                 // the file part's own headers
    qint64 bodyBytes = 0;                // the whole body as it came in
    qint64 fileBytes = 0;
    QByteArray fileSha256;               // hex
    bool closed = false;                 // the body ended with the closing boundary
    qint64 mostHeld = 0;                 // the most bytes of this body held at once
};

// The certificates the server can present.
enum class FakeCertificate {
    trusted,   // signed by the test authority for 127.0.0.1 and localhost
    wrongHost, // signed by the test authority for another name
    untrusted, // signed by an authority nobody trusts
};

class FakeHttpsServer : public QObject {
public:
    using Handler = std::function<FakeAnswer(const FakeRequest&)>;
    using UploadHandler = std::function<FakeAnswer(const FakeUpload&)>;

    explicit FakeHttpsServer(FakeCertificate certificate = FakeCertificate::trusted, QObject* parent = nullptr);
    ~FakeHttpsServer() override;

    quint16 port() const;
    // "https://127.0.0.1:" and the port.
    QString base() const;
    // Answers requests whose path (without the query) is `path`; any other
    // path gets a 404 with an empty body. Thread-safe.
    void route(const QByteArray& path, Handler handler);
    // Every request received so far, in order. Thread-safe.
    std::vector<FakeRequest> requests() const;
    int requestCount() const;
    // Takes multipart uploads to `path` as a stream: the answer comes from
    // `handler` once the whole body is in. Thread-safe.
    void sink(const QByteArray& path, UploadHandler handler);
    // Every upload a sink took whole so far, in order. Thread-safe.
    std::vector<FakeUpload> uploads() const;

    // The test authority, made once per test program.
    static QList<QSslCertificate> authority();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const FakeRequest& request);
    struct Stream;
    void feed(QTcpSocket* socket, Stream& stream, QByteArray data);
    void write(QTcpSocket* socket, const FakeAnswer& a);

    QSslServer* server;
    mutable QMutex lock;
    std::map<QByteArray, Handler> routes;
    std::vector<FakeRequest> received;
    std::map<QTcpSocket*, QByteArray> buffers;
    std::map<QByteArray, UploadHandler> sinks;
    std::vector<FakeUpload> taken;
    std::map<QTcpSocket*, std::shared_ptr<Stream>> streams;
};

} // namespace test
} // namespace tillora
