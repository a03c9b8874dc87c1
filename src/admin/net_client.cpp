/*
 * Sends single HTTPS requests and reports each outcome through a callback on a later turn of the
 * event loop. send() and sendMultipart() check the address and create a NetOperation, which either
 * refuses at once or starts the request with a connect timer and an answer timer. Reply signals
 * and timers all lead to end(), where the first caller fixes the outcome, stops the rest and
 * schedules both the callback and the object's own deletion. The static switches for authorities,
 * time scale and loopback are shared by all requests.
 */
#include "admin/net_client.h"
#include "store/translatable.h"

#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// One request from start to end: its own manager, its two limits and the
// answer read so far. Deletes itself (and the manager with it) when done.
class NetOperation final : public QObject {
public:
    NetOperation(QObject* context, NetClient::Done done, qint64 maxBody)
        : context(context), done(std::move(done)), maxBody(maxBody), manager(new QNetworkAccessManager(this)) {}

    void start(const HttpRequest& request, const QList<QSslCertificate>& authorities, int connectMs, int answerMs,
               QHttpMultiPart* parts = nullptr) {
        QNetworkRequest r(request.url);
        for (const auto& [name, value] : request.headers)
            r.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        // Redirects are not followed: a 3xx comes back as an ordinary answer with its status, so
        // credentials in the headers are not carried on to another address.
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Added to a copy of the default TLS settings, so the extra authorities hold for this
        // request alone and the system ones stay in force.
        if (!authorities.isEmpty()) tls.addCaCertificates(authorities);
        r.setSslConfiguration(tls);
        // A loopback address never goes through a proxy.
        if (QHostAddress(request.url.host()).isLoopback() || request.url.host() == QLatin1String("localhost"))
            manager->setProxy(QNetworkProxy::NoProxy);

        connectTimer.setSingleShot(true);
        answerTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, this, [this] { end(NetAnswer::Outcome::noConnection, "connect limit"); });
        QObject::connect(&answerTimer, &QTimer::timeout, this, [this] {
            // Running out before the TLS handshake is done means the server was not reached;
            // afterwards it means the request may have arrived, and callers word their message
            // accordingly.
            end(connected ? NetAnswer::Outcome::timedOut : NetAnswer::Outcome::noConnection, "answer limit");
        });
        connectTimer.start(connectMs);
        // Both timers start together, so for a plain send the answer limit includes connecting:
        // with 15000 and 20000 ms, a handshake finished after 5000 ms leaves 15000 ms for the
        // answer.
        answerTimer.start(answerMs);

        if (parts) {
            reply = manager->post(r, parts);
            // The network manager does not take the parts over, and they must outlive the upload,
            // so the reply owns them from here on.
            parts->setParent(reply);
            // The answer limit restarts with every piece of the body that
            // goes out; once all of it is out, the answer has the whole limit.
            QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this, answerMs](qint64 sent, qint64) {
                if (sent > 0 && !over) answerTimer.start(answerMs);
            });
        } else {
            reply = manager->sendCustomRequest(r, QByteArray::fromStdString(request.method), request.body);
        }
        QObject::connect(reply, &QNetworkReply::encrypted, this, [this] {
            connected = true;
            connectTimer.stop();
        });
        QObject::connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
            // Never ignored: the reply fails its handshake after this.
            insecure = true;
            if (!errors.isEmpty()) detail = errors.first().errorString();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // Stops an oversized answer before its body is read; a length equal to the cap is let
            // through. Answers that declare no length are caught in take().
            if (length.isValid() && length.toLongLong() > this->maxBody) end(NetAnswer::Outcome::tooLarge, "declared length");
        });
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this] { take(); });
        QObject::connect(reply, &QNetworkReply::finished, this, [this] { finished(); });
    }

    // For requests that were not started: there is no reply and no timer is running, so end() has
    // only the outcome to set and the callback to schedule.
    void refuse(const QString& why) {
        detail = why;
        QTimer::singleShot(0, this, [this] { end(NetAnswer::Outcome::refused, detail); });
    }


