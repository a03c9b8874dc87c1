#include "desk/state.h"

#include "desk/kit/swahili.h"
#include "desk/session/perms.h"
#include "desk/settings.h"
#include "platform/device_id.h"
#include "platform/prefs.h"
#include "platform/secrets.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/translatable.h"

#include <QLocale>

namespace tillora {

namespace {

std::unique_ptr<DeskState>& stateSlot() {
    static std::unique_ptr<DeskState> state;
    return state;
}

bool& darkFlag() {
    static bool dark = true;
    return dark;
}

const QString kLangKey = QStringLiteral("desk_lang");
const QString kDarkKey = QStringLiteral("desk_dark");

// The token an answer carries in `holder`["token"].
QString tokenIn(const Json& holder) {
    if (holder.is_object()) {
        auto it = holder.find("token");
        if (it != holder.end() && it->is_string() && !it->get<std::string>().empty()) return qstr(it->get<std::string>());
    }
    throw UserError(TLT("The sign-in answer carried no session. Try again."));
}

std::string trimmedText(const QString& s) { return s.trimmed().toStdString(); }

// Every view built from now on takes the program's language, dialogs too: a
// dialog is a window of its own and does not inherit the language of the
// window it opens over, so its texts would otherwise be looked up in English.
// Day and month names stay English (dates are written through QLocale::c()).
void showLanguage(const QString& language) {
    QLocale::setDefault(isSwahiliCode(language) ? QLocale(QLocale::Swahili, QLocale::Kenya)
                                                : QLocale(QLocale::English, QLocale::Kenya));
}

} // namespace

DeskState& DeskState::instance() {
    auto& s = stateSlot();
    if (!s) s.reset(new DeskState());
    return *s;
}

void DeskState::reset() {
    stateSlot().reset();
    showLanguage(QStringLiteral("en"));
}

void DeskState::start() {
    openData();
    startOpened();
}

void DeskState::openData() {
    Db& db = OfflineDb::open();
    DbWriter::write(db.path(), [](Db& w) { ensureDeskSchema(w); });
}

void DeskState::startOpened() {
    device = tillora::deviceId();
    readLanguage();
    resume();
}

void DeskState::readLanguage() {
    computerLanguage = Prefs::instance().getString(kLangKey, QStringLiteral("en"));
    if (computerLanguage.isEmpty()) computerLanguage = QStringLiteral("en");
    // A session kept from before names a connection that may be closed by
    // now: its person's language is settled again when the session resumes.
    if (!sessionValue) settleLanguage();
}

void DeskState::keepToken(const QString& token) {
    // Sealed, written and synced to the disk on the writer's thread while
    // the window stays live; kept once this returns.
    bool kept = false;
    DbWriter::run([&] { kept = SignInToken::save(token); });
    if (!kept) throw UserError(TLT("The sign-in could not be kept safely on this computer."));
}

void DeskState::dropToken() {
    DbWriter::run([] { SignInToken::clear(); });
}

void DeskState::signIn(const QString& email, const QString& password) {
    const Json answer = Api::publicPostOnWriter(QStringLiteral("sign-in"),
                                                {{"email", trimmedText(email)}, {"password", password.toStdString()}});
    keepToken(tokenIn(answer.is_object() ? answer.value("data", Json()) : Json()));
    lockedValue = false;
    keepSignInLanguage();
    resume();
}

void DeskState::signUp(const QString& name, const QString& email, const QString& password) {
    const Json answer = Api::publicPostOnWriter(
        QStringLiteral("sign-up"),
        {{"name", trimmedText(name)}, {"email", trimmedText(email)}, {"password", password.toStdString()}});
    // The sign-up answer carries the token beside "data", not in it.
    keepToken(tokenIn(answer));
    keepSignInLanguage();
    resume();
}

void DeskState::keepSignInLanguage() {
    // A language picked on the sign-in screen becomes the person's own. The
    // sign-in stands even when it cannot be kept: it is shown all the same.
    if (signInLanguage.isEmpty()) return;
    try {
        Api::post(QStringLiteral("lang"), Json{{"lang", signInLanguage.toStdString()}});
    } catch (const std::exception& e) {
        qWarning("The language chosen at sign-in could not be kept: %s", e.what());
    }
}

void DeskState::setupPharmacy(const FormFields& fields) {
    Api::form(QStringLiteral("business"), fields);
    // The day's copy waited for a pharmacy to copy.
    OfflineDb::startDailySnapshot();
    resume();
}

void DeskState::resume() {
    std::optional<TlSession> found;
    try {
        found = TlSession::current();
    } catch (...) {
        found.reset();
    }
    // Rights belong to one user: another user (or none) starts from none.
    if (!found || !sessionValue || sessionValue->userId != found->userId) DeskPerms::reset();
    sessionValue = found;
    businessRow = Json::object();
    if (!sessionValue)
        stageValue = DeskStage::signedOut;
    else if (sessionValue->businessId != 0) {
        loadBusiness();
        stageValue = DeskStage::ready;
    } else
        stageValue = DeskStage::needsSetup;
    BusinessInfoProvider::instance().markStale();
    settleLanguage();
    notify();
}

void DeskState::settleLanguage() {
    QString own;
    if (sessionValue && sessionValue->db) {
        try {
            own = textOf(sessionValue->db->scalar("SELECT lang FROM users WHERE id = ?", {sessionValue->userId}));
        } catch (const std::exception& e) {
            qWarning("The person's language could not be read: %s", e.what());
        }
        // The sign-in screen's choice served the sign-in only.
        signInLanguage.clear();
    } else
        own = signInLanguage;
    // Only the two languages the program speaks; anything else is no choice.
    if (own != QLatin1String("en") && !isSwahiliCode(own)) own.clear();
    language = own.isEmpty() ? computerLanguage : (isSwahiliCode(own) ? QStringLiteral("sw") : own);
    showLanguage(language);
}

void DeskState::loadBusiness() {
    const auto row = sessionValue->db->queryOne("SELECT * FROM businesses WHERE id = ?", {sessionValue->businessId});
    businessRow = row ? *row : Json::object();
}

void DeskState::reloadBusiness() {
    if (!sessionValue) return;
    loadBusiness();
    notify();
}

bool DeskState::anyAccount() const {
    Db* db = OfflineDb::handle();
    if (!db) return true;
    try {
        return asInt(db->scalar("SELECT EXISTS (SELECT 1 FROM users)")) != 0;
    } catch (const std::exception& e) {
        qWarning("Could not tell whether any account exists: %s", e.what());
        return true;
    }
}

QString DeskState::pharmacyName() const {
    auto it = businessRow.find("companyName");
    if (it == businessRow.end() || it->is_null()) return QStringLiteral("Your pharmacy");
    return textOf(*it);
}

void DeskState::signOut() {
    // Signed out at once: the window stays live while the writer ends the
    // token, and what it does meanwhile sees no session.
    sessionValue.reset();
    businessRow = Json::object();
    lockedValue = false;
    stageValue = DeskStage::signedOut;
    DeskPerms::reset();
    BusinessInfoProvider::instance().markStale();
    try {
        Api::post(QStringLiteral("sign-out"), Json::object());
    } catch (...) {
        // Signing out completes here whatever the store answers.
    }
    dropToken();
    // The next person meets the sign-in in the computer's language.
    signInLanguage.clear();
    settleLanguage();
    notify();
}

void DeskState::touch() {
    ++dataTickValue;
    emit dataTickChanged(dataTickValue);
}

void DeskState::setLocale(const QString& code) {
    computerLanguage = code;
    Prefs::instance().setString(kLangKey, code);
    settleLanguage();
    notify();
}

void DeskState::setOwnLocale(const QString& code) {
    Api::post(QStringLiteral("lang"), Json{{"lang", code.toStdString()}});
    settleLanguage();
    notify();
}

void DeskState::chooseSignInLocale(const QString& code) {
    if (sessionValue) return;
    signInLanguage = code;
    settleLanguage();
    notify();
}

void DeskState::setDark(bool dark) {
    darkFlag() = dark;
    Prefs::instance().setBool(kDarkKey, dark);
    ++themeTickValue;
    emit themeTickChanged(themeTickValue);
    notify();
}

void DeskState::lock() {
    if (!sessionValue || lockedValue) return;
    const QString token = SignInToken::load();
    if (!token.isEmpty()) {
        try {
            const std::string digest = tokenDigest(token.toStdString());
            DbWriter::write(sessionValue->db->path(),
                            [&](Db& db) { db.run("DELETE FROM api_tokens WHERE token = ?", {digest}); });
        } catch (...) {
            // The token leaves the preferences all the same, so a restart still meets the sign-in.
        }
    }
    dropToken();
    lockedValue = true;
    notify();
}

void DeskState::unlock(const QString& password) {
    if (!sessionValue) throw UserError(TLT("Not signed in"));
    const Json email = sessionValue->db->scalar("SELECT email FROM users WHERE id = ?", {sessionValue->userId});
    if (email.is_null() || asText(email).empty()) throw UserError(TLT("That password is not right."));
    const Json answer = Api::publicPostOnWriter(QStringLiteral("sign-in"),
                                                {{"email", asText(email)}, {"password", password.toStdString()}});
    keepToken(tokenIn(answer.is_object() ? answer.value("data", Json()) : Json()));
    lockedValue = false;
    notify();
}

bool deskDark() { return darkFlag(); }

void readDeskDark() { darkFlag() = Prefs::instance().getBool(kDarkKey, true); }

const TlSession* signedInOrNone() {
    const auto& session = DeskState::instance().session();
    return session && session->db ? &*session : nullptr;
}

const TlSession& signedIn() {
    const TlSession* session = signedInOrNone();
    if (!session) throw UserError(TLT("Not signed in"));
    return *session;
}

} // namespace tillora
