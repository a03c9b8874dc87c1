/*
 * Lets a manager approve a blocked action by typing a PIN, and lets an owner set those PINs. An
 * approval goes from the dialog to attempt, which checks the waiting time, looks for a user whose
 * stored record fits the PIN, updates the failure count and writes the audit row. PIN records, the
 * pepper and the failure count all sit in the app_kv table under their own keys. The failure count
 * belongs to the business, so wrong tries by different users add up.
 */
#include "desk/manager_pin.h"

#include "desk/desk_dialogs.h"
#include "desk/desk_perms.h"
#include "desk/desk_state.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/pharmacy_logic.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace tillora {

namespace {

const QString kNotRight = QStringLiteral("That PIN is not right, or no manager PIN is set.");
const QString kDefaultPepper = QStringLiteral("kaviro~staff#");
const QString kRecordTag = QStringLiteral("pbkdf2:");
// Stored records outside these bounds do not match, so kIterations has to stay within them or
// newly written PINs would stop working. The upper bound also limits how long one check can take.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 5000000;
const char* const kStampFormat = "yyyy-MM-dd HH:mm:ss";

std::string pinKey(int64_t userId) { return "desk_pin_" + std::to_string(userId); }
std::string failKey(int64_t businessId) { return "desk_pin_fails_" + std::to_string(businessId); }

QByteArray randomBytes(int n) {
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The URL alphabet has neither '$' nor ':', the two signs that divide a stored record, so a salt
// made here cannot upset the split. Without padding, 16 bytes give 22 characters.
QString base64url(const QByteArray& bytes, bool pad) {
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!pad) options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(bytes.toBase64(options));
}

// The salt goes in as its text, not as the bytes it encodes, so it must be stored and read back
// letter for letter. The 32-byte key comes out as 64 hex digits.
QString pbkdf2(const QString& pepper, const QString& salt, const QString& pin, int iterations) {
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, (pepper + QLatin1Char('|') + pin).toUtf8(), salt.toUtf8(), iterations, 32);
    return QString::fromLatin1(key.toHex());
}

// Compared in constant time: how far two hashes agree must not show.
bool sameText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    if (x.size() != y.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

// Whether the user may approve: any role but staff (a missing role is
// staff), or staff given "approve".
bool mayApprove(const Json& user) {
    // A role other than staff is enough by itself. Only for staff is the visibility setting read,
    // and an absent or malformed actions list means no.
    if (TlSession::roleOf(user.value("role", Json())) != QLatin1String("staff")) return true;
    const Json desk = DeskPerms::parse(user.value("visibility", Json()));
    auto actions = desk.find("actions");
    if (actions == desk.end() || !actions->is_array()) return false;
    for (const Json& a : *actions)
        if (a.is_string() && a.get<std::string>() == "approve") return true;
    return false;
}

void writeRecord(Db& db, int64_t userId, const QString& value) {
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {pinKey(userId), value.toStdString()});
}

// Whether the stored record is this PIN's: the new form, or the older one.
// `legacy` tells which form matched.
bool recordMatches(const QString& stored, const QString& pepper, const QString& pin, bool& legacy) {
    // The new form is "pbkdf2:iterations:salt$hash" and the older one is "salt$hash". Both split
    // into two parts at '$', and the tag at the front decides which hash is computed.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 2) return false;
    const QString& head = parts[0];
    legacy = !head.startsWith(kRecordTag);
    if (legacy) return sameText(ManagerPin::legacyHash(pepper, head, pin), parts[1]);
    const QStringList fields = head.mid(kRecordTag.size()).split(QLatin1Char(':'));
    if (fields.size() != 2) return false;
    bool ok = false;
    const int iterations = fields[0].toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations || fields[1].isEmpty()) return false;
    return sameText(pbkdf2(pepper, fields[1], pin, iterations), parts[1]);
}

struct Failures {
    int count = 0;
    QDateTime at;
};

