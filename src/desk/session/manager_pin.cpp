#include "desk/session/manager_pin.h"

#include "desk/dialogs.h"
#include "desk/kit/swahili.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "platform/prefs.h"
#include "platform/secrets.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace tillora {

namespace {

const QString kNotRight = TLT("That PIN is not right, or no manager PIN is set.");
const QString kSetAgain = TLT("The manager PINs were set on another computer or before a restore and "
                                         "cannot be checked here. Ask the owner to set them again.");
const QString kDefaultPepper = QStringLiteral("kaviro~staff#");
const QString kRecordTag = QStringLiteral("pbkdf2s:");  // over the installation pepper
const QString kSettingTag = QStringLiteral("pbkdf2:");  // older: over the database's pepper setting
// The approvals held back while a ManagerPin::HoldApprovals lives.
std::optional<QStringList> heldApprovals;
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 5000000;

std::string pinKey(int64_t userId) { return "desk_pin_" + std::to_string(userId); }
std::string failKey(int64_t businessId) { return "desk_pin_fails_" + std::to_string(businessId); }

QByteArray randomBytes(int n) {
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QString base64url(const QByteArray& bytes, bool pad) {
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!pad) options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(bytes.toBase64(options));
}

QString pbkdf2(const QByteArray& pepper, const QString& salt, const QString& pin, int iterations) {
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pepper + '|' + pin.toUtf8(),
                                                              salt.toUtf8(), iterations, 32);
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

// The installation pepper, as the preferences hold it.
struct Pepper {
    enum class State { Ready, Missing, Lost } state = State::Missing;
    QByteArray bytes;
};

Pepper readPepper() {
    const QString stored = Prefs::instance().getString(QString::fromLatin1(ManagerPin::kPepperPref));
    if (stored.isEmpty()) return {};
    // Sealed under another user's or computer's key, or altered: it is there
    // but no longer opens, and the records made with it cannot be checked.
    const auto plain = Secrets::unprotect(stored);
    if (!plain || plain->size() != ManagerPin::kPepperBytes) return {Pepper::State::Lost, {}};
    return {Pepper::State::Ready, *plain};
}

// A new pepper, sealed and stored in place of none or of a lost one; none when
// it cannot be sealed (never kept in clear text).
std::optional<QByteArray> makePepper() {
    const QByteArray bytes = randomBytes(ManagerPin::kPepperBytes);
    const auto sealed = Secrets::protect(bytes);
    if (!sealed) return std::nullopt;
    Prefs::instance().setString(QString::fromLatin1(ManagerPin::kPepperPref), *sealed);
    Prefs::instance().sync();
    return bytes;
}

// Names the pepper in a record without giving it away: a record of another
// installation is told from a wrong PIN.
QString pepperId(const QByteArray& pepper) {
    const QByteArray digest = QCryptographicHash::hash("tillora-pin-pepper-id|" + pepper, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(12));
}

// Whether the user may approve: any role but staff (a missing role is
// staff), or staff given "approve".
bool mayApprove(const Json& user) {
    if (TlSession::roleOf(user.value("role", Json())) != QLatin1String("staff")) return true;
    const Json desk = DeskPerms::parse(user.value("visibility", Json()));
    auto actions = desk.find("actions");
    if (actions == desk.end() || !actions->is_array()) return false;
    for (const Json& a : *actions)
        if (a.is_string() && qstr(a.get<std::string>()) == deskRightKey(DeskRight::approve)) return true;
    return false;
}

void writeRecord(Db& db, int64_t userId, const QString& value) {
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {pinKey(userId), value.toStdString()});
}

std::optional<int> iterationsOf(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < kMinIterations || n > kMaxIterations) return std::nullopt;
    return n;
}

enum class Check { NoMatch, Match, OlderMatch, Uncheckable };

// Checks a stored record against the PIN. The current form needs this
// installation's pepper; the two older forms use the database's pepper
// setting (read through `setting` only when one is met). They are still read
// because PINs set before the pepper moved out of the database must keep
// working until their next match rewrites them.
Check checkRecord(const QString& stored, const Pepper& pepper, const std::function<QString()>& setting,
                  const QString& pin) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 2) return Check::NoMatch;
    const QString& head = parts[0];
    if (head.startsWith(kRecordTag)) {
        const QStringList fields = head.mid(kRecordTag.size()).split(QLatin1Char(':'));
        if (fields.size() != 3 || fields[2].isEmpty()) return Check::NoMatch;
        const auto iterations = iterationsOf(fields[0]);
        if (!iterations) return Check::NoMatch;
        if (pepper.state != Pepper::State::Ready || fields[1] != pepperId(pepper.bytes)) return Check::Uncheckable;
        return sameText(pbkdf2(pepper.bytes, fields[2], pin, *iterations), parts[1]) ? Check::Match : Check::NoMatch;
    }
    if (head.startsWith(kSettingTag)) {
        const QStringList fields = head.mid(kSettingTag.size()).split(QLatin1Char(':'));
        if (fields.size() != 2 || fields[1].isEmpty()) return Check::NoMatch;
        const auto iterations = iterationsOf(fields[0]);
        if (!iterations) return Check::NoMatch;
        return sameText(pbkdf2(setting().toUtf8(), fields[1], pin, *iterations), parts[1]) ? Check::OlderMatch
                                                                                            : Check::NoMatch;
    }
    return sameText(ManagerPin::legacyHash(setting(), head, pin), parts[1]) ? Check::OlderMatch : Check::NoMatch;
}

