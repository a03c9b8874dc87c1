#pragma once

#include "store/errors.h"
#include "store/http.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>

class QHttpMultiPart;

namespace tillora {

// The error of the online links (eTIMS, M-Pesa, SMS) for conditions the user
// should read: one message, shown unchanged as a red toast. `offline` marks a
// connection that could not be made (no network, unknown host, a secure
// connection that could not be checked): a run of sends stops on it, since
// every later request would fail the same way.
class IntegrationError : public UserError {
public:
    explicit IntegrationError(const QString& message, bool offline = false)
        : UserError(message), connectionFailed(offline) {}
    bool offline() const { return connectionFailed; }

private:
    bool connectionFailed;
};

// How one request to an online service ended.
struct NetAnswer {
    enum class Outcome {
        answered,    // an HTTP answer came back (any status); status and body hold it
        noConnection, // the connection could not be made within its limit, or failed
        insecure,    // the secure connection failed its checks (certificate, host name)
        timedOut,    // connected, but no whole answer within the answer limit
        tooLarge,    // the answer was larger than the cap
        refused,     // the address was not acceptable (not https, no host)
    };
    Outcome outcome = Outcome::noConnection;
    int status = 0;
    QByteArray body;
    QString detail; // the network layer's own words, for the log; never shown with secrets

    bool answered() const { return outcome == Outcome::answered; }
};

// A service's raw answer as a refusal quotes it: on one line, cut to 300
// characters with "…".
QString quotedAnswer(const QByteArray& raw);

// The one network client of every online service. Each operation makes its
// own QNetworkAccessManager and drops it when it ends, so nothing of one
// request (connections, cached sessions, trust) carries into the next.
// Addresses must be https with a host; redirects are never followed (a 3xx
// is handed back as the answer); certificate errors are never ignored;
// answers are read up to a cap. All asynchronous on the calling thread.
class NetClient {
public:
    struct Limits {
        int connectMs = 15000; // until the (secure) connection is made
        int answerMs = 30000;  // from the start until the whole answer is in
        qint64 maxBody = 1 << 20;
    };
    using Done = std::function<void(const NetAnswer&)>;

    // Sends the request; `done` runs once, later, on this thread, unless
    // `context` is gone by then. The request's method, address, headers and
    // body are sent as they are (no multipart).
    static void send(const HttpRequest& request, const Limits& limits, QObject* context, Done done);
    // Posts a multipart body (`request`'s body is ignored), read from its
    // parts' devices as it goes out, so a file part streams from disk. Takes
    // `parts`. While the body is still being sent the answer limit counts
    // from the last bytes that went out: a large file on a slow line is not
    // cut off, a stalled one is.
    static void sendMultipart(const HttpRequest& request, QHttpMultiPart* parts, const Limits& limits,
                              QObject* context, Done done);

    // Whether an address may be used: https, with a host, no user name or
    // password in it. The message to show when not ("" when it may).
    static QString addressProblem(const QUrl& url);

    // Test seams, set only by the test support (NetClientForTests): extra
    // certificate authorities trusted beside the system's, a factor on every
    // time limit, and no address but this computer's. None lets a request
    // past https or a failed check.
    friend class NetClientForTests;
    // Whether none of them is set; and back to none.
    static bool production();
    static void useProduction();

private:
    static QList<QSslCertificate>& extraAuthorities();
    // Tests' scale of the answer limit (the connection limit stays whole).
    static double& timeScale();
    // Tests that start the whole program keep it off the internet: only this
    // computer's own addresses are reached.
    static bool& loopbackOnly();
    static bool outsideRefused(const QUrl& url);
};

} // namespace tillora