Failures readFailures(Db& db, int64_t businessId) {
    Failures f;
    const Json v = db.scalar("SELECT v FROM app_kv WHERE k = ?", {failKey(businessId)});
    if (!v.is_string()) return f;
    const Json data = Json::parse(v.get<std::string>(), nullptr, false);
    if (!data.is_object()) return f;
    // The clamp keeps the count from being negative and leaves room for attempt to add one without
    // overflowing an int.
    f.count = static_cast<int>(std::clamp<int64_t>(asInt(data.value("count", Json())), 0, 1000000));
    f.at = QDateTime::fromString(qstr(asText(data.value("at", Json()))), QString::fromLatin1(kStampFormat));
    return f;
}

// A count of zero deletes the row, and readFailures reads a missing row as zero, so the two agree.
// Any other count is stored with the present time, which restarts the wait.
void writeFailures(Db& db, int64_t businessId, int count) {
    if (count == 0) {
        db.run("DELETE FROM app_kv WHERE k = ?", {failKey(businessId)});
        return;
    }
    const Json data = {{"count", count}, {"at", Clock::now().toString(QString::fromLatin1(kStampFormat)).toStdString()}};
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {failKey(businessId), data.dump()});
}

// Seconds still to wait before the next try may be checked.
int64_t stillToWait(const Failures& f) {
    const int wait = ManagerPin::waitAfter(f.count);
    if (wait == 0 || !f.at.isValid()) return 0;
    const int64_t passed = f.at.secsTo(Clock::now());
    // A clock put back never makes the wait longer than its own length.
    if (passed < 0) return wait;
    // With a wait of 60 seconds and 45 passed, 15 remain; after 60 or more the result is 0.
    return std::max<int64_t>(0, wait - passed);
}

// Throws when there is no session or no open database. attempt turns that into a refusal, while
// approve and setPin let it reach their caller.
const TlSession& signedIn() {
    const auto& session = DeskState::instance().session();
    if (!session || !session->db) throw UserError(QStringLiteral("Not signed in"));
    return *session;
}

} // namespace

int ManagerPin::waitAfter(int failures) {
    if (failures < kFreeTries) return 0;
    // The first failure past the free tries gives a shift of 0 and so the first wait; each further
    // one doubles it up to the longest wait. The shift is held at 16 so that a large count can't
    // push it past the width of an int.
    const int doublings = std::min(failures - kFreeTries, 16);
    return std::min(kLongestWaitSeconds, kFirstWaitSeconds << doublings);
}

QString ManagerPin::pepper(Db& db) {
    const Json v = db.scalar("SELECT v FROM app_kv WHERE k = 'desk_pin_pepper'");
    if (!v.is_string()) return kDefaultPepper;
    // Kept as a JSON text like every other value of app_kv; a bare text is read as it is.
    const Json parsed = Json::parse(v.get<std::string>(), nullptr, false);
    const QString text = parsed.is_string() ? qstr(parsed.get<std::string>()) : qstr(v.get<std::string>());
    return text.isEmpty() ? kDefaultPepper : text;
}