// An older record that matched, rewritten with the installation pepper (made
// now when there is none yet). A lost pepper is left in place: only the
// owner's setting of a PIN replaces it, and the older record keeps working.
void upgrade(Db& db, int64_t userId, const QString& pin, const Pepper& pepper) {
    QByteArray bytes = pepper.bytes;
    if (pepper.state == Pepper::State::Missing) {
        auto made = makePepper();
        if (!made) return;
        bytes = *made;
    } else if (pepper.state != Pepper::State::Ready) {
        return;
    }
    writeRecord(db, userId, ManagerPin::record(bytes, pin));
}

struct Found {
    std::optional<Json> user;
    bool uncheckable = false;     // some approver's record was made with a pepper that is not here
    std::optional<int64_t> older; // the approver whose record is of an older form (to rewrite)
};

Found find(Db& db, int64_t businessId, const QString& pin, const Pepper& pepper) {
    Found found;
    std::optional<QString> setting;
    auto settingPepper = [&] {
        if (!setting) setting = ManagerPin::settingPepper(db);
        return *setting;
    };
    const auto users =
        db.query("SELECT id, name, role, visibility FROM users WHERE business_id = ? ORDER BY id", {businessId});
    for (const Json& user : users) {
        if (!mayApprove(user)) continue;
        const int64_t id = asInt(user["id"]);
        const Json stored = db.scalar("SELECT v FROM app_kv WHERE k = ?", {pinKey(id)});
        if (!stored.is_string()) continue;
        const Check c = checkRecord(qstr(stored.get<std::string>()), pepper, settingPepper, pin);
        if (c == Check::Uncheckable) found.uncheckable = true;
        if (c != Check::Match && c != Check::OlderMatch) continue;
        if (c == Check::OlderMatch) found.older = id;
        found.user = user;
        return found;
    }
    return found;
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
    f.count = static_cast<int>(std::clamp<int64_t>(asInt(data.value("count", Json())), 0, 1000000));
    f.at = storedTimeOf(textOf(data.value("at", Json())));
    return f;
}

void writeFailures(Db& db, int64_t businessId, int count) {
    if (count == 0) {
        db.run("DELETE FROM app_kv WHERE k = ?", {failKey(businessId)});
        return;
    }
    const Json data = {{"count", count}, {"at", storedTime(Clock::now()).toStdString()}};
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {failKey(businessId), data.dump()});
}

// Seconds still to wait before the next try may be checked.
int64_t stillToWait(const Failures& f) {
    const int wait = ManagerPin::waitAfter(f.count);
    if (wait == 0 || !f.at.isValid()) return 0;
    const int64_t passed = f.at.secsTo(Clock::now());
    // A clock put back never makes the wait longer than its own length.
    if (passed < 0) return wait;
    return std::max<int64_t>(0, wait - passed);
}

} // namespace

ManagerPin::HoldApprovals::HoldApprovals() { heldApprovals.emplace(); }
ManagerPin::HoldApprovals::~HoldApprovals() { heldApprovals.reset(); }
QStringList ManagerPin::HoldApprovals::take() {
    if (!heldApprovals) return {};
    QStringList out = *heldApprovals;
    heldApprovals->clear();
    return out;
}

int ManagerPin::waitAfter(int failures) {
    if (failures < kFreeTries) return 0;
    const int doublings = std::min(failures - kFreeTries, 16);
    return std::min(kLongestWaitSeconds, kFirstWaitSeconds << doublings);
}

int ManagerPin::secondsToWait() {
    try {
        const TlSession& s = signedIn();
        return static_cast<int>(std::min<int64_t>(kLongestWaitSeconds, stillToWait(readFailures(*s.db, s.businessId))));
    } catch (const std::exception&) {
        return 0;
    }
}