private:
    void take() {
        // Once the operation is over, late data must not be added to the body.
        if (over || !reply) return;
        body += reply->readAll();
        if (body.size() > maxBody) end(NetAnswer::Outcome::tooLarge, "body over the cap");
    }

    void finished() {
        if (over) return;
        // Picks up bytes that came with the last signal. This can itself go over the cap and end
        // the operation, hence the second check of `over`.
        take();
        if (over) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // An HTTP answer of any status is an answer; the errors from
        // ContentAccessDenied up are Qt's names for such statuses.
        if (status.isValid() && status.toInt() > 0 &&
            (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied)) {
            answer.status = status.toInt();
            end(NetAnswer::Outcome::answered, QString());
            return;
        }
        // Tested before the general case, so that a certificate problem is not reported as a
        // missing connection. The first TLS error is preferred as the detail, as it is the more
        // exact text.
        if (insecure || error == QNetworkReply::SslHandshakeFailedError) {
            end(NetAnswer::Outcome::insecure, detail.isEmpty() ? reply->errorString() : detail);
            return;
        }
        end(NetAnswer::Outcome::noConnection, reply->errorString());
    }

    void end(NetAnswer::Outcome outcome, const QString& why) {
        // A timer, the size cap and the finished signal can each get here; only the first counts,
        // so the callback runs at most once.
        if (over) return;
        over = true;
        connectTimer.stop();
        answerTimer.stop();
        answer.outcome = outcome;
        if (outcome == NetAnswer::Outcome::answered)
            answer.body = body;
        if (!why.isEmpty()) answer.detail = why;
        if (reply) {
            // abort() emits finished() while it runs, so the signals are cut first; otherwise
            // finished() would be entered again from here.
            QObject::disconnect(reply, nullptr, this, nullptr);
            reply->abort();
        }
        // The caller hears of it on the next turn of the loop, never from
        // inside the network layer's own signal.
        QTimer::singleShot(0, this, [this] {
            // If the caller's object has died, the callback is skipped, but the operation is still
            // deleted.
            if (context) done(answer);
            deleteLater();
        });
    }

    QPointer<QObject> context;
    NetClient::Done done;
    qint64 maxBody;
    QNetworkAccessManager* manager;
    QPointer<QNetworkReply> reply;
    QTimer connectTimer;
    QTimer answerTimer;
    QByteArray body;
    NetAnswer answer;
    QString detail;
    bool connected = false;
    bool insecure = false;
    bool over = false;
};

} // namespace

// Runs of blanks and line breaks shrink to one space before the cut, so a text of 450 characters
// gives its first 300 and an ellipsis.
QString quotedAnswer(const QByteArray& raw) {
    constexpr int kQuoteMax = 300;
    QString text = QString::fromUtf8(raw).simplified();
    if (text.size() > kQuoteMax) text = text.left(kQuoteMax) + QStringLiteral("…");
    return text;
}

// Returned by reference, like the two switches below, so callers change the shared value itself;
// useProduction() puts all three back.
QList<QSslCertificate>& NetClient::extraAuthorities() {
    static QList<QSslCertificate> list;
    return list;
}

double& NetClient::timeScale() {
    static double scale = 1.0;
    return scale;
}

bool& NetClient::loopbackOnly() {
    static bool only = false;
    return only;
}

bool NetClient::production() { return extraAuthorities().isEmpty() && timeScale() == 1.0 && !loopbackOnly(); }

void NetClient::useProduction() {
    extraAuthorities().clear();
    timeScale() = 1.0;
    loopbackOnly() = false;
}

bool NetClient::outsideRefused(const QUrl& url) {
    // Without the loopback switch no address is held back here. With it, only these three
    // spellings of the host pass, compared in lower case.
    if (!loopbackOnly()) return false;
    const QString host = url.host().toLower();
    return host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") && host != QLatin1String("::1");
}

// Returns an empty string for a usable address, else the text for the user. MpesaConfig::save()
// relies on it as well as the two send methods.
QString NetClient::addressProblem(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The address must start with https://.");
    if (url.host().isEmpty()) return TLT("The address has no server name.");
    if (!url.userInfo().isEmpty()) return TLT("The address may not hold a user name or password.");
    return QString();
}

void NetClient::send(const HttpRequest& request, const Limits& limits, QObject* context, Done done) {
    // Tests shorten the wait for an answer only: a connection made on a busy
    // machine must never count as a server that did not answer.
    const auto scaled = [](int ms) { return std::max(1, static_cast<int>(std::lround(ms * timeScale()))); };
    auto* op = new NetOperation(context, std::move(done), limits.maxBody);
    QString problem = addressProblem(request.url);
    if (problem.isEmpty() && outsideRefused(request.url)) problem = QStringLiteral("No internet connection");
    if (!problem.isEmpty()) {
        // Even a bad address is reported through the operation, so `done` is not called before
        // send() has returned.
        op->refuse(problem);
        return;
    }
    op->start(request, extraAuthorities(), limits.connectMs, scaled(limits.answerMs));
}

// Takes over `parts` in every case, so the caller must not delete them: the reply owns them once
// the request starts, and the operation does when it is refused.
void NetClient::sendMultipart(const HttpRequest& request, QHttpMultiPart* parts, const Limits& limits,
                              QObject* context, Done done) {
    const auto scaled = [](int ms) { return std::max(1, static_cast<int>(std::lround(ms * timeScale()))); };
    auto* op = new NetOperation(context, std::move(done), limits.maxBody);
    QString problem = addressProblem(request.url);
    if (problem.isEmpty() && outsideRefused(request.url)) problem = QStringLiteral("No internet connection");
    if (!problem.isEmpty()) {
        parts->setParent(op);
        op->refuse(problem);
        return;
    }
    op->start(request, extraAuthorities(), limits.connectMs, scaled(limits.answerMs), parts);
}

} // namespace tillora
