/*
 * Posts one backup archive to the address kept in the "online_backup" settings section and records
 * in that same section how it went. An upload first passes checks on this computer: session,
 * switch, address, token, readable file. If they pass, the request goes out with the file streamed
 * from disk, and the answer arrives later in a callback. Failures on either path are written to
 * the settings first and then handed to the caller; an upload that is switched off only tells the
 * caller and writes nothing.
 */
#include "admin/backup/online_backup.h"

#include "admin/net_client.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/product/maker_contact.h"
#include "platform/secrets.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QPointer>
#include <QUrl>

namespace tillora {

namespace {

// Milliseconds: 15 seconds to connect and 3 minutes for the answer. The 64 KiB limit is on the
// server's answer, not on the archive; the outcome is worded from the status alone, so a long
// answer has no use here.
constexpr int kBackupConnectMs = 15000;
constexpr int kBackupAnswerMs = 180000;
constexpr qint64 kMaxAnswer = 64 * 1024;

QString failed(const QString& why) { return QStringLiteral("Upload failed: ") + why; }

// A file name inside the part's quoted filename: no quote, backslash or line
// break can end the header early.
QByteArray quotedName(const QString& name) {
    QByteArray out;
    // The test runs on UTF-8 bytes, where each byte of a non-ASCII letter is 0x80 or above, so
    // such letters pass through whole. A name like a"b.zip goes out as a_b.zip.
    for (const char c : name.toUtf8()) out += (c == '"' || c == '\\' || c == '\r' || c == '\n') ? '_' : c;
    return out;
}

// Writes the outcome into the section of the business that started the
// upload, with every other key as it is now (the page may have saved it
// meanwhile); nothing when another business is signed in by then.
void remember(int64_t business, const QString& outcome, bool answered, bool taken) {
    try {
        const auto& session = DeskState::instance().session();
        // The answer can come minutes after the start, when someone else may have signed in. The
        // section belongs to the signed-in business, so without this test one business's outcome
        // would land in another's settings.
        if (!session || session->businessId != business) return;
        Json section = DeskSettings::map(QLatin1String(OnlineBackupConfig::kSection));
        const std::string line = sstr(storedTime(Clock::now(), StoredTime::minutes) +
                                      QStringLiteral(": ") + outcome);
        // A status of 200 sets "last" and removes "lastFailure"; a 500 sets both to the same line;
        // a timeout sets only "lastFailure" and leaves the older "last" standing.
        if (answered) section["last"] = line;
        if (taken)
            section.erase("lastFailure");
        else
            section["lastFailure"] = line;
        DeskSettings::set(QLatin1String(OnlineBackupConfig::kSection), section);
    } catch (const std::exception& e) {
        // A failed write is only logged: the caller still has to hear the outcome after this
        // returns.
        qWarning("The online backup's outcome could not be stored: %s", e.what());
    }
}

} // namespace

QString OnlineBackupConfig::suggestedUrl() {
    return QStringLiteral("https://") + QLatin1String(kMakerWebAddress) + QStringLiteral("/api/backups");
}

// Anything but a JSON object becomes an empty one, so later lookups simply find nothing. The token
// ends up plain or empty, opened from its sealed form, or empty with `unreadable` set, which lets
// upload() tell a missing token from one sealed elsewhere.
OnlineBackupConfig::OnlineBackupConfig(Json map) : section(map.is_object() ? std::move(map) : Json::object()) {
    const QString stored = text("token");
    if (stored.isEmpty() || !Secrets::isProtected(stored)) {
        // A token stored in clear is read as it is and sealed at the next save.
        tokenValue = stored;
        return;
    }
    if (const auto open = Secrets::unprotect(stored))
        tokenValue = QString::fromUtf8(*open);
    else
        unreadable = true;
}

OnlineBackupConfig OnlineBackupConfig::load() { return OnlineBackupConfig(DeskSettings::map(QLatin1String(kSection))); }

// Both checks throw before the section is written, so a refused save leaves the stored settings as
// they were. An empty address is accepted and leaves uploads off, even with the switch on.
void OnlineBackupConfig::save(Json map) {
    if (!map.is_object()) map = Json::object();
    const QString url = textOf(map, "url").trimmed();
    if (!url.isEmpty()) {
        const QString problem = NetClient::addressProblem(QUrl(url, QUrl::StrictMode));
        if (!problem.isEmpty()) throw UserError(tlFill(TLT("Upload address: %1"), {problem}));
    }
    const QString stored = textOf(map, "token").trimmed();
    // A loaded section carries its token still sealed. Without this test, saving it again would
    // seal it twice, and one unprotect() would no longer give the token.
    if (!stored.isEmpty() && !Secrets::isProtected(stored)) {
        const auto sealed = Secrets::protect(stored.toUtf8());
        if (!sealed) throw UserError(TLT("The access token could not be stored safely on this computer."));
        map["token"] = sstr(*sealed);
    }
    DeskSettings::set(QLatin1String(kSection), map);
}

QString OnlineBackupConfig::text(const char* name) const { return textOf(section, name).trimmed(); }

bool OnlineBackupConfig::enabled() const {
    const auto it = section.find("enabled");
    // The type is tested before the value is taken: a stored "true" in quotes or a 1 counts as
    // off, and get<bool>() is not reached for it.
    return it != section.end() && it->is_boolean() && it->get<bool>();
}

QString OnlineBackupConfig::url() const { return text("url"); }
QString OnlineBackupConfig::last() const { return text("last"); }
QString OnlineBackupConfig::lastFailure() const { return text("lastFailure"); }

void OnlineBackup::upload(const QString& archive, QObject* context, std::function<void(const QString&)> done) {
    // The context is held weakly, so an owner destroyed during the upload is not called back. A
    // null context means `done` does not run at all.
    const auto finish = [context = QPointer<QObject>(context), done](const QString& outcome) {
        if (done && context) done(outcome);
    };
    const auto& session = DeskState::instance().session();
    OnlineBackupConfig config;
    try {
        // If loading throws, `config` keeps its default, which is not enabled, so the next test
        // ends the upload as "off" after the warning.
        if (session) config = OnlineBackupConfig::load();
    } catch (const std::exception& e) {
        qWarning("The online backup settings could not be read: %s", e.what());
    }
    if (!session || !config.enabled() || config.url().isEmpty()) {
        finish(offText());
        return;
    }
    const int64_t business = session->businessId;
    const QUrl url(config.url(), QUrl::StrictMode);
    const QString problem = NetClient::addressProblem(url);
    // Checked before the file is opened or a request is built. When both the address and the token
    // are bad, the address problem is the one reported.
    if (!problem.isEmpty() || config.tokenUnreadable()) {
        const QString outcome = failed(!problem.isEmpty() ? problem
                                                          : QStringLiteral("The saved access token cannot be read on "
                                                                           "this computer. Enter it again in Online "
                                                                           "Services."));
        remember(business, outcome, false, false);
        finish(outcome);
        return;
    }
    auto file = std::make_unique<QFile>(archive);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString outcome = failed(tlFill(TLT("The backup file could not be read (%1)."), {file->errorString()}));
        remember(business, outcome, false, false);
        finish(outcome);
        return;
    }
    const QString name = QFileInfo(archive).fileName();

    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart pharmacy;
    pharmacy.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArrayLiteral("form-data; name=\"pharmacy\""));
    pharmacy.setBody(DeskState::instance().pharmacyName().toUtf8());
    parts->append(pharmacy);
    QHttpPart zip;
    zip.setHeader(QNetworkRequest::ContentDispositionHeader,
                  QByteArrayLiteral("form-data; name=\"backup\"; filename=\"") + quotedName(name) + '"');
    zip.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/zip"));
    // The part reads the file as the request goes out; the file belongs to
    // the multipart body from here on and closes with it.
    zip.setBodyDevice(file.get());
    file.release()->setParent(parts);
    parts->append(zip);

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Authorization", "Bearer " + sstr(config.token())},
                       {"X-Device-Id", sstr(DeskState::instance().deviceId())}};
    NetClient::Limits limits;
    limits.connectMs = kBackupConnectMs;
    limits.answerMs = kBackupAnswerMs;
    limits.maxBody = kMaxAnswer;
    // The callback holds its own copies of the business, the file name and `finish`, since
    // upload()'s local variables are gone by the time a later answer arrives.
    NetClient::sendMultipart(request, parts, limits, context, [business, name, finish](const NetAnswer& a) {
        using O = NetAnswer::Outcome;
        QString outcome;
        bool answered = false;
        bool taken = false;
        switch (a.outcome) {
        case O::answered:
            answered = true;
            // Any 2xx counts as taken, so a 204 does too. A 404 is an answer but not a success: it
            // is stored as "last" and as "lastFailure".
            taken = a.status >= 200 && a.status <= 299;
            outcome = taken ? QStringLiteral("Uploaded ") + name
                            : QStringLiteral("Server refused the backup (%1)").arg(a.status);
            break;
        // Worded as a delay, but `taken` stays false, so it is stored as "lastFailure" like the
        // other failures.
        case O::noConnection: outcome = OnlineBackup::offlineText(); break;
        case O::insecure: outcome = failed(TLT("The server's certificate could not be checked.")); break;
        case O::timedOut: outcome = failed(TLT("The server did not answer in time.")); break;
        case O::tooLarge: outcome = failed(TLT("The server's answer was too large.")); break;
        case O::refused: outcome = failed(a.detail); break;
        }
        remember(business, outcome, answered, taken);
        finish(outcome);
    });
}

} // namespace tillora