QString ManagerPin::settingPepper(Db& db) {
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

QString ManagerPin::record(const QByteArray& pepper, const QString& pin) {
    const QString salt = base64url(randomBytes(16), false);
    return kRecordTag + QString::number(kIterations) + QLatin1Char(':') + pepperId(pepper) + QLatin1Char(':') + salt +
           QLatin1Char('$') + pbkdf2(pepper, salt, pin, kIterations);
}

std::optional<Json> ManagerPin::match(Db& db, int64_t businessId, const QString& pin) {
    const Pepper pepper = readPepper();
    const Found found = find(db, businessId, pin, pepper);
    if (found.older) upgrade(db, *found.older, pin, pepper);
    return found.user;
}

QString ManagerPin::attempt(const QString& label, const QString& detail, const QString& typed) {
    try {
        const TlSession& s = signedIn();
        const QString pin = typed.trimmed();
        if (pin.isEmpty()) return kNotRight;
        // The pepper is read here, beside the preferences; the check, the
        // count of wrong PINs and the audit row are one transaction on the
        // database writer.
        const Pepper pepper = readPepper();
        QString answer;
        std::optional<int64_t> older;
        DbWriter::write(s.db->path(), [&](Db& db) {
            const Failures before = readFailures(db, s.businessId);
            if (const int64_t wait = stillToWait(before); wait > 0) {
                answer = TLT("Too many wrong PINs. Try again in %1 seconds.").arg(wait);
                return;
            }
            const Found found = find(db, s.businessId, pin, pepper);
            const auto& approver = found.user;
            if (!approver) {
                writeFailures(db, s.businessId, before.count + 1);
                // Every wrong PIN is in the activity log: what was asked, for
                // whom (never the digits typed).
                QString asked = label;
                if (!detail.isEmpty()) asked += QStringLiteral(" (") + detail + QLatin1Char(')');
                auditRecord(db, TLT("Wrong manager PIN"), s.businessId,
                            asked + QStringLiteral(" for ") + s.userName, s.userId, s.userName);
                answer = found.uncheckable ? kSetAgain : kNotRight;
                return;
            }
            writeFailures(db, s.businessId, 0);
            if (found.older && pepper.state == Pepper::State::Ready)
                writeRecord(db, *found.older, record(pepper.bytes, pin));
            else
                older = found.older;
            QString text = label;
            if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QLatin1Char(')');
            text += QStringLiteral(" for ") + s.userName + QStringLiteral(", approved by ") +
                    textOf(approver->value("name", Json()));
            if (heldApprovals) heldApprovals->push_back(text);
            else auditRecord(db, TLT("Manager approved"), s.businessId, text, s.userId, s.userName);
        });
        // An older record matched before this installation had its pepper:
        // the pepper is made here, beside the preferences, and the record
        // rewritten with it.
        if (older && pepper.state == Pepper::State::Missing) {
            try {
                if (const auto made = makePepper())
                    DbWriter::write(s.db->path(), [&](Db& db) { writeRecord(db, *older, record(*made, pin)); });
            } catch (const std::exception& e) {
                qWarning("An older manager PIN record could not be rewritten: %s", e.what());
            }
        }
        return answer;
    } catch (const std::exception&) {
        // An approval never passes without its checks and its audit row.
        return kNotRight;
    }
}

bool ManagerPin::approve(const QObject* context, const QString& label, const QString& detail) {
    const QString asking = signedIn().userName;
    ManagerPinQuestion question;
    question.title = TLT("Manager approval needed");
    // In the language of the view that asks: the sentence around the action's
    // name is looked up as a whole, the name and the detail each on their own.
    question.text = tlTr(context, TLT("%1 is not allowed for your account.")).arg(tlTr(context, label));
    if (!detail.isEmpty()) question.text += QLatin1Char(' ') + tlTr(context, detail);
    question.fieldLabel = TLT("Manager PIN");
    question.askedBy = asking;
    question.secondsToWait = [] { return secondsToWait(); };

    bool approved = false;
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
    if (!s.isOwner()) throw UserError(TLT("Only the owner can set manager PINs."));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,6}$"));
    if (!digits.match(pin).hasMatch()) throw UserError(TLT("Use 4 to 6 digits."));
    const auto user = db.queryOne("SELECT id, name FROM users WHERE id = ? AND business_id = ?", {userId, s.businessId});
    if (!user) throw UserError(TLT("No matching record found."));

    // The pepper, made on first need; a lost one is replaced, so the owner
    // can set the PINs again after a move or a restore.
    Pepper pepper = readPepper();
    if (pepper.state != Pepper::State::Ready) {
        auto made = makePepper();
        if (!made)
            throw UserError(TLT("The manager PIN cannot be stored safely on this computer: its secret "
                                           "store cannot be written."));
        pepper = {Pepper::State::Ready, *made};
    }

    const QString made = record(pepper.bytes, pin);
    const QString detail = QStringLiteral("for ") + textOf(user->value("name", Json()));
    DbWriter::write(db.path(), [&](Db& w) {
        writeRecord(w, userId, made);
        auditRecord(w, TLT("Changed manager PIN"), s.businessId, detail, s.userId, s.userName);
    });
    DeskState::instance().touch();
}

bool ManagerPin::hasPin(Db& db, int64_t userId) {
    const Json stored = db.scalar("SELECT v FROM app_kv WHERE k = ?", {pinKey(userId)});
    if (!stored.is_string()) return false;
    // A record made with a pepper that is not here counts as none: the owner
    // must set that PIN again.
    const QString head = qstr(stored.get<std::string>()).section(QLatin1Char('$'), 0, 0);
    if (!head.startsWith(kRecordTag)) return true;
    const QStringList fields = head.mid(kRecordTag.size()).split(QLatin1Char(':'));
    if (fields.size() != 3) return true;
    const Pepper pepper = readPepper();
    return pepper.state == Pepper::State::Ready && fields[1] == pepperId(pepper.bytes);
}

} // namespace tillora