QString ManagerPin::legacyHash(const QString& pepper, const QString& salt, const QString& pin) {
    const QByteArray data = (pepper + salt + QLatin1Char('|') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString ManagerPin::record(const QString& pepper, const QString& pin) {
    const QString salt = base64url(randomBytes(16), false);
    return kRecordTag + QString::number(kIterations) + QLatin1Char(':') + salt + QLatin1Char('$') +
           pbkdf2(pepper, salt, pin, kIterations);
}

// Users are tried in id order, so if two approvers have the same PIN the lower id is named in the
// audit row. The right to approve is read afresh each time, so a user who has lost it no longer
// matches, even with a PIN still stored.
std::optional<Json> ManagerPin::match(Db& db, int64_t businessId, const QString& pin) {
    const QString secret = pepper(db);
    const auto users =
        db.query("SELECT id, name, role, visibility FROM users WHERE business_id = ? ORDER BY id", {businessId});
    for (const Json& user : users) {
        if (!mayApprove(user)) continue;
        const int64_t id = asInt(user["id"]);
        const Json stored = db.scalar("SELECT v FROM app_kv WHERE k = ?", {pinKey(id)});
        if (!stored.is_string()) continue;
        bool legacy = false;
        if (!recordMatches(qstr(stored.get<std::string>()), secret, pin, legacy)) continue;
        // The typed PIN is at hand only now, so this is the moment to replace an older record with
        // the new form.
        if (legacy) writeRecord(db, id, record(secret, pin));
        return user;
    }
    return std::nullopt;
}

// An empty result means approved; any other text is the message to show. A blank PIN, or a try
// made during the wait, returns before the count is touched, so neither lengthens the wait.
QString ManagerPin::attempt(const QString& label, const QString& detail, const QString& typed) {
    try {
        const TlSession& s = signedIn();
        Db& db = *s.db;
        const QString pin = typed.trimmed();
        if (pin.isEmpty()) return kNotRight;

        const Failures before = readFailures(db, s.businessId);
        // The wait is tested before the PIN is, so even the right PIN is refused until the time is
        // up.
        if (const int64_t wait = stillToWait(before); wait > 0)
            return QStringLiteral("Too many wrong PINs. Try again in %1 seconds.").arg(wait);

        const auto approver = match(db, s.businessId, pin);
        if (!approver) {
            writeFailures(db, s.businessId, before.count + 1);
            return kNotRight;
        }
        writeFailures(db, s.businessId, 0);
        QString text = label;
        if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QLatin1Char(')');
        text += QStringLiteral(" for ") + s.userName + QStringLiteral(", approved by ") +
                qstr(asText(approver->value("name", Json())));
        auditRecord(db, QStringLiteral("Manager approved"), s.businessId, text, s.userId, s.userName);
        return {};
    } catch (const std::exception&) {
        // An approval never passes without its checks and its audit row.
        return kNotRight;
    }
}

bool ManagerPin::approve(const QObject* context, const QString& label, const QString& detail) {
    // Called for its check alone: without a session this throws before any question is shown.
    signedIn();
    ManagerPinQuestion question;
    question.title = QStringLiteral("Manager approval needed");
    question.text = label + QStringLiteral(" is not allowed for your account.");
    if (!detail.isEmpty()) question.text += QLatin1Char(' ') + detail;
    question.fieldLabel = QStringLiteral("Manager PIN");

    bool approved = false;
    // The callback may run several times, once for each PIN typed. Approval needs both a
    // successful attempt and a dialog closed with yes.
    const bool closedWithYes = DeskDialogs::instance().managerPin(context, question, [&](const QString& typed) {
        const QString error = attempt(label, detail, typed);
        if (error.isEmpty()) approved = true;
        return error;
    });
    return closedWithYes && approved;
}

void ManagerPin::setPin(Db& db, int64_t userId, const QString& pin) {
    const TlSession& s = signedIn();
    // Setting PINs is the staff screen's, which only owners open; the rule holds here too.
    if (!s.isOwner()) throw UserError(QStringLiteral("Only the owner can set manager PINs."));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,6}$"));
    if (!digits.match(pin).hasMatch()) throw UserError(QStringLiteral("Use 4 to 6 digits."));
    // The business is part of the search, so a user id from another business is reported as not
    // found.
    const auto user = db.queryOne("SELECT id, name FROM users WHERE id = ? AND business_id = ?", {userId, s.businessId});
    if (!user) throw UserError(QStringLiteral("No matching record found."));

    // The new record and its audit row are committed together. touch comes after the commit, so an
    // error on the way skips it.
    Db::Transaction tx(db);
    writeRecord(db, userId, record(pepper(db), pin));
    auditRecord(db, QStringLiteral("Changed manager PIN"), s.businessId,
                QStringLiteral("for ") + qstr(asText(user->value("name", Json()))), s.userId, s.userName);
    tx.commit();
    DeskState::instance().touch();
}

bool ManagerPin::hasPin(Db& db, int64_t userId) {
    return db.queryOne("SELECT 1 FROM app_kv WHERE k = ?", {pinKey(userId)}).has_value();
}

} // namespace tillora
