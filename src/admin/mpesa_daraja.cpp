/*
 * Asks a customer's phone for an M-Pesa payment and later finds out whether it was paid.
 * MpesaConfig wraps the "mpesa" settings section, opening the sealed keys when it is built and
 * sealing them when it is saved. push() and query() both copy the settings and business id, fetch
 * a fresh token through withToken(), post a signed request and read the JSON answer in nested
 * callbacks. They share the mpesa_stk table: push() adds a row as 'Sent', and query() turns the
 * row with the same checkout id into 'Paid' or 'Failed'.
 */
#include "admin/mpesa_daraja.h"

#include "desk/settings.h"
#include "desk/state.h"
#include "platform/secrets.h"
#include "store/db_writer.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

namespace tillora {

namespace {

// Goes out together with an empty result when a query could not settle the payment, so the caller
// can tell "not known yet" from "not paid".
const QString kWaiting = QStringLiteral("Waiting for the customer");

// What a request that got no usable answer means for the user.
QString failureText(const NetAnswer& a) {
    using O = NetAnswer::Outcome;
    // `answered` has no failure text and gives an empty string; the callers here come only after
    // answered() was false.
    switch (a.outcome) {
    case O::noConnection: return TLT("No internet connection.");
    case O::insecure: return TLT("The secure connection to Safaricom could not be checked.");
    case O::refused: return tlFill(TLT("M-Pesa address: %1"), {a.detail});
    case O::timedOut:
        return TLT("M-Pesa did not answer in time. Ask the customer whether a prompt came to their phone; if none "
                   "came, send it again, else check the M-Pesa message before completing.");
    case O::tooLarge: return TLT("M-Pesa's answer was too large to read. Try again.");
    case O::answered: break;
    }
    return QString();
}

// A copy of what an operation starts with, so that settings saved or a sign-in changed while it
// waits for the network do not alter the requests still to come.
struct Call {
    MpesaConfig config;
    int64_t businessId = 0;
};

// The signed-in business's settings now, or none without a session.
std::optional<Call> begin() {
    const auto& session = DeskState::instance().session();
    if (!session || !session->db) return std::nullopt;
    return Call{MpesaConfig::load(), session->businessId};
}

// The database of the business the call began with, if it is still signed in.
Db* dbOf(int64_t businessId) {
    const auto& session = DeskState::instance().session();
    // The id is compared because an answer may arrive after another business has signed in, and
    // its database must not get this payment.
    if (!session || !session->db || session->businessId != businessId) return nullptr;
    return session->db;
}

HttpRequest jsonPost(const QString& url, const QString& token, const Json& body) {
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl(url, QUrl::StrictMode);
    r.headers.emplace_back("Authorization", "Bearer " + sstr(token));
    r.headers.emplace_back("Content-Type", "application/json");
    // With `replace`, bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw in the middle of a request.
    r.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return r;
}

// Base64 of shortcode, passkey and timestamp joined without separators. The request must carry the
// very same timestamp in its "Timestamp" field, so callers take it once and use it twice.
QString password(const MpesaConfig& c, const QString& timestamp) {
    return QString::fromLatin1((c.shortcode() + c.passkey() + timestamp).toUtf8().toBase64());
}

// Gets an access token, then runs `next` with it; `failed` gets the message.
void withToken(const MpesaConfig& config, const Mpesa::Options& o, QObject* context,
               std::function<void(const QString&)> next, std::function<void(const QString&)> failed) {
    HttpRequest r;
    r.method = "GET";
    r.url = QUrl(config.base() + QStringLiteral("/oauth/v1/generate?grant_type=client_credentials"), QUrl::StrictMode);
    r.headers.emplace_back("Authorization",
                           "Basic " + (config.key() + QLatin1Char(':') + config.secret()).toUtf8().toBase64().toStdString());
    // The token has its own answer limit, apart from that of the push or query after it, so the
    // longest wait of an operation is the sum of both requests.
    NetClient::Limits limits;
    limits.connectMs = o.connectMs;
    limits.answerMs = o.tokenMs;
    NetClient::send(r, limits, context, [next, failed](const NetAnswer& a) {
        if (!a.answered()) {
            failed(failureText(a));
            return;
        }
        // The last argument turns parse exceptions off, so a body that is not JSON ends in the
        // refusal below instead of throwing inside the callback.
        const Json answer = Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
        const Json token = jsonMember(answer, "access_token");
        if (token.is_null() || textOf(token).isEmpty()) {
            // The HTTP status is not looked at: an answer of any status without a usable token
            // lands here, with its body quoted for the user.
            failed(QStringLiteral("Safaricom refused the keys: ") + quotedAnswer(a.body));
            return;
        }
        next(textOf(token));
    });
}

// Empty means the real options. It is kept inside a function so that it is built on first use,
// whatever the order of static initialisation.
std::optional<Mpesa::Options>& testOptions() {
    static std::optional<Mpesa::Options> options;
    return options;
}

} // namespace

// ----- settings ----------------------------------------------------------------

MpesaConfig::MpesaConfig(Json map) : section(map.is_object() ? std::move(map) : Json::object()) {
    // Both keys are opened once here, so secret(), passkey() and ready() work on the clear values;
    // `section` itself keeps the stored form.
    secretValue = opened("secret");
    passkeyValue = opened("passkey");
}

QString MpesaConfig::opened(const char* name) {
    const QString stored = text(name).trimmed();
    // A value stored in clear is read as it is and sealed at the next save;
    // a sealed one that cannot be opened here counts as not set.
    if (stored.isEmpty() || !Secrets::isProtected(stored)) return stored;
    const auto open = Secrets::unprotect(stored);
    return open ? QString::fromUtf8(*open).trimmed() : QString();
}

MpesaConfig MpesaConfig::load() { return MpesaConfig(DeskSettings::map(QStringLiteral("mpesa"))); }

// Everything is checked and sealed on the local copy first, and any problem throws before the
// single write at the end, so a refused save leaves the stored section as it was.
void MpesaConfig::save(Json map) {
    if (!map.is_object()) map = Json::object();
    for (const char* name : {"secret", "passkey"}) {
        // A key that is absent or not a string is passed over and reaches the store as it came.
        if (!map.contains(name) || !map[name].is_string()) continue;
        const QString typed = qstr(map[name].get<std::string>()).trimmed();
        // An already sealed value is kept, so saving a section that was loaded from the store does
        // not seal it twice.
        if (typed.isEmpty() || Secrets::isProtected(typed)) continue;
        const auto sealed = Secrets::protect(typed.toUtf8());
        if (!sealed) throw UserError(TLT("The M-Pesa keys could not be stored safely on this computer."));
        map[name] = sstr(*sealed);
    }
    if (map.contains("callback") && !textOf(map["callback"]).trimmed().isEmpty()) {
        // A blank callback skips this check; any other must pass the same address rules that
        // NetClient sets for its own requests.
        const QString problem = NetClient::addressProblem(QUrl(textOf(map["callback"]).trimmed(), QUrl::StrictMode));
        if (!problem.isEmpty()) throw UserError(tlFill(TLT("Callback address: %1"), {problem}));
    }
    DeskSettings::set(QStringLiteral("mpesa"), map);
}

QString MpesaConfig::text(const char* name) const { return textOf(jsonMember(section, name)); }

bool MpesaConfig::enabled() const {
    const Json v = jsonMember(section, "enabled");
    // Only a JSON true switches the link on; the text "true" or the number 1 leaves it off.
    return v.is_boolean() && v.get<bool>();
}
// Any type other than exactly "till" is treated as a pay bill number.
bool MpesaConfig::isTill() const { return text("type") == QLatin1String("till"); }
// Any env other than exactly "production", a missing one included, selects the sandbox.
bool MpesaConfig::live() const { return text("env") == QLatin1String("production"); }
QString MpesaConfig::key() const { return text("key").trimmed(); }
QString MpesaConfig::shortcode() const { return text("shortcode").trimmed(); }
QString MpesaConfig::till() const { return text("till").trimmed(); }

QString MpesaConfig::callback() const {
    const Json v = jsonMember(section, "callback");
    return v.is_null() ? QLatin1String(kDefaultCallback) : textOf(v);
}

QString MpesaConfig::base() const {
    // An address set for tests wins over both fixed ones; test options without an address still
    // change only the time limits.
    if (testOptions() && testOptions()->base) return *testOptions()->base;
    return QLatin1String(live() ? kLiveBase : kSandboxBase);
}

bool MpesaConfig::ready() const {
    // The till number is not required, because push() falls back on the shortcode. A sealed key
    // that could not be opened is empty here and so makes the link not ready.
    return enabled() && !key().isEmpty() && !secretValue.isEmpty() && !shortcode().isEmpty() && !passkeyValue.isEmpty();
}

// ----- the link ----------------------------------------------------------------

Mpesa& Mpesa::instance() {
    static Mpesa link;
    return link;
}

void Mpesa::setOptionsForTests(std::optional<Options> options) { testOptions() = std::move(options); }

bool Mpesa::production() { return !testOptions(); }

Mpesa::Options Mpesa::options() { return testOptions().value_or(Options{}); }

QString Mpesa::now14() { return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")); }

// 99.50 becomes 9950 cents, then 99.5, and is asked as 100; 100.01 is asked as 101. Without the
// rounding to cents, 100.0000001 would be asked as 101.
double Mpesa::asked(double amount) {
    // Cents first, so 100.00 held as 100.0000001 still asks for 100.
    return std::ceil(std::round(amount * 100.0) / 100.0);
}

// Blanks and dashes go first, then the prefix is dropped and nine digits starting with 7 or 1 must
// remain. "0712 345 678" becomes "0712345678", captures "712345678" and gives "254712345678"; "020
// 1234567" has a 2 after the 0 and gives none.
std::optional<QString> Mpesa::mobile(const QString& phone) {
    QString s = phone.trimmed();
    s.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    static const QRegularExpression form(QStringLiteral("^(?:\\+?254|0)?([17][0-9]{8})$"));
    const QRegularExpressionMatch m = form.match(s);
    if (!m.hasMatch()) return std::nullopt;
    return QStringLiteral("254") + m.captured(1);
}

bool Mpesa::ready() const {
    const auto call = begin();
    return call && call->config.ready();
}

// Checks run in the order settings, phone number, amount, and the first that fails decides the
// message. After them the token, the push itself and the recording follow one another, and either
// `accepted` or `refused` is called at most once, or neither when `context` is gone.
void Mpesa::push(const QString& phone, const QString& reference, double amount, QObject* context, Accepted accepted,
                 Refused refused) const {
    // Every answer comes on a later turn of the loop, never inside this call.
    const QPointer<QObject> guard(context);
    // Logs the message even when the caller no longer exists, then delivers it through a zero
    // timer tied to `context`, so it is dropped if that object dies before the timer fires.
    auto refuse = [guard, refused](const QString& message) {
        qWarning("M-Pesa: the push was not sent or refused: %s", qUtf8Printable(message));
        if (!guard) return;
        QTimer::singleShot(0, guard.data(), [refused, message] { refused(message); });
    };
    const auto call = begin();
    if (!call || !call->config.ready()) {
        refuse(TLT("Set up M-Pesa in Online Services first."));
        return;
    }
    const std::optional<QString> number = mobile(phone);
    if (!number) {
        refuse(TLT("Type the customer's M-Pesa number, e.g. 0712 345 678."));
        return;
    }
    // Written as a negation so that NaN, for which each comparison is false, is refused too;
    // isfinite() then catches infinity.
    if (!(amount > 0) || !std::isfinite(amount)) {
        refuse(TLT("Nothing to ask for: the amount must be above 0."));
        return;
    }
    const Options o = options();
    const MpesaConfig config = call->config;
    const int64_t businessId = call->businessId;
    // Worked out once, so the amount asked, the one in the database row and the one reported to
    // the caller agree.
    const double whole = asked(amount);
    // Captured by value, because push() has long returned when the token arrives.
    withToken(config, o, context, [=](const QString& token) {
        // Taken after the token has come, so the time spent waiting for it does not age the
        // timestamp.
        const QString timestamp = now14();
        // PartyB is the till number when the type is till and one is set, else the shortcode. The
        // account reference is cut to its first 12 characters, so "INV-2024-000123" goes out as
        // "INV-2024-000".
        const Json body{{"BusinessShortCode", sstr(config.shortcode())},
                        {"Password", sstr(password(config, timestamp))},
                        {"Timestamp", sstr(timestamp)},
                        {"TransactionType", config.isTill() ? "CustomerBuyGoodsOnline" : "CustomerPayBillOnline"},
                        {"Amount", static_cast<int64_t>(whole)},
                        {"PartyA", sstr(*number)},
                        {"PartyB", sstr(config.isTill() && !config.till().isEmpty() ? config.till() : config.shortcode())},
                        {"PhoneNumber", sstr(*number)},
                        {"CallBackURL", sstr(config.callback())},
                        {"AccountReference", sstr(reference.left(12))},
                        {"TransactionDesc", "Pharmacy"}};
        NetClient::Limits limits;
        limits.connectMs = o.connectMs;
        limits.answerMs = o.pushMs;
        // `refuse` also serves as the failure callback of withToken(), so token and push errors
        // reach the caller in the same way.
        NetClient::send(jsonPost(config.base() + QStringLiteral("/mpesa/stkpush/v1/processrequest"), token, body),
                        limits, guard.data(), [=](const NetAnswer& a) {
                            if (!a.answered()) {
                                refuse(failureText(a));
                                return;
                            }
                            const Json answer =
                                Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
                            // No row is written here although the prompt may have reached the
                            // phone, which is why the message asks to check it before sending
                            // again.
                            if (!answer.is_object()) {
                                refuse(tlFill(TLT("M-Pesa's answer could not be read (HTTP %1). Check the "
                                                  "customer's phone before sending the prompt again."),
                                              {QString::number(a.status)}));
                                return;
                            }
                            if (textOf(jsonMember(answer, "ResponseCode")) != QLatin1String("0")) {
                                // The reason shown is the first that is not empty: the service's
                                // error message, its customer message, or the raw body cut short.
                                QString why = textOf(jsonMember(answer, "errorMessage"));
                                if (why.isEmpty()) why = textOf(jsonMember(answer, "CustomerMessage"));
                                if (why.isEmpty()) why = quotedAnswer(a.body);
                                refuse(why);
                                return;
                            }
                            const QString checkout = textOf(jsonMember(answer, "CheckoutRequestID")).trimmed();
                            if (checkout.isEmpty()) {
                                // Accepted without an id nothing can be followed: never a row without one.
                                refuse(TLT("M-Pesa accepted the prompt without a checkout number, so its payment "
                                           "cannot be followed. Check the M-Pesa message before completing."));
                                return;
                            }
                            // After a sign-out or a change of business no row is written, but the
                            // caller is still told that the push was accepted.
                            if (Db* db = dbOf(businessId)) {
                                try {
                                    DbWriter::write(db->path(), [&](Db& w) {
                                        w.run("INSERT INTO mpesa_stk (business_id, checkout_id, phone, amount, status, "
                                              "created_at) VALUES (?, ?, ?, ?, 'Sent', ?)",
                                              {businessId, sstr(checkout), sstr(phone), whole, stamp()});
                                    });
                                } catch (const std::exception& e) {
                                    // A row that cannot be written is only logged. The service has
                                    // already taken the push, and reporting a refusal could lead
                                    // to a second prompt for the same sale.
                                    qWarning("M-Pesa: the push of %s was not recorded: %s", qPrintable(checkout),
                                             e.what());
                                }
                            }
                            // Called directly, without another timer: NetClient already delivers
                            // its answer from a later turn of the loop, and only while `context`
                            // lives.
                            accepted(Pushed{checkout, whole});
                        });
    }, refuse);
}

// Three results are possible: true for paid, false for failed, and none when nothing could be
// settled, in which case the row keeps its status and the caller may ask again.
void Mpesa::query(const QString& checkout, QObject* context, Answered answered) const {
    const QPointer<QObject> guard(context);
    // The technical reason goes to the log only; the caller gets the plain waiting text. An empty
    // reason is not logged.
    auto waiting = [guard, answered](const QString& why) {
        if (!why.isEmpty()) qInfo("M-Pesa: a query had no result: %s", qUtf8Printable(why));
        if (!guard) return;
        QTimer::singleShot(0, guard.data(), [answered] { answered(std::nullopt, kWaiting); });
    };
    const auto call = begin();
    // Unlike push(), this needs only a session and does not ask whether the settings are ready, so
    // a prompt sent earlier can still be followed after the link is switched off.
    if (!call) {
        waiting(QString());
        return;
    }
    const Options o = options();
    const MpesaConfig config = call->config;
    const int64_t businessId = call->businessId;
    // A fresh token is fetched for each query, and a failure to get one counts as still waiting,
    // not as unpaid.
    withToken(config, o, context, [=](const QString& token) {
        const QString timestamp = now14();
        const Json body{{"BusinessShortCode", sstr(config.shortcode())},
                        {"Password", sstr(password(config, timestamp))},
                        {"Timestamp", sstr(timestamp)},
                        {"CheckoutRequestID", sstr(checkout)}};
        NetClient::Limits limits;
        limits.connectMs = o.connectMs;
        limits.answerMs = o.queryMs;
        NetClient::send(jsonPost(config.base() + QStringLiteral("/mpesa/stkpushquery/v1/query"), token, body), limits,
                        guard.data(), [=](const NetAnswer& a) {
                            if (!a.answered()) {
                                waiting(failureText(a));
                                return;
                            }
                            const Json answer =
                                Json::parse(a.body.constData(), a.body.constData() + a.body.size(), nullptr, false);
                            if (!answer.is_object()) {
                                waiting(QStringLiteral("unreadable answer"));
                                return;
                            }
                            const Json code = jsonMember(answer, "ResultCode");
                            // Without a result code the payment is undecided. The service's own
                            // error message, if it sent one, replaces the waiting text, but the
                            // result stays empty.
                            if (code.is_null()) {
                                const QString why = textOf(jsonMember(answer, "errorMessage"));
                                answered(std::nullopt, why.isEmpty() ? kWaiting : why);
                                return;
                            }
                            // Code "0" gives true and the status 'Paid'; any other code, such as
                            // "1", gives false and 'Failed'.
                            const bool paid = textOf(code) == QLatin1String("0");
                            const QString desc = textOf(jsonMember(answer, "ResultDesc"));
                            try {
                                Db* db = dbOf(businessId);
                                // Thrown to reach the handler below, so a missing session and a
                                // failed write end the same way.
                                if (!db) throw UserError(TLT("signed out"));
                                DbWriter::write(db->path(), [&](Db& w) {
                                    w.run("UPDATE mpesa_stk SET status = ?, result = ? WHERE checkout_id = ? AND "
                                          "business_id = ?",
                                          {paid ? "Paid" : "Failed", sstr(desc), sstr(checkout), businessId});
                                });
                            } catch (const std::exception& e) {
                                // The result is held back when it could not be stored, so the
                                // caller does not hear "paid" while the row still says 'Sent'; a
                                // later query can settle it.
                                waiting(QString::fromUtf8(e.what()));
                                return;
                            }
                            answered(paid, desc);
                        });
    }, waiting);
}

} // namespace tillora
